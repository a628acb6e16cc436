#!/usr/bin/env bash
# Builds the Debian package: build/sumwick_<version>_<arch>.deb (or into the folder given as $1).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
bash tools/install-deps.sh
bash tools/build.sh "$dir"
rm -f "$dir"/sumwick_*.deb
(cd "$dir" && cpack -G DEB)
ls "$dir"/sumwick_*.deb
