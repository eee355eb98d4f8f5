#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Musical traffic that counts, so a receiver can find every message lost,
// doubled or out of order: message n on a port is a control change whose
// channel and two data bytes carry n (channel n >> 14, controller n >> 7 & 127,
// value n & 127). It goes out on both musical ports at a fixed rate for a fixed
// time, in 1 ms frames as a full-speed USB MIDI device sends: each frame carries
// one 64-byte packet of 4-byte USB MIDI events, at most eventsPerFrame messages
// for both ports together (on average, from the first frame: a sender that was
// held up sends what fell due meanwhile at once, as a device's buffer would).
class CountingTraffic
{
public:
    static constexpr int numPorts = 2;
    static constexpr int eventsPerFrame = 16;
    static constexpr int maxCount = 1 << 18; // what the pattern can number

    // Any thread: message n of the pattern (n is taken modulo maxCount).
    static juce::MidiMessage message (int n);
    // Any thread: n for a message of the pattern; nothing for any other message.
    static std::optional<int> indexOf (const juce::uint8* data, int size);

    // Which messages go in which 1 ms frame. Plain logic.
    class Schedule
    {
    public:
        // perPort is capped at maxCount; the rate at what the frames carry.
        Schedule (int ratePerPort, int perPort);

        // The messages each port sends in frame `frame` (0 is the first), given
        // what each has sent by then: what is due by the frame's end, no more
        // than eventsPerFrame a frame since the first for both ports together,
        // shared out evenly.
        std::array<int, numPorts> inFrame (juce::int64 frame, const std::array<int, numPorts>& sent) const;

        int getRatePerPort() const noexcept { return ratePerPort; }
        int getPerPort() const noexcept     { return perPort; }

    private:
        int ratePerPort, perPort;
    };

    // The messages of one frame for one port, back to back, at most
    // eventsPerFrame of them: a device puts them in one USB packet, so they are
    // best written to the gadget in one go (a sender that was held up gets its
    // backlog as several).
    using Sender = std::function<void (int port, const std::vector<juce::uint8>& messages)>;

    // Starts sending at once on a thread of its own; `sender` runs there.
    // `finished` runs there too, once everything is sent, with the seconds it took.
    CountingTraffic (Sender sender, int ratePerPort, int perPort, std::function<void (double seconds)> finished = nullptr);
    // Any thread but the sending one: stops sending and waits for the thread.
    ~CountingTraffic();

    // Any thread.
    bool isFinished() const noexcept { return finished; }
    std::array<int, numPorts> getSent() const;

private:
    void run();

    const Schedule schedule;
    const Sender sender;
    const std::function<void (double)> onFinished;
    std::array<std::atomic<int>, numPorts> sent {};
    std::atomic<bool> finished { false };
    std::mutex stopLock;
    std::condition_variable stopWake;
    bool stopping = false; // guarded by stopLock
    std::thread thread;    // last: starts once everything above exists

    JUCE_DECLARE_NON_COPYABLE (CountingTraffic)
};
