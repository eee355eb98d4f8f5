// Device information on any payload: only a JSON object counts as answered;
// anything else leaves the identity as it was, an object gives the serial,
// version and revision that JUCE's own reader finds in the same text.
#include "device/DeviceStatus.h"
#include "device/SafeJson.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto text = fuzzText (data, size);

    DeviceStatus status;
    status.serial = "serial before";
    status.versionText = "version before";
    status.hwRevision = "revision before";
    status.parse (text);

    juce::var document;
    const auto isObject = SafeJson::parse (text, document).wasOk() && document.getDynamicObject() != nullptr;
    FUZZ_CHECK (status.infoReceived == isObject);
    if (! isObject)
    {
        FUZZ_CHECK (status.serial == "serial before" && status.versionText == "version before"
                    && status.hwRevision == "revision before");
        return 0;
    }

    // JUCE's reader recurses, so it only sees texts the bounded reader took.
    juce::var juces;
    if (! juceReaderTakesItsNumbers (text) || juce::JSON::parse (text, juces).failed())
        return 0;

    // JUCE's reader splits a surrogate pair into two broken characters, where
    // the app's reader joins it; such texts are no common ground.
    for (int high = 0xD8; high <= 0xDF; ++high)
        if (text.containsIgnoreCase ("\\u" + juce::String::toHexString (high)))
            return 0;

    const auto* object = juces.getDynamicObject();
    const auto field = [object] (const char* name)
    {
        return object != nullptr ? object->getProperty (name).toString() : juce::String();
    };
    // An object or array as a field shows its address; only scalars compare.
    for (const auto* name : { "serial", "versionText", "hwRevision" })
        if (object != nullptr && (object->getProperty (name).isObject() || object->getProperty (name).isArray()))
            return 0;

    FUZZ_CHECK (status.serial == field ("serial"), status.serial + " / " + field ("serial"));
    FUZZ_CHECK (status.versionText == field ("versionText"), status.versionText + " / " + field ("versionText"));
    FUZZ_CHECK (status.hwRevision == field ("hwRevision"), status.hwRevision + " / " + field ("hwRevision"));

    return 0;
}
