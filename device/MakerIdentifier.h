#pragma once

#include <array>
#include <cstdint>

// The three bytes after 0xF0 in every SysEx frame exchanged with the controller,
// in both directions. Each is a MIDI data byte (below 0x80).
inline constexpr std::array<std::uint8_t, 3> makerIdentifier { 0x00, 0x22, 0x51 };

static_assert (makerIdentifier[0] < 0x80 && makerIdentifier[1] < 0x80 && makerIdentifier[2] < 0x80,
               "SysEx data bytes must be below 0x80");
