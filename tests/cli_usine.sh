#!/usr/bin/env bash
# The program copied alone brings its factory presets: in a fresh home, with nothing installed
# system-wide by us, they are listed and render by name.
set -u
ulvex=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
liste=$(HOME=$home "$ulvex" presets list) || { echo "presets list failed"; exit 1; }
for nom in "Demo Groove" "Demo FM Bells" "Demo Metal Kit" "Demo Half Time"; do
    grep -q "$nom" <<<"$liste" || { echo "missing: $nom"; echo "$liste"; exit 1; }
done
HOME=$home "$ulvex" render --preset "Demo Groove" --bars 1 --tail 0 --out "$home/g.wav" 2>"$home/err" >/dev/null ||
    { cat "$home/err"; exit 1; }
if grep -q silent "$home/err"; then cat "$home/err"; exit 1; fi
echo "factory presets listed and rendered"
