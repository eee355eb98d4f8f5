#pragma once

// How soon the message thread gets to something new while the virtual
// controller plays at the full speed of a USB MIDI port into the real main
// component, the MIDI tab showing.
void benchmarkResponsivenessAtMaximumTraffic();
