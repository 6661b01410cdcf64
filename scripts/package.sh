#!/usr/bin/env bash
# Builds the RPM, the Debian package and the tarball into build/packages (or
# $VEXMAR_BUILD_DIR/packages). Extra arguments go to cmake, e.g. -DVEXMAR_VERSION=1.4.1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh "$@"
cd "${VEXMAR_BUILD_DIR:-build}"
cpack --config CPackConfig.cmake >/dev/null
ls -1 "$PWD"/packages/vexmar*
