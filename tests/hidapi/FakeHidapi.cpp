/*
 * Implements hidapi's C functions over one process-wide State: enumeration builds a linked list of
 * heap entries from the configured devices whose vendor and product ids match, opening succeeds
 * only for listed paths, and writes return the configured result. Every call also records what it
 * was asked (counts, lengths, ids, nonblocking flags) so a test can check the caller afterwards.
 * Entries and strings come from calloc, malloc and strdup, so hid_free_enumeration releases them
 * with free. The state outlives each test, so reset must run before each one.
 */
#include "tests/hidapi/FakeHidapi.h"

#include <hidapi.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

// The handle type hidapi leaves opaque; here it only holds the message hid_error gives for this
// device.
struct hid_device_
{
    std::wstring error;
};

namespace FakeHidapi
{
    State& state()
    {
        // A function-local static, built on first use and shared by every call in the process.
        static State instance;
        return instance;
    }

    // Assigns a default State, dropping devices, paths, results and every counter.
    void reset() { state() = State(); }
}

namespace
{
    wchar_t* copyWide (const wchar_t* text)
    {
        if (text == nullptr)
            return nullptr;
        // malloc, so the free calls in hid_free_enumeration match; a null text stays null, as for
        // a device without a serial.
        auto* copy = static_cast<wchar_t*> (std::malloc ((std::wcslen (text) + 1) * sizeof (wchar_t)));
        std::wcscpy (copy, text);
        return copy;
    }
}

extern "C"
{
int HID_API_EXPORT HID_API_CALL hid_init (void)  { ++FakeHidapi::state().initCalls; return 0; }
int HID_API_EXPORT HID_API_CALL hid_exit (void)  { ++FakeHidapi::state().exitCalls; return 0; }

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate (unsigned short vendorId, unsigned short productId)
{
    auto& s = FakeHidapi::state();
    s.enumeratedVendors.push_back (vendorId);
    s.enumeratedProducts.push_back (productId);
    hid_device_info* first = nullptr;
    // Points at the slot to fill next, first then each entry's next, so the list keeps the order
    // of s.devices; calloc leaves the last next null, ending the list.
    hid_device_info** next = &first;

    for (const auto& device : s.devices)
    {
        if (device.vendorId != vendorId || device.productId != productId)
            continue;

        auto* entry = static_cast<hid_device_info*> (std::calloc (1, sizeof (hid_device_info)));
        entry->path = strdup (device.path.c_str());
        entry->vendor_id = device.vendorId;
        entry->product_id = device.productId;
        entry->serial_number = copyWide (device.serial);
        entry->release_number = device.releaseNumber;
        entry->manufacturer_string = copyWide (device.manufacturer);
        entry->product_string = copyWide (device.product);
        entry->usage_page = device.usagePage;
        entry->usage = device.usage;
        entry->interface_number = device.interfaceNumber;
        *next = entry;
        next = &entry->next;
    }

    // An empty enumeration returns null, which hid_free_enumeration does not count, so counting
    // only non-null lists keeps listsGiven equal to listsFreed when every list is released.
    if (first != nullptr)
        ++s.listsGiven;

    return first;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration (struct hid_device_info* list)
{
    if (list != nullptr)
        ++FakeHidapi::state().listsFreed;

    while (list != nullptr)
    {
        auto* next = list->next;
        std::free (list->path);
        std::free (list->serial_number);
        std::free (list->manufacturer_string);
        std::free (list->product_string);
        std::free (list);
        list = next;
    }
}

hid_device HID_API_EXPORT* HID_API_CALL hid_open_path (const char* path)
{
    auto& s = FakeHidapi::state();

    for (const auto& openable : s.openable)
    {
        if (openable == path)
        {
            ++s.opened;
            // Each open makes a new handle, so opening one path twice gives two devices, each
            // closed separately.
            return new hid_device_();
        }
    }

    return nullptr;
}

int HID_API_EXPORT HID_API_CALL hid_write (hid_device* device, const unsigned char*, size_t length)
{
    auto& s = FakeHidapi::state();
    s.writeLengths.push_back (length);
    // Cleared on success, so hid_error after a good write gives an empty string.
    device->error = s.writeResult < 0 ? s.writeError : std::wstring();
    return s.writeResult;
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking (hid_device*, int nonblock)
{
    FakeHidapi::state().nonblockingValues.push_back (nonblock);
    return 0;
}

const wchar_t* HID_API_EXPORT HID_API_CALL hid_error (hid_device* device)
{
    // A null device answers for the last failed open.
    return device != nullptr ? device->error.c_str() : FakeHidapi::state().openError.c_str();
}

void HID_API_EXPORT HID_API_CALL hid_close (hid_device* device)
{
    ++FakeHidapi::state().closed;
    delete device;
}
}
