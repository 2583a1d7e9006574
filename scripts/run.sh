#!/usr/bin/env bash
# Builds the instrument and starts the standalone application; without a display, renders the demo
# groove to a WAV instead and says what to try next.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh
bash scripts/build.sh build
app=build/ULVEX_artefacts/Release/Standalone/ULVEX
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    demo=build/ulvex-demo.wav
    build/bin/ulvex render --preset "Demo Groove" --bars 8 --quiet --out "$demo"
    echo
    echo "No display here, so the ULVEX window cannot open; the command line plays it instead."
    echo "The first factory preset, \"Demo Groove\", is rendered to: $PWD/$demo"
    echo
    echo "Try next:"
    echo "  build/bin/ulvex render --demo --bars 4 --out demo.wav        # the built-in groove"
    echo "  build/bin/ulvex presets list                                 # the presets you have"
    echo "  build/bin/ulvex snapshot --out face.png                      # the faceplate as a picture"
    echo "  build/bin/ulvex --help                                       # every command"
    echo "The window under a virtual display:  xvfb-run -a -s '-screen 0 1600x1000x24' $app"
    exit 0
fi
exec "$app" "$@"
