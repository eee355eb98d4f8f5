/*
 * Starts the JUCE application with the real MIDI, dialog and HID platform handed to
 * rawHIDApplication.
 */
#include "app/HardwarePlatform.h"
#include "app/rawHIDApplication.h"

namespace
{
    class QuorveliumApplication : public rawHIDApplication
    {
    public:
        QuorveliumApplication() : rawHIDApplication (std::make_unique<HardwarePlatform>()) {}
    };
}

START_JUCE_APPLICATION (QuorveliumApplication)
