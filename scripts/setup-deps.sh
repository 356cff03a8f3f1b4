#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3
  nlohmann-json3-dev
  libssl-dev zlib1g-dev libbrotli-dev
  libcurl4-openssl-dev ca-certificates libcpp-httplib-dev libboost-dev
  libpq-dev postgresql
  wrk nginx-light
  libbullet-dev
  libpng-dev libjpeg62-turbo-dev fonts-wqy-microhei fonts-dejavu-core libfreetype-dev libharfbuzz-dev
  libsdl2-dev libgl-dev
  xvfb xauth libgl1-mesa-dri
  clang-format
  clang libclang-rt-14-dev lld
  libxxhash-dev xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
echo "setup-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q >/dev/null
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
