// Fixture of the model loader's and model draw's tests: the texture fixture
// with the mesh image data, the class tables the loader calls through
// (resource, materials, shapes), the image strings and constants, and a
// model file placed with its texture package.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/records/image_constants.h"
#include "game/render/collision/collision_shape.h"
#include "game/render/mesh/mesh_bounds.h"
#include "game/render/model/model_element_lists.h"
#include "game/render/model/model_loader.h"
#include "game/render/model/morph_targets.h"
#include "game/render/materials/param_block.h"
#include "game/render/materials/texture_entry.h"
#include "model_file_plan.h"
#include "par_builder.h"
#include "standins/graphics/xgraphics.h"
#include "standins/xapi/file.h"
#include "support/model_class_tables.h"
#include "../device/texture_fixture.h"

namespace game::render::loader_testing {

inline constexpr uint32_t kArgb = 0x18280186;
inline constexpr float kFar = 1.0e30f;

class LoaderTest : public device_testing::TextureTest {
protected:
    LoaderTest() {
        mesh_testing::PlaceMeshImageData();
        Store32(image::kSceneNodeClass, GUEST_ADDRESS_OF(DeleteSceneNode));
        Store32(image::kMeshNodeBindingClass, GUEST_ADDRESS_OF(MeshNodeBindingDelete));
        guest::testing::PlaceModelClassTables();
        std::strcpy(reinterpret_cast<char*>(HostPtr(image::kTextureExtension)), ".tex");
        std::strcpy(reinterpret_cast<char*>(HostPtr(image::kFrameNameTemplate)), "%s%%0%dd");
        Store32(image::kFormatCodeTable + 4 * 2, kArgb);
        Store32(image::kFormatCodeTable + 4 * 3, kArgb);
        StoreFloat(kBoundsInitialMinimumAddress, kFar);
        StoreFloat(kBoundsInitialMaximumAddress, -kFar);
        StoreDouble(image::kMeshBoundsAngleInput, 1.0);
        StoreFloat(kMeshBoundsAngleFactorAddress, 2.0f);
        Store32(kMeshBoundsScaleGuardAddress, 0);
        StoreFloat(image::kMorphWeightThreshold, 0.1f);
        for (uint32_t k = 0; k < 4; ++k) {
            Store32(image::kMorphStageStates + 8 * k, 1 + k);
            Store32(image::kMorphStageStates + 8 * k + 4, 5 + k);
        }
        ts().fov = 1.0f;
        xapi::ClearRequestedFilePaths();
    }
    ~LoaderTest() override {
        for (GuestPtr<ModelResource> r : resources_) DeleteModelResource(r, 1);
    }

    // Loads the default plan's model and puts a camera at z = 20 looking at
    // the origin.
    GuestPtr<ModelResource> LoadDefaultModelInView() {
        Place(ModelFilePlan{});
        GuestPtr<ModelResource> r = NewResource();
        EXPECT_EQ(Load(r), 1u);
        for (int k = 0; k < 3; ++k) ts().eye[k] = k == 2 ? 20.0f : 0.0f, ts().target[k] = 0.0f, ts().up[k] = 0.0f;
        ts().up[1] = 1.0f;
        ts().fov = 60.0f;
        ts().aspect = 1.5f;
        ts().nearZ = 0.5f;
        ts().farZ = 100.0f;
        ts().changeWord = ts().changeWord | kFrustumStale | kViewStale;
        return r;
    }
    GuestPtr<ModelResource> NewResource() {
        GuestPtr<ModelResource> r(platform::OperatorNew(sizeof(ModelResource)));
        std::memset(HostPtr(r.Address()), 0, sizeof(ModelResource));
        ModelResourceConstruct(r);
        resources_.push_back(r);
        return r;
    }
    std::vector<uint8_t> Image(uint32_t width, uint32_t height) {
        const GuestAddress scratch = Alloc(d3d::kTextureHeaderSize);
        const uint32_t size = xg::XGInitTextureHeader2D(width, height, 1, 0, kArgb, scratch);
        std::vector<uint8_t> bytes(d3d::kTextureHeaderSize + size, 0x5A);
        std::memcpy(bytes.data(), HostPtr(scratch), d3d::kTextureHeaderSize);
        return bytes;
    }
    // Places the file and a package with an image per texture name.
    void Place(const ModelFilePlan& plan, bool withPackage = true) {
        bytes_ = plan.Build().Build(false);
        file_ = PlaceBytes(bytes_.data(), Size());
        package_ = 0;
        packageSize_ = 0;
        if (!withPackage) return;
        std::vector<device_testing::ParEntry> entries;
        for (const auto& name : plan.textures) entries.push_back({name + ".tex", 0, Image(4, 4)});
        const std::vector<uint8_t> pack = device_testing::BuildParFile(entries);
        packageSize_ = static_cast<uint32_t>(pack.size());
        package_ = PlaceBytes(pack.data(), packageSize_);
    }
    uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
    uint32_t Load(GuestPtr<ModelResource> r, uint32_t size = 0) {
        return LoadModelResource(r, file_, package_, 0, kGeometryHeap, 0, 0, size ? size : Size(), packageSize_);
    }
    static uint32_t Count(GuestPtr<ModelResource> r, ModelElementList list) {
        return platform::VectorWordCount(r->elementLists[list].items);
    }
    static GuestAddress Entry(GuestPtr<ModelResource> r, ModelElementList list, int32_t i) {
        return ElementListEntry(r, list, i);
    }
    static GuestPtr<SceneNode> Node(GuestPtr<ModelResource> r, uint32_t i) { return ResolveNodeIndex(r, i); }
    static int32_t IndexOf(GuestPtr<ModelResource> r, GuestPtr<SceneNode> node) {
        return node ? GetNodeIndex(node) : -1;
    }

    std::vector<GuestPtr<ModelResource>> resources_;
    std::vector<uint8_t> bytes_;
    GuestAddress file_ = 0, package_ = 0;
    uint32_t packageSize_ = 0;
};

}  // namespace game::render::loader_testing
