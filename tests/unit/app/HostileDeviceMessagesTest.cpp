#include "app/DeviceSession.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SysExBytes.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <limits>

// What a faulty or hostile controller can send on the control port, played in
// through the control input and the dispatcher into the session's records.
namespace
{
    constexpr int intMin = std::numeric_limits<int>::min();
    constexpr int intMax = std::numeric_limits<int>::max();

    struct JsonMessage { juce::uint8 subCommand; const char* name; };
    const JsonMessage jsonMessages[] = {
        { 0x00, "preset document" },
        { 0x01, "preset document" },
        { 0x05, "snapshot list" },
        { 0x7E, "memory report" },
        { 0x7F, "device information" },
    };

    struct HostileMessagesFixture : public ::testing::Test
    {
        FakeMidiPortSystem ports;
        TestPlatform platform { ports };
        std::unique_ptr<DeviceSession> session;

        void SetUp() override
        {
            session = std::make_unique<DeviceSession> (platform);
            session->stopPolling();
            ports.addController();
            session->poll();
            MessagePump::runFor (20);
        }

        void TearDown() override
        {
            session.reset();
            MessagePump::runFor (10);
        }

        // Delivered on the control input as the input thread would, then handled.
        void deviceSends (juce::uint8 subCommand, const juce::String& payload)
        {
            deviceSendsBytes (SysExBytes::frame ({ 0x01, subCommand }, payload));
        }

        void deviceSendsBytes (const SysExBytes::Bytes& bytes)
        {
            auto* control = ports.findOpenInput ("in3");
            ASSERT_NE (control, nullptr);
            control->deliver (SysExBytes::raw (bytes));
            MessagePump::runFor (20);
        }

        void sendGoodState()
        {
            deviceSends (0x7F, R"({"serial":"S-1","versionText":"1.0","hwRevision":"HW 1"})");
            deviceSends (0x01, R"({"name":"Good","controls":[{"id":2,"pageId":1,"name":"A"}]})");
            deviceSends (0x7E, R"({"freePercentage":40})");
            deviceSends (0x05, R"([{"slot":1,"bankNumber":0,"name":"Snap"}])");
        }

        void expectGoodState (const juce::String& context)
        {
            EXPECT_EQ (session->getDeviceStatus().serial, "S-1") << context;
            EXPECT_EQ (session->getDeviceStatus().versionText, "1.0") << context;
            EXPECT_EQ (session->getPresetSummary().name, "Good") << context;
            ASSERT_EQ (session->getControlList().size(), 1) << context;
            EXPECT_EQ (session->getControlList()[0].name, "A") << context;
            EXPECT_EQ (session->getMemoryStatus().freePercentage, 40) << context;
            ASSERT_EQ (session->getSnapshotList().getRecords().size(), 1) << context;
            EXPECT_EQ (session->getSnapshotList().getRecords()[0].name, "Snap") << context;
        }
    };

    // The crash: a nesting guard fooled by a quote, then a parser recursing once
    // per bracket. Every such payload is now refused without touching the records.
    TEST_F (HostileMessagesFixture, DeeplyNestedPayloadsAreRefusedOnEveryJsonMessage)
    {
        const auto brackets = juce::String::repeatedString ("[", 100000);
        const auto braces = juce::String::repeatedString ("{\"a\":", 100000);
        const juce::String payloads[] = {
            "['\"'," + brackets,
            "[\"'\"," + brackets,
            "['\"'," + brackets + juce::String::repeatedString ("]", 100001),
            "{\"a\":'\"',\"b\":" + brackets,
            "{\"a\":\"'\",\"b\":" + braces,
            "['\\\"'," + braces,
            brackets,
            braces,
        };

        sendGoodState();

        for (const auto& message : jsonMessages)
        {
            for (const auto& payload : payloads)
            {
                deviceSends (message.subCommand, payload);
                expectGoodState (juce::String (message.name) + " with " + payload.substring (0, 12));
            }
        }

        // And the link still works afterwards.
        deviceSends (0x01, R"({"name":"After","controls":[]})");
        EXPECT_EQ (session->getPresetSummary().name, "After");
    }

    TEST_F (HostileMessagesFixture, ExtremeNumbersClampInsteadOfOverflowing)
    {
        struct Case { const char* number; int asInt; int slotIndex; int page; };
        // slotIndex = (id - 1) % 36 and page = pageId - 1, both from the clamped value.
        const Case cases[] = {
            { "-2147483648", intMin, -21, intMin },
            { "2147483648", intMax, 18, intMax - 1 },
            { "2147483647", intMax, 18, intMax - 1 },
            { "1e10", intMax, 18, intMax - 1 },
            { "1e300", intMax, 18, intMax - 1 },
            { "-1e300", intMin, -21, intMin },
            { "99999999999999999999", intMax, 18, intMax - 1 },
            { "-99999999999999999999", intMin, -21, intMin },
            { "\"-2147483649\"", intMin, -21, intMin },
            { "\"99999999999999999999\"", intMax, 18, intMax - 1 },
            { "37.9", 37, 0, 36 },
        };

        for (const auto& c : cases)
        {
            const juce::String n (c.number);
            deviceSends (0x01, "{\"name\":\"N\",\"controls\":[{\"id\":" + n + ",\"pageId\":" + n + "}]}");
            ASSERT_EQ (session->getControlList().size(), 1) << n;
            EXPECT_EQ (session->getControlList()[0].slotIndex, c.slotIndex) << n;
            EXPECT_EQ (session->getControlList()[0].page, c.page) << n;

            deviceSends (0x05, "[{\"slot\":" + n + ",\"bankNumber\":" + n + "}]");
            ASSERT_EQ (session->getSnapshotList().getRecords().size(), 1) << n;
            EXPECT_EQ (session->getSnapshotList().getRecords()[0].slot, c.asInt) << n;
            EXPECT_EQ (session->getSnapshotList().getRecords()[0].bankNumber, c.asInt) << n;

            deviceSends (0x7E, "{\"freePercentage\":" + n + "}");
            EXPECT_EQ (session->getMemoryStatus().freePercentage, c.asInt) << n;
        }
    }

