// libFuzzer options: -max_len=65536
// The model-data reader converts a loaded file in place, following the
// file's own counts and offsets: behind the checked entry it must refuse what
// would lead outside the loaded bytes, never write past them, and always end.
// Every mesh record of an accepted file is then built as the loader builds
// it, copied for a second model and released: the builds read only the
// file's own bytes and write only their own storages. Last the whole input
// goes through the model loader, with a small texture package beside it
// (so the material, texture and layer-set builders run on what the file
// says), is copied into a second resource, and both are destroyed: neither
// the file nor the package is written outside its bytes.
#include <cstring>

#include "fuzz/guest_world.h"
#include "fuzz/mesh_world.h"
#include "game/render/materials/texture_sets.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/textures.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/materials/texture_entry.h"
#include "game/render/mesh/mesh_bounds.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/model_data.h"
#include "game/render/model/model_element_lists.h"
#include "game/render/model/model_elements.h"
#include "game/render/model/model_loader.h"
#include "game/render/model/model_resource.h"
#include "game/render/model/morph_targets.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/xgraphics.h"
#include "tests/game/render/model/par_builder.h"
#include "tests/support/model_class_tables.h"

namespace {

using namespace game::render;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr guest::GuestAddress kScratch = 0x1FFE0000;  // section views
constexpr uint32_t kMaxMeshes = 8;
constexpr uint32_t kNodes = 6;

constexpr guest::GuestAddress kFile = 0x20000000;
constexpr guest::GuestAddress kPackage = 0x20400000;
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xA5;
uint32_t g_packageSize = 0;

void CheckGuardsAround(GuestAddress at, uint32_t size) {
    for (uint32_t i = 0; i < kGuard; ++i) {
        if (guest::Load8(at - kGuard + i) != kGuardByte) __builtin_trap();
        if (guest::Load8(at + size + i) != kGuardByte) __builtin_trap();
    }
}

void CheckGuards(uint32_t fileSize) { CheckGuardsAround(kFile, fileSize); }

// The class tables, strings and constants the loader reaches, and a texture
// package of two images named as the corpus's model names its textures.
void SetUpLoader() {
    using namespace guest;
    guest::testing::PlaceModelClassTables();
    Store32(::game::image::kTextureObjectClass + 4 * kTextureSlotBind, GUEST_ADDRESS_OF(BindTexture));
    Store32(::game::image::kTextureObjectClass + 4 * kTextureSlotDelete,
            GUEST_ADDRESS_OF(game::render::DeleteTextureObject));
    Store32(::game::image::kTextureObjectClass + 4 * kTextureSlotCreate, GUEST_ADDRESS_OF(CreateTexture));
    Store32(::game::image::kTextureObjectClass + 4 * kTextureSlotRelease, GUEST_ADDRESS_OF(TextureDestructBase));
    Store32(::game::image::kTextureResourceClass, GUEST_ADDRESS_OF(TextureResourceDelete));
    Store32(kListNodeClassAddress, GUEST_ADDRESS_OF(ListNodeDelete));
    GetTextureResourceManager();
    std::strcpy(reinterpret_cast<char*>(HostPtr(::game::image::kTextureExtension)), ".tex");
    std::strcpy(reinterpret_cast<char*>(HostPtr(::game::image::kFrameNameTemplate)), "%s%%0%dd");
    for (uint32_t code = 0; code < 8; ++code) Store32(::game::image::kFormatCodeTable + 4 * code, 0x18280186);
    StoreFloat(kBoundsInitialMinimumAddress, 1.0e30f);
    StoreFloat(kBoundsInitialMaximumAddress, -1.0e30f);
    StoreFloat(kHalfAddress, 0.5f);
    StoreFloat(kOneAddress, 1.0f);
    StoreFloat(::game::image::kMorphWeightThreshold, 0.1f);

    // The graphics root and its device wrapper over the recording device, as
    // the program has them before any model loads.
    const GuestAddress root = game::platform::OperatorNew(sizeof(GraphicsRoot));
    std::memset(HostPtr(root), 0, sizeof(GraphicsRoot));
    GuestPtr<RenderDeviceWrapper> wrapper(game::platform::OperatorNew(sizeof(RenderDeviceWrapper)));
    ConstructDeviceWrapper(wrapper);
    GuestPtr<GraphicsRoot>(root)->wrapper = wrapper;
    Store32(kGraphicsRootWordAddress, root);
    d3d::D3DCreateDevice(0, 1, 0, 1, wrapper.Address() + 20, wrapper.Address() + 16);
    const GuestAddress shaderParams = game::platform::OperatorNew(sizeof(ShaderParamState));
    std::memset(HostPtr(shaderParams), 0, sizeof(ShaderParamState));
    Store32(kShaderParamStateWordAddress, shaderParams);

    std::vector<game::render::device_testing::ParEntry> entries;
    for (const char* name : {"skin.tex", "cloth.tex"}) {
        const GuestAddress scratch = 0x1FFD0000;
        const uint32_t bytes = xg::XGInitTextureHeader2D(4, 4, 1, 0, 0x18280186, scratch);
        std::vector<uint8_t> image(d3d::kTextureHeaderSize + bytes, 0x5A);
        std::memcpy(image.data(), HostPtr(scratch), d3d::kTextureHeaderSize);
        entries.push_back({name, 0, image});
    }
    const std::vector<uint8_t> package = game::render::device_testing::BuildParFile(entries);
    g_packageSize = static_cast<uint32_t>(package.size());
    std::memset(HostPtr(kPackage - kGuard), kGuardByte, kGuard);
    std::memcpy(HostPtr(kPackage), package.data(), g_packageSize);
    std::memset(HostPtr(kPackage + g_packageSize), kGuardByte, kGuard);
}

void SetUp() {
    zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
    fuzz::SilenceLogCategory("io");
    fuzz::SilenceLogCategory("cpu");
    fuzz::SilenceLogCategory("gpu");
    fuzz::PlaceMeshImageTables();
    SetUpLoader();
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

// The whole input through the loader (fresh bytes: the earlier steps
// converted the block), then a copy, then both resources destroyed. The
// package is bound in place the first time and stays bound.
void LoadWhole(const uint8_t* data, uint32_t fileSize) {
    if (fileSize != 0) std::memcpy(guest::HostPtr(kFile), data, fileSize);
    auto constructed = [] {
        GuestPtr<ModelResource> r(game::platform::OperatorNew(sizeof(ModelResource)));
        std::memset(guest::HostPtr(r.Address()), 0, sizeof(ModelResource));
        return ModelResourceConstruct(r);
    };
    GuestPtr<ModelResource> resource = constructed(), copy = constructed();
    const uint32_t loaded =
        LoadModelResource(resource, kFile, kPackage, 0, kGeometryHeap, 1, 1, fileSize, g_packageSize);
    CheckGuards(fileSize);
    CheckGuardsAround(kPackage, g_packageSize);
    if (loaded) CopyModelResource(resource, copy, 1);
    fuzz::DeleteModelResource(copy);
    fuzz::DeleteModelResource(resource);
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
        LoadWhole(data, fileSize);
    } else if (fileSize != 0 && std::memcmp(guest::HostPtr(kFile), data, fileSize) != 0) {
        __builtin_trap();  // a refused file is left as it was
    }
    CheckGuards(fileSize);
    std::memset(guest::HostPtr(kFile - kGuard), 0, fileSize + 2 * kGuard);
    return 0;
}
