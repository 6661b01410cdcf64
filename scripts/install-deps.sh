#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need. Idempotent: the
# package lists are refreshed once, and only missing packages are installed.
#   scripts/install-deps.sh          everything: build, tests, benchmarks, fuzzing, packages
#   scripts/install-deps.sh --demo   only what building the executable and scripts/demo.sh need
set -euo pipefail

demo_packages=(
  # building the executable
  g++ cmake ninja-build pkg-config
  libyaml-dev nlohmann-json3-dev libtomlplusplus-dev
  # the demo's namespaces, mounts, loopback addresses and the real ping
  util-linux mount iproute2 iputils-ping
)
packages=(
  "${demo_packages[@]}" file
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev hyperfine python3 python3-yaml time
  # fuzzing: clang with its libFuzzer runtime
  clang libclang-rt-14-dev
  # the end-to-end sandbox: namespaces, mounts, the real ping, and sudo for failure cases
  util-linux mount iproute2 iputils-ping sudo procps
  # completion tests in the real shells
  bash-completion zsh fish
  # packages and their checks: rpmbuild, the distributions' linters, the manual page tools, the
  # schema validator with a YAML 1.2 reader, and the fleet playbook (ansible-core; python3-apt
  # for its apt module)
  rpm lintian rpmlint groff-base man-db python3-jsonschema python3-ruamel.yaml
  ansible-core python3-apt
)
case ${1:-} in
  --demo) packages=("${demo_packages[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--demo]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep 'install ok installed' >/dev/null; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
echo "installing: ${missing[*]}" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
