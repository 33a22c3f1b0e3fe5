// Shader constant tables.
#include "game/render/model/shader_constant_table.h"

#include <atomic>

#include "game/render/device_wrapper.h"
#include "game/render/model/shader_constant_param.h"
#include "standins/graphics/d3d.h"
#include "zuk/log.h"

namespace game::render {

GUEST_PENDING_AT(0x822B8930, InitShaderConstantTable, (GuestPtr<ShaderConstantTable> table, GuestAddress entry), table,
                 entry);
GUEST_PENDING_AT(0x822B8AB0, ReleaseShaderConstantTable, (GuestPtr<ShaderConstantTable> table), table);
GUEST_PENDING_AT(0x822B8B98, BindShaderConstantTable, (GuestPtr<ShaderConstantTable> table), table);
GUEST_PENDING_AT(0x822B8BF8, MarkShaderParamsPending, (GuestPtr<ShaderConstantTable> table), table);
GUEST_PENDING_AT(0x822B8C78, ApplyShaderParams,
                 (GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material), table, mesh,
                 material);
GUEST_PENDING_AT(0x822B8D20, ClearShaderBoundFlag, (GuestPtr<ShaderConstantTable> table), table);
GUEST_PENDING_AT(0x822B9080, CreateShaderConstantTable,
                 (GuestPtr<ShaderConstantTable> table, uint32_t kind, GuestAddress microcode, uint32_t microcodeSize),
                 table, kind, microcode, microcodeSize);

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
GuestAddress DeviceRecord() {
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
    // The console stored such a run into the other file or past the device
    // record, without a dirty bit; nothing is stored here, and it is said
    // once.
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        ZUK_LOG_WARN("gpu", "Shader constants {}+{} lie past register 255: not stored", first, count);
    return false;
}

void SetShaderConstantVec4(uint32_t id, GuestAddress source) {
    const int32_t r = static_cast<int32_t>(Load32(kShaderConstantRegisterTableAddress + 4 * id));
    if (r == -1) return;
    const uint32_t reg = static_cast<uint32_t>(r);
    const GuestAddress device = DeviceRecord();
    if (device == 0 || !ConstantRunFits(reg, 1)) return;
    // The console copied the four words itself; the store routine does the
    // same copy and mask, and the recording device logs it.
    d3d::D3DStoreVertexConstants(device, reg, source, 1, ConstantGroupMask(reg, 1));
}
GUEST_ROUTINE_AT(0x822B94F8, SetShaderConstantVec4);

void SetShaderConstantRange(uint32_t id, uint32_t count, GuestAddress source) {
    const int32_t r = static_cast<int32_t>(Load32(kShaderConstantRegisterTableAddress + 4 * id));
    if (r == -1) return;
    const uint32_t reg = static_cast<uint32_t>(r);
    const GuestAddress device = DeviceRecord();
    if (device == 0 || count == 0 || !ConstantRunFits(reg, count)) return;
    d3d::D3DStoreVertexConstants(device, reg, source, count, ConstantGroupMask(reg, count));
}
GUEST_ROUTINE_AT(0x822B9570, SetShaderConstantRange);

}  // namespace game::render
