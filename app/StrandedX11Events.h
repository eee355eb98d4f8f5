#pragma once

#include <juce_events/juce_events.h>

// JUCE reads the X server's events only when its connection's socket becomes
// readable. Its repaint timer, though, waits for paint completions with a call
// that also moves every other event waiting on the socket (a click, a close
// request) into Xlib's own queue, and nothing wakes up for those: the window
// ignored a click or a close until some later event came, possibly never. This
// hands such events to JUCE's reader soon after. It exists only where windows
// are X11 windows (Linux). Message thread only.
class StrandedX11Events : private juce::Timer
{
public:
    StrandedX11Events();
    ~StrandedX11Events() override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (StrandedX11Events)
};
