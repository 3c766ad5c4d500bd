#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" test
cd "$root/build/test"
# Each test runs once: a flaky test shows. The tests run llvmpipe without worker
# threads and shader disk cache (tests/support/test_main.cpp), whose threads
# at exit once crashed the leak checker's tracer.
ctest --output-on-failure --parallel "$(nproc)" "$@"
