#include "app/Tabs.h"

Tabs::Tabs()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    // The tab buttons take their turn in the window's Tab order instead of
    // forming a group that Tab never leaves.
    getTabbedButtonBar().setFocusContainerType (juce::Component::FocusContainerType::none);
}

void Tabs::currentTabChanged (int, const juce::String&)
{
    sendChangeMessage();
}

juce::TabBarButton* Tabs::createTabButton (const juce::String& tabName, int tabIndex)
{
    auto* button = juce::TabbedComponent::createTabButton (tabName, tabIndex);
    button->setWantsKeyboardFocus (true);
    return button;
}
