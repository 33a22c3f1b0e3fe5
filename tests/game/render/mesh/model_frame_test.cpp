// 600 frames of a loaded model's refresh, visible-mesh collection, depth
// order and light preparation allocate nothing, neither through the game's
// allocation hook nor on the host, and two runs end in the same state.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "game/platform/memory.h"
#include "game/render/mesh/model_draw.h"
#include "../model/model_loader_fixture.h"
#include "support/host_allocations.h"

namespace {
std::atomic<long> g_guestAllocations{0};
}  // namespace

namespace game::render::model_frame_testing {

// Installed as the game's allocation hook: counts, and hands out nothing.
GuestAddress CountingModelAllocationHook(uint32_t, uint32_t) {
    g_guestAllocations.fetch_add(1);
    return 0;
}
GUEST_ROUTINE(CountingModelAllocationHook);

}  // namespace game::render::model_frame_testing

namespace game::render::testing {
namespace {

using loader_testing::LoaderTest;
using loader_testing::ModelFilePlan;

class ModelFrameTest : public LoaderTest {
protected:
    // One frame: the camera moves, the model refreshes and is collected,
    // ordered and lit for the pass.
    void Frame(GuestPtr<ModelResource> r, int frame) {
        ts().eye[0] = static_cast<float>(frame % 40) * 0.25f;
        ts().eye[2] = 20.0f - static_cast<float>(frame % 30) * 0.5f;
        ts().changeWord = ts().changeWord | kFrustumStale | kViewStale;
        GuestPtr<SceneNode> arm = ResolveNodeIndex(r, 2);
        arm->translation.y = static_cast<float>(frame % 17) * 0.125f;
        arm->flags = arm->flags | kNodeTranslationDirty;
        r->treeChanged = 1;
        RefreshModelResource(r);
        if (CollectVisibleMeshes(r, 1)) {
            SortModelDrawLists(r);
            PrepareModelLights(r);
        }
    }
    // What the frames leave: node matrices, mesh and binding spheres, depths,
    // the index lists and the model's sphere.
    std::vector<uint32_t> State(GuestPtr<ModelResource> r) {
        std::vector<uint32_t> out;
        auto words = [&](GuestAddress at, uint32_t count) {
            for (uint32_t i = 0; i < count; ++i) out.push_back(Load32(at + 4 * i));
        };
        for (uint32_t i = 0; i < r->nodes.count; ++i)
            words(ResolveNodeIndex(r, i).Address() + offsetof(SceneNode, worldMatrix), 16);
        for (uint32_t m = 0; m < platform::VectorWordCount(r->elementLists[kMeshList].items); ++m) {
            const GuestAddress mesh = ElementListEntry(r, kMeshList, int32_t(m));
            words(mesh + offsetof(ModelMesh, sphereCentre), 6);
            const GuestAddress binding = Load32(GuestPtr<ModelMesh>(mesh)->bindings.items.begin);
            words(binding + offsetof(MeshNodeBindingBase, sphere), 5);
            words(binding + offsetof(MeshNodeBinding, depthKey), 3);
        }
        for (uint32_t k = 0; k < 3; ++k)
            for (const ElementList* lists : {r->indexListsA, r->indexListsB})
                words(lists[k].items.begin, platform::VectorWordCount(lists[k].items));
        words(r.Address() + offsetof(ModelResource, sphereCentre), 6);
        return out;
    }
};

TEST_F(ModelFrameTest, SixHundredFramesAllocateNothingAndRepeat) {
    w()->byteStates[kStateVisibilityTest] = 1;
    ts().fov = 60.0f, ts().aspect = 1.5f, ts().nearZ = 0.5f, ts().farZ = 100.0f;
    ts().up[1] = 1.0f;
    Place(ModelFilePlan{});
    std::vector<uint32_t> ends[2];
    for (int run = 0; run < 2; ++run) {
        GuestPtr<ModelResource> r = NewResource();
        ASSERT_EQ(Load(r), 1u);
        Frame(r, 0);  // the first frame reserves nothing either, but is left out
        Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(model_frame_testing::CountingModelAllocationHook));
        g_guestAllocations = 0;
        guest::testing::StartCountingHostAllocations();
        for (int frame = 1; frame <= 600; ++frame) Frame(r, frame);
        const long host = guest::testing::StopCountingHostAllocations();
        Store32(platform::kAllocationHook, 0);
        EXPECT_EQ(g_guestAllocations.load(), 0);
        EXPECT_EQ(host, 0);
        ends[run] = State(r);
        Place(ModelFilePlan{});  // the next run loads an unprepared block again
    }
    EXPECT_EQ(ends[0], ends[1]);
    // The counter itself sees an allocation.
    guest::testing::StartCountingHostAllocations();
    delete new int(1);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 1);
}

}  // namespace
}  // namespace game::render::testing
