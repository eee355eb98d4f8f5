/*
 * Tests the text field inside FieldPanel, a small panel holding the field and a Save button whose
 * handlers log into events. The log shows both the field's change reports and what the button saw,
 * in order. Painted snapshots check the rule under the value, the caption band and that nothing
 * else is drawn. Clicks, keys and the message pump check editing, committing on Return, Tab or
 * focus loss, restoring on Escape, and keyboard traversal. Many steps settle only after
 * MessagePump::runFor lets posted messages run.
 */
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"
#include "widgets/ActionButton.h"
#include "widgets/TextInput.h"

#include <gtest/gtest.h>

namespace
{
    // Expected window background; pixelsNotOf counts any pixel that differs from it as ink.
    const juce::Colour background { 0xFF323E44 };

    // An editor panel in miniature: one field and a button whose handler reads the field.
    struct FieldPanel : public juce::Component
    {
        TextInput field;
        ActionButton save { "Save" };
        juce::StringArray events;

        // "Old" is set with dontSendNotification before onTextChange is assigned, so it is never
        // logged.
        explicit FieldPanel (bool editable = true) : field ("Control name", editable)
        {
            addAndMakeVisible (field);
            addAndMakeVisible (save);
            field.setText ("Old", juce::dontSendNotification);
            // The field logs its new text on each change, and the button logs what the field holds
            // at click time, which shows whether a commit came first.
            field.onTextChange = [this] { events.add ("change to " + field.getText()); };
            save.onClick = [this] { events.add ("click sees " + field.getText()); };
            setSize (300, 120);
        }

        void resized() override
        {
            field.setBounds (8, 8, 184, 55);
            // The button lies below the field, which ends at y 63, so clicking it is a press
            // outside the editor.
            save.setBounds (180, 80, 104, 24);
        }
    };

