// The draw-command list.
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_scalar.h"
#include "game/records/image_constants.h"
#include "game/render/draw/command_list.h"

#include <cstring>

#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/render/frame/frame_render_data.h"

namespace game::render {

namespace {

bool DrawSuppressed() { return input::PadTime()->drawSuppressFlag != 0; }

// x truncated toward zero to a 64-bit integer (NaN the most negative value,
// 2^63 and more the most positive), of which the low 32 bits are a signed
// bucket offset.
int32_t TruncateLow32(float x) {
    int64_t wide;
    if (x != x) wide = INT64_MIN;
    else if (x >= 9223372036854775808.0f) wide = INT64_MAX;
    else if (x < -9223372036854775808.0f) wide = INT64_MIN;
    else wide = static_cast<int64_t>(x);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

GuestAddress RoundUp16(GuestAddress end) { return (end + 15u) & ~15u; }

void RunCommand(GuestAddress header) {
    uint32_t kind = Load32(header + 4);
    if (kind < kCommandKindCount) CallGuest<void>(Load32(kRenderCommandHandlersAddress + 4 * kind), header + 16);
}

// Steps 6 to 8 of every commit: flag the group, push the header on the
// bucket's chain, move the write pointer.
void FileCommand(GuestPtr<RenderCommandList> list, int32_t bucket, GuestAddress newWrite) {
    // Departure: a bucket outside the list is never written; the console did not check.
    if (bucket < 0 || bucket >= static_cast<int32_t>(kBucketCount)) return;
    GuestAddress header = list->writePointer;
    // Departure: unlike the console, which compared nothing here:
    // nothing is filed once the write pointer is past the limit, a command is
    // filed only when the next header still fits before the buffer's end, and
    // an end in front of the payload (which would chain the header to itself)
    // files nothing.
    if (header > list->bufferLimit) return;
    if (newWrite < header + kCommandHeaderSize ||
        static_cast<uint64_t>(newWrite) + kCommandHeaderSize > list->bufferEnd)
        return;
    list->groupFlags[static_cast<uint32_t>(bucket) >> 6] = 1;
    Store32(header, list->bucketHeads[bucket]);
    list->bucketHeads[bucket] = header;
    list->writePointer = newWrite;
}

}  // namespace

bool CommandFits(GuestPtr<RenderCommandList> list, uint64_t payloadBytes) {
    uint64_t end = static_cast<uint64_t>(list->writePointer) + kCommandHeaderSize + payloadBytes;
    end = (end + 15u) & ~uint64_t{15};
    return end + kCommandHeaderSize <= list->bufferEnd;
}

void InitCommandList(GuestPtr<RenderCommandList> list) {
    // AlignedAlloc16 raises its own failure and never answers 0.
    if (list->bufferStart == 0u) list->bufferStart = framework::AlignedAlloc16(kCommandBufferSize);
    GuestAddress start = list->bufferStart;
    list->bufferLimit = start + kCommandBufferLimit;
    list->bufferEnd = start + kCommandBufferSize;
    const struct {
        int32_t base;
        float scale;
    } maps[5] = {{0, 0.0f},
                 {0, LoadFloat(image::kMapOneScale)},
                 {8178, LoadFloat(kSplitMapScaleAddress)},
                 {8182, LoadFloat(kSlotMapScaleAddress)},
                 {8186, LoadFloat(kSplitMapScaleAddress)}};
    for (int i = 0; i < 5; ++i) {
        list->depthMaps[i].baseBucket = maps[i].base;
        list->depthMaps[i].scale = maps[i].scale;
    }
    framework::Mat44Identity(GuestPtr<framework::Matrix44>(kSharedIdentityMatrixAddress));
    ResetCommandList(list);
}
GUEST_ROUTINE(InitCommandList);

void ResetCommandList(GuestPtr<RenderCommandList> list) {
    std::memset(HostPtr(list.Address()), 0, offsetof(RenderCommandList, reserved_8080));
    list->writePointer = list->bufferStart;
    list->sortMode = 1u;
    list->activeBaseBucket = list->depthMaps[1].baseBucket;
    list->activeScale = list->depthMaps[1].scale;
}
GUEST_ROUTINE(ResetCommandList);

GuestAddress AllocRenderCommand(GuestPtr<RenderCommandList> list, uint32_t kind) {
    GuestAddress header = list->writePointer;
    Store32(header, 0);
    Store32(header + 4, kind);
    Store32(header + 8, 0);
    Store32(header + 12, 0);
    return header + kCommandHeaderSize;
}
GUEST_ROUTINE(AllocRenderCommand);

void CommitRenderCommand(GuestPtr<RenderCommandList> list, GuestAddress end, float key, uint32_t keyIsNormalised) {
    if (DrawSuppressed()) return;
    uint32_t mode = list->sortMode;
    if (mode == 0) {
        RunCommand(list->writePointer);
        return;
    }
    float nearLimit = NearDepthLimit();
    if (keyIsNormalised == 0 && key < nearLimit) return;
    GuestAddress newWrite = RoundUp16(end);
    int32_t bucket;
    if (mode == 2) {
        float v = keyIsNormalised != 0 ? framework::ClampFloat(key, 0.0f, 1.0f) : 1.0f / key;
        float spread = BucketSpreadFactor();
        if (v < 0.5f) {
            float stretched = v * spread;
            bucket = list->depthMaps[2].baseBucket + TruncateLow32(stretched * list->depthMaps[2].scale);
        } else {
            float w = framework::ClampFloat(__builtin_fmaf(v, spread, -1.0f), 0.0f, 1.0f);
            bucket = list->depthMaps[4].baseBucket + TruncateLow32(list->depthMaps[4].scale * w);
        }
    } else {
        float v = keyIsNormalised != 0 ? framework::ClampFloat(key, 0.0f, 1.0f) : nearLimit / key;
        float scale = list->activeScale;
        bucket = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(list->activeBaseBucket)) +
                                      static_cast<uint32_t>(TruncateLow32(scale * v)));
    }
    FileCommand(list, bucket, newWrite);
}
GUEST_ROUTINE(CommitRenderCommand);

