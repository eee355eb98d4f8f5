/*
 * Drives the MIDI monitor's "Export..." button through real clicks in a headless window, with
 * ScriptedUserDialogs answering the save, confirm and message questions. Messages go into the
 * monitor's MIDI view, and filters may hide some of them. The chosen name then decides whether the
 * shown rows are written as a MIDI file, raw SysEx or a text table. The tests check which
 * questions were asked in order, the exact message told, and what lies on disk afterwards.
 */
#include "monitoring/MidiMonitorExport.h"
#include "monitoring/MidiMonitorView.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MonitorLines.h"
#include "tests/support/ScriptedUserDialogs.h"

#include <gtest/gtest.h>

// "Export..." on the MIDI tab: the file chosen, the shown rows written in the
// format its name gives, and the user told, all through real clicks.
namespace
{
    // The monitor is sized before it goes into the HeadlessWindow, so its toolbar and children are
    // laid out before the first click.
    struct MidiExportView : public ::testing::Test
    {
        ScriptedUserDialogs dialogs;
        MidiMonitorView monitor { &dialogs };
        std::unique_ptr<HeadlessWindow> window;
        juce::File folder = juce::File::createTempFile ("midi-export-view");

        MidiExportView()
        {
            EXPECT_TRUE (folder.createDirectory().wasOk());
            monitor.setSize (784, 420);
            window = std::make_unique<HeadlessWindow> (monitor);
        }

        ~MidiExportView() override
        {
            // The window is destroyed before the folder is removed.
            window.reset();
            folder.deleteRecursively();
        }

        // Looks a button up by component ID and records a failure when none is found.
        juce::Button& button (const juce::String& id)
        {
            auto* found = dynamic_cast<juce::Button*> (monitor.findChildWithID (id));
            EXPECT_NE (found, nullptr) << id;
            return *found;
        }

        // A real click on "Export...", then until the outcome (or nothing more) was asked.
        void clickExport()
        {
            // Counts the questions before the click, so the wait below stops at the first new one.
            const auto askedBefore = dialogs.asked.size();
            window->click (button ("midi-export"));
            // The click is handled through the message loop, so the loop is pumped until a new
            // question appears or the time limit passes. It can return after the save question,
            // before any message that follows it.
            MessagePump::runUntil ([&] { return dialogs.asked.size() > askedBefore; }, 2000);
        }

        // The kinds of every question in order, joined by spaces, such as "save confirm message".
        juce::String asked() const
        {
            juce::StringArray kinds;
            for (const auto& question : dialogs.asked)
                kinds.add (question.kind);
            return kinds.joinIntoString (" ");
        }

