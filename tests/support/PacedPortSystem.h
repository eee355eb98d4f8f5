#pragma once

#include "device/MidiPortSystem.h"

#include <atomic>

// Another port system's ports, with every output paced as the real system
// paces the controller's (PacedOutputPort): a SysEx message leaves in pieces
// and reaches the receiver only once its last piece has gone, so an output
// closed under way cuts what it had not sent yet. Counts the ports opened.
// Listing and opening on the message thread, as the system it wraps.
class PacedPortSystem : public MidiPortSystem,
                        private MidiPortSystem::Listener
{
public:
    PacedPortSystem (MidiPortSystem& inner, int bytesPerSecond);
    ~PacedPortSystem() override;

    juce::Array<MidiPortInfo> getInputs() override;
    juce::Array<MidiPortInfo> getOutputs() override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, MidiInputPortCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;
    bool isHeldByAnotherProgram (const juce::String& identifier, bool isInput) override;

    // Any thread: every port opened so far, closed ones included.
    int countOpensSoFar() const noexcept { return opens.load(); }

private:
    void midiDeviceGone() override { announceDeviceGone(); }

    MidiPortSystem& inner;
    const int bytesPerSecond;
    std::atomic<int> opens { 0 };
};
