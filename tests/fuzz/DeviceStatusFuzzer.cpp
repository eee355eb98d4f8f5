// Device information on any payload: always counts as answered; a text the
// reader refuses leaves the identity as it was.
#include "device/DeviceStatus.h"
#include "device/SafeJson.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto text = fuzzText (data, size);

    DeviceStatus status;
    status.hwRevision = "before";
    status.parse (text);
    FUZZ_CHECK (status.infoReceived);
    FUZZ_CHECK (status.state == DeviceStatus::disconnected);

    juce::var document;
    if (SafeJson::parse (text, document).failed())
    {
        FUZZ_CHECK (status.serial == "serial# N/A" && status.versionText == "N/A" && status.hwRevision == "before");
    }
    else
    {
        FUZZ_CHECK (status.serial == document.getProperty ("serial", {}).toString());
        FUZZ_CHECK (status.hwRevision == document.getProperty ("hwRevision", {}).toString());
    }

    return 0;
}
