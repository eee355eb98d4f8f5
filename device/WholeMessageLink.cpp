#include "device/WholeMessageLink.h"

WholeMessageLink::WholeMessageLink (Send sendToUse) : send (std::move (sendToUse))
{
}

bool WholeMessageLink::writeMessage (const juce::MidiMessage& message)
{
    send (message);
    return true;
}

bool WholeMessageLink::writeSysExPiece (const juce::uint8* data, int size)
{
    if (size <= 0)
        return true;

    // A piece in the middle of a frame starts with a data byte; the message only carries its bytes.
    send (juce::MidiMessage (data, size));
    return true;
}
