#pragma once
// Metafile pictures: recognising an enhanced metafile (EMF) or a placeable
// Windows metafile (WMF), reading its size and playing its records onto a
// gfx device context into a box of the context's logical (world)
// coordinates. Every record is checked against the bytes present (libUEMF's
// record checks, then our own field reads) before it is used; a malformed
// picture raises "Invalid Metafile" and draws nothing further.
#include <cstdint>
#include <span>

#include "graphics/GfxDeviceContext.h"

namespace stavix::gfx {

// The 22-byte placeable header of a Windows metafile.
struct TPlaceableHeader {
  uint32_t Key = 0;
  uint16_t Handle = 0;
  int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  uint16_t Inch = 0;
  uint32_t Reserved = 0;
  uint16_t Checksum = 0;
};
inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;

// More than 108 bytes, the first 32-bit value 1 (the header record) and the
// signature " EMF" at byte 40.
bool IsEnhancedMetafile(std::span<const uint8_t> data);
// The placeable header when the bytes start with one whose key and checksum
// (XOR of the ten 16-bit words before it) match.
bool ReadPlaceableHeader(std::span<const uint8_t> data, TPlaceableHeader& header);

// The picture's size in hundredths of a millimetre: the frame of an EMF, or
// the box of a placeable WMF at its units per inch (0 counting as 96),
// rounded with halves away from zero. Raises "Invalid Metafile" for a bad
// key or checksum or an EMF header announcing fewer than 108 bytes, and the
// truncation message when it announces more bytes than are present.
void MetafileSize(std::span<const uint8_t> data, int32_t& width, int32_t& height);

// Plays the picture with its frame mapped onto `dest` (logical coordinates
// of dc). The state of dc is kept. Raises as MetafileSize, and "Invalid
// Metafile" for a malformed record.
void PlayMetafile(std::span<const uint8_t> data, DeviceContext& dc, const TRect& dest);

}  // namespace stavix::gfx
