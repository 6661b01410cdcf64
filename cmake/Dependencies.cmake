# Every dependency is a Debian package found locally; configure never downloads.

# libyaml: the static archive, so the executable stays self-contained.
find_path(VEXMAR_YAML_INCLUDE yaml.h REQUIRED)
find_library(VEXMAR_YAML_LIB NAMES libyaml.a yaml REQUIRED)
add_library(vexmar_dep_yaml INTERFACE)
target_include_directories(vexmar_dep_yaml SYSTEM INTERFACE ${VEXMAR_YAML_INCLUDE})
target_link_libraries(vexmar_dep_yaml INTERFACE ${VEXMAR_YAML_LIB})

# nlohmann-json: header only.
find_package(nlohmann_json 3.10 REQUIRED)
add_library(vexmar_dep_json INTERFACE)
target_link_libraries(vexmar_dep_json INTERFACE nlohmann_json::nlohmann_json)

# toml++: used header-only so nothing but the headers is linked.
find_path(VEXMAR_TOML_INCLUDE toml++/toml.h REQUIRED)
add_library(vexmar_dep_toml INTERFACE)
target_include_directories(vexmar_dep_toml SYSTEM INTERFACE ${VEXMAR_TOML_INCLUDE})
target_compile_definitions(vexmar_dep_toml INTERFACE TOML_HEADER_ONLY=1 TOML_EXCEPTIONS=1)
