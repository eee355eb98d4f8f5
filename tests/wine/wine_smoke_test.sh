#!/usr/bin/env bash
# Smoke test of the Windows executables under Wine, on an Xvfb of its own.
#
#   wine_smoke_test.sh <folder with the .exe files> <work folder> [tiles]
#
# With "tiles", the snapshot tab must show the snapshots as tiles; without it
# (a build whose snapshot view has no tiles yet) only the list's arrival counts.
#
# QuorveliumDemo.exe is started with --report-screen, which makes it print what
# its window shows. Started --unplugged first, it shows "Disconnected" and where:
# that part of its window is the reference for Quorvelium.exe, which draws with
# the same code and fonts but prints nothing. Then:
# - Quorvelium.exe opens its window (800 x 540 content), paints it, shows
#   "Disconnected" (its pixels equal the reference) and quits cleanly on Alt+F4;
# - the demo shows "Connected" with the virtual controller's figures, switches
#   to its preset tab and its snapshot tab on a click, repaints, and quits cleanly.
# Screenshots and outputs stay in the work folder. Exits 77 (skipped) when there
# is nothing to test.
#
# Every wait polls for a condition with a deadline; nothing waits a fixed time.
set -uo pipefail

bin="${1:?folder of the Windows executables}"
work="${2:?work folder}"
expect_tiles="${3:-}"
app="$bin/Quorvelium.exe"
demo="$bin/QuorveliumDemo.exe"

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
note() { echo "[$(date +%T)] $*"; }

[ -f "$app" ] && [ -f "$demo" ] || skip "no Windows executables in $bin; make them with scripts/build-windows.sh"
for tool in wine wineboot wineserver Xvfb xdotool xwininfo import convert compare; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/build-windows.sh installs it)"
done

