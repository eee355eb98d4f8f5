#pragma once

#include "widgets/ColourPickerButton.h"

#include <array>
#include <functional>

// A row of six swatches, one per colour the device knows, under an optional
// caption. Exactly one swatch is on at a time, or none when the colour set
// from outside is not one of the six. Colours go in and out as the device's
// upper-case RRGGBB texts.
// Message thread only.
class ColourPicker : public juce::Component
{
public:
    static constexpr int numSwatches = 6;
    static constexpr int radioGroup = 1001;

    explicit ColourPicker (const juce::String& caption);

    // Called with the swatch's text once for every click on a swatch, also on
    // the one already selected.
    std::function<void (juce::String)> onColourChange;

    // Shows the colour without calling onColourChange. The match is exact: a
    // text in lower case or with a leading '#' selects no swatch.
    void setSelectedColour (const juce::String& hex);
    const juce::String& getSelectedColour() const noexcept { return selectedColour; }

    ColourPickerButton& getSwatch (int index) { return swatches[(size_t) index]; }
    static const juce::String& getSwatchHex (int index);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void swatchClicked (ColourPickerButton& swatch, const juce::String& hex);

    std::array<ColourPickerButton, numSwatches> swatches;
    const juce::String caption;
    juce::String selectedColour { "FFFFFF" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourPicker)
};
