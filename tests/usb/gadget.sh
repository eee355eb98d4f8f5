# Sourced in the guest: the controller as a USB gadget on the loopback
# controller (dummy_hcd): one MIDI function with 3 ports each way, named as the
# controller names itself, so the guest's own drivers (snd-usb-audio, the
# sequencer's snd-seq-midi) list "Quorvel Controller MIDI 1..3". The gadget
# side's card has the ALSA id QGadget.
# In update mode the same gadget is the controller's bootloader instead: one HID
# function, 16c0:0478, whose 1088-byte output reports cross in 64-byte packets
# (/dev/hidraw* on the host's side, /dev/hidg0 on the gadget's).
# Run as a command, "gadget.sh become bootloader|controller" switches a gadget
# made and bound before (the bridge does, as the controller restarts).
gadget_dir=/sys/kernel/config/usb_gadget/quorvel

gadget_modules() {
    local m
    for m in dummy_hcd libcomposite usb_f_midi usb_f_hid snd-usb-audio snd-seq snd-seq-midi usbhid hid-generic; do
        modprobe "$m" || echo "modprobe $m failed"
    done
}

gadget_make() {
    mkdir -p "$gadget_dir" && cd "$gadget_dir" || return 1
    echo 0x1209 > idVendor; echo 0x5151 > idProduct; echo 0x0100 > bcdDevice; echo 0x0200 > bcdUSB
    mkdir -p strings/0x409
    echo "Quorvelium Instruments" > strings/0x409/manufacturer
    echo "Quorvel Controller" > strings/0x409/product
    echo "QV1-2412-0173" > strings/0x409/serialnumber
    mkdir -p configs/c.1/strings/0x409
    echo "MIDI" > configs/c.1/strings/0x409/configuration
    echo 100 > configs/c.1/MaxPower
    mkdir -p functions/midi.usb0
    echo 3 > functions/midi.usb0/in_ports; echo 3 > functions/midi.usb0/out_ports
    echo QGadget > functions/midi.usb0/id; echo 512 > functions/midi.usb0/buflen; echo 32 > functions/midi.usb0/qlen
    mkdir -p functions/hid.usb0
    echo 0 > functions/hid.usb0/protocol; echo 0 > functions/hid.usb0/subclass; echo 64 > functions/hid.usb0/report_length
    # Vendor page; a 64-byte input report; a 1088-byte output report (Report Count as a 2-byte item).
    printf '\x06\x00\xff\x09\x01\xa1\x01\x15\x00\x26\xff\x00\x75\x08\x95\x40\x09\x01\x81\x02\x96\x40\x04\x09\x01\x91\x02\xc0' \
        > functions/hid.usb0/report_desc
    ln -s functions/midi.usb0 configs/c.1/
    cd /
}

host_card_present() { grep -q "Quorvel Controller" /proc/asound/cards; }
host_bootloader_present() { ls /sys/bus/hid/devices 2>/dev/null | grep -qi ':16C0:0478\.'; }
gadget_is_bootloader() { [ -e "$gadget_dir/configs/c.1/hid.usb0" ]; }
host_side_present() { if gadget_is_bootloader; then host_bootloader_present; else host_card_present; fi; }

# Plugs the controller in: true once the host side has the device.
gadget_bind() {
    ls /sys/class/udc | head -1 > "$gadget_dir/UDC" || return 1
    local i
    for i in $(seq 1 100); do host_side_present && return 0; sleep 0.1; done
    return 1
}

# Pulls the cable: true once the host side's device has gone.
gadget_unbind() {
    echo "" > "$gadget_dir/UDC" || return 1
    local i
    for i in $(seq 1 100); do host_side_present || return 0; sleep 0.1; done
    return 1
}

gadget_is_bound() { [ -n "$(cat "$gadget_dir/UDC" 2>/dev/null)" ]; }

# The controller restarts: as its bootloader or as itself. Bound again if it was.
gadget_become() {
    local bound=0
    gadget_is_bound && bound=1
    [ $bound = 1 ] && { gadget_unbind || echo "the host side kept the device"; }
    rm -f "$gadget_dir/configs/c.1/midi.usb0" "$gadget_dir/configs/c.1/hid.usb0"
    case "$1" in
        bootloader)
            echo 0x16c0 > "$gadget_dir/idVendor"; echo 0x0478 > "$gadget_dir/idProduct"
            echo "Quorvel Bootloader" > "$gadget_dir/strings/0x409/product"
            ln -s "$gadget_dir/functions/hid.usb0" "$gadget_dir/configs/c.1/" ;;
        controller)
            echo 0x1209 > "$gadget_dir/idVendor"; echo 0x5151 > "$gadget_dir/idProduct"
            echo "Quorvel Controller" > "$gadget_dir/strings/0x409/product"
            ln -s "$gadget_dir/functions/midi.usb0" "$gadget_dir/configs/c.1/" ;;
        *) echo "become bootloader|controller"; return 2 ;;
    esac
    [ $bound = 0 ] || gadget_bind
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case "${1:-}" in
        become) gadget_become "${2:-}" ;;
        *) echo "usage: gadget.sh become bootloader|controller"; exit 2 ;;
    esac
fi
