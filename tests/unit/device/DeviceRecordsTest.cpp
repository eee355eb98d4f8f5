/*
 * Checks the two records that hold what the controller reports. DeviceStatus parses a JSON
 * information answer and tracks connected, update-mode and disconnected states. MemoryStatus reads
 * a free percentage from a JSON answer. Each test builds a fresh record, sometimes seeds a field
 * first, feeds it text and then checks which fields changed. That pins down both what an accepted
 * answer sets and what a rejected one leaves untouched.
 */
#include "device/DeviceStatus.h"
#include "device/MemoryStatus.h"

#include <gtest/gtest.h>

namespace
{
    // The default record is the baseline that reset() is later compared with, except that reset
    // keeps the hardware revision.
    TEST (DeviceStatus, StartsDisconnectedWithNothingReported)
    {
        DeviceStatus status;
        EXPECT_EQ (status.state, DeviceStatus::disconnected);
        EXPECT_TRUE (status.versionText.isEmpty());
        EXPECT_TRUE (status.serial.isEmpty());
        EXPECT_TRUE (status.hwRevision.isEmpty());
        EXPECT_FALSE (status.infoReceived);
    }

    TEST (DeviceStatus, ParsesTheDeviceInformation)
    {
        struct Case { const char* text; const char* serial; const char* version; const char* hardware; };
        // The three cases are a full answer whose extra key is ignored, numbers that come out as
        // their text ("1234", "2.5") while the absent hwRevision ends empty, and a key differing
        // only in case, which is not found, so every field ends empty.
        const Case cases[] = {
            { R"({"serial":"QV1-7","versionText":"1.4.2","hwRevision":"HW version 2.4","extra":1})", "QV1-7", "1.4.2", "HW version 2.4" },
            { R"({"serial":1234,"versionText":2.5})", "1234", "2.5", "" },
            { R"({"Serial":"x"})", "", "", "" },         // keys are case-sensitive
        };

        for (const auto& c : cases)
        {
            DeviceStatus status;
            // Seeding "old" shows that any object answer overwrites hwRevision, even when the key
            // is absent: the last two cases expect an empty string, not "old".
            status.hwRevision = "old";
            status.parse (c.text);
            EXPECT_EQ (status.serial, c.serial) << c.text;
            EXPECT_EQ (status.versionText, c.version) << c.text;
            EXPECT_EQ (status.hwRevision, c.hardware) << c.text;
            // Any text that reads as a JSON object counts as answered, even one holding none of
            // the expected keys.
            EXPECT_TRUE (status.infoReceived) << c.text;
        }
    }

    // The poll asks again until an answer reads as an object.
    TEST (DeviceStatus, TextThatIsNotAJsonObjectDoesNotCountAsAnswered)
    {
        // The texts are plain words, a bare number, cut-off JSON, 5000 nested brackets, an array
        // holding the right words and the empty string; none of them is an object.
        const juce::StringArray texts { "not json", "7", "{\"serial\":", juce::String::repeatedString ("[", 5000), R"(["serial","QV1"])", "" };
        for (const auto& text : texts)
        {
            DeviceStatus status;
            // Unlike the object cases above, a rejected text leaves the seeded revision in place,
            // so a failed parse changes no field at all.
            status.hwRevision = "HW 1";
            status.parse (text);
            EXPECT_TRUE (status.serial.isEmpty());
            EXPECT_TRUE (status.versionText.isEmpty());
            EXPECT_EQ (status.hwRevision, "HW 1");
            EXPECT_FALSE (status.infoReceived) << text;
        }
    }

    TEST (DeviceStatus, ConnectionTransitions)
    {
        DeviceStatus status;

        status.setConnected();
        EXPECT_TRUE (status.isConnected());
        status.infoReceived = true;
        status.setConnected();                   // already connected: the flag stays
        EXPECT_TRUE (status.infoReceived);

        // Update mode is not the disconnected state, yet isConnected reports false for it.
        status.setUpdateMode();
        EXPECT_FALSE (status.isConnected());
        EXPECT_EQ (status.state, DeviceStatus::updateMode);

        status.setConnected();                   // from update mode: asks again
        EXPECT_FALSE (status.infoReceived);

        status.parse (R"({"serial":"S","versionText":"V","hwRevision":"H"})");
        // reset goes back to disconnected and clears serial, version and the flag, but keeps the
        // revision "H" parsed just before.
        status.reset();
        EXPECT_EQ (status.state, DeviceStatus::disconnected);
        EXPECT_TRUE (status.serial.isEmpty());
        EXPECT_TRUE (status.versionText.isEmpty());
        EXPECT_EQ (status.hwRevision, "H");
        EXPECT_FALSE (status.infoReceived);
    }

    TEST (MemoryStatus, ReadsTheFreePercentage)
    {
        struct Case { const char* text; int expected; };
        // 57.9 reads as 57 and a numeric string is converted. Values outside 0 to 100 are kept
        // with no clamping. An object without the key and a bare array both give 0 and still count
        // as received, unlike DeviceStatus, which rejects arrays.
        const Case cases[] = {
            { R"({"freePercentage":57})", 57 },
            { R"({"freePercentage":57.9})", 57 },
            { R"({"freePercentage":"42"})", 42 },
            { R"({"freePercentage":-5})", -5 },
            { R"({"freePercentage":140})", 140 },
            { R"({"other":1})", 0 },
            { R"([57])", 0 },
        };

        for (const auto& c : cases)
        {
            MemoryStatus memory;
            // Seeding 99 shows that an accepted answer without the key overwrites the value with 0
            // rather than keeping it.
            memory.freePercentage = 99;
            memory.parse (c.text);
            EXPECT_EQ (memory.freePercentage, c.expected) << c.text;
            EXPECT_TRUE (memory.received) << c.text;
        }
    }

    TEST (MemoryStatus, TextThatIsNotJsonChangesNothing)
    {
        MemoryStatus memory;
        memory.parse (R"({"freePercentage":30})");
        // An unparsable text after a good one keeps the earlier value and the received flag.
        memory.parse ("garbage");
        EXPECT_EQ (memory.freePercentage, 30);
        EXPECT_TRUE (memory.received);

        MemoryStatus fresh;
        // An unfinished object is not JSON, so a fresh record stays unreceived at 0.
        fresh.parse ("{");
        EXPECT_FALSE (fresh.received);
        EXPECT_EQ (fresh.freePercentage, 0);
    }
}
