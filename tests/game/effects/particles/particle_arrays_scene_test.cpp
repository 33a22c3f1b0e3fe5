// A stage's particle scene through the task runner: the set effect pair with
// its array and spray, the puff pool fed by puff requests and a screen-probe
// fader. Run twice from one seed, and over pool blocks filled with 0x00 and
// with 0xFF, it ends in the same state; its frames allocate nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/effects/particles/particle_arrays.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_pool.h"
#include "game/effects/particles/screen_probe.h"
#include "game/effects/particles/screen_probe_sprites.h"
#include "game/framework/random.h"
#include "game/records/image_constants.h"
#include "particle_array_fixture.h"
#include "runtime/function_table.h"
#include "support/host_allocations.h"

namespace game::effects {
namespace {

using framework::TaskNode;

// Stand-ins that record nothing (a recording fake grows its call list): the
// visibility count and the caption window's value.
void CountForty(guest::GuestContext& context, uint8_t*) { context.r3 = 40; }
void PanelValue(guest::GuestContext& context, uint8_t*) { context.f[1] = 0.625; }

class ParticleSceneTest : public particle_testing::ParticleArrayTest {
protected:
    static constexpr uint32_t kSceneNodes = 160;
    static constexpr uint32_t kScenePoolBytes = 128 * 1024;

    ParticleSceneTest() {
        SetUpScreenProbe();
        countWas_ = zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::ReadVisibilityProbeCount), &CountForty);
        panelWas_ = zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(effects::GetCaptionWindowConstant), &PanelValue);
        taskBlock_ = manager_.Address();
        poolMemory_ = Alloc(kScenePoolBytes, 16);
        // Long fades and a short emission delay: the array fills and stays full.
        set_ = BuildSet(4, 0.05f, 1.0f, 5.0f, 1.0f, 1.0f, 5.0f, 0.25f, 1.0f);
        SetPoint(set_, 0, Vec(0, 0.5f, 0), Vec(0.1f, 0.2f, 0, 0));
        probeSet_ = BuildSet(3, 1, 1, 1, 0, 0, 0, 0, 0.25f);
        SetPoint(probeSet_, 0, Vec(100, 120, 0.5f), Vec(0, 0, 0, 0));
    }

    // Starts the scene from scratch over a pool whose blocks hold `fill`.
    void StartScene(uint8_t fill) {
        std::memset(HostPtr(taskBlock_), 0, sizeof(framework::TaskManager) + kSceneNodes * sizeof(TaskNode));
        manager_ = framework::InitTaskManager(taskBlock_, 0, kSceneNodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        std::memset(HostPtr(poolMemory_), fill, kScenePoolBytes);
        Store32(kEffectBlockPoolWordAddress, fight::PoolCreate(poolMemory_, kScenePoolBytes, 256, 0).Address());
        std::memset(HostPtr(kScreenProbeRecordAddress), 0, sizeof(ScreenProbeRecord));
        Store32(kParticlePoolNodeAddress, 0);
        input::PadTime()->frameCounter = 0;
        framework::ResetRandomState();
        framework::SeedRandomGenerators(77);
        parent_ = SpawnTaskWith(0);
        StartParticleArrayTasks(GuestPtr<RenderSet>(set_), parent_);
        SpawnModelPointEffect(GuestPtr<RenderSet>(probeSet_), parent_);
    }
    void SceneFrame(int f) {
        if (f % 25 == 0) AddPoolEmissions(f / 25 & 1);
        Frame();
    }
    // The nodes and the live records of the blocks (a dead record's other
    // bytes are whatever the block held).
    std::vector<uint8_t> Snapshot() {
        std::vector<uint8_t> out;
        auto add = [&](GuestAddress at, uint32_t bytes) {
            const uint8_t* h = HostPtr(at);
            out.insert(out.end(), h, h + bytes);
        };
        add(manager_.Address(), sizeof(framework::TaskManager) + kSceneNodes * sizeof(TaskNode));
        add(kScreenProbeRecordAddress, sizeof(ScreenProbeRecord));
        for (uint32_t i = 0; i < kSceneNodes; ++i) {
            GuestPtr<TaskNode> n(manager_->nodes.Address() + i * sizeof(TaskNode));
            if (framework::IsFreeTask(n)) continue;
            const GuestAddress d = n->descriptor.Address();
            if (d == image::kParticleArrayDescriptor) {
                GuestPtr<ParticleArrayNode> a(n.Address());
                for (int32_t k = 0; k < a->count; ++k)
                    if (GuestPtr<ParticleRecord>(a->records + 80 * k)->inUse != 0) {
                        add(a->records + 80 * k, 80);
                        add(a->motions + sizeof(ParticleMotion) * k, sizeof(ParticleMotion));
                    }
            } else if (d == image::kParticlePoolDescriptor) {
                GuestPtr<PuffEmitterNode> e(n.Address());
                for (uint32_t k = 0; k < kPuffCount; ++k)
                    if (GuestPtr<ParticleRecord>(e->puffEntries + 80 * k)->inUse != 0) {
                        add(e->puffEntries + 80 * k, 80);
                        // The state without its two gaps, which nothing reads.
                        const GuestAddress st = e->puffStates + sizeof(PuffState) * k;
                        add(st, offsetof(PuffState, pad_06));
                        add(st + offsetof(PuffState, puffMirror),
                            offsetof(PuffState, pad_14) - offsetof(PuffState, puffMirror));
                        add(st + offsetof(PuffState, puffVelocity),
                            sizeof(PuffState) - offsetof(PuffState, puffVelocity));
                    }
            } else if (d == image::kSprayEmitterDescriptor) {
                GuestPtr<SprayEmitterNode> s(n.Address());
                add(s->block, sizeof(EmissionPoint) * s->pointCount);
            }
        }
        return out;
    }
    GuestPtr<ParticleArrayNode> Array() {
        for (uint32_t i = 0; i < kSceneNodes; ++i) {
            GuestPtr<TaskNode> n(manager_->nodes.Address() + i * sizeof(TaskNode));
            if (!framework::IsFreeTask(n) && n->descriptor.Address() == image::kParticleArrayDescriptor)
                return GuestPtr<ParticleArrayNode>(n.Address());
        }
        return GuestPtr<ParticleArrayNode>(0u);
    }

    ~ParticleSceneTest() override {
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::ReadVisibilityProbeCount), countWas_);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(effects::GetCaptionWindowConstant), panelWas_);
    }

    GuestAddress taskBlock_ = 0, poolMemory_ = 0, probeSet_ = 0;
    GuestPtr<TaskNode> parent_;
    guest::GuestRoutine countWas_ = nullptr, panelWas_ = nullptr;
};

