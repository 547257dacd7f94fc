#!/usr/bin/env bash
# Makes the README's screenshots (docs/screenshots/*.png) under a virtual X server, so that
# the fonts and the widget style are those of a real desktop.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh" build >&2
export QT_QPA_PLATFORM=xcb
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
  "$root/build/bin/vynlq-app" --screenshot "$root/docs/screenshots" "$root/kb"
