#!/bin/sh
# Runs a command in a private network namespace with loopback alone; exits 77 (skipped) where no
# namespace can be made.
unshare -n true 2>/dev/null || { echo "no network namespace here: skipped"; exit 77; }
exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
