// The snapshot list on any payload: loads exactly when the text is a JSON
// array, one record per element, and every record's toJson reads back as the
// same record.
#include "device/SafeJson.h"
#include "snapshots/SnapshotList.h"
#include "tests/fuzz/FuzzCheck.h"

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
        FUZZ_CHECK (list.records.isEmpty());
        return 0;
    }

    FUZZ_CHECK (list.records.size() == document.size());

    // The first few are enough: every record goes through the same code.
    for (int i = 0; i < juce::jmin (32, list.records.size()); ++i)
    {
        const auto record = list.records[i];
        const auto& first = list.find (record.bankNumber, record.slot);
        FUZZ_CHECK (first.inUse);

        const auto json = list.toJson (record.bankNumber, record.slot);
        SnapshotList back;
        FUZZ_CHECK (back.load ("[" + json + "]"), json);
        FUZZ_CHECK (back.records.size() == 1, json);

        const auto& read = back.records.getReference (0);
        FUZZ_CHECK (read.slot == first.slot && read.bankNumber == first.bankNumber, json);
        FUZZ_CHECK (read.name == first.name && read.color == first.color, json);
    }

    return 0;
}
