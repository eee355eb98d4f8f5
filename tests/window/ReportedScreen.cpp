/*
 * Reads the demo's screen report out of captured standard output. lastBlock keeps the lines of the
 * last block that both begins and ends. labelBounds searches that block for the label's line and
 * parses the four numbers after the quoted text as x, y, width and height.
 */
#include "tests/window/ReportedScreen.h"

juce::StringArray ReportedScreen::lastBlock (const juce::String& output)
{
    juce::StringArray block, current;
    bool inside = false;
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        if (line == "screen begin")
        {
            inside = true;
            current.clear();
        }
        if (inside)
            current.add (line);
        // A block counts only once its end line is seen, so a report cut off at the end leaves the
        // previous complete block in place. The kept block includes its begin and end lines.
        if (line == "screen end")
        {
            inside = false;
            block = current;
        }
    }
    return block;
}

std::optional<juce::Rectangle<int>> ReportedScreen::labelBounds (const juce::String& output, const juce::String& text)
{
    // screen label "Connected" 287 130 753 15
    const auto start = "screen label \"" + text + "\" ";
    for (const auto& line : lastBlock (output))
    {
        if (! line.startsWith (start))
            continue;
        const auto numbers = juce::StringArray::fromTokens (line.substring (start.length()), " ", "");
        // A matching line without exactly four numbers after the text is skipped, and the search
        // goes on to later lines.
        if (numbers.size() == 4)
            return juce::Rectangle<int> (numbers[0].getIntValue(), numbers[1].getIntValue(),
                                         numbers[2].getIntValue(), numbers[3].getIntValue());
    }
    return std::nullopt;
}
