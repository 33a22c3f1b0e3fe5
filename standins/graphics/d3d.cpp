#include "standins/graphics/d3d.h"
#include "standins/graphics/display_clock.h"

#include "standins/graphics/recorder.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <initializer_list>

#include "guest/kit.h"
#include "standins/crt/heap.h"
#include "zuk/frame_stats.h"
#include "zuk/log.h"

namespace d3d {

using namespace ::guest;

namespace detail {

// The graphics root word of the game and the wrapper's active byte: the log
// notes whether the game's wrapper was active at each call.
constexpr GuestAddress kGraphicsRootWord = 0x825D7B04;
constexpr uint32_t kRootWrapperOffset = 8;
constexpr uint32_t kWrapperActiveOffset = 228;

Recorder& R() {
    static Recorder recorder;
    return recorder;
}

uint8_t WrapperActive() {
    GuestAddress root = Load32(kGraphicsRootWord);
    if (root == 0) return 0;
    GuestAddress wrapper = Load32(root + kRootWrapperOffset);
    return wrapper == 0 ? 0 : Load8(wrapper + kWrapperActiveOffset);
}

uint64_t FloatBits(float f) { return std::bit_cast<uint32_t>(f); }

void Record(const char* name, std::initializer_list<uint64_t> args) {
    Recorder& r = R();
    ++r.sequence;
    if (!r.keepRecords) return;
    if (r.log.size() >= kLogCapacity) {
        ++r.dropped;
        return;
    }
    // Room for the whole log at the first call (its pages are touched only as
    // calls fill them), so that a frame with more calls than any before does
    // not grow it.
    if (r.log.capacity() < kLogCapacity) r.log.reserve(kLogCapacity);
    Call call{};
    call.sequence = r.sequence;
    call.name = name;
    call.active = WrapperActive();
    for (uint64_t a : args) {
        if (call.argCount == kMaxCallArgs) break;
        call.args[call.argCount++] = a;
    }
    r.log.push_back(call);
}

// A null device is logged and refused: the operation does nothing else.
bool DeviceOk(GuestAddress device, const char* name) {
    if (device != 0) return true;
    ++R().refused;
    ZUK_LOG_WARN("gpu", "{} called with a null device", name);
    return false;
}

}  // namespace detail

using namespace detail;

namespace {

// A simple state operation: log it and mirror the value.
void SetWord(GuestAddress device, const char* name, uint32_t value, uint32_t Mirrors::*field) {
    Record(name, {value});
    if (!DeviceOk(device, name)) return;
    R().state.*field = value;
}

bool SamplerOk(uint32_t sampler, const char* name) {
    if (sampler < kSamplerCount) return true;
    ++R().refused;
    ZUK_LOG_WARN("gpu", "{} called with sampler {}", name, sampler);
    return false;
}

void MarkFetchDirty(GuestAddress device, uint32_t sampler) {
    GuestAddress mask = device + kFetchDirtyOffset;
    Store64(mask, Load64(mask) | (uint64_t{1} << (63 - (32 + sampler))));
}

GuestAddress FetchConstant(GuestAddress device, uint32_t sampler) {
    return device + kFetchConstantsOffset + kFetchConstantSize * sampler;
}

void StoreConstants(GuestAddress device, const char* name, uint32_t base, uint32_t maskOffset, uint32_t first,
                    GuestAddress source, uint32_t count, uint64_t dirtyMask) {
    Record(name, {first, source, count, dirtyMask});
    if (!DeviceOk(device, name)) return;
    // Beyond the console's checks: registers past the last one, or a null
    // source, are refused instead of written outside the record.
    if (first >= kConstantRegisters || count > kConstantRegisters - first || (source == 0 && count != 0)) {
        ++R().refused;
        ZUK_LOG_WARN("gpu", "{}: registers {}+{} refused", name, first, count);
        return;
    }
    std::memmove(HostPtr(device + base + 16 * first), HostPtr(source), 16u * count);
    GuestAddress mask = device + maskOffset;
    Store64(mask, Load64(mask) | dirtyMask);
}

// The group numbers of `mask` into `groups` (its memory kept).
void DirtyGroups(uint64_t mask, std::vector<uint32_t>& groups) {
    groups.clear();
    for (uint32_t g = 0; g < 64; ++g)
        if (mask & (uint64_t{1} << (63 - g))) groups.push_back(g);
}

// The most dirty constant groups a draw notes (one bit of the 64-bit mask each).
constexpr size_t kRegisterGroups = 64;

// Makes `bytes` room in a record's buffer, doubling what it had, so that the
// spare records' buffers soon hold what any steady frame draws.
void MakeRoom(std::vector<uint8_t>& buffer, uint64_t bytes) {
    if (buffer.capacity() < bytes) buffer.reserve(std::max<size_t>(bytes, 2 * buffer.capacity()));
}

// The vertex and index bytes a new record has room for: more than any of the
// game's draws copies (its batches' and meshes' draws copy a few dozen).
constexpr size_t kRecordVertexRoom = 256, kRecordIndexRoom = 256;

// A new record, with room for every constant group and a draw's bytes.
DrawRecord FreshDrawRecord() {
    DrawRecord fresh{};
    fresh.vertexRegisters.reserve(kRegisterGroups);
    fresh.pixelRegisters.reserve(kRegisterGroups);
    fresh.vertices.reserve(kRecordVertexRoom);
    fresh.indices.reserve(kRecordIndexRoom);
    return fresh;
}

// A record to fill: an emptied one with its buffers when there is one,
// preferring one whose buffers already hold the draw's vertex and index
// bytes (the frame's draws come in a changing order and sizes: a record made
// for a small batch and handed a larger draw would grow in the middle of a
// steady frame).
DrawRecord TakeDrawRecord(Recorder& r, uint64_t vertexBytes, uint64_t indexBytes) {
    if (r.spareDraws.empty()) {
        // The first draw makes every record a frame can hold at once, so that
        // no later frame makes one, however many it draws.
        r.draws.reserve(kDrawCapacity);
        r.spareDraws.reserve(kDrawCapacity);
        for (size_t n = r.draws.size(); n < kDrawCapacity; ++n) r.spareDraws.push_back(FreshDrawRecord());
    }
    const auto fits = [&](const DrawRecord& d) {
        return d.vertices.capacity() >= vertexBytes && d.indices.capacity() >= indexBytes;
    };
    if (!fits(r.spareDraws.back())) {
        for (size_t i = r.spareDraws.size(); i-- > 0;) {
            if (!fits(r.spareDraws[i])) continue;
            std::swap(r.spareDraws[i], r.spareDraws.back());
            break;
        }
    }
    DrawRecord draw = std::move(r.spareDraws.back());
    r.spareDraws.pop_back();
    draw.vertices.clear();
    draw.indices.clear();
    draw.indexed = false;
    draw.baseVertex = 0;
    draw.indexFormat = 0;
    return draw;
}

// The bytes of vertices or indices a draw copies: none past the cap, so that
// a wild count cannot copy the whole memory.
constexpr uint64_t kMaxVertexBytes = 1u << 20;

// Records a draw with its vertex bytes (none with `vertexBytesToo` false: a
// draw from an index buffer, whose indices name them) and the index bytes at
// `indexFrom`.
void RecordDraw(GuestAddress device, bool inlineVertices, uint32_t type, uint32_t start, uint32_t count,
                GuestAddress data, uint32_t stride, bool vertexBytesToo = true, GuestAddress indexFrom = 0,
                uint64_t indexBytes = 0) {
    Recorder& r = R();
    if (!r.keepRecords || r.draws.size() >= kDrawCapacity) {
        if (r.keepRecords) ++r.droppedDraws;
        Store64(device + kVertexDirtyOffset, 0);
        Store64(device + kPixelDirtyOffset, 0);
        Store64(device + kFetchDirtyOffset, 0);
        return;
    }
    // The vertex bytes: inline data, or stream 0's buffer data from the
    // buffer header's base word.
    GuestAddress from = 0;
    if (!vertexBytesToo) {
    } else if (inlineVertices) {
        from = data;
    } else if (r.state.streams[0].buffer != 0) {
        GuestAddress base = Load32(r.state.streams[0].buffer + kHeaderBase);
        stride = r.state.streams[0].stride;
        if (base != 0) from = base + r.state.streams[0].offset + start * stride;
    }
    const uint64_t bytes = uint64_t{count} * stride;
    const bool copyVertices = from != 0 && bytes != 0 && bytes <= kMaxVertexBytes;
    const bool copyIndices = indexFrom != 0 && indexBytes != 0 && indexBytes <= kMaxInlineBytes;
    DrawRecord draw = TakeDrawRecord(r, copyVertices ? bytes : 0, copyIndices ? indexBytes : 0);
    draw.sequence = r.sequence;
    draw.inlineVertices = inlineVertices;
    draw.primitiveType = type;
    draw.start = start;
    draw.count = count;
    draw.declaration = r.state.declaration;
    std::memcpy(draw.streams, r.state.streams, sizeof(draw.streams));
    if (copyVertices) {
        MakeRoom(draw.vertices, bytes);
        draw.vertices.resize(bytes);
        std::memcpy(draw.vertices.data(), HostPtr(from), bytes);
    }
    if (copyIndices) {
        MakeRoom(draw.indices, indexBytes);
        draw.indices.resize(indexBytes);
        std::memcpy(draw.indices.data(), HostPtr(indexFrom), indexBytes);
    }
    draw.state = r.state;
    DirtyGroups(Load64(device + kVertexDirtyOffset), draw.vertexRegisters);
    DirtyGroups(Load64(device + kPixelDirtyOffset), draw.pixelRegisters);
    draw.fetchDirty = Load64(device + kFetchDirtyOffset);
    Store64(device + kVertexDirtyOffset, 0);
    Store64(device + kPixelDirtyOffset, 0);
    Store64(device + kFetchDirtyOffset, 0);
    r.draws.push_back(std::move(draw));
}

}  // namespace

float Call::ArgFloat(uint32_t i) const { return std::bit_cast<float>(static_cast<uint32_t>(args[i])); }

uint32_t Mirrors::State(uint32_t id, uint32_t missing) const {
    for (uint32_t i = 0; i < stateCount; ++i)
        if (states[i].state == id) return states[i].value;
    return missing;
}

// ---- device ----------------------------------------------------------------------------

int32_t D3DCreateDevice(uint32_t adapter, uint32_t deviceType, GuestAddress focusWindow, uint32_t behaviourFlags,
                        GuestAddress presentParameters, GuestAddress deviceOut) {
    Record("D3DCreateDevice", {adapter, deviceType, focusWindow, behaviourFlags, presentParameters, deviceOut});
    Recorder& r = R();
    if (deviceOut == 0) {
        ++r.refused;
        return kErrorInvalidCall;
    }
    GuestAddress device = 0;
    if (!r.failCreate && r.device == 0) device = crt::AlignedMalloc(kDeviceRecordSize, 128);
    r.failCreate = false;
    Store32(deviceOut, device);
    if (device == 0) return kErrorOutOfMemory;
    std::memset(HostPtr(device), 0, kDeviceRecordSize);
    r.device = device;
    return kOk;
}

int32_t D3DSetRingBufferParameters(GuestAddress device, GuestAddress parameters) {
    Record("D3DSetRingBufferParameters", {parameters});
    Recorder& r = R();
    bool fail = r.failRingBuffer;
    r.failRingBuffer = false;
    if (!DeviceOk(device, "D3DSetRingBufferParameters") || parameters == 0) return kErrorInvalidCall;
    return fail ? kErrorOutOfMemory : kOk;
}

void D3DSetCallbackA(GuestAddress device, uint32_t flags, GuestAddress routine) {
    Record("D3DSetCallbackA", {flags, routine});
    if (DeviceOk(device, "D3DSetCallbackA")) R().state.callbackA = routine;
}

void D3DSetCallbackB(GuestAddress device, GuestAddress routine) {
    Record("D3DSetCallbackB", {routine});
    // The display event may be fired from another thread (the display clock).
    if (DeviceOk(device, "D3DSetCallbackB"))
        std::atomic_ref<GuestAddress>(R().state.callbackB).store(routine, std::memory_order_release);
}

void D3DBlockUntilIdle(GuestAddress device) {
    Record("D3DBlockUntilIdle", {});
    DeviceOk(device, "D3DBlockUntilIdle");
}

void D3DReleaseDevice(GuestAddress device) {
    Record("D3DReleaseDevice", {});
    if (!DeviceOk(device, "D3DReleaseDevice")) return;
    Recorder& r = R();
    if (device != r.device) {
        ++r.doubleReleases;
        ZUK_LOG_WARN("gpu", "D3DReleaseDevice of {:08X}, which is not the device", device);
        return;
    }
    crt::AlignedFree(device);
    r.device = 0;
    r.state.callbackA = 0;
    std::atomic_ref<GuestAddress>(r.state.callbackB).store(0, std::memory_order_release);
}

// ---- render states ---------------------------------------------------------------------

void D3DSetRenderState(GuestAddress device, uint32_t state, uint32_t value) {
    Record("D3DSetRenderState", {state, value});
    if (!DeviceOk(device, "D3DSetRenderState")) return;
    Mirrors& m = R().state;
    for (uint32_t i = 0; i < m.stateCount; ++i) {
        if (m.states[i].state == state) {
            m.states[i].value = value;
            return;
        }
    }
    if (m.stateCount < std::size(m.states)) m.states[m.stateCount++] = {state, value};
}

#define D3D_WORD_SETTER(Name, field) \
    void Name(GuestAddress device, uint32_t value) { SetWord(device, #Name, value, &Mirrors::field); }

D3D_WORD_SETTER(D3DSetCullMode, cullMode)
D3D_WORD_SETTER(D3DSetFillMode, fillMode)
D3D_WORD_SETTER(D3DSetZEnable, zEnable)
D3D_WORD_SETTER(D3DSetZWriteEnable, zWriteEnable)
D3D_WORD_SETTER(D3DSetZFunc, zFunc)
D3D_WORD_SETTER(D3DSetAlphaFunc, alphaFunc)
D3D_WORD_SETTER(D3DSetAlphaRef, alphaRef)
D3D_WORD_SETTER(D3DSetBlendOp, blendOp)
D3D_WORD_SETTER(D3DSetBlendOpAlpha, blendOpAlpha)
D3D_WORD_SETTER(D3DSetSrcBlend, srcBlend)
D3D_WORD_SETTER(D3DSetDestBlend, destBlend)
D3D_WORD_SETTER(D3DSetSrcBlendAlpha, srcBlendAlpha)
D3D_WORD_SETTER(D3DSetDestBlendAlpha, destBlendAlpha)
D3D_WORD_SETTER(D3DSetSeparateAlphaBlendEnable, separateAlphaBlendEnable)
D3D_WORD_SETTER(D3DSetColorWriteMask, colorWriteMask)
D3D_WORD_SETTER(D3DSetStencilFunc, stencilFunc)
D3D_WORD_SETTER(D3DSetStencilFail, stencilFail)
D3D_WORD_SETTER(D3DSetStencilZFail, stencilZFail)
D3D_WORD_SETTER(D3DSetStencilPass, stencilPass)
D3D_WORD_SETTER(D3DSetStencilRef, stencilRef)
D3D_WORD_SETTER(D3DSetStencilMask, stencilMask)
D3D_WORD_SETTER(D3DSetStencilWriteMask, stencilWriteMask)
D3D_WORD_SETTER(D3DSetPrimitiveResetEnable, primitiveResetEnable)
D3D_WORD_SETTER(D3DSetPrimitiveResetIndex, primitiveResetIndex)
D3D_WORD_SETTER(D3DSetRasterModeBit, rasterModeBit)
D3D_WORD_SETTER(D3DSetPresentInterval, presentInterval)
D3D_WORD_SETTER(D3DSetDeviceStateBit, deviceStateBit)

#undef D3D_WORD_SETTER

uint32_t D3DGetDeviceStateBit(GuestAddress device) {
    Record("D3DGetDeviceStateBit", {});
    return DeviceOk(device, "D3DGetDeviceStateBit") && R().state.deviceStateBit != 0 ? 1 : 0;
}

void D3DSetDepthBias(GuestAddress device, float bias) {
    Record("D3DSetDepthBias", {FloatBits(bias)});
    if (DeviceOk(device, "D3DSetDepthBias")) R().state.depthBias = bias;
}

void D3DSetSlopeScaleDepthBias(GuestAddress device, float scale) {
    Record("D3DSetSlopeScaleDepthBias", {FloatBits(scale)});
    if (DeviceOk(device, "D3DSetSlopeScaleDepthBias")) R().state.slopeScaleDepthBias = scale;
}

void D3DSetViewport(GuestAddress device, GuestAddress viewport) {
    if (viewport == 0) {
        Record("D3DSetViewport", {0});
        ++R().refused;
        return;
    }
    Viewport v{Load32(viewport),      Load32(viewport + 4),     Load32(viewport + 8),
               Load32(viewport + 12), LoadFloat(viewport + 16), LoadFloat(viewport + 20)};
    Record("D3DSetViewport", {v.x, v.y, v.width, v.height, FloatBits(v.minZ), FloatBits(v.maxZ)});
    if (DeviceOk(device, "D3DSetViewport")) R().state.viewport = v;
}

void D3DSetScissorRect(GuestAddress device, GuestAddress rect) {
    if (rect == 0) {
        Record("D3DSetScissorRect", {0});
        ++R().refused;
        return;
    }
    uint32_t s[4] = {Load32(rect), Load32(rect + 4), Load32(rect + 8), Load32(rect + 12)};
    Record("D3DSetScissorRect", {s[0], s[1], s[2], s[3]});
    if (DeviceOk(device, "D3DSetScissorRect")) std::memcpy(R().state.scissor, s, sizeof(s));
}

// ---- textures and samplers -------------------------------------------------------------

void D3DSetTexture(GuestAddress device, uint32_t sampler, GuestAddress texture) {
    Record("D3DSetTexture", {sampler, texture});
    if (!DeviceOk(device, "D3DSetTexture") || !SamplerOk(sampler, "D3DSetTexture")) return;
    R().state.textures[sampler] = texture;
    MarkFetchDirty(device, sampler);
}
GUEST_ROUTINE_AT(0x82223398, D3DSetTexture);

namespace {

void SetSamplerByte(GuestAddress device, const char* name, uint32_t sampler, uint32_t value, uint32_t byte,
                    uint32_t (Mirrors::*field)[kSamplerCount]) {
    Record(name, {sampler, value});
    if (!DeviceOk(device, name) || !SamplerOk(sampler, name)) return;
    (R().state.*field)[sampler] = value;
    Store8(FetchConstant(device, sampler) + 20 + byte, static_cast<uint8_t>(value));
    MarkFetchDirty(device, sampler);
}

}  // namespace

void D3DSetSamplerMinFilter(GuestAddress device, uint32_t sampler, uint32_t filter) {
    SetSamplerByte(device, "D3DSetSamplerMinFilter", sampler, filter, 0, &Mirrors::minFilter);
}

void D3DSetSamplerMagFilter(GuestAddress device, uint32_t sampler, uint32_t filter) {
    SetSamplerByte(device, "D3DSetSamplerMagFilter", sampler, filter, 1, &Mirrors::magFilter);
}

void D3DSetSamplerMaxAnisotropy(GuestAddress device, uint32_t sampler, uint32_t anisotropy) {
    SetSamplerByte(device, "D3DSetSamplerMaxAnisotropy", sampler, anisotropy, 2, &Mirrors::maxAnisotropy);
}

void D3DSetSamplerClamp(GuestAddress device, uint32_t sampler, uint32_t u, uint32_t v, uint32_t w) {
    Record("D3DSetSamplerClamp", {sampler, u, v, w});
    if (!DeviceOk(device, "D3DSetSamplerClamp") || !SamplerOk(sampler, "D3DSetSamplerClamp")) return;
    GuestAddress f = FetchConstant(device, sampler);
    Store32(f, u & 7);
    Store32(f + 4, v & 7);
    Store32(f + 8, w & 7);
    MarkFetchDirty(device, sampler);
}

void D3DSetSamplerMipFilter(GuestAddress device, uint32_t sampler, uint32_t filter) {
    Record("D3DSetSamplerMipFilter", {sampler, filter});
    if (!DeviceOk(device, "D3DSetSamplerMipFilter") || !SamplerOk(sampler, "D3DSetSamplerMipFilter")) return;
    Store32(FetchConstant(device, sampler) + 12, filter & 3);
    MarkFetchDirty(device, sampler);
}

void D3DSetSamplerBorder(GuestAddress device, uint32_t sampler, uint32_t border) {
    Record("D3DSetSamplerBorder", {sampler, border});
    if (!DeviceOk(device, "D3DSetSamplerBorder") || !SamplerOk(sampler, "D3DSetSamplerBorder")) return;
    Store32(FetchConstant(device, sampler) + 16, border & 1);
    MarkFetchDirty(device, sampler);
}

uint32_t D3DIsResourceBound(GuestAddress resource, GuestAddress device) {
    Record("D3DIsResourceBound", {resource, device});
    if (resource == 0 || !DeviceOk(device, "D3DIsResourceBound")) return 0;
    const Mirrors& m = R().state;
    for (GuestAddress t : m.textures)
        if (t == resource) return 1;
    for (const Stream& s : m.streams)
        if (s.buffer == resource) return 1;
    for (GuestAddress t : m.renderTargets)
        if (t == resource) return 1;
    return m.indices == resource || m.depthStencil == resource ? 1 : 0;
}
GUEST_ROUTINE_AT(0x822160F0, D3DIsResourceBound);

uint32_t D3DResourceRelease(GuestAddress resource) {
    Record("D3DResourceRelease", {resource});
    Recorder& r = R();
    if (resource == 0) {
        ++r.refused;
        return 0;
    }
    auto reportDouble = [&] {
        ++r.doubleReleases;
        ZUK_LOG_WARN("gpu", "resource {:08X} released with no reference left", resource);
        return 0u;
    };
    if (std::find(r.released.begin(), r.released.end(), resource) != r.released.end()) return reportDouble();
    uint32_t count = Load32(resource + kHeaderRefCount);
    if (count == 0) return reportDouble();
    Store32(resource + kHeaderRefCount, count - 1);
    if (count == 1) {
        // Records the stand-in made itself go with their last reference.
        auto it = std::find(r.owned.begin(), r.owned.end(), resource);
        if (it != r.owned.end()) {
            r.owned.erase(it);
            r.released.push_back(resource);
            crt::AlignedFree(resource);
        }
    }
    return count - 1;
}
GUEST_ROUTINE_AT(0x82216CC8, D3DResourceRelease);

// ---- geometry --------------------------------------------------------------------------

void D3DSetStreamSource(GuestAddress device, uint32_t stream, GuestAddress buffer, uint32_t offset, uint32_t stride) {
    Record("D3DSetStreamSource", {stream, buffer, offset, stride});
    if (!DeviceOk(device, "D3DSetStreamSource")) return;
    if (stream >= kStreamCount) {
        ++R().refused;
        return;
    }
    R().state.streams[stream] = {buffer, offset, stride};
}
GUEST_ROUTINE_AT(0x822125D0, D3DSetStreamSource);

void D3DSetStreamSourceMasked(GuestAddress device, uint32_t stream, GuestAddress buffer, uint32_t offset,
                              uint32_t stride, uint32_t dirtyMask) {
    Record("D3DSetStreamSourceMasked", {stream, buffer, offset, stride, dirtyMask});
    if (!DeviceOk(device, "D3DSetStreamSourceMasked")) return;
    if (stream >= kStreamCount) {
        ++R().refused;
        return;
    }
    R().state.streams[stream] = {buffer, offset, stride};
}

GuestAddress D3DGetStreamSource(GuestAddress device, uint32_t stream) {
    Record("D3DGetStreamSource", {stream});
    if (!DeviceOk(device, "D3DGetStreamSource") || stream >= kStreamCount) return 0;
    return R().state.streams[stream].buffer;
}

void D3DSetIndices(GuestAddress device, GuestAddress buffer) {
    Record("D3DSetIndices", {buffer});
    if (DeviceOk(device, "D3DSetIndices")) R().state.indices = buffer;
}
GUEST_ROUTINE_AT(0x82212778, D3DSetIndices);

void D3DSetVertexDeclaration(GuestAddress device, GuestAddress declaration) {
    Record("D3DSetVertexDeclaration", {declaration});
    if (DeviceOk(device, "D3DSetVertexDeclaration")) R().state.declaration = declaration;
}
GUEST_ROUTINE_AT(0x82226AF8, D3DSetVertexDeclaration);

GuestAddress D3DGetVertexDeclaration(GuestAddress device) {
    Record("D3DGetVertexDeclaration", {});
    return DeviceOk(device, "D3DGetVertexDeclaration") ? R().state.declaration : 0;
}

void D3DDrawVertices(GuestAddress device, uint32_t primitiveType, uint32_t startVertex, uint32_t vertexCount) {
    Record("D3DDrawVertices", {primitiveType, startVertex, vertexCount});
    if (!DeviceOk(device, "D3DDrawVertices")) return;
    RecordDraw(device, false, primitiveType, startVertex, vertexCount, 0, 0);
}

void D3DDrawVerticesUP(GuestAddress device, uint32_t primitiveType, uint32_t vertexCount, GuestAddress data,
                       uint32_t stride) {
    Record("D3DDrawVerticesUP", {primitiveType, vertexCount, data, stride});
    if (!DeviceOk(device, "D3DDrawVerticesUP")) return;
    if (data == 0 && vertexCount != 0) {
        ++R().refused;
        return;
    }
    RecordDraw(device, true, primitiveType, 0, vertexCount, data, stride);
}

namespace {

uint32_t IndexBytes(uint32_t format) { return format == kIndexFormat32 ? 4 : 2; }

// Fills the index fields of the draw just recorded (its index bytes are
// copied as it is recorded).
void NoteIndices(int32_t baseVertex, uint32_t format) {
    Recorder& r = R();
    if (r.draws.empty() || r.draws.back().sequence != r.sequence) return;
    DrawRecord& draw = r.draws.back();
    draw.indexed = true;
    draw.baseVertex = baseVertex;
    draw.indexFormat = format;
}

// Takes a scratch area for an inline draw, or 0 (refused).
GuestAddress OpenInline(GuestAddress device, const char* name, uint64_t bytes) {
    Recorder& r = R();
    if (!DeviceOk(device, name)) return 0;
    if (r.failBeginInline || r.inlineDraw.open || bytes > kMaxInlineBytes) {
        r.failBeginInline = false;
        ++r.refused;
        return 0;
    }
    GuestAddress area = crt::AlignedMalloc(bytes == 0 ? 16 : static_cast<uint32_t>(bytes), 16);
    if (area == 0) {
        ++r.refused;
        return 0;
    }
    r.inlineDraw.open = true;
    r.inlineDraw.area = area;
    return area;
}

void CloseInline() {
    Recorder& r = R();
    crt::AlignedFree(r.inlineDraw.area);
    r.inlineDraw = {};
}

}  // namespace

void D3DDrawIndexedVertices(GuestAddress device, uint32_t primitiveType, int32_t baseVertex, uint32_t startIndex,
                            uint32_t indexCount) {
    Record("D3DDrawIndexedVertices", {primitiveType, static_cast<uint32_t>(baseVertex), startIndex, indexCount});
    if (!DeviceOk(device, "D3DDrawIndexedVertices")) return;
    // The vertex bytes of an indexed draw are not captured; its indices are.
    Recorder& r = R();
    const GuestAddress buffer = r.state.indices;
    uint32_t format = kIndexFormat16;
    GuestAddress from = 0;
    if (buffer != 0) {
        format = Load32(buffer + kIndexBufferFormat);
        const GuestAddress base = Load32(buffer + kHeaderBase);
        const uint64_t size = IndexBytes(format);
        if (base != 0 && (uint64_t{startIndex} + indexCount) * size <= Load32(buffer + kIndexBufferSize))
            from = base + startIndex * static_cast<uint32_t>(size);
    }
    RecordDraw(device, false, primitiveType, startIndex, indexCount, 0, 0, false, from,
               uint64_t{indexCount} * IndexBytes(format));
    NoteIndices(baseVertex, format);
}

GuestAddress D3DBeginVertices(GuestAddress device, uint32_t primitiveType, uint32_t vertexCount, uint32_t stride) {
    Record("D3DBeginVertices", {primitiveType, vertexCount, stride});
    const GuestAddress area = OpenInline(device, "D3DBeginVertices", uint64_t{vertexCount} * stride);
    if (area == 0) return 0;
    Recorder::InlineDraw& d = R().inlineDraw;
    d.type = primitiveType, d.vertexCount = vertexCount, d.stride = stride;
    return area;
}

void D3DEndVertices(GuestAddress device) {
    Record("D3DEndVertices", {});
    Recorder& r = R();
    if (!DeviceOk(device, "D3DEndVertices") || !r.inlineDraw.open || r.inlineDraw.indexed) {
        ++r.refused;
        return;
    }
    const Recorder::InlineDraw d = r.inlineDraw;
    RecordDraw(device, true, d.type, 0, d.vertexCount, d.area, d.stride);
    CloseInline();
}

int32_t D3DBeginIndexedVertices(GuestAddress device, uint32_t primitiveType, int32_t baseVertexIndex,
                                uint32_t vertexCount, uint32_t indexCount, uint32_t indexFormat, uint32_t stride,
                                GuestAddress vertexAreaOut, GuestAddress indexAreaOut) {
    Record("D3DBeginIndexedVertices",
           {primitiveType, static_cast<uint32_t>(baseVertexIndex), vertexCount, indexCount, indexFormat, stride});
    const uint64_t vertexBytes = (uint64_t{vertexCount} * stride + 15) & ~uint64_t{15};
    const uint64_t indexBytes = uint64_t{indexCount} * IndexBytes(indexFormat);
    const GuestAddress area = OpenInline(device, "D3DBeginIndexedVertices", vertexBytes + indexBytes);
    if (area == 0) return kErrorInvalidCall;
    Recorder::InlineDraw& d = R().inlineDraw;
    d.indexed = true;
    d.type = primitiveType, d.vertexCount = vertexCount, d.stride = stride;
    d.indexCount = indexCount, d.indexFormat = indexFormat, d.baseVertex = baseVertexIndex;
    if (vertexAreaOut != 0) Store32(vertexAreaOut, area);
    if (indexAreaOut != 0) Store32(indexAreaOut, area + static_cast<uint32_t>(vertexBytes));
    return kOk;
}

void D3DEndIndexedVertices(GuestAddress device) {
    Record("D3DEndIndexedVertices", {});
    Recorder& r = R();
    if (!DeviceOk(device, "D3DEndIndexedVertices") || !r.inlineDraw.open || !r.inlineDraw.indexed) {
        ++r.refused;
        return;
    }
    const Recorder::InlineDraw d = r.inlineDraw;
    const uint32_t vertexBytes = (d.vertexCount * d.stride + 15) & ~15u;
    RecordDraw(device, true, d.type, 0, d.vertexCount, d.area, d.stride, true, d.area + vertexBytes,
               uint64_t{d.indexCount} * IndexBytes(d.indexFormat));
    NoteIndices(d.baseVertex, d.indexFormat);
    CloseInline();
}

// ---- shader constants ------------------------------------------------------------------

void D3DStoreVertexConstants(GuestAddress device, uint32_t first, GuestAddress source, uint32_t count,
                             uint64_t dirtyMask) {
    StoreConstants(device, "D3DStoreVertexConstants", kVertexConstantsOffset, kVertexDirtyOffset, first, source, count,
                   dirtyMask);
}
GUEST_ROUTINE_AT(0x82226380, D3DStoreVertexConstants);

void D3DStorePixelConstants(GuestAddress device, uint32_t first, GuestAddress source, uint32_t count,
                            uint64_t dirtyMask) {
    StoreConstants(device, "D3DStorePixelConstants", kPixelConstantsOffset, kPixelDirtyOffset, first, source, count,
                   dirtyMask);
}
GUEST_ROUTINE_AT(0x82226458, D3DStorePixelConstants);

// ---- frame memory ----------------------------------------------------------------------

void D3DSetRenderTarget(GuestAddress device, uint32_t index, GuestAddress surface) {
    Record("D3DSetRenderTarget", {index, surface});
    if (!DeviceOk(device, "D3DSetRenderTarget")) return;
    if (index >= kRenderTargetCount) {
        ++R().refused;
        return;
    }
    R().state.renderTargets[index] = surface;
}

void D3DSetDepthStencilSurface(GuestAddress device, GuestAddress surface) {
    Record("D3DSetDepthStencilSurface", {surface});
    if (DeviceOk(device, "D3DSetDepthStencilSurface")) R().state.depthStencil = surface;
}

GuestAddress D3DGetRenderTarget(GuestAddress device, uint32_t index) {
    Record("D3DGetRenderTarget", {index});
    if (!DeviceOk(device, "D3DGetRenderTarget") || index >= kRenderTargetCount) return 0;
    return R().state.renderTargets[index];
}

GuestAddress D3DGetDepthStencilSurface(GuestAddress device) {
    Record("D3DGetDepthStencilSurface", {});
    if (!DeviceOk(device, "D3DGetDepthStencilSurface")) return 0;
    return R().state.depthStencil;
}

void D3DClear(GuestAddress device, uint32_t rectCount, GuestAddress rects, uint32_t flags, uint32_t colour, float depth,
              uint32_t stencil, uint32_t reserved) {
    Record("D3DClear", {rectCount, rects, flags, colour, FloatBits(depth), stencil, reserved});
    if (!DeviceOk(device, "D3DClear")) return;
    GuestAddress surface = R().state.renderTargets[0];
    if ((flags & 0xF) == 0 || surface == 0) return;
    Recorder::SurfacePixels& pixels = R().pixels[surface];
    pixels.store.width = Load32(surface + 20);
    pixels.store.height = Load32(surface + 24);
    pixels.uniform = true;
    pixels.colour = colour;
}

PixelStore* PixelsOf(GuestAddress surface) {
    auto it = R().pixels.find(surface);
    if (it == R().pixels.end()) return nullptr;
    Recorder::SurfacePixels& pixels = it->second;
    if (pixels.uniform) {
        pixels.store.argb.assign(size_t{pixels.store.width} * pixels.store.height, pixels.colour);
        pixels.uniform = false;
    }
    return &pixels.store;
}

PixelStore* TargetPixels() { return PixelsOf(R().state.renderTargets[0]); }

void D3DFrameEnd(GuestAddress device) {
    Record("D3DFrameEnd", {});
    DeviceOk(device, "D3DFrameEnd");
}

namespace {
// Read by the program's statistics on another thread.
std::atomic<uint64_t> g_presentedSwaps{0};
std::atomic<uint64_t> g_refusedSwaps{0};
}  // namespace

void D3DSwap(GuestAddress device, GuestAddress frontBuffer, GuestAddress parameters) {
    Record("D3DSwap", {frontBuffer, parameters});
    bool presented = DeviceOk(device, "D3DSwap");
    if (presented && frontBuffer == 0) {
        ++R().refused;
        presented = false;
    }
    // Counted before the wait for the display, so that a reader never finds
    // a swap paced but neither presented nor refused.
    (presented ? g_presentedSwaps : g_refusedSwaps).fetch_add(1, std::memory_order_relaxed);
    // With the display clock running (the program), a swap waits for the
    // next display tick: one frame per tick.
    WaitForNextDisplayTick();
    // The debug overlay's frame statistics: the time the frame went out, on
    // the host's clock (never seen by the game).
    if (presented) zuk::NoteFramePresented();
}

// ---- what the device was asked ---------------------------------------------------------

GuestAddress Device() { return R().device; }
const Mirrors& State() { return R().state; }
const std::vector<Call>& Log() { return R().log; }
uint64_t DroppedCalls() { return R().dropped; }

void ClearLog() {
    R().log.clear();
    R().dropped = 0;
}

void KeepRecords(bool keep) { R().keepRecords = keep; }

void ClearRecords() {
    ClearLog();
    Recorder& r = R();
    const size_t needed = r.spareDraws.size() + r.draws.size();
    if (r.spareDraws.capacity() < needed) r.spareDraws.reserve(std::max(needed, 2 * r.spareDraws.capacity()));
    for (DrawRecord& draw : r.draws) r.spareDraws.push_back(std::move(draw));
    // Twice the records this frame drew stand ready, so that a later frame
    // with a few draws more than any before (an effect, a mesh more) takes
    // them without allocating.
    const size_t ready = std::min(kDrawCapacity, 2 * r.draws.size());
    r.draws.clear();
    if (r.draws.capacity() < ready) r.draws.reserve(ready);
    if (r.spareDraws.size() < ready) {
        r.spareDraws.reserve(ready);
        while (r.spareDraws.size() < ready) r.spareDraws.push_back(FreshDrawRecord());
    }
    r.resolves.clear();
}

std::vector<Call> CallsNamed(const char* name) {
    std::vector<Call> out;
    for (const Call& c : R().log)
        if (std::strcmp(c.name, name) == 0) out.push_back(c);
    return out;
}

const std::vector<DrawRecord>& Draws() { return R().draws; }
uint64_t DroppedDraws() { return R().droppedDraws; }
uint32_t DoubleReleases() { return R().doubleReleases; }
uint32_t RefusedCalls() { return R().refused; }
uint64_t PresentedSwaps() { return g_presentedSwaps.load(std::memory_order_relaxed); }
uint64_t RefusedSwaps() { return g_refusedSwaps.load(std::memory_order_relaxed); }

void Reset() {
    Recorder& r = R();
    r.device = 0;
    r.state = Mirrors{};
    r.log.clear();
    r.dropped = 0;
    r.sequence = 0;
    r.keepRecords = true;
    r.draws.clear();
    r.droppedDraws = 0;
    r.pixels.clear();
    for (Recorder::KnownFill& fill : r.knownFills) fill = {};
    r.doubleReleases = 0;
    r.refused = 0;
    r.failCreate = false;
    r.failRingBuffer = false;
    r.failSurface = false;
    r.resolvePattern.reset();
    r.resolves.clear();
    r.queryCount = 0;
    r.queryNotReady = false;
    r.owned.clear();
    r.released.clear();
    // An inline area left open belonged to the guest memory of an earlier
    // test: forgotten, not freed.
    r.inlineDraw = {};
    r.failBeginInline = false;
    r.boundLocks = 0;
    r.liveConstantTables = 0;
}

void FailNextCreateDevice() { R().failCreate = true; }
void FailNextSetRingBufferParameters() { R().failRingBuffer = true; }
void FailNextBeginInline() { R().failBeginInline = true; }

uint32_t FireCallbackB(GuestAddress argument) {
    const GuestAddress routine = std::atomic_ref<GuestAddress>(R().state.callbackB).load(std::memory_order_acquire);
    if (routine == 0) return 0;
    return CallGuest<uint32_t>(routine, argument);
}

}  // namespace d3d
