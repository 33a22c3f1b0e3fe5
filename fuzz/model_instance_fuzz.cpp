// libFuzzer options: -max_len=65536
// An instance description (letters VMP) as entry 2 of a data file whose model
// data the loader refuses: whatever the description says, creation either
// refuses it or builds nodes, materials, meshes, bindings, links and the word
// table that stay inside its bytes; every mesh is then prepared as a sorted
// part, the bindings run, and the teardown gives back every block. Guard
// bytes around the data file must stay as they were.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/device/device_constants.h"
#include "game/render/instances/instance_skin.h"
#include "game/render/model_instance.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "standins/crt/heap.h"
#include "tests/game/render/model/par_builder.h"
#include "tests/support/model_class_tables.h"

namespace {

using namespace game::render;
using namespace guest;

constexpr GuestAddress kFile = 0x20000000;
constexpr GuestAddress kInstance = 0x1FFF0000;
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xA5;

void CheckGuards(uint32_t fileSize) {
    for (uint32_t i = 0; i < kGuard; ++i) {
        if (Load8(kFile - kGuard + i) != kGuardByte) __builtin_trap();
        if (Load8(kFile + fileSize + i) != kGuardByte) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = [] {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("io");
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("gpu");
        testing::PlaceModelClassTables();
        Store32(::game::image::kInstanceMaterialClass + 0, GUEST_ADDRESS_OF(DeleteInstanceMaterial));
        Store32(::game::image::kInstanceMaterialClass + 4 * kParamBlockSlotCopy, GUEST_ADDRESS_OF(CopyParamBlock));
        g_modelInstanceImageData.triangleKeyFactor = 1.0f;
        return true;
    }();
    (void)ready;
    if (size > 65536) return 0;
    const std::vector<uint8_t> file =
        device_testing::BuildParFile({{"model", 0, std::vector<uint8_t>(16, 0)},
                                      {"package", 0, std::vector<uint8_t>(16, 0)},
                                      {"vmp", 0, std::vector<uint8_t>(data, data + size)}});
    const uint32_t fileSize = static_cast<uint32_t>(file.size());
    std::memset(HostPtr(kFile - kGuard), kGuardByte, kGuard);
    std::memcpy(HostPtr(kFile), file.data(), fileSize);
    std::memset(HostPtr(kFile + fileSize), kGuardByte, kGuard);

    GuestPtr<ModelInstance> instance(kInstance);
    ClearModelInstance(instance);
    std::vector<GuestAddress> liveBefore;
    crt::ForEachLiveBlock([&](GuestAddress b, uint32_t) { liveBefore.push_back(b); });
    const uint32_t blocksBefore = crt::GetHeapStats().blocksInUse;
    CreateModelInstance(instance, kFile, 3, fileSize);
    for (uint32_t i = 0; i < instance->meshCount; ++i) PrepareSortedPart(instance->meshes + i);
    RunInstanceBindings(instance, 0);
    CheckGuards(fileSize);
    DestroyModelInstance(instance);
    CheckGuards(fileSize);
    // The model resource keeps what its own teardown keeps (measured over
    // the same data without its description); the instance gives back the rest.
    const uint32_t kept = crt::GetHeapStats().blocksInUse - blocksBefore;
    const std::vector<uint8_t> bare = device_testing::BuildParFile(
        {{"model", 0, std::vector<uint8_t>(16, 0)}, {"package", 0, std::vector<uint8_t>(16, 0)}});
    std::memcpy(HostPtr(kFile), bare.data(), bare.size());
    const uint32_t bareBefore = crt::GetHeapStats().blocksInUse;
    CreateModelInstance(instance, kFile, 3, static_cast<uint32_t>(bare.size()));
    DestroyModelInstance(instance);
    if (kept != crt::GetHeapStats().blocksInUse - bareBefore) __builtin_trap();
    // What the model resources kept goes back here, so that long runs do not
    // fill the heap.
    std::vector<GuestAddress> left;
    crt::ForEachLiveBlock([&](GuestAddress b, uint32_t) {
        if (!std::binary_search(liveBefore.begin(), liveBefore.end(), b)) left.push_back(b);
    });
    for (GuestAddress b : left) crt::HeapFree(b);
    return 0;
}
