/*
 * Tests the device session on its own against a fake MIDI port system, with no window. The fixture
 * builds the session with polling stopped and registers one recording listener on the session, its
 * preset edit history and its snapshot librarian, so every announcement lands in a single ordered
 * array. Each test plugs or unplugs fake controller ports, calls poll by hand, feeds answers
 * through deviceSends, then checks the requests sent, the parsed records and the exact order of
 * announcements. Each call to sentRequests reports only the requests made since the previous call,
 * so a bare call sets aside what was sent so far; listener.take does the same for announcements.
 */
#include "app/DeviceSession.h"
#include "device/MusicalMessageBatch.h"
#include "tests/support/FakeControllerFixture.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SysExBytes.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

namespace
{
    // Writes down what the session and the writers of its lists announce, in order.
    struct RecordingListener : public DeviceSession::Listener,
                               public PresetEditHistory::Listener,
                               public SnapshotLibrarian::Listener
    {
        // One short tag per callback, appended in arrival order; tests compare whole arrays, so
        // both the order and the count of entries matter.
        juce::StringArray heard;

        void sessionStatusChanged() override { heard.add ("status"); }
        void controlsReplaced() override     { heard.add ("preset"); }
        void snapshotsChanged() override     { heard.add ("snapshots"); }
        void bankChanged (int bank) override { heard.add ("bank " + juce::String (bank)); }
        void midiBatchArrived (const MusicalMessageBatch& batch) override
        {
            // Passing batch.size() as the count visits every message in the batch. Each one
            // becomes "midi <port+1> <size>", so ports are shown one-based: a two-byte program
            // change on port index 1 reads "midi 2 2".
            batch.visitNewest (batch.size(), [this] (const MusicalMessageBatch::Message& message)
            {
                heard.add ("midi " + juce::String (message.port + 1) + " " + juce::String (message.size));
            });
        }
        void logLinesArrived (juce::uint64 droppedBefore, const juce::StringArray& rows) override
        {
            // The dropped count is cast to int64 for juce::String, and the rows are joined with
            // "|"; tests match only the start and end of the result.
            heard.add ("log " + juce::String ((juce::int64) droppedBefore) + " " + rows.joinIntoString ("|"));
        }

        // Returns everything heard so far and empties the array, so the next check sees only
        // announcements made after this call.
        juce::StringArray take() { auto taken = heard; heard.clear(); return taken; }
    };

    // The device session alone, without a window: the poll, the rules for asking
    // again, the models and what it announces.
    struct DeviceSessionFixture : public FakeControllerFixture
    {
        RecordingListener listener;
        std::unique_ptr<DeviceSession> session;

        void SetUp() override
        {
            // The platform comes from FakeControllerFixture and is backed by its fake ports, so
            // the session opens and reads only fake devices.
            session = std::make_unique<DeviceSession> (platform);
            session->addListener (&listener);
            // Edit-history and librarian listeners are added as well, so "preset" and "snapshots"
            // appear in the same array as the session's own announcements.
            session->getPresetEdits().addListener (&listener);
            session->getSnapshotLibrarian().addListener (&listener);
            // The tests drive the poll themselves.
            session->stopPolling();
            // Pumps the message loop briefly so that anything posted while the session was built
            // is handled before the test's first check.
            MessagePump::runFor (20);
        }

        void TearDown() override
        {
            // The session is destroyed first; the pump after it runs any callbacks still queued,
            // which then reach no session.
            session.reset();
            MessagePump::runFor (10);
        }

        // The base fixture's helpers call poll, and this sends each such call to this session.
        void poll() override { session->poll(); }

        void connectAndAnswerEverything()
        {
            FakeControllerFixture::connectAndAnswerEverything();
            // The announcements made while connecting are discarded, so a test starts from a
            // connected, fully answered state with an empty listener.
            listener.take();
        }

        const DeviceStatus& status() const { return session->getDeviceStatus(); }
    };

