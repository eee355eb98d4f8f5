#pragma once

#include "monitoring/ControlFrameRows.h"

// The "Control" tab's export command: its rows written to a file, as raw
// frames (.syx: each frame's bytes, 0xF0 to 0xF7, one after the other) or as
// text (.txt: the columns, tab-separated). No dialog; ControlView chooses the
// file and tells the user. Message thread (the rows' thread).
class ControlFrameExport
{
public:
    enum class Format { sysEx, text };

    // By the file's extension, case ignored; nothing for any other.
    static std::optional<Format> formatFor (const juce::File& file);

    // Through CheckedFileWrite: a failure leaves the target as it was and says why.
    static juce::Result write (const ControlFrameRows& rows, const juce::File& file);
    static juce::Result write (const ControlFrameRows& rows, const juce::File& file, Format format);

    // The .syx content. A frame kept only in part (see ControlFrameRecorder)
    // goes as its kept bytes closed by 0xF7, so the file stays a row of frames.
    static juce::MemoryBlock sysExBytes (const ControlFrameRows& rows);
};
