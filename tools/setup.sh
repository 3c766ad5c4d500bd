#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, then configures and builds.
#   tools/setup.sh release   optimised build in build/release
#   tools/setup.sh test      sanitizer build with tests in build/test
#   tools/setup.sh packages [more...]  only the packages, and the further
#                            Debian packages named (the fuzz and benchmark
#                            scripts' own)
set -euo pipefail

PACKAGES=(
  cmake g++ ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev liblua5.4-dev
  zlib1g-dev libminizip-dev libjpeg-dev libpng-dev
  libsdl2-dev libx11-dev libimgui-dev libstb-dev
  libepoxy-dev libegl-dev libgl-dev libegl1-mesa-dev libgl1-mesa-dri mesa-utils
  glslang-dev glslang-tools spirv-cross libspirv-cross-c-shared-dev
  libopenal1 libopenal-dev libvorbis-dev libogg-dev
  libfreetype-dev fonts-dejavu-core
  xvfb xauth x11-utils xdotool openbox
)

root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
if [ "$kind" = packages ]; then
  shift
  PACKAGES+=("$@")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

case "$kind" in
  packages) exit 0 ;;
  release) dir="$root/build/release"; opts=(-DCMAKE_BUILD_TYPE=Release -DQUORBEL_TESTS=OFF) ;;
  test)    dir="$root/build/test";    opts=(-DCMAKE_BUILD_TYPE=Debug -DQUORBEL_SANITIZE=ON -DQUORBEL_TESTS=ON) ;;
  *) echo "usage: tools/setup.sh [release|test|packages]" >&2; exit 2 ;;
esac

cmake -S "$root" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
