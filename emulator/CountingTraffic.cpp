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

    // No more than the bus could have carried since the first frame: a sender
    // that was held up sends what fell due meanwhile, as the device's buffer would.
    const auto carried = (juce::int64) sentSoFar[0] + sentSoFar[1];
    const auto room = (int) juce::jlimit ((juce::int64) 0, (juce::int64) maxCount, (frame + 1) * eventsPerFrame - carried);

    // One event at a time to each port that still wants one, so a full packet
    // is shared evenly and neither port falls behind the other.
    std::array<int, numPorts> share {};
    for (int left = room; left > 0;)
    {
        bool gave = false;
        for (size_t p = 0; p < numPorts && left > 0; ++p)
        {
            if (share[p] < wanted[p])
            {
                ++share[p];
                --left;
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
    std::vector<juce::uint8> packet;

    for (juce::int64 frame = 0;;)
    {
        // The frame the bus is in now: a sender held up catches up (see Schedule).
        frame = juce::jmax (frame, (juce::int64) std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count());

        const auto share = schedule.inFrame (frame, done);
        for (size_t p = 0; p < numPorts; ++p)
        {
            // A packet's worth at a time: after a stall the backlog goes as several.
            for (int first = 0; first < share[p]; first += eventsPerFrame)
            {
                packet.clear();
                for (int i = first; i < juce::jmin (share[p], first + eventsPerFrame); ++i)
                {
                    const auto m = message (done[p] + i);
                    packet.insert (packet.end(), m.getRawData(), m.getRawData() + m.getRawDataSize());
                }
                sender ((int) p, packet);
            }
            done[p] += share[p];
            sent[p] = done[p];
        }

        if (done[0] >= schedule.getPerPort() && done[1] >= schedule.getPerPort())
            break;

        ++frame;
        std::unique_lock<std::mutex> guard (stopLock);
        if (stopWake.wait_until (guard, start + std::chrono::milliseconds (frame), [this] { return stopping; }))
            return;
    }

    finished = true;
    if (onFinished)
        onFinished (std::chrono::duration<double> (Clock::now() - start).count());
}
