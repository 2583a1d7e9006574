#!/usr/bin/env bash
# Builds everything and runs every test: the sanitizer run of the real-time tests first,
# then the whole suite. Each stage's time is listed at the end, followed by the ctest summary,
# which stays the last thing printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh

temps=()
etape() { # etape NAME COMMAND...: runs one stage and notes how long it took
    local nom=$1 debut=$SECONDS
    shift
    "$@"
    temps+=("$(printf '%-34s %5d s' "$nom" $((SECONDS - debut)))")
}

etape "sanitizers (address, UB): build" bash scripts/build.sh build-asan -DULVEX_PLUGINS=OFF \
    -DULVEX_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug --target ulvex_tests --target ulvex_engine_tests
asan() {
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest -L sanitize --output-on-failure)
}
etape "sanitizers (address, UB): run" asan

# The same tests under ThreadSanitizer: the hand-offs between the audio, message and host threads.
etape "sanitizer (thread): build" bash scripts/build.sh build-tsan -DULVEX_PLUGINS=OFF -DULVEX_SANITIZE=thread \
    -DCMAKE_BUILD_TYPE=Debug --target ulvex_tests --target ulvex_engine_tests
tsan() {
    (cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest -L sanitize --output-on-failure)
}
etape "sanitizer (thread): run" tsan

# The readers of outside files under libFuzzer: short, seeded runs over the seed documents (state
# documents; sound elements and preset packs).
fuzz_build() {
    CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DULVEX_PLUGINS=OFF -DULVEX_FUZZ=ON \
        -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo --target ulvex_fuzz_state --target ulvex_fuzz_fichiers
}
etape "fuzz: build" fuzz_build
fuzz_run() {
    mkdir -p build-fuzz/corpus build-fuzz/corpus-fichiers
    ./build-fuzz/ulvex_fuzz_state -seed=1 -max_total_time=20 -timeout=10 -rss_limit_mb=3072 -max_len=65536 \
        -artifact_prefix=build-fuzz/ build-fuzz/corpus tests/fuzz/corpus 2>&1 |
        grep -E "^(#[0-9]+ +DONE|Done|==[0-9]+==ERROR)"
    ./build-fuzz/ulvex_fuzz_fichiers -seed=1 -max_total_time=15 -timeout=10 -rss_limit_mb=3072 -max_len=65536 \
        -artifact_prefix=build-fuzz/ build-fuzz/corpus-fichiers tests/fuzz/corpus-fichiers 2>&1 |
        grep -E "^(#[0-9]+ +DONE|Done|==[0-9]+==ERROR)"
}
etape "fuzz: run" fuzz_run

etape "main build" bash scripts/build.sh build
journal=build/ctest-dernier.log
statut=0
suite() {
    (cd build && ctest -LE sanitize --output-on-failure --parallel "$(nproc)") 2>&1 | tee "$journal" || statut=$?
}
etape "main suite (ctest)" suite
echo
echo "Stage times:"
printf '  %s\n' "${temps[@]}"
echo
# The suite's summary once more, so that it stays the last thing printed.
sed -n '/tests passed, /,$p' "$journal"
exit "$statut"
