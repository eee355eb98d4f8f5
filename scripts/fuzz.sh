#!/usr/bin/env bash
# Builds the fuzz targets (build-asan/) and runs each for SECONDS (default 60),
# two at a time. Corpora grow in build-asan/fuzz/<target>/; an input that
# crashes or breaks a property is saved as build-asan/fuzz/crash-<target>-*.
# Exits non-zero if any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
bash scripts/build-asan.sh

bin=build-asan/bin/fuzz
work=build-asan/fuzz
mkdir -p "$work"

# Seeds: JSON texts from tests/fuzz/seeds; MIDI byte streams written here.
# In the MIDI seeds the first byte picks port and chunk size (see the targets).
midi_seeds="$work/seeds-midi"
mkdir -p "$midi_seeds"
printf '\x02\xf0\x00\x22\x51\x01\x7f{"serial":"QV1","versionText":"1.4.2","hwRevision":"HW 2"}\xf7' > "$midi_seeds/device-info"
printf '\x0a\xf0\x00\x22\x51\x01\x01{"name":"P","controls":[{"id":1,"pageId":1,"name":"Cutoff","color":"F45C51","type":"Knob"}]}\xf7' > "$midi_seeds/preset"
printf '\x06\xf0\x00\x22\x51\x01\x05[{"slot":3,"bankNumber":0,"name":"Verse","color":"529DEC"}]\xf7' > "$midi_seeds/snapshots"
printf '\x02\xf0\x00\x22\x51\x01\x7e{"freePercentage":57}\xf7\xf0\x00\x22\x51\x7e\x01\xf7\xf0\x00\x22\x51\x7e\x02\xf7' > "$midi_seeds/memory-and-notices"
printf '\x02\xf0\x00\x22\x51\x7e\x04\x03\xf7\xf0\x00\x22\x51\x7f\x00boot ok\xf7' > "$midi_seeds/bank-and-log"
printf '\x00\x90\x3c\x64\x3e\x00\x80\x3c\x40\xb0\x07\x7f\xc0\x05\xf8\xfa\xfc\xf6' > "$midi_seeds/musical-1"
printf '\x11\xf0\x00\x22\x51\x7e\x01\xf8\xf7\x91\x40\x40' > "$midi_seeds/musical-2"

seeds_for() {
    case "$1" in
        DispatcherFuzzer|MidiDescriptionFuzzer) echo "$midi_seeds" ;;
        LogLineFuzzer) echo "tests/fuzz/seeds/log" ;;
        *) echo "tests/fuzz/seeds/json" ;;
    esac
}

run_one() {
    local target="$1"
    local corpus="$work/$target"
    local log="$work/$target.log"
    mkdir -p "$corpus"
    local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192
                   -artifact_prefix="$work/crash-$target-" -print_final_stats=1)
    case "$target" in
        DispatcherFuzzer|MidiDescriptionFuzzer|LogLineFuzzer) ;;
        *) options+=(-dict=tests/fuzz/json.dict) ;;
    esac

    if ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
        "$bin/$target" "${options[@]}" "$corpus" "$(seeds_for "$target")" > "$log" 2>&1; then
        local runs
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
        printf '%-24s ok      %s runs in %s s\n' "$target" "$runs" "$seconds"
    else
        printf '%-24s FAILED  (log: %s)\n' "$target" "$log"
        grep -E 'ERROR|Property failed|SUMMARY|Test unit written' "$log" | head -8 | sed 's/^/    /'
        # The input itself, so a failure seen only in CI can be replayed here.
        local crash
        for crash in "$work"/crash-"$target"-*; do
            [ -f "$crash" ] && printf '    crash input %s (hex): %s\n' "$(basename "$crash")" "$(od -An -v -tx1 "$crash" | tr -d ' \n' | head -c 4000)"
        done
        return 1
    fi
}

targets=()
for path in "$bin"/*Fuzzer; do
    targets+=("$(basename "$path")")
done

echo "Fuzzing ${#targets[@]} targets for $seconds s each, two at a time"
failed=0
for ((i = 0; i < ${#targets[@]}; i += 2)); do
    pids=()
    run_one "${targets[i]}" & pids+=($!)
    if [ $((i + 1)) -lt ${#targets[@]} ]; then
        run_one "${targets[i + 1]}" & pids+=($!)
    fi
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
done

exit "$failed"
