#!/bin/bash
# The USB stage's checks, inside the guest (see usb_stage.sh):
#   guest-checks.sh <work folder>
# The work folder holds bin/ (the executables' folder is in env), and receives
# results (one "PASS name: detail", "FAIL name: detail" or "SKIP name: why it
# proved nothing" a line, then "DONE"), the outputs and the screenshots.
#
# The controller is QuorveliumGadgetBridge behind a USB MIDI gadget; the app is
# the shipped Quorvelium, unchanged, under Xvfb. The app prints nothing about
# its window, so QuorveliumDemo (the same window code) started with
# --report-screen says where each text is and how it looks: the demo unplugged
# shows "Disconnected", the demo with its virtual controller shows the same
# figures that the bridge's controller reports. The app's window must show the
# same pixels there. Every wait polls a condition with a deadline.
set -uo pipefail
work="${1:?work folder}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$work/env"      # bin=<folder of the executables>, images=<the sample firmware images' folder>,
                        # checks=<groups to run; all when empty>
source "$here/gadget.sh"
results="$work/results"
shots="$work/shots"
mkdir -p "$shots" "$work/frames"
: > "$results"

note() { echo "[$(cut -d' ' -f1 /proc/uptime)] $*"; }
pass() { echo "PASS $1: $2" >> "$results"; note "PASS $1: $2"; }
fail() { echo "FAIL $1: $2" >> "$results"; note "FAIL $1: $2"; }
inconclusive() { echo "SKIP $1: $2" >> "$results"; note "SKIP $1: $2"; }
finish() { echo "DONE" >> "$results"; cleanup; exit 0; }

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
}

