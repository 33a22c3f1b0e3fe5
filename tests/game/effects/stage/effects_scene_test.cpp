// A whole effects scene through the task runner: the manager with its
// restarted wind, an ambient field, an ambient emitter, gusts from the focus
// fighter and bursts. Run twice from one seed it ends in the same state, and
// its frames allocate nothing on the host.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/effects/stage/ambient_effects.h"
#include "game/effects/stage/force_fields.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_pose.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/frame/timing_markers.h"
#include "support/effects_harness.h"
#include "support/host_allocations.inc"

namespace game::effects {
namespace {

using effects_testing::EffectsTest;
using framework::TaskNode;

class EffectsSceneTest : public EffectsTest {
protected:
    EffectsSceneTest() : EffectsTest(600) {
        PlaceDescriptor(image::kAmbientFieldDescriptor, GUEST_ADDRESS_OF(StartAmbientFieldTask),
                        GUEST_ADDRESS_OF(UpdateAmbientFieldTask), 0, 0);
        PlaceDescriptor(image::kDriftingSpriteDescriptor, GUEST_ADDRESS_OF(StartDriftingSprite),
                        GUEST_ADDRESS_OF(UpdateDriftingSprite), 0, 0);
        PlaceDescriptor(image::kAmbientEmitterDescriptor, GUEST_ADDRESS_OF(StartAmbientEmitter),
                        GUEST_ADDRESS_OF(UpdateAmbientEmitter), 0, 0);
        PlaceDescriptor(image::kAmbientParticleDescriptor, GUEST_ADDRESS_OF(StartAmbientParticle),
                        GUEST_ADDRESS_OF(UpdateAmbientParticle), 0, 0);
        PlaceDescriptor(image::kParticleShadowDescriptor, GUEST_ADDRESS_OF(StartParticleShadow),
                        GUEST_ADDRESS_OF(UpdateParticleShadow), 0, 0);
        // A focus-fighter gust task with the generic descriptor.
        StoreFloat(0x82004D4C, 0.3f);  // refills now and then
        StoreFloat(0x82000938, 0.5f);  // gusts now and then
        StoreFloat(0x8200864C, 0.0f);  // floor
        StoreFloat(0x82008738, -0.05f);
        StoreFloat(0x82008668, -0.05f);
        StoreFloat(0x82006934, 50.0f);
        StoreFloat(0x82008748, -50.0f);
        StoreFloat(0x82008734, -50.0f);
        StoreFloat(0x8200874C, 100.0f);
        StoreFloat(0x820067A0, 0.01f);
        StoreFloat(0x82007034, 40.0f);
        Store32(render::kTimingMarkerLogPointerAddress, Alloc(sizeof(render::TimingMarkerLog)));
        set_ = BuildRenderSet(
            {{4, 1, 0, 1, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 1, 0, 0, 0, 0}},
            1);
        bones_[0] = Alloc(64 * 25);
        bones_[1] = Alloc(64 * 25);
    }

    // Sets the scene up from `seed` and runs `frames` frames; moves the
    // fighter's bones every frame so that gusts start.
    void RunScene(uint32_t seed, int frames) {
        framework::ResetRandomState();
        framework::SeedRandomGenerators(seed);
        GuestPtr<ForceFieldManager> m = StartManager(0.5f);
        RequestForceFieldRestartAt(m, PlaceFloat4(0.1f, 0.2f, 0.3f, 1.5f));
        SpawnAmbientFieldTask(set_, nullptr);
        SpawnAmbientEmitter(set_, nullptr);
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(0);
        f->boneMatrices = bones_[0];
        f->previousBoneMatrices = bones_[1];
        f->gustWeight = 0.5f;
        flow::GetGameState()->sceneFighter = f.Address();
        GuestPtr<TaskNode> gusts = framework::SpawnTask(nullptr, 0, 5, 0, GUEST_ADDRESS_OF(LinkTaskToFocusFighter),
                                                        GUEST_ADDRESS_OF(UpdateFocusFighterGusts), 0);
        gusts->descriptor = framework::kGenericTaskDescriptorAddress;
        for (int i = 0; i < frames; ++i) {
            MoveBones(i);
            if (i % 61 == 0 && i > 0) Burst(m, i);
            Frame();
        }
    }

    void MoveBones(int i) {
        for (int k = 0; k < 25; ++k) {
            const float t = 0.05f * static_cast<float>(i % 40);
            for (int o = 0; o < 2; ++o) {
                const GuestAddress m = bones_[o] + 64u * k;
                for (int r = 0; r < 4; ++r) StoreFloat(m + 20 * r, 1.0f);
                StoreFloat(m + 48, o == 0 ? t * 3.0f : 0.0f);
                StoreFloat(m + 52, 1.0f + 0.01f * static_cast<float>(k));
            }
        }
    }

    void Burst(GuestPtr<ForceFieldManager> m, int i) {
        GuestPtr<BurstForceNode> b(SpawnLinkedEffectTask(m, 4).Address());
        if (!b) return;
        GuestStackFrame frame(16);
        GuestPtr<framework::Float4> c = frame.Alloc<framework::Float4>();
        *c = framework::Float4{0.1f * static_cast<float>(i % 7), 1.0f, 0.5f, 1.0f};
        SetBurstForceParams(b, c, -1.0f, -1.0f, -1.0f);
    }

    // What the scene leaves: the task pool's nodes, the generators' state and
    // the sampled fields.
    std::vector<uint8_t> Snapshot() {
        std::vector<uint8_t> out;
        auto add = [&](GuestAddress at, uint32_t size) { out.insert(out.end(), HostPtr(at), HostPtr(at) + size); };
        add(manager_.Address(), sizeof(framework::TaskManager) + nodeCount_ * sizeof(TaskNode));
        add(framework::kRandomStateAddress, sizeof(framework::RandomState));
        add(framework::kTausStateAddress, 16);
        add(framework::kLehmerStateAddress, 4);
        add(fight::kFighterRecord0Address + offsetof(fight::FighterRecord, poseBlock), sizeof(fight::FighterPoseBlock));
        return out;
    }

    GuestAddress set_;
    GuestAddress bones_[2];
};

// One scene in its own guest world.
class SceneRun : public EffectsSceneTest {
public:
    void TestBody() override {}
    std::vector<uint8_t> RunAndSnapshot(uint32_t seed, int frames, size_t* fields = nullptr) {
        RunScene(seed, frames);
        if (fields) *fields = Fields(CurrentForceFieldManager()).size();
        return Snapshot();
    }
};

std::vector<uint8_t> RunOnce(uint32_t seed, size_t* fields = nullptr) {
    SceneRun run;
    return run.RunAndSnapshot(seed, 300, fields);
}

TEST(EffectsSceneTwiceTest, ASeededSceneRunTwiceEndsTheSame) {
    size_t fields = 0;
    const std::vector<uint8_t> first = RunOnce(77, &fields);
    const std::vector<uint8_t> second = RunOnce(77);
    EXPECT_GT(fields, 2u);  // the wind and some gusts or bursts
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(RunOnce(4321) == first);  // another seed, another scene
}

TEST_F(EffectsSceneTest, SixHundredFramesAllocateNothing) {
    RunScene(5, 1);  // the set-up and the first frame
    guest::testing::StartCountingHostAllocations();
    for (int i = 1; i < 600; ++i) {
        MoveBones(i);
        Frame();
    }
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_GT(Fields(CurrentForceFieldManager()).size(), 0u);
}

}  // namespace
}  // namespace game::effects
