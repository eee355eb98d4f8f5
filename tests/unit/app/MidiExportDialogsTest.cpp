/*
 * Checks the MIDI tab's Export button end to end against a fake controller. The fixture shows the
 * main component in a headless window with the session's polling stopped, so tests call poll()
 * themselves, and TearDown drops the window before the component. Each case queues the file the
 * fake save dialog returns, clicks once, and checks what the user is told and what reached disk.
 */
#include "app/MainComponent.h"
#include "tests/support/FakeControllerFixture.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

// The MIDI tab's "Export..." asks and tells through the platform's dialogs.
namespace
{
    struct MidiExportDialogs : public FakeControllerFixture
    {
        std::unique_ptr<MainComponent> main;
        std::unique_ptr<HeadlessWindow> window;
        // This is only a fresh path. SetUp makes it a directory, so TearDown can delete every
        // exported file in one call.
        juce::File folder = juce::File::createTempFile ("midi-export-main");

        void SetUp() override
        {
            ASSERT_TRUE (folder.createDirectory().wasOk());
            main = std::make_unique<MainComponent> (platform);
            main->getSession().stopPolling();
            window = std::make_unique<HeadlessWindow> (*main);
            main->getTabs().setCurrentTabIndex (MainComponent::midiTab);
            MessagePump::runFor (20);
        }

        void TearDown() override
        {
            window.reset();
            main.reset();
            MessagePump::runFor (10);
            folder.deleteRecursively();
        }

        void poll() override { main->getSession().poll(); }
    };

    TEST_F (MidiExportDialogs, TheChosenFileIsWrittenAndTheUserTold)
    {
        ports.addController();
        poll();
        ports.findOpenInput ("in1")->deliver (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        const juce::uint8 scene[] = { 0x00, 0x22, 0x51, 0x10, 0x01, 0x05 };
        ports.findOpenInput ("in2")->deliver (juce::MidiMessage::createSysExMessage (scene, (int) sizeof (scene)));
        // The note and the SysEx come in on different inputs, so two rows means both were received
        // before Export is pressed.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return main->getMidiView().getShownRows().size() == 2; }, 5000));

        auto* exportButton = main->getMidiMonitorView().findChildWithID ("midi-export");
        ASSERT_NE (exportButton, nullptr);
        ASSERT_TRUE (exportButton->isShowing());

        struct Case { const char* chosen; const char* told; bool written; };
        const Case cases[] = {
            { "scene.syx", "1 SysEx message exported to {}.", true },
            { "missing/scene.syx", "The messages could not be exported to {}. ", false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.chosen);
            const auto file = folder.getChildFile (c.chosen);
            platform.dialogs.asked.clear();
            // Clearing asked makes front() this click's question, and the one queued file answers
            // the one save dialog the click opens.
            platform.dialogs.filesToSave.push_back (file);

            window->click (*exportButton);
            ASSERT_TRUE (MessagePump::runUntil ([&] { return platform.dialogs.messages().size() == 1; }, 2000));

            EXPECT_EQ (platform.dialogs.asked.front().kind, "save");
            const auto told = platform.dialogs.messages()[0];
            // Only the start is compared, with the placeholder swapped for the full path, so any
            // text after it may vary.
            EXPECT_TRUE (told.startsWith (juce::String (c.told).replace ("{}", file.getFullPathName()))) << told;
            EXPECT_EQ (file.existsAsFile(), c.written);
            if (c.written)
            {
                juce::MemoryBlock bytes;
                ASSERT_TRUE (file.loadFileAsData (bytes));
                // Only the SysEx was written, framed by F0 and F7; the note row left no bytes in
                // the file.
                EXPECT_EQ (juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 1), "f0 00 22 51 10 01 05 f7");
            }
        }
        // The failing case must not create the missing folder.
        EXPECT_FALSE (folder.getChildFile ("missing").exists());
    }
}
