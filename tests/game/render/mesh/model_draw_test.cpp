// A loaded model in the frame: the refresh and its bounds, the visible-mesh
// collection per pass class, the depth order of the index lists, the lights
// and the draws of both lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "game/records/image_constants.h"
#include "game/render/materials/param_block.h"
#include "game/render/materials/param_block_shaders.h"
#include "game/render/mesh/mesh_draw.h"
#include "game/render/mesh/model_draw.h"
#include "game/render/model/model_element_lists.h"
#include "game/render/shadow/shadow_setup.h"
#include "game/render/model/detail_levels.h"
#include "game/render/render_math.h"
#include "../model/model_loader_fixture.h"
#include "support/fake_routine.h"

namespace game::render::testing {
namespace {

using guest::testing::FakeRoutine;
using loader_testing::LoaderTest;
using loader_testing::ModelFilePlan;

class ModelDrawTest : public LoaderTest {
protected:
    ModelDrawTest() {
        // The default model (two meshes of two groups, a morph set, a detail
        // group), seen by a camera at z = 20 looking at the origin.
        r_ = LoadDefaultModelInView();
        w()->byteStates[kStateVisibilityTest] = 1;
    }
    GuestPtr<ModelMesh> Mesh(uint32_t i) const { return GuestPtr<ModelMesh>(Entry(r_, kMeshList, int32_t(i))); }
    std::vector<uint32_t> Words(const ElementList& list) const {
        std::vector<uint32_t> out;
        for (GuestAddress at = list.items.begin; at < list.items.end; at += 4) out.push_back(Load32(at));
        return out;
    }
    GuestPtr<ModelResource> r_;
};

TEST_F(ModelDrawTest, TheRefreshBoundsOnlyShownMeshes) {
    // Both meshes shown: the sphere covers both.
    ASSERT_EQ(RefreshModelResource(r_), 1u);
    EXPECT_EQ(r_->viewTestEnabled, 1);
    const float both = r_->sphereRadius;
    // Mesh 1's node hidden: the sphere is mesh 0's own.
    SetObjectFlagBit0(Node(r_, 3), 0);
    ASSERT_EQ(RefreshModelResource(r_), 1u);
    EXPECT_LT(float(r_->sphereRadius), both);
    // The sphere around the box around the mesh's sphere.
    EXPECT_FLOAT_EQ(r_->sphereRadius, std::sqrt(3.0f) * float(Mesh(0)->sphereRadius));
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(r_->sphereCentre[k], LoadFloat(Mesh(0).Address() + 168 + 4 * k));
    // No mesh shown: the answer is 0, the test byte cleared, the sphere kept.
    SetObjectFlagBit0(Node(r_, 1), 0);
    const float kept = r_->sphereRadius;
    EXPECT_EQ(RefreshModelResource(r_), 0u);
    EXPECT_EQ(r_->viewTestEnabled, 0);
    EXPECT_FLOAT_EQ(r_->sphereRadius, kept);

    // A model without meshes refreshes to 0.
    GuestPtr<ModelResource> empty = NewResource();
    empty->sphereRadius = 4.0f;
    EXPECT_EQ(RefreshModelResource(empty), 0u);
    EXPECT_EQ(empty->viewTestEnabled, 0);
    EXPECT_FLOAT_EQ(empty->sphereRadius, 4.0f);
}

TEST_F(ModelDrawTest, TheRefreshRunsDetailGroupsMorphSetsAndTextureFrames) {
    // The group's first level (node 3, limit 10) is near: shown, level 2 hidden.
    StoreFloat(image::kDetailDistanceOffset, 0.0f);
    StoreFloat(image::kDetailViewAngleA, 1.0f);
    StoreFloat(kDetailViewAngleBAddress, 1.0f);
    ts().fov = AngleFromRatio(1.0f, 1.0f);
    for (int k = 0; k < 3; ++k) ts().eye[k] = 0.0f;
    RefreshModelResource(r_);
    EXPECT_NE(Node(r_, 3)->flags & kNodeShown, 0u);
    EXPECT_EQ(Node(r_, 1)->flags & kNodeShown, 0u);
    // The morph set chose its target (weight 0.5 above the threshold 0.1).
    GuestPtr<PblElement> morph(Entry(r_, kPblList, 0));
    EXPECT_FLOAT_EQ(morph->activeWeights[0], 0.5f);
    EXPECT_EQ(morph->activeStorages[0], Mesh(1)->storage.Address());
}

TEST_F(ModelDrawTest, IndexListsSortByDepthKey) {
    Store32(kSortTableWordAddress, r_.Address() + offsetof(ModelResource, elementLists));
    // Three meshes' worth of keys through a list of three mesh entries.
    GuestPtr<ModelMesh> extra = CreatePmeElement(r_, kGeometryHeap, 0x1, 3, 0, 3, 1, 0, 0);
    Mesh(0)->viewDepth = 5.0f, Mesh(1)->viewDepth = 1.0f, extra->viewDepth = 3.0f;
    const GuestAddress list = Alloc(12);
    auto sorted = [&](bool descending) {
        Store32(list, 0), Store32(list + 4, 1), Store32(list + 8, 2);
        if (descending) SortIndexListDescending(list, list + 12, 3, 0);
        else SortIndexListAscending(list, list + 12, 3, 0);
        return std::vector<uint32_t>{Load32(list), Load32(list + 4), Load32(list + 8)};
    };
    EXPECT_EQ(sorted(false), (std::vector<uint32_t>{1, 2, 0}));
    EXPECT_EQ(sorted(true), (std::vector<uint32_t>{0, 2, 1}));

    // Long lists (quicksort, then heap sort with no budget) against the host's
    // order of the same keys, ties included.
    while (platform::VectorWordCount(r_->elementLists[kMeshList].items) < 300)
        CreatePmeElement(r_, kGeometryHeap, 0x1, 3, 0, 3, 1, 0, 0);
    std::mt19937 random(7);
    std::vector<float> keys(300);
    for (uint32_t i = 0; i < 300; ++i) {
        keys[i] = static_cast<float>(random() % 50);
        Mesh(i)->viewDepth = keys[i];
    }
    const GuestAddress big = Alloc(4 * 300);
    for (int32_t budget : {300, 0}) {
        for (bool descending : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "budget " << budget << (descending ? " descending" : " ascending"));
            for (uint32_t i = 0; i < 300; ++i) Store32(big + 4 * i, (i * 7919) % 300);
            if (descending) SortIndexListDescending(big, big + 1200, budget, 0);
            else SortIndexListAscending(big, big + 1200, budget, 0);
            std::vector<uint32_t> seen;
            for (uint32_t i = 0; i < 300; ++i) seen.push_back(Load32(big + 4 * i));
            std::vector<uint32_t> all = seen;
            std::sort(all.begin(), all.end());
            for (uint32_t i = 0; i < 300; ++i) ASSERT_EQ(all[i], i);  // a permutation
            for (uint32_t i = 1; i < 300; ++i)
                ASSERT_TRUE(descending ? keys[seen[i - 1]] >= keys[seen[i]] : keys[seen[i - 1]] <= keys[seen[i]]) << i;
        }
    }
}

TEST_F(ModelDrawTest, VisibleMeshesAreCollectedPerPassClass) {
    RefreshModelResource(r_);
    const uint32_t k = GetRenderModeClass(w());
    w()->renderMode = 3;
    // The refresh's detail group showed node 1 (its level without a limit)
    // and hid node 3: mesh 1 takes no part. Mesh 0 blends: list B.
    ASSERT_NE(Node(r_, 1)->flags & kNodeShown, 0u);
    ASSERT_EQ(Node(r_, 3)->flags & kNodeShown, 0u);
    Mesh(0)->blendKind = 1;
    EXPECT_EQ(CollectVisibleMeshes(r_, 1), 1u);
    EXPECT_TRUE(Words(r_->indexListsA[k]).empty());
    EXPECT_EQ(Words(r_->indexListsB[k]), (std::vector<uint32_t>{0}));
    EXPECT_EQ(Mesh(0)->queuedThisFrame[k], 1);
    EXPECT_EQ(Mesh(1)->queuedThisFrame[k], 0);
    EXPECT_EQ(platform::VectorWordCount(Mesh(0)->passQueues[k].items), 1u);
    // A blended mesh is ordered by its node index: depth -1 for node 1.
    EXPECT_FLOAT_EQ(Mesh(0)->viewDepth, -1.0f);
    // Shown again, mesh 1 goes to list A.
    SetNodeShown(Node(r_, 3), 1);
    EXPECT_EQ(CollectVisibleMeshes(r_, 1), 1u);
    EXPECT_EQ(Words(r_->indexListsA[k]), (std::vector<uint32_t>{1}));

    // Out of view: 0, the lists keep the last collection.
    ts().eye[2] = -20.0f, ts().target[2] = -40.0f;
    ts().changeWord = ts().changeWord | kFrustumStale | kViewStale;
    EXPECT_EQ(CollectVisibleMeshes(r_, 1), 0u);
    EXPECT_EQ(Words(r_->indexListsA[k]), (std::vector<uint32_t>{1}));
    // No usable sphere: 0 without a test.
    r_->viewTestEnabled = 0;
    EXPECT_EQ(CollectVisibleMeshes(r_, 1), 0u);
    EXPECT_EQ(r_->passClassEnabled[k], 0);

    // In view but no mesh takes part: the view answer, both lists empty.
    ts().eye[2] = 20.0f, ts().target[2] = 0.0f;
    ts().changeWord = ts().changeWord | kFrustumStale | kViewStale;
    r_->viewTestEnabled = 1;
    for (uint32_t i = 0; i < 2; ++i) Mesh(i)->anyBindingShown = 0;
    EXPECT_EQ(CollectVisibleMeshes(r_, 1), 1u);
    EXPECT_TRUE(Words(r_->indexListsA[k]).empty());
    EXPECT_TRUE(Words(r_->indexListsB[k]).empty());
}

TEST_F(ModelDrawTest, LightsAreChosenOnlyWhenALightIsOn) {
    const uint32_t k = GetRenderModeClass(w());
    r_->passClassEnabled[k] = 1;
    GuestPtr<MeshNodeBinding> binding(Load32(Mesh(0)->bindings.items.begin));
    binding->lightCount = 3;
    binding->lightMask = 0xF;
    PrepareModelLights(r_);  // no light on: every binding's lights cleared
    EXPECT_EQ(binding->lightCount, 0u);
    EXPECT_EQ(binding->lightMask, 0u);
    r_->passClassEnabled[k] = 0;
    binding->lightCount = 3;
    PrepareModelLights(r_);  // the model took no part: nothing happens
    EXPECT_EQ(binding->lightCount, 3u);
}

TEST_F(ModelDrawTest, BindingsKeepTheHeaviestLightsTheirLevelAllows) {
    GuestPtr<MeshNodeBinding> b(Load32(Mesh(0)->bindings.items.begin));
    b->base.sphere[0] = 0.0f, b->base.sphere[1] = 0.0f, b->base.sphere[2] = 0.0f;
    b->base.sphereRadius = 1.0f;
    // A light at (x, 0, 0): colour, range, falloff coefficients p and q.
    auto light = [&](uint32_t g, float x, float brightness, float range = 100.0f) {
        GuestPtr<DeviceLight> r = GetSlotRecordAfterTwo(w(), g);
        std::memset(HostPtr(r.Address()), 0, sizeof(DeviceLight));
        r->colour[0] = 0.25f * brightness, r->colour[1] = brightness, r->colour[2] = 0.5f * brightness;
        r->position[0] = x;
        r->range = range;
        r->quadraticAttenuation = 0.0f;
        r->linearAttenuation = 1.0f;  // weight = brightness x d outside the sphere
        r->enabled = 1;
    };
    auto lights = [&]() {
        std::vector<std::pair<uint32_t, float>> out;
        const GuestAddress slots = b.Address() + offsetof(MeshNodeBinding, lightSelection);
        for (uint32_t k = 0; k < b->lightCount; ++k)
            out.push_back({Load32(slots + 4 * k), LoadFloat(slots + 16 + 4 * k)});
        return out;
    };
    for (uint32_t g = 0; g < 16; ++g) GetSlotRecordAfterTwo(w(), g)->enabled = 0;
    light(0, 0.5f, 3.0f);          // inside the sphere: full brightness 3
    light(1, 5.0f, 1.0f);          // 1 x 5
    light(2, 2.0f, 1.0f);          // 1 x 2
    light(3, 50.0f, 1.0f, 10.0f);  // out of reach: never selected
    light(4, 4.0f, 1.0f);          // 1 x 4
    light(5, 2.0f, 1.0f);          // 1 x 2, equal to the weakest: not taken
    b->detailLevel = 2;
    SelectBindingLights(Mesh(0));
    EXPECT_EQ(lights(), (std::vector<std::pair<uint32_t, float>>{{0, 3.0f}, {1, 5.0f}, {2, 2.0f}, {4, 4.0f}}));
    EXPECT_EQ(b->lightMask, 0x17u);
    light(6, 3.0f, 1.0f);  // 1 x 3 replaces the weakest (slot 2)
    SelectBindingLights(Mesh(0));
    EXPECT_EQ(lights(), (std::vector<std::pair<uint32_t, float>>{{0, 3.0f}, {1, 5.0f}, {6, 3.0f}, {4, 4.0f}}));
    EXPECT_EQ(b->lightMask, 0x53u);
    // Level 1 keeps two; level 0 only clears the count.
    b->detailLevel = 1;
    SelectBindingLights(Mesh(0));
    EXPECT_EQ(lights(), (std::vector<std::pair<uint32_t, float>>{{4, 4.0f}, {1, 5.0f}}));
    b->detailLevel = 0;
    SelectBindingLights(Mesh(0));
    EXPECT_EQ(b->lightCount, 0u);
    EXPECT_EQ(b->lightMask, 0x12u);
}

TEST_F(ModelDrawTest, ShaderVariantKeysFollowTheMaterialTheMeshAndTheDevice) {
    GuestPtr<ParamBlockObject> block(Alloc(sizeof(ParamBlockObject)));
    MaterialConstruct(block, r_);
    GuestPtr<ModelMesh> mesh = Mesh(1);  // no morph set: not blended
    GuestPtr<MeshNodeBinding> binding(Load32(mesh->bindings.items.begin));
    mesh->drawnBinding = binding.Address();
    const GuestAddress shadow = Alloc(128);
    Store32(shadow + 96, 1);
    w()->shadowSetup = GuestPtr<ShadowMapSetup>(shadow);
    w()->word0B90 = 1;
    for (uint32_t offset : {253u, 255u, 260u, 261u}) Store8(w().Address() + offset, 1);
    const GuestAddress keys = Alloc(8);
    struct Case {
        const char* what;
        uint32_t mode, flagsA, flagsB, level, block80;
        bool withMesh;
        uint32_t keyA, keyB;
    };
    const Case cases[] = {
        {"pass owner 5: bit 8 becomes bit 1, B loses bit 2", 0, 8, 2, 5, 0, true, 1, 0},
        {"pass owner 2, block word 2: B gains 4", 0, 8, 2, 2, 2, true, 8, 6},
        {"pass owner 2, block word 7: B gains 8", 0, 8, 2, 2, 7, true, 8, 10},
        {"pass owner 2, block word 0", 0, 8, 2, 2, 0, true, 8, 2},
        {"type 2 block in mode 0", 0, 0x10000, 0x4000, 2, 0, false, 0x10000, 0x4000},
        {"type 9 block drops the low half", 0, 0, 0x10003, 2, 0, false, 0, 0x10000},
        {"mode 1 without a mesh", 1, 0, 0, 2, 0, false, 0x20, 0x20},
        {"mode 3", 3, 0x8, 0x2, 2, 0, false, 0x1000, 0x400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w()->renderMode = c.mode;
        block->flagsA = c.flagsA;
        block->flagsB = c.flagsB;
        binding->detailLevel = c.level;
        binding->lightCount = c.block80;
        SelectShaderVariants(block, c.withMesh ? mesh : GuestPtr<ModelMesh>(nullptr), 0, 0, keys, keys + 4);
        EXPECT_EQ(Load32(keys), c.keyA);
        EXPECT_EQ(Load32(keys + 4), c.keyB);
    }
    // Mode 2 with byte +263 set: key A gains 0x4000.
    w()->renderMode = 2;
    Store8(w().Address() + 263, 1);
    block->flagsA = 0;
    SelectShaderVariants(block, GuestPtr<ModelMesh>(nullptr), 0, 0, keys, keys + 4);
    EXPECT_EQ(Load32(keys), 0x4000u);
    // A device without shadows or the other switches drops their bits.
    w()->renderMode = 0;
    for (uint32_t offset : {253u, 255u, 260u, 261u}) Store8(w().Address() + offset, 0);
    SelectShaderVariants(block, GuestPtr<ModelMesh>(nullptr), 0x899, 0x23B92, keys, keys + 4);
    EXPECT_EQ(Load32(keys), 0x899u & ~(9u | 0x10u | 0x800u | 0x80u));
    EXPECT_EQ(Load32(keys + 4), 0x23B92u & ~(0x3912u | 0x20000u | 0x200u | 0x80u));
}

TEST_F(ModelDrawTest, ACloneThroughTheClassEqualsItsSource) {
    GuestPtr<ModelResource> clone = CloneModelResource(r_, 0);
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->nodes.count, r_->nodes.count);
    for (uint32_t list = 0; list < 10; ++list)
        EXPECT_EQ(platform::VectorWordCount(clone->elementLists[list].items),
                  platform::VectorWordCount(r_->elementLists[list].items));
    EXPECT_FLOAT_EQ(clone->sphereRadius, r_->sphereRadius);
    DeleteModelResource(clone, 1);
}

}  // namespace
}  // namespace game::render::testing
