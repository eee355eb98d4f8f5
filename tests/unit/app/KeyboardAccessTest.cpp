/*
 * Tests keyboard and screen-reader access to the main component, which runs in a headless window
 * against a connected virtual controller. App builds the controller, ports, bootloader, platform,
 * component and window, then waits until the snapshot list and control list have been read, so
 * that tiles exist. find walks the shown component tree depth-first and returns the first
 * component of the wanted type that passes a predicate; the tests also use it, with a predicate
 * that always returns false, to visit every such component. Each test presses controls by click,
 * by Return or by accessibility action, or moves the focus with Tab. It then checks dialogs asked
 * for, view state or where the focus is.
 */
#include "app/MainComponent.h"
#include "widgets/Theme.h"
#include "emulator/VirtualBootloader.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPlatform.h"
#include "widgets/PressableTile.h"
#include "widgets/RecordEditor.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace
{
    // The main component against a connected virtual controller, in a window
    // that takes real pointer and key events.
    struct App
    {
        // The members are built in declaration order: the platform is given ports and bootloader,
        // so both must come before it.
        VirtualController controller;
        VirtualMidiPortSystem ports;
        VirtualBootloader bootloader;
        TestPlatform platform { ports, bootloader };
        std::unique_ptr<MainComponent> main;
        std::unique_ptr<HeadlessWindow> window;

        App()
        {
            ports.plugIn (controller);
            bootloader.attach (controller, ports);
            // Short entry and return delays keep the bootloader's mode changes within the test's
            // waits.
            bootloader.setEntryDelay (20);
            bootloader.setReturnDelay (20);
            main = std::make_unique<MainComponent> (platform);
            // Polling is stopped so that the single poll below is the only one, after the window
            // exists.
            main->getSession().stopPolling();
            window = std::make_unique<HeadlessWindow> (*main);
            main->getSession().poll();
            main->getTabs().setCurrentTabIndex (MainComponent::snapshotsTab);
            controller.waitUntilIdle (5000);
            // Waits until the snapshot list has been read and at least one control is known, so
            // that both kinds of tile are shown.
            MessagePump::runUntil ([this] { return main->getSession().getSnapshotLibrarian().hasReadList() && main->getSession().getControlList().size() > 0; });
        }

        ~App()
        {
            // The window wraps the main component, so it goes first; the bootloader is detached
            // before the controller is unplugged.
            window.reset();
            main.reset();
            bootloader.detach();
            ports.unplug();
            MessagePump::runFor (10);
        }

        // Each dialog becomes "<kind> <title>" and the dialogs are joined with "|", for example
        // "open Select preset to load...".
        juce::String asked() const
        {
            juce::StringArray titles;
            for (const auto& question : platform.dialogs.asked)
                titles.add (question.kind + " " + question.title);
            return titles.joinIntoString ("|");
        }

        template <typename Type>
        Type* find (std::function<bool (Type&)> matches)
        {
            // Recursive, depth-first and in child order. matches is called only for components
            // that are showing and of the right type, and a matching component is returned before
            // its own children are searched.
            std::function<Type* (juce::Component&)> search = [&] (juce::Component& parent) -> Type*
            {
                for (auto* child : parent.getChildren())
                {
                    if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && child->isShowing() && matches (*typed))
                        return typed;
                    if (auto* found = search (*child))
                        return found;
                }
                return nullptr;
            };
            return search (*main);
        }

        juce::Button* button (const juce::String& text)
        {
            // Matches on either the button text or its title, since some buttons are found by one
            // and some by the other.
            return find<juce::Button> ([&] (juce::Button& b) { return b.getButtonText() == text || b.getTitle() == text; });
        }
    };

    enum class Way { click, keyboard, accessibility };

    // An ASSERT failing inside this void function returns from act alone; the caller's following
    // expectations then fail instead.
    void act (App& app, juce::Component& target, Way way)
    {
        switch (way)
        {
            case Way::click:
                app.window->click (target);
                break;
            case Way::keyboard:
                // The focus must really be on the target, or Return would go somewhere else.
                target.grabKeyboardFocus();
                ASSERT_TRUE (target.hasKeyboardFocus (false));
                app.window->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
                break;
            case Way::accessibility:
            {
                auto* handler = target.getAccessibilityHandler();
                ASSERT_NE (handler, nullptr);
                // Invokes the press action the same way a screen reader would, without any pointer
                // or key event.
                ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
                break;
            }
        }
    }

    // Every control of the window does the same by a click, by the keyboard and
    // by a screen reader's press action. ("Leave update mode" opens the firmware
    // progress window at once, which needs a display; it is pressed like "Update",
    // through its onClick.)
    TEST (KeyboardAccess, EveryWayOfPressingDoesWhatAClickDoes)
    {
        // setUp prepares the state, target finds the control, and effect reports the state that
        // the press should change to expected.
        struct Case
        {
            const char* name;
            int tab;
            std::function<void (App&)> setUp;
            std::function<juce::Component* (App&)> target;
            std::function<juce::String (App&)> effect;
            const char* expected;
        };

        const auto none = [] (App&) {};
        const auto asked = [] (App& a) { return a.asked(); };
        // Returns a finder that captures the text by value, so it stays valid after the case table
        // is built.
        const auto byText = [] (const juce::String& text) { return [text] (App& a) -> juce::Component* { return a.button (text); }; };
        // Built from UTF-8 bytes so that it matches buttons whose text ends in an ellipsis
        // character.
        const auto ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

        const Case cases[] = {
            { "Load preset", MainComponent::presetTab, none, byText ("Load preset"), asked, "open Select preset to load..." },
            { "Save preset as", MainComponent::presetTab, none, byText ("Save preset as..."), asked, "save Save preset as..." },
            { "Open preset file", MainComponent::presetTab, none, byText ("Open preset file..."), asked, "open Open preset file..." },
            { "Update", MainComponent::presetTab, none, byText ("Update"), asked, "open Select firmware to upload..." },
            { "Back up", MainComponent::snapshotsTab, none, byText ("Back up" + ellipsis), asked, "save Back up snapshots" },
            { "Restore", MainComponent::snapshotsTab, none, byText ("Restore" + ellipsis), asked, "open Restore snapshots" },
            { "Save log", MainComponent::logsTab, none, byText ("Save log"), asked, "save Save Log messages as..." },
            { "Clear log", MainComponent::logsTab, [] (App& a) { a.main->getLogView().addMessage ("1 a"); }, byText ("Clear log"),
              [] (App& a) { return juce::String (a.main->getLogView().getNumRows()) + " rows"; }, "0 rows" },
            { "Pause", MainComponent::midiTab, none, byText ("Pause"),
              [] (App& a) { return juce::String (a.main->getMidiView().isPaused() ? "paused" : "running"); }, "paused" },
            { "Notes filter", MainComponent::midiTab, none, byText ("Notes"),
              [] (App& a) { return juce::String (a.main->getMidiView().isKindShown (MidiMessageKind::notes) ? "shown" : "hidden"); }, "hidden" },
            { "Port 2 filter", MainComponent::midiTab, none, byText ("Port 2"),
              [] (App& a) { return juce::String (a.main->getMidiView().isPortShown (1) ? "shown" : "hidden"); }, "hidden" },
            { "Hex switch", MainComponent::midiTab, none, byText ("Hex"),
              [] (App& a) { return juce::String (a.main->getMidiView().getNumbers() == MidiRowFormat::Numbers::hexadecimal ? "hex" : "decimal"); }, "hex" },
            { "MIDI tab", MainComponent::logsTab, none,
              [] (App& a) -> juce::Component* { return a.main->getTabs().getTabbedButtonBar().getTabButton (MainComponent::midiTab); },
              [] (App& a) { return a.main->getTabs().getCurrentTabName(); }, "MIDI" },
            { "snapshot tile", MainComponent::snapshotsTab, none,
              [] (App& a) -> juce::Component* { return a.find<PressableTile> ([] (PressableTile& t) { return t.getName() == snapshotComponentName; }); },
              [] (App& a) { return juce::String (a.main->getSnapshotView().detail.isVisible() ? "editor open" : "closed"); }, "editor open" },
            { "control tile", MainComponent::presetTab, none,
              [] (App& a) -> juce::Component* { return a.find<PressableTile> ([] (PressableTile& t) { return t.getName() == controlComponentName; }); },
              [] (App& a) { return juce::String (a.main->getPresetView().getControlDetail().isVisible() ? "editor open" : "closed"); }, "editor open" },
        };

        for (const auto& c : cases)
        {
            for (const auto way : { Way::click, Way::keyboard, Way::accessibility })
            {
                SCOPED_TRACE (juce::String (c.name) + (way == Way::click ? " by click" : way == Way::keyboard ? " by key" : " by press action"));
                // A fresh App for each case and way, so no press sees the effect of an earlier
                // one.
                App app;
                app.main->getTabs().setCurrentTabIndex (c.tab);
                c.setUp (app);
                MessagePump::runFor (20);
                // Dialogs asked for during set-up are cleared, so only the press under test is
                // counted.
                app.platform.dialogs.asked.clear();

                auto* target = c.target (app);
                ASSERT_NE (target, nullptr);
                const auto before = c.effect (app);
                // The state must differ from the expected one beforehand, or the check could pass
                // without the press doing anything.
                ASSERT_NE (before, c.expected);

                act (app, *target, way);
                // Waits up to 5000 ms for any change, then requires that the change is the
                // expected one.
                EXPECT_TRUE (MessagePump::runUntil ([&] { return c.effect (app) != before; }, 5000));
                EXPECT_EQ (c.effect (app), c.expected);
            }
        }
    }

    // Tab from the first control reaches every control of each tab, each with a name.
    TEST (KeyboardAccess, TabReachesEveryControlAndEachHasAName)
    {
        App app;

        for (const auto tab : { MainComponent::logsTab, MainComponent::midiTab, MainComponent::presetTab, MainComponent::snapshotsTab })
        {
            SCOPED_TRACE (app.main->getTabs().getTabNames()[tab]);

            // Choose the tab with the keyboard too.
            auto* tabButton = app.main->getTabs().getTabbedButtonBar().getTabButton (tab);
            // The tab itself is chosen by Return on its tab button, and the test waits until the
            // tab switch has happened.
            tabButton->grabKeyboardFocus();
            ASSERT_TRUE (tabButton->hasKeyboardFocus (false));
            app.window->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
            ASSERT_TRUE (MessagePump::runUntil ([&] { return app.main->getTabs().getCurrentTabIndex() == tab; }));
            MessagePump::runFor (20);

            std::set<juce::Component*> controls;
            // The predicate always returns false, so find visits every showing component and
            // collects the enabled buttons, combo boxes, list boxes and tiles.
            app.find<juce::Component> ([&] (juce::Component& c)
            {
                if (c.isEnabled() && (dynamic_cast<juce::Button*> (&c) != nullptr || dynamic_cast<juce::ComboBox*> (&c) != nullptr
                                      || dynamic_cast<juce::ListBox*> (&c) != nullptr || dynamic_cast<PressableTile*> (&c) != nullptr))
                    controls.insert (&c);
                return false;
            });
            // More than five controls, so an empty or half-built tab cannot pass the check.
            ASSERT_GT (controls.size(), 5u);

            // From the tab button forward with Tab, and back with Shift+Tab, until the focus stays.
            std::set<juce::Component*> reached;
            // Forward with Tab, then backward with Shift+Tab, both from the tab button. reached is
            // shared between the passes, so the backward pass stops at the first component the
            // forward pass already reached, adding only the ones it missed.
            for (const auto modifiers : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::shiftModifier) })
            {
                tabButton->grabKeyboardFocus();
                for (int presses = 0; presses < 300; ++presses)
                {
                    auto* focused = juce::Component::getCurrentlyFocusedComponent();
                    ASSERT_NE (focused, nullptr);
                    // On the first press the tab button is already in the set, so a pass stops
                    // only when the focus comes back to a component it has already met; the limit
                    // is 300 presses.
                    if (! reached.insert (focused).second && presses > 0)
                        break;
                    app.window->pressKey (juce::KeyPress (juce::KeyPress::tabKey, modifiers, 0));
                }
            }

            // Type names and titles of all reached components, used only in the failure message.
            juce::StringArray reachedNames;
            for (auto* c : reached)
                reachedNames.add (juce::String (typeid (*c).name()) + " " + c->getTitle());

            for (auto* control : controls)
            {
                // A control without an accessibility handler gets an empty name and fails the name
                // check.
                const auto name = control->getAccessibilityHandler() != nullptr ? control->getAccessibilityHandler()->getTitle() : juce::String();
                EXPECT_TRUE (reached.count (control) == 1) << "not reached with Tab: " << name << " (" << typeid (*control).name() << "); reached: "
                                                 << reachedNames.joinIntoString (", ");
                EXPECT_TRUE (name.isNotEmpty()) << "no accessible name: " << typeid (*control).name();
            }
        }
    }
}

