#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The tabbed area; tells its listeners when the current tab changes. Its tab
// buttons take the keyboard focus like any other button (Return or Space
// selects the tab). Message thread only.
class Tabs : public juce::TabbedComponent,
             public juce::ChangeBroadcaster
{
public:
    Tabs();
    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    juce::TabBarButton* createTabButton (const juce::String& tabName, int tabIndex) override;
};