    // With no controller ports present, repeated polls open nothing, send nothing and announce
    // nothing.
    TEST_F (DeviceSessionFixture, StaysDisconnectedWithoutMidiInputs)
    {
        session->poll();
        session->poll();
        EXPECT_FALSE (status().isConnected());
        EXPECT_TRUE (sentRequests().isEmpty());
        EXPECT_EQ (ports.countOpenInputs(), 0);
        EXPECT_TRUE (listener.heard.isEmpty());
    }

    // The first poll after plugging in opens the ports and asks for each missing record. Later
    // polls repeat only the requests whose answers have not yet been parsed.
    TEST_F (DeviceSessionFixture, PlugInConnectsAndAsksUntilEachAnswerIsParsed)
    {
        ports.addController();
        session->poll();
        EXPECT_TRUE (status().isConnected());
        EXPECT_EQ (listener.take(), juce::StringArray ("status"));
        // One request for each missing record, in this order; the answer sub-commands 0x7F, 0x01
        // and 0x7E fed below match them.
        EXPECT_EQ (sentRequests(), juce::StringArray ({ "02 7f", "02 01", "02 7e" }));

        session->poll();
        EXPECT_EQ (sentRequests(), juce::StringArray ({ "02 7f", "02 01", "02 7e" })) << "no answer yet: ask again";
        // The connected state was announced on the first poll; polling again while still connected
        // adds no second announcement.
        EXPECT_TRUE (listener.take().isEmpty()) << "a state is announced once";

        // deviceSends handles the answer before returning, so the status fields can be checked
        // right away.
        deviceSends ({ 0x01, 0x7F }, deviceInfo);
        EXPECT_EQ (status().serial, "QV1-0042");
        EXPECT_EQ (status().hwRevision, "HW version 2.4");
        EXPECT_EQ (status().versionText, "1.4.2");
        session->poll();
        // With the device information parsed, only the preset and memory requests are repeated.
        EXPECT_EQ (sentRequests(), juce::StringArray ({ "02 01", "02 7e" }));

        // A memory answer that does not parse counts as no answer, so the poll asks for memory
        // again.
        deviceSends ({ 0x01, 0x7E }, "not json");
        session->poll();
        EXPECT_EQ (sentRequests(), juce::StringArray ({ "02 01", "02 7e" })) << "an unparsable memory report is asked for again";

        deviceSends ({ 0x01, 0x01 }, R"({"name":"Live Set","controls":[{"id":1,"pageId":1,"name":"Cutoff"}]})");
        deviceSends ({ 0x01, 0x7E }, R"({"freePercentage":57})");
        EXPECT_EQ (session->getPresetSummary().name, "Live Set");
        EXPECT_EQ (session->getMemoryStatus().freePercentage, 57);
        EXPECT_EQ (session->getControlList().size(), 1);

        // Every record has now been parsed, so the poll sends no request at all.
        session->poll();
        EXPECT_TRUE (sentRequests().isEmpty());
    }

    // Only a device-information answer that reads as an object counts: the
    // poll asks again for anything else, and what was shown stays.
    TEST_F (DeviceSessionFixture, DeviceInformationThatDoesNotParseIsAskedForAgain)
    {
        connectAndAnswerEverything();
        ASSERT_EQ (status().hwRevision, "HW version 2.4");

        // Plugged in again: its identity is asked for again.
        ports.removeAll();
        session->poll();
        ports.addController();
        session->poll();
        sentRequests();

        // Text, an empty payload, an array, a bare number and a truncated object: none of them
        // reads as an object.
        for (const auto* answer : { "garbage", "", "[1,2]", "42", "{\"serial\":" })
        {
            SCOPED_TRACE (answer);
            deviceSends ({ 0x01, 0x7F }, answer);
            session->poll();
            EXPECT_TRUE (sentRequests().contains ("02 7f"));
            EXPECT_TRUE (status().isConnected());
            EXPECT_FALSE (status().infoReceived);
            EXPECT_TRUE (status().serial.isEmpty());
            // The hardware revision from the earlier connection survives both the reconnect and
            // each refused answer, while the serial stays empty.
            EXPECT_EQ (status().hwRevision, "HW version 2.4");
        }

        deviceSends ({ 0x01, 0x7F }, deviceInfo);
        session->poll();
        EXPECT_FALSE (sentRequests().contains ("02 7f"));
        EXPECT_EQ (status().serial, "QV1-0042");
    }

