#pragma once

#include <juce_core/juce_core.h>

// The "Logs" tab's file command: the log's rows written to a text file. No
// dialog; LogView chooses the file and tells the user. Any thread.
class LogFile
{
public:
    // Each row's UTF-8 bytes followed by CR LF, through CheckedFileWrite: a
    // failure leaves the target as it was and says why.
    static juce::Result write (const juce::StringArray& logRows, const juce::File& file);
};
