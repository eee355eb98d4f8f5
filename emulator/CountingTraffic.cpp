#include "emulator/CountingTraffic.h"

#include <chrono>

juce::MidiMessage CountingTraffic::message (int n)
{
    n &= maxCount - 1;
    return juce::MidiMessage::controllerEvent (1 + (n >> 14), (n >> 7) & 0x7f, n & 0x7f);
}

std::optional<int> CountingTraffic::indexOf (const juce::uint8* data, int size)
{
    if (data == nullptr || size != 3 || (data[0] & 0xf0) != 0xb0 || data[1] > 0x7f || data[2] > 0x7f)
        return std::nullopt;

    return ((data[0] & 0x0f) << 14) | (data[1] << 7) | data[2];
}

CountingTraffic::Schedule::Schedule (int rate, int count)
    : ratePerPort (juce::jmax (1, rate)), perPort (juce::jlimit (0, maxCount, count))
{
}

std::array<int, CountingTraffic::numPorts> CountingTraffic::Schedule::inFrame (juce::int64 frame, const std::array<int, numPorts>& sentSoFar) const
{
    // Due by the end of the frame, from the start of the first.
    const auto dueByEnd = (int) juce::jmin ((juce::int64) perPort, (frame + 1) * (juce::int64) ratePerPort / 1000);

    std::array<int, numPorts> wanted {};
    for (size_t p = 0; p < numPorts; ++p)
        wanted[p] = juce::jmax (0, dueByEnd - sentSoFar[p]);

    // One event at a time to each port that still wants one, so a full packet
    // is shared evenly and neither port falls behind the other.
    std::array<int, numPorts> share {};
    for (int room = eventsPerFrame; room > 0;)
    {
        bool gave = false;
        for (size_t p = 0; p < numPorts && room > 0; ++p)
        {
            if (share[p] < wanted[p])
            {
                ++share[p];
                --room;
                gave = true;
            }
        }
        if (! gave)
            break;
    }
    return share;
}

CountingTraffic::CountingTraffic (Sender s, int ratePerPort, int perPort, std::function<void (double)> done)
    : schedule (ratePerPort, perPort), sender (std::move (s)), onFinished (std::move (done)),
      thread ([this] { run(); })
{
}

CountingTraffic::~CountingTraffic()
{
    {
        const std::lock_guard<std::mutex> guard (stopLock);
        stopping = true;
    }
    stopWake.notify_all();
    thread.join();
}

std::array<int, CountingTraffic::numPorts> CountingTraffic::getSent() const
{
    return { sent[0].load(), sent[1].load() };
}

void CountingTraffic::run()
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::array<int, numPorts> done {};

    for (juce::int64 frame = 0;;)
    {
        {
            std::unique_lock<std::mutex> guard (stopLock);
            if (stopWake.wait_until (guard, start + std::chrono::milliseconds (frame), [this] { return stopping; }))
                return;
        }

        // The frame the bus is in now: after a stall the frames missed are gone,
        // and what fell due meanwhile leaves one packet a frame, as from a device.
        frame = juce::jmax (frame, (juce::int64) std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count());

        const auto share = schedule.inFrame (frame, done);
        for (size_t p = 0; p < numPorts; ++p)
        {
            for (int i = 0; i < share[p]; ++i)
                sender ((int) p, message (done[p] + i));
            done[p] += share[p];
            sent[p] = done[p];
        }

        if (done[0] >= schedule.getPerPort() && done[1] >= schedule.getPerPort())
            break;

        ++frame;
    }

    finished = true;
    if (onFinished)
        onFinished (std::chrono::duration<double> (Clock::now() - start).count());
}
