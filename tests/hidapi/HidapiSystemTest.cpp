/*
 * Runs the real HID layer over the FakeHidapi functions: each test sets devices, openable paths
 * and write results in the shared state, then checks both the layer's answers and the calls
 * recorded. The tests cover releasing each enumeration, copying the first listed device, turning
 * write results into messages, and closing handles on replacement, on failed reconnect, on
 * disconnect and with the layer.
 */
#include "firmware/BootloaderReport.h"
#include "firmware/HidLayer.h"
#include "firmware/HidapiSystem.h"
#include "tests/hidapi/FakeHidapi.h"
#include "tests/support/WriteResultCase.h"

#include <gtest/gtest.h>

namespace
{
    // The real hidapi layer, linked against the stand-in instead of libhidapi.
    struct HidapiLayer : public ::testing::Test
    {
        // The state is process-wide, so without this, devices and counters from an earlier test
        // would carry over.
        void SetUp() override { FakeHidapi::reset(); }

        // The ids are the fake's defaults, which the layer asks for; every other field has a
        // distinct value so a wrong copy shows.
        FakeHidapi::Device bootloader (const std::string& path)
        {
            FakeHidapi::Device device;
            device.path = path;
            device.serial = L"QV-BOOT-7";
            device.manufacturer = L"Quorvelium";
            device.product = L"Quorvelium Bootloader";
            device.releaseNumber = 0x0102;
            device.usagePage = 0xFF9C;
            device.usage = 0x24;
            device.interfaceNumber = 0;
            return device;
        }
    };

    TEST_F (HidapiLayer, EveryListIsReleasedAndNoneMeansAbsent)
    {
        hid::HidapiSystem system;
        hid::HidLayer layer { system };
        // Constructing the system and layer calls hid_init once.
        EXPECT_EQ (FakeHidapi::state().initCalls, 1);

        // No devices: enumeration returns null, so neither check gives or frees a list.
        EXPECT_FALSE (layer.isBootloaderPresent());
        EXPECT_TRUE (layer.findBootloader().path.isEmpty());

        FakeHidapi::state().devices = { bootloader ("/dev/hidraw3"), bootloader ("/dev/hidraw5") };
        EXPECT_TRUE (layer.isBootloaderPresent());
        EXPECT_TRUE (layer.isBootloaderPresent());

        const auto& s = FakeHidapi::state();
        // Only the two checks after devices were added got non-null lists; both were freed.
        EXPECT_EQ (s.listsGiven, 2);
        EXPECT_EQ (s.listsFreed, s.listsGiven);
        // Every enumeration, including those that found nothing, asked for vendor 0x16C0 and
        // product 0x0478.
        for (size_t i = 0; i < s.enumeratedVendors.size(); ++i)
        {
            EXPECT_EQ (s.enumeratedVendors[i], 0x16C0);
            EXPECT_EQ (s.enumeratedProducts[i], 0x0478);
        }
    }

    TEST_F (HidapiLayer, TheFirstListedDeviceIsCopiedWithItsStrings)
    {
        hid::HidapiSystem system;
        hid::HidLayer layer { system };
        auto second = bootloader ("/dev/hidraw5");
        auto first = bootloader ("/dev/hidraw3");
        first.serial = nullptr;   // hidapi gives null for a device without one
        FakeHidapi::state().devices = { first, second };

        const auto info = layer.findBootloader();

        EXPECT_EQ (info.path, "/dev/hidraw3");
        EXPECT_EQ (info.vendorId, 0x16C0);
        EXPECT_EQ (info.productId, 0x0478);
        // A null serial comes back as an empty string.
        EXPECT_EQ (info.serialNumber, "");
        EXPECT_EQ (info.manufacturer, "Quorvelium");
        EXPECT_EQ (info.product, "Quorvelium Bootloader");
        EXPECT_EQ (info.releaseNumber, 0x0102);
        EXPECT_EQ (info.usagePage, 0xFF9C);
        EXPECT_EQ (info.usage, 0x24);
        // One list, for the one lookup, freed after its first entry was copied.
        EXPECT_EQ (FakeHidapi::state().listsFreed, 1);
    }

    TEST_F (HidapiLayer, WriteResultsAndTheirMessages)
    {
        hid::HidapiSystem system;
        hid::HidLayer layer { system };
        FakeHidapi::state().devices = { bootloader ("/dev/hidraw3") };
        FakeHidapi::state().openable = { "/dev/hidraw3" };
        const auto connection = layer.connect (layer.findBootloader());
        ASSERT_TRUE (layer.isConnected());
        // Blocking mode reaches hid_set_nonblocking as a single 0.
        ASSERT_TRUE (layer.setBlocking (connection));
        EXPECT_EQ (FakeHidapi::state().nonblockingValues, std::vector<int> { 0 });

        for (const auto& c : WriteResultCase::all())
        {
            SCOPED_TRACE (c.written);
            FakeHidapi::state().writeResult = c.written;
            FakeHidapi::state().writeError = juce::String::fromUTF8 (c.error).toWideCharPointer();

            const auto result = connection.write (BootloaderReport::restartCommand().data());

            EXPECT_EQ (result.wasOk(), c.ok);
            EXPECT_EQ (result.getErrorMessage(), juce::String (c.message));
            // Whatever result is configured, the full 1089-byte report is sent.
            EXPECT_EQ (FakeHidapi::state().writeLengths.back(), 1089u);
        }
    }

    TEST_F (HidapiLayer, DevicesAreClosedWhenReplacedAndOnDisconnectAndOpenFailuresSayWhy)
    {
        auto& s = FakeHidapi::state();
        s.devices = { bootloader ("/dev/hidraw3") };
        s.openable = { "/dev/hidraw3" };

        {
            hid::HidapiSystem system;
            hid::HidLayer layer { system };

            layer.connect (layer.findBootloader());
            // The second connect closes the first handle: opened 2, closed 1.
            layer.connect (layer.findBootloader());
            EXPECT_EQ (s.opened, 2);
            EXPECT_EQ (s.closed, 1);

            s.openable.clear();
            s.openError = L"Failed to open a device with path '/dev/hidraw3': Permission denied";
            // A failed open still closes the device held before, and its message comes from
            // hid_error with a null device.
            EXPECT_FALSE (layer.connect (layer.findBootloader()).isOpen());
            EXPECT_FALSE (layer.isConnected());
            EXPECT_EQ (s.closed, 2) << "the earlier device is closed, not leaked";
            EXPECT_EQ (layer.getLastOpenError(), "Failed to open a device with path '/dev/hidraw3': Permission denied");

            s.openable = { "/dev/hidraw3" };
            layer.connect (layer.findBootloader());
            layer.disconnect();
            EXPECT_EQ (s.closed, 3);
            // Left open so the layer's destruction must close it: opened and closed both reach 4.
            layer.connect (layer.findBootloader());
        }

        EXPECT_EQ (s.opened, s.closed) << "closed with the layer";
        EXPECT_EQ (s.listsFreed, s.listsGiven);
        // hid_exit runs once, when the system goes.
        EXPECT_EQ (s.exitCalls, 1);
    }
}
