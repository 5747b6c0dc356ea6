// The 15-byte block the transport writes to a driver channel. 16-bit fields are little-endian
// and unaligned. The same bytes carry a capture, a key reset or an information query; the
// driver writes its answer to a query back into the writer's block.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the block's fields are little-endian");

constexpr uint8_t kTransportOpcodeCapture = 0x00;  // any opcode but the two below captures
constexpr uint8_t kTransportOpcodeKeyReset = 0x02;
constexpr uint8_t kTransportOpcodeQuery = 0x80;

struct __attribute__((packed)) TransportCommand {
  uint16_t Shutter;      // shutter register value; query reply: the pipe's MaximumPacketSize
  uint8_t Gain;          // gain register value; query reply: nonzero when whole frames may be read
  uint16_t StartColumn;  // window start column; query reply: idProduct
  uint16_t StartLine;    // window start line; query reply: bcdDevice
  uint16_t EndColumn;    // inclusive end column, or the width, as the camera model expects
  uint16_t EndLine;      // inclusive end line, or the height
  uint8_t Opcode;
  uint8_t ModeByte;      // the profile's mode byte
  uint8_t CameraByte13;  // passed to the camera; query reply: first revision flag
  uint8_t CameraByte14;  // passed to the camera; query reply: second revision flag
};

static_assert(sizeof(TransportCommand) == 15);
static_assert(offsetof(TransportCommand, Shutter) == 0);
static_assert(offsetof(TransportCommand, Gain) == 2);
static_assert(offsetof(TransportCommand, StartColumn) == 3);
static_assert(offsetof(TransportCommand, StartLine) == 5);
static_assert(offsetof(TransportCommand, EndColumn) == 7);
static_assert(offsetof(TransportCommand, EndLine) == 9);
static_assert(offsetof(TransportCommand, Opcode) == 11);
static_assert(offsetof(TransportCommand, ModeByte) == 12);
static_assert(offsetof(TransportCommand, CameraByte13) == 13);
static_assert(offsetof(TransportCommand, CameraByte14) == 14);