    // Numbers JUCE's own parser read past its input or overflowed on: refused as
    // a whole, so the records keep what they had.
    TEST_F (HostileMessagesFixture, NumbersNoDoubleHoldsAndCutOffNumbersAreRefused)
    {
        const juce::String numbers[] = { "1e3021474836480", "-1e3021474836480", "1e400", "-", "-]", "- 5" };

        sendGoodState();

        for (const auto& number : numbers)
        {
            deviceSends (0x01, "{\"name\":\"X\",\"controls\":[{\"id\":" + number);
            deviceSends (0x01, "{\"name\":\"X\",\"controls\":[{\"id\":" + number + "}]}");
            deviceSends (0x05, "[{\"slot\":" + number);
            deviceSends (0x05, "[" + number);
            deviceSends (0x7E, "{\"freePercentage\":" + number);
            deviceSends (0x7E, "{\"freePercentage\":" + number + "}");
            deviceSends (0x7F, "{\"serial\":" + number);
            expectGoodState (number);
        }

        // The frame may end right after the minus sign, with nothing behind it in memory.
        deviceSendsBytes ({ 0xF0, 0x00, 0x22, 0x51, 0x01, 0x7E, '[', '-', 0xF7 });
        expectGoodState ("frame ending in a minus");
    }

    TEST_F (HostileMessagesFixture, TextAfterTheDocumentIsIgnored)
    {
        const juce::String tails[] = { "\n", "\r\n", " ", " trailing text", "}]", "{\"name\":\"Second\"}" };

        for (const auto& tail : tails)
        {
            deviceSends (0x01, R"({"name":"Tail","controls":[{"id":3,"pageId":2}]})" + tail);
            EXPECT_EQ (session->getPresetSummary().name, "Tail") << tail;
            ASSERT_EQ (session->getControlList().size(), 1) << tail;
            EXPECT_EQ (session->getControlList()[0].slotIndex, 2) << tail;

            deviceSends (0x05, R"([{"slot":4,"bankNumber":5}])" + tail);
            ASSERT_EQ (session->getSnapshotList().getRecords().size(), 1) << tail;
            EXPECT_EQ (session->getSnapshotList().getRecords()[0].bankNumber, 5) << tail;
        }

        // A trailing zero byte: the payload text ends before it.
        auto frame = SysExBytes::frame ({ 0x01, 0x7E }, R"({"freePercentage":63})");
        frame.insert (frame.end() - 1, 0x00);
        deviceSendsBytes (frame);
        EXPECT_EQ (session->getMemoryStatus().freePercentage, 63);
    }

    TEST_F (HostileMessagesFixture, EmptyPayloadsReadAsAnEmptyDocument)
    {
        sendGoodState();

        for (const auto& message : jsonMessages)
            deviceSends (message.subCommand, {});

        // An empty text is an empty document: no name, no controls, 0 %; a
        // snapshot list must be a list and the device information an object,
        // so those are refused (the information is asked for again).
        EXPECT_EQ (session->getPresetSummary().name, "");
        EXPECT_TRUE (session->getPresetSummary().valid);
        EXPECT_EQ (session->getControlList().size(), 0);
        EXPECT_EQ (session->getMemoryStatus().freePercentage, 0);
        EXPECT_EQ (session->getDeviceStatus().serial, "S-1");
        EXPECT_EQ (session->getDeviceStatus().versionText, "1.0");
        EXPECT_EQ (session->getDeviceStatus().hwRevision, "HW 1");
        EXPECT_FALSE (session->getDeviceStatus().infoReceived);
        EXPECT_EQ (session->getSnapshotList().getRecords().size(), 1);
    }

    TEST_F (HostileMessagesFixture, InvalidUtf8BecomesReplacementCharacters)
    {
        const auto replacement = juce::String::charToString (0xFFFD);

        // Inside a string: the text arrives with U+FFFD in place of each bad byte.
        auto frame = SysExBytes::frame ({ 0x01, 0x01 }, "{\"name\":\"A");
        frame.insert (frame.end() - 1, { 0xC3, 'B', 0xFF, '"', '}' });
        deviceSendsBytes (frame);
        EXPECT_EQ (session->getPresetSummary().name, "A" + replacement + "B" + replacement);

        // Outside a string it is not JSON: refused.
        auto broken = SysExBytes::frame ({ 0x01, 0x01 }, "{\"name\":\"C\"");
        broken.insert (broken.end() - 1, { 0xC3, '}' });
        deviceSendsBytes (broken);
        EXPECT_EQ (session->getPresetSummary().name, "A" + replacement + "B" + replacement);
    }
}
