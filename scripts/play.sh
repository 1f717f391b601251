#!/usr/bin/env bash
# Starts the player on the bundled sample project. Without a display it plays
# headless for a while and says where its report log (and screenshots) went.
set -euo pipefail
build=${1:-build}
shift || true
project="$build/sample"
if [ ! -d "$project/data" ]; then
  # The sample game is not built yet: a bare project still shows the screens.
  project="$build/sample-minimal"
  [ -f "$project/data/System.dat" ] || "$build/morvane4-data" new-project "$project" "Morvane4"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != "dummy" ]; then
  exec "$build/morvane4" "$@" "$project"
fi
echo "No display: playing $project headless for 600 frames."
status=0
"$build/morvane4" --headless --frames 600 --screenshot-at 60,300,600 "$@" "$project" || status=$?
echo "Report log: $project/Report_Game.txt"
if [ -d "$project/user_data/screenshots" ]; then
  echo "Screenshots: $project/user_data/screenshots/"
fi
exit $status
