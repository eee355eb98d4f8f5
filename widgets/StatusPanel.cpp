/*
 * Lays out a fixed symbol and a stack of caller-owned labels. addLine() styles only secondary
 * lines and keeps a pointer to each label, so every label must outlive the panel. resized() sets
 * the symbol to its fixed bounds and stacks the lines down from y 0.
 */
#include "widgets/StatusPanel.h"
#include "widgets/Theme.h"

StatusPanel::StatusPanel (const juce::Image& symbolImage, juce::Rectangle<int> symbolArea, int linesLeft)
    : symbolBounds (symbolArea), textLeft (linesLeft)
{
    symbol.setImage (symbolImage, juce::RectanglePlacement::centred);
    addAndMakeVisible (symbol);
}

StatusPanel::~StatusPanel() = default;

void StatusPanel::addLine (juce::Label& label, int height, Style style, LongText longText)
{
    if (style == Style::secondary)
    {
        label.setFont (juce::Font (11.0f));
        label.setColour (juce::Label::textColourId, Theme::secondaryText);
    }

    // Only the pointer is stored; the label stays owned by the derived panel.
    lines.push_back ({ &label, height, longText });
    addAndMakeVisible (label);
}

void StatusPanel::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void StatusPanel::resized()
{
    symbol.setBounds (symbolBounds);

    const auto w = getWidth();
    int top = 0;

    for (const auto& line : lines)
    {
        // For a width of 300 and a textLeft of 40, a fitted line is 260 wide; a clipped line is
        // 300 wide, reaches past the right edge and is cut off there.
        line.label->setBounds (textLeft, top, line.longText == LongText::clipped ? w : w - textLeft, line.height);
        top += line.height;
    }
}