void CommitRenderCommandAtSlot(GuestPtr<RenderCommandList> list, GuestAddress end, int32_t slot) {
    if (DrawSuppressed()) return;
    GuestAddress newWrite = RoundUp16(end);
    int32_t last = TruncateLow32(list->depthMaps[3].scale);
    int32_t s = slot < 0 ? 0 : (slot < last ? slot : last);
    FileCommand(list, list->depthMaps[3].baseBucket + s, newWrite);
}
GUEST_ROUTINE(CommitRenderCommandAtSlot);

void CommitRenderCommandEx(GuestPtr<RenderCommandList> list, GuestAddress end, float key, uint32_t options) {
    if (DrawSuppressed()) return;
    uint32_t mode = options & 0xFFu;
    if (mode == 0) {
        RunCommand(list->writePointer);
        return;
    }
    // Departure: the console read past its five depth maps for a larger mode; such a
    // command is discarded.
    if (mode > 4) return;
    float nearLimit = NearDepthLimit();
    if (nearLimit > key) return;
    if ((options & 0xFF00u) == 0) key = mode == 2 ? 1.0f / key : nearLimit / key;
    GuestAddress newWrite = RoundUp16(end);
    int32_t offset;
    int32_t base;
    if (mode == 2) {
        float spread = BucketSpreadFactor();
        if (key < 0.5f) {
            float stretched = key * spread;
            offset = TruncateLow32(stretched * list->depthMaps[2].scale);
            base = list->depthMaps[2].baseBucket;
        } else {
            float clamped = framework::ClampFloat((key - 0.5f) * spread, 0.0f, 1.0f);
            offset = TruncateLow32(list->depthMaps[4].scale * clamped);
            base = list->depthMaps[4].baseBucket;
        }
    } else {
        float whole = static_cast<float>(TruncateLow32(list->depthMaps[mode].scale));
        offset = TruncateLow32(whole * key);
        base = list->depthMaps[mode].baseBucket;
    }
    FileCommand(list, static_cast<int32_t>(static_cast<uint32_t>(offset) + static_cast<uint32_t>(base)), newWrite);
}
GUEST_ROUTINE(CommitRenderCommandEx);

}  // namespace game::render
