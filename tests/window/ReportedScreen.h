#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The demo's screen report (--report-screen) in its standard output: where the
// demo says a text is shown, so that a test can read that part of the window
// itself. Test thread only.
class ReportedScreen
{
public:
    // The last complete block of the output, one line per entry.
    static juce::StringArray lastBlock (const juce::String& output);

    // The screen bounds of the showing label with exactly this text (one without
    // quotes or backslashes) in the last block.
    static std::optional<juce::Rectangle<int>> labelBounds (const juce::String& output, const juce::String& text);
};
