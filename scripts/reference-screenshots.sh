#!/usr/bin/env bash
# Remakes the README's pictures of the Find window, of the editor's completion and of a member
# warning, on the bundled sample knowledge base, under a virtual X server: docs/images/find.png,
# completion.png, member-warning.png.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target vynlq-reference-shots -j6 >/dev/null
xvfb-run -a -s "-screen 0 1280x800x24" build/bin/vynlq-reference-shots kb docs/images
