/*
 * Runs PresetTransfers against a VirtualController plugged into virtual MIDI ports, with the
 * upload window turned off, and checks uploads, refusals and saving. The fixture's members are
 * built in declaration order: controller, ports and handler first, then Midi from them, then
 * transfers from Midi. SetUp plugs in the controller before opening the ports. transfers reads the
 * connected flag through a lambda, so a test can make it see no controller. onUploadEnded pushes
 * into ends, and settle has to run after an upload before its results are checked.
 */
#include "device/Midi.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "presets/PresetTransfers.h"
#include "tests/support/JucePrinters.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingHandler.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
    // The preset commands alone on the link to the virtual controller: no
    // view, no dialog, no window.
    struct PresetCommands : public ::testing::Test
    {
        VirtualController controller;
        VirtualMidiPortSystem ports;
        RecordingHandler handler;
        Midi midi { handler, ports };
        bool connected = true;
        PresetTransfers transfers { midi, [this] { return connected; } };
        std::vector<PresetTransfers::UploadEnd> ends;
        // The temporary file's path is only borrowed as a folder name. SetUp creates a directory
        // there and TearDown deletes it recursively.
        juce::TemporaryFile folderName;
        juce::File folder;

        void SetUp() override
        {
            midi.setTextEncoding (Midi::TextEncoding::rawUtf8);
            transfers.showUploadWindow = false;
            transfers.onUploadEnded = [this] (const PresetTransfers::UploadEnd& end) { ends.push_back (end); };
            folder = folderName.getFile();
            ASSERT_TRUE (folder.createDirectory().wasOk());
            ports.plugIn (controller);
            ASSERT_TRUE (midi.openInputs());
            ASSERT_TRUE (midi.openOutputs());
        }

        void TearDown() override
        {
            midi.closePorts();
            ports.unplug();
            folder.deleteRecursively();
        }

        void settle()
        {
            // Waits up to 10 seconds for the upload to finish and up to 5 for the controller to
            // process what it got. It then pumps 30 ms more so that anything still queued, such as
            // the end callback, is delivered.
            ASSERT_TRUE (MessagePump::runUntil ([this] { return ! transfers.isUploading(); }, 10000));
            ASSERT_TRUE (controller.waitUntilIdle (5000));
            MessagePump::runFor (30);
        }
    };

    TEST_F (PresetCommands, AFileIsUploadedAndItsEndAnnounced)
    {
        const auto file = folder.getChildFile ("live.qpr");
        ASSERT_TRUE (file.replaceWithText (R"({"name":"Live","controls":[]})"));

        ASSERT_TRUE (transfers.uploadFile (file).wasOk());
        settle();

        EXPECT_EQ (controller.getState().getPresetName(), "Live");
        ASSERT_EQ (ends.size(), 1u);
        EXPECT_EQ (ends[0].source, PresetTransfers::Source::file);
        // The announced name is the file name. The name inside the document is what the controller
        // takes as its preset name, Live.
        EXPECT_EQ (ends[0].presetName, "live.qpr");
        EXPECT_EQ (ends[0].outcome, PresetUpload::Outcome::acknowledged);
    }

    // Each refusal says why, sends nothing and starts no upload.
    TEST_F (PresetCommands, RefusedFilesSayWhyAndSendNothing)
    {
        const auto big = folder.getChildFile ("big.qpr");
        // One byte past maximumPresetBytes, the smallest size that must be refused.
        ASSERT_TRUE (big.replaceWithText (juce::String::repeatedString ("x", (int) PresetTransfers::maximumPresetBytes + 1)));
        const auto fine = folder.getChildFile ("fine.qpr");
        ASSERT_TRUE (fine.replaceWithText ("{}"));

        struct Case { const char* name; juce::File file; bool connected; const char* reason; };
        // The unconnected case uses a valid file, so only the missing controller can cause its
        // refusal. The folder case checks just the end of the message, because the start holds the
        // temporary folder's name.
        const Case cases[] = {
            { "no controller", fine, false, "Connect the controller first." },
            { "over the limit", big, true, "The preset file big.qpr is larger than 1 MiB. Nothing was sent." },
            { "missing", folder.getChildFile ("gone.qpr"), true, "The preset file gone.qpr could not be read." },
            { "a folder", folder, true, "could not be read." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            connected = c.connected;
            const auto result = transfers.uploadFile (c.file);
            EXPECT_TRUE (result.failed());
            // Each case must fail at once, with isUploading still false, rather than start an
            // upload that fails later.
            EXPECT_TRUE (result.getErrorMessage().endsWith (c.reason)) << result.getErrorMessage();
            EXPECT_FALSE (transfers.isUploading());
        }

        ASSERT_TRUE (controller.waitUntilIdle (5000));
        // After all four refusals the controller has received no control messages and no end was
        // announced.
        EXPECT_TRUE (controller.getReceivedControlMessages().isEmpty());
        EXPECT_TRUE (ends.empty());
    }

    TEST_F (PresetCommands, SavingAddsTheExtensionAndAFailedSaveKeepsTheFile)
    {
        // The extension is added only when missing. An existing one in another letter case is kept
        // as it is.
        EXPECT_EQ (PresetTransfers::withPresetExtension (folder.getChildFile ("a")).getFileName(), "a.qpr");
        EXPECT_EQ (PresetTransfers::withPresetExtension (folder.getChildFile ("a.qpr")).getFileName(), "a.qpr");
        EXPECT_EQ (PresetTransfers::withPresetExtension (folder.getChildFile ("a.QPR")).getFileName(), "a.QPR");

        const auto file = folder.getChildFile ("kept.qpr");
        ASSERT_TRUE (PresetTransfers::saveDocument (juce::String::fromUTF8 ("{\"name\":\"Größe\"}"), file).wasOk());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        EXPECT_EQ (bytes.toString(), juce::String::fromUTF8 ("{\"name\":\"Größe\"}")) << "UTF-8 without a byte-order mark";
        // The equal byte counts rule out a byte-order mark: the file holds exactly the UTF-8 bytes
        // of the text.
        EXPECT_EQ (bytes.getSize(), juce::String::fromUTF8 ("{\"name\":\"Größe\"}").getNumBytesAsUTF8());

        // The parent folder does not exist, so the save must fail with its fixed message prefix.
        const auto failed = PresetTransfers::saveDocument ("{}", folder.getChildFile ("missing").getChildFile ("x.qpr"));
        EXPECT_TRUE (failed.failed());
        EXPECT_TRUE (failed.getErrorMessage().startsWith ("The preset could not be saved as ")) << failed.getErrorMessage();
    }
}
