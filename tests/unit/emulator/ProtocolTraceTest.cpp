#include "protocol/ProtocolTable.h"
#include "emulator/ProtocolTrace.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Direction = ProtocolTrace::Direction;

// The data is given as ints so that cases can list byte values and characters together. Each value
// is narrowed to a byte when inserted.
juce::MidiMessage sysEx (std::vector<int> data)
{
    std::vector<std::uint8_t> bytes { 0xF0 };
    bytes.insert (bytes.end(), data.begin(), data.end());
    bytes.push_back (0xF7);
    return juce::MidiMessage (bytes.data(), (int) bytes.size());
}

juce::MidiMessage frame (int command, int subCommand, const std::vector<int>& payload = {})
{
    std::vector<int> data { makerIdentifier[0], makerIdentifier[1], makerIdentifier[2], command, subCommand };
    data.insert (data.end(), payload.begin(), payload.end());
    return sysEx (data);
}

juce::MidiMessage textFrame (int command, int subCommand, const juce::String& text)
{
    // The payload is the raw UTF-8 bytes, so its length is counted in bytes, not characters.
    const auto* utf8 = reinterpret_cast<const std::uint8_t*> (text.toRawUTF8());
    return frame (command, subCommand, std::vector<int> (utf8, utf8 + text.getNumBytesAsUTF8()));
}

TEST (VirtualProtocolTrace, FormatsOneLinePerFrame)
{
    struct Case
    {
        const char* description;
        Direction direction;
        juce::MidiMessage message;
        juce::String expected;
    };

    // This JSON is plain ASCII under 80 bytes, so its character count equals its byte count and
    // the whole text is shown after the length.
    const juce::String deviceInfo = R"({"serial":"QV1-2412-0173","versionText":"1.4.2","hwRevision":"HW version 2.4"})";
    const juce::String eighty = juce::String::repeatedString ("x", 80);
    const juce::String eightyOne = juce::String::repeatedString ("x", 81);
    // The degree sign and the umlaut each take two UTF-8 bytes. The expected length therefore uses
    // getNumBytesAsUTF8, not length().
    const auto umlauts = juce::String::fromUTF8 (u8"W temp: 41.5 °C, Lüfter aus");

    const Case cases[] = {
        { "request without payload", Direction::appToDevice, frame (0x02, 0x7F), "app>dev 02 7F 0" },
        { "answer with short JSON", Direction::deviceToApp, textFrame (0x01, 0x7F, deviceInfo),
          "dev>app 01 7F " + juce::String (deviceInfo.length()) + " " + deviceInfo },
        { "acknowledgement", Direction::deviceToApp, frame (0x7E, 0x01), "dev>app 7E 01 0" },
        { "hex digits are upper case", Direction::appToDevice, frame (0x7E, 0x0A, { 0x0B }), "app>dev 7E 0A 1" },
        { "binary payload shows its length only", Direction::appToDevice, frame (0x05, 0x06, { 0x02, 0x23 }), "app>dev 05 06 2" },
        { "text of exactly 80 bytes is shown", Direction::deviceToApp, textFrame (0x7F, 0x00, eighty), "dev>app 7F 00 80 " + eighty },
        { "text of 81 bytes is not", Direction::deviceToApp, textFrame (0x7F, 0x00, eightyOne), "dev>app 7F 00 81" },
        { "length counts UTF-8 bytes", Direction::deviceToApp, textFrame (0x7F, 0x00, umlauts),
          "dev>app 7F 00 " + juce::String ((int) umlauts.getNumBytesAsUTF8()) + " " + umlauts },
        { "line breaks are not printable", Direction::appToDevice, textFrame (0x01, 0x01, "{\r\n}"), "app>dev 01 01 4" },
        { "tab is not printable", Direction::appToDevice, textFrame (0x01, 0x01, "a\tb"), "app>dev 01 01 3" },
        { "DEL is not printable", Direction::appToDevice, frame (0x7F, 0x00, { 'a', 0x7F }), "app>dev 7F 00 2" },
        { "zero byte is not printable", Direction::appToDevice, frame (0x7F, 0x00, { 'a', 0x00, 'b' }), "app>dev 7F 00 3" },
        { "invalid UTF-8 is not printable", Direction::deviceToApp, frame (0x7F, 0x00, { 'a', 0xC3 }), "dev>app 7F 00 2" },
        { "another maker identifier", Direction::deviceToApp, sysEx ({ 0x00, 0x21, 0x09, 0x01, 0x7F, 'x' }), "dev>app ?? ?? 6" },
        { "four data bytes", Direction::appToDevice, sysEx ({ makerIdentifier[0], makerIdentifier[1], makerIdentifier[2], 0x02 }),
          "app>dev ?? ?? 4" },
        { "empty SysEx", Direction::appToDevice, sysEx ({}), "app>dev ?? ?? 0" },
        { "not SysEx", Direction::appToDevice, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        EXPECT_EQ (ProtocolTrace::formatLine (c.direction, c.message), c.expected);
    }
}

TEST (VirtualProtocolTrace, RecognisesPrintableText)
{
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        bool printable;
    };

    // A payload is printable only if every code point is valid UTF-8 and not a control character.
    // This includes the C1 range, so U+0085 fails while é and € pass. An empty payload counts as
    // printable, although formatLine shows no text for it.
    const Case cases[] = {
        { { 'O', 'K', ' ', '~' }, true },
        { { 0xC3, 0xA9 }, true },        // é
        { { 0xE2, 0x82, 0xAC }, true },  // €
        { { 0xC2, 0x85 }, false },       // NEL, a C1 control character
        { { 0xC3 }, false },             // cut-off sequence
        { { 0xFF, 'a' }, false },
        { { 'a', 0x1F }, false },
        { {}, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ProtocolTrace::isPrintableText (c.bytes.data(), c.bytes.size()), c.printable)
            << juce::String::toHexString (c.bytes.data(), (int) c.bytes.size());
}
} // namespace
