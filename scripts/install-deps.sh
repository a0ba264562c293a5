#!/usr/bin/env bash
# Installs what the build, the tests and the example host need on Debian 12. Idempotent: it asks
# apt only when a package is missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libmozjs-102-dev zlib1g-dev libcurl4-openssl-dev
  liburiparser-dev libplist-dev libcairo2-dev libpixman-1-dev libosmesa6-dev libcpp-httplib-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libx11-dev xvfb xauth clang libclang-rt-14-dev haxe)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