mkdir -p "$work"
work="$(cd "$work" && pwd)"   # Wine wants an absolute prefix path
rm -f "$work"/*.out "$work"/*.png
export WINEPREFIX="$work/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko installer dialogs

pids=()
xvfb_pid=""
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT

# poll <seconds> <command...>: true as soon as the command succeeds, false at the deadline.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

#-------------------------------------------------------------------------------
# The display and the Wine prefix.

rm -f "$work/display"
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.out" 2>&1 &
xvfb_pid=$!
display_number=""
read_display() { display_number="$(head -n 1 "$work/display" 2>/dev/null)"; [ -n "$display_number" ]; }
poll 30 read_display || fail "Xvfb did not start"
export DISPLAY=":$display_number"
note "Xvfb on $DISPLAY"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    note "creating the Wine prefix (first run only)"
    timeout 600 wineboot --init >"$work/wineboot.out" 2>&1 || fail "wineboot failed, see $work/wineboot.out"
fi
timeout 120 wineserver -w
note "Wine prefix ready"

#-------------------------------------------------------------------------------
# Helpers on windows, screenshots and the demo's screen report.

window_id=""
find_window() { # title
    window_id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)"
    [ -n "$window_id" ]
}

window_geometry() { # → x y w h of window_id
    xwininfo -id "$window_id" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF }
        END { print x, y, w, h }'
}

screenshot() { # file: the window's area of the screen
    local x y w h
    read -r x y w h < <(window_geometry)
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$1" 2>/dev/null
}

is_painted() { # file: more than one colour in a real layout
    local colours
    colours="$(convert "$1" -format "%k" info: 2>/dev/null)"
    [ "${colours:-0}" -gt 20 ]
}

report="$work/demo.out"
last_block() { # the last complete screen report block of the demo (Windows ends lines with CR LF)
    awk '{ sub(/\r$/, "") } /^screen begin$/ { n = 0; inside = 1 } inside { block[n++] = $0 }
         /^screen end$/ { inside = 0; last = ""; for (i = 0; i < n; i++) last = last block[i] "\n" }
         END { printf "%s", last }' "$report"
}

block_has() { last_block | grep -qF -- "$1"; }

tab_centre() { # tab name → x y on screen
    last_block | awk -v name="\"$1\"" '$2 == "tab" && $4 == name { print $6 + int($8 / 2), $7 + int($9 / 2) }'
}

click_tab() { # name
    local x y
    read -r x y < <(tab_centre "$1")
    [ -n "${x:-}" ] || return 1
    xdotool mousemove --sync "$x" "$y" click 1
}

process_ended() { ! kill -0 "$1" 2>/dev/null; }

# Asks the window to close as the user would, with Alt+F4 (again every few
# seconds, in case a key press came before the window took the focus), until
# the process has ended.
last_close_request=-100
closed() { # pid
    process_ended "$1" && return 0
    if [ $((SECONDS - last_close_request)) -ge 3 ]; then
        last_close_request=$SECONDS
        xdotool windowfocus "$window_id" 2>/dev/null
        xdotool key --clearmodifiers alt+F4 2>/dev/null
    fi
    return 1
}

same_pixels() { # a b: equal images
    local diff
    diff="$(compare -metric AE "$1" "$2" null: 2>&1)"
    [ "${diff%% *}" = "0" ]
}

#-------------------------------------------------------------------------------
# The reference: the demo without its controller.

note "starting QuorveliumDemo.exe --unplugged"
report="$work/demo-unplugged.out"
wine "$demo" --unplugged --report-screen >"$report" 2>&1 &
unplugged_pid=$!
pids+=("$unplugged_pid")

poll 120 block_has 'screen label "Disconnected"' || fail "the unplugged demo never showed \"Disconnected\" (see $report)"
poll 30 find_window Quorvelium || fail "the unplugged demo's window is not on the display"
read -r content_x content_y < <(last_block | awk '$2 == "window" { print $6, $7 }')
read -r label_x label_y label_w label_h < <(last_block | awk '$2 == "label" && $3 == "\"Disconnected\"" { print $4, $5, $6, $7 }')
read -r demo_x demo_y _ _ < <(window_geometry)
# The label's place within the X window, which is the same for both executables.
label_crop="${label_w}x${label_h}+$((label_x - demo_x))+$((label_y - demo_y))"
note "\"Disconnected\" at $label_crop of the window (content at $content_x,$content_y)"
reference() {
    screenshot "$work/demo-unplugged.png" && is_painted "$work/demo-unplugged.png" \
        && convert "$work/demo-unplugged.png" -crop "$label_crop" +repage "$work/disconnected-reference.png"
}
poll 30 reference || fail "the unplugged demo's window stays unpainted"

poll 60 closed "$unplugged_pid" || fail "the unplugged demo did not quit after Alt+F4"
wait "$unplugged_pid"
status=$?
[ "$status" -eq 0 ] || fail "the unplugged demo exited with status $status"
poll 30 eval '! find_window Quorvelium' || fail "the unplugged demo's window stays on the display"

#-------------------------------------------------------------------------------
# Quorvelium.exe

note "starting Quorvelium.exe"
wine "$app" >"$work/app.out" 2>&1 &
app_pid=$!
pids+=("$app_pid")

poll 120 find_window Quorvelium || fail "Quorvelium.exe opened no window named Quorvelium"
read -r _ _ width height < <(window_geometry)
note "window $window_id, ${width}x${height}"
[ "$width" -eq 800 ] && [ "$height" -eq 540 ] || fail "Quorvelium.exe window is ${width}x${height}, expected 800x540"
shows_disconnected() {
    screenshot "$work/app.png" && is_painted "$work/app.png" \
        && convert "$work/app.png" -crop "$label_crop" +repage "$work/app-status.png" \
        && same_pixels "$work/disconnected-reference.png" "$work/app-status.png"
}
poll 30 shows_disconnected || fail "Quorvelium.exe does not show \"Disconnected\" where the demo does (see $work/app.png)"
note "Quorvelium.exe shows \"Disconnected\""

poll 60 closed "$app_pid" || fail "Quorvelium.exe did not quit after Alt+F4"
wait "$app_pid"
status=$?
[ "$status" -eq 0 ] || fail "Quorvelium.exe exited with status $status"
note "Quorvelium.exe closed cleanly"

#-------------------------------------------------------------------------------
# QuorveliumDemo.exe

note "starting QuorveliumDemo.exe"
report="$work/demo.out"
wine "$demo" --report-screen >"$report" 2>&1 &
demo_pid=$!
pids+=("$demo_pid")

poll 120 block_has 'screen window "Quorvelium" 800x540 ' || fail "the demo reported no 800x540 window (see $work/demo.out)"
poll 60 block_has 'screen label "Connected"' || fail "the demo never showed \"Connected\""
for figure in QV1-2412-0173 "HW version 2.4" "Firmware 1.4.2" "Live Set" "% free RAM"; do
    poll 30 block_has "$figure" || fail "the demo does not show the virtual controller's \"$figure\""
done
note "demo connected, virtual controller's figures shown"
find_window Quorvelium || fail "the demo's window is not on the display"
poll 30 eval 'screenshot "$work/demo-connected.png" && is_painted "$work/demo-connected.png"' || fail "the demo's window stays unpainted"

poll 30 click_tab Preset || fail "no \"Preset\" tab to click"
poll 30 block_has 'screen tab 2 "Preset" current' || fail "a click on \"Preset\" did not show the preset tab"
poll 30 block_has 'screen button "Load preset"' || fail "the preset tab shows no \"Load preset\" button"
poll 30 eval 'screenshot "$work/demo-preset.png" && is_painted "$work/demo-preset.png"' || fail "the preset tab stays unpainted"
note "preset tab shown"

poll 30 click_tab Snapshots || fail "no \"Snapshots\" tab to click"
poll 30 block_has 'screen tab 3 "Snapshots" current' || fail "a click on \"Snapshots\" did not show the snapshot tab"
differs_from_preset() {
    screenshot "$work/demo-snapshots.png" || return 1
    local diff
    diff="$(compare -metric AE "$work/demo-preset.png" "$work/demo-snapshots.png" null: 2>&1)"
    [ "${diff%% *}" != "0" ]
}
poll 30 differs_from_preset || fail "the window was not repainted after the switch to the snapshot tab"
snapshot_list_answered() { tr -d '\r' <"$report" | grep -q '^dev>app 01 05 [1-9]'; }
poll 30 snapshot_list_answered || fail "the virtual controller's snapshot list never reached the demo"
if [ "$expect_tiles" = tiles ]; then
    poll 30 block_has 'screen tile "Snapshot" "Intro"' || fail "the snapshot tab does not show the virtual controller's snapshot \"Intro\""
fi
note "snapshot tab shown: $(last_block | grep -c '^screen tile "Snapshot"') snapshot tiles"

poll 60 closed "$demo_pid" || fail "QuorveliumDemo.exe did not quit after Alt+F4"
wait "$demo_pid"
status=$?
[ "$status" -eq 0 ] || fail "QuorveliumDemo.exe exited with status $status"
note "QuorveliumDemo.exe closed cleanly"
echo "PASSED: both executables under $(wine --version)"
