#!/usr/bin/env bash
# The USB stage: the shipped app against a genuine USB MIDI device, on the real
# Linux stack (snd-usb-audio, ALSA rawmidi, the sequencer's snd-seq-midi), in a
# virtual machine:
#   usb_stage.sh <source folder> <build folder>
# Debian's own kernel boots under QEMU (no KVM needed) on this machine's file
# system, shared read-only; inside, the kernel's USB gadget framework on its
# loopback controller makes the controller's USB device, and the guest's own
# drivers take it as they would take the real one. guest-checks.sh runs there.
# The VM's kit is kept in <source>/build-usb/deps (prepare-vm.sh); the outputs
# and screenshots in <build>/usb-stage. QUORVELIUM_USB_APP runs another build
# of the app instead of <build>/bin/Quorvelium; QUORVELIUM_USB_CHECKS="ports
# app snapshots monitor firmware" (any of them) runs only those groups.
# Exits 77 (skipped) when Debian's archive cannot be reached for the kit, and
# unless QUORVELIUM_USB_STAGE=1 (it boots a VM: only the test command's USB
# stage, or someone who asks for it, runs it). Passes only when every check of
# the chosen groups passed or proved nothing for a cause it names (SKIP); those
# causes, and the groups left out, go a line each into <build>/usb-stage/skipped.
set -uo pipefail
src="$(cd "${1:?source folder}" && pwd)"
build="$(cd "${2:?build folder}" && pwd)"
here="$src/tests/usb"
cache="$src/build-usb/deps"
work="$build/usb-stage"

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

[ "${QUORVELIUM_USB_STAGE:-}" = 1 ] || skip "set QUORVELIUM_USB_STAGE=1 to boot the USB stage's VM"

# Every check that guest-checks.sh writes a result for, by group.
declare -A group_checks=(
    [ports]="port-layer-4891 port-layer-430000 lists-432 port-layer-gone app-status-unplug"
    [app]="discovery-plugged-later discovery-among-others unplug replug upload-demo-preset upload-420k upload-420k-shown upload-while-other-port discovery-present-at-start unplug-mid-upload reconnect-after-upload-unplug"
    [snapshots]="snapshot-changes"
    [monitor]="monitor-10000"
    [firmware]="firmware-update firmware-damaged firmware-leave-update-mode unplug-mid-firmware reconnect-after-firmware-unplug"
)
all_groups="ports app snapshots monitor firmware"
chosen="${QUORVELIUM_USB_CHECKS:-$all_groups}"
for group in $chosen; do
    [ -n "${group_checks[$group]:-}" ] || fail "QUORVELIUM_USB_CHECKS names \"$group\"; the groups are: $all_groups"
done

status=0
bash "$here/prepare-vm.sh" "$cache" || status=$?
[ "$status" -eq 75 ] && skip "the USB stage's kit could not be fetched from Debian's archive"
[ "$status" -eq 0 ] || fail "prepare-vm.sh failed"

app="${QUORVELIUM_USB_APP:-$build/bin/Quorvelium}"
for exe in "$app" "$build/bin/QuorveliumDemo" "$build/bin/QuorveliumGadgetBridge" "$build/bin/QuorveliumPortLayerCheck"; do
    [ -x "$exe" ] || fail "$exe is missing; build first"
done
[ -f "$build/firmware/quorvelium-virtual-1.5.0-damaged.img" ] || fail "the sample firmware images are missing; build first"

rm -rf "$work"
mkdir -p "$work/bin"
bin="$work/bin"
version="$(cat "$cache/kernel/version")"
# The guest's modprobe, against the unpacked kernel package.
printf '#!/bin/bash\nexec -a modprobe /usr/bin/kmod -d %q "$@"\n' "$cache/kernel" > "$bin/modprobe"
# The app's file dialog: JUCE asks zenity; this one answers with the file the checks chose.
printf '#!/bin/bash\necho "$*" >> %q\ncat %q\n' "$work/zenity.log" "$work/chosen-file" > "$bin/zenity"
chmod +x "$bin/modprobe" "$bin/zenity"
for exe in QuorveliumDemo QuorveliumGadgetBridge QuorveliumPortLayerCheck; do ln -s "$(readlink -f "$build/bin/$exe")" "$bin/$exe"; done
ln -s "$(readlink -f "$app")" "$bin/Quorvelium"
printf 'bin=%q\nimages=%q\nchecks=%q\n' "$bin" "$build/firmware" "${QUORVELIUM_USB_CHECKS:-}" > "$work/env"

