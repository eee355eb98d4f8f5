// The backup file reader on any bytes: it refuses or gives records that are
// each at a place the controller has, at most one a place, with a colour the
// controller takes, one for each element of the file's array; a refusal gives
// none and says why. What it accepts, written back as the app saves it, reads
// back as the same records in the same order, so a save keeps every snapshot.
#include "device/SafeJson.h"
#include "snapshots/SnapshotBackup.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstring>
#include <iterator>
#include <set>

namespace
{
    const char* const names[] = { "Intro", "Gr\u00f6\u00dfe", "Say \"hi\"", "back\\slash", "line\nbreak\ttab",
                                  "\x01", "", "{\"json\":[1]}", "\xf0\x9f\x8e\xb9", "\x7f" };
    const char* const colours[] = { "529DEC", "", "ff0000", "000000" };

    bool sameRecord (const SnapshotRecord& a, const SnapshotRecord& b)
    {
        return a.bankNumber == b.bankNumber && a.slot == b.slot && a.name == b.name && a.color == b.color;
    }

    juce::String describe (const SnapshotRecord& r)
    {
        return juce::String (r.bankNumber) + "/" + juce::String (r.slot) + " " + r.name.quoted() + " " + r.color.quoted();
    }

    // What the app saves of these records reads back as they are.
    void checkRoundTrip (const juce::Array<SnapshotRecord>& records)
    {
        SnapshotList list;
        list.replace (records);
        const auto text = list.toJsonArray();
        const auto bytes = text.toStdString();

        juce::Array<SnapshotRecord> back;
        const auto result = SnapshotBackup::readBytes (bytes.data(), bytes.size(), back);
        FUZZ_CHECK (result.wasOk(), result.getErrorMessage() + " for " + text);
        FUZZ_CHECK (back.size() == list.getRecords().size(), text);
        for (int i = 0; i < back.size(); ++i)
            FUZZ_CHECK (sameRecord (back[i], list.getRecords()[i]), describe (back[i]) + " read from " + text);
    }

    // Records made from the input's bytes, at distinct places of the store.
    void checkRecordsMadeHere (const juce::uint8* data, size_t size)
    {
        juce::Array<SnapshotRecord> records;
        std::set<int> places;
        for (size_t i = 0; i + 2 < size && records.size() < 64; i += 3)
        {
            const auto place = (data[i] * 7 + data[i + 1]) % (SnapshotList::numBanks * SnapshotList::slotsPerBank);
            if (! places.insert (place).second)
                continue;
            records.add ({ place % SnapshotList::slotsPerBank, place / SnapshotList::slotsPerBank,
                           juce::String::fromUTF8 (colours[data[i + 2] % std::size (colours)]),
                           juce::String::fromUTF8 (names[data[i + 1] % std::size (names)]) });
        }
        checkRoundTrip (records);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    checkRecordsMadeHere (data, size);

    juce::Array<SnapshotRecord> records { SnapshotRecord { 99, 99, "not", "cleared" } };
    const auto result = SnapshotBackup::readBytes (data, size, records);

    if (result.failed())
    {
        FUZZ_CHECK (records.isEmpty());
        FUZZ_CHECK (result.getErrorMessage().isNotEmpty());
        return 0;
    }

    // Only text is accepted, and only a JSON array of as many elements as records.
    FUZZ_CHECK (std::memchr (data, 0, size) == nullptr);
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
    juce::var document;
    FUZZ_CHECK (SafeJson::parse (text, document).wasOk() && document.isArray());
    FUZZ_CHECK (document.getArray()->size() == records.size());

    std::set<int> places;
    for (const auto& r : records)
    {
        FUZZ_CHECK (SnapshotList::isValidPosition (r.bankNumber, r.slot), describe (r));
        FUZZ_CHECK (places.insert (r.bankNumber * SnapshotList::slotsPerBank + r.slot).second, "two at " + describe (r));
        FUZZ_CHECK (r.color.isEmpty() || (r.color.length() == 6 && r.color.containsOnly ("0123456789abcdefABCDEF")), describe (r));
    }

    checkRoundTrip (records);
    return 0;
}