    TEST_F (DeviceSessionFixture, UnplugResetsIdentityButKeepsHardwareMemoryAndLists)
    {
        ports.addController();
        session->poll();
        deviceSends ({ 0x01, 0x7F }, deviceInfo);
        deviceSends ({ 0x01, 0x01 }, R"({"name":"Live Set","controls":[{"id":1,"pageId":1}]})");
        deviceSends ({ 0x01, 0x7E }, R"({"freePercentage":40})");
        // Sub-command 0x05 carries the snapshot list, which the unplug must not clear.
        deviceSends ({ 0x01, 0x05 }, R"([{"slot":1,"bankNumber":0,"name":"Verse"}])");
        sentRequests();
        listener.take();

        ports.removeAll();
        session->poll();
        // The unplug brings exactly one status announcement.
        EXPECT_EQ (listener.take(), juce::StringArray ("status"));
        EXPECT_FALSE (status().isConnected());
        EXPECT_TRUE (status().serial.isEmpty());
        EXPECT_TRUE (status().versionText.isEmpty());
        EXPECT_EQ (status().hwRevision, "HW version 2.4");
        EXPECT_FALSE (session->getPresetSummary().valid);
        EXPECT_EQ (session->getMemoryStatus().freePercentage, 40);
        EXPECT_EQ (ports.countOpenInputs(), 0);
        EXPECT_EQ (ports.countOpenOutputs(), 0);
        EXPECT_EQ (session->getControlList().size(), 1);
        EXPECT_EQ (session->getSnapshotList().getRecords().size(), 1);

        // Back again: the memory report from the first connection is not asked for again.
        ports.addController();
        session->poll();
        // Memory and the snapshot list are still held from the first connection, so only identity
        // and preset are asked for.
        EXPECT_EQ (sentRequests(), juce::StringArray ({ "02 7f", "02 01" }));
    }

    // Other devices' ports coming and going leave the link as it is: the same
    // open ports, nothing asked again, nothing announced.
    TEST_F (DeviceSessionFixture, OtherDevicesNeverTouchTheLink)
    {
        connectAndAnswerEverything();
        auto* control = ports.findOpenInput ("in3");
        ASSERT_NE (control, nullptr);
        // Baseline count of port opens; any reopen during the changes below would raise it.
        const auto opens = ports.countOpensSoFar();

        // Other devices are added, or all ports are removed and listed again between two polls
        // with the controller under its same identities.
        const std::function<void()> changes[] = {
            [&] { ports.addInput ("Keyboard MIDI 1"); },
            [&] { ports.addOutput ("Keyboard MIDI 1"); },
            [&] { ports.removeAll(); ports.addInput ("Synth"); ports.addController(); },
            [&] { ports.removeAll(); ports.addController(); ports.addOutput ("Synth"); },
            [&] { ports.removeAll(); ports.addController(); },
        };

        for (size_t i = 0; i < std::size (changes); ++i)
        {
            SCOPED_TRACE (i);
            changes[i]();
            session->poll();
            EXPECT_EQ (ports.countOpensSoFar(), opens) << "no port was reopened";
            EXPECT_EQ (ports.findOpenInput ("in3"), control);
            EXPECT_TRUE (control->started);
            EXPECT_EQ (ports.countOpenInputs(), 3);
            EXPECT_EQ (ports.countOpenOutputs(), 3);
            EXPECT_TRUE (sentRequests().isEmpty());
            // Nothing is heard because the link, its requests and its status are untouched.
            EXPECT_TRUE (listener.heard.isEmpty());
        }
    }

