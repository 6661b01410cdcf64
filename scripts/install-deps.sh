#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need. Idempotent: the
# package lists are refreshed once, and only missing packages are installed.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config file
  libyaml-dev nlohmann-json3-dev libtomlplusplus-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev hyperfine python3 python3-yaml time
  # fuzzing: clang with its libFuzzer runtime
  clang libclang-rt-14-dev
  # the end-to-end sandbox: namespaces, mounts, the real ping, and sudo for failure cases
  util-linux mount iproute2 iputils-ping sudo procps
  # completion tests in the real shells
  bash-completion zsh fish
  # packages and their checks: rpmbuild, the manual page tools, the schema validator and the
  # fleet playbook (ansible-core; python3-apt for its apt module)
  rpm groff-base man-db python3-jsonschema ansible-core python3-apt
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
echo "installing: ${missing[*]}" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
