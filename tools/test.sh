#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" test
cd "$root/build/test"
# A failed test is run up to twice more: the leak checker's own tracer has been seen
# to crash at exit beside Mesa's threads ("Tracer caught signal 11"); the
# tests run llvmpipe without worker threads and shader disk cache to avoid it.
ctest --output-on-failure --parallel "$(nproc)" --repeat until-pass:3 "$@"
