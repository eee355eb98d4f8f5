#pragma once

#include <juce_core/juce_core.h>

// The monitor and log tables keep at most this many rows, dropping the oldest.
inline constexpr int maxTableRows = 2000;

// A stored log row ("<milliseconds> <content>") split for display.
struct LogLine
{
    juce::String time; // the leading millisecond count as "hh:mm:ss.mmm"
    juce::String text; // everything after the first space
};

// The leading number is read like atoi (leading white space, optional sign,
// digits; 0 when there are none), but into 64 bits: rows carry unsigned 32-bit
// millisecond counts, which a 32-bit int would turn negative after 24.8 days.
// Hours wrap at 24.
LogLine parseLogLine (const juce::String& line);

// A millisecond count as "hh:mm:ss.mmm"; hours wrap at 24.
juce::String logTimeText (juce::int64 milliseconds);
