/*
 * Serializes sends on one port. queue appends under queueLock and makes the caller the sender when
 * no thread is sending. sendQueued drains waiting until it is empty, counting each message taken
 * so waitUntilTaken can wake.
 */
#include "device/OutputSender.h"

OutputSender::OutputSender (std::unique_ptr<MidiOutputPort> portToUse) : port (std::move (portToUse))
{
}

void OutputSender::send (juce::MidiMessage message)
{
    if (queue (std::move (message)).mustSend)
        sendQueued();
}

OutputSender::Place OutputSender::queue (juce::MidiMessage message)
{
    const std::lock_guard<std::mutex> guard (queueLock);
    waiting.push_back (std::move (message));
    // Numbers start at 1 and follow the order in which messages leave waiting, so they compare
    // directly with takenCount.
    const auto number = ++queuedCount;

    if (sending)
        return { number, false };

    sending = true;
    return { number, true };
}

void OutputSender::sendQueued()
{
    for (;;)
    {
        juce::MidiMessage next;

        {
            const std::lock_guard<std::mutex> guard (queueLock);

            // sending is cleared under the same lock that queue checks, so a message queued after
            // this finds sending false and its own caller sends it.
            if (waiting.empty())
            {
                sending = false;
                return;
            }

            next = std::move (waiting.front());
            waiting.pop_front();
        }

        // The lock is released during the port call, so other threads can queue meanwhile.
        port->sendMessageNow (next);

        {
            const std::lock_guard<std::mutex> guard (queueLock);
            ++takenCount;
        }
        taken.notify_all();
    }
}

void OutputSender::waitUntilTaken (juce::int64 number)
{
    std::unique_lock<std::mutex> lock (queueLock);
    // Returns at once if takenCount has already reached number.
    taken.wait (lock, [&] { return takenCount >= number; });
}
