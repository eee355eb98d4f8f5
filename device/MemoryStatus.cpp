#include "device/MemoryStatus.h"
#include "device/ClampedInt.h"
#include "device/SafeJson.h"

void MemoryStatus::parse()
{
    juce::var parsed;

    if (SafeJson::parse (rawText, parsed).failed())
        return;

    document = parsed;
    freePercentage = ClampedInt::fromVar (document.getProperty ("freePercentage", 0));
    received = true;
}
