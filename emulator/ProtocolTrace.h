#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// One line of text per SysEx frame on the control port, for watching the
// conversation between the application and the controller.
//
//   app>dev 02 7F 0
//   dev>app 01 7E 20 {"freePercentage":91}
//
// Direction, command and sub-command as two upper-case hex digits, payload
// length in bytes, then the payload text when it is at most 80 bytes of
// printable UTF-8 (binary payloads such as bank and slot numbers, and multi-line
// JSON, show only their length). A frame this system cannot read (another maker
// identifier, or fewer than five data bytes) has no command to show: it is
// written as "?? ??" followed by the number of all its data bytes between 0xF0
// and 0xF7, so foreign traffic stays visible without being misread.
class ProtocolTrace
{
public:
    enum class Direction
    {
        appToDevice,
        deviceToApp
    };

    static constexpr int maxPayloadTextBytes = 80;

    // The empty text for a message that is not SysEx.
    static juce::String formatLine (Direction direction, const juce::MidiMessage& message);

    // True when the bytes are valid UTF-8 without control characters.
    static bool isPrintableText (const void* data, size_t size);
};
