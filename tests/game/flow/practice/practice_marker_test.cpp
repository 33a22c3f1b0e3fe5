// The practice hit markers: which hits show one and of what type, the holder
// of their texture set started once, the markers' sprite entry and the
// holder's set they draw from, hits after the first allocating nothing on
// the guest heap, and the holder's end taking the set back from its markers
// before it releases it.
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
#include "standins/crt/heap.h"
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
            // A holder on the guest heap, as a load makes it (its file's
            // images are not this test's concern: it holds none).
            GuestPtr<render::TextureSetHolder> set(platform::OperatorNew(sizeof(render::TextureSetHolder)));
            set->textures = 0, set->count = 1, set->borrowed = 0;
            return set;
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
    std::vector<GuestPtr<TaskNode>> Holders() const {
        std::vector<GuestPtr<TaskNode>> out;
        for (uint32_t i = 0; i < kNodes; ++i) {
            GuestPtr<TaskNode> n = manager_->nodes + i;
            if (!framework::IsFreeTask(n) && n->wordC == GUEST_ADDRESS_OF(EndHitMarkerHolder)) out.push_back(n);
        }
        return out;
    }
    // A task under the root for the hits to come from, as a fighter's event
    // task is.
    GuestPtr<TaskNode> EventTask() {
        GuestPtr<TaskNode> t = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
        t->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        return t;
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

TEST_F(HitMarkerTest, TheFirstMarkerStartsTheHolderWhoseOneSetTheMarkersDrawFrom) {
    FakeRoutine<decltype(render::ReleaseTextureSet)> release(&render::ReleaseTextureSet);
    FakeRoutine<decltype(platform::OperatorDelete)> free(&platform::OperatorDelete);
    ShowPracticeHitMarker(kPracticeModeStateAddress, q_, 1);
    ShowPracticeHitMarker(kPracticeModeStateAddress, q_, 2);
    std::vector<GuestPtr<TaskNode>> holders = Holders();
    ASSERT_EQ(holders.size(), 1u);
    const GuestAddress h = holders[0].Address();
    EXPECT_EQ(s_->markerResources, h) << "the flag word names the holder";
    EXPECT_EQ(holders[0]->flags, 13);
    EXPECT_EQ(holders[0]->started, 1) << "started at once, so that its end runs";
    EXPECT_EQ(Load32(h + 100), block_ + 64) << "entry 6 of the resource block";
    EXPECT_EQ(Load8(h + 105), 6);
    ASSERT_EQ(loads_.size(), 1u) << "one set, the holder's";
    EXPECT_EQ(loads_[0], (std::pair<GuestAddress, uint32_t>{block_ + 64, 64u}));
    const GuestAddress set = Load32(h + 272);
    ASSERT_NE(set, 0u);
    std::vector<GuestPtr<TaskNode>> m = Markers();
    ASSERT_EQ(m.size(), 2u);
    for (GuestPtr<TaskNode> marker : m) {
        EXPECT_EQ(Load32(marker.Address() + 100), set) << "drawn from the holder's set";
        EXPECT_EQ(Load32(marker.Address() + 272), set);
    }
    const GuestAddress n = m[0].Address();
    EXPECT_EQ(m[0]->flags, 3);
    EXPECT_EQ(Load32(n + 92), n + 112) << "its sprite entry";
    EXPECT_EQ(Load8(n + 90), 1);
    EXPECT_EQ(Load16(n + 88), 1);
    EXPECT_EQ(LoadFloat(n + 112 + 56), 0.5f) << "the depth factor";
    EXPECT_EQ(LoadFloat(n + 260), 1.0f);
    EXPECT_EQ(std::get<7>(row_.calls()[0]), 0x8252EFF0u);
    EXPECT_EQ(std::get<5>(row_.calls()[0]), 24.0f);
    // A marker's end gives nothing back: the set is the holder's.
    framework::RunTaskList(manager_);
    m[0]->command = framework::kTaskCommandEnd;
    framework::RunTaskList(manager_);
    ASSERT_TRUE(framework::IsFreeTask(m[0]));
    EXPECT_EQ(release.callCount(), 0u);
    // The holder's end: the marker still showing lets the set go and ends at
    // its next visit, then the set is released and freed, once.
    holders[0]->command = framework::kTaskCommandEnd;
    framework::RunTaskList(manager_);
    EXPECT_TRUE(framework::IsFreeTask(holders[0]));
    EXPECT_EQ(s_->markerResources, 0u);
    ASSERT_EQ(release.callCount(), 1u);
    EXPECT_EQ(std::get<0>(release.calls()[0]).Address(), set);
    ASSERT_EQ(free.callCount(), 1u);
    EXPECT_EQ(std::get<0>(free.calls()[0]), set);
    EXPECT_EQ(Load32(m[1].Address() + 100), 0u);
    EXPECT_EQ(Load32(m[1].Address() + 272), 0u);
    framework::RunTaskList(manager_);
    EXPECT_TRUE(Markers().empty());
    // The next hit starts the resources again.
    framework::Scheduler()->current = root_;
    ShowPracticeHitMarker(kPracticeModeStateAddress, q_, 1);
    EXPECT_EQ(Holders().size(), 1u);
    EXPECT_EQ(loads_.size(), 2u);
}

// On the guest heap: the first hit loads the one
// set; later hits, and the frames the markers fade in, allocate nothing; the
// holder's end, with markers still showing under another task, gives the heap
// back as it was before the first hit.
TEST_F(HitMarkerTest, HitsAfterTheFirstAllocateNothingAndTheHoldersEndGivesTheHeapBack) {
    GuestPtr<TaskNode> dummyEvents = EventTask(), playerEvents = EventTask();
    const crt::HeapStats before = crt::GetHeapStats();
    framework::Scheduler()->current = dummyEvents;
    ShowPracticeHitMarker(kPracticeModeStateAddress, q_, 1);
    const uint64_t afterFirst = crt::HeapAllocationCount();
    EXPECT_GT(afterFirst, 0u) << "the holder's set";
    const GuestAddress set = Load32(s_->markerResources + 272);
    ASSERT_NE(set, 0u);
    constexpr int kHits = 12;
    for (int i = 1; i < kHits; ++i) {
        framework::Scheduler()->current = i % 2 == 0 ? dummyEvents : playerEvents;
        ShowPracticeHitMarker(kPracticeModeStateAddress, q_, i % 4);
        framework::RunTaskList(manager_);
    }
    EXPECT_EQ(crt::HeapAllocationCount(), afterFirst) << "no hit after the first allocates";
    EXPECT_EQ(Holders().size(), 1u);
    std::vector<GuestPtr<TaskNode>> showing = Markers();
    ASSERT_FALSE(showing.empty());
    for (GuestPtr<TaskNode> m : showing) EXPECT_EQ(Load32(m.Address() + 100), set);
    // The holder's tree ends (the dummy's task): the markers under the other
    // task no longer name the set and end at their next visit.
    framework::Scheduler()->current = root_;
    framework::FreeTaskTree(dummyEvents);
    EXPECT_TRUE(Holders().empty());
    EXPECT_EQ(s_->markerResources, 0u);
    for (GuestPtr<TaskNode> m : Markers()) {
        EXPECT_EQ(Load32(m.Address() + 100), 0u);
        EXPECT_EQ(m->command, framework::kTaskCommandEnd);
    }
    framework::RunTaskList(manager_);
    EXPECT_TRUE(Markers().empty());
    const crt::HeapStats after = crt::GetHeapStats();
    EXPECT_EQ(after.blocksInUse, before.blocksInUse) << "the set is given back";
    EXPECT_EQ(after.bytesInUse, before.bytesInUse);
    EXPECT_EQ(after.invalidFrees, before.invalidFrees);
    framework::FreeTaskTree(playerEvents);
}

// A flag word that names no running holder (the console's 1, a node that has
// ended or been handed out again, an address outside the pool or between its
// nodes) starts a holder of its own, so no marker reads a set from a stale node.
TEST_F(HitMarkerTest, AFlagWordNamingNoRunningHolderStartsOne) {
    GuestPtr<TaskNode> ended = EventTask();
    const GuestAddress endedAddress = ended.Address();
    framework::FreeTaskTree(ended);
    GuestPtr<TaskNode> other = EventTask();
    Store32(other.Address() + 272, 0x12345678);
    const struct {
        const char* what;
        GuestAddress word;
    } cases[] = {
        {"the console's 1", 1},
        {"an ended node", endedAddress},
        {"another task's node", other.Address()},
        {"outside the pool", block_},
        {"between two nodes", manager_->nodes.Address() + 8},
    };
    for (const auto& c : cases) {
        for (GuestPtr<TaskNode> n : Markers()) framework::FreeTaskTree(n);
        for (GuestPtr<TaskNode> n : Holders()) framework::FreeTaskTree(n);
        framework::Scheduler()->current = root_;
        s_->markerResources = c.word;
        loads_.clear();
        ShowPracticeHitMarker(kPracticeModeStateAddress, q_, 1);
        std::vector<GuestPtr<TaskNode>> holders = Holders();
        ASSERT_EQ(holders.size(), 1u) << c.what;
        EXPECT_EQ(s_->markerResources, holders[0].Address()) << c.what;
        EXPECT_EQ(loads_.size(), 1u) << c.what;
        std::vector<GuestPtr<TaskNode>> m = Markers();
        ASSERT_EQ(m.size(), 1u) << c.what;
        EXPECT_EQ(Load32(m[0].Address() + 100), Load32(holders[0].Address() + 272)) << c.what;
    }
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
