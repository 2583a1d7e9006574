#!/usr/bin/env bash
# Renders pipe: a MIDI file from standard input, a WAV to standard output, nothing else on it.
set -u
ulvex=$1
midi=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
HOME=$dir "$ulvex" render --midi - --out - --tail 0 <"$midi" >"$dir/out.wav" 2>"$dir/err" || { cat "$dir/err"; exit 1; }
[ "$(head -c 4 "$dir/out.wav")" = "RIFF" ] || { echo "standard output does not start as a WAV"; exit 1; }
taille=$(stat -c %s "$dir/out.wav")
declaree=$(od -An -tu4 -j4 -N4 "$dir/out.wav" | tr -d ' ')
[ $((declaree + 8)) -eq "$taille" ] || { echo "the WAV's header says $((declaree + 8)) bytes, $taille came"; exit 1; }
grep -q "to standard output" "$dir/err" || { echo "no word of the render on the error stream"; cat "$dir/err"; exit 1; }
echo "a MIDI file piped in became a whole WAV of $taille bytes piped out"
