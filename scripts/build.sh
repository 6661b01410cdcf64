#!/usr/bin/env bash
# Configures and builds into build/ (or $VEXMAR_BUILD_DIR) with Ninja. Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VEXMAR_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
cmake --build "$build_dir"
