#include "monitoring/PresetInfo.h"

#include "BinaryData.h"

PresetInfo::PresetInfo()
{
    icon.setImage (juce::ImageCache::getFromMemory (BinaryData::preset_png, BinaryData::preset_pngSize),
                   juce::RectanglePlacement::centred);
    addAndMakeVisible (icon);

    presetName.setText ("No preset", juce::dontSendNotification);
    presetName.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (presetName);

    memory.setFont (juce::Font (11.0f));
    memory.setColour (juce::Label::textColourId, juce::Colour (0xFF778899));
    addAndMakeVisible (memory);

    memoryBar.setSliderStyle (juce::Slider::LinearBar);
    memoryBar.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    memoryBar.setRange (0.0, 100.0, 0.0);

    // Without a parent this is the default look-and-feel, so every slider of
    // the application gets the orange track.
    getLookAndFeel().setColour (juce::Slider::trackColourId, juce::Colour (0xFFFFA500));

    addChildComponent (memoryBar);
}

void PresetInfo::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void PresetInfo::resized()
{
    const auto w = getWidth();
    icon.setBounds (8, 5, 32, 32);
    presetName.setBounds (50, 0, w - 50, 20);
    memory.setBounds (50, 20, w - 50, 15);
    memoryBar.setBounds (55, 38, 80, 8);
}

void PresetInfo::showPreset (const PresetSummary& summary)
{
    presetName.setText (nameText (summary), juce::dontSendNotification);
}

juce::String PresetInfo::nameText (const PresetSummary& summary)
{
    return summary.valid ? summary.name : juce::String ("no preset");
}

void PresetInfo::setFreeMemory (int freePercentage)
{
    if (freePercentage <= 0)
    {
        memory.setText ({}, juce::dontSendNotification);
        memoryBar.setVisible (false);
        return;
    }

    memory.setText (juce::String (freePercentage) + "% free RAM", juce::dontSendNotification);
    // The bar shows the used share; the slider clamps values above 100 free to 0.
    memoryBar.setValue (100 - freePercentage, juce::sendNotificationAsync);
    memoryBar.setVisible (true);
}
