#!/usr/bin/env bash
# An interrupted render leaves nothing behind: no temporary WAV, no stems folder it created.
set -u
ulvex=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for sig in INT TERM; do
    "$ulvex" render --bars 400 --stems "$dir/stems" --out "$dir/long.wav" >/dev/null 2>&1 &
    pid=$!
    # Wait until the render has started writing, then interrupt it.
    for _ in $(seq 100); do
        [ -n "$(ls -A "$dir")" ] && break
        sleep 0.05
    done
    sleep 0.3
    kill -s "$sig" "$pid"
    wait "$pid" 2>/dev/null
    left=$(ls -A "$dir")
    if [ -n "$left" ]; then
        echo "SIG$sig left: $left"
        exit 1
    fi
done
echo "nothing left after SIGINT and SIGTERM"
