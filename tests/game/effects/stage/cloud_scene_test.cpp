// The fight frame with its cloud of sixty and the shower host with three
// showers through the task runner: run twice from one seed, and over pool
// blocks filled with 0x00 and with 0xFF, the scene ends in the same state;
// its frames allocate nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cloud_fixture.h"
#include "game/effects/particles/shower_tasks.h"
#include "game/effects/stage/fight_frame_cloud.h"
#include "game/framework/random.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "support/host_allocations.h"

namespace particle_testing {
namespace {

using framework::TaskNode;

class CloudSceneTest : public CloudTest {
protected:
    static constexpr uint32_t kSceneNodes = 160;
    static constexpr uint32_t kScenePoolBytes = 64 * 1024;

    CloudSceneTest() {
        taskBlock_ = manager_.Address();
        poolMemory_ = Alloc(kScenePoolBytes, 16);
        ParticleImageData& d = g_particleImageData;
        d.trioSizeDefault = 0.8f, d.trioParamDefault = 0.6f, d.trioRateA = 0.1f, d.trioRateB = 0.2f;
        d.trioParam5 = 4.0f, d.trioListTable = Alloc(64), d.spriteTrioDescriptor = Alloc(16);
        PlaceDescriptor4(d.spriteTrioDescriptor, GUEST_ADDRESS_OF(StartSpriteTrio),
                         GUEST_ADDRESS_OF(UpdateShowerHostTask), 0, 0);
        PlaceDescriptor4(::game::image::kShowerDescriptor, GUEST_ADDRESS_OF(StartShowerTask),
                         GUEST_ADDRESS_OF(UpdateShowerTask), GUEST_ADDRESS_OF(EndShowerTask),
                         GUEST_ADDRESS_OF(FinishShowerColours));
        trioSet_ = BuildPointSet(2, 3);
    }

    void StartScene(uint8_t fill) {
        std::memset(HostPtr(taskBlock_), 0, sizeof(framework::TaskManager) + kSceneNodes * sizeof(TaskNode));
        manager_ = framework::InitTaskManager(taskBlock_, 0, kSceneNodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        std::memset(HostPtr(poolMemory_), fill, kScenePoolBytes);
        pool_ = fight::PoolCreate(poolMemory_, kScenePoolBytes, 256, 0).Address();
        Store32(kEffectBlockPoolWordAddress, pool_);
        input::PadTime()->frameCounter = 0;
        framework::ResetRandomState();
        framework::SeedRandomGenerators(91);
        flow::GetGameState()->gameMode = 15;  // showers of 48
        Place(0, -2.0f, 0.0f, 0.0f);
        Place(1, 2.0f, 0.0f, 1.0f);
        SpawnSwarmHost(set_, GuestPtr<TaskNode>(0u));
        SpawnSpriteTrio(GuestPtr<RenderSet>(trioSet_), GuestPtr<TaskNode>(0u));
    }
    void SceneFrame(int f) {
        // The fighters circle each other.
        Place(0, -2.0f + 0.01f * static_cast<float>(f % 100), 0.0f, 0.0f);
        Frame();
    }
    GuestPtr<CloudTask> Cloud() {
        const std::vector<GuestAddress> clouds = WithDescriptor(::game::image::kCloudDescriptor);
        return GuestPtr<CloudTask>(clouds.empty() ? 0u : clouds[0]);
    }
    std::vector<uint8_t> Snapshot() {
        std::vector<uint8_t> out;
        auto add = [&](GuestAddress at, uint32_t bytes) {
            const uint8_t* h = HostPtr(at);
            out.insert(out.end(), h, h + bytes);
        };
        add(manager_.Address(), sizeof(framework::TaskManager) + kSceneNodes * sizeof(TaskNode));
        for (GuestAddress sh : WithDescriptor(::game::image::kShowerDescriptor)) {
            GuestPtr<ShowerTask> s(sh);
            if (s->records == 0u) continue;
            add(s->records, 80u * static_cast<uint32_t>(s->count));
            add(s->states, 80u * static_cast<uint32_t>(s->count));
            add(s->anchors, 256);
        }
        if (GuestPtr<CloudTask> c = Cloud()) {
            add(c->records, 80u * static_cast<uint32_t>(c->count));
            add(c->states, 64u * static_cast<uint32_t>(c->count));
            add(c->anchors, kCloudAnchorBytes);
        }
        add(kSwarmWallTangents, 7 * 16);
        add(kSwarmWallNormals, 4 * 16);
        return out;
    }

    GuestAddress taskBlock_ = 0, poolMemory_ = 0, trioSet_ = 0;
};

TEST_F(CloudSceneTest, ASeededSceneEndsTheSameTwiceAndOverEitherPoolFill) {
    std::vector<std::vector<uint8_t>> runs;
    for (uint8_t fill : {0x00, 0x00, 0xFF}) {
        StartScene(fill);
        for (int f = 0; f < 600; ++f) SceneFrame(f);
        runs.push_back(Snapshot());
    }
    ASSERT_TRUE(Cloud());
    EXPECT_EQ(Cloud()->count, 60);
    EXPECT_TRUE(runs[0] == runs[1]) << "the same seed";
    EXPECT_TRUE(runs[0] == runs[2]) << "pool blocks of 0x00 and of 0xFF";
}

TEST_F(CloudSceneTest, SixHundredFramesWithACloudOfSixtyAndThreeShowersAllocateNothing) {
    StartScene(0x5A);
    SceneFrame(0);
    SceneFrame(1);
    ASSERT_TRUE(Cloud());
    ASSERT_EQ(Cloud()->count, 60);
    ASSERT_EQ(WithDescriptor(::game::image::kShowerDescriptor).size(), 3u);
    for (GuestAddress sh : WithDescriptor(::game::image::kShowerDescriptor))
        ASSERT_EQ(GuestPtr<ShowerTask>(sh)->count, 48);
    guest::testing::StartCountingHostAllocations();
    for (int f = 2; f < 602; ++f) SceneFrame(f);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    int visible = 0;
    for (int32_t i = 0; i < Cloud()->count; ++i) visible += Rec(Cloud(), i)->inUse;
    EXPECT_GT(visible, 0);
}

}  // namespace
}  // namespace particle_testing
