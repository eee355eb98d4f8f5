#include "device/DeviceStatus.h"
#include "device/MemoryStatus.h"

#include <gtest/gtest.h>

namespace
{
    TEST (DeviceStatus, StartsDisconnectedWithPlaceholders)
    {
        DeviceStatus status;
        EXPECT_EQ (status.state, 0);
        EXPECT_EQ (status.versionText, "N/A");
        EXPECT_EQ (status.serial, "serial# N/A");
        EXPECT_TRUE (status.hwRevision.isEmpty());
        EXPECT_FALSE (status.infoReceived);
        EXPECT_EQ (status.stateName (0), "Disconnected");
        EXPECT_EQ (status.stateName (1), "Connected");
        EXPECT_EQ (status.stateName (2), "Update mode");
        EXPECT_EQ (status.stateName (3), "Unknown");
        EXPECT_EQ (status.stateName (4), "In use by another program");
        EXPECT_EQ (status.stateName (5), "");
        EXPECT_EQ (status.stateName (-1), "");
    }

    TEST (DeviceStatus, ParsesTheDeviceInformation)
    {
        struct Case { const char* text; const char* serial; const char* version; const char* hardware; };
        const Case cases[] = {
            { R"({"serial":"QV1-7","versionText":"1.4.2","hwRevision":"HW version 2.4","extra":1})", "QV1-7", "1.4.2", "HW version 2.4" },
            { R"({"serial":1234,"versionText":2.5})", "1234", "2.5", "" },
            { R"({"Serial":"x"})", "", "", "" },         // keys are case-sensitive
        };

        for (const auto& c : cases)
        {
            DeviceStatus status;
            status.hwRevision = "old";
            status.parse (c.text);
            EXPECT_EQ (status.serial, c.serial) << c.text;
            EXPECT_EQ (status.versionText, c.version) << c.text;
            EXPECT_EQ (status.hwRevision, c.hardware) << c.text;
            EXPECT_TRUE (status.infoReceived) << c.text;
        }
    }

    // The poll asks again until an answer reads as an object.
    TEST (DeviceStatus, TextThatIsNotAJsonObjectDoesNotCountAsAnswered)
    {
        const juce::StringArray texts { "not json", "7", "{\"serial\":", juce::String::repeatedString ("[", 5000), R"(["serial","QV1"])", "" };
        for (const auto& text : texts)
        {
            DeviceStatus status;
            status.hwRevision = "HW 1";
            status.parse (text);
            EXPECT_EQ (status.serial, "serial# N/A");
            EXPECT_EQ (status.versionText, "N/A");
            EXPECT_EQ (status.hwRevision, "HW 1");
            EXPECT_FALSE (status.infoReceived) << text;
        }
    }

    TEST (DeviceStatus, ConnectionTransitions)
    {
        DeviceStatus status;
        EXPECT_FALSE (status.takeStateChange());

        status.setConnected();
        EXPECT_TRUE (status.isConnected());
        status.infoReceived = true;
        status.setConnected();                   // already connected: the flag stays
        EXPECT_TRUE (status.infoReceived);
        EXPECT_TRUE (status.takeStateChange());
        EXPECT_FALSE (status.takeStateChange());

        status.setUpdateMode();
        EXPECT_FALSE (status.isConnected());
        EXPECT_TRUE (status.takeStateChange());
        EXPECT_EQ (status.lastShownState, 2);

        status.setConnected();                   // from update mode: asks again
        EXPECT_FALSE (status.infoReceived);

        status.parse (R"({"serial":"S","versionText":"V","hwRevision":"H"})");
        status.reset();
        EXPECT_EQ (status.state, 0);
        EXPECT_EQ (status.serial, "serial# N/A");
        EXPECT_EQ (status.versionText, "N/A");
        EXPECT_EQ (status.hwRevision, "H");
        EXPECT_FALSE (status.infoReceived);
        EXPECT_EQ (status.lastShownState, 2) << "reset leaves the shown state for the poll to notice";
    }

    TEST (MemoryStatus, ReadsTheFreePercentage)
    {
        struct Case { const char* text; int expected; };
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
            memory.freePercentage = 99;
            memory.rawText = c.text;
            memory.parse();
            EXPECT_EQ (memory.freePercentage, c.expected) << c.text;
            EXPECT_TRUE (memory.received) << c.text;
        }
    }

    TEST (MemoryStatus, TextThatIsNotJsonChangesNothing)
    {
        MemoryStatus memory;
        memory.rawText = R"({"freePercentage":30})";
        memory.parse();
        memory.rawText = "garbage";
        memory.parse();
        EXPECT_EQ (memory.freePercentage, 30);
        EXPECT_TRUE (memory.received);

        MemoryStatus fresh;
        fresh.rawText = "{";
        fresh.parse();
        EXPECT_FALSE (fresh.received);
        EXPECT_EQ (fresh.freePercentage, 0);
    }
}
