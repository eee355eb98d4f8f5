#pragma once

#include <string>
#include <vector>

// A stand-in for hidapi's C functions, linked into the HID layer's test instead
// of libhidapi. The test sets what they answer and reads what they were asked.
namespace FakeHidapi
{
    struct Device
    {
        std::string path;
        unsigned short vendorId = 0x16C0, productId = 0x0478;
        const wchar_t* serial = nullptr;       // null as hidapi gives it for devices without one
        const wchar_t* manufacturer = nullptr;
        const wchar_t* product = nullptr;
        unsigned short releaseNumber = 0, usagePage = 0, usage = 0;
        int interfaceNumber = 0;
    };

    struct State
    {
        std::vector<Device> devices;       // what hid_enumerate lists for matching identifiers
        std::vector<std::string> openable; // paths hid_open_path opens; others fail
        std::wstring openError;            // hid_error (NULL) after a failed open
        int writeResult = 1089;            // what hid_write returns
        std::wstring writeError;           // hid_error (device) after it

        int initCalls = 0, exitCalls = 0;
        int listsGiven = 0, listsFreed = 0;
        int opened = 0, closed = 0;
        std::vector<size_t> writeLengths;
        std::vector<int> nonblockingValues;
        std::vector<unsigned short> enumeratedVendors, enumeratedProducts;
    };

    State& state();
    void reset();
}
