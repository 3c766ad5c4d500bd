#!/usr/bin/env bash
# Builds one benchmark program (tools/<name>/<name>) in an optimised build
# (build/release-bench) and runs it with the remaining arguments.
#   tools/release_bench.sh <name> [arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=$1
shift
dir="$root/build/release-bench"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORBEL_TESTS=OFF -DQUORBEL_BENCH=ON >/dev/null
cmake --build "$dir" --target "$name" --parallel 4
"$dir/tools/$name/$name" "$@"
