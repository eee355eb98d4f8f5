#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The tabbed area; tells its listeners when the current tab changes.
class Tabs : public juce::TabbedComponent,
             public juce::ChangeBroadcaster
{
public:
    Tabs();
    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
};
