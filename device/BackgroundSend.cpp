#include "device/BackgroundSend.h"

#include <system_error>
#include <thread>

std::shared_ptr<const BackgroundSend> BackgroundSend::start (std::shared_ptr<OutputSender> output, juce::MidiMessage message)
{
    auto state = std::make_shared<BackgroundSend> ((juce::int64) message.getRawDataSize());

    // The message takes its place among the sends here, on the caller's thread,
    // so a request sent after this call never overtakes it (answers come in
    // the order the controller got the requests).
    const auto place = output->queue (std::move (message));

    auto work = [state, output = std::move (output), place]
    {
        if (place.mustSend)
            output->sendQueued();
        else
            output->waitUntilTaken (place.number);

        state->finished.store (true, std::memory_order_release);
    };

    try
    {
        std::thread (work).detach();
    }
    catch (const std::system_error&)
    {
        // No thread to be had: send here rather than not at all, unless another
        // thread is sending, which sends this too (it then never shows as finished).
        if (place.mustSend)
            work();
    }

    return state;
}
