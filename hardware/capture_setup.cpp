/*
 * Converts the capture setup between its 16 bytes on the wire and a struct. Both directions spell
 * out the same offsets, so a change to one must be made in the other. Bytes 0 and 1 have no field:
 * they are ignored on reading and written as zero.
 */
#include "hardware/capture_setup.h"

namespace lumo::hardware {
namespace {

// Working byte by byte makes the result independent of host byte order and of alignment, which
// matters for fields at odd offsets such as 5: 0x01 0x2C gives 300.
uint16_t BigEndian(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

void PutBigEndian(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value >> 8);
  p[1] = static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

CaptureSetup CaptureSetup::FromBytes(const uint8_t (&bytes)[kCaptureSetupLength]) {
  return {BigEndian(bytes + 2),
          bytes[4],
          BigEndian(bytes + 5),
          BigEndian(bytes + 7),
          BigEndian(bytes + 9),
          BigEndian(bytes + 11),
          {bytes[13], bytes[14], bytes[15]}};
}

void CaptureSetup::ToBytes(uint8_t (&bytes)[kCaptureSetupLength]) const {
  PutBigEndian(bytes, 0);
  PutBigEndian(bytes + 2, shutterRegister);
  bytes[4] = gainRegister;
  PutBigEndian(bytes + 5, startColumn);
  PutBigEndian(bytes + 7, startLine);
  PutBigEndian(bytes + 9, endColumnOrWidth);
  PutBigEndian(bytes + 11, endLineOrHeight);
  bytes[13] = commandBytes[0];
  bytes[14] = commandBytes[1];
  bytes[15] = commandBytes[2];
}

}  // namespace lumo::hardware
