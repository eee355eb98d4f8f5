# Screen checks of an installed or unpacked app and demo, shared by the Wine
# smoke test and the package test. Sourced, not run; the caller sets
#
#   work      absolute folder for screenshots and outputs
#   launch    array: the command that starts an executable ("wine", or empty)
#   title     the main window's title ("Quorvelium 1.0.0")
#   close_with   "keys" (Alt+F4) or "signal" (SIGINT)
#
# and calls start_display, then screen_smoke <app> <demo> [tiles].
#
# The demo is started with --report-screen, which makes it print what its
# window shows. Started --unplugged first, it shows "Disconnected" and where:
# that part of its window is the reference for the app, which draws with the
# same code and fonts but prints nothing; so is its tab bar before and after a
# click on "Preset". Then:
# - the app opens its window (800 x 540 content), paints it, shows
#   "Disconnected" (its pixels equal the reference), shows the preset tab after
#   a click on it (its tab bar equals the reference) and quits cleanly when asked;
# - the demo shows "Connected" with the virtual controller's figures, switches
#   to its preset tab and its snapshot tab on a click, repaints, and quits cleanly.
# With "tiles" the snapshot tab must show the snapshots as tiles.
#
# Every wait polls for a condition with a deadline; nothing waits a fixed time.
# A failed check ends the script with status 1 and a line starting "FAILED:".

fail() { echo "FAILED: $*"; exit 1; }
note() { echo "[$(date +%T)] $*"; }

# poll <seconds> <command...>: true as soon as the command succeeds, false at the deadline.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

smoke_pids=()
xvfb_pid=""
# Ends what the checks started; the caller's EXIT trap calls it.
stop_smoke_processes() {
    local pid
    for pid in "${smoke_pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}

start_display() {
    rm -f "$work/display"
    Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.out" 2>&1 &
    xvfb_pid=$!
    display_number=""
    read_display() { display_number="$(head -n 1 "$work/display" 2>/dev/null)"; [ -n "$display_number" ]; }
    poll 30 read_display || fail "Xvfb did not start"
    export DISPLAY=":$display_number"
    note "Xvfb on $DISPLAY"
}

#-------------------------------------------------------------------------------
# Windows, screenshots and the demo's screen report.

windows_titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }

# A window may be replaced right after it first appears (JUCE recreates it when
# it switches to the native title bar): find_window, polled, takes one that is
# still there at the next look.
window_id=""
last_seen=""
find_window() { # title
    local id
    id="$(windows_titled "$1")"
    if [ -n "$id" ] && [ "$id" = "$last_seen" ]; then
        window_id="$id"
        return 0
    fi
    last_seen="$id"
    return 1
}

no_window() { [ -z "$(windows_titled "$1")" ]; }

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

crop_of_window() { # crop-geometry file: that part of a fresh screenshot of the window
    screenshot "$work/window.png" && convert "$work/window.png" -crop "$1" +repage "$2"
}

is_painted() { # file: more than one colour in a real layout
    local colours
    colours="$(convert "$1" -format "%k" info: 2>/dev/null)"
    [ "${colours:-0}" -gt 20 ]
}

report=""
last_block() { # the last complete screen report block of the demo (Windows ends lines with CR LF)
    awk '{ sub(/\r$/, "") } /^screen begin$/ { n = 0; inside = 1 } inside { block[n++] = $0 }
         /^screen end$/ { inside = 0; last = ""; for (i = 0; i < n; i++) last = last block[i] "\n" }
         END { printf "%s", last }' "$report"
}

block_has() { last_block | grep -qF -- "$1"; }

tab_centre() { # tab name → x y on screen
    last_block | awk -v name="\"$1\"" '$2 == "tab" && $4 == name { print $6 + int($8 / 2), $7 + int($9 / 2) }'
}

