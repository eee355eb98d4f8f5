/*
 * Reads the free percentage from a JSON memory report; a missing property reads as 0.
 */
#include "device/MemoryStatus.h"
#include "device/ClampedInt.h"
#include "device/SafeJson.h"

void MemoryStatus::parse (const juce::String& text)
{
    juce::var document;

    if (SafeJson::parse (text, document).failed())
        return;

    freePercentage = ClampedInt::fromVar (document.getProperty ("freePercentage", 0));
    received = true;
}
