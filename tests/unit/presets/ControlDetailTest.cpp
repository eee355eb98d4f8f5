/*
 * Drives a ControlDetail editor inside a headless window with real clicks and key presses, and
 * checks its layout and the requests it raises. The fixture sizes the editor and records each
 * onSaveRequested and onRemoveRequested call as one text line in notices. It then wraps the editor
 * in a window. open loads a record and shows the panel, and typeName needs open first, since it
 * clicks the name field into edit mode and replaces its text. Tests compare notices with the exact
 * lines expected, so both the order and the number of reports matter.
 */
#include "presets/ControlDetail.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
    struct DetailFixture : public ::testing::Test
    {
        ControlDetail detail;
        // Slot 3 on page 0. The notice lines print page then slot, so this record reports as 0/3
        // and second reports as 2/7.
        ControlRecord first { 3, 0, "F45C51", "Cutoff", "Knob", true };
        ControlRecord second { 7, 2, "", "Pad", "Button", true };
        juce::StringArray notices;
        std::unique_ptr<HeadlessWindow> window;

        void SetUp() override
        {
            detail.setSize (800, 540);
            detail.onSaveRequested = [this] (const ControlRecord& r)
            {
                // Each save becomes one line such as "Save 0/3 Drive 529DEC", giving page/slot,
                // then name, then colour. A test can then check both which control was meant and
                // which edited values were passed.
                notices.add ("Save " + juce::String (r.page) + "/" + juce::String (r.slotIndex) + " " + r.name + " " + r.colour);
            };
            detail.onRemoveRequested = [this] (const ControlRecord& r)
            {
                notices.add ("Remove " + juce::String (r.page) + "/" + juce::String (r.slotIndex));
            };
            // The window is made last, after the callbacks are set and the size is fixed. TearDown
            // drops it first, so the window goes before the fixture's editor.
            window = std::make_unique<HeadlessWindow> (detail);
        }

        void TearDown() override { window.reset(); }

        void open (const ControlRecord& record)
        {
            detail.load (record);
            detail.setVisible (true);
        }

        void typeName (const juce::String& name)
        {
            window->click (detail.getNameInput());
            ASSERT_TRUE (detail.getNameInput().isBeingEdited());
            // Selecting everything first makes the typed text replace the old name instead of
            // being inserted into it.
            detail.getNameInput().getCurrentTextEditor()->selectAll();
            window->typeText (name);
        }
    };

    TEST_F (DetailFixture, LayoutAt800By540)
    {
        // At 800 by 540 with an 8-pixel margin, the name field starts at (8,8) and is 55 high, so
        // the colour picker starts at y 63. Save ends at 688 + 104 = 792, 8 short of the right
        // edge, and Cancel sits 16 pixels to its left. Remove sits at the left margin, and all
        // three buttons end at 508 + 24 = 532.
        EXPECT_EQ (detail.getNameInput().getBounds(), juce::Rectangle<int> (8, 8, 184, 55));
        EXPECT_EQ (detail.getColourPicker().getBounds(), juce::Rectangle<int> (8, 63, 184, 55));
        EXPECT_EQ (detail.getSaveButton().getBounds(), juce::Rectangle<int> (688, 508, 104, 24));
        EXPECT_EQ (detail.getCancelButton().getBounds(), juce::Rectangle<int> (568, 508, 104, 24));
        EXPECT_EQ (detail.getRemoveButton().getBounds(), juce::Rectangle<int> (8, 508, 104, 24));
        EXPECT_EQ (detail.getSaveButton().getName(), "Save");
        EXPECT_EQ (detail.getNameInput().getCaption(), "Control name");

        // Smaller editors: whatever is left of a part stays inside the editor, the
        // buttons keep their order along the bottom without overlapping, and the
        // colours stay below the name, clear of the buttons.
        for (const auto& size : { juce::Point<int> (300, 100), juce::Point<int> (120, 200), juce::Point<int> (200, 60),
                                  juce::Point<int> (50, 10), juce::Point<int> (0, 0) })
        {
            SCOPED_TRACE (size.toString());
            detail.setSize (size.x, size.y);
            for (auto* part : detail.getChildren())
                EXPECT_TRUE (part->getBounds().isEmpty() || detail.getLocalBounds().contains (part->getBounds()))
                    << part->getName() << " at " << part->getBounds().toString();

            const juce::Component* row[] = { &detail.getRemoveButton(), &detail.getCancelButton(), &detail.getSaveButton() };
            // Each pair is compared in row order, so Remove must end at or before the start of
            // Cancel, and Cancel before Save. A button squeezed to nothing is left out of the
            // check.
            for (size_t i = 0; i + 1 < std::size (row); ++i)
                for (size_t j = i + 1; j < std::size (row); ++j)
                {
                    if (! row[i]->getBounds().isEmpty() && ! row[j]->getBounds().isEmpty())
                    {
                        EXPECT_LE (row[i]->getRight(), row[j]->getX()) << row[i]->getName() << " before " << row[j]->getName();
                    }
                }

            const auto& name = detail.getNameInput();
            const auto& colours = detail.getColourPicker();
            EXPECT_EQ (colours.getX(), name.getX());
            // The colour picker stays directly under the name field with the same left edge, even
            // at zero size.
            EXPECT_EQ (colours.getY(), name.getBottom());
            for (const auto* button : row)
            {
                EXPECT_FALSE (name.getBounds().intersects (button->getBounds())) << button->getName();
                EXPECT_FALSE (colours.getBounds().intersects (button->getBounds())) << button->getName();
            }
        }
    }

    // The editor works on a copy: Save only asks, with the control's place
    // and the edited values, and leaves the record as it was.
    TEST_F (DetailFixture, SaveAsksWithNameAndColourOnlyThen)
    {
        open (first);
        typeName ("Drive");
        // Typing alone leaves the edited record unchanged. Return commits the field, and pumping
        // messages lets that commit arrive before the next check.
        EXPECT_EQ (detail.getEdited().name, "Cutoff") << "not before the field commits";
        window->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        MessagePump::runFor (20);
        EXPECT_EQ (detail.getEdited().name, "Drive");

        // Picking a colour changes only the edited copy, and nothing is reported until Save. The
        // final line shows that swatch 3 gives 529DEC.
        window->click (detail.getColourPicker().getSwatch (3));
        EXPECT_TRUE (notices.isEmpty());

        window->click (detail.getSaveButton());
        EXPECT_FALSE (detail.isVisible());
        EXPECT_EQ (notices.joinIntoString (","), "Save 0/3 Drive 529DEC");
    }

    TEST_F (DetailFixture, ATypedNameIsSavedByAQuickClickOnSave)
    {
        open (first);
        typeName ("Drive");
        // No Return here: clicking Save straight after typing still carries the typed name, while
        // the colour stays the record's own.
        window->click (detail.getSaveButton());
        EXPECT_EQ (notices.joinIntoString (","), "Save 0/3 Drive F45C51");
    }

    TEST_F (DetailFixture, EscapeKeepsTheOldName)
    {
        open (first);
        typeName ("Drive");
        // Escape abandons the field's edit, so Save reports the loaded name.
        window->pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        MessagePump::runFor (20);
        window->click (detail.getSaveButton());
        EXPECT_EQ (notices.joinIntoString (","), "Save 0/3 Cutoff F45C51");
    }

    TEST_F (DetailFixture, CancelAndRemove)
    {
        open (first);
        typeName ("Other");
        window->click (detail.getCancelButton());
        EXPECT_FALSE (detail.isVisible());
        // Neither the typing nor Cancel touched the fixture's own record.
        EXPECT_EQ (first.name, "Cutoff");
        EXPECT_TRUE (notices.isEmpty()) << "Cancel reports nothing";

        open (second);
        window->click (detail.getRemoveButton());
        EXPECT_FALSE (detail.isVisible());
        EXPECT_EQ (notices.joinIntoString (","), "Remove 2/7");
    }

    TEST_F (DetailFixture, EverySaveAndRemoveIsReportedOnceInOrder)
    {
        open (first);
        window->click (detail.getSaveButton());
        open (second);
        window->click (detail.getRemoveButton());
        open (first);
        window->click (detail.getSaveButton());
        // Nothing was delivered in between, and nothing comes later either.
        MessagePump::runFor (30);
        // Opening first again after its save starts from the record, so the third report shows
        // Cutoff once more.
        EXPECT_EQ (notices.joinIntoString (","), "Save 0/3 Cutoff F45C51,Remove 2/7,Save 0/3 Cutoff F45C51");
    }

    TEST_F (DetailFixture, AClosedPanelChangesNothing)
    {
        // A new preset document hides the panel while Save is held down.
        open (first);
        window->press (window->centreOf (detail.getSaveButton()));
        detail.setVisible (false);
        // Releasing over the hidden panel must not count as a click. Only the triggerClick after
        // the panel is shown again reports, which gives one notice.
        window->release (window->centreOf (detail.getSaveButton()));
        detail.setVisible (true);
        detail.getSaveButton().triggerClick();
        MessagePump::runFor (20);
        EXPECT_EQ (notices.size(), 1) << "only the click on the visible panel";

        open (first);
        // close drops the loaded record, so Remove on a panel shown again has nothing to report
        // and the count stays at 1.
        detail.close();
        detail.setVisible (true);
        detail.getRemoveButton().triggerClick();
        MessagePump::runFor (20);
        EXPECT_EQ (notices.size(), 1) << "a closed editor has no record to remove";
    }
}
