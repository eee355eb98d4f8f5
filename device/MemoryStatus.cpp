#include "device/MemoryStatus.h"
#include "device/SafeJson.h"

void MemoryStatus::parse()
{
    juce::var parsed;

    if (SafeJson::parse (rawText, parsed).failed())
        return;

    document = parsed;
    freePercentage = static_cast<int> (document.getProperty ("freePercentage", 0));
    received = true;
}
