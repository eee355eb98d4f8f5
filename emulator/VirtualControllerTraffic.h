#pragma once

#include "emulator/FirmwareLogGenerator.h"
#include "emulator/MusicalTrafficGenerator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class VirtualControllerState;

// What the virtual controller sends by itself: someone playing along with a
// song, the firmware's log, log lines and change notices at a fixed rate, and
// someone at the device's front panel. Used on the controller's thread only,
// except for the counts.
class VirtualControllerTraffic
{
public:
    using Clock = std::chrono::steady_clock;
    using Event = MusicalTrafficGenerator::Event;

    // The music played as fast as a full-speed USB MIDI port carries it:
    // this many messages in every 1 ms frame.
    static constexpr int maximumTrafficPerMs = 275;

    // What runs; all off by default so tests are quiet.
    struct Settings
    {
        bool music = false;
        bool maximumMusic = false;       // with music: maximumTrafficPerMs a millisecond, straight to the ports
        bool periodicLogging = false;    // a log line every so often
        int logRate = 0;                 // log lines a second (0: off), sent in 1 ms frames
        // Changes a second (0: off), each announced at once: in turn a snapshot
        // of bank 1 is renamed ("Turn N", 7E 03) and a control of the preset is
        // renamed ("Turn N", 7E 02), as when a knob is turned at the device.
        int changeNoticeRate = 0;
        // Every 20 to 40 seconds someone at the device changes the bank, captures
        // a snapshot or recolours a control, and the device announces it.
        bool frontPanelActivity = false;
    };

    // The controller's side; called on its thread without its lock held.
    class Outlet
    {
    public:
        virtual ~Outlet() = default;

        // Straight to the ports, past the queue of timed sends.
        virtual void deliverNow (const Event& event) = 0;
        // Queued to leave now, in this order, after what is already due.
        virtual void queueNow (const std::vector<Event>& events) = 0;
        // A frame on the control port as the controller sends it (with its maker identifier).
        virtual Event controlFrame (std::uint8_t command, std::uint8_t subCommand, const void* payload, size_t size) = 0;
    };

    VirtualControllerTraffic (VirtualControllerState& state, Outlet& outlet);

    // Sends what is due by `now` as `settings` ask, starts and stops each
    // kind as they change, and says when it next has something to do.
    Clock::time_point run (Clock::time_point now, const Settings& settings);

    // Lines and notices sent by the rated modes since the controller was made; any thread.
    juce::int64 getRatedLogLinesSent() const noexcept { return ratedLogLinesSent.load(); }
    juce::int64 getRatedNoticesSent() const noexcept  { return ratedNoticesSent.load(); }

private:
    static constexpr int maximumFramesPerWake = 4;
    static constexpr std::chrono::microseconds minimumPauseBetweenFrames { 300 };

    // Sends paced at a fixed rate from a starting point; after a stall of more
    // than 100 ms it carries on from now rather than catching up in a burst.
    struct RatedSends
    {
        int rate = 0;
        Clock::time_point start;
        juce::int64 sent = 0;

        int takeDue (Clock::time_point now, int wantedRate);
    };

    void playMaximumTraffic (Clock::time_point now);
    void sendRatedLogLines (Clock::time_point now, int rate);
    void sendRatedNotices (Clock::time_point now, int rate);
    Event makeRatedChange();
    std::optional<Event> actAtFrontPanel();
    Event notice (std::uint8_t status, const void* payload = nullptr, size_t size = 0);

    VirtualControllerState& state;
    Outlet& outlet;

    MusicalTrafficGenerator traffic;
    std::vector<Event> trafficCarried; // beyond the last full frame
    FirmwareLogGenerator logs;
    juce::Random panelRandom { 0x9a7e1 };
    int captureCount = 0;
    int turnCount = 0;
    RatedSends ratedLogs, ratedNotices;
    std::atomic<juce::int64> ratedLogLinesSent { 0 }, ratedNoticesSent { 0 };
    bool trafficRunning = false;
    bool loggingRunning = false;
    bool panelRunning = false;
    Clock::time_point nextPulseAt, nextLogAt, nextPanelAt;

    JUCE_DECLARE_NON_COPYABLE (VirtualControllerTraffic)
};
