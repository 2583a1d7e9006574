#!/usr/bin/env bash
# Builds everything and runs every test: the sanitizer run of the real-time tests first,
# then the whole suite (its ctest summary is the last thing printed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh

bash scripts/build.sh build-asan -DULVEX_PLUGINS=OFF -DULVEX_SANITIZE=address,undefined \
    -DCMAKE_BUILD_TYPE=Debug --target ulvex_tests
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest -L sanitize --output-on-failure)

bash scripts/build.sh build
cd build && ctest -LE sanitize --output-on-failure --parallel "$(nproc)"
