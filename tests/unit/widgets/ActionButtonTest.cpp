/*
 * Tests that an ActionButton uses its given text as both name and label, never toggles, and runs
 * its own onClick before a release reaches a parent watching all its descendants. WatchingPanel
 * logs both kinds of event into one list, so the order of entries shows which handler ran first.
 */
#include "widgets/Theme.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"
#include "widgets/ActionButton.h"

#include <gtest/gtest.h>

namespace
{
    // A panel that, like the snapshot view, watches the releases on all its
    // descendants and dispatches on the pressed component's name.
    struct WatchingPanel : public juce::Component
    {
        juce::StringArray events;
        ActionButton save { actionSave };
        ActionButton silent { actionCancel };

        WatchingPanel()
        {
            addAndMakeVisible (save);
            addAndMakeVisible (silent);
            save.onClick = [this] { events.add ("onClick"); };
            // true listens to every descendant too, so releases on either button arrive here with
            // eventComponent set to that button.
            addMouseListener (this, true);
            setSize (300, 60);
        }

        void resized() override
        {
            save.setBounds (10, 10, 104, 24);
            silent.setBounds (150, 10, 104, 24);
        }

        void mouseUp (const juce::MouseEvent& e) override
        {
            // Logs the name of the component released on, which for an ActionButton is its text.
            events.add ("release on " + e.eventComponent->getName());
        }
    };

    TEST (ActionButton, NameAndTextAreTheGivenText)
    {
        // Non-ASCII text checks that the name and label keep the text exactly as given.
        for (const auto& text : { actionSave, actionRemove, actionCancel, juce::String ("Ünïcode ✓") })
        {
            ActionButton button (text);
            EXPECT_EQ (button.getName(), text);
            EXPECT_EQ (button.getButtonText(), text);
            EXPECT_FALSE (button.getClickingTogglesState());
        }
    }

    TEST (ActionButton, ReleaseReachesTheWatchingParentAfterOnClick)
    {
        WatchingPanel panel;
        HeadlessWindow window (panel);

        window.click (panel.save);
        // onClick runs before the parent's mouseUp sees the release.
        EXPECT_EQ (panel.events.joinIntoString ("|"), "onClick|release on Save");
    }

    TEST (ActionButton, EmptyOnClickOnlyReachesTheParent)
    {
        WatchingPanel panel;
        HeadlessWindow window (panel);

        // Cancel has no onClick: two clicks give only the parent's two entries, and the button
        // stays untoggled.
        window.click (panel.silent);
        window.click (panel.silent);
        EXPECT_EQ (panel.events.joinIntoString ("|"), "release on Cancel|release on Cancel");
        EXPECT_FALSE (panel.silent.getToggleState());
    }
}
