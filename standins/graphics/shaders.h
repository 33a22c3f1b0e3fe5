// Shaders on the recording device. Real shader microcode cannot be compiled
// or run here, so the stand-in reads one documented, test-only container
// instead, and its constant-table object answers from it:
//
//   container (big-endian words, 12-byte header, then the entries):
//     +0  magic kMicrocodeMagic
//     +4  size of the whole container in bytes
//     +8  constant count n
//     +12 n entries of 44 bytes:
//         +0  name, NUL-terminated within 32 bytes
//         +32 set: 0 vertex constant, 1 pixel constant, 2 sampler
//         +36 register (or sampler) index
//         +40 register count
//
// The size routine reads the header; creating a shader records the
// microcode in a resource record the stand-in owns (released through
// D3DResourceRelease); setting one mirrors it in the device state and logs
// it. The constant-table routine checks the whole container against the
// size it is given and builds a guest object whose class table (at
// kConstantTableClassAddress) holds: slot 2 release, slot 5 description
// (constant count at +8), slot 6 constant description (name address +0,
// set +4, register +8, count +12; the count word asked for is set to 1),
// slot 8 constant handle by index (index + 1; 0 past the count). A
// malformed container yields no object.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace d3d {

using guest::GuestAddress;

inline constexpr uint32_t kMicrocodeMagic = 0x5A534843;  // "ZSHC"
inline constexpr uint32_t kMicrocodeHeaderSize = 12;
inline constexpr uint32_t kMicrocodeEntrySize = 44;
inline constexpr uint32_t kMicrocodeNameSize = 32;
inline constexpr uint32_t kResourceTypeVertexShader = 0x10;
inline constexpr uint32_t kResourceTypePixelShader = 0x11;
// The shader record keeps its microcode at this offset.
inline constexpr uint32_t kShaderMicrocode = 16;

// The stand-in's class table of constant-table objects.
inline constexpr GuestAddress kConstantTableClassAddress = 0x18F20000;
inline constexpr uint32_t kConstantTableSlotRelease = 2;
inline constexpr uint32_t kConstantTableSlotDescription = 5;
inline constexpr uint32_t kConstantTableSlotConstantDescription = 6;
inline constexpr uint32_t kConstantTableSlotConstant = 8;

// The container's size from its header; 0 for what is not a container.
uint32_t XGMicrocodeSize(GuestAddress microcode);  // 0x823D3958
// A shader record for the microcode, or 0 when it is not a container.
GuestAddress D3DCreateVertexShader(GuestAddress microcode);         // 0x822270C0
GuestAddress D3DCreatePixelShader(GuestAddress microcode);          // 0x82226ED8
void D3DSetVertexShader(GuestAddress device, GuestAddress shader);  // 0x822268E0
void D3DSetPixelShader(GuestAddress device, GuestAddress shader);   // 0x822266D8
// The constant-table object of a container of `size` bytes, or 0.
GuestAddress XGCreateConstantTable(GuestAddress microcode, uint32_t size);  // 0x823D3808

// The object's slots.
uint32_t ConstantTableRelease(GuestAddress table);
uint32_t ConstantTableDescription(GuestAddress table, GuestAddress description);
uint32_t ConstantTableConstantDescription(GuestAddress table, uint32_t handle, GuestAddress description,
                                          GuestAddress count);
uint32_t ConstantTableConstant(GuestAddress table, uint32_t parent, uint32_t index);

// Constant-table objects alive now (tests check that releases balance).
uint32_t LiveConstantTables();

}  // namespace d3d
