#!/usr/bin/env bash
# Builds small Ardour sessions (a MIDI track: a Lua note generator, then ULVEX) and exports them with
# Ardour's headless exporter, counting the runs that abort or hang. Not part of CI: Ardour is large.
#   scripts/ardour/reproduit.sh [LV2|VST3] [runs] [variant,variant,...]
# Variants: "both" (the default); "no-ulvex" / "no-generator" leave one of them out; "inactive" loads
# ULVEX deactivated; "load" puts a Lua plug-in that only spends CPU time in ULVEX's place
# (ULVEX_LOAD_PER_SAMPLE iterations of a sine per sample); "stand-in" puts the LV2 plug-in of
# temoin/ there (built apart, ULVEX_TEMOIN_BUNDLE names it). With several variants the exports
# alternate, one of each per round, so that they share the machine's conditions.
# Needs Debian's ardour and the built plug-ins (bash scripts/build.sh build). Uses a home of its own.
set -uo pipefail
cd "$(dirname "$0")/../.."
format=${1:-LV2}; runs=${2:-20}; IFS=, read -r -a variants <<< "${3:-both}"
for v in "${variants[@]}"; do
    # Each variant names a session folder: only the known names.
    case "$v" in both|no-ulvex|no-generator|inactive|load|stand-in) ;; *) echo "unknown variant: $v"; exit 2 ;; esac
done
work=$(mktemp -d); export HOME=$work/home
mkdir -p "$HOME/.config/ardour7/scripts" "$HOME/.lv2" "$HOME/.vst3"
cp scripts/ardour/generateur.lua "$HOME/.config/ardour7/scripts/ulvex_notes.lua"
cp scripts/ardour/charge.lua "$HOME/.config/ardour7/scripts/ulvex_load.lua"
# ULVEX_LV2_BUNDLE may name another build of the bundle (an address-sanitised one, with
# LD_PRELOAD set to the sanitiser's runtime).
cp -r "${ULVEX_LV2_BUNDLE:-build/ULVEX_artefacts/Release/LV2/ULVEX.lv2}" "$HOME/.lv2/"
cp -r build/ULVEX_artefacts/Release/VST3/ULVEX.vst3 "$HOME/.vst3/"
if [[ " ${variants[*]} " == *" stand-in "* ]]; then
    cp -r "${ULVEX_TEMOIN_BUNDLE:-/tmp/temoin/UlvexTemoin_artefacts/Release/LV2/ULVEX stand-in.lv2}" "$HOME/.lv2/" ||
        { echo "build the stand-in first (see scripts/ardour/temoin/CMakeLists.txt)"; exit 1; }
fi
# Ardour finds a VST3 only once its scanner has indexed it, and takes the index as stale unless the
# module is older than it by a whole second.
if [ "$format" = VST3 ]; then
    find "$HOME/.vst3/ULVEX.vst3" -type f -exec touch -d '1 minute ago' {} +
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$HOME/.vst3/ULVEX.vst3" ||
        { echo "the VST3 scanner failed"; exit 1; }
fi
declare -A aborts hangs silent duree
for v in "${variants[@]}"; do
    ULVEX_SESSION_DIR=$work/$v ULVEX_FORMAT=$format ULVEX_VARIANT=$v \
        ardour7-lua scripts/ardour/session.lua > "$work/session-$v.log" 2>&1 || { cat "$work/session-$v.log"; exit 1; }
    # The Lua bindings cannot set the session range: eight seconds are written into the session file.
    sed -i 's#<Locations/>#<Locations><Location id="9001" name="session" start="a0" end="a2257920000" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/></Locations>#' \
        "$work/$v/ulvex-export.ardour"
    aborts[$v]=0; hangs[$v]=0; silent[$v]=0; duree[$v]=0
done
for i in $(seq 1 "$runs"); do
    for v in "${variants[@]}"; do
        log=$work/export-$v-$i.log; out=$work/out-$v-$i.wav
        debut=$(date +%s%N)
        # Ardour's export can also stop for good (the butler waiting at the start): 60 s is a hang.
        timeout -s KILL 60 ardour7-export -b 24 -o "$out" "$work/$v" ulvex-export > "$log" 2>&1
        rc=$?
        duree[$v]=$(( ${duree[$v]} + ($(date +%s%N) - debut) / 1000000 ))
        if [ $rc = 137 ]; then
            hangs[$v]=$(( ${hangs[$v]} + 1 )); echo "$v run $i: hung"
        elif [ $rc != 0 ]; then
            aborts[$v]=$(( ${aborts[$v]} + 1 ))
            echo "$v run $i: $(tr '\r' '\n' < "$log" | grep -E -o "free[^*]*|corrupt[^*]*|malloc[^*]*" | head -1) (exit $rc)"
        elif { [ "$v" = both ] || [ "$v" = stand-in ]; } &&
            ! python3 -c "import sys,wave; w=wave.open(sys.argv[1]); sys.exit(0 if any(w.readframes(w.getnframes())) else 1)" "$out"; then
            # The notes must reach the synth: an export of silence measures nothing.
            silent[$v]=$(( ${silent[$v]} + 1 )); echo "$v run $i: the export is silent"
        fi
    done
done
for v in "${variants[@]}"; do
    echo "$format $v: of $runs exports ${aborts[$v]} aborted, ${hangs[$v]} hung, ${silent[$v]} silent; $(( ${duree[$v]} / runs )) ms per export"
done
echo "(logs in $work)"
