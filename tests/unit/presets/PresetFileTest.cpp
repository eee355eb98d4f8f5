/*
 * Tests OpenedPresetFile on its own and inside MainComponent. PresetFileCommands calls open and
 * save directly. A refused file gives a reason and leaves the open file, its edits and its undo
 * history as they were, and save changes only the edited bytes of the file's own text.
 * PresetFileInTheApp drives the preset tab through a headless window against the virtual
 * controller, with file choices and answers queued in platform.dialogs beforehand. FileFolder
 * gives both fixtures a temporary folder whose files are written byte for byte.
 */
#include "app/MainComponent.h"
#include "device/SafeJson.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "presets/OpenedPresetFile.h"
#include "tests/support/DiskThatFills.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

namespace
{
    // Written the way a person or another tool might: spaces, an escape,
    // keys in an odd order and members the app knows nothing of.
    const juce::String handWritten = juce::String::fromUTF8 (
        "{ \"name\" : \"Live Set\",\n"
        "  \"controls\" : [\n"
        "    { \"type\":\"Knob\", \"id\":1, \"pageId\":1, \"name\":\"Cutoff\", \"color\":\"F45C51\", \"curve\": 1.50 },\n"
        "    { \"id\":2, \"pageId\":1, \"name\":\"Gr\\u00f6\\u00dfe\", \"color\":\"529DEC\", \"type\":\"Fader\" }\n"
        "  ],\n"
        "  \"tempo\" : 120.0e0 }\n");

    // One control, named Room and coloured 03A598, under the preset name Studio; it serves as a
    // second file and as the controller's preset.
    const juce::String otherPreset =
        R"({"name":"Studio","controls":[{"id":1,"pageId":1,"name":"Room","color":"03A598","type":"Knob"}]})";

