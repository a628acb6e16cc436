#!/usr/bin/env bash
# Installs what is missing, builds, and starts Sumwick.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh build
# Chromium refuses its sandbox to root; an ordinary user keeps it.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
exec ./build/bin/sumwick
