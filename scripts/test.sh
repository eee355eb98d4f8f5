#!/usr/bin/env bash
# Sets up, builds and runs every test:
#  1. build/: logic and off-screen component tests, the ThreadSanitizer stress
#     test and the real-window tests under Xvfb;
#  2. build-asan/: the unit tests again under ASan and UBSan (clang);
#  3. each fuzz target for a short smoke run (FUZZ_SECONDS, 20 by default);
#  4. the Windows executables and installer, cross-built, and the installer
#     with the installed executables under Wine;
#  5. the Debian package, linted, unpacked and started, and (as root with
#     CI=true) installed and removed;
#  6. the USB stage: the app on the real Linux USB MIDI and HID stack in a
#     virtual machine (tests/usb); QUORVELIUM_USB_STAGE=0 leaves it out.
# Every stage runs; the script fails if any of them failed. A stage or a check
# within it that could not run says SKIPPED, in its stage line and at the end.
# Arguments go to the first ctest run (e.g. -R Dispatcher); STAGES="build asan
# fuzz windows package usb" (any of them) runs only those.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh || exit 1

failed=()
skipped=()
failure_tails=""
# A stage's command returns 77 when it could not run at all; a check it skipped
# goes as one line into the file $STAGE_SKIPS.
stage() {
    local name="$1"
    shift
    echo
    echo "== $name"
    local start=$SECONDS status=0
    STAGE_SKIPS="$(mktemp)"
    export STAGE_SKIPS
    local output
    output="$(mktemp)"
    "$@" 2>&1 | tee "$output"
    status=${PIPESTATUS[0]}
    local took="($((SECONDS - start)) s)" skips=""
    skips="$(awk 'NR > 1 { printf "; " } { printf "%s", $0 }' "$STAGE_SKIPS")"
    rm -f "$STAGE_SKIPS"
    unset STAGE_SKIPS
    if [ "$status" -eq 77 ]; then
        echo "== $name: SKIPPED: ${skips:-nothing ran} $took"
        skipped+=("$name: ${skips:-nothing ran}")
    elif [ "$status" -ne 0 ]; then
        echo "== $name: FAILED $took"
        failed+=("$name")
        # The end of a failed stage again, so that it shows beside the summary.
        failure_tails+="$(printf '\n-- what failed in %s:\n' "$name"; grep -E 'Failure|FAILED|Expected|Actual|Which is|Value of|Property failed|ERROR|SUMMARY|crash input|error:' "$output" | head -n 60)"$'\n'
    elif [ -n "$skips" ]; then
        echo "== $name: passed, SKIPPED: $skips $took"
        skipped+=("$name: $skips")
    else
        echo "== $name: passed $took"
    fi
    rm -f "$output"
}

# ctest counts a test that skipped itself (GTEST_SKIP) as no failure and lists
# it under "did not run": each goes by name into the stage's skips.
ctest_telling_skips() { # build folder, ctest arguments
    local folder="$1" log status names
    shift
    log="$folder/ctest-stage.log"
    ctest --test-dir "$folder" "$@" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    names="$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log")"
    if [ -n "$names" ]; then
        echo "$(printf '%s\n' "$names" | wc -l) test(s) skipped: $(printf '%s\n' "$names" | paste -sd ' ')" >>"$STAGE_SKIPS"
    fi
    return "$status"
}

build_and_test() {
    bash scripts/build.sh && ctest_telling_skips build --output-on-failure --parallel 2 -LE 'wine|usb' "$@"
}

# The cross build fetches source packages from Debian's archive. When the archive
# cannot be reached (status 75) that is no fault of the code, but nothing of the
# stage ran: it is reported as skipped, and the Linux result stands.
windows_build_and_wine() {
    local status=0
    bash scripts/build-windows.sh || status=$?
    if [ "$status" -eq 75 ]; then
        echo "Windows build: Debian's source archive could not be reached; the Wine test did not run" >>"$STAGE_SKIPS"
        return 77
    fi
    [ "$status" -eq 0 ] || return "$status"
    # ctest counts a skipped test (status 77) as no failure: look for it.
    ctest --test-dir build --output-on-failure -L wine 2>&1 | tee build/wine-ctest.log
    status=${PIPESTATUS[0]}
    [ "$status" -eq 0 ] || return "$status"
    if grep -q 'Skipped' build/wine-ctest.log; then
        local reason
        reason="$(grep -h -m 1 '^SKIPPED: ' build/Testing/Temporary/LastTest*.log 2>/dev/null | sed 's/^SKIPPED: //')"
        echo "Wine test: ${reason:-it reported itself skipped}" >>"$STAGE_SKIPS"
        return 77
    fi
    grep -q '100% tests passed, 0 tests failed out of [1-9]' build/wine-ctest.log || {
        echo "Wine test: ctest ran no test" >>"$STAGE_SKIPS"
        return 77
    }
}

package_and_test() {
    local log package
    log="$(mktemp)"
    bash scripts/package.sh | tee "$log" || { rm -f "$log"; return 1; }
    package="$(tail -n 1 "$log")"
    rm -f "$log"
    bash tests/package/package_test.sh "$package" build/package-test
}

# The stage boots a virtual machine (about 5 minutes); QUORVELIUM_USB_STAGE=0
# leaves it out. ctest counts a skipped test as passed: look for the skip. A
# check that proved nothing, or a group left out, is named in usb-stage/skipped.
usb_stage() {
    if [ "${QUORVELIUM_USB_STAGE:-1}" = 0 ]; then
        echo "left out with QUORVELIUM_USB_STAGE=0" >>"$STAGE_SKIPS"
        return 77
    fi
    local log=build/usb-stage.log
    QUORVELIUM_USB_STAGE=1 ctest --test-dir build --output-on-failure -L usb 2>&1 | tee "$log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || return 1
    if grep -q 'usb_stage .*Skipped' "$log"; then
        local reason
        reason="$(grep -h -m 1 '^SKIPPED: ' build/Testing/Temporary/LastTest*.log 2>/dev/null | sed 's/^SKIPPED: //')"
        echo "${reason:-the USB stage reported itself skipped}" >>"$STAGE_SKIPS"
        return 77
    fi
    [ -f build/usb-stage/skipped ] && cat build/usb-stage/skipped >>"$STAGE_SKIPS"
    return 0
}

sanitized_unit_tests() {
    bash scripts/build-asan.sh &&
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest_telling_skips build-asan --output-on-failure --parallel 2
}

# STAGES picks some of them, e.g. STAGES="windows package"; all by default.
wanted() { [ -z "${STAGES:-}" ] || [[ " $STAGES " == *" $1 "* ]]; }
wanted build && stage "Build and tests" build_and_test "$@"
wanted asan && stage "Unit tests under ASan and UBSan" sanitized_unit_tests
wanted fuzz && stage "Fuzz smoke" bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
wanted windows && stage "Windows build and Wine smoke test" windows_build_and_wine
wanted package && stage "Package" package_and_test
wanted usb && stage "USB stage" usb_stage

echo
if [ ${#skipped[@]} -ne 0 ]; then
    printf 'SKIPPED: %s\n' "${skipped[@]}"
fi
if [ ${#failed[@]} -ne 0 ]; then
    printf '%s\n' "$failure_tails"
    printf 'FAILED: %s\n' "${failed[@]}"
    exit 1
fi
if [ ${#skipped[@]} -ne 0 ]; then
    echo "No stage failed in $SECONDS s; the SKIPPED ones above did not run in full."
else
    echo "All stages passed in $SECONDS s."
fi
