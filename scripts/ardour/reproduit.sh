#!/usr/bin/env bash
# Builds a small Ardour session (a MIDI track: a Lua note generator, then ULVEX) and exports it with
# Ardour's headless exporter N times, counting the runs that abort. Not part of CI: Ardour is large.
#   scripts/ardour/reproduit.sh [LV2|VST3] [runs] [both|no-ulvex|no-generator|inactive|load]
# "inactive" loads ULVEX deactivated; "load" puts a Lua plug-in that only spends CPU time in ULVEX's
# place (ULVEX_LOAD_PER_SAMPLE iterations of a sine per sample), to tell Ardour's timing from our code.
# Needs Debian's ardour and the built plug-ins (bash scripts/build.sh build). Uses a home of its own.
set -uo pipefail
cd "$(dirname "$0")/../.."
format=${1:-LV2}; runs=${2:-20}; variant=${3:-both}
work=$(mktemp -d); export HOME=$work/home
mkdir -p "$HOME/.config/ardour7/scripts" "$HOME/.lv2" "$HOME/.vst3"
cp scripts/ardour/generateur.lua "$HOME/.config/ardour7/scripts/ulvex_notes.lua"
cp scripts/ardour/charge.lua "$HOME/.config/ardour7/scripts/ulvex_load.lua"
# ULVEX_LV2_BUNDLE may name another build of the bundle (an address-sanitised one, with
# LD_PRELOAD set to the sanitiser's runtime).
cp -r "${ULVEX_LV2_BUNDLE:-build/ULVEX_artefacts/Release/LV2/ULVEX.lv2}" "$HOME/.lv2/"
cp -r build/ULVEX_artefacts/Release/VST3/ULVEX.vst3 "$HOME/.vst3/"
# Ardour finds a VST3 only once its scanner has indexed it, and takes the index as stale unless the
# module is older than it by a whole second.
if [ "$format" = VST3 ]; then
    find "$HOME/.vst3/ULVEX.vst3" -type f -exec touch -d '1 minute ago' {} +
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$HOME/.vst3/ULVEX.vst3" ||
        { echo "the VST3 scanner failed"; exit 1; }
fi
ULVEX_SESSION_DIR=$work/s ULVEX_FORMAT=$format ULVEX_VARIANT=$variant \
    ardour7-lua scripts/ardour/session.lua > "$work/session.log" 2>&1 || { cat "$work/session.log"; exit 1; }
# The Lua bindings cannot set the session range: eight seconds are written into the session file.
sed -i 's#<Locations/>#<Locations><Location id="9001" name="session" start="a0" end="a2257920000" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/></Locations>#' \
    "$work/s/ulvex-export.ardour"
aborts=0; hangs=0; silent=0
debut=$(date +%s%N)
for i in $(seq 1 "$runs"); do
    # Ardour's export can also stop for good (the butler waiting at the start): 60 s is a hang.
    timeout -s KILL 60 ardour7-export -b 24 -o "$work/out-$i.wav" "$work/s" ulvex-export > "$work/export-$i.log" 2>&1
    rc=$?
    if [ $rc = 137 ]; then
        hangs=$((hangs + 1)); echo "run $i: hung"
    elif [ $rc != 0 ]; then
        aborts=$((aborts + 1))
        echo "run $i: $(tr '\r' '\n' < "$work/export-$i.log" | grep -E -o "free[^*]*|corrupt[^*]*|malloc[^*]*" | head -1) (exit $rc)"
    elif [ "$variant" != no-ulvex ] && [ "$variant" != inactive ] && [ "$variant" != load ] &&
        ! python3 -c "import sys,wave; w=wave.open(sys.argv[1]); d=w.readframes(w.getnframes()); sys.exit(0 if any(d) else 1)" "$work/out-$i.wav"; then
        silent=$((silent + 1)); echo "run $i: the export is silent"
    fi
done
ms=$(( ($(date +%s%N) - debut) / 1000000 / runs ))
echo "$format $variant: of $runs exports $aborts aborted, $hangs hung, $silent silent; $ms ms per export (logs in $work)"
