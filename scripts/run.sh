#!/usr/bin/env bash
# Builds the instrument and starts the standalone application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh
bash scripts/build.sh build
# The factory presets go where a package would put them; the instrument copies them into the
# user's presets folder when it starts.
if [ "$(id -u)" = 0 ]; then
    cmake --install build --component usine >/dev/null
elif command -v sudo >/dev/null; then
    sudo cmake --install build --component usine >/dev/null || echo "The factory presets were not installed."
fi
app=build/ULVEX_artefacts/Release/Standalone/ULVEX
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display is available, so the ULVEX window cannot open here."
    echo "The command-line program works without one:  build/bin/ulvex info machines"
    echo "To see the window anyway:  xvfb-run -a -s '-screen 0 1600x1000x24' $app"
    exit 0
fi
exec "$app" "$@"
