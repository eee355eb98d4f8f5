#include "device/BackgroundSend.h"

#include <system_error>
#include <thread>

std::shared_ptr<const BackgroundSend> BackgroundSend::start (std::shared_ptr<OutputSender> output, juce::MidiMessage message)
{
    auto state = std::make_shared<BackgroundSend> ((juce::int64) message.getRawDataSize());

    auto work = [state, output = std::move (output), message = std::move (message)]() mutable
    {
        output->send (std::move (message));
        state->finished.store (true, std::memory_order_release);
    };

    try
    {
        std::thread (work).detach();
    }
    catch (const std::system_error&)
    {
        // No thread to be had: send here rather than not at all.
        work();
    }

    return state;
}
