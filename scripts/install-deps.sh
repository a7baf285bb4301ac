#!/usr/bin/env bash
# Installs the Debian 12 packages the program, its tests and benchmarks need; apt runs only
# when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-webengine-dev libgl-dev libx11-dev xvfb
  libisal-dev libzip-dev libexpat1-dev zlib1g-dev
  fonts-wqy-zenhei qt6-translations-l10n libfontconfig-dev
  clang libclang-rt-14-dev libssl-dev python3-msoffcrypto-tool gnumeric
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-openpyxl python3-xlrd python3-xlwt gnumeric libxml2-utils
)
# The window benchmarks: a private X server and its client library.
packages+=(xvfb xauth libxcb1-dev)
# The start-up benchmark: a private session bus, as every desktop session has one.
packages+=(dbus-daemon)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
