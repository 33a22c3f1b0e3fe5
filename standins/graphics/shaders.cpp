// Shaders on the recording device: the documented test container, shader
// records and the constant-table object (standins/graphics/shaders.h).
#include "standins/graphics/shaders.h"

#include <cstring>

#include "standins/crt/heap.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/recorder.h"
#include "zuk/log.h"

namespace d3d {

using namespace ::guest;
using namespace detail;

namespace {

// The object: class word, references, constant count, then a copy of the
// container's entries (so it does not depend on the microcode's memory).
constexpr uint32_t kObjectClass = 0, kObjectRefs = 4, kObjectCount = 8, kObjectEntries = 16;

GuestAddress NewShader(const char* name, uint32_t type, GuestAddress microcode) {
    Record(name, {microcode});
    if (microcode == 0 || Load32(microcode) != kMicrocodeMagic) {
        ++R().refused;
        ZUK_LOG_WARN("gpu", "{}: {:08X} is not shader microcode", name, microcode);
        return 0;
    }
    const GuestAddress record = crt::AlignedMalloc(kTextureHeaderSize, 16);
    if (record == 0) return 0;
    std::memset(HostPtr(record), 0, kTextureHeaderSize);
    Store32(record + kHeaderType, type);
    Store32(record + kHeaderRefCount, 1);
    Store32(record + kShaderMicrocode, microcode);
    Recorder& r = R();
    r.owned.push_back(record);
    std::erase(r.released, record);
    return record;
}

// Whether the container lies whole within `size` bytes and says so itself.
bool ContainerFits(GuestAddress microcode, uint32_t size) {
    if (microcode == 0 || size < kMicrocodeHeaderSize) return false;
    if (Load32(microcode) != kMicrocodeMagic || Load32(microcode + 4) > size) return false;
    const uint32_t length = Load32(microcode + 4);
    const uint32_t count = Load32(microcode + 8);
    if (length < kMicrocodeHeaderSize || count > (length - kMicrocodeHeaderSize) / kMicrocodeEntrySize) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const GuestAddress e = microcode + kMicrocodeHeaderSize + kMicrocodeEntrySize * i;
        if (std::memchr(HostPtr(e), 0, kMicrocodeNameSize) == nullptr) return false;
        if (Load32(e + kMicrocodeNameSize) > 2) return false;
    }
    return true;
}

void PlaceClassTable() {
    const GuestAddress c = kConstantTableClassAddress;
    Store32(c + 4 * kConstantTableSlotRelease, GUEST_ADDRESS_OF(ConstantTableRelease));
    Store32(c + 4 * kConstantTableSlotDescription, GUEST_ADDRESS_OF(ConstantTableDescription));
    Store32(c + 4 * kConstantTableSlotConstantDescription, GUEST_ADDRESS_OF(ConstantTableConstantDescription));
    Store32(c + 4 * kConstantTableSlotConstant, GUEST_ADDRESS_OF(ConstantTableConstant));
}

}  // namespace

uint32_t XGMicrocodeSize(GuestAddress microcode) {
    if (microcode == 0 || Load32(microcode) != kMicrocodeMagic) return 0;
    return Load32(microcode + 4);
}
GUEST_ROUTINE_AT(0x823D3958, XGMicrocodeSize);

GuestAddress D3DCreateVertexShader(GuestAddress microcode) {
    return NewShader("D3DCreateVertexShader", kResourceTypeVertexShader, microcode);
}
GUEST_ROUTINE_AT(0x822270C0, D3DCreateVertexShader);

GuestAddress D3DCreatePixelShader(GuestAddress microcode) {
    return NewShader("D3DCreatePixelShader", kResourceTypePixelShader, microcode);
}
GUEST_ROUTINE_AT(0x82226ED8, D3DCreatePixelShader);

void D3DSetVertexShader(GuestAddress device, GuestAddress shader) {
    Record("D3DSetVertexShader", {shader});
    if (!DeviceOk(device, "D3DSetVertexShader")) return;
    R().state.vertexShader = shader;
}
GUEST_ROUTINE_AT(0x822268E0, D3DSetVertexShader);

void D3DSetPixelShader(GuestAddress device, GuestAddress shader) {
    Record("D3DSetPixelShader", {shader});
    if (!DeviceOk(device, "D3DSetPixelShader")) return;
    R().state.pixelShader = shader;
}
GUEST_ROUTINE_AT(0x822266D8, D3DSetPixelShader);

GuestAddress XGCreateConstantTable(GuestAddress microcode, uint32_t size) {
    Record("XGCreateConstantTable", {microcode, size});
    if (!ContainerFits(microcode, size)) {
        ++R().refused;
        ZUK_LOG_WARN("gpu", "Shader microcode at {:08X} ({} bytes) is malformed: no constant table", microcode, size);
        return 0;
    }
    const uint32_t count = Load32(microcode + 8);
    const uint32_t bytes = kObjectEntries + kMicrocodeEntrySize * count;
    const GuestAddress object = crt::AlignedMalloc(bytes, 16);
    if (object == 0) return 0;
    PlaceClassTable();
    Store32(object + kObjectClass, kConstantTableClassAddress);
    Store32(object + kObjectRefs, 1);
    Store32(object + kObjectCount, count);
    Store32(object + 12, 0);
    std::memcpy(HostPtr(object + kObjectEntries), HostPtr(microcode + kMicrocodeHeaderSize),
                kMicrocodeEntrySize * count);
    ++R().liveConstantTables;
    return object;
}
GUEST_ROUTINE_AT(0x823D3808, XGCreateConstantTable);

uint32_t ConstantTableRelease(GuestAddress table) {
    Record("ConstantTableRelease", {table});
    const uint32_t refs = Load32(table + kObjectRefs);
    if (refs == 0) {
        ++R().doubleReleases;
        return 0;
    }
    Store32(table + kObjectRefs, refs - 1);
    if (refs == 1) {
        Store32(table + kObjectClass, 0);
        crt::AlignedFree(table);
        --R().liveConstantTables;
    }
    return refs - 1;
}
GUEST_ROUTINE(ConstantTableRelease);

uint32_t ConstantTableDescription(GuestAddress table, GuestAddress description) {
    Store32(description, 0);
    Store32(description + 4, 0);
    Store32(description + 8, Load32(table + kObjectCount));
    return 0;
}
GUEST_ROUTINE(ConstantTableDescription);

uint32_t ConstantTableConstantDescription(GuestAddress table, uint32_t handle, GuestAddress description,
                                          GuestAddress count) {
    if (handle == 0 || handle > Load32(table + kObjectCount)) return 0x80004005u;
    const GuestAddress e = table + kObjectEntries + kMicrocodeEntrySize * (handle - 1);
    Store32(description, e);
    Store32(description + 4, Load32(e + kMicrocodeNameSize));
    Store32(description + 8, Load32(e + kMicrocodeNameSize + 4));
    Store32(description + 12, Load32(e + kMicrocodeNameSize + 8));
    if (count != 0) Store32(count, 1);
    return 0;
}
GUEST_ROUTINE(ConstantTableConstantDescription);

uint32_t ConstantTableConstant(GuestAddress table, uint32_t, uint32_t index) {
    return index < Load32(table + kObjectCount) ? index + 1 : 0u;
}
GUEST_ROUTINE(ConstantTableConstant);

uint32_t LiveConstantTables() { return R().liveConstantTables; }

}  // namespace d3d
