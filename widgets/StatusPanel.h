#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// One panel of the window's header, on the window background: a symbol at the
// left and lines of text beside it, stacked from the top in the order added.
// The main line uses the normal font, the others the theme's small grey one.
// Anything else a panel shows (buttons, a bar) it adds after its lines and
// places in its own resized(). Message thread only.
class StatusPanel : public juce::Component
{
public:
    ~StatusPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    // The symbol is centred in symbolBounds; every line starts at textLeft.
    StatusPanel (const juce::Image& symbol, juce::Rectangle<int> symbolBounds, int textLeft);

    enum class Style { main, secondary };

    // A line too long for the panel is squeezed into it (fitted) or drawn at
    // full size and cut off at the panel's edge (clipped).
    enum class LongText { fitted, clipped };

    // Makes the label the next line down, `height` pixels high.
    void addLine (juce::Label& label, int height, Style style, LongText longText = LongText::fitted);

    int getTextLeft() const noexcept { return textLeft; }

private:
    struct Line
    {
        juce::Label* label;
        int height;
        LongText longText;
    };

    juce::ImageComponent symbol;
    const juce::Rectangle<int> symbolBounds;
    const int textLeft;
    std::vector<Line> lines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusPanel)
};
