/*
 * Exercises the emulated controller from outside, through its public calls. Requests are built as
 * SysEx frames and passed to receive on the control port. Whatever the controller hands to its
 * output sink is collected together with its port and the sending thread. SetUp installs the sink
 * and a trace collector; each test then drives exchanges, fault plans, on-demand sends or traffic
 * settings, and checks both the answers and the state the controller holds afterwards. Waiting
 * combines the collector's condition variable with the controller's idle and handled waits, all
 * bounded by one timeout. The VirtualMusicalTraffic tests drive the musical traffic generator
 * directly, pulse by pulse, with no controller.
 */
#include "protocol/ProtocolTable.h"
#include "protocol/Palette.h"
#include "protocol/ProtocolFrame.h"
#include "emulator/FactoryContent.h"
#include "emulator/MusicalTrafficGenerator.h"
#include "emulator/ProtocolTrace.h"
#include "emulator/VirtualController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
using Bytes = std::vector<int>;

// Upper bound in milliseconds for every wait here, both on collected messages and on the
// controller going idle or handled. A hang becomes a failed expectation after ten seconds instead
// of a stuck run.
constexpr int waitTimeoutMs = 10000;

Bytes bytesOf (const juce::MidiMessage& message)
{
    // Widens each raw byte to an int, so answers compare directly with frameBytes results and
    // gtest prints any mismatch as numbers.
    return Bytes (message.getRawData(), message.getRawData() + message.getRawDataSize());
}

Bytes textBytes (const juce::String& text)
{
    // Read through an unsigned byte pointer so UTF-8 bytes from 0x80 up become 128 to 255 rather
    // than negative values. That matches what bytesOf yields for the same text on the wire.
    const auto* utf8 = reinterpret_cast<const std::uint8_t*> (text.toRawUTF8());
    return Bytes (utf8, utf8 + text.getNumBytesAsUTF8());
}

// 0xF0, our maker identifier, command, sub-command, payload, 0xF7.
Bytes frameBytes (int command, int subCommand, const Bytes& payload = {})
{
    // For example, frameBytes (0x7E, 0x01) gives F0, the three maker bytes, 7E, 01, F7, which is
    // seven bytes in all; any payload sits between the sub-command and the end byte.
    Bytes bytes { 0xF0, makerIdentifier[0], makerIdentifier[1], makerIdentifier[2], command, subCommand };
    bytes.insert (bytes.end(), payload.begin(), payload.end());
    bytes.push_back (0xF7);
    return bytes;
}

juce::MidiMessage message (const Bytes& bytes)
{
    // Each int is narrowed to one byte, so callers must keep values within 0 to 255; MidiMessage
    // then takes the bytes as a single message.
    std::vector<std::uint8_t> raw (bytes.begin(), bytes.end());
    return juce::MidiMessage (raw.data(), (int) raw.size());
}

juce::MidiMessage request (int command, int subCommand, const Bytes& payload = {})
{
    return message (frameBytes (command, subCommand, payload));
}

Bytes operator+ (Bytes left, const Bytes& right)
{
    // Takes the left side by value, so the caller's vector is untouched and the joined copy is
    // returned; used to put a bank and slot byte ahead of JSON text.
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

juce::String payloadText (const juce::MidiMessage& frame)
{
    const auto parsed = ProtocolFrame::parse (frame);
    // Yields an empty string for anything ProtocolFrame::parse rejects, so a missing or malformed
    // answer shows up as a failed text comparison instead of a crash.
    return parsed.has_value() ? parsed->getPayloadText() : juce::String();
}

juce::var parseJson (const juce::String& text)
{
    juce::var value;
    const auto result = juce::JSON::parse (text, value);
    // EXPECT rather than ASSERT: a parse failure is recorded with the offending text and the
    // caller still gets an empty var back, whose lookups then fail their own checks.
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage() << " in " << text;
    return value;
}

// Everything the controller hands to its sink, with the thread it came on.
class SentMessages
{
public:
    // One delivery: the port the controller chose, the message, and the id of the thread that
    // called the sink, which the threading test compares against the test thread.
    struct Item
    {
        int port;
        juce::MidiMessage message;
        std::thread::id thread;
    };

    void add (int port, const juce::MidiMessage& sentMessage)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            items.push_back ({ port, sentMessage, std::this_thread::get_id() });
        }

        // Notifies after the guard's scope has ended, so a woken waiter can take the lock at once;
        // notify_all wakes every waiter.
        changed.notify_all();
    }

    bool waitUntil (std::function<bool (const std::vector<Item>&)> condition)
    {
        std::unique_lock<std::mutex> guard (lock);
        // wait_for with a predicate checks the condition under the lock before sleeping and after
        // each wake, so a condition already met returns true at once; false means the timeout
        // passed with it still unmet.
        return changed.wait_for (guard, std::chrono::milliseconds (waitTimeoutMs), [&] { return condition (items); });
    }

    bool waitForCount (size_t count)
    {
        // At least count items, not exactly: extra deliveries also satisfy it, so callers that
        // need an exact number check the size afterwards.
        return waitUntil ([count] (const std::vector<Item>& sent) { return sent.size() >= count; });
    }

    std::vector<Item> get() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Returns a copy made under the lock, so callers can iterate over it while the controller
        // thread keeps adding.
        return items;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> guard (lock);
        items.clear();
    }

private:
    // mutable so the const get can lock it; it guards items and is the mutex the condition
    // variable waits with.
    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<Item> items;
};

// Owns one controller per test, with its sink and trace callback wired to the collectors; the
// helpers combine receive with the waits so each test reads as request and answer.
class VirtualControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The trace callback can run on the controller's thread while getTraceLines reads on the
        // test thread, so both sides take traceLock.
        controller.onTrace = [this] (const juce::String& line)
        {
            const std::lock_guard<std::mutex> guard (traceLock);
            traceLines.add (line);
        };

        // Messages the controller hands to the sink, on any port, land in sent along with the
        // calling thread's id.
        controller.setOutputSink ([this] (int port, const juce::MidiMessage& sentMessage) { sent.add (port, sentMessage); });
    }

    // Detaching the sink first stops deliveries into the collectors before the fixture's members
    // are destroyed.
    void TearDown() override { controller.setOutputSink (nullptr); }

    // Sends as the app does and returns what came back once the controller has
    // handled it and sent everything that was due.
    std::vector<SentMessages::Item> exchange (const juce::MidiMessage& toController, size_t expectedAnswers = 1)
    {
        // Cleared first, so the result holds only what this request caused.
        sent.clear();
        controller.receive (VirtualController::controlPort, toController);
        // The count wait catches the expected answers; the idle wait then lets anything further
        // that was due arrive as well, such as an ack after log lines. Both are EXPECTs, so on
        // timeout the partial list is still returned for the test's own checks.
        EXPECT_TRUE (sent.waitForCount (expectedAnswers));
        EXPECT_TRUE (controller.waitUntilIdle (waitTimeoutMs));
        return sent.get();
    }

    // The one answer to a request, as bytes; empty when there was not exactly one.
    // Log lines the device writes while it handles the request do not count.
    Bytes answerTo (const juce::MidiMessage& toController)
    {
        // Copied, not erased in place: JUCE 7.0.5's MidiMessage move assignment
        // drops the heap data of the message it overwrites.
        std::vector<SentMessages::Item> answers;
        for (const auto& item : exchange (toController))
        {
            const auto frame = ProtocolFrame::parse (item.message);
            // Frames with command 0x7F and sub-command 0x00, the form sendLogMessage produces, are
            // dropped; everything else, including messages that do not parse, counts as an answer.
            if (! (frame.has_value() && frame->command == 0x7F && frame->subCommand == 0x00))
                answers.push_back (item);
        }

        if (answers.size() != 1)
        {
            // Zero answers and several answers both fail here and yield an empty vector, which
            // then mismatches any expected frame.
            ADD_FAILURE() << answers.size() << " answers";
            return {};
        }

        // An answer must come back on the port its request arrived on.
        EXPECT_EQ (answers[0].port, VirtualController::controlPort);
        return bytesOf (answers[0].message);
    }

    juce::String answerText (int subCommand)
    {
        // Command 0x02 is the data request. Unlike answerTo, log lines are not filtered out here,
        // so any extra message makes this return an empty string and the caller's JSON parse
        // fails.
        const auto answers = exchange (request (0x02, subCommand));
        return answers.size() == 1 ? payloadText (answers[0].message) : juce::String();
    }

    // Sends without expecting anything back; returns what was sent meanwhile.
    std::vector<SentMessages::Item> sendAndSettle (const juce::MidiMessage& toController)
    {
        sent.clear();
        controller.receive (VirtualController::controlPort, toController);
        // No count wait here: when nothing is due, idle alone ends the wait, so an empty result
        // means the controller sent nothing at all.
        EXPECT_TRUE (controller.waitUntilIdle (waitTimeoutMs));
        return sent.get();
    }

    std::vector<std::optional<StoredSnapshot>> storeContents() const
    {
        std::vector<std::optional<StoredSnapshot>> contents;

        // Bank-major order over every position, so comparing two results detects any snapshot that
        // was added, removed, moved or changed.
        for (int bank = 0; bank < VirtualSnapshotStore::numBanks; ++bank)
            for (int slot = 0; slot < VirtualSnapshotStore::slotsPerBank; ++slot)
                contents.push_back (controller.getState().getSnapshot (bank, slot));

        return contents;
    }

    juce::StringArray getTraceLines() const
    {
        const std::lock_guard<std::mutex> guard (traceLock);
        return traceLines;
    }

    // The acknowledgement and refusal frames that change requests expect back.
    const Bytes ack = frameBytes (0x7E, 0x01);
    const Bytes nack = frameBytes (0x7E, 0x00);

    SentMessages sent;
    mutable std::mutex traceLock;
    juce::StringArray traceLines;
    VirtualController controller; // last: its thread stops before the collectors go
};

