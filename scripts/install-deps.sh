#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and any further packages
# named as arguments (the benchmarks add chromium, scripts/package.sh the Debian packaging tools). Packages already present are skipped;
# apt-get update runs only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools libqt6opengl6-dev
  libcurl4-openssl-dev zlib1g-dev libdeflate-dev libsodium-dev libgif-dev libimagequant-dev libuemf-dev
  libgmime-3.0-dev
  # The line diff of the capture history.
  libgit2-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev
  # The tests check the cluster scripts of contrib/ with it.
  shellcheck
  # A one-node Slurm of the test's own runs the cluster scripts on a real scheduler.
  slurmctld slurmd slurm-client munge
  xvfb xauth dbus-x11 x11-utils
  # Fonts for the scripts of the pages users capture: without them a page's text shows as boxes.
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  # Independent readers for the image export tests: PDF pages to PNG, EMF to PNG.
  poppler-utils libreoffice-draw-nogui
  # The shells whose completion of lumora the tests run.
  bash zsh
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
