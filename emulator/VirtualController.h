#pragma once

#include "emulator/ControllerFaultPlan.h"
#include "emulator/ProtocolTrace.h"
#include "emulator/StoredSnapshot.h"
#include "emulator/VirtualControllerState.h"
#include "emulator/VirtualControllerTraffic.h"
#include "emulator/VirtualRequestHandler.h"
#include "device/MidiStreamParser.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

// An in-process Quorvelium: three ports each way (0 and 1 musical, 2 control),
// its state (VirtualControllerState), the device's side of the control
// protocol (VirtualRequestHandler), the traffic a controller in use produces
// by itself (VirtualControllerTraffic) and, for tests, a plan of how it
// misbehaves (ControllerFaultPlan).
//
// Everything it sends leaves from its own thread, as from a real MIDI input;
// what it receives is only queued by the caller and handled on that thread,
// in order. All public operations are thread-safe.
class VirtualController : private VirtualControllerTraffic::Outlet
{
public:
    static constexpr int numPorts = 3;
    static constexpr int controlPort = 2;

    using OutputSink = std::function<void (int port, const juce::MidiMessage& message)>;

    VirtualController();
    ~VirtualController() override;

    //==============================================================================
    // Connection to a port system.

    // Called on the controller's thread for each message it sends. Once this
    // returns, the previous sink is no longer running. Not to be called from
    // inside the sink.
    void setOutputSink (OutputSink newSink);

    // A message the app sent on the controller's input `port`. Only queues it.
    void receive (int port, const juce::MidiMessage& message);

    // Bytes the app sent on `port` as a stream (a paced output's pieces); each
    // message they complete is received as above. One sender at a time.
    void receiveBytes (int port, const juce::uint8* data, size_t size);

    // The connection to the app has ended (unplugged). When bytes came as a
    // stream, traces how the control port's stream ended:
    //   app>dev end of input: a frame left open after N bytes
    //   app>dev end of input: every frame closed, the last after N bytes
    void inputEnded();

    // Whether the controller keeps this message from `port` waiting in the port
    // (see ControllerFaultPlan::UploadHandling::stopReading). Asked by the port
    // system before it hands the message over.
    bool isHoldingBack (int port, const juce::MidiMessage& message) const;

    // One line per SysEx frame on the control port, in either direction
    // (see ProtocolTrace); called on the controller's thread, and the end of
    // input on the thread that unplugs. Set it before the controller is
    // connected or sends anything.
    std::function<void (const juce::String& line)> onTrace;

    // With onTrace: after each snapshot list request and each snapshot change
    // the controller has handled, one more line, "store " and its whole
    // snapshot list as it would send it, so a test can see what it holds.
    void setStoreTrace (bool shouldTrace);

    // Called on the controller's thread when the app asks it to restart into its
    // bootloader (see VirtualBootloader). Once this returns, the previous handler
    // is no longer running. Not to be called from inside the handler.
    void setUpdateModeRequestHandler (std::function<void()> handler);

    //==============================================================================
    // What the controller does by itself, and how it misbehaves: each set as a
    // whole, and read back to change a part of it.

    void setTraffic (const VirtualControllerTraffic::Settings& settings);
    VirtualControllerTraffic::Settings getTraffic() const;

    // Takes effect with the next request handled; counts used up so far show in getFaults.
    void setFaults (const ControllerFaultPlan& plan);
    ControllerFaultPlan getFaults() const;

    // Lines and notices sent by the rated modes since the controller was made.
    juce::int64 getRatedLogLinesSent() const noexcept { return traffic.getRatedLogLinesSent(); }
    juce::int64 getRatedNoticesSent() const noexcept  { return traffic.getRatedNoticesSent(); }

    //==============================================================================
    // What it holds. Changing it announces nothing; the front panel below does.
    VirtualControllerState& getState() noexcept { return state; }
    const VirtualControllerState& getState() const noexcept { return state; }

    // The device's own front panel: each change is made and announced.
    bool frontPanelSelectBank (int bank);
    bool frontPanelStoreSnapshot (int bank, int slot, const StoredSnapshot& snapshot);
    bool frontPanelLoadPreset (const juce::String& document);

