#!/usr/bin/env bash
# Builds the screensaver with its data archive appended and runs it ("/S").
# Extra arguments replace "/S".
# Without a display it runs headless (see README for the variables).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" release
if [ $# -eq 0 ]; then set -- /S; fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # Headless: a bounded run whose frames are saved to look at.
  export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
  export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
  export QUORBEL_FRAMES=${QUORBEL_FRAMES:-300}
  export QUORBEL_CAPTURE=${QUORBEL_CAPTURE:-$root/build/run-frames}
  export QUORBEL_CAPTURE_EVERY=${QUORBEL_CAPTURE_EVERY:-50}
  # Only "/S" draws frames.
  case "$1" in
    /[sS]*) echo "No display: running headless for $QUORBEL_FRAMES frames (the loading screen's included)," \
              "saving every ${QUORBEL_CAPTURE_EVERY}th frame in $QUORBEL_CAPTURE" ;;
  esac
fi
exec "$root/build/release/package/screensaver" "$@"
