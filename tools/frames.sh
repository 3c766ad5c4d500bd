#!/usr/bin/env bash
# Builds the release screensaver and renders a fixed number of frames headless
# with each rendering pipeline, saved as PNG files:
#   build/frames/sm20/frame_*.png   pixel shader pipeline
#   build/frames/ffp/frame_*.png    fixed-function pipeline
# Usage: tools/frames.sh [frames]   (default 60, loading screens included)
# QUORBEL_SCREEN and QUORBEL_CAPTURE_EVERY are passed through when set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-60}
"$root/tools/setup.sh" release
program="$root/build/release/package/screensaver"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for pipeline in sm20 ffp; do
  out="$root/build/frames/$pipeline"
  rm -rf "$out" "$work/run"
  mkdir -p "$out" "$work/run"
  noPixelShaders=0
  [ "$pipeline" = ffp ] && noPixelShaders=1
  # A fresh home and registry: the packed archive is what is read.
  (cd "$work/run" && env HOME="$work/run/home" XDG_DOCUMENTS_DIR="$work/run/home/Documents" \
    QUORBEL_REGISTRY="$work/run/registry" SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
    QUORBEL_FRAMES="$frames" QUORBEL_CAPTURE="$out" QUORBEL_NO_PIXEL_SHADERS="$noPixelShaders" \
    "$program" /S >"$out/log.txt" 2>&1) || { echo "$pipeline: the screensaver failed, see $out/log.txt" >&2; exit 1; }
  echo "$pipeline: $(find "$out" -name 'frame_*.png' | wc -l) frames in $out"
done
