#pragma once

#include "emulator/FirmwareLogGenerator.h"
#include "emulator/MusicalTrafficGenerator.h"
#include "emulator/ProtocolTrace.h"
#include "emulator/StoredSnapshot.h"
#include "emulator/VirtualSnapshotStore.h"
#include "device/MidiStreamParser.h"
#include "protocol/ProtocolTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

class ProtocolFrame;

// An in-process Quorvelium: three ports each way (0 and 1 musical, 2 control),
// the device's side of the control protocol, and the traffic a controller in
// use produces by itself.
//
// Everything it sends leaves from its own thread, as from a real MIDI input;
// what it receives is only queued by the caller and handled on that thread,
// in order. All public operations are thread-safe.
class VirtualController
{
public:
    static constexpr int numPorts = 3;
    static constexpr int controlPort = 2;

    // Memory for the loaded preset; the free percentage is what the preset leaves.
    static constexpr int presetMemoryBytes = 65536;

    using OutputSink = std::function<void (int port, const juce::MidiMessage& message)>;

    VirtualController();
    ~VirtualController();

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
    // What the controller does by itself; all off by default so tests are quiet.

    void setMusicalTraffic (bool shouldPlay);

    // The same music played as fast as a full-speed USB MIDI port carries it:
    // maximumTrafficPerMs messages in every 1 ms frame, straight to the ports.
    static constexpr int maximumTrafficPerMs = 275;
    void setMaximumTraffic (bool shouldBeMaximum);
    void setPeriodicLogging (bool shouldLog);

    // A controller that logs this many lines a second (0: off), sent in 1 ms frames.
    void setLogRate (int linesPerSecond);

    // This many changes a second (0: off), each announced at once: in turn a
    // snapshot of bank 1 is renamed ("Turn N", 7E 03) and a control of the
    // preset is renamed ("Turn N", 7E 02), as when a knob is turned at the device.
    void setChangeNoticeRate (int noticesPerSecond);

    // Lines and notices sent by the two modes above since the controller was made.
    juce::int64 getRatedLogLinesSent() const noexcept { return ratedLogLinesSent.load(); }
    juce::int64 getRatedNoticesSent() const noexcept  { return ratedNoticesSent.load(); }

    // Every 20 to 40 seconds someone at the device changes the bank, captures a
    // snapshot or recolours a control, and the device announces it.
    void setFrontPanelActivity (bool shouldBeActive);

    //==============================================================================
    // Misbehaviour for tests.

    // Requests are neither acted on nor answered, like a hung firmware.
    void setSilent (bool shouldBeSilent);

    // Every data request (02 k) is answered with a text that is not JSON.
    void setAnswerNonJson (bool shouldAnswerNonJson);

    // Everything sent on the control port carries this maker identifier. Requests
    // are still understood only with the real one.
    void setMakerIdentifierOverride (std::array<std::uint8_t, 3> maker);
    void clearMakerIdentifierOverride();

    // Answers and acknowledgements leave this much later than the request was handled.
    void setAnswerDelay (int milliseconds);

    // The next `count` snapshot changes (update, removal, move) are answered
    // with a Nack and not applied.
    void refuseNextSnapshotChanges (int count);

    // Every snapshot change that touches this place is refused until cleared.
    void refuseSnapshotChangesAt (int bank, int slot);
    void clearSnapshotRefusals();

    // Preset uploads are answered this much later still (a slow flash write);
    // answers to later requests follow it, as every answer leaves in the order
    // the requests came.
    void setUploadAnswerDelay (int milliseconds);

    // One answer gone wrong on the way, as a cut frame or a confused firmware
    // makes it: the answer to the `nth` request from now (1: the next) of those
    // answered by an Ack or Nack, or of the data requests (02 k), is dropped,
    // sent lateAnswerMs late (everything after it waits behind it), or sent twice.
    // The request itself is acted on as usual.
    enum class AnswerFault { drop, late, twice };
    enum class AnsweredBy { acknowledgement, document };
    static constexpr int lateAnswerMs = 2500;
    void injectAnswerFault (AnsweredBy kind, int nth, AnswerFault fault);
    void clearAnswerFaults();

    enum class UploadHandling
    {
        takeObjects, // a JSON object becomes the preset and is acknowledged, anything else refused
        refuseAll,   // refused, as by a controller whose memory is full
        ignoreAll,   // neither taken nor answered; other requests still are
        stopReading  // the controller stops reading in the middle of the upload: its
                     // send does not return until this changes or the controller is
                     // unplugged; requests on an output opened later still go through
    };

    void setUploadHandling (UploadHandling handling);

    // Whether the controller keeps this message from `port` waiting in the port
    // (see UploadHandling::stopReading). Asked by the port system before it
    // hands the message over.
    bool isHoldingBack (int port, const juce::MidiMessage& message) const;

    //==============================================================================
    // Sends on demand. None of them is delayed or silenced.

    void sendLogMessage (const juce::String& text);
    void sendChangeNotice();
    void sendSnapshotNotice();
    void sendBankNotice (int bank);
    void sendMusical (int port, const juce::MidiMessage& message); // port 0 or 1
    void sendRaw (int port, const juce::MidiMessage& message);     // any port, unchanged

    //==============================================================================
    // The device's own front panel: each change is made and announced.

    bool frontPanelSelectBank (int bank);
    bool frontPanelStoreSnapshot (int bank, int slot, const StoredSnapshot& snapshot);
    bool frontPanelLoadPreset (const juce::String& document);

    //==============================================================================
    // Inspection and state.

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

