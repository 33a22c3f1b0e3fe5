// The practice hit markers: which hits show one and of what type, the holder
// of their texture resources started once, the marker's sprite entry, and
// its end releasing the texture set it loaded.
#include "game/flow/practice/practice_marker.h"

#include <gtest/gtest.h>

#include "game/fight/collision/collision_parts.h"
#include "game/framework/task_end.h"
#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/match_records.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/records/named_arenas.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::flow {
namespace {

using framework::Float4;
using framework::TaskNode;
using guest::testing::FakeRoutine;

class HitMarkerTest : public guest::testing::GuestTest {
protected:
    static constexpr uint32_t kNodes = 16;

    HitMarkerTest() {
        using namespace framework;
        manager_ = InitTaskManager(Alloc(15 + sizeof(TaskManager) + kNodes * sizeof(TaskNode)), 0, kNodes);
        Scheduler()->manager = manager_;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        root_ = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
        Scheduler()->current = root_;
        p_->fighterIndex = 0, q_->fighterIndex = 1;
        p_->opponent = q_, q_->opponent = p_;
        s_->watchedFighter = p_.Address();
        s_->displayMode = 2;
        for (MoveListRecord& r : s_->moveLists) r.rowOverlay = 1, r.state = 0;
        StoreFloat(0x82006D34, 0.5f);
        StoreFloat(0x82000930, 24.0f);
        StoreFloat(0x82006CC8, 12.0f);
        StoreFloat(0x82004D54, 30.0f);  // the fade's length and start
        StoreFloat(0x82003E60, 20.0f);
        // The resource block: an offset table whose entry 6 is 64 bytes.
        block_ = Alloc(64 + 128);
        Store32(block_, 8);
        for (uint32_t i = 0; i < 9; ++i) Store32(block_ + 4 + 4 * i, 64 + (i >= 7 ? 64u : 0u));
        Store32(flow::kOffsetTableBlockWordAddress, block_);
        GetNamedArena(frontend::kResidentArenaIndex)->current = block_ + 128;  // the bytes the boot's load took
        centroid_.Invokes([](GuestAddress, int32_t part, GuestPtr<Float4> out, GuestPtr<Float4>) {
            *out = Float4{float(part), 2.0f, 3.0f, 1.0f};
        });
        load_.Invokes([this](GuestAddress data, uint32_t size) {
            loads_.push_back({data, size});
            return GuestPtr<render::TextureSetHolder>(Alloc(sizeof(render::TextureSetHolder)));
        });
        action_ = GuestPtr<fight::ActionRecord>(Alloc(sizeof(fight::ActionRecord)));
    }
    std::vector<GuestPtr<TaskNode>> Markers() const {
        std::vector<GuestPtr<TaskNode>> out;
        for (uint32_t i = 0; i < kNodes; ++i) {
            GuestPtr<TaskNode> n = manager_->nodes + i;
            if (!framework::IsFreeTask(n) && n->descriptor.Address() == image::kHitMarkerDescriptor) out.push_back(n);
        }
        return out;
    }
    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TaskNode> root_;
    GuestPtr<PracticeModeState> s_ = GetPracticeModeState();
    GuestPtr<FighterRecord> p_ = fight::GetFighterRecord(0), q_ = fight::GetFighterRecord(1);
    GuestPtr<fight::ActionRecord> action_;
    GuestAddress block_ = 0;
    std::vector<std::pair<GuestAddress, uint32_t>> loads_;
    FakeRoutine<decltype(fight::ComputePartCentroid)> centroid_{&fight::ComputePartCentroid};
    FakeRoutine<decltype(render::LoadTextureSet)> load_{&render::LoadTextureSet};
    FakeRoutine<decltype(frontend::WriteSpriteRow)> row_{&frontend::WriteSpriteRow};
};

TEST_F(HitMarkerTest, TheMarkerTypeFollowsTheOpponentsAction) {
    const struct {
        uint32_t action;
        int32_t type;
    } cases[] = {{73, 0},  {109, 0}, {201, 0}, {19, 1}, {36, 1}, {55, 1},  {75, 2},
                 {111, 2}, {74, 3},  {0, 3},   {27, 4}, {91, 4}, {127, 4}, {65535, 3}};
    for (const auto& c : cases) EXPECT_EQ(HitMarkerType(c.action), c.type) << c.action;
    // On the screen: the dummy hit by the player in action 75, then with no action.
    p_->action = action_;
    action_->short32 = 75;
    ShowPracticeHitMarker(kPracticeModeStateAddress, q_, 4);
    p_->action = GuestPtr<fight::ActionRecord>();
    ShowPracticeHitMarker(kPracticeModeStateAddress, q_, 5);
    std::vector<GuestPtr<TaskNode>> m = Markers();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(Load8(m[0].Address() + 104), 2);
    EXPECT_EQ(Load8(m[1].Address() + 104), 3);
    EXPECT_EQ(std::get<2>(row_.calls()[0]), 4.0f) << "at the hit part's centre";
    EXPECT_EQ(std::get<1>(centroid_.calls()[0]), 4);
}

TEST_F(HitMarkerTest, OnlyHitsOnTheDummyWhileMarkersShowGetOne) {
    const struct {
        const char* name;
        bool onWatched, watched;
        int32_t overlay, state, display;
        size_t markers;
    } cases[] = {
        {"the dummy hit", false, true, 1, 0, 2, 1},
        {"the watched fighter hit", true, true, 1, 0, 2, 0},
        {"a demonstration without the overlay", false, true, 0, 3, 2, 0},
        {"a demonstration with the overlay", false, true, 1, 3, 2, 1},
        {"markers off", false, true, 1, 0, 0, 0},
        {"no watched fighter", false, false, 1, 0, 2, 0},
    };
    for (const auto& c : cases) {
        for (GuestPtr<TaskNode> n : Markers()) framework::FreeTaskTree(n);
        s_->watchedFighter = c.watched ? p_.Address() : 0u;
        s_->moveLists[0].rowOverlay = c.overlay, s_->moveLists[0].state = c.state, s_->displayMode = c.display;
        ShowPracticeHitMarker(kPracticeModeStateAddress, c.onWatched ? p_ : q_, 1);
        EXPECT_EQ(Markers().size(), c.markers) << c.name;
    }
}

TEST_F(HitMarkerTest, TheFirstMarkerStartsTheHolderAndEachMarkerOwnsItsSet) {
    FakeRoutine<decltype(render::ReleaseTextureSet)> release(&render::ReleaseTextureSet);
    FakeRoutine<decltype(platform::OperatorDelete)> free(&platform::OperatorDelete);
    ShowPracticeHitMarker(kPracticeModeStateAddress, q_, 1);
    ShowPracticeHitMarker(kPracticeModeStateAddress, q_, 2);
    EXPECT_EQ(s_->markerResources, 1u);
    uint32_t holders = 0;
    for (uint32_t i = 0; i < kNodes; ++i) {
        GuestPtr<TaskNode> n = manager_->nodes + i;
        if (!framework::IsFreeTask(n) && n->wordC == GUEST_ADDRESS_OF(EndHitMarkerHolder)) {
            ++holders;
            EXPECT_EQ(n->flags, 13);
            EXPECT_EQ(Load32(n.Address() + 100), block_ + 64) << "entry 6 of the resource block";
            EXPECT_EQ(Load8(n.Address() + 105), 6);
        }
    }
    EXPECT_EQ(holders, 1u);
    ASSERT_EQ(loads_.size(), 2u) << "one set per marker";
    EXPECT_EQ(loads_[0], (std::pair<GuestAddress, uint32_t>{block_ + 64, 64u}));
    std::vector<GuestPtr<TaskNode>> m = Markers();
    ASSERT_EQ(m.size(), 2u);
    const GuestAddress n = m[0].Address();
    EXPECT_EQ(m[0]->flags, 3);
    EXPECT_EQ(Load32(n + 92), n + 112) << "its sprite entry";
    EXPECT_EQ(Load8(n + 90), 1);
    EXPECT_EQ(Load16(n + 88), 1);
    EXPECT_EQ(LoadFloat(n + 112 + 56), 0.5f) << "the depth factor";
    EXPECT_EQ(LoadFloat(n + 260), 1.0f);
    const GuestAddress set = Load32(n + 272);
    EXPECT_EQ(Load32(n + 100), set);
    EXPECT_EQ(std::get<7>(row_.calls()[0]), 0x8252EFF0u);
    EXPECT_EQ(std::get<5>(row_.calls()[0]), 24.0f);
    // The marker's end gives its set back; the holder's end lets the next
    // marker start the resources again.
    framework::RunTaskList(manager_);
    m[0]->command = framework::kTaskCommandEnd;
    framework::RunTaskList(manager_);
    ASSERT_TRUE(framework::IsFreeTask(m[0]));
    EXPECT_EQ(release.callCount(), 1u);
    EXPECT_EQ(std::get<0>(release.calls()[0]).Address(), set);
    EXPECT_EQ(std::get<0>(free.calls()[0]), set);
    EndHitMarkerHolder();
    EXPECT_EQ(s_->markerResources, 0u);
}

TEST_F(HitMarkerTest, AResourceBlockThatDoesNotHoldEntrySixGivesTheMarkersNoSet) {
    struct Case {
        const char* what;
        uint32_t loaded;  // the bytes the arena took, 0: no block
        uint32_t entrySixEnd;
    } cases[] = {
        {"loaded short of entry 6", 100, 128},
        {"entry 6 ending past the block", 128, 0x00FFFFF0},
        {"entry 6 ending before it begins", 128, 32},
        {"no resource block", 0, 128},
    };
    for (const Case& c : cases) {
        s_->markerResources = 0;
        loads_.clear();
        Store32(flow::kOffsetTableBlockWordAddress, c.loaded != 0 ? block_ : 0);
        GetNamedArena(frontend::kResidentArenaIndex)->current = c.loaded != 0 ? block_ + c.loaded : 0;
        Store32(block_ + 4 + 4 * 7, c.entrySixEnd);
        ShowPracticeHitMarker(kPracticeModeStateAddress, q_, 1);
        EXPECT_TRUE(loads_.empty()) << c.what;
        std::vector<GuestPtr<TaskNode>> m = Markers();
        ASSERT_FALSE(m.empty()) << c.what << ": the marker still shows, without a set";
        EXPECT_EQ(Load32(m.back().Address() + 272), 0u) << c.what;
        for (uint32_t i = 0; i < kNodes; ++i) {
            GuestPtr<TaskNode> n = manager_->nodes + i;
            if (!framework::IsFreeTask(n) && n->wordC == GUEST_ADDRESS_OF(EndHitMarkerHolder))
                EXPECT_EQ(Load32(n.Address() + 100), 0u) << c.what << ": the holder keeps no entry";
        }
        // The markers and the holder end before the next case.
        for (uint32_t i = 0; i < kNodes; ++i) {
            GuestPtr<TaskNode> n = manager_->nodes + i;
            if (!framework::IsFreeTask(n) && n != root_) n->command = framework::kTaskCommandEnd;
        }
        framework::RunTaskList(manager_);
        framework::Scheduler()->current = root_;
        Store32(block_ + 4 + 4 * 7, 128);
    }
}

}  // namespace
}  // namespace game::flow