poll() { # <seconds> <command...>
    local deadline=$(( $(date +%s) + $1 ))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

now() { date +%s.%N; }

# The groups of checks: ports (the port layer and the app's link on their own),
# app (the shipped app's window), snapshots, monitor, firmware.
want() { [ -z "${checks:-}" ] || [[ " $checks " == *" $1 "* ]]; }
elapsed() { echo "$(now) - $1" | bc; }

#-------------------------------------------------------------------------------
note "loading the USB, ALSA and sequencer modules"
gadget_modules
gadget_make || { fail setup "cannot make the gadget"; finish; }

rm -f "$work/display"
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp -noreset 5>"$work/display" >"$work/xvfb.out" 2>&1 &
pids+=($!)
read_display() { display_number="$(head -n 1 "$work/display" 2>/dev/null)"; [ -n "$display_number" ]; }
poll 60 read_display || { fail setup "Xvfb did not start"; finish; }
export DISPLAY=":$display_number"
# A bare X server has no window manager to make the protocol atoms, and JUCE only
# looks them up: make them, as a desktop would, before any window opens (naming a
# property makes its atom; -noreset keeps atoms after the last client leaves).
for atom in WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS _NET_WM_PING WM_STATE WM_CHANGE_STATE; do
    xprop -root -f $atom 8s -set $atom x && xprop -root -remove $atom || fail setup "the atom $atom could not be made"
done

window_id=""
find_window() { window_id="$(xdotool search --onlyvisible --name '^Quorvelium [0-9.]*$' 2>/dev/null | head -n 1)"; [ -n "$window_id" ]; }
screenshot() { import -window root "$1" 2>/dev/null; }
crop() { convert "$1" -crop "$2" +repage "$3" 2>/dev/null; }
same_pixels() { local d; d="$(compare -metric AE "$1" "$2" null: 2>&1)"; [ "${d%% *}" = "0" ]; }

report=""
last_block() {
    awk '/^screen begin$/ { n = 0; inside = 1 } inside { block[n++] = $0 }
         /^screen end$/ { inside = 0; last = ""; for (i = 0; i < n; i++) last = last block[i] "\n" }
         END { printf "%s", last }' "$report"
}
block_has() { last_block | grep -qF -- "$1"; }
rect_of() { # kind text → WxH+X+Y on the screen (the last four fields of the line)
    last_block | awk -v p="screen $1 " -v t="\"$2\"" 'index($0, p) == 1 && index($0, t) { print $(NF-1) "x" $NF "+" $(NF-3) "+" $(NF-2); exit }'
}
centre_of() { # kind text → x y
    rect_of "$1" "$2" | awk -F'[x+]' '{ print $3 + int($1 / 2), $4 + int($2 / 2) }'
}

stop_process() { kill "$1" 2>/dev/null; poll 30 eval "! kill -0 $1 2>/dev/null"; }

# Clicks: a click that comes while a freshly started window does not take
# input yet is lost. So the pointer first rests on the status label, where
# nothing lights up, and then goes onto the target until the target lights up
# under it (the window takes pointer input); then ONE click must show its
# effect, or the check fails.
rest_at=""  # x y of the status label, set once the references are known
area_still() { # area: the area's crop is the same as the last one taken
    screenshot "$shots/lit.png" && crop "$shots/lit.png" "$1" "$shots/lit-now.png" || return 1
    [ -f "$shots/lit-plain.png" ] && same_pixels "$shots/lit-plain.png" "$shots/lit-now.png" && return 0
    cp "$shots/lit-now.png" "$shots/lit-plain.png"
    return 1
}
area_changed() { # area: the area's crop differs from the one at rest
    screenshot "$shots/lit.png" && crop "$shots/lit.png" "$1" "$shots/lit-now.png" && ! same_pixels "$shots/lit-plain.png" "$shots/lit-now.png"
}
# A screenshot takes seconds in the emulated guest, so each look has a deadline
# of several screenshots.
lights_up() { # x y area
    # Without --sync: it waits for a motion that never comes when the pointer is there already.
    xdotool mousemove $rest_at || return 1
    rm -f "$shots/lit-plain.png"
    poll 20 area_still "$3" || return 1
    xdotool mousemove "$1" "$2" || return 1
    poll 15 area_changed "$3"
}
# click_when_ready <seconds> <what> <x> <y> <area> <condition...>: sets why and
# fails when the window never answered the pointer there, or one click did not
# bring the condition about within 10 s.
click_when_ready() {
    local seconds=$1 what=$2 x=$3 y=$4 area=$5
    shift 5
    local t; t=$(now)
    screenshot "$shots/lit.png"
    local one_shot; one_shot=$(elapsed $t)
    if ! poll "$seconds" lights_up "$x" "$y" "$area"; then
        why="$what never lit up under the pointer within $seconds s (a screenshot took $one_shot s)"
        return 1
    fi
    xdotool click 1 || { why="xdotool could not click on $what"; return 1; }
    poll 10 "$@" || { why="one click on $what did not take effect within 10 s"; return 1; }
}

#-------------------------------------------------------------------------------
if want app; then
note "references from the demo"
report="$work/demo-unplugged.out"
"$bin/QuorveliumDemo" --unplugged --report-screen >"$report" 2>&1 &
demo=$!
pids+=($demo)
poll 120 block_has 'screen label "Disconnected"' || { fail setup "the unplugged demo never showed Disconnected"; finish; }
disconnected_rect="$(rect_of label Disconnected)"
reference_disconnected() { screenshot "$shots/demo-unplugged.png" && crop "$shots/demo-unplugged.png" "$disconnected_rect" "$shots/ref-disconnected.png"; }
poll 30 reference_disconnected || { fail setup "no screenshot of the unplugged demo"; finish; }
stop_process $demo

report="$work/demo.out"
"$bin/QuorveliumDemo" --report-screen >"$report" 2>&1 &
demo=$!
pids+=($demo)
figures=("Connected" "QV1-2412-0173" "1.4.2" "Live Set")
for f in "${figures[@]}"; do
    poll 120 block_has "$f" || { fail setup "the demo never showed $f"; finish; }
done
declare -A rect
label_containing() { # part of a text → WxH+X+Y
    last_block | awk -v t="$1" 'index($0, "screen label ") == 1 && index($0, t) { print $(NF-1) "x" $NF "+" $(NF-3) "+" $(NF-2); exit }'
}
for f in "${figures[@]}"; do rect[$f]="$(label_containing "$f")"; done
preset_tab="$(centre_of tab Preset)"
preset_tab_rect="$(rect_of tab Preset)"
rest_at="$(centre_of label Connected)"
reference_connected() {
    screenshot "$shots/demo.png" || return 1
    local f
    for f in "${figures[@]}"; do crop "$shots/demo.png" "${rect[$f]}" "$shots/ref-$f.png" || return 1; done
}
poll 30 reference_connected || { fail setup "no screenshot of the demo"; finish; }
# The preset name is read back with OCR: it must read the demo's own first.
read_text() { # image → the line of text tesseract reads in it (light text on a dark ground)
    convert "$1" -colorspace Gray -negate -resize 400% "${1%.png}-read.png" 2>/dev/null || return 1
    tesseract "${1%.png}-read.png" stdout --psm 7 2>/dev/null | tr '\n' ' ' | sed 's/  */ /g; s/^ //; s/ $//'
}
reference_preset_read="$(read_text "$shots/ref-Live Set.png")"
# The "Load preset" button's place, from the demo's preset tab.
click_when_ready 120 "the demo's Preset tab" $preset_tab "$preset_tab_rect" block_has 'screen button "Load preset"' \
    || { fail setup "$why (the demo's Load preset button)"; finish; }
load_button="$(centre_of button "Load preset")"
load_rect="$(rect_of button "Load preset")"
reference_load() { screenshot "$shots/demo-preset.png" && crop "$shots/demo-preset.png" "$load_rect" "$shots/ref-load.png"; }
poll 30 reference_load || { fail setup "no screenshot of the demo's preset tab"; finish; }
stop_process $demo
note "references ready: ${rect[*]}; Preset tab at $preset_tab, Load preset at $load_button"
fi

#-------------------------------------------------------------------------------
note "starting the bridge and the app"
start_bridge() { # output file, options...
    local out="$1"
    shift
    "$bin/QuorveliumGadgetBridge" "$@" >"$out" 2>&1 &
    bridge=$!
    pids+=($bridge)
}
bridge_open() { [ "$(grep -c '^bridge: gadget ports open' "$1")" -gt 0 ]; }
start_bridge "$work/bridge.out" --keep-frames "$work/frames" --write-preset "$work/demo-preset.qpr"
frames() { ls "$work/frames" | wc -l; }
if want ports; then
# The port layer alone, before the app holds the control port: a frame of each
# size through JuceMidiPortSystem's control output must arrive byte for byte.
if gadget_bind && poll 30 eval 'aconnect -o | grep -q "Quorvel Controller MIDI 3"'; then
    for size in 4891 430000; do
        before=$(frames)
        if out="$("$bin/QuorveliumPortLayerCheck" $size "$work/port-frame-$size.syx" 2>&1)" \
            && poll 30 eval '[ "$(frames)" -gt "$before" ]' \
            && cmp -s "$work/port-frame-$size.syx" "$work/frames/frame-$((before + 1)).syx"; then
            pass "port-layer-$size" "$out; arrived identical"
        else
            fail "port-layer-$size" "${out:-no output}; $(frames) frames kept"
        fi
    done

    # The controller sends as much as it holds, 432 controls and 432 snapshots,
    # and the app's link and lists take all of it. The bridge starts again with
    # that content, and afterwards again as before, with no frames kept yet.
    stop_process $bridge
    start_bridge "$work/bridge-full.out" --full
    if poll 30 bridge_open "$work/bridge-full.out" && out="$("$bin/QuorveliumPortLayerCheck" lists 432 432 2>&1)"; then
        pass lists-432 "$out"
    else
        fail lists-432 "${out:-the bridge with the full content did not open the ports of the gadget}"
    fi
    stop_process $bridge
    rm -f "$work/frames"/*
    start_bridge "$work/bridge.out" --keep-frames "$work/frames"
    poll 30 bridge_open "$work/bridge.out" || fail setup "the bridge did not open the gadget's ports again"

    # The unplug reaches the app's link as an event from the control input's read
    # error, not at the next look at the port list.
    "$bin/QuorveliumPortLayerCheck" gone >"$work/gone.out" 2>&1 &
    gone_check=$!
    if poll 30 grep -q '^open' "$work/gone.out"; then
        unbound_at=$(cut -d' ' -f1 /proc/uptime)
        gadget_unbind || fail port-layer "the host side's card did not go"
        card_gone_at=$(cut -d' ' -f1 /proc/uptime)
        wait $gone_check
        gone_at=$(sed -n 's/^gone at //p' "$work/gone.out")
        if [ -n "$gone_at" ] && [ "$(echo "$gone_at - $unbound_at <= 2.0" | bc)" = 1 ]; then
            pass port-layer-gone "the link heard of the unplug $(echo "$gone_at - $unbound_at" | bc) s after the unbind (card gone after $(echo "$card_gone_at - $unbound_at" | bc) s)"
        else
            fail port-layer-gone "no device-gone event within 2 s of the unbind: $(tr '\n' ' ' < "$work/gone.out")"
        fi
    else
        fail port-layer-gone "the link did not open: $(tr '\n' ' ' < "$work/gone.out")"
        kill $gone_check 2>/dev/null
        gadget_unbind || fail port-layer "the host side's card did not go"
    fi

    # The app's own connection logic (its main component, off screen, on the real
    # MIDI and HID layers, its status read every 10 ms): from the unbind to
    # "Disconnected" within 2 s, free of the time a screenshot takes here.
    "$bin/QuorveliumPortLayerCheck" status >"$work/status.out" 2>&1 &
    status_check=$!
    status_at() { sed -n "s/^$1 at //p" "$work/status.out" | tail -n 1; }
    if poll 60 grep -q '^Disconnected at' "$work/status.out" && gadget_bind && poll 60 grep -q '^Connected at' "$work/status.out"; then
        unbound_at=$(cut -d' ' -f1 /proc/uptime)
        gadget_unbind || fail app-status-unplug "the host side's card did not go"
        wait $status_check
        disconnected_at=$(status_at Disconnected)
        took=$(echo "$disconnected_at - $unbound_at" | bc)
        if [ "$(grep -c '^Disconnected at' "$work/status.out")" -ge 2 ] && [ "$(echo "$took <= 2.0" | bc)" = 1 ]; then
            pass app-status-unplug "the app's main component showed Disconnected $took s after the unbind"
        else
            fail app-status-unplug "not Disconnected within 2 s of the unbind: $(tr '\n' ' ' < "$work/status.out")"
        fi
    else
        fail app-status-unplug "the app's main component did not connect: $(tr '\n' ' ' < "$work/status.out")"
        kill $status_check 2>/dev/null
        gadget_unbind
    fi
else
    fail port-layer "the host side never listed the control port"
fi
fi

# Another program that creates a sequencer port: QuorveliumPortLayerCheck other-port.
other_port=""
start_other_port() { # output file: true once its port is listed
    "$bin/QuorveliumPortLayerCheck" other-port >"$1" 2>&1 &
    other_port=$!
    pids+=($other_port)
    poll 30 grep -q '^port ' "$1"
}
stop_other_port() { [ -z "$other_port" ] || stop_process $other_port; other_port=""; }

sequencer_links() { # /proc/asound/seq/clients copy → "client:port -> client:port" a connection, by name
    python3 - "$1" <<'PY'
import re, sys
names, links, client, port = {}, [], None, None
for line in open(sys.argv[1]):
    m = re.match(r'Client\s+(\d+) : "(.*)"', line)
    if m:
        client, cname = m.group(1), m.group(2)
        continue
    m = re.match(r'\s+Port\s+(\d+) : "(.*)"', line)
    if m and client is not None:
        port = client + ":" + m.group(1)
        names[port] = cname + ":" + m.group(2)
        continue
    m = re.match(r'\s+Connecting To: (.*)', line)
    if m and port is not None:
        for peer in m.group(1).split(", "):
            links.append((port, re.match(r"\d+:\d+", peer).group(0)))
for source, destination in links:
    print(names.get(source, source) + " -> " + names.get(destination, destination))
PY
}

rawmidi_owners() { # substream → the owner PIDs of the host card's input and output of that number
    local n
    n=$(awk '/Quorvel Controller/ { print $1; exit }' /proc/asound/cards)
    [ -n "$n" ] && awk -v s="$1" '/^(Input|Output) / { mine = ($2 == s) } mine && /Owner PID/ { printf "%s%s", sep, $4; sep = " " }' "/proc/asound/card$n/midi0" 2>/dev/null
}

if want app; then
"$bin/Quorvelium" >"$work/app.out" 2>&1 &
app=$!
pids+=($app)
poll 120 find_window || { fail discovery "the app opened no window"; finish; }

# Only the label's pixels are read, so each try is quick. captured_at is when
# the last capture had been taken, captured_before the one before it.
captured_at=""
captured_before=""
shows_disconnected() {
    import -window root -crop "$disconnected_rect" +repage "$shots/app-status.png" 2>/dev/null || return 1
    captured_before=$captured_at
    captured_at=$(now)
    same_pixels "$shots/ref-disconnected.png" "$shots/app-status.png"
}
shows_connected() {
    screenshot "$shots/app.png" || return 1
    local f
    for f in "${figures[@]}"; do
        crop "$shots/app.png" "${rect[$f]}" "$shots/app-$f.png" && same_pixels "$shots/ref-$f.png" "$shots/app-$f.png" || return 1
    done
}
poll 60 shows_disconnected || fail discovery "the app without its controller does not show Disconnected"

# Another program's sequencer port (readable and writable, as a synthesizer's),
# there before the controller comes, beside the gadget side's f_midi client and
# Midi Through: the app must take the controller's ports and none of theirs.
start_other_port "$work/other-port.out" || fail discovery-among-others "the other program's sequencer port did not appear: $(tr '\n' ' ' < "$work/other-port.out")"
t=$(now)
gadget_bind || { fail discovery "the host side never saw the gadget"; finish; }
if poll 30 shows_connected; then
    pass discovery-plugged-later "Connected with serial, firmware and preset $(elapsed $t) s after the gadget was bound"
    connected=1
else
    fail discovery-plugged-later "not Connected with the controller's figures 30 s after the gadget was bound"
    connected=0
fi
cat /proc/asound/seq/clients > "$work/seq-clients.txt"
sequencer_links "$work/seq-clients.txt" > "$work/seq-links.txt"
# The app's sequencer clients are named Quorvelium; its control port is the card's rawmidi device.
app_musical_in="$(grep ' -> Quorvelium:' "$work/seq-links.txt" | grep -v '^System:' | sed 's/ -> .*//' | LC_ALL=C sort -u | tr '\n' ',')"
app_foreign="$(grep -E '(^Quorvelium:| -> Quorvelium:)' "$work/seq-links.txt" | grep -vE '(^| -> )(Quorvel Controller|System):' | grep -v '^Quorvelium:.* -> Quorvelium:' | tr '\n' ';')"
others="$(grep -oE '"(f_midi|Midi Through|Other Program)"' "$work/seq-clients.txt" | LC_ALL=C sort -u | tr -d '"' | tr '\n' ',')"
control_owners="$(rawmidi_owners 2)"
want_in="Quorvel Controller:Quorvel Controller MIDI 1,Quorvel Controller:Quorvel Controller MIDI 2,"
if [ $connected = 1 ] && [ "$others" = "Midi Through,Other Program,f_midi," ] && [ "$app_musical_in" = "$want_in" ] \
    && [ -z "$app_foreign" ] && [ "$control_owners" = "$app $app" ]; then
    pass discovery-among-others "Connected with f_midi, Midi Through and another program's port listed; the app reads MIDI 1 and 2 through the sequencer and MIDI 3 through the card's rawmidi device (owner $app both ways), and is linked to no other client"
else
    fail discovery-among-others "Connected: $connected; other clients: ${others:-none}; the app's sequencer inputs come from: ${app_musical_in:-nothing}; its links to others: ${app_foreign:-none}; the control port's rawmidi owners: ${control_owners:-none} (app $app); see seq-links.txt"
fi
stop_other_port

# The window's own time cannot be read closer than one screenshot, which takes
# seconds on a loaded machine: the 2 s limit is the app-status-unplug check's.
# Here the window must show it, and the log gives the two captures around it.
t=$(now)
gadget_unbind || fail unplug "the host side's card did not go"
card_gone=$(elapsed $t)
# When the sequencer drops the card's client tells whether a slow "Disconnected" is the kernel's or the app's.
( poll 10 eval '! aconnect -l | grep -q "Quorvel Controller"' && echo "$(elapsed $t)" > "$work/client-gone" ) &
captured_at=$(now) # the first screenshot starts now, with the card gone
if poll 10 shows_disconnected; then
    shown="between $(echo "$captured_before - $t" | bc) and $(echo "$captured_at - $t" | bc) s"
    wait $! 2>/dev/null
    note "unplug: card gone after $card_gone s, sequencer client gone after $(cat "$work/client-gone" 2>/dev/null || echo ?) s, Disconnected $shown"
    pass unplug "the window showed Disconnected $shown after the gadget was unbound (the last two screenshots)"
else
    fail unplug "not Disconnected 10 s after the gadget was unbound"
fi

t=$(now)
gadget_bind || fail replug "the host side never saw the gadget again"
if poll 30 shows_connected; then
    pass replug "Connected again $(elapsed $t) s after the gadget was bound again"
else
    fail replug "not Connected 30 s after the gadget was bound again"
fi

#-------------------------------------------------------------------------------
# "Load preset" through the app's own buttons; the file dialog is the stand-in
# zenity of the work folder, which answers with the file named in chosen-file.
acks() { grep -c '^dev>app 7E 01' "$work/bridge.out"; }
# How far an upload has got: the host card's own count of bytes sent on the control port.
control_tx() {
    local n
    n=$(awk '/Quorvel Controller/ { print $1; exit }' /proc/asound/cards)
    [ -n "$n" ] && awk '/^Output 2/ { o = 1; next } o && /Tx bytes/ { print $4; exit }' "/proc/asound/card$n/midi0" 2>/dev/null
}
zenity_asked() { cat "$work/zenity.log" 2>/dev/null | wc -l; }
shows_load_button() { # with the pointer at rest: the reference shows the button not lit
    xdotool mousemove $rest_at || return 1
    screenshot "$shots/app.png" && crop "$shots/app.png" "$load_rect" "$shots/app-load.png" && same_pixels "$shots/ref-load.png" "$shots/app-load.png"
}
# The Preset tab unless it shows already, then "Load preset": each one click
# once the window answers the pointer there. Sets why.
open_load_dialog() {
    if ! shows_load_button; then
        click_when_ready 120 "the app's Preset tab" $preset_tab "$preset_tab_rect" shows_load_button || { why="$why (the app's Load preset button)"; return 1; }
    fi
    local asked; asked=$(zenity_asked)
    click_when_ready 120 "the app's Load preset button" $load_button "$load_rect" eval '[ "$(zenity_asked)" -gt "$asked" ]' \
        || { why="$why (the file dialog)"; return 1; }
}
upload() { # name file [a command run once the upload is under way]
    local name="$1" file="$2" during="${3:-}" acks_before frames_before
    acks_before=$(acks)
    frames_before=$(frames)
    echo "$file" > "$work/chosen-file"
    local t0; t0=$(now)
    local tx0; tx0=$(control_tx)
    open_load_dialog || { fail "$name" "$why"; return; }
    local happened=""
    if [ -n "$during" ]; then
        if poll 60 eval '[ "$(control_tx)" -gt $((${tx0:-0} + 50000)) ]'; then
            happened="$($during "$tx0")"
        else
            happened="the upload had not sent 50,000 bytes in 60 s"
        fi
    fi
    if ! poll 180 eval '[ "$(acks)" -gt "$acks_before" ]'; then
        # The cards' own byte counts say whether the bytes left the app's side and reached the gadget's.
        cat /proc/asound/card*/midi0 > "$work/$name-midi-counts.txt" 2>&1
        screenshot "$shots/$name-failed.png"
        fail "$name" "no Ack from the controller within 180 s${happened:+ ($happened)}; $(frames) frames kept; bridge: $(tail -3 "$work/bridge.out" | tr '\n' ' '); card counts in $name-midi-counts.txt"
        return
    fi
    local kept="$work/frames/frame-$((frames_before + 1)).syx"
    local want got
    want="$(sha256sum < "$file" | cut -c1-64)"
    got="$(tail -c +7 "$kept" | head -c -1 | sha256sum | cut -c1-64)"
    if [ "$want" = "$got" ]; then
        pass "$name" "$(stat -c %s "$file") bytes arrived identical (sha256 $want) and were acknowledged $(elapsed $t0) s after the click${happened:+; $happened}"
    else
        fail "$name" "the controller got other bytes: sha256 $got, the file's $want${happened:+ ($happened)}"
    fi
}
upload upload-demo-preset "$work/demo-preset.qpr"

make_preset() { # file kilobytes [name]
    python3 - "$1" "$2" "${3:-Four Twenty}" <<'PY'
import json, sys
controls = [{"id": i + 1, "pageId": 1 + i // 36, "name": "Control %d" % (i + 1), "type": "Knob", "color": "529DEC"} for i in range(432)]
doc = {"name": sys.argv[3], "version": 3, "controls": controls}
doc["notes"] = ""
size = len(json.dumps(doc))
doc["notes"] = "n" * (int(sys.argv[2]) * 1024 - size)
open(sys.argv[1], "w").write(json.dumps(doc))
PY
}
make_preset "$work/big.qpr" 420
upload upload-420k "$work/big.qpr"
preset_shown() { grep -q '^dev>app 01 01 4[0-9][0-9][0-9][0-9][0-9]' "$work/bridge.out"; }
# The window, still Connected, shows the uploaded preset's name where the demo
# shows "Live Set", read with OCR (which must read the demo's name there too).
shows_preset_name() {
    screenshot "$shots/app.png" && crop "$shots/app.png" "${rect[Connected]}" "$shots/app-Connected.png" \
        && same_pixels "$shots/ref-Connected.png" "$shots/app-Connected.png" \
        && crop "$shots/app.png" "${rect[Live Set]}" "$shots/app-preset-name.png" || return 1
    preset_read="$(read_text "$shots/app-preset-name.png")"
    [[ "$preset_read" == *"Four Twenty"* ]]
}
preset_read=""
if [[ "$reference_preset_read" != *"Live Set"* ]]; then
    fail upload-420k-shown "OCR cannot read the preset name's place: it read \"$reference_preset_read\" on the demo's Live Set"
elif poll 120 preset_shown && poll 60 shows_preset_name; then
    pass upload-420k-shown "the app asked for the new preset, got it back and, Connected, shows its name: OCR read \"$preset_read\" (\"$reference_preset_read\" on the demo)"
else
    fail upload-420k-shown "the new preset was not sent back or its name not shown: the bridge $(preset_shown && echo sent || echo did not send) a preset of 400 KB or more, and OCR read \"$preset_read\" at the preset name's place (see app-preset-name.png)"
fi

# While another program creates a sequencer port and closes it again in the
# middle of the upload, the upload goes on undisturbed.
other_port_during_upload() { # control port bytes sent before the upload
    local base=${1:-0}
    local at=$(( $(control_tx) - base ))
    start_other_port "$work/other-port-upload.out" || { stop_other_port; echo "the other program's port did not appear"; return; }
    local appeared=$(( $(control_tx) - base ))
    local target=$(( base + appeared + 100000 ))
    poll 20 eval '[ "$(control_tx)" -gt $target ]'
    stop_other_port
    echo "another program created a sequencer port after $at bytes sent (listed after $appeared) and closed it after $(( $(control_tx) - base ))"
}
make_preset "$work/big-other.qpr" 400 "Other Port Test"
upload upload-while-other-port "$work/big-other.qpr" other_port_during_upload

# The app started with the controller already plugged in.
stop_process $app
"$bin/Quorvelium" >"$work/app-restarted.out" 2>&1 &
app=$!
pids+=($app)
shows_status() { # the preset is the uploaded one now: only the status, serial and firmware
    screenshot "$shots/app.png" || return 1
    local f
    for f in "Connected" "QV1-2412-0173" "1.4.2"; do
        crop "$shots/app.png" "${rect[$f]}" "$shots/app-$f.png" && same_pixels "$shots/ref-$f.png" "$shots/app-$f.png" || return 1
    done
}
t=$(now)
if poll 120 find_window && poll 60 shows_status; then
    pass discovery-present-at-start "Connected with serial and firmware $(elapsed $t) s after the app was started with the controller plugged in"
else
    fail discovery-present-at-start "not Connected within 60 s of the window of an app started with the controller plugged in"
fi

#-------------------------------------------------------------------------------
# Unplugged in the middle of an upload: the app says that the preset was
# not loaded, stays alive and reconnects once the controller is back. How far the
# upload has got is the host card's own count of bytes sent on the control port.
says_not_loaded() { # a window titled "Load preset" whose text reads "... not loaded"
    local id
    for id in $(xdotool search --onlyvisible --name '^Load preset$' 2>/dev/null); do
        import -window "$id" "$shots/unplug-message.png" 2>/dev/null || continue
        convert "$shots/unplug-message.png" -colorspace Gray -negate -resize 300% "$shots/unplug-message-read.png" 2>/dev/null || continue
        tesseract "$shots/unplug-message-read.png" stdout 2>/dev/null | tr '\n' ' ' > "$work/unplug-message.txt"
        grep -qi "not loaded" "$work/unplug-message.txt" && return 0
    done
    return 1
}
# Near the largest preset the controller takes (1 MiB), so that the upload is
# still under way when a loaded guest gets round to the unbind (about 12 s).
make_preset "$work/huge.qpr" 1000
echo "$work/huge.qpr" > "$work/chosen-file"
tx_before=$(control_tx)
why=""
if ! poll 60 shows_status; then
    fail unplug-mid-upload "the restarted app is not Connected"
elif ! { open_load_dialog && poll 60 eval '[ "$(control_tx)" -gt $((${tx_before:-0} + 50000)) ]'; }; then
    fail unplug-mid-upload "the upload did not start${why:+: $why} (control port bytes sent: ${tx_before:-?} before, $(control_tx) now)"
else
    sent=$(( $(control_tx) - ${tx_before:-0} ))
    t=$(now)
    gadget_unbind || fail unplug-mid-upload "the host side's card did not go"
    total=$(stat -c %s "$work/huge.qpr")
    if [ "$sent" -ge "$total" ]; then
        fail unplug-mid-upload "the upload had ended ($sent bytes sent) before the guest got round to the unbind"
    elif poll 60 says_not_loaded && kill -0 $app 2>/dev/null && poll 10 shows_disconnected; then
        pass unplug-mid-upload "unbound after $sent of $total bytes of the upload; $(elapsed $t) s later the app said: $(cat "$work/unplug-message.txt")"
    else
        screenshot "$shots/unplug-mid-upload-failed.png"
        fail unplug-mid-upload "no message that the preset was not loaded, or not Disconnected, within 60 s (app $(kill -0 $app 2>/dev/null && echo alive || echo gone))"
    fi
    t=$(now)
    gadget_bind || fail unplug-mid-upload "the host side never saw the gadget again"
    if poll 60 shows_status; then
        pass reconnect-after-upload-unplug "Connected with serial and firmware $(elapsed $t) s after the gadget was bound again"
    else
        fail reconnect-after-upload-unplug "not Connected 60 s after the gadget was bound again"
    fi
fi
stop_process $app
fi

#-------------------------------------------------------------------------------
# The groups below each run with a bridge of their own, started with what they
# need, and leave the gadget bound or not as they found it, with the bridge as
# before (its trace goes on in bridge.out).
own_bridge() { # output file, options...: the running bridge goes, this one takes the gadget's ports
    stop_process $bridge
    was_bound=0
    host_card_present && was_bound=1
    start_bridge "$@"
    local out="$1"
    [ $was_bound = 1 ] || gadget_bind || return 1
    poll 30 bridge_open "$out"
}
default_bridge() {
    stop_process $bridge
    [ $was_bound = 1 ] || gadget_unbind
    "$bin/QuorveliumGadgetBridge" --keep-frames "$work/frames" >>"$work/bridge.out" 2>&1 &
    bridge=$!
    pids+=($bridge)
}

# A snapshot move to an empty place and a rename, through the app's own
# snapshot librarian on the real stack, each acknowledged by the controller,
# then the list read back. The bridge's trace must show each change request
# answered with an Ack (7E 01), not a Nack (7E 00).
if want snapshots; then
    group_start=$(now)
    if own_bridge "$work/bridge-snapshots.out"; then
        out="$("$bin/QuorveliumPortLayerCheck" snapshots 2>&1)"
        status=$?
        # Each move (06 06) and store (04 06) request, with the answer that followed it.
        answers="$(awk '/^app>dev 0[46] 06 / { asked = $2 } asked != "" && /^dev>app 7E 0[01] / { printf "%s%s %s", sep, (asked == "06" ? "move" : "store"), ($3 == "01" ? "Ack" : "Nack"); sep = ", "; asked = "" }' "$work/bridge-snapshots.out")"
        if [ $status -eq 0 ] && [ "$answers" = "move Ack, store Ack" ]; then
            pass snapshot-changes "$out; the bridge's trace: $answers; the group took $(elapsed $group_start) s"
        else
            fail snapshot-changes "${out:-no output} (exit $status); the bridge's trace: ${answers:-no change requests answered}"
        fi
    else
        fail snapshot-changes "the bridge did not open the gadget's ports"
    fi
    default_bridge
fi

# Musical traffic on both musical ports, 5,000 messages a second on each for
# 5 s (the bridge's counting pattern, sent as a full-speed device sends),
# counted where the app's MIDI monitor receives it. The check itself follows
# each message with the kernel's own counts (see PortLayerCheck.cpp): it exits 0
# when all arrived, 1 when the app lost or disordered any of what its own
# sequencer clients were offered, 3 when messages were lost or damaged before
# the app (the emulated USB path now and then loses a byte before the host's
# card), naming where.
if want monitor; then
    group_start=$(now)
    per_port=25000
    monitor_burst() { # attempt: sets burst_status and burst_detail
        local out="$work/monitor-$1.out"
        burst_status=2
        if ! own_bridge "$work/bridge-monitor-$1.out" --counting-traffic 5000 $per_port; then
            burst_detail="the bridge did not open the gadget's ports"
            return
        fi
        "$bin/QuorveliumPortLayerCheck" monitor $per_port "$work/monitor-seq-clients-$1.txt" >"$out" 2>&1 &
        local check=$!
        if ! poll 180 grep -q '^ready' "$out"; then
            burst_detail="the app did not connect: $(tr '\n' ' ' < "$out")"
            kill $check 2>/dev/null
            default_bridge
            return
        fi
        kill -USR1 $bridge
        poll 120 grep -q '^bridge: counting traffic sent' "$work/bridge-monitor-$1.out"
        wait $check
        burst_status=$?
        dmesg > "$work/monitor-dmesg-$1.txt" 2>&1
        cat /proc/asound/card*/midi0 > "$work/monitor-midi-counts-$1.txt" 2>&1
        local sent
        sent="$(sed -n 's/^bridge: counting traffic sent, //p' "$work/bridge-monitor-$1.out")"
        burst_detail="$(grep -v '^ready' "$out" | tr '\n' ' ')(exit $burst_status); bridge: ${sent:-nothing sent}"
        default_bridge
    }
    # A burst that lost messages before the app says nothing of it: tried again,
    # twice at most, and if none is clean the check proved nothing.
    earlier=""
    for attempt in 1 2 3; do
        monitor_burst $attempt
        if [ $burst_status -eq 0 ]; then
            pass monitor-10000 "${earlier}burst $attempt: $burst_detail; the group took $(elapsed $group_start) s"
            break
        elif [ $burst_status -eq 3 ] && [ $attempt -lt 3 ]; then
            earlier="${earlier}burst $attempt lost messages before the app (see monitor-$attempt.out); "
        elif [ $burst_status -eq 3 ]; then
            inconclusive monitor-10000 "inconclusive: no clean burst in 3, each lost messages before the app (the app lost none of what its own clients took in): ${earlier}burst 3: $burst_detail"
        else
            fail monitor-10000 "${earlier}burst $attempt: $burst_detail; see monitor-seq-clients-$attempt.txt, monitor-midi-counts-$attempt.txt and monitor-dmesg-$attempt.txt"
            break
        fi
    done
fi

#-------------------------------------------------------------------------------
# Firmware through hidraw and hidapi: the app's device session on the real MIDI
# and HID layers, the bridge turning the gadget into the bootloader (16c0:0478)
# and back. The session takes "update <image>" and "leave" as a user's clicks
# and prints what the user would see (see PortLayerCheck.cpp).
if want firmware; then
    [ -n "${bridge:-}" ] && stop_process $bridge
    start_bridge "$work/bridge-firmware.out" --gadget "$gadget_dir" --switch-script "$here/gadget.sh"
    gadget_is_bound || gadget_bind || fail firmware "the host side never saw the gadget"
    fw_in=/dev/shm/firmware.in # a FIFO: the work folder (9p) cannot hold one
    fw_out="$work/firmware.out"
    rm -f "$fw_in"
    mkfifo "$fw_in"
    "$bin/QuorveliumPortLayerCheck" firmware <"$fw_in" >"$fw_out" 2>&1 &
    session=$!
    pids+=($session)
    exec 7>"$fw_in"
    since=0
    say() { since=$(wc -l < "$fw_out"); echo "$1" >&7; }
    fw_has() { grep -q -- "$1" "$fw_out"; }
    fw_new() { tail -n +$((since + 1)) "$fw_out" | grep -q -- "$1"; } # since the last command
    bridge_has() { grep -q -- "$1" "$work/bridge-firmware.out"; }
    # The first message box since the last command (or mark), without its time.
    first_new_message() { tail -n +$((since + 1)) "$fw_out" | grep -m 1 '^message ' | sed 's/^message //; s/ at [0-9.]*$//'; }
    has_new_message() { [ -n "$(first_new_message)" ]; }
    # Each step ends with its own message box, so that the next one's comes after it.
    leave_update_mode() { # check, what came before
        local t0
        t0=$(now)
        say leave
        if poll 120 fw_new '^status Connected 1.5.0' && poll 30 fw_new '^message The controller left update mode and runs firmware 1.5.0.'; then
            pass "$1" "$2; after Leave update mode back as a MIDI device with 1.5.0 $(elapsed $t0) s later, and the app said so"
        else
            fail "$1" "not back after Leave update mode, or not told: $(grep -v '^progress' "$fw_out" | tail -3 | tr '\n' ' ')"
        fi
    }
    sample="$images/quorvelium-virtual-1.5.0.img"
    damaged="$images/quorvelium-virtual-1.5.0-damaged.img"

    if ! poll 120 fw_has '^status Connected 1.4.2'; then
        fail firmware-update "the session never showed the controller connected with 1.4.2: $(tail -3 "$fw_out" | tr '\n' ' ')"
    else
        t=$(now)
        say "update $sample"
        if poll 60 fw_new '^status Update mode' && poll 400 fw_new '^status Connected 1.5.0' \
            && poll 30 fw_new '^message Firmware updated to 1.5.0.'; then
            pass firmware-update "$(stat -c %s "$sample") bytes through hidraw: Update mode, then back with firmware 1.5.0 $(elapsed $t) s after Update; bridge: $(grep -o 'restart command taken after [0-9]* reports' "$work/bridge-firmware.out" | tail -n 1)"
        else
            fail firmware-update "not back with 1.5.0, or not told: $(grep -v '^progress' "$fw_out" | tail -4 | tr '\n' ' ')"
        fi

        # The damaged image: the bootloader refuses, the app names the record, "Leave update mode" brings the controller back.
        t=$(now)
        say "update $damaged"
        if poll 400 has_new_message && first_new_message | grep -q '^Record [0-9]* of [0-9]* could not be written'; then
            pass firmware-damaged "$(elapsed $t) s after Update the app said: $(first_new_message | cut -c1-160); bridge: $(grep -o 'report [0-9]* refused: [A-Za-z ]*' "$work/bridge-firmware.out" | tail -n 1)"
            if poll 30 bridge_has 'takes reports again'; then
                leave_update_mode firmware-leave-update-mode "after the refusal"
            else
                fail firmware-leave-update-mode "the bridge's bootloader did not take reports again"
            fi
        else
            fail firmware-damaged "the first message after Update did not name the refused record: \"$(first_new_message)\"; $(grep -v '^progress' "$fw_out" | tail -4 | tr '\n' ' ')"
        fi

        # Unplugged in the middle of an update, and plugged in again in update mode.
        say "update $sample"
        if poll 180 fw_new '^progress [2-9]0%'; then
            t=$(now)
            since=$(wc -l < "$fw_out")
            gadget_unbind || fail unplug-mid-firmware "the host side kept the bootloader"
            if poll 60 has_new_message && kill -0 $session 2>/dev/null \
                && first_new_message | grep -q '^The controller disconnected while record [0-9]* of [0-9]* was being written (.*)\. The update was stopped\.'; then
                pass unplug-mid-firmware "unbound at $(grep '^progress' "$fw_out" | tail -n 1 | cut -d' ' -f2); $(elapsed $t) s later the app said: $(first_new_message | cut -c1-200)"
            else
                fail unplug-mid-firmware "not told that the controller disconnected while a record was being written within 60 s of the unbind: \"$(first_new_message)\" (session $(kill -0 $session 2>/dev/null && echo alive || echo gone))"
            fi
            t=$(now)
            gadget_bind || fail reconnect-after-firmware-unplug "the host side never saw the bootloader again"
            if poll 30 eval 'grep "^status " "$fw_out" | tail -n 1 | grep -q "Update mode"'; then
                leave_update_mode reconnect-after-firmware-unplug "plugged in again: Update mode $(elapsed $t) s after the bind"
            else
                fail reconnect-after-firmware-unplug "the plugged-in bootloader was not shown as Update mode: $(tail -3 "$fw_out" | tr '\n' ' ')"
            fi
        else
            fail unplug-mid-firmware "the update did not get to 20 %: $(tail -3 "$fw_out" | tr '\n' ' ')"
        fi
    fi
    say quit
    exec 7>&-
    poll 30 eval "! kill -0 $session 2>/dev/null" || fail firmware "the session did not end on quit"
fi

finish