TEST_F(ParticleSceneTest, ASeededSceneEndsTheSameTwiceAndOverEitherPoolFill) {
    std::vector<std::vector<uint8_t>> runs;
    for (uint8_t fill : {0x00, 0x00, 0xFF}) {
        StartScene(fill);
        for (int f = 0; f < 600; ++f) SceneFrame(f);
        runs.push_back(Snapshot());
    }
    ASSERT_GT(Array()->activeCount, 0);
    EXPECT_TRUE(runs[0] == runs[1]) << "the same seed";
    EXPECT_TRUE(runs[0] == runs[2]) << "pool blocks of 0x00 and of 0xFF";
}

TEST_F(ParticleSceneTest, SixHundredFramesWithAFullArrayThePoolAndAFaderAllocateNothing) {
    StartScene(0x5A);
    SceneFrame(1);
    GuestPtr<ParticleArrayNode> a = Array();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->activeCount, a->count) << "full after the pre-run";
    guest::testing::StartCountingHostAllocations();
    for (int f = 2; f < 602; ++f) SceneFrame(f);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(a->activeCount, a->count);
    GuestPtr<PuffEmitterNode> pool(Load32(kParticlePoolNodeAddress));
    ASSERT_TRUE(pool);
    EXPECT_GT(pool->livePuffs[0] + pool->livePuffs[1], 0);
}

}  // namespace
}  // namespace game::effects
