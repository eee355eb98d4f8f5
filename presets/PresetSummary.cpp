/*
 * Keeps the last preset text that parsed as JSON, with its name.
 */
#include "presets/PresetSummary.h"
#include "device/SafeJson.h"

bool PresetSummary::parse()
{
    juce::var parsed;
    if (SafeJson::parse (documentText, parsed).failed())
        return false;

    document = parsed;
    // A document without a name gives an empty name.
    name = document.getProperty ("name", {}).toString();
    valid = true;
    return true;
}

void PresetSummary::reset()
{
    document = juce::var();
    name = "no preset";
    valid = false;
}
