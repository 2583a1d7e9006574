#!/usr/bin/env bash
# Builds everything and runs every test: the sanitizer run of the real-time tests first,
# then the whole suite (its ctest summary is the last thing printed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh

bash scripts/build.sh build-asan -DULVEX_PLUGINS=OFF -DULVEX_SANITIZE=address,undefined \
    -DCMAKE_BUILD_TYPE=Debug --target ulvex_tests --target ulvex_engine_tests
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest -L sanitize --output-on-failure)

# The same tests under ThreadSanitizer: the hand-offs between the audio, message and host threads.
bash scripts/build.sh build-tsan -DULVEX_PLUGINS=OFF -DULVEX_SANITIZE=thread \
    -DCMAKE_BUILD_TYPE=Debug --target ulvex_tests --target ulvex_engine_tests
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest -L sanitize --output-on-failure)

# The readers of outside files under libFuzzer: short, seeded runs over the seed documents (state
# documents; sound elements and preset packs).
CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DULVEX_PLUGINS=OFF -DULVEX_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo --target ulvex_fuzz_state --target ulvex_fuzz_fichiers
mkdir -p build-fuzz/corpus build-fuzz/corpus-fichiers
./build-fuzz/ulvex_fuzz_state -seed=1 -max_total_time=20 -timeout=10 -rss_limit_mb=3072 -max_len=65536 \
    -artifact_prefix=build-fuzz/ build-fuzz/corpus tests/fuzz/corpus 2>&1 | grep -E "^(#[0-9]+ +DONE|Done|==[0-9]+==ERROR)"
./build-fuzz/ulvex_fuzz_fichiers -seed=1 -max_total_time=15 -timeout=10 -rss_limit_mb=3072 -max_len=65536 \
    -artifact_prefix=build-fuzz/ build-fuzz/corpus-fichiers tests/fuzz/corpus-fichiers 2>&1 |
    grep -E "^(#[0-9]+ +DONE|Done|==[0-9]+==ERROR)"

bash scripts/build.sh build
cd build && ctest -LE sanitize --output-on-failure --parallel "$(nproc)"
