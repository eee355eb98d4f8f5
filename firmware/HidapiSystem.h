#pragma once

#include "firmware/HidSystem.h"

#include <mutex>

namespace hid
{
// The real USB HID devices, through hidapi. This class's source is the only
// place that calls hidapi, so that another back end (hidapi's Windows one) can
// be compiled in its place.
class HidapiSystem : public HidSystem
{
public:
    HidapiSystem();
    ~HidapiSystem() override;

    juce::Array<DeviceInfo> enumerate (juce::uint16 vendorId, juce::uint16 productId) override;
    std::unique_ptr<HidDevice> open (const juce::String& path, juce::String& error) override;

private:
    // hidapi keeps the error of enumerating and opening in one global text:
    // those calls must not overlap.
    std::mutex globalLock;

    JUCE_DECLARE_NON_COPYABLE (HidapiSystem)
};
} // namespace hid
