#!/usr/bin/env bash
# Builds the lookup benchmark in an optimised build (build/release-bench)
# and runs it; arguments go to the benchmark (e.g. archive 500 16000).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/release-bench"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORBEL_TESTS=OFF -DQUORBEL_BENCH=ON >/dev/null
cmake --build "$dir" --target lookup_bench --parallel 4
"$dir/tools/lookup_bench/lookup_bench" "$@"
