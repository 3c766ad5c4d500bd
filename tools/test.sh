#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" test
cd "$root/build/test"
# The leak checker itself occasionally crashes at exit while Mesa's worker
# threads wind down ("Tracer caught signal 11"); a failed test is run once more.
ctest --output-on-failure --parallel "$(nproc)" --repeat until-pass:2 "$@"
