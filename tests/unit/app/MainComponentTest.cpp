/*
 * Tests the main component against fake MIDI ports and a fake controller. It covers the starting
 * panels, the layout of the header and tabs at several sizes, panels that follow the session,
 * ports held by another program, unplugging, device-gone reports made from another thread,
 * requests sent on tab switches, and device notices reaching their views. The fixture builds the
 * component on the fixture's test platform and stops the session's polling, so each poll is an
 * explicit call. deviceSends plays controller messages into the component. sentRequests returns
 * the requests as hex text, and bare calls to it drop what earlier steps sent.
 */
#include "app/MainComponent.h"
#include "monitoring/ControlRowFormat.h"
#include "tests/support/FakeControllerFixture.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MonitorLines.h"
#include "tests/support/SysExBytes.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    struct MainComponentFixture : public FakeControllerFixture
    {
        std::unique_ptr<MainComponent> main;

        void SetUp() override
        {
            // Polling is stopped right after construction so no poll runs between a test's steps.
            // The pump then handles what construction posted.
            main = std::make_unique<MainComponent> (platform);
            // The tests drive the poll themselves.
            main->getSession().stopPolling();
            MessagePump::runFor (20);
        }

        void TearDown() override
        {
            main.reset();
            MessagePump::runFor (10);
        }

        // Sends the fixture's polls to this component's session.
        void poll() override { main->getSession().poll(); }

        // Checks the five header texts at once, in the order serial, hardware, firmware, status,
        // preset name.
        void expectPanels (const char* serial, const char* hardware, const char* firmware, const char* status, const char* preset)
        {
            EXPECT_EQ (main->getQuorvelInfo().getSerialText(), serial);
            EXPECT_EQ (main->getQuorvelInfo().getHardwareText(), hardware);
            EXPECT_EQ (main->getFirmwareInfo().getVersionText(), firmware);
            EXPECT_EQ (main->getMonitor().getStatusText(), status);
            EXPECT_EQ (main->getPresetInfo().getPresetNameText(), preset);
        }
    };

    TEST_F (MainComponentFixture, StartsDisconnectedWithPlaceholderPanels)
    {
        // With no device, every panel shows its placeholder and the memory bar is hidden.
        EXPECT_EQ (main->getQuorvelInfo().getNameText(), "Quorvelium");
        expectPanels ("serial# N/A", "", "Firmware N/A", "Disconnected", "no preset");
        EXPECT_EQ (main->getPresetInfo().getMemoryText(), "");
        EXPECT_FALSE (main->getPresetInfo().isMemoryBarVisible());

        auto& tabs = main->getTabs();
        // Tab order is fixed: index 1 must hold the MIDI monitor view, and the libraryTab and
        // controlTab constants must point at the Library and Control views.
        EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Logs", "MIDI", "Preset", "Snapshots", "Library", "Control" }));
        EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
        EXPECT_EQ (tabs.getTabContentComponent (1), &main->getMidiMonitorView());
        EXPECT_EQ (tabs.getTabContentComponent (MainComponent::libraryTab), &main->getLibraryView());
        EXPECT_EQ (tabs.getTabContentComponent (MainComponent::controlTab), &main->getControlView());
        EXPECT_EQ (main->getWidth(), 800);
        EXPECT_EQ (main->getHeight(), 540);
    }

    TEST_F (MainComponentFixture, LaysOutHeaderCellsAndTabs)
    {
        struct Case
        {
            int width, height;
            juce::Rectangle<int> quorvel, monitor, firmware, preset, tabs;
        };

        // At 800 x 540 each header cell is followed by a 30 px gap inside 15 px margins: 15 + 120
        // = 135, then the monitor from 165 to 335, the firmware from 365 to 535, and the preset
        // from 565 to 785. The tabs are inset 8 px: 800 - 16 = 784 wide, and 540 - 84 - 8 = 448
        // high. At 0 x 0 everything collapses to empty rectangles at the margins.
        const Case cases[] = {
            { 800, 540, { 15, 15, 120, 46 }, { 165, 15, 170, 46 }, { 365, 15, 170, 46 }, { 565, 15, 220, 46 }, { 8, 84, 784, 448 } },
            // Narrow: cells of 30 px or less leave their panels no width.
            { 100, 540, { 15, 15, 0, 46 }, { 33, 15, 0, 46 }, { 58, 15, 0, 46 }, { 83, 15, 1, 46 }, { 8, 84, 84, 448 } },
            { 120, 300, { 15, 15, 0, 46 }, { 37, 15, 0, 46 }, { 67, 15, 0, 46 }, { 97, 15, 7, 46 }, { 8, 84, 104, 208 } },
            // Low: the header takes the whole height, the tabs none.
            { 800, 50, { 15, 15, 120, 20 }, { 165, 15, 170, 20 }, { 365, 15, 170, 20 }, { 565, 15, 220, 20 }, { 8, 58, 784, 0 } },
            { 0, 0, { 15, 15, 0, 0 }, { 15, 15, 0, 0 }, { 15, 15, 0, 0 }, { 15, 15, 0, 0 }, { 8, 8, 0, 0 } },
        };

        for (const auto& c : cases)
        {
            // setSize lays the component out, so the bounds can be read right away. Each failure
            // names the size it came from.
            main->setSize (c.width, c.height);
            const auto label = juce::String (c.width) + " x " + juce::String (c.height);
            EXPECT_EQ (main->getQuorvelInfo().getBounds(), c.quorvel) << label;
            EXPECT_EQ (main->getMonitor().getBounds(), c.monitor) << label;
            EXPECT_EQ (main->getFirmwareInfo().getBounds(), c.firmware) << label;
            EXPECT_EQ (main->getPresetInfo().getBounds(), c.preset) << label;
            EXPECT_EQ (main->getTabs().getBounds(), c.tabs) << label;
        }
    }

    // The panels show what the session announces (its rules are tested without a window).
    TEST_F (MainComponentFixture, PanelsFollowTheSession)
    {
        ports.addController();
        // After the first poll the status is Connected, but the identity keeps its placeholders
        // until the device info arrives.
        main->getSession().poll();
        expectPanels ("serial# N/A", "", "Firmware N/A", "Connected", "no preset");

        // The device info answer fills the serial, hardware and firmware texts all at once.
        deviceSends ({ 0x01, 0x7F }, deviceInfo);
        expectPanels ("QV1-0042", "HW version 2.4", "Firmware 1.4.2", "Connected", "no preset");

        deviceSends ({ 0x01, 0x01 }, R"({"name":"Live Set","controls":[{"id":1,"pageId":1,"name":"Cutoff"}]})");
        // The preset name and the free memory each come from their own answer.
        deviceSends ({ 0x01, 0x7E }, R"({"freePercentage":57})");
        EXPECT_EQ (main->getPresetInfo().getPresetNameText(), "Live Set");
        EXPECT_EQ (main->getPresetInfo().getMemoryText(), "57% free RAM");

        deviceSends ({ 0x01, 0x01 }, "{\"name\":\"Broken\"");
        EXPECT_EQ (main->getPresetInfo().getPresetNameText(), "Live Set") << "a bad document changes nothing shown";
    }

    // A port another program holds shows as such rather than as a bare
    // "Disconnected", and the link opens once that program lets go; a port
    // that fails for another reason is shown as before.
    TEST_F (MainComponentFixture, APortAnotherProgramHoldsShowsAsInUse)
    {
        // Each of two inputs and two outputs is held in turn. Every round starts from no ports and
        // a poll, so the controller is found afresh.
        for (const auto* held : { "in3", "out3", "in1", "out2" })
        {
            SCOPED_TRACE (held);
            ports.removeAll();
            poll();
            ports.holdByAnotherProgram (held);
            ports.addController();

            // Over two polls the held port must keep the in-use status, leave no port open and
            // send no request.
            for (int look = 0; look < 2; ++look)
            {
                poll();
                EXPECT_EQ (main->getMonitor().getStatusText(), "In use by another program");
                EXPECT_EQ (ports.countOpenInputs() + ports.countOpenOutputs(), 0);
                EXPECT_TRUE (sentRequests().isEmpty());
            }

            // Once the port is released, one poll must connect and send the three first requests
            // in this order.
            ports.holdByAnotherProgram (held, false);
            poll();
            EXPECT_EQ (main->getMonitor().getStatusText(), "Connected");
            EXPECT_EQ (sentRequests(), juce::StringArray ({ "02 7f", "02 01", "02 7e" }));
        }

        ports.removeAll();
        poll();
        // A port that fails to open for another reason shows the plain disconnected status.
        ports.failToOpen ("in2");
        ports.addController();
        poll();
        EXPECT_EQ (main->getMonitor().getStatusText(), "Disconnected");
    }

    TEST_F (MainComponentFixture, UnplugResetsIdentityButKeepsHardwareMemoryAndViews)
    {
        ports.addController();
        main->getSession().poll();
        // Fills every panel and view first. The bare sentRequests call then drops the requests
        // those answers caused.
        deviceSends ({ 0x01, 0x7F }, deviceInfo);
        deviceSends ({ 0x01, 0x01 }, R"({"name":"Live Set","controls":[{"id":1,"pageId":1}]})");
        deviceSends ({ 0x01, 0x7E }, R"({"freePercentage":40})");
        deviceSends ({ 0x01, 0x05 }, R"([{"slot":1,"bankNumber":0,"name":"Verse"}])");
        sentRequests();
        const auto tilesBefore = main->getPresetView().getNumTiles();
        EXPECT_GT (tilesBefore, 0);

        ports.removeAll();
        // After unplugging, the serial, firmware and preset name reset, while the hardware text,
        // memory text and preset tiles remain.
        main->getSession().poll();
        expectPanels ("serial# N/A", "HW version 2.4", "Firmware N/A", "Disconnected", "no preset");
        EXPECT_EQ (main->getPresetInfo().getMemoryText(), "40% free RAM");
        EXPECT_EQ (main->getPresetView().getNumTiles(), tilesBefore) << "the lists stay on screen";
    }

    // The poll is stopped here: only the port system's announcement can make the change show.
    TEST_F (MainComponentFixture, AGoneDeviceIsShownWithoutWaitingForThePoll)
    {
        struct Case { const char* what; juce::StringArray inputsLeft; };
        const Case cases[] = {
            { "the controller's ports left the lists", {} },
            // The count alone would not tell: the device's report must.
            { "other devices took their places", { "Synth A", "Synth B", "Synth C" } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            connectAndAnswerEverything();
            ASSERT_EQ (main->getMonitor().getStatusText(), "Connected");

            // As the control input's reading thread does on a read error.
            std::thread readingThread ([&]
            {
                // The removal and the report happen off the message thread, so the component must
                // carry the notice to the message thread before the status can change.
                ports.removeAll();
                for (const auto& name : c.inputsLeft)
                    ports.addInput (name);
                ports.reportDeviceGone();
            });
            readingThread.join();

            EXPECT_TRUE (MessagePump::runUntil ([&] { return main->getMonitor().getStatusText() == "Disconnected"; }));
            // After the change, no input or output may stay open and the serial is reset.
            EXPECT_EQ (ports.countOpenInputs(), 0);
            EXPECT_EQ (ports.countOpenOutputs(), 0);
            EXPECT_EQ (main->getQuorvelInfo().getSerialText(), "serial# N/A");
            // Clears the inputs the case added so the next case starts from an empty port list.
            ports.removeAll();
        }
    }

    TEST_F (MainComponentFixture, TabSwitchesAskForPresetAndSnapshots)
    {
        connectAndAnswerEverything();

        auto& tabs = main->getTabs();
        // Showing the Preset tab (index 2) asks for the preset, and showing the Snapshots tab
        // (index 3) asks for the snapshot list. The pump lets each change be handled.
        tabs.setCurrentTabIndex (2);
        MessagePump::runFor (30);
        EXPECT_EQ (sentRequests(), juce::StringArray ({ "02 01" }));

        tabs.setCurrentTabIndex (3);
        MessagePump::runFor (30);
        EXPECT_EQ (sentRequests(), juce::StringArray ({ "02 05" }));

        // The Logs and MIDI tabs ask for nothing.
        tabs.setCurrentTabIndex (1);
        tabs.setCurrentTabIndex (0);
        MessagePump::runFor (30);
        EXPECT_TRUE (sentRequests().isEmpty());

        // Quick switches arrive as one change: one request, for the tab current then.
        tabs.setCurrentTabIndex (2);
        tabs.setCurrentTabIndex (3);
        MessagePump::runFor (30);
        EXPECT_EQ (sentRequests(), juce::StringArray ({ "02 05" }));
    }

    TEST_F (MainComponentFixture, DeviceNoticesReachViewsAndLinks)
    {
        ports.addController();
        main->getSession().poll();
        sentRequests();

        // A bank notice carrying 3 selects bank 3, and the list shows it as Bank 4.
        deviceSends ({ 0x7E, 0x04, 0x03 });
        EXPECT_EQ (main->getSnapshotView().getCurrentBank(), 3);
        EXPECT_EQ (main->getSnapshotView().getBankList().getText(), "Bank 4");
        MessagePump::runFor (20);
        EXPECT_TRUE (sentRequests().isEmpty()) << "the controller's own bank is not selected back";

        // A log notice adds one log row that ends with its text.
        deviceSends ({ 0x7F, 0x00 }, "boot ok");
        ASSERT_EQ (main->getLogView().getRows().size(), 1);
        EXPECT_TRUE (main->getLogView().getRows()[0].endsWith (" boot ok"));

        // MIDI arriving on the first input shows in the MIDI view as one row.
        ports.findOpenInput ("in1")->deliver (juce::MidiMessage::programChange (5, 12));
        MessagePump::runFor (20);
        ASSERT_EQ (main->getMidiView().getRows().size(), 1u);
        EXPECT_TRUE (MonitorLines::of (main->getMidiView().getRows()[0]).endsWith (" 1,Program Change,5,12"));

        // A change notice makes the component ask again for memory, preset and snapshot list, in
        // that order.
        deviceSends ({ 0x7E, 0x02 });
        EXPECT_EQ (sentRequests(), juce::StringArray ({ "02 7e", "02 01", "02 05" }));

        // Both ways on the control port, in order, on the Control tab.
        main->getSession().getMidi().deliverControlFrames();
        juce::StringArray names;
        const auto& rows = main->getControlView().getRows();
        for (int i = 0; i < rows.size(); ++i)
            names.add (ControlRowFormat::cellText (rows, i, ControlRowFormat::directionColumn).upToFirstOccurrenceOf (" ", false, false)
                       + " " + ControlRowFormat::cellText (rows, i, ControlRowFormat::commandColumn));
        // The rows are compared from the bank notice on, which leaves out the traffic from
        // connecting. The three requests follow the change notice that caused them.
        EXPECT_EQ (names.joinIntoString (", ").fromFirstOccurrenceOf ("From Bank 4 selected", true, false),
                   "From Bank 4 selected, From Log line, From Change notice, To Memory information request, "
                   "To Preset request, To Snapshot list request");
    }

}