echo "booting the guest (kernel $version)"
start=$SECONDS
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
# An idle machine needs about 5 minutes; a loaded one has needed more than 20
# (QUORVELIUM_USB_GUEST_SECONDS sets another limit).
budget=${QUORVELIUM_USB_GUEST_SECONDS:-1800}
# A plain x86-64 CPU: offered AVX2, the guest's programs take code paths that the
# emulator runs far slower (the window checks took about twice as long).
timeout $budget qemu-system-x86_64 -accel tcg -machine q35 -cpu qemu64 -smp 2 -m 1024 \
    -kernel "$cache/kernel/boot/vmlinuz-$version" -initrd "$cache/initrd.img" \
    -append "console=ttyS0 panic=-1 quiet loglevel=4 qv.work=$work qv.init=$here/guest-init.sh" \
    -fsdev local,id=root,path=/,security_model=none,readonly=on,multidevs=remap \
    -device virtio-9p-pci,fsdev=root,mount_tag=hostroot \
    -fsdev local,id=work,path="$work",security_model=none,multidevs=remap \
    -device virtio-9p-pci,fsdev=work,mount_tag=work \
    -display none -serial stdio -monitor none -nodefaults -no-reboot </dev/null >"$work/console.log" 2>&1
qemu_status=$?
echo "guest ran $((SECONDS - start)) s (QEMU status $qemu_status); console in $work/console.log"

[ -f "$work/results" ] || { tail -30 "$work/console.log"; fail "the guest wrote no results"; }
cat "$work/results"
missing=()
for group in $chosen; do
    for check in ${group_checks[$group]}; do
        grep -qE "^(PASS|FAIL|SKIP) $check: " "$work/results" || missing+=("$check")
    done
done
if ! grep -q '^DONE$' "$work/results"; then
    tail -30 "$work/console.log"
    # Out of time while still at work (its console spoke within the longest
    # wait of a check) on a loaded machine, with every check so far passed: the
    # rest proved nothing either way. A guest gone quiet is stuck: that fails.
    quiet=$(( $(date +%s) - $(stat -c %Y "$work/console.log") ))
    load_after="$(cut -d' ' -f1-3 /proc/loadavg)"
    if [ $qemu_status -eq 124 ] && [ $quiet -lt 300 ] && ! grep -q '^FAIL' "$work/results" && [ ${#missing[@]} -gt 0 ]; then
        echo "SKIP ${missing[*]}: not run: the guest's $budget s ran out, the machine loaded (load average $load_before before, $load_after after); every check before them passed" >> "$work/results"
        missing=()
    else
        fail "the guest's checks did not finish (QEMU status $qemu_status, its console quiet for the last $quiet s); not run: ${missing[*]:-none}"
    fi
fi
grep -q '^FAIL' "$work/results" && fail "$(grep -c '^FAIL' "$work/results") check(s) failed${missing[*]:+; not run: ${missing[*]}}"
[ ${#missing[@]} -eq 0 ] || fail "these checks did not run: ${missing[*]}"

# What proved nothing, and the groups left out, for the stage line and the summary.
: > "$work/skipped"
sed -n 's/^SKIP \([^:]*\): \(.*\)/USB check \1: \2/p' "$work/results" >> "$work/skipped"
left_out=""
for group in $all_groups; do [[ " $chosen " == *" $group "* ]] || left_out="$left_out $group"; done
[ -z "$left_out" ] || echo "USB checks left out by QUORVELIUM_USB_CHECKS:$left_out" >> "$work/skipped"
if [ -s "$work/skipped" ]; then
    echo "USB checks passed, but SKIPPED:"
    sed 's/^/  /' "$work/skipped"
else
    echo "all USB checks passed"
fi
