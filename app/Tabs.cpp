#include "app/Tabs.h"

Tabs::Tabs()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
}

void Tabs::currentTabChanged (int, const juce::String&)
{
    sendChangeMessage();
}
