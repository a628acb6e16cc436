#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, form, browser, e2e, robust, package)
# under a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh build
cd build
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --parallel 2 --timeout 900
