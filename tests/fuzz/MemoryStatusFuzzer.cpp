// A memory report on any payload: a refused text changes nothing, an accepted
// one sets the clamped percentage.
#include "device/ClampedInt.h"
#include "device/MemoryStatus.h"
#include "device/SafeJson.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    MemoryStatus memory;
    memory.freePercentage = 7;
    memory.rawText = fuzzText (data, size);
    memory.parse();

    juce::var document;
    if (SafeJson::parse (memory.rawText, document).failed())
    {
        FUZZ_CHECK (! memory.received && memory.freePercentage == 7);
    }
    else
    {
        FUZZ_CHECK (memory.received);
        FUZZ_CHECK (memory.freePercentage == ClampedInt::fromVar (document.getProperty ("freePercentage", 0)));
    }

    return 0;
}
