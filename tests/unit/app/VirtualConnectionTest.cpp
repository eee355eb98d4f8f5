/*
 * Runs the main component against a virtual controller reached through virtual MIDI ports, and
 * checks what the panels show and which requests go out. SetUp builds the component with the
 * session's timer stopped, so each test drives poll() by hand and calls settle() to let the
 * controller answer and the message thread dispatch. takeRequests() drains what the controller
 * received since the last call. Fault plans make the controller silent, late, non-JSON or foreign,
 * and the tests check that each poll asks again for whatever is still unanswered.
 */
#include "app/MainComponent.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MonitorLines.h"
#include "tests/support/ReceivedRequests.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

namespace
{
    // The main component's poll against the virtual controller behind the virtual ports.
    struct VirtualConnection : public ::testing::Test
    {
        VirtualController controller;
        VirtualMidiPortSystem ports;
        // Declared after ports, so the platform is built on the port system and destroyed before
        // it.
        TestPlatform platform { ports };
        std::unique_ptr<MainComponent> main;

        void SetUp() override
        {
            main = std::make_unique<MainComponent> (platform);
            main->getSession().stopPolling();   // ticks are driven by the tests
            MessagePump::runFor (20);
        }

        void TearDown() override
        {
            // The component goes first, so nothing polls the ports while the controller is being
            // unplugged.
            main.reset();
            ports.unplug();
            MessagePump::runFor (10);
        }

        // Lets the controller answer and the message thread dispatch.
        void settle()
        {
            // Fails the test if the controller is still busy after five seconds; the extra 30 ms
            // lets queued callbacks run.
            ASSERT_TRUE (controller.waitUntilIdle (5000));
            MessagePump::runFor (30);
        }

        // Command and sub-command of each request the controller received, as "02 7f".
        juce::StringArray takeRequests() { return ReceivedRequests::take (controller); }

        bool showsTheDevice()
        {
            // True only when every panel matches the controller's own state, including the memory
            // line built from its free percentage; for example, 42 becomes "42% free RAM".
            return main->getMonitor().getStatusText() == "Connected"
                && main->getQuorvelInfo().getSerialText() == controller.getState().getSerial()
                && main->getQuorvelInfo().getHardwareText() == controller.getState().getHwRevision()
                && main->getFirmwareInfo().getVersionText() == "Firmware " + controller.getState().getVersionText()
                && main->getPresetInfo().getPresetNameText() == controller.getState().getPresetName()
                && main->getPresetInfo().getMemoryText() == juce::String (controller.getState().getFreePercentage()) + "% free RAM";
        }
    };

