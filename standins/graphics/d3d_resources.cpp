// The recording device's resources: surfaces, texture and buffer access,
// vertex declarations, resolves and tiling, occlusion queries.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "guest/kit.h"
#include "runtime/guest_thread.h"
#include "standins/crt/heap.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/recorder.h"
#include "standins/graphics/xgraphics.h"
#include "zuk/log.h"

namespace d3d {

using namespace ::guest;
using namespace detail;

namespace {

// A record the stand-in owns until its last reference goes.
GuestAddress NewOwnedRecord(uint32_t type) {
    GuestAddress record = crt::AlignedMalloc(kTextureHeaderSize, 16);
    if (record == 0) return 0;
    std::memset(HostPtr(record), 0, kTextureHeaderSize);
    Store32(record + kHeaderType, type);
    Store32(record + kHeaderRefCount, 1);
    Recorder& r = R();
    r.owned.push_back(record);
    r.released.erase(std::remove(r.released.begin(), r.released.end(), record), r.released.end());
    return record;
}

bool Refuse(const char* name, GuestAddress resource) {
    if (resource != 0) return false;
    ++R().refused;
    ZUK_LOG_WARN("gpu", "{} called with a null resource", name);
    return true;
}

void WriteLevelDesc(GuestAddress resource, uint32_t level, GuestAddress desc) {
    xg::LevelLayout l = xg::LevelOf(resource, level);
    uint32_t words[8] = {Load32(resource + kTextureFormat),
                         Load32(resource + kHeaderType),
                         Load32(resource + kHeaderUsage),
                         l.width,
                         l.height,
                         l.depth,
                         l.rowPitch,
                         l.size};
    for (uint32_t i = 0; i < 8; ++i) Store32(desc + 4 * i, words[i]);
}

}  // namespace

// ---- surfaces ------------------------------------------------------------------------------

uint32_t D3DGetSurfaceTileCount(uint32_t width, uint32_t height, uint32_t format, uint32_t multisample) {
    uint32_t samples = multisample == 0 ? 1 : multisample == 1 ? 2 : multisample == 2 ? 4 : 0;
    uint64_t tiles = uint64_t{(width + 79) / 80} * ((height + 15) / 16) * samples;
    if (xg::BlockOf(format).bytes >= 8) tiles *= 2;
    return tiles > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(tiles);
}

GuestAddress D3DCreateSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multisample,
                              GuestAddress parameters) {
    Record("D3DCreateSurface", {width, height, format, multisample, parameters});
    Recorder& r = R();
    bool fail = r.failSurface;
    r.failSurface = false;
    if (fail || width == 0 || height == 0) return 0;
    GuestAddress surface = NewOwnedRecord(kResourceSurface);
    if (surface == 0) return 0;
    r.pixels.erase(surface);
    Store32(surface + 20, width);
    Store32(surface + 24, height);
    Store32(surface + 32, format);
    Store32(surface + 36, multisample);
    Store32(surface + kSurfaceTiles, D3DGetSurfaceTileCount(width, height, format, multisample));
    if (parameters != 0) {
        Store32(surface + kSurfaceBase, Load32(parameters));
        Store32(surface + 44, Load32(parameters + 4));
        Store32(surface + 48, Load32(parameters + 8));
    }
    return surface;
}

// ---- textures and buffers ------------------------------------------------------------------

uint32_t D3DGetLevelCount(GuestAddress resource) {
    Record("D3DGetLevelCount", {resource});
    return Refuse("D3DGetLevelCount", resource) ? 0 : Load32(resource + kTextureLevels);
}

uint32_t D3DGetResourceType(GuestAddress resource) {
    Record("D3DGetResourceType", {resource});
    return Refuse("D3DGetResourceType", resource) ? 0 : Load32(resource + kHeaderType);
}

void D3DGetTextureLevelDesc(GuestAddress texture, uint32_t level, GuestAddress desc) {
    Record("D3DGetTextureLevelDesc", {texture, level, desc});
    if (Refuse("D3DGetTextureLevelDesc", texture) || Refuse("D3DGetTextureLevelDesc", desc)) return;
    WriteLevelDesc(texture, level, desc);
}