namespace
{
    // Return on a tile opens its editor with the name ready for typing, and Tab
    // then goes round the editor's own controls only, for both kinds of tile.
    TEST (KeyboardAccess, ATileEditorOpenedByKeyTakesTypingAndKeepsTabInside)
    {
        for (const auto tab : { MainComponent::snapshotsTab, MainComponent::presetTab })
        {
            SCOPED_TRACE (tab == MainComponent::presetTab ? "control tile" : "snapshot tile");
            App app;
            app.main->getTabs().setCurrentTabIndex (tab);
            MessagePump::runFor (20);
            // Both editors are used through their common RecordEditor base, so one body of checks
            // serves both kinds of tile.
            RecordEditor& editor = tab == MainComponent::presetTab ? static_cast<RecordEditor&> (app.main->getPresetView().getControlDetail())
                                                                     : static_cast<RecordEditor&> (app.main->getSnapshotView().detail);
            // The first showing tile is taken, whatever its name.
            auto* tile = app.find<PressableTile> ([] (PressableTile&) { return true; });
            ASSERT_NE (tile, nullptr);

            tile->grabKeyboardFocus();
            app.window->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
            ASSERT_TRUE (MessagePump::runUntil ([&] { return editor.isShowing(); }));
            auto* nameEditor = editor.getNameInput().getCurrentTextEditor();
            ASSERT_NE (nameEditor, nullptr) << "the name is being edited";
            // Return opens the editor with the name field already editing and holding the keyboard
            // focus.
            EXPECT_TRUE (nameEditor->hasKeyboardFocus (false));

            app.window->typeText ("Typed");
            app.window->pressKey (juce::KeyPress (juce::KeyPress::tabKey));
            // Tab leaves the name field, and the typed text has replaced the whole old name.
            EXPECT_EQ (editor.getNameInput().getText(), "Typed") << "typing replaced the name";

            // Round the editor and back to where Tab started, never outside it.
            for (int presses = 0; presses < 12; ++presses)
            {
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                ASSERT_NE (focused, nullptr);
                // Twelve presses, each checked, must all leave the focus inside the editor.
                EXPECT_TRUE (editor.isParentOf (focused)) << "Tab went to " << focused->getTitle() << ", under the editor";
                app.window->pressKey (juce::KeyPress (juce::KeyPress::tabKey));
            }
        }
    }
}

namespace
{
    // Escape in the name field puts the name back and leaves the keyboard
    // where it was: Tab goes on to the colour swatches.
    TEST (KeyboardAccess, EscapeInTheNameFieldKeepsTabWorking)
    {
        App app;
        app.main->getTabs().setCurrentTabIndex (MainComponent::snapshotsTab);
        MessagePump::runFor (20);
        auto& editor = app.main->getSnapshotView().detail;
        auto* tile = app.find<PressableTile> ([] (PressableTile&) { return true; });
        ASSERT_NE (tile, nullptr);
        tile->grabKeyboardFocus();
        app.window->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (MessagePump::runUntil ([&] { return editor.getNameInput().getCurrentTextEditor() != nullptr; }));
        // The name before editing, which Escape must bring back.
        const auto name = editor.getNameInput().getText();

        app.window->typeText ("Discarded");
        app.window->pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_EQ (editor.getNameInput().getText(), name);
        app.window->pressKey (juce::KeyPress (juce::KeyPress::tabKey));
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        // After Escape, Tab moves on to the first colour swatch, named White, so the focus stayed
        // in the editor.
        EXPECT_EQ (focused->getName(), "White") << "the focus is on " << typeid (*focused).name() << " " << focused->getName();
    }
}
