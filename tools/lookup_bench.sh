#!/usr/bin/env bash
# Builds the lookup benchmark in an optimised build (build/release-bench)
# and runs it; arguments go to the benchmark (e.g. archive 500 16000).
exec "$(dirname "$0")/release_bench.sh" lookup_bench "$@"
