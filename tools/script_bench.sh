#!/usr/bin/env bash
# Builds the script benchmark in an optimised build (build/release-bench)
# and runs it; arguments go to the benchmark (e.g. --benchmark_filter=fib).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/release-bench"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORBEL_TESTS=OFF -DQUORBEL_BENCH=ON >/dev/null
cmake --build "$dir" --target script_bench --parallel 4
"$dir/tools/script_bench/script_bench" "$@"
