#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// On Windows, JUCE's windows repaint only when a vertical-blank thread wakes, and
// Wine never wakes it (its WaitForVBlank is a stub): under Wine nothing would
// ever be painted after the first frame. This flushes the pending repaints of
// every window at 60 Hz instead. It is created only under Wine, never on real
// Windows or any other system.
class WineRepaintFlush : private juce::Timer
{
public:
    WineRepaintFlush();
    ~WineRepaintFlush() override;

    // True only in a Windows build running under Wine (ntdll exports wine_get_version).
    static bool isRunningUnderWine();

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (WineRepaintFlush)
};
