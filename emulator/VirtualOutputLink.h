#pragma once

#include "device/PacedOutputPort.h"

#include <atomic>
#include <memory>

class VirtualPortHub;

// What a paced output of the virtual port system writes through: messages and
// SysEx pieces go to the controller as the bytes a USB port would carry. Once
// aborted, nothing more reaches it, as with the system's own links.
class VirtualOutputLink : public PacedOutputPort::Link
{
public:
    VirtualOutputLink (std::shared_ptr<VirtualPortHub> hub, int portIndex, int connection);

    // The paced port's thread. Dropped once the connection it was opened in has ended.
    bool writeMessage (const juce::MidiMessage& message) override;
    bool writeSysExPiece (const juce::uint8* data, int size) override;

    // Any thread.
    void abort() override;

private:
    std::shared_ptr<VirtualPortHub> hub;
    const int portIndex;
    const int connection;
    std::atomic<bool> aborted { false };

    JUCE_DECLARE_NON_COPYABLE (VirtualOutputLink)
};
