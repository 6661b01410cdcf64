# What the packages hold and how CPack builds them: an RPM for the hosts, a Debian package and a
# tarball, each with the static binary, the manual page, the shell completions, an example
# configuration and the configuration's JSON Schema. Nothing runs on installation.
#
# Install components, so each package format gets the files its distribution expects:
#   runtime     the files every package holds
#   license     LICENSE (RPM and tarball; Debian has its copyright file instead)
#   zsh_site    zsh completion in site-functions, where zsh looks on RPM systems and by default
#   zsh_vendor  zsh completion in vendor-completions, where Debian's zsh looks
#   debian      copyright, changelog and lintian overrides of the Debian package
# A plain `cmake --install` installs runtime, license and zsh_site.
set(VEXMAR_PACKAGE_PREFIX /usr)
set(VEXMAR_LICENSE "MIT" CACHE STRING "License named in the package metadata")
# Build trees configured before the license was chosen hold the old placeholder.
if(VEXMAR_LICENSE STREQUAL "Proprietary")
  set_property(CACHE VEXMAR_LICENSE PROPERTY VALUE MIT)
endif()
set(VEXMAR_DELIVERY_DIR ${CMAKE_BINARY_DIR}/delivery)
set(VEXMAR_SCHEMA ${CMAKE_SOURCE_DIR}/deploy/schema/vexmar.schema.json)
set(VEXMAR_MANPAGE ${VEXMAR_DELIVERY_DIR}/man/vexmar.1)
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/manpage ${CMAKE_BINARY_DIR}/tools/manpage)
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/schema ${CMAKE_BINARY_DIR}/tools/schema)

# Completion scripts: the built binary's own output, written when the binary changes.
set(_vexmar_completions "")
foreach(shell bash zsh fish)
  set(_script ${VEXMAR_DELIVERY_DIR}/completions/vexmar.${shell})
  add_custom_command(
    OUTPUT ${_script}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:vexmar> -DSHELL_NAME=${shell}
      -DOUTPUT=${_script} -P ${CMAKE_SOURCE_DIR}/cmake/WriteCompletion.cmake
    DEPENDS vexmar ${CMAKE_SOURCE_DIR}/cmake/WriteCompletion.cmake
    COMMENT "Writing the ${shell} completion script"
    VERBATIM)
  list(APPEND _vexmar_completions ${_script})
endforeach()
add_custom_target(vexmar_completions ALL DEPENDS ${_vexmar_completions})

install(TARGETS vexmar RUNTIME DESTINATION bin COMPONENT runtime)
install(FILES ${VEXMAR_MANPAGE}.gz DESTINATION share/man/man1 COMPONENT runtime)
install(FILES ${VEXMAR_DELIVERY_DIR}/completions/vexmar.bash
  DESTINATION share/bash-completion/completions RENAME vexmar COMPONENT runtime)
install(FILES ${VEXMAR_DELIVERY_DIR}/completions/vexmar.fish
  DESTINATION share/fish/vendor_completions.d COMPONENT runtime)
install(FILES ${CMAKE_BINARY_DIR}/generated/embeds/default_config.yaml
  DESTINATION share/doc/vexmar RENAME vexmar.example.yaml COMPONENT runtime)
install(FILES ${VEXMAR_SCHEMA} DESTINATION share/vexmar COMPONENT runtime)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/licenses/vexmar COMPONENT license)
install(FILES ${VEXMAR_DELIVERY_DIR}/completions/vexmar.zsh
  DESTINATION share/zsh/site-functions RENAME _vexmar COMPONENT zsh_site)
install(FILES ${VEXMAR_DELIVERY_DIR}/completions/vexmar.zsh
  DESTINATION share/zsh/vendor-completions RENAME _vexmar COMPONENT zsh_vendor EXCLUDE_FROM_ALL)

