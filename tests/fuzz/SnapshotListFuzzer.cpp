// The snapshot list on any payload: loads exactly when the text is a JSON
// array, holds at most one record per place, and reads back from its own text
// (each record's and the whole list's) unchanged. A list made here from the
// input's bytes, places named twice among them, reads back as the records the
// test itself expects: the later of two for a place, every text intact.
#include "device/SafeJson.h"
#include "snapshots/SnapshotList.h"
#include "tests/fuzz/FuzzCheck.h"

#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <utility>

namespace
{
    // Texts a writer must escape, and places inside the store, at its edges and beyond.
    const char* const names[] = { "Intro", "Gr\u00f6\u00dfe", "Say \"hi\"", "back\\slash", "line\nbreak\ttab",
                                  "\x01", "", "{\"json\":[1]}", "\xf0\x9f\x8e\xb9", "/*", "\x7f" };
    const char* const colours[] = { "529DEC", "", "\"", "ff0000", "\u00e9" };
    const int places[] = { 0, 1, 11, 35, -1, 12, 36, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() };

    using Place = std::pair<int, int>;

    juce::String describe (const SnapshotRecord& r)
    {
        return juce::String (r.bankNumber) + "/" + juce::String (r.slot) + " " + r.name.quoted() + " " + r.color.quoted();
    }

    bool sameRecord (const SnapshotRecord& a, const SnapshotRecord& b)
    {
        return a.bankNumber == b.bankNumber && a.slot == b.slot && a.name == b.name && a.color == b.color;
    }

    void checkListMadeHere (const juce::uint8* data, size_t size)
    {
        // Three bytes a record: its place, its name, its colour.
        juce::Array<SnapshotRecord> written;
        for (size_t i = 0; i + 2 < size && written.size() < 64; i += 3)
        {
            SnapshotRecord r;
            r.bankNumber = places[data[i] % std::size (places)];
            r.slot = places[(data[i] / std::size (places)) % std::size (places)];
            r.name = juce::String::fromUTF8 (names[data[i + 1] % std::size (names)]);
            r.color = juce::String::fromUTF8 (colours[data[i + 2] % std::size (colours)]);
            written.add (r);
        }

        // What a device storing them in order holds: the later record of a place.
        std::map<Place, SnapshotRecord> held;
        juce::StringArray elements;
        for (const auto& r : written)
        {
            held[{ r.bankNumber, r.slot }] = r;
            elements.add (SnapshotList::toJson (r));
        }

        SnapshotList list;
        const auto text = "[" + elements.joinIntoString (",") + "]";
        FUZZ_CHECK (list.load (text), text);
        FUZZ_CHECK (static_cast<size_t> (list.getRecords().size()) == held.size(), text);
        for (const auto& r : list.getRecords())
        {
            const auto expected = held.find ({ r.bankNumber, r.slot });
            FUZZ_CHECK (expected != held.end() && sameRecord (r, expected->second), describe (r) + " read from " + text);
        }

        // The whole list's own text gives it back as it is, in its order.
        SnapshotList again;
        const auto arrayText = list.toJsonArray();
        FUZZ_CHECK (again.load (arrayText), arrayText);
        FUZZ_CHECK (again.getRecords().size() == list.getRecords().size(), arrayText);
        for (int i = 0; i < list.getRecords().size(); ++i)
            FUZZ_CHECK (sameRecord (again.getRecords()[i], list.getRecords()[i]), arrayText);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    checkListMadeHere (data, size);

    const auto text = fuzzText (data, size);
    SnapshotList list;
    const bool loaded = list.load (text);

    juce::var document;
    const bool isArray = SafeJson::parse (text, document).wasOk() && document.isArray();
    FUZZ_CHECK (loaded == isArray);

    const auto& records = list.getRecords();
    if (! loaded)
    {
        FUZZ_CHECK (records.isEmpty());
        return 0;
    }

    FUZZ_CHECK (records.size() <= document.getArray()->size());
    std::set<Place> taken;
    for (const auto& record : records)
        FUZZ_CHECK (taken.insert ({ record.bankNumber, record.slot }).second, "two records at " + describe (record));

    // The first few are enough: every record goes through the same code.
    for (int i = 0; i < juce::jmin (32, records.size()); ++i)
    {
        const auto record = records[i];
        const auto json = list.toJson (record.bankNumber, record.slot);
        SnapshotList back;
        FUZZ_CHECK (back.load ("[" + json + "]"), json);
        FUZZ_CHECK (back.getRecords().size() == 1 && sameRecord (back.getRecords()[0], record), json);
    }

    SnapshotList whole;
    FUZZ_CHECK (whole.load (list.toJsonArray()) && whole.holdsSameAs (list));
    return 0;
}
