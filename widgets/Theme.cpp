/*
 * Sets application-wide colour overrides on a look-and-feel for progress bars, toggled-on buttons
 * and table headers, and loads the application icon from embedded PNG data.
 * applyApplicationColours reads the look-and-feel's window background during the call, so it picks
 * up whatever background is set before it runs.
 */
#include "widgets/Theme.h"

#include "BinaryData.h"

namespace Theme
{
    void applyApplicationColours (juce::LookAndFeel& lookAndFeel)
    {
        lookAndFeel.setColour (juce::ProgressBar::foregroundColourId, accent);
        lookAndFeel.setColour (juce::TextButton::buttonOnColourId, accent);
        lookAndFeel.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFF000000));

        // Read the window background only now, so the header blends with
        // whatever background the look-and-feel has at this moment.
        lookAndFeel.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colour (0xFF2F4F4F));
        const auto windowBackground = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);
        // Highlight and outline take the window background, so neither draws as a separate line or
        // patch.
        lookAndFeel.setColour (juce::TableHeaderComponent::highlightColourId, windowBackground);
        lookAndFeel.setColour (juce::TableHeaderComponent::outlineColourId, windowBackground);
        lookAndFeel.setColour (juce::TableHeaderComponent::textColourId, juce::Colour (0xFFF5F5F5));
    }

    juce::Image applicationIcon()
    {
        return juce::ImageCache::getFromMemory (BinaryData::icon_256_png, BinaryData::icon_256_pngSize);
    }
}
