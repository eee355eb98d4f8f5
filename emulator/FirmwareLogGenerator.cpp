/*
 * Produces pseudo-random, firmware-style log lines and the gaps between them from one seeded
 * juce::Random. nextLine and nextIntervalMs draw from the same generator, so a given seed repeats
 * the same lines and intervals only when the calls come in the same order.
 */
#include "emulator/FirmwareLogGenerator.h"

FirmwareLogGenerator::FirmwareLogGenerator (juce::int64 seed) : random (seed) {}

int FirmwareLogGenerator::nextIntervalMs()
{
    // nextInt (1001) yields 0 to 1000, so the interval runs from 1000 to 2000 ms inclusive.
    return 1000 + random.nextInt (1001);
}

juce::String FirmwareLogGenerator::nextLine()
{
    ++lineNumber;
    // The frame count only grows, by 1000 to 1999 per line, whichever kind of line is chosen
    // below.
    sofFrames += 1000 + random.nextInt (1000);

    // Ten cases; the default branch covers the tenth value, 9.
    switch (random.nextInt (10))
    {
        case 0:  return "I usb: " + juce::String (sofFrames) + " SOF frames, 0 CRC errors";
        case 1:  return "I midi: out queue " + juce::String (random.nextInt (4)) + "/64, peak " + juce::String (4 + random.nextInt (12));
        case 2:  return "D scan: 36 pots in " + juce::String (180 + random.nextInt (40)) + " us";
        case 3:  return "I pwr: VBUS " + juce::String (4.95 + random.nextInt (10) / 100.0, 2) + " V, " + juce::String (210 + random.nextInt (30)) + " mA";
        case 4:  return "I mem: heap " + juce::String (38000 + random.nextInt (4000)) + " bytes free";
        case 5:  return "D ui: display " + juce::String (58 + random.nextInt (3)) + " fps";
        case 6:  return "I sched: idle " + juce::String (80 + random.nextInt (15)) + "%";
        case 7:  return "W enc: encoder " + juce::String (1 + random.nextInt (8)) + " bounce filtered";
        case 8:  return "I temp: " + juce::String (31.0 + random.nextInt (40) / 10.0, 1) + " C";
        default: return "D led: frame " + juce::String (lineNumber) + " pushed, " + juce::String (36 + random.nextInt (6)) + " LEDs";
    }
}
