// libFuzzer options: -max_len=65536
// The model-data reader converts a loaded file in place, following the
// file's own counts and offsets: behind the checked entry it must refuse what
// would lead outside the loaded bytes, never write past them, and always end.
// Every mesh record of an accepted file is then built as the loader builds
// it, copied for a second model and released: the builds read only the
// file's own bytes and write only their own storages.
#include <cstring>

#include "fuzz/guest_world.h"
#include "fuzz/mesh_world.h"
#include "game/platform/memory.h"
#include "game/render/model/model_data.h"
#include "game/render/model/model_elements.h"
#include "game/render/model/model_mesh.h"
#include "game/render/model/model_resource.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game::render;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr guest::GuestAddress kScratch = 0x1FFE0000;  // section views
constexpr uint32_t kMaxMeshes = 8;
constexpr uint32_t kNodes = 6;

constexpr guest::GuestAddress kFile = 0x20000000;
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xA5;

void CheckGuards(uint32_t fileSize) {
    for (uint32_t i = 0; i < kGuard; ++i) {
        if (guest::Load8(kFile - kGuard + i) != kGuardByte) __builtin_trap();
        if (guest::Load8(kFile + fileSize + i) != kGuardByte) __builtin_trap();
    }
}

void SetUp() {
    zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
    fuzz::SilenceLogCategory("io");
    fuzz::SilenceLogCategory("cpu");
    fuzz::PlaceMeshImageTables();
}

// Builds every mesh record (at most kMaxMeshes) with the loader's storage
// arguments, clones each into a second model, then releases both.
void BuildMeshes(uint32_t fileSize) {
    std::memcpy(guest::HostPtr(kScratch), "PTR", 3);
    std::memcpy(guest::HostPtr(kScratch + 4), "PME", 3);
    GuestAddress position = kFile + guest::Load32(kFile + 8);
    position = FindModelSection(position, kScratch + 16, kScratch + 20, kScratch + 24, kScratch + 28, kScratch, 0, 0);
    if (position == 0) return;
    if (FindModelSection(position, kScratch + 16, kScratch + 20, kScratch + 24, kScratch + 28, kScratch + 4, 0, 0) == 0)
        return;
    const GuestAddress section = guest::Load32(kScratch + 16), tableA = guest::Load32(kScratch + 20),
                       area = guest::Load32(kScratch + 28);
    const int32_t records = static_cast<int32_t>(guest::Load32(section + 16));
    const uint32_t count = records <= 0 ? 0 : records < int32_t(kMaxMeshes) ? uint32_t(records) : kMaxMeshes;
    GuestPtr<ModelResource> owner = fuzz::NewModelResource(kNodes), copy = fuzz::NewModelResource(kNodes);
    GuestAddress meshes[kMaxMeshes], clones[kMaxMeshes];
    for (uint32_t i = 0; i < count; ++i) {
        GuestPtr<ModelMesh> mesh =
            fuzz::BuildPmeMesh(owner, section, GuestPtr<PmeRecord>(area + guest::Load32(tableA + 4 * i)));
        CheckGuards(fileSize);
        meshes[i] = mesh.Address();
        GuestPtr<ModelMesh> clone(game::platform::OperatorNew(sizeof(ModelMesh)));
        ModelMeshConstruct(clone, copy);
        CloneModelMesh(clone, mesh, 1);
        clones[i] = clone.Address();
    }
    for (uint32_t i = 0; i < count; ++i) {
        for (GuestAddress m : {meshes[i], clones[i]}) {
            DestroyModelMesh(m);
            game::platform::OperatorDelete(m);
        }
    }
    fuzz::DeleteModelResource(copy);
    fuzz::DeleteModelResource(owner);
    CheckGuards(fileSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = (SetUp(), true);
    (void)ready;
    if (size > 0x10000) return 0;
    const uint32_t fileSize = static_cast<uint32_t>(size);
    std::memset(guest::HostPtr(kFile - kGuard), kGuardByte, kGuard);
    if (fileSize != 0) std::memcpy(guest::HostPtr(kFile), data, fileSize);
    std::memset(guest::HostPtr(kFile + fileSize), kGuardByte, kGuard);
    if (PrepareModelDataChecked(kFile, fileSize)) {
        CheckGuards(fileSize);
        BuildMeshes(fileSize);
        // Preparing again is checked again and stays inside too.
        (void)PrepareModelDataChecked(kFile, fileSize);
    } else if (fileSize != 0 && std::memcmp(guest::HostPtr(kFile), data, fileSize) != 0) {
        __builtin_trap();  // a refused file is left as it was
    }
    CheckGuards(fileSize);
    std::memset(guest::HostPtr(kFile - kGuard), 0, fileSize + 2 * kGuard);
    return 0;
}
