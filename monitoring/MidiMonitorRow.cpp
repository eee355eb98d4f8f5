/*
 * Stores a row's leading bytes in a MIDI message and reads them back, giving 0 for any index
 * outside them.
 */
#include "monitoring/MidiMonitorRow.h"

MidiMonitorRow::MidiMonitorRow (juce::uint32 elapsed, int arrivalPort, const juce::uint8* data, int storedSize, int messageSize)
    : stored (data, storedSize), elapsedMs (elapsed), port (arrivalPort), size (messageSize)
{
}

juce::uint8 MidiMonitorRow::getByte (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getStoredSize()) ? getData()[index] : (juce::uint8) 0;
}
