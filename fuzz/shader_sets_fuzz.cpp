// libFuzzer options: -max_len=131072
// The two shader set files loaded into the shader registry: whatever the
// files hold, a set the file reader refuses loads nothing, a loaded set has
// no more entries than its file has bytes, every node is in the name tree,
// and the registry gives back every byte it took.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/platform/memory.h"
#include "game/render/materials/shader_constant_table.h"
#include "game/render/materials/shader_param_state.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "standins/crt/heap.h"
#include "tests/support/shader_microcode.h"

namespace {

constexpr guest::GuestAddress kState = 0x1FFF0000;
constexpr guest::GuestAddress kVertexSet = 0x20000000;
constexpr guest::GuestAddress kPixelSet = 0x20100000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game::render;
    using namespace guest;
    static fuzz::GuestWorld world;
    static bool quiet = [] {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("io");
        fuzz::SilenceLogCategory("gpu");
        // The parameter classes' tables, as the image has them: a node's
        // parameters are released through their class's delete slot.
        guest::testing::PlaceShaderParamClassTables();
        return true;
    }();
    (void)quiet;
    if (size < 6 || size > 0x20000) return 0;
    uint32_t split = (uint32_t(data[0]) << 8 | data[1]) % static_cast<uint32_t>(size - 5);
    uint32_t vertexMask = data[2], pixelMask = data[3];
    const uint8_t* files = data + 4;
    uint32_t vertexSize = split, pixelSize = static_cast<uint32_t>(size - 4) - split;
    std::memcpy(HostPtr(kVertexSet), files, vertexSize);
    std::memcpy(HostPtr(kPixelSet), files + split, pixelSize);
    uint32_t heapBefore = crt::GetHeapStats().blocksInUse;

    GuestPtr<ShaderParamState> state(kState);
    std::memset(HostPtr(kState), 0, sizeof(ShaderParamState));
    state->vertexRing.mask = 15;
    state->pixelRing.mask = 15;
    if (LoadShaderSets(state, kVertexSet, kPixelSet, vertexMask, pixelMask, vertexSize, pixelSize) != 1)
        __builtin_trap();
    if (state->vertexIdCount > vertexSize || state->pixelIdCount > pixelSize) __builtin_trap();
    uint32_t nodes = (static_cast<uint32_t>(state->nodes.end) - state->nodes.begin) / 4;
    if (nodes > state->vertexIdCount + state->pixelIdCount) __builtin_trap();
    for (uint32_t i = 0; i < nodes; ++i) {
        GuestAddress node = Load32(state->nodes.begin + 4 * i);
        GuestAddress key = node + offsetof(ShaderConstantTable, key);
        if (FindShaderByKey(state, key) == 0u) __builtin_trap();
    }
    // Once either table exists, a second load is refused and changes nothing.
    if ((state->vertexIds || state->pixelIds) &&
        LoadShaderSets(state, kVertexSet, kPixelSet, 0, 0, vertexSize, pixelSize) != 0)
        __builtin_trap();

    // Each node gives back what its table holds (its parameter array), then
    // the node itself.
    for (uint32_t i = 0; i < nodes; ++i) {
        GuestPtr<ShaderConstantTable> node(Load32(state->nodes.begin + 4 * i));
        ReleaseShaderConstantTable(node);
        game::platform::OperatorDelete(node.Address());
    }
    if (state->nodes.begin != 0u) game::platform::OperatorDelete(state->nodes.begin);
    if (state->vertexIds) game::platform::OperatorDelete(state->vertexIds.Address());
    if (state->pixelIds) game::platform::OperatorDelete(state->pixelIds.Address());
    if (crt::GetHeapStats().blocksInUse != heapBefore) __builtin_trap();
    std::memset(HostPtr(kVertexSet), 0, vertexSize);
    std::memset(HostPtr(kPixelSet), 0, pixelSize);
    return 0;
}
