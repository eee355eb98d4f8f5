/*
 * Shows the preset symbol, the loaded preset's name and the device's free memory, as text and as a
 * bar of the used share. setFreeMemory keeps the line and the bar in step: a percentage of 0 or
 * below blanks the line and hides the bar, a positive one fills both.
 */
#include "monitoring/PresetInfo.h"
#include "widgets/Theme.h"

#include "BinaryData.h"

PresetInfo::PresetInfo()
    : StatusPanel (juce::ImageCache::getFromMemory (BinaryData::preset_png, BinaryData::preset_pngSize), { 8, 5, 32, 32 }, 50)
{
    // Stays until the first showPreset, which shows nameText's wording instead.
    presetName.setText ("No preset", juce::dontSendNotification);
    addLine (presetName, 20, Style::main);
    addLine (memory, 15, Style::secondary);

    memoryBar.setSliderStyle (juce::Slider::LinearBar);
    memoryBar.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    memoryBar.setRange (0.0, 100.0, 0.0);
    memoryBar.setColour (juce::Slider::trackColourId, Theme::accent);
    // Added hidden; only setFreeMemory with a positive percentage shows it.
    addChildComponent (memoryBar);
}

void PresetInfo::resized()
{
    StatusPanel::resized();
    // A fixed place, set after StatusPanel has laid out its lines, so the base layout never moves
    // it.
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

    // For example, 35 gives "35% free RAM" and a bar value of 65.
    memory.setText (juce::String (freePercentage) + "% free RAM", juce::dontSendNotification);
    // The bar shows the used share; the slider clamps values above 100 free to 0.
    memoryBar.setValue (100 - freePercentage, juce::sendNotificationAsync);
    memoryBar.setVisible (true);
}
