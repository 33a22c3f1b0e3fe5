// The draw-command list: every line, sprite, strip, panel and glyph a view
// pass records is a command in one bucket-sorted list. A recorder reserves a
// command (AllocRenderCommand), writes its payload in place behind the 16-byte
// header and commits it with a depth key; the commit files it under a bucket
// (or, in immediate mode, runs its handler at once). Executing the list walks
// the buckets in ascending order and each bucket's chain from its head, so
// the command committed last into a bucket runs first.
//
// The buffer is 1 MiB. Nothing is filed once the write pointer has passed
// bufferLimit, and a command is filed only when the next header still fits
// before bufferEnd; recorders check with CommandFits before they write a
// payload, so nothing is ever written past bufferEnd.
//
// While DrawSuppressFlag (the byte input::PadTime()->drawSuppressFlag, which
// the frame driver sets) is non-zero, no commit records or runs anything.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::render {

inline constexpr GuestAddress kRenderCommandListAddress = 0x825A842C;
// RenderCommandHandlers: 19 routine addresses, one per command kind (game
// data of the image).
inline constexpr GuestAddress kRenderCommandHandlersAddress = 0x825300E0;
inline constexpr uint32_t kCommandKindCount = 19;
inline constexpr uint32_t kBucketCount = 8192;
inline constexpr uint32_t kGroupCount = 128;
inline constexpr uint32_t kCommandBufferSize = 0x100000;
inline constexpr uint32_t kCommandBufferLimit = 0xE6666;  // nine tenths, rounded down
inline constexpr uint32_t kCommandHeaderSize = 16;
// Bit of CommitRenderCommandEx's options: the key is a bucket-space value.
inline constexpr uint32_t kCommitRawKey = 0x100;

struct DepthMap {
    be<int32_t> baseBucket;  // +0x00  first bucket of the map's range
    be<float> scale;         // +0x04  buckets over which 0..1 is spread
};
static_assert(offsetof(DepthMap, scale) == 4);
static_assert(sizeof(DepthMap) == 8);

struct RenderCommandList {
    be<uint32_t> bucketHeads[kBucketCount];  // +0x0000  header committed last into each bucket; 0 empty
    uint8_t groupFlags[kGroupCount];         // +0x8000  1: a bucket of 64g..64g+63 was filled
    uint8_t reserved_8080[8];                // +0x8080
    be<uint32_t> bufferStart;                // +0x8088
    be<uint32_t> bufferLimit;                // +0x808C
    be<uint32_t> bufferEnd;                  // +0x8090
    be<uint32_t> writePointer;               // +0x8094  next header; a multiple of 16
    DepthMap depthMaps[5];                   // +0x8098
    be<uint32_t> sortMode;                   // +0x80C0  0 immediate, 1 sorted, 2 split, 3 slot map
    be<int32_t> activeBaseBucket;            // +0x80C4
    be<float> activeScale;                   // +0x80C8
};
static_assert(offsetof(RenderCommandList, groupFlags) == 32768);
static_assert(offsetof(RenderCommandList, bufferStart) == 32904);
static_assert(offsetof(RenderCommandList, bufferLimit) == 32908);
static_assert(offsetof(RenderCommandList, bufferEnd) == 32912);
static_assert(offsetof(RenderCommandList, writePointer) == 32916);
static_assert(offsetof(RenderCommandList, depthMaps) == 32920);
static_assert(offsetof(RenderCommandList, sortMode) == 32960);
static_assert(offsetof(RenderCommandList, activeBaseBucket) == 32964);
static_assert(offsetof(RenderCommandList, activeScale) == 32968);
static_assert(sizeof(RenderCommandList) == 32972);

struct RenderCommandHeader {
    be<uint32_t> next;    // +0x00  command committed before this one into the same bucket
    be<uint32_t> kind;    // +0x04  index into RenderCommandHandlers
    be<uint32_t> word08;  // +0x08  0
    be<uint32_t> word0C;  // +0x0C  0
};
static_assert(offsetof(RenderCommandHeader, kind) == 4);
static_assert(sizeof(RenderCommandHeader) == 16);

inline GuestPtr<RenderCommandList> CommandList() { return GuestPtr<RenderCommandList>(kRenderCommandListAddress); }

// Sets the list up: the buffer (kept when already there), its limits, the
// five depth maps; writes the shared identity matrix; resets the list.
void InitCommandList(GuestPtr<RenderCommandList> list);
// Empties the list: no heads, no group flags, the write pointer at the
// buffer's start, mode 1 with depth map 1.
void ResetCommandList(GuestPtr<RenderCommandList> list);
// Writes a header {0, kind, 0, 0} at the write pointer and answers the payload
// address behind it; the write pointer does not move.
GuestAddress AllocRenderCommand(GuestPtr<RenderCommandList> list, uint32_t kind);
// Files (in immediate mode: runs) the command at the write pointer; `end` is
// just past its payload. keyIsNormalised 0: `key` is a distance; else an
// order value in 0..1.
void CommitRenderCommand(GuestPtr<RenderCommandList> list, GuestAddress end, float key, uint32_t keyIsNormalised);
// Files the command into slot `slot` of the slot range (depth map 3), in any
// mode.
void CommitRenderCommandAtSlot(GuestPtr<RenderCommandList> list, GuestAddress end, int32_t slot);
// The commit with a depth map of the caller's choosing: options bits 0..7 the
// mode (0 run at once, 2 split, 1/3/4 that map), bits 8..15 non-zero when the
// key is already a bucket-space value.
void CommitRenderCommandEx(GuestPtr<RenderCommandList> list, GuestAddress end, float key, uint32_t options);

// Whether a command with `payloadBytes` of payload fits at the write pointer
// so that the list can still file it: recorders ask before they write.
bool CommandFits(GuestPtr<RenderCommandList> list, uint64_t payloadBytes);

}  // namespace game::render
