#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs vexmar.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
"${VEXMAR_BUILD_DIR:-build}/vexmar" --help
