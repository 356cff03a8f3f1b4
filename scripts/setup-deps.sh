#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need; with --run,
# only what building and playing the game need. Idempotent and quiet when everything is
# already there.
set -euo pipefail

# What building and playing need (scripts/run.sh installs only these).
RUN_PACKAGES=(
  build-essential cmake pkg-config git lld
  libsqlite3-dev
  nlohmann-json3-dev
  libssl-dev zlib1g-dev libbrotli-dev
  libcurl4-openssl-dev ca-certificates libboost-dev
  libpq-dev
  libbullet-dev
  libpng-dev libjpeg62-turbo-dev fonts-wqy-microhei fonts-dejavu-core libfreetype-dev libharfbuzz-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri
  libxxhash-dev
  # The JVM of the JNI bridge (vesko-game --host jvm) and javac for the host's stand-ins.
  default-jdk-headless
)
# What the tests and benchmarks need besides (scripts/test.sh): their libraries, the
# PostgreSQL server the store tests start, nginx and wrk for the server's comparison,
# Xvfb for the window tests and screenshots, the sanitized clang build, the format check.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  sqlite3 postgresql
  wrk nginx-light
  xvfb xauth xdotool
  clang-format
  clang libclang-rt-14-dev
)

PACKAGES=("${RUN_PACKAGES[@]}")
if [ "${1:-}" != "--run" ]; then PACKAGES+=("${TEST_PACKAGES[@]}"); fi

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
