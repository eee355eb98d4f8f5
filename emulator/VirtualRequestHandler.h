#pragma once

#include "emulator/ControllerFaultPlan.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <vector>

class ProtocolFrame;
class VirtualControllerState;

// The device's side of the control protocol: acts on one request from the app
// on the controller's state and says what goes back on the control port and
// when, as the fault plan has it. Answers leave in the order the requests
// came, however long one of them took. Not thread-safe; used on the
// controller's thread with the controller's lock held (it guards the plan).
class VirtualRequestHandler
{
public:
    using Clock = std::chrono::steady_clock;

    struct Send
    {
        juce::MidiMessage message;
        Clock::time_point due;
    };

    explicit VirtualRequestHandler (VirtualControllerState& state);

    // Unknown requests, and the restart into the bootloader (the controller
    // hands that on itself), are not answered.
    std::vector<Send> handle (const ProtocolFrame& request, ControllerFaultPlan& faults, Clock::time_point now);

private:
    struct Answers;

    // What a data request (02 k) of this kind is answered with.
    juce::String documentAbout (std::uint8_t kind) const;

    VirtualControllerState& state;
    Clock::time_point lastAnswerDue {};

    JUCE_DECLARE_NON_COPYABLE (VirtualRequestHandler)
};
