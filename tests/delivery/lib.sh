# Shared set-up of the delivery cases: the end-to-end helpers, where the packages are, and what
# every package must hold.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

: "${VEXMAR_PACKAGES:?set by CTest}" "${VEXMAR_DELIVERY_DIR:?set by CTest}"
: "${VEXMAR_SOURCE_DIR:?set by CTest}" "${VEXMAR_VERSION:?set by CTest}"
[ -x "$VEXMAR_BIN" ] || fail "VEXMAR_BIN is not set to the vexmar executable"
BUILD_DIR=$(dirname "$VEXMAR_BIN")

# Files every package installs, relative to the installation prefix.
COMMON_FILES=(
  bin/vexmar
  share/bash-completion/completions/vexmar
  share/doc/vexmar/vexmar.example.yaml
  share/fish/vendor_completions.d/vexmar.fish
  share/man/man1/vexmar.1.gz
  share/vexmar/vexmar.schema.json
)
# Where each family's zsh looks for completion functions.
DEB_ZSH=share/zsh/vendor-completions/_vexmar
RPM_ZSH=share/zsh/site-functions/_vexmar
# The Debian package adds its policy files; the RPM and the tarball carry LICENSE.
DEB_FILES=("${COMMON_FILES[@]}" "$DEB_ZSH" share/doc/vexmar/copyright
  share/doc/vexmar/changelog.gz share/lintian/overrides/vexmar)
RPM_FILES=("${COMMON_FILES[@]}" "$RPM_ZSH" share/licenses/vexmar/LICENSE)
TGZ_FILES=("${RPM_FILES[@]}")

# Inside the sandbox: /usr and /var become overlays, so dpkg installs into this namespace only,
# and a vexmar installed on the host is purged there, in the overlay only.
overlay_usr_var() {
  local dir
  for dir in usr var; do
    mkdir -p "$CASE_WORK/$dir-upper" "$CASE_WORK/$dir-work"
    mount -t overlay overlay \
      -o "lowerdir=/$dir,upperdir=$CASE_WORK/$dir-upper,workdir=$CASE_WORK/$dir-work" "/$dir" \
      || skip "cannot overlay /$dir"
  done
  if dpkg-query -W vexmar >/dev/null 2>&1; then dpkg --purge vexmar >/dev/null; fi
}

# The one package file matching the glob in $VEXMAR_PACKAGES.
package_file() {
  local matches=("$VEXMAR_PACKAGES"/$1)
  [ ${#matches[@]} -eq 1 ] && [ -f "${matches[0]}" ] || fail "want one package $1, found: ${matches[*]}"
  printf '%s\n' "${matches[0]}"
}

# Compares a sorted listing (one path a line) with the files named after `prefix`.
expect_listing() {
  local listing=$1 prefix=$2 what=$3
  shift 3
  local want
  want=$(printf "${prefix//%/%%}%s\n" "$@" | LC_ALL=C sort)
  expect_file_eq <(LC_ALL=C sort "$listing") "$want"$'\n' "$what"
}

# Checks that the files installed below `dir` are the built ones: the binary itself, its own
# completion scripts (zsh's at `zsh`, relative to `dir`), the page, the filled template and
# the schema.
expect_installed_files() {
  local dir=$1 zsh=$2 shell
  cmp -s "$dir/bin/vexmar" "$VEXMAR_BIN" || expect_same_program "$dir/bin/vexmar"
  [ -x "$dir/bin/vexmar" ] || fail "bin/vexmar is not executable"
  for shell in bash zsh fish; do
    "$VEXMAR_BIN" completion "$shell" >"$CASE_WORK/completion.$shell" 2>/dev/null
  done
  cmp "$dir/share/bash-completion/completions/vexmar" "$CASE_WORK/completion.bash"
  cmp "$dir/$zsh" "$CASE_WORK/completion.zsh"
  cmp "$dir/share/fish/vendor_completions.d/vexmar.fish" "$CASE_WORK/completion.fish"
  cmp <(gzip -dc "$dir/share/man/man1/vexmar.1.gz") "$VEXMAR_DELIVERY_DIR/man/vexmar.1"
  cmp "$dir/share/doc/vexmar/vexmar.example.yaml" "$BUILD_DIR/generated/embeds/default_config.yaml"
  cmp "$dir/share/vexmar/vexmar.schema.json" "$VEXMAR_SOURCE_DIR/deploy/schema/vexmar.schema.json"
}

# A stripped copy differs from the build's binary; it must still be the same program.
expect_same_program() {
  cmp -s <("$1" version 2>/dev/null) <("$VEXMAR_BIN" version 2>/dev/null) \
    || fail "$1 prints another version than the built binary"
  cmp -s <("$1" --help) <("$VEXMAR_BIN" --help) || fail "$1 prints another help than the built binary"
}

# The package summary: the root command's short description, the first line of its help,
# without "vexmar is a" and starting with a capital.
root_summary() {
  "$VEXMAR_BIN" --help | head -n 1 | sed -E 's/^vexmar is (an? |the )?//; s/^./\U&/'
}
