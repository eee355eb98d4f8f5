# Sourced in the guest: the controller as a USB gadget on the loopback
# controller (dummy_hcd): one MIDI function with 3 ports each way, named as the
# controller names itself, so the guest's own drivers (snd-usb-audio, the
# sequencer's snd-seq-midi) list "Quorvel Controller MIDI 1..3". The gadget
# side's card has the ALSA id QGadget.
gadget_dir=/sys/kernel/config/usb_gadget/quorvel

gadget_modules() {
    local m
    for m in dummy_hcd libcomposite usb_f_midi snd-usb-audio snd-seq snd-seq-midi usbhid hid-generic; do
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
    ln -s functions/midi.usb0 configs/c.1/
    cd /
}

host_card_present() { grep -q "Quorvel Controller" /proc/asound/cards; }

# Plugs the controller in: true once the host side's card is there.
gadget_bind() {
    ls /sys/class/udc | head -1 > "$gadget_dir/UDC" || return 1
    local i
    for i in $(seq 1 100); do host_card_present && return 0; sleep 0.1; done
    return 1
}

# Pulls the cable: true once the host side's card has gone.
gadget_unbind() {
    echo "" > "$gadget_dir/UDC" || return 1
    local i
    for i in $(seq 1 100); do host_card_present || return 0; sleep 0.1; done
    return 1
}
