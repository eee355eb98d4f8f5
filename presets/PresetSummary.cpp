#include "presets/PresetSummary.h"
#include "device/SafeJson.h"

void PresetSummary::parse()
{
    juce::var parsed;
    if (SafeJson::parse (documentText, parsed).failed())
        return;

    document = parsed;
    name = document.getProperty ("name", {}).toString();
    valid = true;
}

void PresetSummary::reset()
{
    document = juce::var();
    name = "no preset";
    valid = false;
}
