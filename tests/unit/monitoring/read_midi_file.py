#!/usr/bin/env python3
"""Reads a Standard MIDI File with mido, a reader the app shares no code with,
and writes one line per message to OUTPUT: "<port> <milliseconds> <hex bytes>",
the port taken from the track's MIDI port meta event and the time from the
file's division and tempo. Messages kept in sequencer-specific meta events
under the maker identifier 00 22 51 are written as the bytes they hold; other
meta events are left out. Any doubt about the file is an error.

Usage: read_midi_file.py MIDI_FILE OUTPUT
"""
import sys

import mido

MAKER = (0x00, 0x22, 0x51)


def fail(message):
    sys.exit("read_midi_file: " + message)


def read(path):
    midi = mido.MidiFile(path)  # strict: a byte out of place raises
    if midi.type != 1:
        fail("format %d, not 1" % midi.type)
    if len(midi.tracks) < 2:
        fail("no track besides the tempo track")

    tempos = []
    ticks = 0
    for message in midi.tracks[0]:
        ticks += message.time
        if message.type == "set_tempo":
            tempos.append((ticks, message.tempo))
    if len(tempos) != 1 or tempos[0][0] != 0:
        fail("expected one tempo at the start, found %r" % tempos)
    tempo = tempos[0][1]

    lines = []
    for track in midi.tracks[1:]:
        port = None
        ticks = 0
        for message in track:
            ticks += message.time
            if message.type == "midi_port":
                port = message.port
                continue
            if message.is_meta:
                if message.type != "sequencer_specific" or tuple(message.data[:3]) != MAKER:
                    continue
                data = message.data[3:]
            else:
                data = message.bytes()
            if port is None:
                fail("a message before its track's MIDI port event")
            milliseconds = mido.tick2second(ticks, midi.ticks_per_beat, tempo) * 1000.0
            lines.append("%d %.3f %s" % (port, milliseconds, " ".join("%02x" % b for b in data)))
    return lines


def main():
    if len(sys.argv) != 3:
        fail(__doc__)
    lines = read(sys.argv[1])
    with open(sys.argv[2], "w") as output:
        output.write("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    main()
