#!/usr/bin/env bash
# Configures and builds one tree: build.sh <dir> [-Dcmake options...] [--target name]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
configure=()
build=()
while [ $# -gt 0 ]; do
    case "$1" in
        --target) build+=(--target "$2"); shift 2 ;;
        *) configure+=("$1"); shift ;;
    esac
done
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${configure[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" "${build[@]}"
