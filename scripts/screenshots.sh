#!/usr/bin/env bash
# Makes the README's screenshots under a virtual X server, so that the fonts and the widget
# style are those of a real desktop: docs/screenshots/*.png in the light colours, and
# docs/screenshots/dark/*.png in the dark ones (--dark).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh" build >&2
export QT_QPA_PLATFORM=xcb
shoot() {
  xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    "$root/build/bin/vynlq-app" --screenshot "$@" "$root/kb"
}
shoot "$root/docs/screenshots"
shoot "$root/docs/screenshots/dark" --dark