    // Raw bytes decoded as UTF-8, so a comparison sees the file exactly, escapes and line endings
    // included.
    juce::String bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    }

    struct FileFolder
    {
        // Declared before folder, which is initialised from it, because members are built in
        // declaration order.
        juce::TemporaryFile folderName;
        juce::File folder { folderName.getFile() };

        FileFolder()  { folder.createDirectory(); }
        ~FileFolder() { folder.deleteRecursively(); }

        juce::File write (const juce::String& name, const juce::String& text)
        {
            // Empty text deletes any old file and creates it again, giving a file of zero bytes.
            auto file = folder.getChildFile (name);
            // Byte for byte: replaceWithText would make every line end CR LF.
            EXPECT_TRUE (text.isEmpty() ? file.deleteFile() && file.create().wasOk() : file.replaceWithText (text, false, false, nullptr));
            return file;
        }
    };

    // The file's commands alone: no view, no dialog, no controller.
    struct PresetFileCommands : public ::testing::Test, public FileFolder
    {
        OpenedPresetFile opened;

        // A removed control shows as "(removed)" in its place, so a removal keeps the list's
        // length and order.
        juce::StringArray names() const
        {
            juce::StringArray found;
            for (const auto& record : opened.getControls().getRecords())
                found.add (record.present ? record.name : "(removed)");
            return found;
        }
    };

    // A refused file says why; the file open before, with its unsaved edit, stays as it was.
    TEST_F (PresetFileCommands, RefusedFilesSayWhyAndChangeNothing)
    {
        const auto good = write ("Live Set.qpr", handWritten);
        ASSERT_TRUE (opened.open (good).wasOk());
        // Page 0, slot 0: the first control, Cutoff, is renamed.
        opened.getEdits().save (0, 0, "Edited", "F45C51");
        ASSERT_TRUE (opened.hasUnsavedEdits());
        const auto before = names();

        // The pad alone is maximumPresetBytes long, so the JSON around it puts the file over the
        // limit.
        write ("big.qpr", "{\"controls\":[],\"pad\":\"" + juce::String::repeatedString ("x", (int) PresetTransfers::maximumPresetBytes) + "\"}");

        struct Case { const char* name; juce::File file; const char* reason; };
        // The reasons fall into four kinds: unreadable; over the limit; text that is not JSON,
        // including a file cut after 60 characters; and JSON without a controls array, meaning an
        // empty file, a top-level array, no controls key, or controls as an object. A second value
        // after the preset is refused as not one document the edits can be written into.
        const Case cases[] = {
            { "missing", folder.getChildFile ("gone.qpr"), "it could not be read." },
            { "a folder", folder, "it could not be read." },
            { "over the limit", folder.getChildFile ("big.qpr"), "it is larger than 1 MiB, more than the controller takes." },
            { "not JSON", write ("text.qpr", "name = Live Set"), "it is not a preset (its text is not JSON)." },
            { "cut short", write ("cut.qpr", handWritten.substring (0, 60)), "it is not a preset (its text is not JSON)." },
            { "empty", write ("empty.qpr", {}), "it is not a preset (it has no list of controls)." },
            { "an array", write ("array.qpr", "[{\"controls\":[]}]"), "it is not a preset (it has no list of controls)." },
            { "no controls", write ("snap.qpr", "{\"name\":\"Set\",\"snapshots\":[]}"), "it is not a preset (it has no list of controls)." },
            { "controls not a list", write ("obj.qpr", "{\"controls\":{\"id\":1}}"), "it is not a preset (it has no list of controls)." },
            { "more after it", write ("two.qpr", otherPreset + " {}"), "its text is not one JSON document the app can write edits into." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto result = opened.open (c.file);
            ASSERT_TRUE (result.failed());
            // Each message names the refused file, not the one still open.
            EXPECT_EQ (result.getErrorMessage(), "The file " + c.file.getFileName() + " was not opened: " + c.reason);
            EXPECT_EQ (opened.getFile(), good);
            EXPECT_EQ (names(), before);
            // The refusal comes before anything of the open file is dropped, so its edit and its
            // undo history survive every case.
            EXPECT_TRUE (opened.hasUnsavedEdits());
            EXPECT_TRUE (opened.getEdits().getHistory().canUndo());
        }
    }

    // Save writes the edits into the file's own text and nothing else, and the
    // file opened again shows them.
    TEST_F (PresetFileCommands, SaveChangesOnlyTheEditedBytes)
    {
        const auto file = write ("Live Set.qpr", handWritten);
        ASSERT_TRUE (opened.open (file).wasOk());
        EXPECT_FALSE (opened.hasUnsavedEdits());

        opened.getEdits().save (0, 0, "Lead", "F45C51");
        ASSERT_TRUE (opened.hasUnsavedEdits());
        EXPECT_EQ (bytesOf (file), handWritten) << "nothing is written before Save";

        ASSERT_TRUE (opened.save().wasOk());

        EXPECT_EQ (bytesOf (file), handWritten.replace ("\"Cutoff\", \"color\":\"F45C51\"", "\"Lead\", \"color\":\"F45C51\""));
        EXPECT_FALSE (opened.hasUnsavedEdits());
        EXPECT_FALSE (opened.getEdits().getHistory().canUndo()) << "the history starts again from the saved file";

        // A fresh object reads the saved file, decoding the escaped name to Größe.
        OpenedPresetFile again;
        ASSERT_TRUE (again.open (file).wasOk());
        EXPECT_EQ (again.getControls()[0].name, "Lead");
        EXPECT_EQ (again.getControls()[1].name, juce::String::fromUTF8 ("Größe"));
    }

    TEST_F (PresetFileCommands, AFailedSaveKeepsTheFileAndTheEdits)
    {
        const auto file = write ("Live Set.qpr", handWritten);
        ASSERT_TRUE (opened.open (file).wasOk());
        // Page 0, slot 1 is the second control (id 2, pageId 1), so names() gives Cutoff and
        // (removed).
        opened.getEdits().remove (0, 1);

        juce::Result saved = juce::Result::ok();
        {
            // The save runs while a DiskThatFills is in scope; the scope ends before the checks.
            DiskThatFills full (16);
            saved = opened.save();
        }

        ASSERT_TRUE (saved.failed());
        EXPECT_TRUE (saved.getErrorMessage().startsWith ("The preset could not be saved as " + file.getFullPathName()))
            << saved.getErrorMessage();
        // The failed save leaves the file's bytes as they were, not partly written.
        EXPECT_EQ (bytesOf (file), handWritten);
        EXPECT_TRUE (opened.hasUnsavedEdits());
        EXPECT_EQ (names(), juce::StringArray ({ "Cutoff", "(removed)" }));
        EXPECT_TRUE (opened.getEdits().getHistory().canUndo());
    }

    // The main component against the virtual controller, with the file's
    // dialogs answered by the test; uploads run without their window.
    struct PresetFileInTheApp : public ::testing::Test, public FileFolder
    {
        VirtualController controller;
        VirtualMidiPortSystem ports;
        // Built after ports, which it is given.
        TestPlatform platform { ports };
        std::unique_ptr<MainComponent> main;
        std::unique_ptr<HeadlessWindow> window;
        juce::File liveSet;

        void SetUp() override
        {
            liveSet = write ("Live Set.qpr", handWritten);
            main = std::make_unique<MainComponent> (platform);
            // Non-ASCII text is sent as UTF-8 bytes, not as escapes, so Größe needs no translation
            // in the checks.
            main->getSession().getMidi().setTextEncoding (Midi::TextEncoding::rawUtf8);
            // With polling stopped, the connection changes only when a test calls poll.
            main->getSession().stopPolling();
            main->getPresetTransfers().showUploadWindow = false;
            main->getTabs().setCurrentTabIndex (MainComponent::presetTab);
            window = std::make_unique<HeadlessWindow> (*main);
            // Lets messages posted during construction and the tab change run before a test
            // starts.
            MessagePump::runFor (20);
        }

        void TearDown() override
        {
            // The window was made from main, so it goes first; the ports are unplugged only once
            // the component is gone.
            window.reset();
            main.reset();
            ports.unplug();
            MessagePump::runFor (10);
        }

        PresetView& view() { return main->getPresetView(); }
        OpenedPresetFile& file() { return main->getPresetFile(); }

        void connect()
        {
            ports.plugIn (controller);
            // poll finds the plugged-in controller; settle then waits for the preset to be read,
            // which the non-empty control list confirms.
            main->getSession().poll();
            settle();
            ASSERT_GT (main->getSession().getControlList().size(), 0);
            // Later checks see only what the test itself sends.
            controller.clearReceived();
        }

        void settle()
        {
            // Waits up to 10 s for uploads to end and 5 s for the controller to go idle, then 30
            // ms for any messages they posted.
            ASSERT_TRUE (MessagePump::runUntil ([&] { return ! main->getPresetTransfers().isUploading(); }, 10000));
            ASSERT_TRUE (controller.waitUntilIdle (5000));
            MessagePump::runFor (30);
        }

        void open (const juce::File& chosen)
        {
            // The chooser takes the queued file; with none queued it acts as cancelled.
            platform.dialogs.filesToOpen.push_back (chosen);
            window->click (view().openFileButton);
            MessagePump::runFor (10);
        }

        juce::StringArray tileNames()
        {
            juce::StringArray names;
            for (int i = 0; i < view().getNumTiles(); ++i)
                names.add (view().getTile (i)->getControlName());
            return names;
        }

        // One entry per dialog shown, kind then title, such as "open Open preset file...".
        juce::StringArray askedKinds() const
        {
            juce::StringArray kinds;
            for (const auto& q : platform.dialogs.asked)
                kinds.add (q.kind + " " + q.title);
            return kinds;
        }
    };

    // Without a controller the file's preset is shown and edited like the
    // controller's, and nothing is sent anywhere.
    TEST_F (PresetFileInTheApp, OpensAFileWithoutTheControllerAndEditsItWithUndo)
    {
        // Before any file is opened, the source is the controller and there is no button to go
        // back to it.
        EXPECT_EQ (view().getSourceText(), "Controller");
        EXPECT_FALSE (view().controllerButton.isVisible());

        open (liveSet);

        EXPECT_EQ (askedKinds(), juce::StringArray ({ "open Open preset file..." }));
        EXPECT_EQ (view().getSourceText(), "File: Live Set.qpr");
        EXPECT_TRUE (view().controllerButton.isShowing());
        EXPECT_TRUE (view().saveFileButton.isShowing());
        EXPECT_FALSE (view().saveFileButton.isEnabled()) << "nothing to save yet";
        EXPECT_EQ (tileNames(), juce::StringArray (juce::String ("Cutoff"), juce::String::fromUTF8 ("Größe")));
        EXPECT_EQ (main->getSession().getControlList().size(), 0) << "the controller's list is not touched";

        // Renames page 0, slot 0 to Lead through the view's save callback.
        view().onSaveRequested (0, 0, "Lead", "F45C51");
        EXPECT_EQ (tileNames(), juce::StringArray (juce::String ("Lead"), juce::String::fromUTF8 ("Größe")));
        EXPECT_TRUE (view().saveFileButton.isEnabled());
        EXPECT_TRUE (view().getUndoButtons().getUndoButton().isEnabled());

        window->pressKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
        EXPECT_EQ (tileNames()[0], "Cutoff");
        // Undoing back to the opened state counts as no unsaved edits, and redo brings the edit
        // back.
        EXPECT_FALSE (file().hasUnsavedEdits());
        window->pressKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));
        EXPECT_EQ (tileNames()[0], "Lead");

        window->click (view().saveFileButton);
        // read parses the file from disk, so this checks what Save wrote.
        EXPECT_EQ (OpenedPresetFile::read (liveSet).document["controls"][0]["name"].toString(), "Lead");
        EXPECT_FALSE (view().saveFileButton.isEnabled());
        EXPECT_EQ (platform.dialogs.messages(), juce::StringArray()) << "a save that worked says nothing";
        EXPECT_TRUE (controller.getReceivedControlMessages().isEmpty());
    }

    TEST_F (PresetFileInTheApp, ARefusedFileIsToldAndTheShownPresetStays)
    {
        open (liveSet);
        view().onSaveRequested (0, 0, "Lead", "F45C51");
        const auto broken = write ("broken.qpr", "{\"name\":");

        // The broken file is chosen while the Lead edit is unsaved.
        open (broken);

        // The refusal is reported as a message and nothing else is asked, because the file is read
        // and refused before any question about the edits.
        EXPECT_EQ (platform.dialogs.messages(),
                   juce::StringArray ({ "The file broken.qpr was not opened: it is not a preset (its text is not JSON)." }));
        EXPECT_EQ (askedKinds().joinIntoString ("|"), "open Open preset file...|open Open preset file...|message Open preset file")
            << "no question about the edits for a file that is not opened";
        EXPECT_EQ (view().getSourceText(), "File: Live Set.qpr");
        EXPECT_EQ (tileNames()[0], "Lead");
    }

    // What happens to unsaved edits of the file when something would replace
    // them: asked only when there are some; "Keep editing" changes nothing.
    TEST_F (PresetFileInTheApp, UnsavedEditsAreAskedAboutBeforeTheyGo)
    {
        const auto studio = write ("Studio.qpr", otherPreset);
        // Three ways to let go of the file: open another, go back to the controller, or quit.
        enum class Action { openAnother, backToController, quit };

        struct Case
        {
            const char* name;
            Action action;
            bool edited;
            std::vector<bool> answers;   // true: "Discard"
            const char* questionTitle;   // empty: none asked
            const char* shownAfter;
            bool letGo;                  // the file was replaced, closed, or the app may quit
        };

        const Case cases[] = {
            { "another file, no edits", Action::openAnother, false, {}, "", "File: Studio.qpr", true },
            { "another file, discard", Action::openAnother, true, { true }, "Unsaved edits", "File: Studio.qpr", true },
            { "another file, keep editing", Action::openAnother, true, { false }, "Unsaved edits", "File: Live Set.qpr", false },
            { "back, no edits", Action::backToController, false, {}, "", "Controller", true },
            { "back, discard", Action::backToController, true, { true }, "Unsaved edits", "Controller", true },
            { "back, keep editing", Action::backToController, true, { false }, "Unsaved edits", "File: Live Set.qpr", false },
            { "quit, no edits", Action::quit, false, {}, "", "File: Live Set.qpr", true },
            { "quit, discard", Action::quit, true, { true }, "Quit", "File: Live Set.qpr", true },
            { "quit, keep editing", Action::quit, true, { false }, "Quit", "File: Live Set.qpr", false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Each case starts from a fresh main component and window.
            TearDown();
            SetUp();
            open (liveSet);
            if (c.edited)
                view().onSaveRequested (0, 0, "Lead", "F45C51");
            // Only dialogs raised by the action itself are counted.
            platform.dialogs.asked.clear();
            platform.dialogs.confirmations.assign (c.answers.begin(), c.answers.end());

            bool letGo = false;
            switch (c.action)
            {
                // letGo is measured per action: the open file is now Studio, no file is open, or
                // mayQuit returns true.
                case Action::openAnother:      open (studio); letGo = file().getFile() == studio; break;
                case Action::backToController: window->click (view().controllerButton); letGo = ! file().isOpen(); break;
                case Action::quit:             letGo = main->mayQuit(); break;
            }

            // Only questions count; the file chooser of openAnother is a dialog of kind open.
            juce::StringArray questions;
            for (const auto& q : platform.dialogs.asked)
                if (q.kind == "ask")
                    questions.add (q.title + ": " + q.buttons.joinIntoString ("/"));
            // Quitting asks under the title Quit and the other two actions under Unsaved edits;
            // with no edits nothing is asked.
            EXPECT_EQ (questions, juce::String (c.questionTitle).isEmpty() ? juce::StringArray()
                                                                           : juce::StringArray (juce::String (c.questionTitle) + ": Discard/Keep editing"));
            // Quitting never changes what is shown, whatever the answer.
            EXPECT_EQ (view().getSourceText(), c.shownAfter);
            EXPECT_EQ (letGo, c.letGo);
            if (c.edited && ! c.letGo)
            {
                EXPECT_EQ (tileNames()[0], "Lead") << "the edits are still there";
            }
            EXPECT_EQ (bytesOf (liveSet), handWritten) << "nothing is saved without Save";
        }
    }

    // "Send to controller" sends the file's preset, edits written in, and
    // "Save file" leaves a file the controller takes as it is.
    TEST_F (PresetFileInTheApp, TheFilesPresetGoesToTheControllerAndTheSavedFileIsOneItTakes)
    {
        // The controller holds Studio before connecting, so the send below is compared with that
        // preset.
        ASSERT_TRUE (controller.getState().setPresetDocument (otherPreset));
        connect();
        open (liveSet);
        view().onSaveRequested (0, 0, "Lead", "F45C51");
        ASSERT_TRUE (view().sendButton.isEnabled());

        // What the file changes on the controller's preset is shown first; declining sends nothing.
        const auto question = juce::String::fromUTF8 ("Sending Live Set.qpr changes these controls of the controller's preset:\n\n"
                                                      "1-01 renamed \"Room\" to \"Lead\" and recoloured from 03A598 to F45C51\n"
                                                      "1-02 added \"Gr\xc3\xb6\xc3\x9f" "e\"\n\nSend it?");
        // The first pass declines, so the controller keeps Studio; the second accepts, so it holds
        // Live Set. The question lists each change against the controller's preset: the first
        // control renamed and recoloured from Room to Lead, and Größe added as a second control.
        for (const bool accept : { false, true })
        {
            platform.dialogs.asked.clear();
            platform.dialogs.confirmations.push_back (accept);
            window->click (view().sendButton);
            settle();
            ASSERT_EQ (platform.dialogs.asked.size(), 1u);
            EXPECT_EQ (platform.dialogs.asked[0].kind, "confirm");
            EXPECT_EQ (platform.dialogs.asked[0].text, question);
            EXPECT_EQ (controller.getState().getPresetName(), accept ? "Live Set" : "Studio");
        }
        EXPECT_EQ (controller.getState().getPresetName(), "Live Set");
        juce::var held;
        ASSERT_TRUE (SafeJson::parse (controller.getState().getPresetDocument(), held).wasOk());
        EXPECT_EQ (held["controls"][0]["name"].toString(), "Lead");
        // The file's tempo member, unknown to the app, reaches the controller.
        EXPECT_EQ (held["tempo"], juce::var (120.0));
        EXPECT_TRUE (file().hasUnsavedEdits()) << "sending is not saving";
        EXPECT_EQ (view().getSourceText(), "File: Live Set.qpr") << "the file stays shown";

        // A second edit, then Save, so the file on disk holds Lead 2 in 529DEC.
        view().onSaveRequested (0, 0, "Lead 2", "529DEC");
        window->click (view().saveFileButton);
        ASSERT_FALSE (file().hasUnsavedEdits());
        // The controller goes back to Studio, so what follows can only come from the saved file.
        ASSERT_TRUE (controller.getState().setPresetDocument (otherPreset));

        // uploadFile sends the file as it is, without the view; the controller taking it shows
        // that the saved text is a preset it accepts.
        ASSERT_TRUE (main->getPresetTransfers().uploadFile (liveSet).wasOk());
        settle();
        ASSERT_TRUE (SafeJson::parse (controller.getState().getPresetDocument(), held).wasOk());
        EXPECT_EQ (held["name"].toString(), "Live Set");
        EXPECT_EQ (held["controls"][0]["name"].toString(), "Lead 2");
        EXPECT_EQ (held["controls"][0]["color"].toString(), "529DEC");
        EXPECT_EQ (held["controls"][1]["name"].toString(), juce::String::fromUTF8 ("Größe"));
    }

    TEST_F (PresetFileInTheApp, SendingTheFilesPresetNeedsTheController)
    {
        open (liveSet);
        // Unlike the controller's preset, a file's preset enables Send with no edits; the click
        // then asks for the controller.
        ASSERT_TRUE (view().sendButton.isEnabled()) << "a file's preset can always be sent";
        window->click (view().sendButton);
        EXPECT_EQ (platform.dialogs.messages(), juce::StringArray ({ "Connect the controller first." }));
        EXPECT_TRUE (controller.getReceivedControlMessages().isEmpty());
    }
}
