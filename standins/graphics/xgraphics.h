// The platform's resource library: fills resource headers in memory (the
// layout d3d.h documents) and needs no device. Texels are linear, each row
// padded to a multiple of 32 bytes.
#pragma once

#include <cstdint>

#include "guest/memory.h"

namespace xg {

using guest::GuestAddress;

// Texel blocks by the low 6 bits of the format word: 0x12 is 4 x 4 blocks
// of 8 bytes; 0x13, 0x14 and 0x31 are 4 x 4 blocks of 16 bytes; 0x02 is one
// byte per texel; 0x1A and 0x1F eight; 0x23 sixteen; anything else four.
struct BlockInfo {
    uint32_t width, height, bytes;
};
BlockInfo BlockOf(uint32_t format);

// The largest edge and level count the initialisers take; beyond them a
// header is left empty and the size answered is 0.
inline constexpr uint32_t kMaxEdge = 8192;
inline constexpr uint32_t kMaxLevels = 14;

// Each initialiser fills the header with one reference and no memory and
// answers the bytes of memory the resource needs.
uint32_t XGInitTextureHeader2D(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                               GuestAddress header);
// `pitch`: 0, or a row pitch to use for level 0 (raised to the row's bytes
// and to a multiple of 32). The exponent bias, flags and offsets are accepted
// and not used.
uint32_t XGInitTextureHeader2DEx(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                 uint32_t exponentBias, uint32_t flags, uint32_t baseOffset, uint32_t mipOffset,
                                 uint32_t pitch, GuestAddress header);
uint32_t XGInitVolumeHeader(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t format,
                            GuestAddress header);
uint32_t XGInitVolumeHeaderEx(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                              uint32_t format, GuestAddress header);
// A cube of six faces.
uint32_t XGInitResourceHeader(uint32_t edge, uint32_t levels, uint32_t format, GuestAddress header);
uint32_t XGInitLineTextureHeader(uint32_t width, uint32_t levels, uint32_t format, GuestAddress header);
void XGSetVertexBufferHeader(uint32_t size, uint32_t usage, uint32_t pool, uint32_t offset, GuestAddress header);
// `format`: d3d::kIndexFormat16 or d3d::kIndexFormat32; the offset is accepted
// and not used.
void XGSetIndexBufferHeader(uint32_t size, uint32_t usage, uint32_t format, uint32_t pool, uint32_t offset,
                            GuestAddress header);
// Attaches memory: base = memory, and the later levels right after level 0.
void XGOffsetResourceAddress(GuestAddress header, GuestAddress memory);
// Level description (44 bytes): +0 width, +4 height, +8 depth, +12 row
// pitch, +16 slice pitch, +20 bits per pixel, +24 block width, +28 block
// height, +32 bytes per block, +36 format, +40 level size.
void XGGetTextureDesc(GuestAddress header, uint32_t level, GuestAddress desc);
// Copies `height` rows of `width` texels from the linear source into the
// destination with its row pitch.
void XGTileVolumeSlice(GuestAddress destination, uint32_t destinationRowPitch, uint32_t width, uint32_t height,
                       uint32_t format, GuestAddress source, uint32_t sourceRowPitch);

// MCT blocks. This stand-in reads one documented test payload only: the
// four bytes "MCT1", then big-endian width, height, level count and format
// words, then the texels of every level in the linear layout above. Any
// other payload fails (negative).
inline constexpr uint32_t kMctHeaderSize = 20;
inline constexpr int32_t kMctInvalid = static_cast<int32_t>(0x80004005);
// Fills the header from the block; answers the memory size, or negative.
int32_t XGSetupMctHeader(GuestAddress payload, uint32_t payloadSize, uint32_t unused1, uint32_t unused2,
                         uint32_t unused3, uint32_t unused4, uint32_t unused5, GuestAddress header);
// Unpacks the texels into the header's memory; 0, or negative.
int32_t XGUnpackMct(GuestAddress header, GuestAddress payload, uint32_t payloadSize);

// Geometry of one level of a header (host side, shared with the device).
struct LevelLayout {
    uint32_t width, height, depth, rowPitch, slicePitch, size, offset;
    GuestAddress address;  // 0 when no memory is attached or the level is past the last
};
LevelLayout LevelOf(GuestAddress header, uint32_t level);

}  // namespace xg
