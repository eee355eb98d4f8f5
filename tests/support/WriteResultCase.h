#pragma once

#include <juce_core/juce_core.h>

#include <array>

// What a HID write's byte count and the system's error text turn into, for
// every layer that reports writes: the scripted system and the hidapi back end.
struct WriteResultCase
{
    int written;              // what the write returned
    const char* error;        // the system's error text after it (UTF-8)
    bool ok;
    const char* message;      // the result's error message

    static constexpr std::array<WriteResultCase, 5> all()
    {
        return { {
            { 1089, "", true, "" },
            { 64, "", true, "" },                    // a short count is still success
            { 0, "", false, "no bytes written" },
            { -1, "", false, "Unknown Error" },
            { -1, "Broken pipe", false, "Broken pipe" },
        } };
    }
};
