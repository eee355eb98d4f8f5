#pragma once

#include <array>
#include <cstdint>

// The control protocol's constants, shared by the app and the virtual controller.
// Every frame is 0xF0, the maker identifier, a command byte, a sub-command
// byte, the payload and 0xF7.

// The three bytes after 0xF0 in every SysEx frame exchanged with the controller,
// in both directions. Each is a MIDI data byte (below 0x80).
inline constexpr std::array<std::uint8_t, 3> makerIdentifier { 0x00, 0x22, 0x51 };

static_assert (makerIdentifier[0] < 0x80 && makerIdentifier[1] < 0x80 && makerIdentifier[2] < 0x80,
               "SysEx data bytes must be below 0x80");

// SysEx data bytes before the payload: maker identifier, command, sub-command.
inline constexpr int protocolHeaderBytes = 5;

// The controller's snapshot memory: banks 0 to 11 of slots 0 to 35.
inline constexpr int numSnapshotBanks = 12;
inline constexpr int snapshotSlotsPerBank = 36;

// Command bytes (the first after the maker identifier).
namespace Command
{
    enum : std::uint8_t
    {
        data    = 0x01, // a document: the app's upload, or the controller's answer to a request
        request = 0x02, // app asks for a document
        update  = 0x04, // app stores a snapshot
        remove  = 0x05, // app removes a snapshot
        move    = 0x06, // app moves (or swaps) a snapshot
        scene   = 0x10, // controller, on its second musical port: a scene button (SceneCommand)
        status  = 0x7E, // answers, notices, bank selection
        system  = 0x7F  // log lines, restart into the bootloader
    };
}

// Sub-command bytes of Command::data, Command::request, update, remove and move: what the document is.
namespace Kind
{
    enum : std::uint8_t
    {
        presetUnasked = 0x00, // a preset the controller sends without a request
        preset        = 0x01,
        snapshotList  = 0x05,
        snapshot      = 0x06,
        memory        = 0x7E,
        deviceInfo    = 0x7F
    };
}

// Sub-command bytes of Command::status.
namespace Status
{
    enum : std::uint8_t
    {
        rejected         = 0x00, // "Nack"
        accepted         = 0x01, // "Ack"
        changed          = 0x02, // memory, preset and snapshots may have changed
        snapshotsChanged = 0x03,
        bank             = 0x04  // the selected bank: a selection from the app, a notice from the controller
    };
}

// Sub-command bytes of Command::scene.
namespace SceneCommand
{
    enum : std::uint8_t
    {
        recall = 0x01 // the scene in the one payload byte was recalled
    };
}

// Sub-command bytes of Command::system.
namespace SystemCommand
{
    enum : std::uint8_t
    {
        log        = 0x00, // controller: one line of its log
        bootloader = 0x7F  // app: restart into the USB bootloader
    };
}
