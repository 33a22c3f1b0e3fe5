// Shader constant tables.
#include "game/records/image_constants.h"
#include "game/render/materials/shader_constant_table.h"

#include <atomic>
#include <cstring>

#include "game/render/device/device_wrapper.h"
#include "game/platform/memory.h"
#include "game/render/materials/shader_constant_param.h"
#include "game/render/materials/shader_param_state.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/shaders.h"
#include "zuk/log.h"

namespace game::render {

namespace {

// The six fixed parameters' names, image strings in slot order.
constexpr GuestAddress kFixedParamNames[6] = {image::kFixedParamName0, image::kFixedParamName1,
                                              image::kFixedParamName2, image::kFixedParamName3,
                                              image::kFixedParamName4, image::kFixedParamName5};
// Vertex constants in these registers belong to the device layer's fixed
// ids and get no parameter.
constexpr uint32_t kReservedFirst = 220, kReservedLast = 243;
constexpr uint32_t kParamsLimit = 0x30C30C4;

GuestAddress Device() {
    GuestPtr<GraphicsRoot> root = GraphicsRootRecord();
    return root && root->wrapper ? GuestAddress(root->wrapper->device) : 0u;
}

void SetShaderOfKind(uint32_t kind, GuestAddress shader) {
    if (kind != 0) d3d::D3DSetPixelShader(Device(), shader);
    else d3d::D3DSetVertexShader(Device(), shader);
}

// The register of constant `i` of the constant-table object.
uint32_t ConstantRegister(GuestAddress object, uint32_t i, GuestAddress description, GuestAddress count) {
    const uint32_t handle = CallVirtual<uint32_t>(object, d3d::kConstantTableSlotConstant, 0u, i);
    Store32(count, 1);
    CallVirtual<uint32_t>(object, d3d::kConstantTableSlotConstantDescription, handle, description, count);
    return Load32(description + 8);
}

bool TakesParam(uint32_t kind, uint32_t reg) { return kind != 0 || reg < kReservedFirst || reg > kReservedLast; }

}  // namespace

void InitShaderConstantTable(GuestPtr<ShaderConstantTable> table, GuestAddress entry) {
    std::memset(HostPtr(table.Address()), 0, sizeof(ShaderConstantTable));
    std::memcpy(table->key, HostPtr(entry), sizeof(table->key));
    NoteShaderTreeChanged();
    table->applyPending = 1;
    table->bound = 0;
}
GUEST_ROUTINE_AT(0x822B8930, InitShaderConstantTable);

void ReleaseShaderConstantTable(GuestPtr<ShaderConstantTable> table) {
    ShaderConstantTable& t = *table;
    if (t.shader != 0) {
        SetShaderOfKind(t.kind, 0);
        d3d::D3DResourceRelease(t.shader);
        t.shader = 0;
    }
    // Departure: the parameters go whether or not a shader was made (the console
    // released them only with the shader; a table whose shader was refused
    // would keep its block).
    if (t.params != 0) {
        const GuestAddress block = t.params - 4;
        if (Load32(block) != 0) CallVirtual<GuestAddress>(GuestAddress(t.params), kParamSlotDelete, 3u);
        else platform::OperatorDelete(block);
        t.params = 0;
        t.paramCount = 0;
    }
    if (t.constantTable != 0) {
        CallVirtual<uint32_t>(GuestAddress(t.constantTable), d3d::kConstantTableSlotRelease);
        t.constantTable = 0;
    }
}
GUEST_ROUTINE_AT(0x822B8AB0, ReleaseShaderConstantTable);

void BindShaderConstantTable(GuestPtr<ShaderConstantTable> table) {
    SetShaderOfKind(table->kind, table->shader);
    table->bound = 1;
}
GUEST_ROUTINE_AT(0x822B8B98, BindShaderConstantTable);

void MarkShaderParamsPending(GuestPtr<ShaderConstantTable> table) {
    const uint32_t n = table->paramCount;
    for (uint32_t i = 0; i < n; ++i)
        GuestPtr<ShaderConstantParam>(table->params + sizeof(ShaderConstantParam) * i)->uploadPending = 1;
}
GUEST_ROUTINE_AT(0x822B8BF8, MarkShaderParamsPending);

void ApplyShaderParams(GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material) {
    const uint32_t n = table->paramCount;
    for (uint32_t i = 0; i < n; ++i)
        ForwardToMemberVirtual1(GuestPtr<ShaderConstantParam>(table->params + sizeof(ShaderConstantParam) * i), mesh,
                                material);
    table->applyPending = 0;
}
GUEST_ROUTINE_AT(0x822B8C78, ApplyShaderParams);

void ClearShaderBoundFlag(GuestPtr<ShaderConstantTable> table) { table->bound = 0; }
GUEST_ROUTINE_AT(0x822B8D20, ClearShaderBoundFlag);

void ReleaseShaderConstantTableForwarder(GuestPtr<ShaderConstantTable> table) { ReleaseShaderConstantTable(table); }
GUEST_ROUTINE_AT(0x822B8D30, ReleaseShaderConstantTableForwarder);

uint32_t BuildShaderConstantParams(GuestPtr<ShaderConstantTable> table) {
    ShaderConstantTable& t = *table;
    const GuestAddress object = t.constantTable;
    const uint32_t kind = t.kind;
    GuestStackFrame frame(48);
    const GuestAddress description = frame.Take(32, 8);
    const GuestAddress count = frame.Take(4, 4);
    // A shader without a constant-table object (its microcode was refused)
    // has no constants: an empty array, as for a table without constants.
    uint32_t total = 0;
    if (object != 0) {
        CallVirtual<uint32_t>(object, d3d::kConstantTableSlotDescription, description);
        total = Load32(description + 8);
    }
    uint32_t n = 0;
    for (uint32_t i = 0; i < total; ++i)
        if (TakesParam(kind, ConstantRegister(object, i, description, count))) ++n;
    // Departure: a count whose array the heap cannot hold is refused before asking (the
    // console's allocation failed and stopped the game): no parameters.
    const uint64_t bytes = uint64_t{sizeof(ShaderConstantParam)} * n + 4;
    const bool fits = n < kParamsLimit && platform::CanAllocate(bytes);
    if (!fits) ZUK_LOG_WARN("gpu", "Shader constant table with {} parameters: more than the heap can hold", n);
    const GuestAddress block = fits ? platform::OperatorNew(static_cast<uint32_t>(bytes)) : 0u;
    if (block == 0) {
        // Nothing to iterate over when the array could not be had.
        t.params = 0;
        t.paramCount = 0;
    } else {
        Store32(block, n);
        for (uint32_t i = 0; i < n; ++i) {
            GuestPtr<ShaderConstantParam> p(block + 4 + sizeof(ShaderConstantParam) * i);
            if (kind != 0) PixelConstantParamConstruct(p);
            else VertexConstantParamConstruct(p);
        }
        t.params = block + 4;
        t.paramCount = n;
        uint32_t next = 0;
        for (uint32_t i = 0; i < total && next < n; ++i) {
            const uint32_t reg = ConstantRegister(object, i, description, count);
            if (!TakesParam(kind, reg)) continue;
            const GuestAddress name = Load32(description);
            // Departure: the name loses its first character; an empty name has none to
            // lose (the console stepped past its terminator).
            const GuestAddress rest = Load8(name) != 0 ? name + 1 : name;
            InitShaderConstantParam(GuestPtr<ShaderConstantParam>(t.params + sizeof(ShaderConstantParam) * next), table,
                                    reg & 0xFFFF, rest);
            ++next;
        }
    }
    for (uint32_t slot = 0; slot < 6; ++slot)
        t.fixedParams[slot] = FindShaderConstantParam(table, kFixedParamNames[slot]);
    return 1;
}
GUEST_ROUTINE_AT(0x822B8D38, BuildShaderConstantParams);

void CreateShaderConstantTable(GuestPtr<ShaderConstantTable> table, uint32_t kind, GuestAddress microcode,
                               uint32_t microcodeSize) {
    if (microcodeSize == 0xFFFFFFFFu || microcodeSize <= 1) microcodeSize = d3d::XGMicrocodeSize(microcode);
    table->kind = kind;
    table->shader = kind != 0 ? d3d::D3DCreatePixelShader(microcode) : d3d::D3DCreateVertexShader(microcode);
    table->constantTable = d3d::XGCreateConstantTable(microcode, microcodeSize);
    BuildShaderConstantParams(table);
}
GUEST_ROUTINE_AT(0x822B9080, CreateShaderConstantTable);

// ---- the fixed parameters ---------------------------------------------------------------

namespace {

uint32_t ApplySlot(GuestPtr<ShaderConstantTable> table, uint32_t slot, GuestAddress mesh, GuestAddress material) {
    const GuestAddress param = table->fixedParams[slot];
    if (param == 0) return 0;
    ForwardToMemberVirtual1(GuestPtr<ShaderConstantParam>(param), mesh, material);
    return 1;
}

}  // namespace

uint32_t ApplyFixedParams01(GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material) {
    ApplySlot(table, 0, mesh, material);
    ApplySlot(table, 1, mesh, material);
    return 1;
}
GUEST_ROUTINE_AT(0x822B9E58, ApplyFixedParams01);

uint32_t ApplyFixedParam2(GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material) {
    return ApplySlot(table, 2, mesh, material);
}
GUEST_ROUTINE_AT(0x822B9EA8, ApplyFixedParam2);

uint32_t ApplyFixedParam3(GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material) {
    return ApplySlot(table, 3, mesh, material);
}
GUEST_ROUTINE_AT(0x822B9ED8, ApplyFixedParam3);

uint32_t ApplyFixedParam4(GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material) {
    return ApplySlot(table, 4, mesh, material);
}
GUEST_ROUTINE_AT(0x822B9F08, ApplyFixedParam4);

// ---- the constant shadow ----------------------------------------------------------------

namespace {

// The device record, fetched through the graphics root at every write.
GuestAddress TableDeviceRecord() {
    GuestPtr<GraphicsRoot> root = GraphicsRootRecord();
    if (!root || !root->wrapper) return 0;
    return root->wrapper->device;
}

}  // namespace

uint64_t ConstantGroupMask(uint32_t first, uint32_t count) {
    if ((first & 0x100) != 0) return 0;
    const uint32_t span = (((first + count - 1) >> 2) - (first >> 2)) & 0x7F;
    const uint64_t run = static_cast<uint64_t>(static_cast<int64_t>(uint64_t{1} << 63) >> (span < 63 ? span : 63));
    return run >> ((first >> 2) & 63);
}

bool ConstantRunFits(uint32_t first, uint32_t count) {
    if (first < kShaderConstantRegisters && count <= kShaderConstantRegisters - first) return true;
    // Departure: the console stored such a run into the other file or past the device
    // record, without a dirty bit; nothing is stored here, and it is said
    // once.
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        ZUK_LOG_WARN("gpu", "Shader constants {}+{} lie past register 255: not stored", first, count);
    return false;
}

void SetShaderConstantVec4(uint32_t id, GuestAddress source) {
    const int32_t r = static_cast<int32_t>(Load32(image::kShaderConstantRegisterTable + 4 * id));
    if (r == -1) return;
    const uint32_t reg = static_cast<uint32_t>(r);
    const GuestAddress device = TableDeviceRecord();
    if (device == 0 || !ConstantRunFits(reg, 1)) return;
    // The console copied the four words itself; the store routine does the
    // same copy and mask, and the recording device logs it.
    d3d::D3DStoreVertexConstants(device, reg, source, 1, ConstantGroupMask(reg, 1));
}
GUEST_ROUTINE_AT(0x822B94F8, SetShaderConstantVec4);

void SetShaderConstantRange(uint32_t id, uint32_t count, GuestAddress source) {
    const int32_t r = static_cast<int32_t>(Load32(image::kShaderConstantRegisterTable + 4 * id));
    if (r == -1) return;
    const uint32_t reg = static_cast<uint32_t>(r);
    const GuestAddress device = TableDeviceRecord();
    if (device == 0 || count == 0 || !ConstantRunFits(reg, count)) return;
    d3d::D3DStoreVertexConstants(device, reg, source, count, ConstantGroupMask(reg, count));
}
GUEST_ROUTINE_AT(0x822B9570, SetShaderConstantRange);

}  // namespace game::render