# Debian's policy files: the machine-readable copyright, the changelog compressed as dpkg
# expects it, and the overrides of the lintian findings that a static binary brings by design.
set(_vexmar_debian_changelog ${VEXMAR_DELIVERY_DIR}/debian/changelog.gz)
add_custom_command(
  OUTPUT ${_vexmar_debian_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VEXMAR_DELIVERY_DIR}/debian
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/deploy/debian/changelog
    ${VEXMAR_DELIVERY_DIR}/debian/changelog
  COMMAND gzip -9nf ${VEXMAR_DELIVERY_DIR}/debian/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/deploy/debian/changelog
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(vexmar_debian_changelog ALL DEPENDS ${_vexmar_debian_changelog})
install(FILES ${CMAKE_SOURCE_DIR}/deploy/debian/copyright ${_vexmar_debian_changelog}
  DESTINATION share/doc/vexmar COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/deploy/debian/lintian-overrides
  DESTINATION share/lintian/overrides RENAME vexmar COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME vexmar)
set(CPACK_PACKAGE_VERSION ${VEXMAR_VERSION})
set(CPACK_PACKAGE_VENDOR "vexmar maintainers")
set(CPACK_PACKAGE_CONTACT ${VEXMAR_AUTHOR})
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_SOURCE_DIR}/deploy/package-description.txt)
set(CPACK_VEXMAR_BINARY_DIR ${CMAKE_BINARY_DIR})
set(CPACK_VEXMAR_PROCESSOR ${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX ${VEXMAR_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
# The summary is the root command's short description, read from the built binary by
# PackageSummary.cmake when cpack runs.
file(GENERATE OUTPUT ${VEXMAR_DELIVERY_DIR}/CPackProjectConfig.cmake
  CONTENT "set(VEXMAR_BIN \"$<TARGET_FILE:vexmar>\")\ninclude(\"${CMAKE_SOURCE_DIR}/cmake/PackageSummary.cmake\")\n")
set(CPACK_PROJECT_CONFIG_FILE ${VEXMAR_DELIVERY_DIR}/CPackProjectConfig.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "vexmar maintainers <${VEXMAR_AUTHOR}>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vexmar.example/")
# The tools the program runs: installed by default with it, yet a host may provide them otherwise.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "iputils-ping, sudo, nfs-common")

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE ${VEXMAR_LICENSE})
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
set(CPACK_RPM_PACKAGE_URL "https://vexmar.example/")
set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_SOURCE_DIR}/deploy/rpm/changelog)
# The binary is static: no library requirements to find, no debug sub-package.
set(CPACK_RPM_PACKAGE_AUTOREQPROV OFF)
# CPack has no setting for Recommends, the weak dependency that dnf installs by default; these
# lines land in the package header. The bundled() provides name what the static binary holds.
set(CPACK_RPM_SPEC_MORE_DEFINE
  "%define debug_package %{nil}\n%define _build_id_links none\n%define packager ${CPACK_DEBIAN_PACKAGE_MAINTAINER}\nRecommends: iputils, sudo, nfs-utils\nProvides: bundled(libyaml)\nProvides: bundled(nlohmann_json)\nProvides: bundled(tomlplusplus)")
# Shared directories belong to the file system and shell packages, not to vexmar.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/share/man /usr/share/man/man1 /usr/share/bash-completion
  /usr/share/bash-completion/completions /usr/share/zsh /usr/share/zsh/site-functions
  /usr/share/fish /usr/share/fish/vendor_completions.d /usr/share/licenses)

find_program(VEXMAR_RPMBUILD rpmbuild)
set(CPACK_GENERATOR TGZ DEB)
if(VEXMAR_RPMBUILD)
  list(APPEND CPACK_GENERATOR RPM)
else()
  message(STATUS "rpmbuild not found: no RPM package (scripts/install-deps.sh installs it)")
endif()
include(CPack)

if(VEXMAR_TESTS)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/delivery ${CMAKE_BINARY_DIR}/tests/delivery)
endif()
