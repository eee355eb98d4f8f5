#pragma once

#include "presets/ControlList.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The "Preset" tab: the current preset page by page, and the "Load preset" button.
// For now it holds the button and repaints on refresh; the page grid comes next.
class PresetView : public juce::Component
{
public:
    explicit PresetView (ControlList& model);

    void refresh();
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextButton loadButton;

private:
    ControlList& model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetView)
};