tab_bar_crop() { # window-x window-y → the crop geometry, within the window, of all tabs together
    last_block | awk -v wx="$1" -v wy="$2" '
        $2 == "tab" { x = $6; y = $7; r = x + $8; b = y + $9
                      if (n++ == 0) { x0 = x; y0 = y; x1 = r; y1 = b }
                      if (x < x0) x0 = x; if (y < y0) y0 = y; if (r > x1) x1 = r; if (b > y1) y1 = b }
        END { if (n) printf "%dx%d+%d+%d\n", x1 - x0, y1 - y0, x0 - wx, y0 - wy }'
}

click_tab() { # name
    local x y
    read -r x y < <(tab_centre "$1")
    [ -n "${x:-}" ] || return 1
    xdotool mousemove --sync "$x" "$y" click 1
}

click_at() { # window-relative x y
    xdotool mousemove --sync --window "$window_id" "$1" "$2" click 1
}

pointer_away() { xdotool mousemove --sync 0 0; }

# The pointer inside the window, over the header where nothing lights up: a
# window that never saw it leave may still show a tab as hovered otherwise.
pointer_to_header() { xdotool mousemove --sync --window "$window_id" 700 20; }

tab_in_window() { # tab name → x y within window_id
    local x y wx wy
    read -r x y < <(tab_centre "$1")
    read -r wx wy _ _ < <(window_geometry)
    [ -n "${x:-}" ] && [ -n "${wy:-}" ] && echo "$((x - wx)) $((y - wy))"
}

# Moves without --sync, which waits for a motion that never comes when the
# pointer is already there (15 s); what follows waits for the window instead.
pointer_to() { # window-relative x y
    xdotool mousemove --window "$window_id" "$1" "$2"
}

# tabs_lit_at <x> <y>: with the pointer on that point of the window, the tab
# bar lights up (the tab under it is drawn brighter) compared with the pointer
# on the header: the window takes pointer input.
tabs_lit_at() {
    pointer_to 700 20 || return 1
    crop_of_window "$tabs_crop" "$work/tabs-plain.png" || return 1
    tabs_still() {
        crop_of_window "$tabs_crop" "$work/tabs-now.png" || return 1
        same_pixels "$work/tabs-plain.png" "$work/tabs-now.png" && return 0
        cp "$work/tabs-now.png" "$work/tabs-plain.png"
        return 1
    }
    poll 3 tabs_still || return 1
    pointer_to "$1" "$2" || return 1
    tabs_changed() { crop_of_window "$tabs_crop" "$work/tabs-now.png" && ! same_pixels "$work/tabs-plain.png" "$work/tabs-now.png"; }
    poll 2 tabs_changed
}

# click_when_ready <seconds> <x> <y> <check command>: a click that comes while a
# starting window does not take input yet is lost, so the pointer goes onto the
# point until the window answers it (tabs_lit_at, tried until the deadline);
# then one click there must bring the check about.
click_when_ready() {
    local seconds="$1" x="$2" y="$3" check="$4"
    poll "$seconds" tabs_lit_at "$x" "$y" || { echo "the window did not answer the pointer at $x,$y within $seconds s"; return 1; }
    xdotool mousemove --window "$window_id" "$x" "$y" click 1 && poll 10 eval "$check"
}

# click_tab_when_ready <seconds> <tab name> <check command>: the same for a tab
# the screen report names.
click_tab_when_ready() {
    local x y
    read -r x y < <(tab_in_window "$2")
    [ -n "${y:-}" ] || return 1
    click_when_ready "$1" "$x" "$y" "$3"
}

process_ended() { ! kill -0 "$1" 2>/dev/null; }

# Asks the program to close, again every few seconds (a key press may come
# before the window took the focus), until the process has ended. Under Wine
# with Alt+F4, as the user would; natively, where Alt+F4 belongs to a window
# manager that the bare Xvfb has not got, with SIGINT, which JUCE answers with
# the same orderly quit.
last_close_request=-100
closed() { # pid
    process_ended "$1" && return 0
    if [ $((SECONDS - last_close_request)) -ge 3 ]; then
        last_close_request=$SECONDS
        if [ "$close_with" = keys ]; then
            xdotool windowfocus "$window_id" 2>/dev/null
            xdotool key --clearmodifiers alt+F4 2>/dev/null
        else
            kill -INT "$1" 2>/dev/null
        fi
    fi
    return 1
}