    // The controller's own ports changing is a new link: other ports in their
    // place, a port that went, or all listed under new identities (plugged in
    // again between two looks).
    TEST_F (DeviceSessionFixture, TheControllersOwnPortsChangingReopensTheLink)
    {
        // The field connected says whether the session should be linked again after the change.
        struct Case { const char* name; std::function<void (FakeMidiPortSystem&)> change; bool connected; };
        const Case cases[] = {
            { "replaced by other devices with as many inputs",
              [] (FakeMidiPortSystem& p) { p.removeAll(); p.addInput ("Synth A"); p.addInput ("Synth B"); p.addInput ("Synth C"); }, false },
            { "its control input went",
              [] (FakeMidiPortSystem& p)
              {
                  p.removeAll();
                  // All five remaining ports carry the controller's name, but the control input
                  // in3 is missing, so no link can be made.
                  p.addInput ("Quorvel Controller", "in1");
                  p.addInput ("MIDIIN2 (Quorvel Controller)", "in2");
                  p.addOutput ("Quorvel Controller", "out1");
                  p.addOutput ("MIDIOUT2 (Quorvel Controller)", "out2");
                  p.addOutput ("MIDIOUT3 (Quorvel Controller)", "out3");
              }, false },
            { "back under new identities", [] (FakeMidiPortSystem& p) { p.removeAll(); p.addController ("-again"); }, true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Each case starts from a fresh connection: unplugging, polling, then connecting and
            // answering everything.
            ports.removeAll();
            session->poll();
            connectAndAnswerEverything();

            c.change (ports);
            session->poll();
            EXPECT_EQ (status().isConnected(), c.connected);
            EXPECT_EQ (ports.countOpenInputs(), c.connected ? 3 : 0);
            EXPECT_EQ (ports.findOpenInput ("in3"), nullptr) << "the old control input is closed";
            // Only a controller that comes back is asked for its identity; a lost link sends
            // nothing.
            EXPECT_EQ (sentRequests().contains ("02 7f"), c.connected) << "a controller that is back is asked who it is";
        }
    }

    TEST_F (DeviceSessionFixture, ShownViewsAreReadAgain)
    {
        connectAndAnswerEverything();

        // Showing a view sends its request at once, without waiting for a poll.
        session->presetShown();
        EXPECT_EQ (sentRequests(), juce::StringArray ({ "02 01" }));
        session->snapshotsShown();
        EXPECT_EQ (sentRequests(), juce::StringArray ({ "02 05" }));
        EXPECT_TRUE (session->canSend());

        ports.removeAll();
        session->poll();
        // After the unplug and a poll, nothing may be sent.
        EXPECT_FALSE (session->canSend());
    }

    TEST_F (DeviceSessionFixture, BadDocumentsKeepTheLastGoodLists)
    {
        // The documents are applied directly, with no controller connected. A status announcement
        // comes first, and it comes even when both documents are refused.
        session->applyPresetDocument (R"({"name":"First","controls":[{"id":3,"pageId":2,"name":"A"}]})");
        session->applySnapshotList (R"([{"slot":2,"bankNumber":1,"name":"S"}])");
        EXPECT_EQ (listener.take(), juce::StringArray ({ "status", "preset", "snapshots" }));

        session->applyPresetDocument ("{\"name\":\"Broken\"");
        session->applySnapshotList ("[{");
        EXPECT_EQ (listener.take(), juce::StringArray ({ "status" })) << "neither list was replaced";

        // Nesting deep enough to exhaust the stack of a recursive parser is refused.
        const auto deep = juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000);
        session->applyPresetDocument (deep);
        session->applySnapshotList (deep);
        session->applyMemoryReport (deep);
        session->applyDeviceInfo (deep);
        EXPECT_EQ (session->getPresetSummary().name, "First");
        ASSERT_EQ (session->getControlList().size(), 1);
        EXPECT_EQ (session->getControlList()[0].name, "A");
        EXPECT_EQ (session->getSnapshotList().getRecords().size(), 1);

        // An empty controls array is a valid document and replaces the list with an empty one.
        session->applyPresetDocument (R"({"name":"Second","controls":[]})");
        EXPECT_EQ (session->getPresetSummary().name, "Second");
        EXPECT_EQ (session->getControlList().size(), 0);
    }

