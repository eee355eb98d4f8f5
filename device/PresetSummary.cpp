/*
 * Reads preset text through SafeJson; on success keeps the tree and its name property, and marks
 * the summary valid; reset clears all three.
 */
#include "device/PresetSummary.h"
#include "device/SafeJson.h"

bool PresetSummary::parse (const juce::String& text)
{
    juce::var parsed;
    if (SafeJson::parse (text, parsed).failed())
        return false;

    document = parsed;
    name = document.getProperty ("name", {}).toString();
    valid = true;
    return true;
}

void PresetSummary::reset()
{
    document = juce::var();
    name.clear();
    valid = false;
}
