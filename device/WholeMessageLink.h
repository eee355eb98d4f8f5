#pragma once

#include "device/PacedOutputPort.h"

#include <functional>

// Writes to a system output that takes whole messages and sends one longer than
// three bytes (or starting with F0) as a long message, returning once it has
// gone: JUCE's MidiOutput on Windows. Three bytes or fewer would go as a short
// message, which cannot carry part of a frame, so every piece is longer.
// The system call itself stays behind `send`, so a recording stand-in can take
// its place.
class WholeMessageLink : public PacedOutputPort::Link
{
public:
    // Called on the paced port's thread with each message or piece, in order.
    using Send = std::function<void (const juce::MidiMessage& message)>;

    static constexpr int shortMessageBytes = 3;

    explicit WholeMessageLink (Send send);

    // The paced port's thread. The system reports no failure, so these never fail.
    bool writeMessage (const juce::MidiMessage& message) override;
    bool writeSysExPiece (const juce::uint8* data, int size) override;

    int minimumPieceBytes() const override { return shortMessageBytes + 1; }

private:
    Send send;

    JUCE_DECLARE_NON_COPYABLE (WholeMessageLink)
};