    TEST_F (VirtualConnection, PlugInShowsEverythingTheDeviceReports)
    {
        main->getSession().poll();
        EXPECT_EQ (main->getMonitor().getStatusText(), "Disconnected");

        ports.plugIn (controller);
        main->getSession().poll();
        settle();

        EXPECT_TRUE (showsTheDevice());
        // One poll after plug-in sends three requests in this order. The first poll, with nothing
        // plugged in, sent none, or they would show here.
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "02 7f", "02 01", "02 7e" }));
        EXPECT_GT (main->getSession().getControlList().size(), 36) << "the factory preset has several pages";

        main->getSession().poll();
        // Once every answer is in, a poll sends nothing.
        EXPECT_TRUE (takeRequests().isEmpty()) << "everything has been answered";
    }

    TEST_F (VirtualConnection, WithTheRealTimerTheDeviceShowsWithinSeconds)
    {
        ports.plugIn (controller);
        main->getSession().startPolling();
        EXPECT_TRUE (MessagePump::runUntil ([this] { return showsTheDevice(); }, 10000));
    }

    TEST_F (VirtualConnection, ASilentDeviceIsAskedEveryTick)
    {
        ControllerFaultPlan silent;
        silent.silent = true;
        controller.setFaults (silent);
        ports.plugIn (controller);

        // A silent controller never answers, so each tick repeats the same three requests.
        for (int tick = 0; tick < 3; ++tick)
        {
            main->getSession().poll();
            EXPECT_EQ (takeRequests(), juce::StringArray ({ "02 7f", "02 01", "02 7e" })) << "tick " << tick;
        }

        // The port is found, so the status reads Connected, but with no answer the serial keeps
        // its placeholder.
        EXPECT_EQ (main->getMonitor().getStatusText(), "Connected");
        EXPECT_EQ (main->getQuorvelInfo().getSerialText(), "serial# N/A");

        // Clearing the faults lets the next poll's answers fill every panel.
        controller.setFaults ({});
        main->getSession().poll();
        settle();
        EXPECT_TRUE (showsTheDevice());
    }

    TEST_F (VirtualConnection, LateAnswersAreAppliedWhenTheyCome)
    {
        ControllerFaultPlan late;
        late.answerDelayMs = 300;
        controller.setFaults (late);
        ports.plugIn (controller);
        main->getSession().poll();
        main->getSession().poll();
        // Two polls inside the 300 ms delay give two rounds of three: nothing is answered yet, so
        // nothing is skipped.
        EXPECT_EQ (takeRequests().size(), 6) << "asked twice before any answer";
        EXPECT_TRUE (MessagePump::runUntil ([this] { return showsTheDevice(); }));
    }

    TEST_F (VirtualConnection, AnswersThatAreNotJson)
    {
        ControllerFaultPlan nonJson;
        nonJson.answerNonJson = true;
        controller.setFaults (nonJson);
        ports.plugIn (controller);
        main->getSession().poll();
        settle();
        takeRequests();

        // Nothing counts as answered: everything is asked again.
        main->getSession().poll();
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "02 7f", "02 01", "02 7e" }));
        // Unparseable answers leave the panels at their placeholders.
        EXPECT_EQ (main->getQuorvelInfo().getSerialText(), "serial# N/A");
        EXPECT_EQ (main->getPresetInfo().getPresetNameText(), "no preset");
    }

    TEST_F (VirtualConnection, AnswersWithAnotherMakerIdentifierAreIgnored)
    {
        ControllerFaultPlan otherMaker;
        // Answers and log messages under this identifier are dropped, so nothing counts as
        // answered.
        otherMaker.makerOverride = { 0x00, 0x20, 0x29 };
        controller.setFaults (otherMaker);
        ports.plugIn (controller);
        main->getSession().poll();
        settle();
        controller.sendLogMessage ("not for us");
        settle();

        EXPECT_EQ (main->getQuorvelInfo().getSerialText(), "serial# N/A");
        EXPECT_TRUE (main->getLogView().getRows().isEmpty());
        takeRequests();
        main->getSession().poll();
        // Because the answers were ignored, everything is still unanswered, and the next poll asks
        // for all three again.
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "02 7f", "02 01", "02 7e" }));
    }

    TEST_F (VirtualConnection, UnplugAndOtherDevices)
    {
        // An unrelated device present before plug-in must not be taken for the controller.
        ports.addUnrelatedDevice ("Keyboard MIDI 1", "Keyboard MIDI 1");
        ports.plugIn (controller);
        main->getSession().poll();
        settle();
        ASSERT_TRUE (showsTheDevice());
        const auto hardware = controller.getState().getHwRevision();
        const auto memory = main->getPresetInfo().getMemoryText();

        // Another device while connected: the link stays as it is, nothing asked again.
        ports.addUnrelatedDevice ("Drum Pad", "");
        takeRequests();
        main->getSession().poll();
        settle();
        EXPECT_TRUE (showsTheDevice());
        EXPECT_TRUE (takeRequests().isEmpty());

        ports.unplug();
        main->getSession().poll();
        EXPECT_EQ (main->getMonitor().getStatusText(), "Disconnected");
        EXPECT_EQ (main->getQuorvelInfo().getSerialText(), "serial# N/A");
        EXPECT_EQ (main->getFirmwareInfo().getVersionText(), "Firmware N/A");
        EXPECT_EQ (main->getPresetInfo().getPresetNameText(), "no preset");
        // Only the serial, firmware and preset name reset on unplug; the hardware and memory text
        // keep their last values.
        EXPECT_EQ (main->getQuorvelInfo().getHardwareText(), hardware);
        EXPECT_EQ (main->getPresetInfo().getMemoryText(), memory);
        EXPECT_GT (main->getSession().getControlList().size(), 0) << "the views keep their content";

        // Plugging back in and polling once restores every panel.
        ports.plugIn (controller);
        main->getSession().poll();
        settle();
        EXPECT_TRUE (showsTheDevice());
    }

    TEST_F (VirtualConnection, TabSwitchesLoadPresetAndSnapshots)
    {
        ports.plugIn (controller);
        main->getSession().poll();
        settle();
        takeRequests();

        main->getTabs().setCurrentTabIndex (MainComponent::snapshotsTab);
        MessagePump::runFor (30);
        settle();
        // Switching to the snapshots tab asks for the snapshot list only, and all of its records
        // arrive.
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "02 05" }));
        EXPECT_EQ (main->getSession().getSnapshotList().getRecords().size(), controller.getState().getSnapshotCount());
        EXPECT_GT (controller.getState().getSnapshotCount(), 0);

        main->getTabs().setCurrentTabIndex (MainComponent::presetTab);
        MessagePump::runFor (30);
        // Back on the preset tab, only the preset is asked for again.
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "02 01" }));
    }

    TEST_F (VirtualConnection, TrafficReachesMonitorAndLog)
    {
        ports.plugIn (controller);
        main->getSession().poll();
        settle();

        controller.sendMusical (0, juce::MidiMessage::noteOn (2, 64, (juce::uint8) 99));
        controller.sendMusical (1, juce::MidiMessage::controllerEvent (3, 74, 12));
        controller.sendLogMessage ("encoder 4 turned");
        controller.sendRaw (2, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));   // not shown anywhere
        settle();

        // Only the two musical messages reach the MIDI view, in send order; the log message goes
        // to the log view alone.
        const auto midiRows = MonitorLines::of (main->getMidiView().getRows());
        ASSERT_EQ (midiRows.size(), 2);
        EXPECT_TRUE (midiRows[0].endsWith (" 1,Note On,2,E3   99")) << midiRows[0];
        EXPECT_TRUE (midiRows[1].endsWith (" 2,Control Change,3,74 Brightness   12")) << midiRows[1];
        ASSERT_EQ (main->getLogView().getRows().size(), 1);
        EXPECT_TRUE (main->getLogView().getRows()[0].endsWith (" encoder 4 turned"));

        controller.sendBankNotice (7);
        settle();
        // A bank notice moves the snapshot view to that bank, here 7.
        EXPECT_EQ (main->getSnapshotView().getCurrentBank(), 7);

        // A change notice makes the app re-read memory, preset and snapshots.
        takeRequests();
        controller.sendChangeNotice();
        settle();
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "02 7e", "02 01", "02 05" }));
    }
}
