#!/usr/bin/env bash
# Builds the project and dumps the browser's model of the bundled sample knowledge base.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
bash "$root/scripts/build.sh" build >&2
exec "$root/build/bin/vynlq-kb" dump "$root/kb" "$@"
