#include "device/OutputSender.h"

OutputSender::OutputSender (std::unique_ptr<MidiOutputPort> portToUse) : port (std::move (portToUse))
{
}

void OutputSender::send (juce::MidiMessage message)
{
    {
        const std::lock_guard<std::mutex> guard (queueLock);
        waiting.push_back (std::move (message));

        if (sending)
            return;

        sending = true;
    }

    for (;;)
    {
        juce::MidiMessage next;

        {
            const std::lock_guard<std::mutex> guard (queueLock);

            if (waiting.empty())
            {
                sending = false;
                return;
            }

            next = std::move (waiting.front());
            waiting.pop_front();
        }

        port->sendMessageNow (next);
    }
}