    // Answers and documents reach the listeners one hop after the dispatcher, in
    // the order the controller sent them, even when they arrive in one burst.
    TEST_F (DeviceSessionFixture, AnnouncesInTheOrderTheMessagesCame)
    {
        ports.addController();
        session->poll();
        listener.take();

        auto* control = ports.findOpenInput ("in3");
        ASSERT_NE (control, nullptr);
        // Five messages are delivered straight to the control input without pumping in between, so
        // they arrive as one burst.
        control->deliver (SysExBytes::message ({ 0x01, 0x05 }, R"([{"slot":1,"bankNumber":0,"name":"Verse"}])"));
        control->deliver (SysExBytes::message ({ 0x01, 0x7F }, deviceInfo));
        control->deliver (SysExBytes::message ({ 0x01, 0x01 }, R"({"name":"P","controls":[]})"));
        control->deliver (SysExBytes::message ({ 0x01, 0x05 }, R"([])"));
        control->deliver (SysExBytes::message ({ 0x01, 0x7E }, R"({"freePercentage":40})"));

        // The five messages bring six announcements, so the wait is for the count, with a limit of
        // 5000 ms.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return listener.heard.size() >= 6; }, 5000));
        EXPECT_EQ (listener.take(), juce::StringArray ({ "snapshots", "status", "status", "preset", "snapshots", "status" }));
        // Both snapshot lists were accepted in turn; the empty one, sent later, is the one kept.
        EXPECT_EQ (session->getSnapshotList().getRecords().size(), 0u) << "the later list won";
    }

    TEST_F (DeviceSessionFixture, NoticesLogLinesAndTrafficReachTheListeners)
    {
        ports.addController();
        session->poll();
        sentRequests();
        listener.take();

        // The bank notice is announced synchronously within deviceSends, with no pumping needed.
        deviceSends ({ 0x7E, 0x04, 0x03 });
        EXPECT_EQ (listener.take(), juce::StringArray ("bank 3"));

        deviceSends ({ 0x7F, 0x00 }, "boot ok");
        // Log lines reach the listener asynchronously, so the test pumps until something is heard.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! listener.heard.isEmpty(); }, 5000));
        const auto log = listener.take();
        ASSERT_EQ (log.size(), 1);
        // Only the dropped count and the text's end are checked; whatever lies between is left
        // open.
        EXPECT_TRUE (log[0].startsWith ("log 0 ")) << log[0];
        EXPECT_TRUE (log[0].endsWith (" boot ok")) << log[0];

        // A program change on channel 5 is two bytes long and arrives on the second input, port
        // index 1, so it reads "midi 2 2".
        ports.findOpenInput ("in2")->deliver (juce::MidiMessage::programChange (5, 12));
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! listener.heard.isEmpty(); }, 5000));
        EXPECT_EQ (listener.take(), juce::StringArray ("midi 2 2"));

        // A change notice reads memory, preset and snapshots again.
        deviceSends ({ 0x7E, 0x02 });
        // The change notice requests memory, preset and snapshots, in that order.
        EXPECT_EQ (sentRequests(), juce::StringArray ({ "02 7e", "02 01", "02 05" }));
    }

    TEST_F (DeviceSessionFixture, ClosesItsPortsWhenDestroyed)
    {
        ports.addController();
        session->poll();
        EXPECT_EQ (ports.countOpenInputs(), 3);
        session.reset();
        // Destroying the session closes every input and output it opened.
        EXPECT_EQ (ports.countOpenInputs(), 0);
        EXPECT_EQ (ports.countOpenOutputs(), 0);
    }

    // Messages still on their way when the session goes reach nobody.
    TEST_F (DeviceSessionFixture, NothingArrivesAfterTheSessionIsGone)
    {
        ports.addController();
        session->poll();
        listener.take();

        ports.findOpenInput ("in3")->deliver (SysExBytes::message ({ 0x01, 0x7F }, deviceInfo));
        ports.findOpenInput ("in1")->deliver (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
        // The session is destroyed while both messages are still queued; the 60 ms pump gives them
        // time to arrive, yet none is announced.
        session.reset();
        MessagePump::runFor (60);
        EXPECT_TRUE (listener.heard.isEmpty());
    }
}
