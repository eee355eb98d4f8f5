/*
 * Gives a component a desktop window whose peer draws nothing and always reports itself focused,
 * then feeds synthetic pen events and key presses into that peer so that JUCE's normal dispatch
 * handles them. A private millisecond clock starts from the real time and stamps each event; it is
 * advanced so that presses and clicks are spaced as a test expects. Construction shows the window,
 * gives it focus and moves the pointer out. Destruction moves the pointer out again before it
 * removes the window.
 */
#include "tests/support/HeadlessWindow.h"

namespace
{
    // A window that exists only for JUCE's bookkeeping: it sits at the origin of
    // the desktop, is always focused and never paints.
    class HeadlessPeer : public juce::ComponentPeer
    {
    public:
        HeadlessPeer (juce::Component& owner, int flags) : juce::ComponentPeer (owner, flags) {}

        // Not null, or JUCE would give its components no accessibility handlers;
        // never used as a window of the system (Linux has no native accessibility).
        void* getNativeHandle() const override                 { return const_cast<HeadlessPeer*> (this); }
        void setVisible (bool) override                         {}
        void setTitle (const juce::String&) override            {}
        // The bounds are only stored, so localToGlobal and globalToLocal shift by this position
        // alone.
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override         { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        using juce::ComponentPeer::localToGlobal;
        using juce::ComponentPeer::globalToLocal;
        void setMinimised (bool) override                       {}
        bool isMinimised() const override                       { return false; }
        void setFullScreen (bool) override                      {}
        bool isFullScreen() const override                      { return false; }
        void setIcon (const juce::Image&) override              {}
        bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override     { return {}; }
        bool setAlwaysOnTop (bool) override                     { return true; }
        // Focus is gained only when it is asked for, although isFocused reports true regardless.
        void toFront (bool takeFocus) override                  { if (takeFocus) handleFocusGain(); }
        void toBehind (juce::ComponentPeer*) override           {}
        bool isFocused() const override                         { return true; }
        void grabFocus() override                               {}
        void repaint (const juce::Rectangle<int>&) override     {}
        void performAnyPendingRepaintsNow() override            {}
        void setAlpha (float) override                          {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software" }; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    private:
        juce::Rectangle<int> bounds;
    };
}

HeadlessWindow::HeadlessWindow (juce::Component& contentToShow)
    : content (contentToShow),
      clock (juce::Time::currentTimeMillis())
{
    setOpaque (true);
    addAndMakeVisible (content);
    // At least 1 by 1, so content that has no size yet still gets a window with a nonzero area.
    setBounds (0, 0, juce::jmax (1, content.getWidth()), juce::jmax (1, content.getHeight()));
    addToDesktop (0);
    setVisible (true);
    // The peer gets no focus events from the system, so focus is gained by hand to let key presses
    // reach the content.
    if (auto* peer = getPeer())
        peer->handleFocusGain();

    // The pointer's first event in a window only attaches it there; start outside.
    leave();
}

HeadlessWindow::~HeadlessWindow()
{
    // Moving the pointer out first lets dispatch send its exit events while the window is still on
    // the desktop.
    leave();
    removeFromDesktop();
    removeChildComponent (&content);
}

void HeadlessWindow::resized()
{
    content.setBounds (getLocalBounds());
}

juce::ComponentPeer* HeadlessWindow::createNewPeer (int styleFlags, void*)
{
    return new HeadlessPeer (*this, styleFlags);
}

void HeadlessWindow::send (juce::Point<int> position, juce::ModifierKeys modifiers)
{
    // Each event a little later than the last; a gap between clicks keeps them
    // from counting as a double click.
    clock += 20;
    // Also set globally, so code that reads the current modifiers, rather than the event's, sees
    // the same buttons.
    juce::ModifierKeys::currentModifiers = modifiers;

    if (auto* peer = getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::pen, position.toFloat(), modifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, clock);
}

void HeadlessWindow::moveTo (juce::Point<int> position)
{
    send (position, {});
}

void HeadlessWindow::press (juce::Point<int> position)
{
    // The move comes first, so the press lands on a component the pointer has already entered.
    send (position, {});
    send (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
}

void HeadlessWindow::dragTo (juce::Point<int> position)
{
    send (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
}

void HeadlessWindow::release (juce::Point<int> position)
{
    send (position, {});
    // The next press is at least a second later; with 20 ms per event, the following press event
    // comes 1040 ms after this release.
    clock += 1000;
}

void HeadlessWindow::click (juce::Point<int> position)
{
    press (position);
    release (position);
}

juce::Point<int> HeadlessWindow::centreOf (juce::Component& target) const
{
    // Maps the target's bounds into this window's coordinates, so the centre of a nested component
    // comes out as a window position.
    return getLocalArea (&target, target.getLocalBounds()).getCentre();
}

void HeadlessWindow::click (juce::Component& target)
{
    click (centreOf (target));
}

bool HeadlessWindow::pressKey (const juce::KeyPress& key)
{
    if (auto* peer = getPeer())
        return peer->handleKeyPress (key);
    return false;
}

void HeadlessWindow::typeText (const juce::String& text)
{
    // One key press per character, which is used both as the key code and as the text character,
    // with no modifiers.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        pressKey (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    }
}

void HeadlessWindow::leave()
{
    // A point far outside the window, so the pointer is over no component.
    send ({ -10000, -10000 }, {});
}