void D3DGetVolumeLevelDesc(GuestAddress volume, uint32_t level, GuestAddress desc) {
    Record("D3DGetVolumeLevelDesc", {volume, level, desc});
    if (Refuse("D3DGetVolumeLevelDesc", volume) || Refuse("D3DGetVolumeLevelDesc", desc)) return;
    WriteLevelDesc(volume, level, desc);
}

void D3DLockTextureRect(GuestAddress texture, uint32_t level, GuestAddress lockedOut, GuestAddress rect,
                        uint32_t flags) {
    Record("D3DLockTextureRect", {texture, level, lockedOut, rect, flags});
    if (Refuse("D3DLockTextureRect", texture) || Refuse("D3DLockTextureRect", lockedOut)) return;
    xg::LevelLayout l = xg::LevelOf(texture, level);
    GuestAddress bits = l.address;
    if (bits != 0 && rect != 0) {
        xg::BlockInfo b = xg::BlockOf(Load32(texture + kTextureFormat));
        uint32_t left = Load32(rect), top = Load32(rect + 4);
        // A rectangle that starts outside the level locks nothing.
        if (left >= l.width || top >= l.height) bits = 0;
        else bits += top / b.height * l.rowPitch + left / b.width * b.bytes;
    }
    Store32(lockedOut, bits != 0 ? l.rowPitch : 0);
    Store32(lockedOut + 4, bits);
}

void D3DLockVolumeBox(GuestAddress volume, uint32_t level, GuestAddress lockedOut, GuestAddress box, uint32_t flags) {
    Record("D3DLockVolumeBox", {volume, level, lockedOut, box, flags});
    if (Refuse("D3DLockVolumeBox", volume) || Refuse("D3DLockVolumeBox", lockedOut)) return;
    xg::LevelLayout l = xg::LevelOf(volume, level);
    GuestAddress bits = l.address;
    if (bits != 0 && box != 0) {
        xg::BlockInfo b = xg::BlockOf(Load32(volume + kTextureFormat));
        uint32_t left = Load32(box), top = Load32(box + 4), front = Load32(box + 16);
        if (left >= l.width || top >= l.height || front >= l.depth) bits = 0;
        else bits += front * l.slicePitch + top / b.height * l.rowPitch + left / b.width * b.bytes;
    }
    Store32(lockedOut, bits != 0 ? l.rowPitch : 0);
    Store32(lockedOut + 4, bits != 0 ? l.slicePitch : 0);
    Store32(lockedOut + 8, bits);
}

void D3DMapResourceRange(GuestAddress resource, uint32_t flags) {
    Record("D3DMapResourceRange", {resource, flags});
    Refuse("D3DMapResourceRange", resource);
}

uint32_t D3DIsResourceBusy(GuestAddress resource) {
    Record("D3DIsResourceBusy", {resource});
    if (Refuse("D3DIsResourceBusy", resource)) return 0;
    return Load32(resource + kHeaderFence) != 0 ? 1 : 0;
}

namespace {

bool BoundOnDevice(GuestAddress buffer) {
    const Mirrors& m = R().state;
    for (const Stream& stream : m.streams)
        if (stream.buffer == buffer) return true;
    return m.indices == buffer;
}

GuestAddress LockBuffer(const char* name, GuestAddress buffer, uint32_t offset) {
    if (Refuse(name, buffer)) return 0;
    if (BoundOnDevice(buffer)) {
        ++R().boundLocks;
        ZUK_LOG_WARN("gpu", "{}: buffer {:08X} is still set on the device", name, buffer);
    }
    GuestAddress base = Load32(buffer + kHeaderBase);
    if (base == 0 || offset > Load32(buffer + kVertexBufferSize)) return 0;
    return base + offset;
}

}  // namespace

GuestAddress D3DLockVertexBuffer(GuestAddress buffer, uint32_t offset, uint32_t size, uint32_t flags) {
    Record("D3DLockVertexBuffer", {buffer, offset, size, flags});
    return LockBuffer("D3DLockVertexBuffer", buffer, offset);
}
GUEST_ROUTINE_AT(0x82217228, D3DLockVertexBuffer);

