#include "presets/PresetView.h"

PresetView::PresetView (ControlList& controlList)
    : model (controlList)
{
    loadButton.setButtonText ("Load preset");
    addAndMakeVisible (loadButton);
}

void PresetView::refresh()
{
    repaint();
}

void PresetView::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void PresetView::resized()
{
    const auto width = getWidth();
    const auto footerTop = juce::jmax (0, getHeight() - 40);
    const auto slot = juce::jmin (width, 120);
    loadButton.setBounds (width - slot + 8, footerTop + 8, juce::jmax (0, slot - 16), 24);
}
