#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one-line notice in a tab's bottom strip, in orange: what a change came
// to when no dialog says it. The whole text is also its tooltip, for when the
// strip is too narrow. Hidden while empty. Message thread only.
class StripNotice : public juce::Label
{
public:
    StripNotice();

    // Empty hides the notice.
    void show (const juce::String& text);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripNotice)
};
