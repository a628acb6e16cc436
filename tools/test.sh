#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, form, browser, e2e, robust, package)
# under a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# A user's build: Release (-O3) with Debian's hardening flags, where GCC warns most.
bash tools/build.sh build Release
cd build
# -noreset: by default the server resets when its last client leaves, and a program that
# connects during the reset (a test restarting the program at once) is turned away.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure --parallel 2 --timeout 900