void D3DUnlockVertexBuffer(GuestAddress buffer) {
    Record("D3DUnlockVertexBuffer", {buffer});
    Refuse("D3DUnlockVertexBuffer", buffer);
}
GUEST_ROUTINE_AT(0x82216020, D3DUnlockVertexBuffer);

GuestAddress D3DLockIndexBuffer(GuestAddress buffer, uint32_t offset, uint32_t size, uint32_t flags) {
    Record("D3DLockIndexBuffer", {buffer, offset, size, flags});
    return LockBuffer("D3DLockIndexBuffer", buffer, offset);
}

void D3DUnlockIndexBuffer(GuestAddress buffer) {
    Record("D3DUnlockIndexBuffer", {buffer});
    Refuse("D3DUnlockIndexBuffer", buffer);
}

uint32_t LocksOfBoundBuffers() { return R().boundLocks; }

namespace {

// Elements before the end element, or -1 when there is no end within the limit.
int32_t ElementCount(GuestAddress elements) {
    if (elements == 0) return -1;
    for (uint32_t i = 0; i < kMaxVertexElements; ++i)
        if (Load16(elements + 12 * i) == 0xFF) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

uint32_t D3DGetVertexDeclarationSize(GuestAddress elements) {
    Record("D3DGetVertexDeclarationSize", {elements});
    int32_t n = ElementCount(elements);
    if (n < 0) {
        ++R().refused;
        return 0;
    }
    return 16 + 12 * (static_cast<uint32_t>(n) + 1);
}
GUEST_ROUTINE_AT(0x82225FF8, D3DGetVertexDeclarationSize);

void D3DCreateVertexDeclarationInPlace(GuestAddress elements, GuestAddress declaration) {
    Record("D3DCreateVertexDeclarationInPlace", {elements, declaration});
    int32_t n = ElementCount(elements);
    if (n < 0 || declaration == 0) {
        ++R().refused;
        return;
    }
    uint32_t stride = 0;
    for (int32_t i = 0; i < n; ++i)
        if (Load16(elements + 12 * i) == 0) stride = std::max<uint32_t>(stride, Load16(elements + 12 * i + 2));
    Store32(declaration, 0x10);
    Store32(declaration + 4, 1);
    Store32(declaration + 8, static_cast<uint32_t>(n));
    Store32(declaration + 12, stride);
    std::memmove(HostPtr(declaration + 16), HostPtr(elements), 12 * (static_cast<uint32_t>(n) + 1));
}
GUEST_ROUTINE_AT(0x82226B10, D3DCreateVertexDeclarationInPlace);

// ---- resolves and tiling -------------------------------------------------------------------

void D3DResolve(GuestAddress device, uint32_t flags, GuestAddress sourceRect, GuestAddress destination,
                GuestAddress destinationPoint, uint32_t level, uint32_t slice, GuestAddress clearColour,
                float clearDepth, uint32_t clearStencil, GuestAddress parameters) {
    Record("D3DResolve", {flags, sourceRect, destination, destinationPoint, level, slice, clearColour,
                          FloatBits(clearDepth), clearStencil, parameters});
    if (!DeviceOk(device, "D3DResolve")) return;
    if (R().resolves.size() < kDrawCapacity) {
        ResolveRecord record{flags, sourceRect != 0, {}, destination, destinationPoint != 0, {}, clearDepth};
        for (uint32_t i = 0; sourceRect != 0 && i < 4; ++i) record.rect[i] = Load32(sourceRect + 4 * i);
        for (uint32_t i = 0; destinationPoint != 0 && i < 2; ++i) record.point[i] = Load32(destinationPoint + 4 * i);
        R().resolves.push_back(record);
    }
    if (destination == 0) {
        ++R().refused;
        return;
    }
    const auto& pattern = R().resolvePattern;
    xg::LevelLayout l = xg::LevelOf(destination, level);
    if (pattern) {
        if (l.address != 0) std::memset(HostPtr(l.address), *pattern, l.size);
        return;
    }
    // The store of render target 0 as it is: one that is still one colour
    // is not filled for this.
    const auto found = R().pixels.find(R().state.renderTargets[0]);
    xg::BlockInfo block = xg::BlockOf(Load32(destination + kTextureFormat));
    if (found == R().pixels.end() || l.address == 0 || block.bytes != 4 || block.width != 1) return;
    Recorder::SurfacePixels& source = found->second;
    const PixelStore& store = source.store;
    uint32_t x1 = 0, y1 = 0, x2 = store.width, y2 = store.height, dx = 0, dy = 0;
    if (sourceRect != 0) {
        x1 = Load32(sourceRect);
        y1 = Load32(sourceRect + 4);
        x2 = std::min(Load32(sourceRect + 8), store.width);
        y2 = std::min(Load32(sourceRect + 12), store.height);
    }
    if (destinationPoint != 0) {
        dx = Load32(destinationPoint);
        dy = Load32(destinationPoint + 4);
    }
    // Row by row on host memory: the program resolves whole frames several
    // times a frame, so no texel goes through the guest accessors one by one.
    const uint32_t columns = x1 < x2 && dx < l.width ? std::min(x2 - x1, l.width - dx) : 0;
    if (columns == 0) return;
    const uint32_t rows = y1 < y2 ? std::min(y2 - y1, dy < l.height ? l.height - dy : 0) : 0;
    if (source.uniform) {
        // Every texel is the one colour: rows that hold it already (the same
        // clear resolved the frame before) are left as they are.
        // Where a watch of the guest's writes says the rows are untouched
        // since this fill was found or made there, they are not read again.
        const uint32_t texel = ByteSwap(source.colour);
        const size_t bytes = size_t{columns} * 4;
        const GuestAddress first = l.address + dy * l.rowPitch + 4 * dx;
        WriteWatch* watch = R().writeWatch;
        Recorder::KnownFill* known = nullptr;
        uint64_t markBefore = 0;
        if (watch && rows > 0) {
            for (Recorder::KnownFill& fill : R().knownFills)
                if (fill.first == first && fill.rowPitch == l.rowPitch && fill.rowBytes == bytes && fill.rows == rows)
                    known = &fill;
            const GuestAddress end = first + (rows - 1) * l.rowPitch + static_cast<uint32_t>(bytes);
            const bool sameFill = known && known->texel == texel;
            if (sameFill && known->mark != 0 && !watch->WrittenSince(first, end, known->mark)) return;
            // Only rows the same fill found holding it last time are watched
            // from before they are read: a colour that changes from frame to
            // frame (a fade) would make the watch cost more than it spares.
            if (sameFill && known->steady) markBefore = watch->MarkBeforeReading(first, end);
        }
        std::vector<uint8_t>& row = R().resolveRow;
        if (row.size() < bytes) row.resize(bytes);
        for (uint32_t i = 0; i < columns; ++i) std::memcpy(row.data() + 4 * i, &texel, 4);
        bool wrote = false;
        for (uint32_t y = 0; y < rows; ++y) {
            uint8_t* to = HostPtr(l.address + (dy + y) * l.rowPitch + 4 * dx);
            if (std::memcmp(to, row.data(), bytes) != 0) {
                std::memcpy(to, row.data(), bytes);
                wrote = true;
            }
        }
        if (watch && rows > 0) {
            // A mark given before the rows were read stands only where this
            // wrote none of them (its own writes look like anyone's).
            const uint64_t mark = markBefore != 0 ? (wrote ? 0 : markBefore) : watch->Mark();
            if (!known) {
                known = &R().knownFills[R().nextKnownFill];
                R().nextKnownFill = (R().nextKnownFill + 1) % Recorder::kKnownFills;
            }
            *known = {first, l.rowPitch, static_cast<uint32_t>(bytes), rows, texel, mark, !wrote};
        }
        return;
    }
    for (uint32_t y = 0; y < rows; ++y) {
        const uint32_t* from = &store.argb[size_t{y1 + y} * store.width + x1];
        uint8_t* to = HostPtr(l.address + (dy + y) * l.rowPitch + 4 * dx);
        for (uint32_t i = 0; i < columns; ++i) {
            const uint32_t texel = ByteSwap(from[i]);
            std::memcpy(to + 4 * i, &texel, 4);
        }
    }
}

void D3DBeginTiling(GuestAddress device, uint32_t flags, uint32_t count, GuestAddress rects, GuestAddress clearColour,
                    float clearDepth, uint32_t clearStencil) {
    Record("D3DBeginTiling", {flags, count, rects, clearColour, FloatBits(clearDepth), clearStencil});
    DeviceOk(device, "D3DBeginTiling");
}

void D3DEndTiling(GuestAddress device, uint32_t flags, GuestAddress rects, GuestAddress texture,
                  GuestAddress clearColour, float clearDepth, uint32_t clearStencil, GuestAddress parameters) {
    Record("D3DEndTiling", {flags, rects, texture, clearColour, FloatBits(clearDepth), clearStencil, parameters});
    DeviceOk(device, "D3DEndTiling");
}

void D3DSetTilePredication(GuestAddress device, uint32_t predication) {
    Record("D3DSetTilePredication", {predication});
    DeviceOk(device, "D3DSetTilePredication");
}

void D3DTilingStepA(GuestAddress device, uint32_t value) {
    Record("D3DTilingStepA", {value});
    DeviceOk(device, "D3DTilingStepA");
}

void D3DTilingStepB(GuestAddress device) {
    Record("D3DTilingStepB", {});
    DeviceOk(device, "D3DTilingStepB");
}

void D3DTiledMultisampleStep(GuestAddress device, uint32_t value) {
    Record("D3DTiledMultisampleStep", {value});
    DeviceOk(device, "D3DTiledMultisampleStep");
}

// ---- occlusion queries ---------------------------------------------------------------------

GuestAddress D3DCreateQueryTiled(GuestAddress device, uint32_t type, uint32_t tiles) {
    Record("D3DCreateQueryTiled", {type, tiles});
    if (!DeviceOk(device, "D3DCreateQueryTiled")) return 0;
    GuestAddress query = NewOwnedRecord(kResourceQuery);
    if (query == 0) return 0;
    Store32(query + 20, type);
    Store32(query + 24, std::max(tiles, 1u));
    return query;
}

void D3DQueryIssue(GuestAddress query, uint32_t flags) {
    Record("D3DQueryIssue", {query, flags});
    if (Refuse("D3DQueryIssue", query)) return;
    if (flags == 2) Store32(query + 28, 1);
    else if (flags == 1) Store32(query + 28, 2);
}

int32_t D3DQueryGetData(GuestAddress query, GuestAddress data, uint32_t size, uint32_t flags) {
    Record("D3DQueryGetData", {query, data, size, flags});
    if (Refuse("D3DQueryGetData", query)) return kErrorInvalidCall;
    if (R().queryNotReady || Load32(query + 28) != 2) return 1;
    if (data != 0 && size >= 4) Store32(data, R().queryCount);
    return kOk;
}

uint32_t D3DQueryRelease(GuestAddress query) { return D3DResourceRelease(query); }

const std::vector<ResolveRecord>& Resolves() { return R().resolves; }

// ---- hooks ---------------------------------------------------------------------------------

void FailNextCreateSurface() { R().failSurface = true; }
void SetResolvePattern(std::optional<uint8_t> pattern) { R().resolvePattern = pattern; }
void SetWriteWatch(WriteWatch* watch) {
    R().writeWatch = watch;
    for (Recorder::KnownFill& fill : R().knownFills) fill = {};
}
void SetQueryResult(uint32_t pixelCount) { R().queryCount = pixelCount; }
void SetQueryNotReady(bool notReady) { R().queryNotReady = notReady; }

uint32_t FireCallbackBOnThread(GuestAddress argument) {
    const GuestAddress routine = std::atomic_ref<GuestAddress>(R().state.callbackB).load(std::memory_order_acquire);
    if (routine == 0) return 0;
    auto thread = zuk::GuestThread::Create(routine, argument, zuk::GuestThread::kDefaultStackSize, "display event");
    if (!thread) return 0;
    thread->Resume();
    thread->Wait();
    return thread->exitCode();
}

}  // namespace d3d
