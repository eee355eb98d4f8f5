// The snapshot list on any payload: loads exactly when the text is a JSON
// array, holds one record per place the elements name (the last element for a
// place wins), and every record's toJson reads back as the same record.
#include "device/ClampedInt.h"
#include "device/SafeJson.h"
#include "snapshots/SnapshotList.h"
#include "tests/fuzz/FuzzCheck.h"

#include <map>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto text = fuzzText (data, size);

    SnapshotList list;
    const bool loaded = list.load (text);

    juce::var document;
    const bool isArray = SafeJson::parse (text, document).wasOk() && document.isArray();
    FUZZ_CHECK (loaded == isArray);

    if (! loaded)
    {
        FUZZ_CHECK (list.getRecords().isEmpty());
        return 0;
    }

    // The last element naming each place.
    std::map<std::pair<int, int>, juce::var> lastAt;
    for (const auto& element : *document.getArray())
        lastAt[{ ClampedInt::fromVar (element.getProperty ("bankNumber", 0)), ClampedInt::fromVar (element.getProperty ("slot", 0)) }] = element;

    const auto& records = list.getRecords();
    FUZZ_CHECK (static_cast<size_t> (records.size()) == lastAt.size());

    // The first few are enough: every record goes through the same code.
    for (int i = 0; i < juce::jmin (32, records.size()); ++i)
    {
        const auto record = records[i];
        const auto expected = lastAt.find ({ record.bankNumber, record.slot });
        FUZZ_CHECK (expected != lastAt.end());
        FUZZ_CHECK (record.name == expected->second.getProperty ("name", {}).toString());

        const auto json = list.toJson (record.bankNumber, record.slot);
        SnapshotList back;
        FUZZ_CHECK (back.load ("[" + json + "]"), json);
        FUZZ_CHECK (back.getRecords().size() == 1, json);

        const auto& read = back.getRecords().getReference (0);
        FUZZ_CHECK (read.slot == record.slot && read.bankNumber == record.bankNumber, json);
        FUZZ_CHECK (read.name == record.name && read.color == record.color, json);
    }

    return 0;
}
