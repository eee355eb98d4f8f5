#!/usr/bin/env bash
# Takes the README's pictures: the demo's window on each tab (Preset, Snapshots,
# MIDI, Logs), on an Xvfb of its own, into docs/screenshot-<tab>.png.
# Builds the demo first when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

bash scripts/setup.sh
[ -x build/bin/QuorveliumDemo ] || bash scripts/build.sh --target QuorveliumDemo

work="$(mktemp -d)"
source tests/smoke/screen_smoke.sh
set +e   # the helpers test conditions; failures end the script through fail
cleanup() {
    stop_smoke_processes
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build/CMakeCache.txt)"
title="Quorvelium $version"
start_display

report="$work/demo.out"
build/bin/QuorveliumDemo --report-screen >"$report" 2>&1 &
smoke_pids+=("$!")
poll 60 block_has 'screen label "Connected"' || fail "the demo never showed \"Connected\""
poll 30 find_window "$title" || fail "no window titled \"$title\""
poll 30 block_has '"Live Set"' || fail "the demo's preset never arrived"
read -r window_x window_y _ _ < <(window_geometry)
tabs_crop="$(tab_bar_crop "$window_x" "$window_y")"
[ -n "$tabs_crop" ] || fail "the demo reported no tabs"

# Enough of the controller's log and MIDI traffic to fill the tables.
log_lines() { tr -d '\r' <"$report" | grep -c '^dev>app 7F 00'; }
poll 60 eval '[ "$(log_lines)" -ge 12 ]' || fail "the virtual controller's log stays short"

mkdir -p docs
for tab in Preset Snapshots MIDI Logs; do
    click_tab_when_ready 30 "$tab" 'block_has "\"$tab\" current"' || fail "the \"$tab\" tab did not come up"
    if [ "$tab" = Snapshots ]; then
        poll 30 block_has 'screen tile "Snapshot" "Intro"' || fail "no snapshot tiles"
    fi
    pointer_away
    # Two shots in a row alike: the window has finished painting (the MIDI and
    # log tables keep moving, so there the second painted shot is taken).
    settled() {
        screenshot "$work/a.png" && is_painted "$work/a.png" && screenshot "$work/b.png" \
            && { [ "$tab" = MIDI ] || [ "$tab" = Logs ] || same_pixels "$work/a.png" "$work/b.png"; }
    }
    poll 30 settled || fail "the \"$tab\" tab does not settle"
    file="docs/screenshot-$(tr '[:upper:]' '[:lower:]' <<<"$tab").png"
    convert "$work/b.png" -strip "$root/$file"
    note "$file"
done