    //==============================================================================
    // Sends on demand. None of them is delayed or silenced.

    void sendLogMessage (const juce::String& text);
    void sendChangeNotice();
    void sendSnapshotNotice();
    void sendBankNotice (int bank);
    void sendMusical (int port, const juce::MidiMessage& message); // port 0 or 1
    void sendRaw (int port, const juce::MidiMessage& message);     // any port, unchanged

    //==============================================================================
    // Waiting and inspection.

    // Waits until everything received so far has been handled and everything
    // queued has been sent, answers scheduled for later included. False when that takes longer than the timeout,
    // which is bound to happen while musical traffic or logging keep it busy.
    bool waitUntilIdle (int timeoutMilliseconds) const;

    // Waits only until everything received so far has been handled and what is
    // due now has been sent; answers scheduled for later may still be waiting.
    bool waitUntilHandled (int timeoutMilliseconds) const;

    // What the app sent on the control port, in order of arrival.
    juce::Array<juce::MidiMessage> getReceivedControlMessages() const;
    void clearReceived();

private:
    using Clock = std::chrono::steady_clock;
    using Event = VirtualControllerTraffic::Event;

    void run();
    // Runs `work` with `lock` released, counted as busy: not idle meanwhile.
    void whileUnlocked (std::unique_lock<std::mutex>& guard, const std::function<void()>& work);
    void handleFromApp (const juce::MidiMessage& message);
    void deliver (const Event& item);
    void trace (ProtocolTrace::Direction direction, const juce::MidiMessage& message);
    void streamedMessage (const juce::MidiMessage& message);
    void sendStatus (std::uint8_t status, const void* payload = nullptr, size_t size = 0);

    // VirtualControllerTraffic::Outlet
    void deliverNow (const Event& event) override;
    void queueNow (const std::vector<Event>& events) override;
    Event controlFrame (std::uint8_t command, std::uint8_t subCommand, const void* payload, size_t size) override;

    // The helpers below expect `lock` to be held.
    void queue (int port, const juce::MidiMessage& message, Clock::time_point due);
    bool isIdle() const;
    bool isHandled() const;

    void requestWake();

    VirtualControllerState state;

    // Guards the fault plan, the traffic settings, the queue of timed sends
    // and the thread's progress below.
    mutable std::mutex lock;
    mutable std::condition_variable idleState; // waitUntilIdle waits on it, with `lock`

    // The controller's thread sleeps on `wake` with a lock of its own, so that
    // waking it never waits for `lock`, which that thread takes thousands of
    // times a second while it logs or plays.
    std::mutex wakeLock;
    std::condition_variable wake;
    bool wakeRequested = false; // guarded by wakeLock

    // What the app sends arrives here under a lock of its own: like a USB
    // endpoint, receiving never waits for the controller to finish what it is
    // doing. Taken after `lock` where both are held.
    mutable std::mutex incomingLock;

    ControllerFaultPlan faults;
    VirtualControllerTraffic::Settings trafficSettings;
    bool storeTrace = false;

    // The control port's byte stream (receiveBytes), guarded by streamLock.
    std::mutex streamLock;
    MidiStreamParser controlStream { [this] (const juce::MidiMessage& message) { streamedMessage (message); } };
    bool streamed = false;
    size_t lastStreamedFrameBytes = 0;

    juce::Array<juce::MidiMessage> receivedControl; // guarded by incomingLock
    std::deque<juce::MidiMessage> incoming;         // guarded by incomingLock
    std::multimap<Clock::time_point, Event> outgoing; // equal times keep their order
    bool busy = false;
    bool poked = false;
    bool stopping = false;

    // Touched by the controller's thread only.
    VirtualRequestHandler requests { state };
    VirtualControllerTraffic traffic { state, *this };

    std::mutex sinkLock;
    OutputSink sink;

    std::mutex updateModeLock;
    std::function<void()> updateModeHandler;

    std::thread worker; // last, so it starts with everything above in place

    JUCE_DECLARE_NON_COPYABLE (VirtualController)
};
