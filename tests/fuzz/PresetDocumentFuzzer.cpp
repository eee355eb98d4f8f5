// A preset document on any payload: the summary and the control list agree on
// whether it is a document, the list has one record per control, and slots
// stay within one page's range however large the ids.
#include "device/PresetSummary.h"
#include "presets/ControlList.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto text = fuzzText (data, size);

    PresetSummary summary;
    const bool parsed = summary.parse (text);

    ControlList list;
    FUZZ_CHECK (list.parse (text) == parsed);

    if (! parsed)
    {
        FUZZ_CHECK (! summary.valid && summary.name.isEmpty() && list.size() == 0);
        return 0;
    }

    FUZZ_CHECK (summary.valid);
    const auto* controls = summary.document.getProperty ("controls", {}).getArray();
    FUZZ_CHECK (list.size() == (controls != nullptr ? controls->size() : 0));

    // The main component builds the list from the summary's tree: same records.
    ControlList fromTree;
    fromTree.loadDocument (summary.document);
    FUZZ_CHECK (fromTree.size() == list.size());

    for (int i = 0; i < list.size(); ++i)
    {
        const auto& record = list[i];
        const auto& other = fromTree[i];
        FUZZ_CHECK (record.slotIndex > -36 && record.slotIndex < 36, juce::String (record.slotIndex));
        FUZZ_CHECK (record.present);
        FUZZ_CHECK (record.slotIndex == other.slotIndex && record.page == other.page
                    && record.name == other.name && record.colour == other.colour && record.type == other.type);
    }

    return 0;
}
