// libFuzzer options: -max_len=4096
// A shader's microcode comes from the shader set files: whatever its
// container says, building a constant table from it must refuse what does
// not fit, and applying and releasing the table must write nothing outside
// the table record, its parameters and the device record (the constant
// shadow).
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/materials/shader_constant_param.h"
#include "game/render/materials/shader_constant_table.h"
#include "guest/kit.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/shaders.h"
#include "tests/support/shader_microcode.h"

namespace {

using namespace game::render;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kCode = 0x20000000;
constexpr GuestAddress kTable = 0x20100000;
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xA5;

void CheckGuardsAround(GuestAddress at, uint32_t size) {
    for (uint32_t i = 0; i < kGuard; ++i) {
        if (guest::Load8(at - kGuard + i) != kGuardByte) __builtin_trap();
        if (guest::Load8(at + size + i) != kGuardByte) __builtin_trap();
    }
}

void SetUp() {
    guest::testing::PlaceShaderParamClassTables();
    const GuestAddress root = game::platform::OperatorNew(sizeof(GraphicsRoot));
    std::memset(guest::HostPtr(root), 0, sizeof(GraphicsRoot));
    GuestPtr<RenderDeviceWrapper> wrapper(game::platform::OperatorNew(sizeof(RenderDeviceWrapper)));
    ConstructDeviceWrapper(wrapper);
    GuestPtr<GraphicsRoot>(root)->wrapper = wrapper;
    guest::Store32(kGraphicsRootWordAddress, root);
    d3d::D3DCreateDevice(0, 1, 0, 1, wrapper.Address() + 20, wrapper.Address() + 16);
    // Every fixed constant id to register 0.
    for (uint32_t id = 0; id < 11; ++id) guest::Store32(::game::image::kShaderConstantRegisterTable + 4 * id, 0);
    fuzz::SilenceLogCategory("gpu");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = (SetUp(), true);
    (void)ready;
    if (size < 1 || size > 4096) return 0;
    // The first byte chooses the kind and how the size is given.
    const uint32_t kind = data[0] & 1;
    const uint32_t given = static_cast<uint32_t>(size - 1);
    const uint32_t sizeArgument = (data[0] & 2) ? 0xFFFFFFFFu : given;
    std::memset(guest::HostPtr(kCode - kGuard), kGuardByte, given + 2 * kGuard);
    std::memcpy(guest::HostPtr(kCode), data + 1, given);
    std::memset(guest::HostPtr(kTable - kGuard), kGuardByte, sizeof(ShaderConstantTable) + 2 * kGuard);
    GuestPtr<ShaderConstantTable> table(kTable);
    InitShaderConstantTable(table, kCode);
    CreateShaderConstantTable(table, kind, kCode, sizeArgument);
    // A table only ever holds the constants its container had room for.
    if (table->paramCount > given / d3d::kMicrocodeEntrySize) __builtin_trap();
    BindShaderConstantTable(table);
    MarkShaderParamsPending(table);
    ApplyShaderParams(table, 0, 0);
    ReleaseShaderConstantTable(table);
    if (table->params != 0 || table->constantTable != 0 || table->shader != 0) __builtin_trap();
    if (d3d::LiveConstantTables() != 0) __builtin_trap();
    CheckGuardsAround(kTable, sizeof(ShaderConstantTable));
    CheckGuardsAround(kCode, given);
    return 0;
}
