/*
 * Checks ProtocolFrameName::of, which turns raw SysEx bytes and their direction into the text the
 * control monitor shows. Frames the app sends come from ProtocolRequests, turned into bytes.
 * Controller frames are built with SysExBytes::frame from command bytes and an optional payload.
 * The same bytes can be named in one direction and not the other. Unnamed frames show as
 * space-separated upper-case hex, cut after 16 bytes with " ...".
 */
#include "protocol/ProtocolFrameName.h"
#include "protocol/ProtocolRequests.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

namespace
{
    // One row of the table: a label for failures, the bytes, the direction flag and the expected
    // text.
    struct NameCase
    {
        const char* what;
        SysExBytes::Bytes bytes;
        bool fromController;
        const char* expected;
    };

    // Turns a built request into the bytes the monitor would see.
    SysExBytes::Bytes sent (const juce::MidiMessage& message) { return SysExBytes::of (message); }

    // Every frame the app sends and the controller answers, named as the
    // control monitor shows them; what the table does not know shows as bytes.
    TEST (ProtocolFrameName, NamesEveryFrameOfTheProtocolByItsDirection)
    {
        const NameCase cases[] = {
            { "upload", sent (ProtocolRequests::uploadPreset ("{}")), false, "Preset upload" },
            { "preset request", sent (ProtocolRequests::requestPreset()), false, "Preset request" },
            { "list request", sent (ProtocolRequests::requestSnapshotList()), false, "Snapshot list request" },
            { "memory request", sent (ProtocolRequests::requestMemoryInfo()), false, "Memory information request" },
            { "info request", sent (ProtocolRequests::requestDeviceInfo()), false, "Device information request" },
            { "store", sent (ProtocolRequests::updateSnapshot (2, 8, "{\"n\":1}")), false, "Store snapshot 3-09" },
            { "remove", sent (ProtocolRequests::removeSnapshot (11, 35)), false, "Remove snapshot 12-36" },
            { "move", sent (ProtocolRequests::moveSnapshot (0, 4, 0, 12)), false, "Move snapshot 1-05 to 1-13" },
            { "move across banks", sent (ProtocolRequests::moveSnapshot (1, 0, 10, 9)), false, "Move snapshot 2-01 to 11-10" },
            { "bank selection", sent (ProtocolRequests::selectSnapshotBank (3)), false, "Select bank 4" },
            { "bootloader", sent (ProtocolRequests::requestUpdateMode()), false, "Restart into the bootloader" },

            { "unasked preset", SysExBytes::frame ({ 0x01, 0x00 }, "{}"), true, "Preset (unasked)" },
            { "preset", SysExBytes::frame ({ 0x01, 0x01 }, "{}"), true, "Preset" },
            { "list", SysExBytes::frame ({ 0x01, 0x05 }, "[]"), true, "Snapshot list" },
            { "memory", SysExBytes::frame ({ 0x01, 0x7E }, "{}"), true, "Memory information" },
            { "info", SysExBytes::frame ({ 0x01, 0x7F }, "{}"), true, "Device information" },
            { "nack", SysExBytes::frame ({ 0x7E, 0x00 }), true, "Nack" },
            { "ack", SysExBytes::frame ({ 0x7E, 0x01 }), true, "Ack" },
            { "change notice", SysExBytes::frame ({ 0x7E, 0x02 }), true, "Change notice" },
            { "snapshot notice", SysExBytes::frame ({ 0x7E, 0x03 }), true, "Snapshot change notice" },
            { "bank notice", SysExBytes::frame ({ 0x7E, 0x04, 0x05 }), true, "Bank 6 selected" },
            { "log line", SysExBytes::frame ({ 0x7F, 0x00 }, "booted"), true, "Log line" },

            // The same command bytes mean something else the other way.
            { "an Ack sent by the app", SysExBytes::frame ({ 0x7E, 0x01 }), false, "F0 00 22 51 7E 01 F7" },
            { "a request from the controller", sent (ProtocolRequests::requestSnapshotList()), true, "F0 00 22 51 02 05 F7" },
            // Places or bank missing: not the command the table names.
            { "move without places", SysExBytes::frame ({ 0x06, 0x06, 0x01 }), false, "F0 00 22 51 06 06 01 F7" },
            { "bank notice without bank", SysExBytes::frame ({ 0x7E, 0x04 }), true, "F0 00 22 51 7E 04 F7" },
            { "unknown command", SysExBytes::frame ({ 0x33, 0x01, 0x02 }), true, "F0 00 22 51 33 01 02 F7" },
            { "another maker", { 0xF0, 0x00, 0x20, 0x29, 0x7E, 0x01, 0xF7 }, true, "F0 00 20 29 7E 01 F7" },
            { "cut short", { 0xF0, 0x00, 0x22 }, true, "F0 00 22" },
            { "empty", {}, true, "" },
            { "long unknown", SysExBytes::frame ({ 0x40, 0x00 }, "0123456789ABCDEF"), false,
              "F0 00 22 51 40 00 30 31 32 33 34 35 36 37 38 39 ..." },
        };

        for (const auto& c : cases)
            EXPECT_EQ (ProtocolFrameName::of (c.bytes.data(), c.bytes.size(), c.fromController), juce::String (c.expected)) << c.what;
    }

    // A frame kept only in part (its first bytes) is still named by its header.
    TEST (ProtocolFrameName, NamesAFrameByItsFirstBytes)
    {
        auto bytes = sent (ProtocolRequests::moveSnapshot (0, 0, 0, 20));
        // Dropping the final byte still leaves the header and both places, so the move keeps its
        // name.
        bytes.pop_back();
        EXPECT_EQ (ProtocolFrameName::of (bytes.data(), bytes.size(), false), "Move snapshot 1-01 to 1-21");
        // Eight bytes are too few for the places, so only the hex of those eight is expected.
        bytes.resize (8);
        EXPECT_EQ (ProtocolFrameName::of (bytes.data(), bytes.size(), false), "F0 00 22 51 06 06 00 00");
    }
}