same_pixels() { # a b: equal images
    local diff
    diff="$(compare -metric AE "$1" "$2" null: 2>&1)"
    [ "${diff%% *}" = "0" ]
}

close_and_wait() { # pid what
    poll 60 closed "$1" || fail "$2 did not quit when asked to close"
    wait "$1"
    local status=$?
    [ "$status" -eq 0 ] || fail "$2 exited with status $status"
}

#-------------------------------------------------------------------------------

screen_smoke() { # app demo [tiles]
    local app="$1" demo="$2" expect_tiles="${3:-}"
    local app_name demo_name
    app_name="$(basename "$app")"
    demo_name="$(basename "$demo")"
    rm -f "$work"/*.out "$work"/*.png

    # The reference: the demo without its controller.
    note "starting $demo_name --unplugged"
    report="$work/demo-unplugged.out"
    "${launch[@]}" "$demo" --unplugged --report-screen >"$report" 2>&1 &
    local unplugged_pid=$!
    smoke_pids+=("$unplugged_pid")

    poll 120 block_has 'screen label "Disconnected"' || fail "the unplugged demo never showed \"Disconnected\" (see $report)"
    poll 30 find_window "$title" || fail "the unplugged demo's window titled \"$title\" is not on the display"
    local content_x content_y label_x label_y label_w label_h demo_x demo_y
    read -r content_x content_y < <(last_block | awk '$2 == "window" { print $(NF - 1), $NF }')
    read -r label_x label_y label_w label_h < <(last_block | awk '$2 == "label" && $3 == "\"Disconnected\"" { print $4, $5, $6, $7 }')
    read -r demo_x demo_y _ _ < <(window_geometry)
    # Places within the X window, which are the same for both executables.
    label_crop="${label_w}x${label_h}+$((label_x - demo_x))+$((label_y - demo_y))"
    tabs_crop="$(tab_bar_crop "$demo_x" "$demo_y")"
    [ -n "$tabs_crop" ] || fail "the unplugged demo reported no tabs"
    read -r preset_x preset_y < <(tab_centre Preset)
    preset_x=$((preset_x - demo_x))
    preset_y=$((preset_y - demo_y))
    note "\"Disconnected\" at $label_crop, tabs at $tabs_crop of the window (content at $content_x,$content_y)"
    pointer_to_header
    reference() {
        screenshot "$work/demo-unplugged.png" && is_painted "$work/demo-unplugged.png" \
            && convert "$work/demo-unplugged.png" -crop "$label_crop" +repage "$work/disconnected-reference.png" \
            && convert "$work/demo-unplugged.png" -crop "$tabs_crop" +repage "$work/tabs-reference.png"
    }
    poll 30 reference || fail "the unplugged demo's window stays unpainted"
    click_when_ready 30 "$preset_x" "$preset_y" 'block_has "screen tab 2 \"Preset\" current"' \
        || fail "a click on \"Preset\" did not show the unplugged demo's preset tab"
    preset_reference() {
        crop_of_window "$tabs_crop" "$work/tabs-preset-reference.png" \
            && ! same_pixels "$work/tabs-reference.png" "$work/tabs-preset-reference.png"
    }
    poll 30 preset_reference || fail "the unplugged demo's tab bar was not repainted after the click on \"Preset\""

    close_and_wait "$unplugged_pid" "the unplugged demo"
    poll 30 no_window "$title" || fail "the unplugged demo's window stays on the display"

    # The app.
    note "starting $app_name"
    pointer_away
    "${launch[@]}" "$app" >"$work/app.out" 2>&1 &
    local app_pid=$!
    smoke_pids+=("$app_pid")

    poll 120 find_window "$title" || fail "$app_name opened no window titled \"$title\""
    local width="" height=""
    sized() { read -r _ _ width height < <(window_geometry) && [ "$width" = 800 ] && [ "$height" = 540 ]; }
    poll 30 sized || fail "$app_name window is ${width}x${height}, expected 800x540"
    note "window $window_id, ${width}x${height}"
    pointer_to_header
    shows_disconnected() {
        screenshot "$work/app.png" && is_painted "$work/app.png" \
            && convert "$work/app.png" -crop "$label_crop" +repage "$work/app-status.png" \
            && same_pixels "$work/disconnected-reference.png" "$work/app-status.png" \
            && convert "$work/app.png" -crop "$tabs_crop" +repage "$work/app-tabs.png" \
            && same_pixels "$work/tabs-reference.png" "$work/app-tabs.png"
    }
    poll 30 shows_disconnected || fail "$app_name does not show \"Disconnected\" and its tabs as the demo does (see $work/app.png)"
    note "$app_name shows \"Disconnected\""
    shows_preset_tab() {
        crop_of_window "$tabs_crop" "$work/app-tabs-preset.png" \
            && same_pixels "$work/tabs-preset-reference.png" "$work/app-tabs-preset.png"
    }
    click_when_ready 30 "$preset_x" "$preset_y" shows_preset_tab || fail "$app_name's tab bar does not show \"Preset\" chosen after a click on it (see $work/app-tabs-preset.png)"
    note "$app_name shows its preset tab after a click"

    close_and_wait "$app_pid" "$app_name"
    note "$app_name closed cleanly"
    poll 30 no_window "$title" || fail "$app_name's window stays on the display"

    # The demo with its virtual controller.
    note "starting $demo_name"
    report="$work/demo.out"
    "${launch[@]}" "$demo" --report-screen >"$report" 2>&1 &
    local demo_pid=$!
    smoke_pids+=("$demo_pid")

    poll 120 block_has "screen window \"$title\" 800x540 " || fail "the demo reported no 800x540 window titled \"$title\" (see $report)"
    poll 60 block_has 'screen label "Connected"' || fail "the demo never showed \"Connected\""
    local figure
    for figure in QV1-2412-0173 "HW version 2.4" "Firmware 1.4.2" "Live Set" "% free RAM"; do
        poll 30 block_has "$figure" || fail "the demo does not show the virtual controller's \"$figure\""
    done
    note "demo connected, virtual controller's figures shown"
    poll 30 find_window "$title" || fail "the demo's window is not on the display"
    poll 30 eval 'screenshot "$work/demo-connected.png" && is_painted "$work/demo-connected.png"' || fail "the demo's window stays unpainted"

    click_tab_when_ready 30 Preset 'block_has "screen tab 2 \"Preset\" current"' || fail "a click on \"Preset\" did not show the preset tab"
    poll 30 block_has 'screen button "Load preset"' || fail "the preset tab shows no \"Load preset\" button"
    poll 30 eval 'screenshot "$work/demo-preset.png" && is_painted "$work/demo-preset.png"' || fail "the preset tab stays unpainted"
    note "preset tab shown"

    click_tab_when_ready 30 Snapshots 'block_has "screen tab 3 \"Snapshots\" current"' || fail "a click on \"Snapshots\" did not show the snapshot tab"
    differs_from_preset() {
        screenshot "$work/demo-snapshots.png" && ! same_pixels "$work/demo-preset.png" "$work/demo-snapshots.png"
    }
    poll 30 differs_from_preset || fail "the window was not repainted after the switch to the snapshot tab"
    snapshot_list_answered() { tr -d '\r' <"$report" | grep -q '^dev>app 01 05 [1-9]'; }
    poll 30 snapshot_list_answered || fail "the virtual controller's snapshot list never reached the demo"
    if [ "$expect_tiles" = tiles ]; then
        poll 30 block_has 'screen tile "Snapshot" "Intro"' || fail "the snapshot tab does not show the virtual controller's snapshot \"Intro\""
    fi
    note "snapshot tab shown: $(last_block | grep -c '^screen tile "Snapshot"') snapshot tiles"

    close_and_wait "$demo_pid" "$demo_name"
    note "$demo_name closed cleanly"
}