        juce::String hexOf (const juce::File& file) const
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            // Lowercase bytes separated by single spaces, as in "f0 7d 01 f7".
            return juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 1);
        }
    };

    TEST_F (MidiExportView, TheButtonSitsOnTheToolbar)
    {
        const auto bounds = button ("midi-export").getBounds();
        EXPECT_EQ (button ("midi-export").getButtonText(), "Export...");
        EXPECT_FALSE (bounds.isEmpty());
        EXPECT_LE (bounds.getBottom(), MidiMonitorView::toolbarHeight);
        EXPECT_LE (bounds.getRight(), monitor.getWidth());
        // Only the MIDI view itself may overlap the button; every other child must stay clear of
        // it.
        for (auto* other : monitor.getChildren())
            if (other != &button ("midi-export") && other != &monitor.getMidiView())
            {
                EXPECT_FALSE (other->getBounds().intersects (bounds)) << other->getComponentID();
            }
    }

    // Only what the filters leave shown goes into the file, whose format the name gives.
    TEST_F (MidiExportView, WritesTheShownRowsInTheChosenFormat)
    {
        // A note on port 0, a SysEx on port 1, a short SysEx on port 0 and a single status byte on
        // port 0.
        monitor.getMidiView().addMessages (MonitorLines::batch ({
            { 10, 0, { 0x90, 0x3C, 0x64 } },
            { 11, 1, { 0xF0, 0x00, 0x22, 0x51, 0x10, 0x01, 0x05, 0xF7 } },
            { 12, 0, { 0xF0, 0x7D, 0x01, 0xF7 } },
            { 13, 0, { 0xF8 } },
        }));
        window->click (button ("midi-port-2")); // hides the port-2 SysEx
        // The port filter leaves three rows, and the export cases depend on that count.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return monitor.getMidiView().getShownRows().size() == 3; }, 2000));

        // For each chosen name: the file expected on disk, the question kinds joined as by
        // asked(), the message's start before the path, the exact bytes if checked, and the text
        // line count, header included.
        struct Case { const char* chosen; const char* written; const char* asked; const char* told; const char* hex; int lines; };
        // .syx writes only the shown SysEx that survives the filter, and matching the extension
        // ignores case. The text file is a header plus the three rows. A name with an extension
        // the view does not know keeps it and gets .mid appended. The last "take" finds take.mid
        // from the earlier case, so a confirm question comes before the write.
        const Case cases[] = {
            { "dump.syx", "dump.syx", "save message", "1 SysEx message exported to ", "f0 7d 01 f7", 0 },
            { "rows.TXT", "rows.TXT", "save message", "3 rows exported to ", nullptr, 4 },
            { "take.mid", "take.mid", "save message", "3 messages exported to ", nullptr, 0 },
            { "v1.2", "v1.2.mid", "save message", "3 messages exported to ", nullptr, 0 }, // an unknown extension stays
            // No extension: a MIDI file, and one already there is replaced only when the user says so.
            { "new", "new.mid", "save message", "3 messages exported to ", nullptr, 0 },
            { "take", "take.mid", "save confirm message", "3 messages exported to ", nullptr, 0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.chosen);
            dialogs.asked.clear();
            // Any confirm question asked in this round is answered yes.
            dialogs.confirmations = { true };
            dialogs.filesToSave.push_back (folder.getChildFile (c.chosen));

            clickExport();

            const auto written = folder.getChildFile (c.written);
            ASSERT_EQ (asked(), c.asked);
            EXPECT_EQ (dialogs.asked[0].text, "*.mid;*.syx;*.txt");
            EXPECT_EQ (dialogs.asked[0].suggestion.getFileName(), "MIDI messages.mid");
            // The whole message is the count text, the full path and a closing period, and nothing
            // else was told.
            EXPECT_EQ (dialogs.messages(), juce::StringArray (c.told + written.getFullPathName() + "."));
            ASSERT_TRUE (written.existsAsFile());
            if (c.hex != nullptr)
            {
                EXPECT_EQ (hexOf (written), c.hex);
            }
            if (c.lines > 0)
            {
                juce::StringArray lines;
                lines.addLines (written.loadFileAsString().trimEnd());
                EXPECT_EQ (lines.size(), c.lines);
                EXPECT_EQ (lines[0], "Time\tPort\tMessage\tChannel\tData");
                // The bytes of the SysEx on the hidden port must not appear in the text export.
                EXPECT_FALSE (written.loadFileAsString().contains ("10 01 05")) << "a hidden row was written";
            }
            if (written.hasFileExtension (".mid"))
            {
                // A MIDI file begins with the standard "MThd" header chunk.
                EXPECT_TRUE (hexOf (written).startsWith ("4d 54 68 64")) << "MThd";
            }
        }
    }

    // Every way it can end without a file written, and what the user hears.
    TEST_F (MidiExportView, SaysWhyNothingWasWritten)
    {
        // Longer than the monitor stores, so the view holds this SysEx cut short, and it cannot be
        // written whole.
        std::vector<juce::uint8> longSysEx (MusicalMessageBatch::maxStoredBytes + 100, 0x22);
        longSysEx.front() = 0xF0;
        longSysEx.back() = 0xF7;

        struct Case
        {
            const char* what;
            std::vector<MonitorLines::Message> messages;
            // Each case fills the table, queues the chooser's answer, and says what must be asked,
            // told and left on disk.
            const char* chosen;       // nullptr: the chooser is cancelled
            bool existsAlready;       // a file of the name written is there
            bool replace;             // the answer when asked about it
            const char* asked;
            const char* told;         // how the message begins
            const char* alsoTold;     // and something it says besides
        };
        // An empty table is reported before any save question. A cancel asks only save. A path
        // into a folder that does not exist fails and says the file was left alone. A .syx export
        // whose only SysEx was cut short fails and keeps the old file. Declining the replace
        // question ends the export silently.
        const Case cases[] = {
            { "empty table", {}, "x.mid", false, false, "message", "The table shows no messages", "nothing to export" },
            { "cancelled", { { 1, 0, { 0xF8 } } }, nullptr, false, false, "save", nullptr, nullptr },
            { "a folder that does not exist", { { 1, 0, { 0xF8 } } }, "missing/x.mid", false, false, "save message",
              "The messages could not be exported to ", "The file was left as it was." },
            { "no whole SysEx", { { 1, 0, { 0xF8 } }, { 2, 0, longSysEx } }, "x.syx", true, false, "save message",
              "The messages could not be exported to ", "1 SysEx message was left out: the monitor kept only the first 256 bytes of it." },
            { "name without extension, the .mid kept", { { 1, 0, { 0xF8 } } }, "x", true, false, "save confirm", nullptr, nullptr },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            monitor.getMidiView().clear();
            monitor.getMidiView().addMessages (MonitorLines::batch (c.messages));
            dialogs.asked.clear();
            // Clearing matters because the empty-table case queues a file that is never asked for.
            // Without the clear, the next case's chooser would return it instead of cancelling.
            dialogs.filesToSave.clear();
            dialogs.confirmations = { c.replace };

            juce::File target;
            if (c.chosen != nullptr)
            {
                target = folder.getChildFile (c.chosen);
                dialogs.filesToSave.push_back (target);
                // Mirrors the view's naming rule: a known extension stays, anything else gets .mid
                // added, so `written` is the path the view would use.
                const auto written = MidiMonitorExport::formatOf (target).has_value() ? target : target.withFileExtension (".mid");
                if (c.existsAlready)
                {
                    ASSERT_TRUE (written.replaceWithText ("the old file"));
                }
                else
                {
                    EXPECT_FALSE (written.exists());
                }
                target = written;
            }

            clickExport();
            // clickExport stops at the first new question, so the loop runs a little longer to
            // catch a message that follows the save or confirm.
            MessagePump::runFor (20);

            EXPECT_EQ (asked(), c.asked);
            const auto messages = dialogs.messages();
            if (c.told == nullptr)
            {
                EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("|");
            }
            else
            {
                ASSERT_EQ (messages.size(), 1);
                EXPECT_TRUE (messages[0].startsWith (c.told)) << messages[0];
                EXPECT_TRUE (messages[0].contains (c.alsoTold)) << messages[0];
                // Only failure messages are checked for the target's full path.
                if (juce::String (c.told).contains ("could not"))
                {
                    EXPECT_TRUE (messages[0].contains (target.getFullPathName())) << messages[0];
                }
            }
            // A file that was already there must still hold its old text; otherwise no file may
            // have been created.
            if (c.existsAlready)
            {
                EXPECT_EQ (target.loadFileAsString(), "the old file");
            }
            else if (target != juce::File())
            {
                EXPECT_FALSE (target.exists());
            }
            // A failed export into a missing folder must not create that folder.
            EXPECT_FALSE (folder.getChildFile ("missing").exists());
        }
    }

    // What the MIDI and SysEx files left out is said beside where the rest went.
    TEST_F (MidiExportView, TellsWhatWasLeftOut)
    {
        // 1000 bytes is more than the monitor keeps. The notes in the cases report it was cut to
        // 256, so both SysEx copies, one per port, are held cut short.
        std::vector<juce::uint8> longSysEx (1000, 0x22);
        longSysEx.front() = 0xF0;
        longSysEx.back() = 0xF7;
        monitor.getMidiView().addMessages (MonitorLines::batch ({
            { 1, 0, { 0x90, 0x3C, 0x64 } },
            { 2, 0, longSysEx },
            { 3, 1, longSysEx },
            { 4, 0, { 0xF0, 0x7D, 0xF7 } },
        }));

        struct Case { const char* chosen; const char* told; };
        // No filter is set, so all four rows are shown. The MIDI file gets the note and the short
        // SysEx, and the .syx gets only the short SysEx; both say the two cut-short SysEx were
        // left out. The text export writes all four rows and leaves nothing out.
        const Case cases[] = {
            { "all.mid", "2 messages exported to {}. 2 SysEx messages were left out: the monitor kept only the first 256 bytes of each." },
            { "all.syx", "1 SysEx message exported to {}. 2 SysEx messages were left out: the monitor kept only the first 256 bytes of each." },
            { "all.txt", "4 rows exported to {}." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.chosen);
            dialogs.asked.clear();
            const auto file = folder.getChildFile (c.chosen);
            dialogs.filesToSave.push_back (file);

            clickExport();

            // "{}" in the expected text stands for the full path of the written file.
            EXPECT_EQ (dialogs.messages(), juce::StringArray (juce::String (c.told).replace ("{}", file.getFullPathName())));
        }
    }
}
