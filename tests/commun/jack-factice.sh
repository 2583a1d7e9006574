#!/bin/sh
# Runs a command beside a dummy JACK server of its own (no sound card needed); exits 77 (skipped)
# where jackd is missing.
command -v jackd >/dev/null || { echo "no jackd here: skipped"; exit 77; }
export JACK_DEFAULT_SERVER="ulvex-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -d dummy -r 48000 -p 512 >/dev/null 2>&1 &
serveur=$!
# Ready when it answers, not after a guessed delay; a server that never comes up is the machine's
# matter, not the instrument's: skipped, with the reason.
if ! jack_wait -w -t 10 >/dev/null 2>&1; then
    kill $serveur 2>/dev/null
    echo "the dummy JACK server did not start: skipped"
    exit 77
fi
ULVEX_TEST_JACK=1 "$@"
statut=$?
kill $serveur 2>/dev/null
wait $serveur 2>/dev/null
exit $statut