//==============================================================================
TEST_F (VirtualControllerTest, DeviceInformationAnswerIsTheExactFrame)
{
    // Default identity as exact bytes: keys in the order serial, versionText, hwRevision, with no
    // spaces.
    EXPECT_EQ (answerTo (request (0x02, 0x7F)),
               frameBytes (0x01, 0x7F, textBytes (R"({"serial":"QV1-2412-0173","versionText":"1.4.2","hwRevision":"HW version 2.4"})")));

    // A quote inside the version text must come back escaped as \" in the JSON, so the answer
    // stays parseable.
    controller.getState().setIdentity ("QV1-2501-0042", "1.5.0-beta \"rc\"", "HW version 3.0");
    EXPECT_EQ (answerTo (request (0x02, 0x7F)),
               frameBytes (0x01, 0x7F, textBytes (R"({"serial":"QV1-2501-0042","versionText":"1.5.0-beta \"rc\"","hwRevision":"HW version 3.0"})")));
}

TEST_F (VirtualControllerTest, MemoryAnswerIsTheExactFrame)
{
    controller.getState().setFreePercentage (57);
    EXPECT_EQ (answerTo (request (0x02, 0x7E)), frameBytes (0x01, 0x7E, textBytes (R"({"freePercentage":57})")));
}

TEST_F (VirtualControllerTest, EachDataRequestIsAnsweredWithItsDataMessageInJson)
{
    struct Case
    {
        int kind;
        bool isArray;
        juce::StringArray keys;
    };

    // Sub-command 0x05 is the snapshot list and is answered as a JSON array; the other three kinds
    // come back as objects holding at least the listed keys.
    const Case cases[] = {
        { 0x7F, false, { "serial", "versionText", "hwRevision" } },
        { 0x7E, false, { "freePercentage" } },
        { 0x01, false, { "name", "controls" } },
        { 0x05, true, {} },
    };

    for (const auto& c : cases)
    {
        // Labels failures with the kind in hex, e.g. 7f.
        SCOPED_TRACE (juce::String::toHexString (c.kind).toStdString());
        const auto answers = exchange (request (0x02, c.kind));
        ASSERT_EQ (answers.size(), 1u);

        const auto frame = ProtocolFrame::parse (answers[0].message);
        ASSERT_TRUE (frame.has_value());
        EXPECT_EQ (frame->maker, makerIdentifier);
        EXPECT_EQ (frame->command, 0x01);
        EXPECT_EQ (frame->subCommand, c.kind);

        const auto value = parseJson (frame->getPayloadText());
        EXPECT_EQ (value.isArray(), c.isArray);
        // A JSON object parses to a var holding a DynamicObject and an array to one without, so
        // this checks the shape from the other side.
        EXPECT_EQ (value.getDynamicObject() != nullptr, ! c.isArray);

        for (const auto& key : c.keys)
            EXPECT_TRUE (value.hasProperty (key)) << key;
    }
}

TEST_F (VirtualControllerTest, PresetDocumentDescribesSeveralPagesOfControls)
{
    // The default preset is named Live Set, both in the document served and in the controller's
    // state.
    const auto document = parseJson (answerText (0x01));
    EXPECT_EQ (document["name"].toString(), "Live Set");
    EXPECT_EQ (controller.getState().getPresetName(), "Live Set");

    const auto* controls = document["controls"].getArray();
    ASSERT_NE (controls, nullptr);
    ASSERT_FALSE (controls->isEmpty());

    std::set<std::pair<int, int>> cells;
    std::set<int> pages;
    std::set<juce::String> types;

    for (const auto& control : *controls)
    {
        // Ids run from 1 to 36 within each page; each (page, id) cell may hold one control, which
        // the insert below checks through its second member.
        const int id = control["id"];
        const int pageId = control["pageId"];
        EXPECT_TRUE (id >= 1 && id <= 36) << id;
        EXPECT_GE (pageId, 1);
        EXPECT_TRUE (control["name"].toString().isNotEmpty());
        EXPECT_TRUE (juce::StringArray ({ "Knob", "Button", "Fader" }).contains (control["type"].toString())) << control["type"].toString();
        // Colours must be hex strings taken from the shared palette.
        EXPECT_TRUE (Palette::hexes().contains (control["color"].toString())) << control["color"].toString();
        EXPECT_TRUE (cells.insert ({ pageId, id }).second) << "two controls in one cell";
        pages.insert (pageId);
        types.insert (control["type"].toString());
    }

    // The default preset must span at least three pages and use all three control types.
    EXPECT_GE (pages.size(), 3u);
    EXPECT_EQ (types.size(), 3u);
}

TEST_F (VirtualControllerTest, SnapshotListMatchesTheStore)
{
    const auto list = parseJson (answerText (0x05));
    const auto* elements = list.getArray();
    ASSERT_NE (elements, nullptr);

    std::set<std::pair<int, int>> positions;
    std::set<int> banks;

    for (const auto& element : *elements)
    {
        auto* object = element.getDynamicObject();
        ASSERT_NE (object, nullptr);
        // Exactly four properties per entry, so nothing beyond bankNumber, slot, name and color is
        // listed.
        EXPECT_EQ (object->getProperties().size(), 4);

        const int bank = element["bankNumber"];
        const int slot = element["slot"];
        // isValidPosition bounds each listed place, and a position listed twice fails the insert.
        EXPECT_TRUE (VirtualSnapshotStore::isValidPosition (bank, slot)) << bank << "-" << slot;
        EXPECT_TRUE (positions.insert ({ bank, slot }).second) << "listed twice: " << bank << "-" << slot;
        banks.insert (bank);

        const StoredSnapshot listed { element["name"].toString(), element["color"].toString() };
        // Each entry must equal what the store holds at that place; together with the count check
        // below this proves no stored snapshot is missing from the list.
        EXPECT_EQ (controller.getState().getSnapshot (bank, slot), std::optional<StoredSnapshot> (listed));
        EXPECT_TRUE (Palette::hexes().contains (listed.color)) << listed.color;
    }

    EXPECT_EQ ((int) elements->size(), controller.getState().getSnapshotCount());
    // The default store is partly filled: more than twelve snapshots, fewer than every slot,
    // spread over at least three banks.
    EXPECT_GT (elements->size(), 12);
    EXPECT_LT (elements->size(), VirtualSnapshotStore::numBanks * VirtualSnapshotStore::slotsPerBank);
    EXPECT_GE (banks.size(), 3u);
}

//==============================================================================
TEST_F (VirtualControllerTest, PresetUploadIsAcceptedOnlyForAJsonObject)
{
    struct Case
    {
        const char* description;
        juce::String document;
        bool accepted;
        juce::String name;
    };

    // The escaped case carries a surrogate pair that must decode to the same single character as
    // the raw four-byte UTF-8 form. A name-less object is taken with an empty name; arrays, plain
    // text, empty text and broken JSON are refused.
    const Case cases[] = {
        { "object", R"({"name":"Ambient","controls":[]})", true, "Ambient" },
        { "object with a non-ASCII name", juce::String::fromUTF8 (u8R"({"name":"Café Noir"})"), true, juce::String::fromUTF8 (u8"Café Noir") },
        { "non-ASCII name escaped", R"({"name":"Caf\u00e9 \u20ac \ud83c\udfb9"})", true, juce::String::fromUTF8 (u8"Café € 🎹") },
        { "raw name beyond the BMP", juce::String::fromUTF8 (u8R"({"name":"Café € 🎹"})"), true, juce::String::fromUTF8 (u8"Café € 🎹") },
        { "object without a name", R"({"controls":[]})", true, "" },
        { "multi-line object", "{\r\n  \"name\": \"Spaced\"\r\n}", true, "Spaced" },
        { "array", R"([{"name":"List"}])", false, "" },
        { "empty text", "", false, "" },
        { "plain text", "Live Set", false, "" },
        { "unterminated object", R"({"name":"Broken")", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // Resets to a known name before each case, so a refused upload shows up as the name still
        // reading Before.
        ASSERT_TRUE (controller.getState().setPresetDocument (R"({"name":"Before"})"));

        // An upload is command 0x01, sub-command 0x01, with the document as raw payload text.
        EXPECT_EQ (answerTo (request (0x01, 0x01, textBytes (c.document))), c.accepted ? ack : nack);
        EXPECT_EQ (controller.getState().getPresetName(), c.accepted ? c.name : juce::String ("Before"));
        // The served document must match as well, not only the stored name.
        EXPECT_EQ (parseJson (answerText (0x01))["name"].toString(), c.accepted ? c.name : juce::String ("Before"));
    }
}

TEST_F (VirtualControllerTest, FreeMemoryShrinksWithThePresetSize)
{
    juce::String bigDocument = R"({"name":"Big","controls":[)";

    // 300 controls spread over pages: id is i % 36 + 1 and page is i / 36 + 1, so i = 37 gives id
    // 2 on page 2 and i = 299 gives id 12 on page 9.
    for (int i = 0; i < 300; ++i)
        bigDocument << (i > 0 ? "," : "") << R"({"id":)" << (i % 36 + 1) << R"(,"pageId":)" << (i / 36 + 1)
                    << R"(,"name":"Control number )" << i << R"(","type":"Knob","color":"529DEC"})";

    bigDocument << "]}";

    // A tiny document sets the baseline; the free percentage after each upload is read through a
    // 0x7E data request.
    ASSERT_EQ (answerTo (request (0x01, 0x01, textBytes (R"({"name":"Tiny"})"))), ack);
    const int freeWithTiny = parseJson (answerText (0x7E))["freePercentage"];

    ASSERT_EQ (answerTo (request (0x01, 0x01, textBytes (bigDocument))), ack);
    const int freeWithBig = parseJson (answerText (0x7E))["freePercentage"];

    EXPECT_LE (freeWithTiny, 100);
    EXPECT_GE (freeWithBig, 0);
    // Only the direction is fixed: the big preset must leave strictly less free memory than the
    // tiny one, within 0 to 100, and the state must agree with the answer.
    EXPECT_LT (freeWithBig, freeWithTiny);
    EXPECT_EQ (controller.getState().getFreePercentage(), freeWithBig);
}

//==============================================================================
TEST_F (VirtualControllerTest, SnapshotUpdateStoresNameAndColour)
{
    // The app's own format: several lines, non-ASCII escaped.
    auto* object = new juce::DynamicObject();
    object->setProperty ("slot", 5);
    object->setProperty ("name", juce::String::fromUTF8 (u8"Nuit Étoilée"));
    object->setProperty ("bankNumber", 2);
    object->setProperty ("color", "529DEC");
    const auto json = juce::JSON::toString (juce::var (object));

    ASSERT_FALSE (controller.getState().getSnapshot (2, 5).has_value());
    // A snapshot update is command 0x04, sub-command 0x06, with a bank byte, a slot byte and then
    // the JSON text; here bank 2, slot 5.
    EXPECT_EQ (answerTo (request (0x04, 0x06, Bytes { 2, 5 } + textBytes (json))), ack);
    EXPECT_EQ (controller.getState().getSnapshot (2, 5), std::optional<StoredSnapshot> ({ juce::String::fromUTF8 (u8"Nuit Étoilée"), "529DEC" }));

    // Replacing keeps one snapshot in the slot.
    const int count = controller.getState().getSnapshotCount();
    EXPECT_EQ (answerTo (request (0x04, 0x06, Bytes { 2, 5 } + textBytes (R"({"name":"Dawn","color":"F49500"})"))), ack);
    EXPECT_EQ (controller.getState().getSnapshot (2, 5), std::optional<StoredSnapshot> ({ "Dawn", "F49500" }));
    // Writing over an occupied slot must not change the count.
    EXPECT_EQ (controller.getState().getSnapshotCount(), count);
}

TEST_F (VirtualControllerTest, SnapshotUpdateReadsEscapedAndRawUtf8Alike)
{
    // The Linux app escapes every non-ASCII character, the Windows app sends UTF-8.
    const auto expected = juce::String::fromUTF8 (u8"Été 🎹 №5");
    const juce::String forms[] = {
        R"({"name":"\u00c9t\u00e9 \ud83c\udfb9 \u21165","color":"03A598"})",
        juce::String::fromUTF8 (u8R"({"name":"Été 🎹 №5","color":"03A598"})"),
    };

    // Bank 4 slot 0 takes the escaped form and slot 1 the raw form; both must store the same
    // string.
    for (int slot = 0; slot < 2; ++slot)
    {
        SCOPED_TRACE (forms[slot]);
        EXPECT_EQ (answerTo (request (0x04, 0x06, Bytes { 4, static_cast<std::uint8_t> (slot) } + textBytes (forms[slot]))), ack);
        EXPECT_EQ (controller.getState().getSnapshot (4, slot), std::optional<StoredSnapshot> ({ expected, "03A598" }));
    }

    // The device writes the name back as raw UTF-8.
    const auto listText = answerText (0x05);
    EXPECT_TRUE (listText.contains (juce::String::fromUTF8 (u8R"("name":"Été 🎹 №5")"))) << listText;
}

TEST_F (VirtualControllerTest, SnapshotRemoveEmptiesTheSlot)
{
    controller.getState().setSnapshot (2, 35, { "Last One", "C44795" });
    const int count = controller.getState().getSnapshotCount();

    // A remove is command 0x05, sub-command 0x06, with bank and slot. Slot 35 is the last valid
    // one, since slot 36 is refused in the malformed cases.
    EXPECT_EQ (answerTo (request (0x05, 0x06, { 2, 35 })), ack);
    EXPECT_FALSE (controller.getState().getSnapshot (2, 35).has_value());
    EXPECT_EQ (controller.getState().getSnapshotCount(), count - 1);
}

TEST_F (VirtualControllerTest, SnapshotMoveToAnEmptySlotAndSwapWithAnOccupiedOne)
{
    controller.getState().clearSnapshots();
    const StoredSnapshot intro { "Intro", "FFFFFF" };
    const StoredSnapshot drop { "Drop", "F45C51" };
    controller.getState().setSnapshot (1, 4, intro);
    controller.getState().setSnapshot (5, 7, drop);

    // The move payload is from-bank, from-slot, to-bank, to-slot; moving 1-4 to the empty 1-9
    // leaves 1-4 empty.
    EXPECT_EQ (answerTo (request (0x06, 0x06, { 1, 4, 1, 9 })), ack);
    EXPECT_FALSE (controller.getState().getSnapshot (1, 4).has_value());
    EXPECT_EQ (controller.getState().getSnapshot (1, 9), std::optional<StoredSnapshot> (intro));

    // Moving 1-9 onto the occupied 5-7 swaps the two, so the count stays at two.
    EXPECT_EQ (answerTo (request (0x06, 0x06, { 1, 9, 5, 7 })), ack);
    EXPECT_EQ (controller.getState().getSnapshot (1, 9), std::optional<StoredSnapshot> (drop));
    EXPECT_EQ (controller.getState().getSnapshot (5, 7), std::optional<StoredSnapshot> (intro));
    EXPECT_EQ (controller.getState().getSnapshotCount(), 2);
}

TEST_F (VirtualControllerTest, BankSelectionIsKeptAndAcknowledged)
{
    // Bank selection is command 0x7E, sub-command 0x04, with one bank byte; 11 is the highest
    // accepted and 12 is refused in the malformed cases.
    EXPECT_EQ (answerTo (request (0x7E, 0x04, { 11 })), ack);
    EXPECT_EQ (controller.getState().getSelectedBank(), 11);
    EXPECT_EQ (answerTo (request (0x7E, 0x04, { 0 })), ack);
    EXPECT_EQ (controller.getState().getSelectedBank(), 0);
}

TEST_F (VirtualControllerTest, MalformedOrOutOfRangeChangesAreRejectedAndChangeNothing)
{
    struct Case
    {
        const char* description;
        juce::MidiMessage toController;
    };

    const auto json = textBytes (R"({"name":"Nope","color":"FFFFFF"})");
    // Bank 12 and slot 36 are each one past their range; the other cases carry missing numbers, a
    // wrong count of numbers, or payloads that are not JSON objects.
    const Case cases[] = {
        { "update in bank 12", request (0x04, 0x06, Bytes { 12, 0 } + json) },
        { "update in slot 36", request (0x04, 0x06, Bytes { 0, 36 } + json) },
        { "update without JSON", request (0x04, 0x06, Bytes { 0, 0 } + textBytes ("Nope")) },
        { "update with a JSON array", request (0x04, 0x06, Bytes { 0, 0 } + textBytes ("[]")) },
        { "update with only a bank", request (0x04, 0x06, { 0 }) },
        { "remove slot 36", request (0x05, 0x06, { 0, 36 }) },
        { "remove without a slot", request (0x05, 0x06, { 0 }) },
        { "move to bank 12", request (0x06, 0x06, { 0, 0, 12, 0 }) },
        { "move from slot 36", request (0x06, 0x06, { 0, 36, 0, 0 }) },
        { "move with three numbers", request (0x06, 0x06, { 0, 0, 1 }) },
        { "select bank 12", request (0x7E, 0x04, { 12 }) },
        { "select without a bank", request (0x7E, 0x04) },
    };

    // Bank 3 rather than 0, so a request that fell back to bank 0 would show up as a change.
    ASSERT_TRUE (controller.getState().setSelectedBank (3));
    const auto before = storeContents();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        EXPECT_EQ (answerTo (c.toController), nack);
        // Comparing the whole store proves no snapshot anywhere was touched, not only at the named
        // place.
        EXPECT_EQ (storeContents(), before);
        EXPECT_EQ (controller.getState().getSelectedBank(), 3);
    }
}

TEST_F (VirtualControllerTest, UnknownForeignAndShortFramesGoUnanswered)
{
    struct Case
    {
        const char* description;
        juce::MidiMessage toController;
    };

    // None of these may produce anything, neither ack nor nack: an unknown sub-command, an unknown
    // command, another maker, a frame with no sub-command, and a plain note.
    const Case cases[] = {
        { "unknown request", request (0x02, 0x10) },
        { "unknown command", request (0x03, 0x01) },
        { "another maker identifier", message ({ 0xF0, 0x00, 0x20, 0x33, 0x02, 0x7F, 0xF7 }) },
        { "four data bytes", message ({ 0xF0, makerIdentifier[0], makerIdentifier[1], makerIdentifier[2], 0x02, 0xF7 }) },
        { "not SysEx", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        EXPECT_TRUE (sendAndSettle (c.toController).empty());
    }
}

//==============================================================================
TEST_F (VirtualControllerTest, SilentControllerNeitherAnswersNorActs)
{
    // A silent plan drops every answer and every effect, yet the messages are still recorded as
    // received, three here.
    ControllerFaultPlan silent;
    silent.silent = true;
    controller.setFaults (silent);

    EXPECT_TRUE (sendAndSettle (request (0x02, 0x7F)).empty());
    EXPECT_TRUE (sendAndSettle (request (0x01, 0x01, textBytes (R"({"name":"Ignored"})"))).empty());
    EXPECT_TRUE (sendAndSettle (request (0x7E, 0x04, { 6 })).empty());
    EXPECT_EQ (controller.getState().getPresetName(), "Live Set");
    EXPECT_EQ (controller.getState().getSelectedBank(), 0);
    EXPECT_EQ (controller.getReceivedControlMessages().size(), 3);

    // An empty plan restores normal answers on the same controller.
    controller.setFaults ({});
    EXPECT_EQ (answerTo (request (0x7E, 0x04, { 6 })), ack);
}

TEST_F (VirtualControllerTest, NonJsonKnobSpoilsEveryDataAnswerButNoAcknowledgement)
{
    ControllerFaultPlan nonJson;
    nonJson.answerNonJson = true;
    // Each data answer keeps its frame header but carries text that is not JSON.
    controller.setFaults (nonJson);

    for (int kind : { 0x7F, 0x7E, 0x01, 0x05 })
    {
        SCOPED_TRACE (kind);
        const auto answers = exchange (request (0x02, kind));
        ASSERT_EQ (answers.size(), 1u);

        const auto frame = ProtocolFrame::parse (answers[0].message);
        ASSERT_TRUE (frame.has_value());
        EXPECT_EQ (frame->command, 0x01);
        EXPECT_EQ (frame->subCommand, kind);

        juce::var ignored;
        EXPECT_TRUE (frame->getPayloadText().isNotEmpty());
        // The body is non-empty and unparseable, so an app sees a garbled answer rather than a
        // missing one.
        EXPECT_TRUE (juce::JSON::parse (frame->getPayloadText(), ignored).failed()) << frame->getPayloadText();
    }

    // Acknowledgements are unaffected by this fault, and the upload still takes effect.
    EXPECT_EQ (answerTo (request (0x01, 0x01, textBytes (R"({"name":"Still Fine"})"))), ack);
    EXPECT_EQ (controller.getState().getPresetName(), "Still Fine");
}

TEST_F (VirtualControllerTest, MakerIdentifierOverrideAppliesToEverythingOnTheControlPort)
{
    ControllerFaultPlan otherMaker;
    // These three maker bytes replace the protocol's own in frames sent on the control port, in
    // answers and notices alike.
    otherMaker.makerOverride = { 0x00, 0x21, 0x09 };
    controller.setFaults (otherMaker);

    const auto answer = answerTo (request (0x02, 0x7E));
    ASSERT_GE (answer.size(), 6u);
    // Only the first six bytes are compared, start byte to sub-command, since the memory text that
    // follows varies.
    EXPECT_EQ (Bytes (answer.begin(), answer.begin() + 6), (Bytes { 0xF0, 0x00, 0x21, 0x09, 0x01, 0x7E }));

    sent.clear();
    controller.sendChangeNotice();
    ASSERT_TRUE (sent.waitForCount (1));
    // A change notice with the override is seven bytes: start, the three override bytes, 7E, 02,
    // end.
    EXPECT_EQ (bytesOf (sent.get()[0].message), (Bytes { 0xF0, 0x00, 0x21, 0x09, 0x7E, 0x02, 0xF7 }));

    controller.setFaults ({});
    const auto restored = answerTo (request (0x02, 0x7E));
    ASSERT_GE (restored.size(), 6u);
    const auto expectedStart = frameBytes (0x01, 0x7E);
    EXPECT_EQ (Bytes (restored.begin(), restored.begin() + 6), Bytes (expectedStart.begin(), expectedStart.begin() + 6));
}

// Idle means nothing more is to come, scheduled answers included; handled only
// that every request has been acted on.
TEST_F (VirtualControllerTest, IdleWaitsForScheduledAnswersAndHandledDoesNot)
{
    ControllerFaultPlan slow;
    // 300 ms holds the answer back long enough for the handled wait and the empty check to run
    // first.
    slow.answerDelayMs = 300;
    controller.setFaults (slow);
    controller.receive (VirtualController::controlPort, request (0x02, 0x7F));
    ASSERT_TRUE (controller.waitUntilHandled (waitTimeoutMs));
    EXPECT_TRUE (sent.get().empty()) << "the answer is still scheduled";
    ASSERT_TRUE (controller.waitUntilIdle (waitTimeoutMs));
    EXPECT_EQ (sent.get().size(), 1u) << "idle once the answer has gone";
}

TEST_F (VirtualControllerTest, LateAnswerIsOvertakenByANoticeSentAfterTheRequest)
{
    ControllerFaultPlan late;
    // 3000 ms keeps the answer queued while the notice is sent.
    late.answerDelayMs = 3000;
    controller.setFaults (late);
    controller.receive (VirtualController::controlPort, request (0x02, 0x7F));

    // The request has been handled; its answer is still waiting.
    ASSERT_TRUE (controller.waitUntilHandled (waitTimeoutMs));
    controller.sendChangeNotice();

    // The notice, though sent after the request, must arrive first, followed by the delayed
    // identity answer.
    ASSERT_TRUE (sent.waitForCount (2));
    const auto items = sent.get();
    EXPECT_EQ (bytesOf (items[0].message), frameBytes (0x7E, 0x02));
    EXPECT_EQ (ProtocolFrame::parse (items[1].message)->subCommand, 0x7F);
}

TEST_F (VirtualControllerTest, TakenPresetIsLoggedWithItsRenamedControlsBeforeTheAck)
{
    // The old preset holds A at page 1 id 1, B at page 2 id 4, and C at page 2 id 5.
    ASSERT_TRUE (controller.getState().setPresetDocument (
        R"({"name":"Old","controls":[{"id":1,"pageId":1,"name":"A"},{"id":4,"pageId":2,"name":"B"},{"id":5,"pageId":2,"name":"C"}]})"));

    // The new preset keeps A, renames 2-04 to Bee, drops 2-05 and adds 2-09. Three messages are
    // expected: two log lines, then the ack.
    const auto items = exchange (request (0x01, 0x01, textBytes (
        R"({"name":"New","controls":[{"id":1,"pageId":1,"name":"A"},{"id":4,"pageId":2,"name":"Bee"},{"id":9,"pageId":2,"name":"D"}]})")), 3);

    std::vector<juce::String> texts;
    for (const auto& item : items)
        texts.push_back (item.message.getSysExDataSize() > 5 ? payloadText (item.message) : juce::String ("ack"));
    // Only the control whose page and id match in both presets and whose name changed is logged,
    // as page-id with the id in two digits: 2-04. Added and dropped controls produce no line.
    EXPECT_EQ (texts, (std::vector<juce::String> { "I preset: loaded \"New\"", "I preset: control 2-04 named \"Bee\"", "ack" }));
    EXPECT_EQ (bytesOf (items.back().message), ack);
}

TEST_F (VirtualControllerTest, UploadedIdsBeyondTheIntRangeAreLoggedClamped)
{
    // Values of ±1e300 do not fit in an int; the old preset places B at page -1e300, id 1e300.
    ASSERT_TRUE (controller.getState().setPresetDocument (
        R"({"name":"Old","controls":[{"id":3,"pageId":1,"name":"A"},{"id":1e300,"pageId":-1e300,"name":"B"}]})"));

    const auto items = exchange (request (0x01, 0x01, textBytes (
        R"({"name":"New","controls":[{"id":1e300,"pageId":1,"name":"C"},{"id":1e300,"pageId":-1e300,"name":"Bee"}]})")), 3);

    std::vector<juce::String> texts;
    for (const auto& item : items)
        texts.push_back (item.message.getSysExDataSize() > 5 ? payloadText (item.message) : juce::String ("ack"));
    // Clamped, 1e300 reads as 2147483647 and -1e300 as -2147483648, so B and Bee match at that
    // cell and are logged as page -2147483648, id 2147483647. C at page 1, id 1e300 has no old
    // match and gets no line.
    EXPECT_EQ (texts, (std::vector<juce::String> { "I preset: loaded \"New\"", "I preset: control -2147483648-2147483647 named \"Bee\"", "ack" }));
}

TEST_F (VirtualControllerTest, UploadsCanBeRefusedIgnoredOrAnsweredLate)
{
    // The same upload is reused across the three handling modes.
    const auto upload = request (0x01, 0x01, textBytes (R"({"name":"Next"})"));

    ControllerFaultPlan uploads;
    uploads.uploadHandling = ControllerFaultPlan::UploadHandling::refuseAll;
    controller.setFaults (uploads);
    // refuseAll answers with a nack and leaves the preset alone.
    EXPECT_EQ (answerTo (upload), nack);
    EXPECT_EQ (controller.getState().getPresetName(), "Live Set");

    uploads.uploadHandling = ControllerFaultPlan::UploadHandling::ignoreAll;
    controller.setFaults (uploads);
    // ignoreAll sends nothing back for uploads and still leaves the preset alone.
    EXPECT_TRUE (sendAndSettle (upload).empty());
    EXPECT_EQ (controller.getState().getPresetName(), "Live Set");
    EXPECT_EQ (answerTo (request (0x7E, 0x04, { 6 })), ack) << "other requests are still answered";

    // Late: taken at once, acknowledged after a notice sent later.
    uploads.uploadHandling = ControllerFaultPlan::UploadHandling::takeObjects;
    // takeObjects with a delay: the preset is applied at once, while its log line and ack wait
    // 3000 ms.
    uploads.uploadAnswerDelayMs = 3000;
    controller.setFaults (uploads);
    sent.clear();
    controller.receive (VirtualController::controlPort, upload);
    ASSERT_TRUE (controller.waitUntilHandled (waitTimeoutMs));
    EXPECT_EQ (controller.getState().getPresetName(), "Next");
    controller.sendChangeNotice();
    // A memory request arrives right after the notice, while the upload's answer is still held
    // back.
    controller.receive (VirtualController::controlPort, request (0x02, 0x7E));

    ASSERT_TRUE (sent.waitForCount (4));
    const auto items = sent.get();
    EXPECT_EQ (bytesOf (items[0].message), frameBytes (0x7E, 0x02));
    EXPECT_EQ (payloadText (items[1].message), "I preset: loaded \"Next\"");
    EXPECT_EQ (bytesOf (items[2].message), ack);
    // Expected order: the notice first, then the upload's log line and ack, then the memory
    // answer, which waits behind the delayed upload answer instead of overtaking it.
    EXPECT_EQ (ProtocolFrame::parse (items[3].message)->subCommand, 0x7E) << "the memory answer comes after the upload's, as asked";
}

//==============================================================================
TEST_F (VirtualControllerTest, EverythingIsDeliveredOnTheControllersOwnThread)
{
    // Four sends from the test thread along four paths: an answered request, a musical note, a raw
    // clock and a log line.
    controller.receive (VirtualController::controlPort, request (0x02, 0x7F));
    controller.sendMusical (0, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90));
    controller.sendRaw (1, juce::MidiMessage::midiClock());
    controller.sendLogMessage ("I test: hello");

    ASSERT_TRUE (sent.waitForCount (4));
    const auto items = sent.get();
    std::set<std::thread::id> threads;

    for (const auto& item : items)
    {
        EXPECT_NE (item.thread, std::this_thread::get_id());
        threads.insert (item.thread);
    }

    // All four deliveries must come from one thread, and not from the caller's.
    EXPECT_EQ (threads.size(), 1u);
}

TEST_F (VirtualControllerTest, OnDemandSendsProduceTheirMessages)
{
    struct Case
    {
        const char* description;
        std::function<void (VirtualController&)> send;
        int port;
        Bytes expected;
    };

    const auto degrees = juce::String::fromUTF8 (u8"W temp: 41.5 °C");
    // Port 2 is the control port, 0 and 1 the musical ones. Log lines and notices are framed;
    // musical and raw sends pass their bytes through unframed, e.g. a note on channel 2 goes out
    // as 0x91, 60, 100.
    const Case cases[] = {
        { "log message", [] (auto& c) { c.sendLogMessage ("I usb: 1200 SOF frames, 0 CRC errors"); }, 2,
          frameBytes (0x7F, 0x00, textBytes ("I usb: 1200 SOF frames, 0 CRC errors")) },
        { "log message in UTF-8", [&] (auto& c) { c.sendLogMessage (degrees); }, 2, frameBytes (0x7F, 0x00, textBytes (degrees)) },
        { "empty log message", [] (auto& c) { c.sendLogMessage ({}); }, 2, frameBytes (0x7F, 0x00) },
        { "change notice", [] (auto& c) { c.sendChangeNotice(); }, 2, frameBytes (0x7E, 0x02) },
        { "snapshot notice", [] (auto& c) { c.sendSnapshotNotice(); }, 2, frameBytes (0x7E, 0x03) },
        { "bank notice", [] (auto& c) { c.sendBankNotice (3); }, 2, frameBytes (0x7E, 0x04, { 3 }) },
        { "note on the second musical port", [] (auto& c) { c.sendMusical (1, juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100)); }, 1,
          { 0x91, 60, 100 } },
        { "clock on the first musical port", [] (auto& c) { c.sendMusical (0, juce::MidiMessage::midiClock()); }, 0, { 0xF8 } },
        { "raw controller on the control port", [] (auto& c) { c.sendRaw (2, juce::MidiMessage::controllerEvent (1, 7, 100)); }, 2,
          { 0xB0, 7, 100 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        sent.clear();
        c.send (controller);
        ASSERT_TRUE (sent.waitForCount (1));
        // After the first item, idle proves nothing more follows, so the size check below means
        // exactly one.
        ASSERT_TRUE (controller.waitUntilIdle (waitTimeoutMs));

        const auto items = sent.get();
        ASSERT_EQ (items.size(), 1u);
        EXPECT_EQ (items[0].port, c.port);
        EXPECT_EQ (bytesOf (items[0].message), c.expected);
    }
}

TEST_F (VirtualControllerTest, FrontPanelChangesAreMadeAndAnnounced)
{
    struct Case
    {
        const char* description;
        std::function<bool (VirtualController&)> change;
        Bytes notice;
        std::function<bool (const VirtualController&)> changed;
    };

    // Each front-panel action must return true, apply its change and send its notice: 7E 04 with
    // the bank, 7E 03 for a snapshot, 7E 02 for a preset.
    const Case cases[] = {
        { "bank", [] (auto& c) { return c.frontPanelSelectBank (4); }, frameBytes (0x7E, 0x04, { 4 }),
          [] (const auto& c) { return c.getState().getSelectedBank() == 4; } },
        { "snapshot", [] (auto& c) { return c.frontPanelStoreSnapshot (4, 10, { "Stage Left", "F49500" }); }, frameBytes (0x7E, 0x03),
          [] (const auto& c) { return c.getState().getSnapshot (4, 10) == std::optional<StoredSnapshot> ({ "Stage Left", "F49500" }); } },
        { "preset", [] (auto& c) { return c.frontPanelLoadPreset (R"({"name":"Panel Set"})"); }, frameBytes (0x7E, 0x02),
          [] (const auto& c) { return c.getState().getPresetName() == "Panel Set"; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        sent.clear();
        ASSERT_TRUE (c.change (controller));
        ASSERT_TRUE (sent.waitForCount (1));
        EXPECT_EQ (bytesOf (sent.get()[0].message), c.notice);
        EXPECT_TRUE (c.changed (controller));
    }

    sent.clear();
    // An out-of-range bank, an out-of-range slot and a non-JSON preset each return false and send
    // nothing; the bank stays at 4 from the first case.
    EXPECT_FALSE (controller.frontPanelSelectBank (12));
    EXPECT_FALSE (controller.frontPanelStoreSnapshot (0, 36, { "Nowhere", "FFFFFF" }));
    EXPECT_FALSE (controller.frontPanelLoadPreset ("not a preset"));
    ASSERT_TRUE (controller.waitUntilIdle (waitTimeoutMs));
    EXPECT_TRUE (sent.get().empty());
    EXPECT_EQ (controller.getState().getSelectedBank(), 4);
}

TEST_F (VirtualControllerTest, ReceivedControlMessagesAreKeptInOrder)
{
    const auto first = request (0x02, 0x7F);
    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    const auto second = request (0x05, 0x06, { 2, 35 });

    // Port 2 is the control port; port 0 is musical and its messages are not recorded.
    controller.receive (2, first);
    controller.receive (0, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100)); // musical: not kept
    controller.receive (2, note);
    controller.receive (2, second);

    // Read without any wait, so the record has to be made by the time receive returns. The note is
    // recorded because it arrived on port 2.
    const auto received = controller.getReceivedControlMessages();
    ASSERT_EQ (received.size(), 3);
    EXPECT_EQ (bytesOf (received[0]), bytesOf (first));
    EXPECT_EQ (bytesOf (received[1]), bytesOf (note));
    EXPECT_EQ (bytesOf (received[2]), bytesOf (second));

    controller.clearReceived();
    EXPECT_TRUE (controller.getReceivedControlMessages().isEmpty());
}

TEST_F (VirtualControllerTest, TraceHasOneLinePerControlFrameInEachDirection)
{
    // A fixed value makes the answer's payload, and so its trace line, predictable.
    controller.getState().setFreePercentage (91);
    exchange (request (0x02, 0x7E));
    exchange (request (0x05, 0x06, { 2, 35 }));

    // Neither musical SysEx nor other control-port messages are traced.
    sent.clear();
    controller.sendMusical (1, ProtocolFrame::build (makerIdentifier, Command::scene, SceneCommand::recall));
    controller.receive (2, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
    // Only the musical frame is sent; the note on port 2 causes nothing.
    ASSERT_TRUE (sent.waitForCount (1));
    ASSERT_TRUE (controller.waitUntilIdle (waitTimeoutMs));

    // Each line holds the direction, command and sub-command in hex, then the payload length in
    // bytes: {"freePercentage":91} is 21 bytes and its text follows, the remove request's two
    // bytes show only as 2, and the ack as 0.
    EXPECT_EQ (getTraceLines(), juce::StringArray ({ "app>dev 02 7E 0", R"(dev>app 01 7E 21 {"freePercentage":91})",
                                                     "app>dev 05 06 2", "dev>app 7E 01 0" }));
}

TEST_F (VirtualControllerTest, NothingReachesASinkThatWasRemoved)
{
    // With the sink removed, log lines, musical sends and the answer to a request must all go
    // nowhere, even once idle.
    controller.setOutputSink (nullptr);
    controller.sendLogMessage ("I gone: nobody listens");
    controller.sendMusical (0, juce::MidiMessage::midiClock());
    controller.receive (2, request (0x02, 0x7F));
    ASSERT_TRUE (controller.waitUntilIdle (waitTimeoutMs));
    EXPECT_TRUE (sent.get().empty());
}

//==============================================================================
TEST_F (VirtualControllerTest, MusicalTrafficFlowsOnBothMusicalPortsAndLeavesNoNoteHanging)
{
    // True when any item on the given port satisfies kind.
    const auto has = [] (const std::vector<SentMessages::Item>& items, int port, std::function<bool (const juce::MidiMessage&)> kind)
    {
        return std::any_of (items.begin(), items.end(), [&] (const auto& item) { return item.port == port && kind (item.message); });
    };

    VirtualControllerTraffic::Settings music;
    music.music = true;
    // Music traffic starts on its own once set; the wait ends when every listed kind has appeared
    // on its port.
    controller.setTraffic (music);

    EXPECT_TRUE (sent.waitUntil ([&] (const std::vector<SentMessages::Item>& items)
    {
        // Port 0 must carry transport and notes, port 1 notes, controllers and program changes.
        return has (items, 0, [] (const auto& m) { return m.isMidiClock(); })
            && has (items, 0, [] (const auto& m) { return m.isMidiStart(); })
            && has (items, 0, [] (const auto& m) { return m.isNoteOn(); })
            && has (items, 0, [] (const auto& m) { return m.isNoteOff(); })
            && has (items, 1, [] (const auto& m) { return m.isNoteOn(); })
            && has (items, 1, [] (const auto& m) { return m.isController(); })
            && has (items, 1, [] (const auto& m) { return m.isProgramChange(); });
    }));

    // Empty settings stop the traffic, and idle ensures its closing messages have gone out.
    controller.setTraffic ({});
    ASSERT_TRUE (controller.waitUntilIdle (waitTimeoutMs));

    // Net note count per port, channel and note; each must end at zero, so stopping must release
    // every note that was started.
    std::map<std::tuple<int, int, int>, int> sounding;

    for (const auto& item : sent.get())
    {
        // Musical traffic never uses the control port.
        EXPECT_NE (item.port, VirtualController::controlPort);

        if (item.message.isNoteOn())
            ++sounding[{ item.port, item.message.getChannel(), item.message.getNoteNumber() }];
        else if (item.message.isNoteOff())
            --sounding[{ item.port, item.message.getChannel(), item.message.getNoteNumber() }];
    }

    for (const auto& [key, balance] : sounding)
        EXPECT_EQ (balance, 0) << "port " << std::get<0> (key) << " note " << std::get<2> (key);
}

TEST_F (VirtualControllerTest, PeriodicLoggingSendsPrintableLogLines)
{
    // A log item is a 7F 00 frame on port 2.
    const auto isLog = [] (const SentMessages::Item& item)
    {
        const auto frame = ProtocolFrame::parse (item.message);
        return item.port == 2 && frame.has_value() && frame->command == 0x7F && frame->subCommand == 0x00;
    };

    VirtualControllerTraffic::Settings logging;
    logging.periodicLogging = true;
    controller.setTraffic (logging);
    ASSERT_TRUE (sent.waitUntil ([&] (const std::vector<SentMessages::Item>& items)
                                 { return std::count_if (items.begin(), items.end(), isLog) >= 2; }));
    // Stopped once two lines are in; every item sent meanwhile must be a log line with a
    // non-empty, printable payload.
    controller.setTraffic ({});

    for (const auto& item : sent.get())
    {
        ASSERT_TRUE (isLog (item));
        const auto frame = ProtocolFrame::parse (item.message);
        EXPECT_FALSE (frame->payload.isEmpty());
        EXPECT_TRUE (ProtocolTrace::isPrintableText (frame->payload.getData(), frame->payload.getSize())) << frame->getPayloadText();
    }
}

//==============================================================================
TEST (VirtualMusicalTraffic, OneCyclePlaysEveryKindOfMessage)
{
    // Driven directly: nextPulse returns the events for one clock pulse, each tagged with its
    // port.
    MusicalTrafficGenerator generator;
    std::map<juce::String, int> counts;

    for (int pulse = 0; pulse < MusicalTrafficGenerator::pulsesPerCycle; ++pulse)
    {
        for (const auto& event : generator.nextPulse())
        {
            const auto& m = event.message;
            // Keys combine port, kind and channel, e.g. "1 cc 2" for a controller on channel 2 on
            // port 1.
            const auto where = juce::String (event.port) + " ";

            if (m.isMidiClock()) ++counts[where + "clock"];
            else if (m.isMidiStart()) ++counts[where + "start"];
            else if (m.isMidiStop()) ++counts[where + "stop"];
            else if (m.isNoteOn()) ++counts[where + "on " + juce::String (m.getChannel())];
            else if (m.isNoteOff()) ++counts[where + "off " + juce::String (m.getChannel())];
            else if (m.isController()) ++counts[where + "cc " + juce::String (m.getChannel())];
            else if (m.isProgramChange()) ++counts[where + "program " + juce::String (m.getChannel())];
            else if (m.isSysEx()) ++counts[where + "sysex"];
            else if (m.isPitchWheel()) ++counts[where + "bend " + juce::String (m.getChannel())];
            else if (m.isChannelPressure()) ++counts[where + "pressure " + juce::String (m.getChannel())];
            else ++counts[where + "other"];
        }
    }

    // Clocks come only while running, so a cycle holds runningBeats times pulsesPerBeat of them,
    // with exactly one start and one stop.
    EXPECT_EQ (counts["0 clock"], MusicalTrafficGenerator::runningBeats * MusicalTrafficGenerator::pulsesPerBeat);
    EXPECT_EQ (counts["0 start"], 1);
    EXPECT_EQ (counts["0 stop"], 1);
    EXPECT_GT (counts["0 on 1"], 0);
    EXPECT_GT (counts["0 off 1"], 0);
    EXPECT_GT (counts["1 on 2"], 0);
    EXPECT_GT (counts["1 off 2"], 0);
    EXPECT_GT (counts["1 cc 2"], 0);
    EXPECT_EQ (counts["1 program 2"], 1);
    EXPECT_EQ (counts["1 sysex"], 1);
    // A bend every fourth pulse while the song runs; pressure while a melody note is held.
    EXPECT_EQ (counts["0 bend 1"], MusicalTrafficGenerator::runningBeats * MusicalTrafficGenerator::pulsesPerBeat / 4);
    EXPECT_GT (counts["0 pressure 1"], MusicalTrafficGenerator::runningBeats);

    // known sums the expected keys and total sums all keys; any other port, channel or kind adds
    // to total only, so the two differ.
    int known = 0;

    for (const auto* key : { "0 clock", "0 start", "0 stop", "0 on 1", "0 off 1", "1 on 2", "1 off 2", "1 cc 2", "1 program 2", "1 sysex",
                             "0 bend 1", "0 pressure 1" })
        known += counts[key];

    int total = 0;

    for (const auto& entry : counts)
        total += entry.second;

    EXPECT_EQ (known, total) << "messages of an unexpected kind, port or channel";
}

TEST (VirtualMusicalTraffic, SilenceEndsSoundingNotesAndTheRunningTransport)
{
    // A fresh generator; the tallies below track the state implied by the events seen so far.
    MusicalTrafficGenerator generator;
    std::map<std::tuple<int, int, int>, int> sounding;
    bool running = false;
    int bend = 0, pressure = 0;

    const auto account = [&] (const std::vector<MusicalTrafficGenerator::Event>& events)
    {
        for (const auto& event : events)
        {
            // The note number is read for every message but used only for note on and off.
            const auto key = std::make_tuple (event.port, event.message.getChannel(), event.message.getNoteNumber());

            if (event.message.isNoteOn()) ++sounding[key];
            else if (event.message.isNoteOff()) --sounding[key];
            else if (event.message.isMidiStart()) running = true;
            else if (event.message.isMidiStop()) running = false;
            else if (event.message.isPitchWheel()) bend = event.message.getPitchWheelValue() - 8192;
            else if (event.message.isChannelPressure()) pressure = event.message.getChannelPressureValue();
        }
    };

    // Mid-bar, with the chord held: something is sounding.
    for (int pulse = 0; pulse < 10 * MusicalTrafficGenerator::pulsesPerBeat + 5; ++pulse)
        account (generator.nextPulse());

    // Ten beats and five pulses in, the test expects a note sounding, transport running and a bend
    // active.
    const auto anySounding = [&] { return std::any_of (sounding.begin(), sounding.end(), [] (const auto& e) { return e.second > 0; }); };
    ASSERT_TRUE (anySounding());
    ASSERT_TRUE (running);
    ASSERT_NE (bend, 0);

    // silence must return everything that ends it: note offs for each held note, a stop, the bend
    // back to centre (8192, stored as 0) and pressure at zero.
    account (generator.silence());
    EXPECT_FALSE (anySounding());
    EXPECT_FALSE (running);
    EXPECT_EQ (bend, 0);
    EXPECT_EQ (pressure, 0);

    for (const auto& entry : sounding)
        EXPECT_EQ (entry.second, 0);

    // The song starts again from the top.
    const auto next = generator.nextPulse();
    // After silence, the next pulse starts the song over, so it must contain a start message.
    EXPECT_TRUE (std::any_of (next.begin(), next.end(), [] (const auto& e) { return e.message.isMidiStart(); }));
}
} // namespace

TEST_F (VirtualControllerTest, RefusedSnapshotChangesAreNackedAndNotApplied)
{
    // Only 0-1 holds a snapshot before the faults are set.
    controller.getState().clearSnapshots();
    controller.getState().setSnapshot (0, 1, { "Kept", "FFFFFF" });

    // The next change only, then every change that touches one place.
    ControllerFaultPlan refusals;
    // One refusal: the first change after this is nacked, and the next change is acked.
    refusals.snapshotChangesToRefuse = 1;
    controller.setFaults (refusals);
    EXPECT_EQ (answerTo (request (0x05, 0x06, { 0, 1 })), nack);
    EXPECT_EQ (answerTo (request (0x05, 0x06, { 0, 2 })), ack);

    // Read back to see the counter used up, then refuse every change that touches 0-1.
    refusals = controller.getFaults();
    EXPECT_EQ (refusals.snapshotChangesToRefuse, 0) << "used up";
    refusals.refusedSnapshotPlace = { 0, 1 };
    controller.setFaults (refusals);
    // Whether 0-1 is the target of a move, its source, or removed, the change is refused and the
    // snapshot stays.
    EXPECT_EQ (answerTo (request (0x06, 0x06, { 0, 3, 0, 1 })), nack) << "a move onto it";
    EXPECT_EQ (answerTo (request (0x06, 0x06, { 0, 1, 0, 3 })), nack) << "a move away from it";
    EXPECT_EQ (answerTo (request (0x05, 0x06, { 0, 1 })), nack);
    EXPECT_EQ (controller.getState().getSnapshot (0, 1), std::optional<StoredSnapshot> ({ "Kept", "FFFFFF" }));

    controller.setFaults ({});
    // With faults cleared, the kept snapshot moves from 0-1 to the empty 0-5.
    EXPECT_EQ (answerTo (request (0x06, 0x06, { 0, 1, 0, 5 })), ack);
    EXPECT_FALSE (controller.getState().getSnapshot (0, 1).has_value());
    EXPECT_EQ (controller.getState().getSnapshot (0, 5), std::optional<StoredSnapshot> ({ "Kept", "FFFFFF" }));
}

namespace
{
// The rated modes: log lines and notices at their rates, each notice after a
// change of its own that the store and the preset show.
TEST_F (VirtualControllerTest, RatedLogLinesAndChangeNoticesCarryRealChanges)
{
    // Log lines and change notices run together at their set rates, all on the control port.
    VirtualControllerTraffic::Settings rated;
    rated.logRate = 4000;
    rated.changeNoticeRate = 400;
    controller.setTraffic (rated);
    // Notices are the only seven-byte frames here, since log lines carry text; waits for at least
    // 20 notices among at least 200 items.
    const auto enough = [] (const std::vector<SentMessages::Item>& items)
    {
        int notices = 0;
        for (const auto& item : items)
            notices += bytesOf (item.message).size() == 7 ? 1 : 0;
        return notices >= 20 && items.size() >= 200;
    };
    ASSERT_TRUE (sent.waitUntil (enough));
    controller.setTraffic ({});
    ASSERT_TRUE (controller.waitUntilIdle (waitTimeoutMs));

    int lines = 0, presetNotices = 0, snapshotNotices = 0;
    for (const auto& item : sent.get())
    {
        // Every rated message must be on port 2 and be a preset notice, a snapshot notice or a log
        // line.
        ASSERT_EQ (item.port, VirtualController::controlPort);
        const auto bytes = bytesOf (item.message);
        if (bytes == frameBytes (0x7E, 0x02))                         ++presetNotices;
        else if (bytes == frameBytes (0x7E, 0x03))                    ++snapshotNotices;
        else if (bytes.size() > 7 && bytes[4] == 0x7F && bytes[5] == 0x00) ++lines;
        else ADD_FAILURE() << "unexpected message of " << bytes.size() << " bytes";
    }

    // The controller's own counters must match what reached the sink.
    EXPECT_EQ (lines, controller.getRatedLogLinesSent());
    EXPECT_EQ (presetNotices + snapshotNotices, controller.getRatedNoticesSent());
    // Notices alternate between the two kinds, so their counts differ by at most one.
    EXPECT_NEAR (presetNotices, snapshotNotices, 1) << "they take turns";

    // The last turn of each kind is what the controller now holds.
    const auto turns = (int) controller.getRatedNoticesSent();
    // Odd turns change a snapshot and even turns the preset. With 21 turns, the last snapshot turn
    // is 21, stored at bank 0 slot (21 / 2) % 36 = 10 as "Turn 21", and the last preset turn is
    // 20; with 20 turns they are 19 in slot 9, and 20.
    const auto lastSnapshotTurn = turns % 2 == 1 ? turns : turns - 1;
    const auto stored = controller.getState().getSnapshot (0, (lastSnapshotTurn / 2) % 36);
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ (stored->name, "Turn " + juce::String (lastSnapshotTurn));
    const auto lastPresetTurn = turns % 2 == 0 ? turns : turns - 1;
    // The preset document must hold its last turn's name in quotes.
    EXPECT_TRUE (controller.getState().getPresetDocument().contains ("\"Turn " + juce::String (lastPresetTurn) + "\""));
}
}
