#!/usr/bin/env bash
# Frame-time benchmark: the screensaver's eight camera paths in both
# pipelines, interleaved with glmark2's terrain scene, at 1024x768 and
# 1920x1080, all as real windows (GLX) under Xvfb on Mesa.
#   tools/bench.sh [frames]    measured frames per path (default 40)
# BENCH_SIZES="1024x768" limits the sizes, BENCH_PATHS="0 3" the paths,
# BENCH_PIPELINES="sm20" the pipelines, BENCH_GLMARK_SECONDS the length of
# each glmark2 run (default 4); BENCH_PROGRAM=<packed screensaver> measures
# that build instead of building build/release. Raw output goes to
# build/bench/.
#
# Each run flies one path (QUORBEL_PATH) on a fixed clock step
# (QUORBEL_FRAME_TIME) chosen so that the warm-up and measured frames cover
# the whole path: every run draws the same frames whatever its speed. Frame
# times are wall-clock times between presents and shaded pixels Mesa's
# fragment-shader invocations per frame, both from QUORBEL_STATS for the
# screensaver and from Mesa's HUD for glmark2.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-40}
warmup=5
sizes=${BENCH_SIZES:-"1024x768 1920x1080"}
pipelines=${BENCH_PIPELINES:-"sm20 ffp"}
glmarkSeconds=${BENCH_GLMARK_SECONDS:-4}
out="$root/build/bench"

"$root/tools/setup.sh" packages glmark2-x11 glmark2-data xvfb xauth python3
program=${BENCH_PROGRAM:-}
if [ -z "$program" ]; then
  "$root/tools/setup.sh" release >/dev/null
  program="$root/build/release/package/screensaver"
