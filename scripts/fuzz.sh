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

# Seeds: JSON texts, log lines and MIDI byte streams from tests/fuzz/seeds.
# In the MIDI seeds the first byte picks port and chunk size (see the targets).
midi_seeds="tests/fuzz/seeds/midi"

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
