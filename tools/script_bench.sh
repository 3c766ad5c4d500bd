#!/usr/bin/env bash
# Builds the script benchmark in an optimised build (build/release-bench)
# and runs it; arguments go to the benchmark (e.g. --benchmark_filter=fib).
exec "$(dirname "$0")/release_bench.sh" script_bench "$@"
