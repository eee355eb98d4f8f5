#!/usr/bin/env bash
# Sets up, builds and runs every test:
#  1. build/: logic and off-screen component tests, the ThreadSanitizer stress
#     test, the real-window tests under Xvfb and, once scripts/build-windows.sh
#     has made the Windows executables, their smoke test under Wine (reported
#     as skipped before that);
#  2. build-asan/: the unit tests again under ASan and UBSan (clang);
#  3. each fuzz target for a short smoke run (FUZZ_SECONDS, 20 by default).
# Every stage runs; the script fails if any of them failed. Arguments go to
# the first ctest run (e.g. -R Dispatcher).
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh || exit 1

failed=()
stage() {
    local name="$1"
    shift
    echo
    echo "== $name"
    local start=$SECONDS
    if "$@"; then
        echo "== $name: passed ($((SECONDS - start)) s)"
    else
        echo "== $name: FAILED ($((SECONDS - start)) s)"
        failed+=("$name")
    fi
}

build_and_test() {
    bash scripts/build.sh && ctest --test-dir build --output-on-failure --parallel 2 "$@"
}

sanitized_unit_tests() {
    bash scripts/build-asan.sh &&
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure --parallel 2
}

stage "Build and tests" build_and_test "$@"
stage "Unit tests under ASan and UBSan" sanitized_unit_tests
stage "Fuzz smoke" bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}"

echo
if [ ${#failed[@]} -ne 0 ]; then
    printf 'FAILED: %s\n' "${failed[@]}"
    exit 1
fi
echo "All stages passed in $SECONDS s."
