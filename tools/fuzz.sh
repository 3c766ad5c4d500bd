#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer in build/fuzz, and runs each for N seconds.
#   tools/fuzz.sh [seconds] [target...]     default: 60 seconds, every target
# QUORBEL_FUZZ_JOBS targets run at once (default 3), under nice.
# Inputs that reach new code are kept in build/fuzz/corpus/<target>. A crash,
# leak, hang or memory blow-up leaves its input in build/fuzz/findings/<target>/;
# replay it with build/fuzz/tests/fuzz/fuzz_<target> <file> (or, in the test
# build, build/test/tests/fuzz/fuzz_replay <target> <file>), fix the fault and
# copy the input into tests/fuzz/corpus/<target>/ so every test run replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
jobs=${QUORBEL_FUZZ_JOBS:-3}
build="$root/build/fuzz"

# clang, its libFuzzer runtime and the symbolizer, besides the project's packages.
"$root/tools/setup.sh" packages clang libclang-rt-dev llvm

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORBEL_FUZZ=ON -DQUORBEL_TESTS=OFF >/dev/null
nice cmake --build "$build" --target quorbel_fuzz_targets --parallel "$jobs"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(ls "$root/tests/fuzz/corpus")
fi

export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
run_target() {
  local target=$1
  mkdir -p "$build/corpus/$target" "$build/findings/$target" "$build/logs"
  local dict=()
  [ -f "$root/tests/fuzz/dict/$target.dict" ] && dict=(-dict="$root/tests/fuzz/dict/$target.dict")
  # -close_fd_mask=1: the engine's log lines on standard output are dropped.
  nice "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=60 -close_fd_mask=1 \
    -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="$build/findings/$target/" \
    "$build/corpus/$target" "$root/tests/fuzz/corpus/$target" >"$build/logs/$target.log" 2>&1 || true
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "Fuzzing $target for $seconds s"
  run_target "$target" &
done
wait

printf '\n%-12s %14s %10s %9s\n' target executions corpus findings
for target in "${targets[@]}"; do
  log="$build/logs/$target.log"
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1)
  corpus=$(ls "$build/corpus/$target" | wc -l)
  findings=$(ls "$build/findings/$target" | wc -l)
  printf '%-12s %14s %10s %9s\n' "$target" "${runs:-?}" "$corpus" "$findings"
done
