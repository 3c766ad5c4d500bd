#!/usr/bin/env bash
# Builds the screensaver with its data archive appended and runs it ("/S").
# Extra arguments replace "/S".
# Without a display it runs headless (see README for the variables).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" release
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
  export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
fi
if [ $# -eq 0 ]; then set -- /S; fi
exec "$root/build/release/package/screensaver" "$@"
