#!/usr/bin/env bash
# Installs what building, running and testing needs on Debian 12. Safe to run again.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libqt6webenginecore6-bin libgl-dev libglx-dev libegl-dev libxkbcommon-dev libfontconfig-dev libjpeg62-turbo-dev
  qt6-qpa-plugins libqt6sql6 libqt6sql6-sqlite libqt6sql6-psql qt6-charts-dev qt6-translations-l10n
  libespeak-ng-dev espeak-ng-data libpcaudio-dev sox pulseaudio pulseaudio-utils
  xvfb xauth x11-utils xdotool imagemagick procps fonts-dejavu-core poppler-utils
  clang libclang-rt-14-dev
  debootstrap lintian appstream desktop-file-utils
  postgresql openssl
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
