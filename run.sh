#!/usr/bin/env bash
# Builds the project and starts the desktop application on the bundled sample knowledge base
# (or on the folder given). Without a display it says so, writes the screenshots of its
# windows instead and prints their paths.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
bash "$root/scripts/build.sh" build >&2
kb=${1:-"$root/kb"}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  shots="$root/build/screenshots"
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): writing the application's screenshots instead." >&2
  exec "$root/build/bin/vynlq-app" --screenshot "$shots" "$kb"
fi
exec "$root/build/bin/vynlq-app" "$kb"
