/*
 * Checks how PresetEditKeeper treats preset documents that arrive while a ControlList holds unsent
 * edits. Each case loads base, optionally renames the first control, passes documents to
 * documentArrived in batches, and runs the message loop after each batch. The replace callback
 * records what it gets and loads it into the list. The checks are which documents were replaced,
 * how many questions were asked, and whether the list still has edits. The question comes from the
 * message loop, not from documentArrived: a keeper destroyed before the loop runs asks nothing.
 */
#include "presets/PresetEditKeeper.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScriptedUserDialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    juce::String preset (const char* name, const char* firstControl)
    {
        // Only the preset name and the first control's name vary, so withTheEdit differs from base
        // exactly where renameFirst edits the list.
        return juce::String (R"({"name":")") + name + R"(","controls":[{"id":1,"pageId":1,"name":")" + firstControl
               + R"(","color":"F45C51","type":"Knob"},{"id":2,"pageId":1,"name":"Two","color":"529DEC","type":"Fader"}]})";
    }

    const juce::String base = preset ("Set", "One");
    const juce::String withTheEdit = preset ("Set", "Edited");
    const juce::String other = preset ("Other", "One");
    const juce::String third = preset ("Third", "One");

    // The unsent edit of every case: the first control renamed, as withTheEdit has it.
    void renameFirst (ControlList& list)
    {
        auto record = list[0];
        record.name = "Edited";
        list.setRecord (0, record);
    }

    // Answers from the script; a document may arrive while the question is open,
    // as one can while a modal box runs the message loop.
    struct DialogsWithArrival : public ScriptedUserDialogs
    {
        std::function<void()> whileAsking;

        bool ask (const juce::String& title, const juce::String& text, const juce::String& accept, const juce::String& decline) override
        {
            // The callback is taken out before it runs, so it runs once even if the arrival it
            // makes leads to another question.
            if (whileAsking)
                std::exchange (whileAsking, {})();
            return ScriptedUserDialogs::ask (title, text, accept, decline);
        }
    };

    TEST (PresetEditKeeper, UnsentEditsAreReplacedOnlyWhenNothingIsLostOrTheUserSaysSo)
    {
        struct Case
        {
            const char* what;
            bool edited;
            std::vector<std::vector<juce::String>> batches; // each batch arrives, then the message loop runs
            std::vector<bool> answers;                      // true: "Discard"
            juce::String arrivesWhileAsking;
            std::vector<juce::String> replaced;
            int questions;
            bool editsAfter;
        };

        // In "keep, then the same again, then another" the repeat of other is not asked about but
        // third is, so there are two questions. In "the edits arrive while asking" the answer is
        // Keep editing, yet withTheEdit still replaces the list, as it matches the edited list and
        // nothing is lost.
        const Case cases[] = {
            { "no edits", false, { { other } }, {}, {}, { other }, 0, false },
            { "the same document again", true, { { base }, { base } }, {}, {}, {}, 0, true },
            { "the edits read back", true, { { withTheEdit } }, {}, {}, { withTheEdit }, 0, false },
            { "not a preset", true, { { "not json" } }, {}, {}, { "not json" }, 0, true },
            { "discard", true, { { other } }, { true }, {}, { other }, 1, false },
            { "keep, then the same again, then another", true, { { other }, { other }, { third } }, { false, false }, {}, {}, 2, true },
            { "keep, then the original", true, { { other }, { base } }, { false }, {}, {}, 1, true },
            { "two before the question: the newest", true, { { other, third } }, { true }, {}, { third }, 1, false },
            { "one more while asking: the newest", true, { { other } }, { true }, third, { third }, 1, false },
            { "the edits arrive while asking", true, { { other } }, { false }, withTheEdit, { withTheEdit }, 1, false },
        };

        for (const auto& c : cases)
        {
            ControlList list;
            ASSERT_TRUE (list.load (base));
            if (c.edited)
                renameFirst (list);

            DialogsWithArrival dialogs;
            std::vector<juce::String> replaced;
            // Loading what is replaced makes hasEdits tell whether a replacement took effect: "not
            // json" is passed on, fails to load, and the edits stay.
            PresetEditKeeper keeper (list, dialogs, [&] (const juce::String& text)
            {
                replaced.push_back (text);
                list.load (text);
            });

            for (auto answer : c.answers)
                dialogs.confirmations.push_back (answer);
            // An empty arrivesWhileAsking means nothing arrives during the question.
            if (c.arrivesWhileAsking.isNotEmpty())
                dialogs.whileAsking = [&] { keeper.documentArrived (c.arrivesWhileAsking); };

            for (const auto& batch : c.batches)
            {
                for (const auto& document : batch)
                    keeper.documentArrived (document);
                // Documents within one batch all arrive before the loop runs, so two of them give
                // one question, about the newest.
                MessagePump::runFor (20);
            }

            EXPECT_EQ (replaced, c.replaced) << c.what;
            EXPECT_EQ ((int) dialogs.asked.size(), c.questions) << c.what;
            for (const auto& question : dialogs.asked)
            {
                EXPECT_EQ (question.kind, "ask") << c.what;
                EXPECT_EQ (question.text, PresetEditKeeper::questionText) << c.what;
                EXPECT_EQ (question.buttons, juce::StringArray ({ "Discard", "Keep editing" })) << c.what;
            }
            // In every case the question has been answered by the end.
            EXPECT_FALSE (keeper.isQuestionPending()) << c.what;
            EXPECT_EQ (list.hasEdits(), c.editsAfter) << c.what;
        }
    }

    TEST (PresetEditKeeper, AQuestionNotYetAskedDiesWithTheKeeper)
    {
        ControlList list;
        ASSERT_TRUE (list.load (base));
        renameFirst (list);
        ScriptedUserDialogs dialogs;
        {
            PresetEditKeeper keeper (list, dialogs, [] (const juce::String&) {});
            keeper.documentArrived (other);
            EXPECT_TRUE (keeper.isQuestionPending());
        }
        MessagePump::runFor (20);
        EXPECT_TRUE (dialogs.asked.empty());
    }
}
