#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A top-level window for tests that need no display: the content goes on the
// desktop with a peer that shows nothing, and the test drives presses, moves,
// drags and keys through JUCE's own event dispatch (component under the
// pointer, enter/exit, focus, click detection), as a user's input would arrive.
//
// Events come from a pen input source: a mouse source asks the window system
// where the pointer is, and there is none here (JUCE offers no touch source on
// Linux). A pen hovers, presses, drags and clicks like a mouse, but buttons
// do not show their hover state for it. Its components have accessibility
// handlers, so tests can use their actions as a screen reader would.
// Message thread only.
class HeadlessWindow : public juce::Component
{
public:
    // Shows `content` at (0, 0) of a window of its current size.
    explicit HeadlessWindow (juce::Component& content);
    ~HeadlessWindow() override;

    void resized() override;

    // Positions in window coordinates.
    void moveTo (juce::Point<int> position);
    void press (juce::Point<int> position);
    void dragTo (juce::Point<int> position);
    void release (juce::Point<int> position);
    void click (juce::Point<int> position);

    // Press and release in the middle of a component inside the window.
    void click (juce::Component& target);
    juce::Point<int> centreOf (juce::Component& target) const;

    // Delivers the key to the component that has the keyboard focus.
    bool pressKey (const juce::KeyPress& key);
    void typeText (const juce::String& text);

    // The pointer leaves the window altogether.
    void leave();

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void* nativeWindowToAttachTo) override;

private:
    void send (juce::Point<int> position, juce::ModifierKeys modifiers);

    juce::Component& content;
    juce::int64 clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeadlessWindow)
};
