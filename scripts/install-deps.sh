#!/usr/bin/env bash
# Installs the Debian packages the build and the test suites need, only when something is missing.
set -euo pipefail

BUILD_PACKAGES=(
  cmake g++ make pkg-config ninja-build python3
  libwebkit2gtk-4.1-dev libbrotli-dev brotli
  libpugixml-dev libdeflate-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  emscripten node-acorn
  librsvg2-bin binutils-mingw-w64-x86-64
  dpkg-dev file
  nodejs npm
)
TEST_PACKAGES=(
  xvfb xauth xdotool imagemagick fonts-noto-cjk
  chromium webkit2gtk-driver
  libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui
  poppler-utils desktop-file-utils unzip
  python3-skimage
)

wanted=("${BUILD_PACKAGES[@]}")
if [ "${1:-}" = "--with-tests" ]; then wanted+=("${TEST_PACKAGES[@]}"); fi

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm ships with the nodejs of some images; only ask apt for it when no npm is on PATH.
if command -v npm >/dev/null 2>&1; then
  missing=("${missing[@]/npm/}")
fi
if command -v node >/dev/null 2>&1; then
  missing=("${missing[@]/nodejs/}")
fi
missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