fi
program=$(realpath "$program")
sceneFile="$(dirname "$program")/../data/scene/.scene"
mapfile -t speeds < <(awk '$1 == "cameraSpeed" { print $2 }' "$sceneFile")
paths=${BENCH_PATHS:-$(seq 0 $((${#speeds[@]} - 1)))}

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# glmark2's frame times and shaded pixels come from Mesa's HUD, dumped to
# files; the screensaver reports its own (QUORBEL_STATS).
hud=(GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_PERIOD=0 GALLIUM_HUD="frametime,ps-invocations")

# A fresh X server of the given size on a free display; sets DISPLAY.
start_xvfb() {
  local number=90
  while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
  Xvfb ":$number" -screen 0 "${1}x24" -nolisten tcp >"$out/xvfb-$1.log" 2>&1 &
  xvfb=$!
  export DISPLAY=":$number"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$number" ] && return 0; sleep 0.1; done
  echo "Xvfb did not start, see $out/xvfb-$1.log" >&2
  exit 1
}

stop_xvfb() {
  kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  xvfb=""
}

run_glmark() { # size, run folder
  mkdir -p "$2"
  env "${hud[@]}" GALLIUM_HUD_DUMP_DIR="$2" \
    glmark2 -s "$1" -b "terrain:duration=$glmarkSeconds" >"$2/glmark2.txt" 2>&1 ||
    { echo "glmark2 failed, see $2/glmark2.txt" >&2; exit 1; }
}

run_screensaver() { # pipeline, path, run folder
  local dir=$3 noPixelShaders=0
  [ "$1" = ffp ] && noPixelShaders=1
  mkdir -p "$dir" "$work/run"
  rm -rf "$work/run/"*
  local step
  step=$(python3 -c "print(1000.0 * 0.975 / (${speeds[$2]} * ($frames + $warmup)))")
  # A fresh home and registry: the default settings, the packed archive.
  (cd "$work/run" && env HOME="$work/run/home" XDG_DOCUMENTS_DIR="$work/run/home/Documents" \
    QUORBEL_REGISTRY="$work/run/registry" ALSOFT_DRIVERS=null QUORBEL_NO_PIXEL_SHADERS="$noPixelShaders" \
    QUORBEL_PATH="$2" QUORBEL_FRAME_TIME="$step" QUORBEL_FRAMES=$((frames + warmup + 20)) QUORBEL_STATS=1 \
    "$program" /S >"$dir/log.txt" 2>"$dir/stats.txt") ||
    { echo "the screensaver failed, see $dir/log.txt and $dir/stats.txt" >&2; exit 1; }
}

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)" \
  >"$out/machine.txt"

for size in $sizes; do
  start_xvfb "$size"
  [ -n "$(grep '^Mesa' "$out/machine.txt")" ] ||
    glxinfo -B | sed -n 's/^ *OpenGL renderer string: /Mesa: /p; s/^ *OpenGL version string: /      /p' >>"$out/machine.txt"
  for path in $paths; do
    for pipeline in $pipelines; do
      echo "$size path $path: glmark2 terrain, then $pipeline"
      run_glmark "$size" "$out/$size/glmark2-$pipeline-$path"
      run_screensaver "$pipeline" "$path" "$out/$size/$pipeline-$path"
    done
  done
  stop_xvfb
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$out/machine.txt"

python3 - "$out" "$frames" "$warmup" <<'EOF'
import os, re, statistics, sys

out, frames, warmup = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])

def lines(path):
    try:
        with open(path) as f:
            return [float(x) for x in f.read().split()]
    except OSError:
        return []

def screensaver(run):
    """Frame times, draws and shaded pixels of the measured frames."""
    rows, shaded = [], {}
    for line in open(os.path.join(run, "stats.txt")):
        m = re.match(r"Direct3D 9: frame \d+: (\d+) draws, \d+ vertices, ([\d.]+) ms", line)
        if m:
            rows.append((int(m.group(1)), float(m.group(2))))
        m = re.search(r"frame (\d+) shaded (\d+) pixels", line)
        if m:
            shaded[int(m.group(1))] = int(m.group(2))
    # The loading screen draws a few dozen quads; the scene hundreds.
    first = next(i for i, (draws, _) in enumerate(rows) if draws >= 100)
    start = first + warmup
    measured = rows[start:start + frames]
    # Row i is frame i + 1.
    pixels = [shaded[i + 1] for i in range(start, start + frames) if i + 1 in shaded]
    return [ms for _, ms in measured], [d for d, _ in measured], pixels

def glmark(run):
    times = lines(os.path.join(run, "frametime_(ms)"))[2:]
    return times, [], lines(os.path.join(run, "ps_invocations"))[2:]

def summary(times, draws, pixels):
    med = statistics.median(times)
    return {"median": med, "worst": max(times), "fps": 1000.0 / med,
            "draws": statistics.median(draws) if draws else None,
            "pixels": statistics.median(pixels) if pixels else None}

table = []
detail = []
sizes = [s for s in os.listdir(out) if re.fullmatch(r"\d+x\d+", s)]
for size in sorted(sizes, key=lambda s: int(s.split("x")[0])):
    folder = os.path.join(out, size)
    w, h = (int(v) for v in size.split("x"))
    runs = {}
    for name in sorted(os.listdir(folder)):
        kind, path = name.rsplit("-", 1)
        runs.setdefault(kind, {})[int(path)] = os.path.join(folder, name)
    for pipeline in ("sm20", "ffp"):
        if pipeline not in runs:
            continue
        per_path, glm_path, worst = [], [], 0.0
        for path, run in sorted(runs[pipeline].items()):
            s = summary(*screensaver(run))
            g = summary(*glmark(runs["glmark2-" + pipeline][path]))
            per_path.append(s)
            glm_path.append(g)
            detail.append((size, pipeline, path, s, g))
        med = lambda key, rows: statistics.median(r[key] for r in rows if r[key] is not None) \
            if any(r[key] is not None for r in rows) else None
        s = {k: med(k, per_path) for k in ("median", "draws", "pixels")}
        s["worst"] = max(r["worst"] for r in per_path)
        s["fps"] = 1000.0 / s["median"]
        g = {k: med(k, glm_path) for k in ("median", "pixels")}
        g["worst"] = max(r["worst"] for r in glm_path)
        g["fps"] = 1000.0 / g["median"]
        table.append((size, w * h, pipeline, s, g))

def fmt(v, spec):
    return "-" if v is None else format(v, spec)

print()
print("| size | pipeline | median ms | worst ms | fps | draws | shaded px (M) | x screen | glmark2 fps | glmark2 shaded px (M) | ratio to glmark2 |")
print("|---|---|---|---|---|---|---|---|---|---|---|")
for size, area, pipeline, s, g in table:
    print(f"| {size} | {pipeline} | {s['median']:.1f} | {s['worst']:.1f} | {s['fps']:.1f} | {fmt(s['draws'], '.0f')} | "
          f"{fmt(s['pixels'] and s['pixels'] / 1e6, '.1f')} | {fmt(s['pixels'] and s['pixels'] / area, '.1f')} | "
          f"{g['fps']:.1f} | {fmt(g['pixels'] and g['pixels'] / 1e6, '.1f')} | {s['fps'] / g['fps']:.2f} |")
print()
print("Medians over the paths of each path's median; worst is the slowest frame of all paths.")
print()
print("| size | pipeline | path | median ms | worst ms | fps | draws | shaded px (M) | glmark2 fps | ratio |")
print("|---|---|---|---|---|---|---|---|---|---|")
for size, pipeline, path, s, g in detail:
    print(f"| {size} | {pipeline} | {path} | {s['median']:.1f} | {s['worst']:.1f} | {s['fps']:.1f} | "
          f"{fmt(s['draws'], '.0f')} | {fmt(s['pixels'] and s['pixels'] / 1e6, '.1f')} | {g['fps']:.1f} | "
          f"{s['fps'] / g['fps']:.2f} |")
EOF
echo
cat "$out/machine.txt"
