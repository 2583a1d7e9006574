#!/usr/bin/env bash
# Builds the instrument and starts the standalone application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh
bash scripts/build.sh build
app=build/ULVEX_artefacts/Release/Standalone/ULVEX
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display is available, so the ULVEX window cannot open here."
    echo "The command-line program works without one:  build/bin/ulvex info machines"
    echo "To see the window anyway:  xvfb-run -a -s '-screen 0 1600x1000x24' $app"
    exit 0
fi
exec "$app" "$@"