    juce::Image paintOf (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    // Counts the pixels in area whose ARGB differs from colour; 0 means the area is exactly that
    // colour.
    int pixelsNotOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getARGB() != colour.getARGB())
                    ++count;
        return count;
    }

    TEST (TextInput, EditableAndReadOnlyDifferInRuleEditorAndFocus)
    {
        for (const bool editable : { true, false })
        {
            SCOPED_TRACE (editable ? "editable" : "read-only");
            FieldPanel panel (editable);
            HeadlessWindow window (panel);

            EXPECT_EQ (panel.field.getWantsKeyboardFocus(), editable);
            // An 8-px border at the top and none elsewhere.
            EXPECT_EQ (panel.field.getBorderSize(), juce::BorderSize<int> (8, 0, 0, 0));

            const auto image = paintOf (panel.field);
            const juce::Rectangle<int> rule (0, TextInput::ruleY, 184, 1);
            // An editable field draws the rule across all 184 px in ruleColour; a read-only one
            // has no pixel of that row in ruleColour.
            EXPECT_EQ (pixelsNotOf (image, rule, juce::Colour (TextInput::ruleColour)), editable ? 0 : 184);
            // Rows 47 to 54, down to the field's bottom at 55, must be pure background.
            EXPECT_EQ (pixelsNotOf (image, { 0, 47, 184, 8 }, background), 0) << "nothing below the rule";

            window.click (panel.field);
            // Lets the work posted by the click run before editing and focus are checked.
            MessagePump::runFor (10);
            EXPECT_EQ (panel.field.isBeingEdited(), editable);
            EXPECT_EQ (panel.field.hasKeyboardFocus (true), editable);

            if (! editable)
            {
                EXPECT_TRUE (panel.events.isEmpty());
            }
        }
    }

    TEST (TextInput, EditorTakesTheStripBetweenCaptionAndRule)
    {
        FieldPanel panel;
        HeadlessWindow window (panel);

        window.click (panel.field);
        auto* editor = panel.field.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // The editor spans the full width at y 18 to 43, between the caption and the rule.
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 18, 184, 26));
        EXPECT_FALSE (editor->isMultiLine());
        EXPECT_EQ (editor->getJustificationType().getFlags(), juce::Justification::centredLeft);
        // The focus outline is drawn in the background colour.
        EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), background);
        EXPECT_EQ (editor->getText(), "Old");
    }

    TEST (TextInput, CaptionBand)
    {
        struct Case { const char* caption; bool inkExpected; };
        // An empty caption leaves rows 4–19 blank; any other caption, however long, must leave ink
        // there.
        const Case cases[] = { { "", false }, { "Control name", true },
                               { "A caption far too long to fit into the narrow field it belongs to", true } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.caption);
            // A read-only field draws no rule, so rows 21 to 54 must be pure background.
            TextInput field (c.caption, false);
            field.setBounds (0, 0, 120, 55);
            const auto image = paintOf (field);

            EXPECT_EQ (pixelsNotOf (image, { 0, 4, 120, 16 }, background) > 0, c.inkExpected);
            // One line only: a long caption is cut, never wrapped into the value's area.
            EXPECT_EQ (pixelsNotOf (image, { 0, 21, 120, 34 }, background), 0);
        }
    }

    TEST (TextInput, CommitsAndDiscards)
    {
        struct Case
        {
            const char* name;
            const char* typed;
            // finish ends the edit in each case's own way; the expected events are joined with
            // "|".
            std::function<void (HeadlessWindow&, FieldPanel&)> finish;
            const char* expectedText;
            const char* expectedEvents;
        };

        const Case cases[] = {
            { "Return commits", "New", [] (HeadlessWindow& w, FieldPanel&) { w.pressKey (juce::KeyPress (juce::KeyPress::returnKey)); },
              "New", "change to New" },
            { "Escape restores", "New", [] (HeadlessWindow& w, FieldPanel&) { w.pressKey (juce::KeyPress (juce::KeyPress::escapeKey)); },
              "Old", "" },
            { "unchanged text reports nothing", "", [] (HeadlessWindow& w, FieldPanel&) { w.pressKey (juce::KeyPress (juce::KeyPress::returnKey)); },
              "Old", "" },
            // A user's click: press, then the loop runs, then release.
            { "focus loss by a button commits first", "New", [] (HeadlessWindow& w, FieldPanel& p)
              {
                  // The press outside the editor must commit before the button's click runs, so
                  // "change to New" comes before "click sees New".
                  w.press (w.centreOf (p.save));
                  MessagePump::runFor (20);
                  w.release (w.centreOf (p.save));
              },
              "New", "change to New|click sees New" },
            // Press and release in one batch: the open editor is modal, so the press
            // outside it commits synchronously before the button sees anything.
            { "a quick click commits first too", "New", [] (HeadlessWindow& w, FieldPanel& p) { w.click (p.save); },
              "New", "change to New|click sees New" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            FieldPanel panel;
            HeadlessWindow window (panel);

            window.click (panel.field);
            ASSERT_TRUE (panel.field.isBeingEdited());
            // With nothing typed, the editor keeps "Old", so Return changes nothing and nothing is
            // logged.
            if (juce::String (c.typed).isNotEmpty())
            {
                // Selects all so that typing replaces "Old" instead of inserting into it.
                panel.field.getCurrentTextEditor()->selectAll();
                window.typeText (c.typed);
            }
            c.finish (window, panel);
            // Lets posted commit messages run before the result is checked.
            MessagePump::runFor (20);

            EXPECT_FALSE (panel.field.isBeingEdited());
            EXPECT_EQ (panel.field.getText(), c.expectedText);
            EXPECT_EQ (panel.events.joinIntoString ("|"), c.expectedEvents);
        }
    }

    // From the keyboard alone: Shift+Tab from the button reaches an editable
    // field with its editor open, and Tab away keeps what was typed; a read-only
    // field is passed over.
    TEST (TextInput, TheKeyboardReachesEditsAndLeavesTheField)
    {
        for (const bool editable : { true, false })
        {
            SCOPED_TRACE (editable ? "editable" : "read-only");
            FieldPanel panel (editable);
            HeadlessWindow window (panel);

            // Focus starts on the button, so Shift+Tab moves backwards towards the field.
            panel.save.grabKeyboardFocus();
            ASSERT_TRUE (panel.save.hasKeyboardFocus (false));
            window.pressKey (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
            MessagePump::runFor (10);

            // An editable field opens its editor when it gets keyboard focus; for a read-only one,
            // the button keeps focus.
            EXPECT_EQ (panel.field.isBeingEdited(), editable);
            EXPECT_EQ (panel.save.hasKeyboardFocus (false), ! editable);

            if (! editable)
                continue;

            panel.field.getCurrentTextEditor()->selectAll();
            window.typeText ("Typed");
            window.pressKey (juce::KeyPress (juce::KeyPress::tabKey));
            MessagePump::runFor (20);

            EXPECT_FALSE (panel.field.isBeingEdited());
            EXPECT_EQ (panel.field.getText(), "Typed");
            // Tabbing away commits exactly once.
            EXPECT_EQ (panel.events, juce::StringArray ("change to Typed"));
        }
    }

    TEST (TextInput, TakesAnyTextWithoutFilter)
    {
        FieldPanel panel;
        HeadlessWindow window (panel);
        // Non-ASCII letters, quotes, angle brackets, a backslash and braces must come back
        // unchanged.
        const juce::String typed = juce::String::fromUTF8 ("Größe <\"40\"> \\ {x}");

        window.click (panel.field);
        panel.field.getCurrentTextEditor()->selectAll();
        window.typeText (typed);
        window.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        MessagePump::runFor (20);   // the editor reports Return through a posted message
        EXPECT_EQ (panel.field.getText(), typed);
    }
}