    juce::String getSerial() const;
    juce::String getVersionText() const;
    juce::String getHwRevision() const;
    void setIdentity (const juce::String& serial, const juce::String& versionText, const juce::String& hwRevision);

    int getFreePercentage() const;
    // Holds until the next preset is loaded, which recomputes it.
    void setFreePercentage (int percentage);

    juce::String getPresetName() const;
    juce::String getPresetDocument() const;
    // False, changing nothing, unless the text is a JSON object.
    bool setPresetDocument (const juce::String& document);

    int getSelectedBank() const;
    bool setSelectedBank (int bank);

    std::optional<StoredSnapshot> getSnapshot (int bank, int slot) const;
    bool setSnapshot (int bank, int slot, const StoredSnapshot& snapshot);
    bool removeSnapshot (int bank, int slot);
    void clearSnapshots();
    int getSnapshotCount() const;


private:
    using Clock = std::chrono::steady_clock;
    using Maker = std::array<std::uint8_t, 3>;

    static constexpr int maximumFramesPerWake = 4;
    static constexpr std::chrono::microseconds minimumPauseBetweenFrames { 300 };

    struct Outgoing
    {
        int port;
        juce::MidiMessage message;
    };

    void run();
    Clock::time_point runOwnActivity (Clock::time_point now);
    void playMaximumTraffic (Clock::time_point now);
    void sendRatedLogLines (Clock::time_point now, int rate);
    void sendRatedNotices (Clock::time_point now, int rate);
    juce::MidiMessage makeRatedChange(); // expects `lock` to be held

    // Sends paced at a fixed rate from a starting point; after a stall of more
    // than 100 ms it carries on from now rather than catching up in a burst.
    struct RatedSends
    {
        int rate = 0;
        Clock::time_point start;
        juce::int64 sent = 0;

        int takeDue (Clock::time_point now, int wantedRate);
    };
    void runFrontPanelAction();
    void handleFromApp (const juce::MidiMessage& message);
    void deliver (const Outgoing& item);
    void trace (ProtocolTrace::Direction direction, const juce::MidiMessage& message);

    // The helpers below expect `lock` to be held.
    void handleRequest (const ProtocolFrame& frame);
    void answerData (std::uint8_t kind, const juce::String& json, Clock::time_point due);
    void queueAnswer (AnsweredBy kind, const juce::MidiMessage& message, Clock::time_point due);
    juce::MidiMessage statusFrame (bool accepted) const;
    void queueFrame (std::uint8_t command, std::uint8_t subCommand, const void* payload, size_t size, Clock::time_point due);
    void queueText (std::uint8_t command, std::uint8_t subCommand, const juce::String& text, Clock::time_point due);
    void queue (int port, const juce::MidiMessage& message, Clock::time_point due);
    bool replacePreset (const juce::String& document);
    bool refusesSnapshotChange (std::initializer_list<std::pair<int, int>> places);
    void logPresetChanges (const juce::var& before, Clock::time_point due);
    void recomputeFreePercentage();
    bool isIdle() const;
    bool isHandled() const;
    juce::String deviceInfoJson() const;

    void requestWake();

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

    juce::String serial, versionText, hwRevision;
    int freePercentage = 0;
    juce::var preset;
    VirtualSnapshotStore snapshots;
    int selectedBank = 0;

    bool musicalTraffic = false;
    bool maximumTraffic = false;
    bool periodicLogging = false;
    bool frontPanelActivity = false;
    int logRate = 0, noticeRate = 0;
    bool silent = false;
    bool storeTrace = false;
    bool answerNonJson = false;
    std::optional<Maker> makerOverride;
    int answerDelayMs = 0;
    int changesToRefuse = 0;
    std::optional<std::pair<int, int>> refusedPlace;
    int uploadAnswerDelayMs = 0;
    Clock::time_point lastAnswerDue {};
    struct PlannedFault { AnsweredBy kind; int countdown; AnswerFault fault; };
    std::vector<PlannedFault> answerFaults;
    UploadHandling uploadHandling = UploadHandling::takeObjects;

    // The control port's byte stream (receiveBytes), guarded by streamLock.
    std::mutex streamLock;
    MidiStreamParser controlStream { [this] (const juce::MidiMessage& message) { streamedMessage (message); } };
    bool streamed = false;
    size_t lastStreamedFrameBytes = 0;
    void streamedMessage (const juce::MidiMessage& message);

    juce::Array<juce::MidiMessage> receivedControl; // guarded by incomingLock
    std::deque<juce::MidiMessage> incoming;         // guarded by incomingLock
    std::multimap<Clock::time_point, Outgoing> outgoing; // equal times keep their order
    bool busy = false;
    bool poked = false;
    bool stopping = false;

    // Touched by the controller's thread only.
    MusicalTrafficGenerator traffic;
    std::vector<MusicalTrafficGenerator::Event> trafficCarried; // beyond the last full frame
    FirmwareLogGenerator logs;
    juce::Random panelRandom { 0x9a7e1 };
    int captureCount = 0;
    RatedSends ratedLogs, ratedNotices;
    std::atomic<juce::int64> ratedLogLinesSent { 0 }, ratedNoticesSent { 0 };
    int turnCount = 0; // guarded by lock
    bool trafficRunning = false;
    bool loggingRunning = false;
    bool panelRunning = false;
    Clock::time_point nextPulseAt, nextLogAt, nextPanelAt;

    std::mutex sinkLock;
    OutputSink sink;

    std::mutex updateModeLock;
    std::function<void()> updateModeHandler;

    std::thread worker; // last, so it starts with everything above in place

    JUCE_DECLARE_NON_COPYABLE (VirtualController)
};
