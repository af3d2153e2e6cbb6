#!/usr/bin/env bash
# Installs the Debian packages the project builds with, only those that are missing.
# Quick when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build ccache pkg-config clang
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libxml2-dev libssl-dev libtinyxml-dev liblua5.2-dev
  libbullet-dev libjansson-dev libminiupnpc-dev libcurl4-openssl-dev
  libomp-dev libgtk-3-dev
)
# The launcher's dialog tests run in their own X server (scripts/test.sh asks for them).
if [ "${ZEPH_SETUP_DISPLAY_TESTS:-0}" = "1" ]; then
  PACKAGES+=(xvfb xdotool x11-apps imagemagick xdg-utils)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
