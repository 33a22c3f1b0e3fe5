// The unlock gallery through the task runner: its start under the hub, the
// first page shown without input, paging both ways with the pop-ups' modes,
// a page request while sliding, the fade in before back is taken, the fade
// out and the done word, the arrows' flag, and the texture set's end.
#include <gtest/gtest.h>

#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/records/records_screens.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/progress/system_jobs.h"
#include "game/progress/unlocks/unlock_gallery.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "runtime/function_table.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/host_allocations.h"
#include "game/sound/music.h"

namespace game::progress {
namespace unlock_gallery_testing {

long g_guestAllocations = 0;

// Installed as the game's allocation hook: counts, and hands out nothing.
GuestAddress CountingUnlockGalleryAllocationHook(uint32_t, uint32_t) {
    ++g_guestAllocations;
    return 0;
}
GUEST_ROUTINE(CountingUnlockGalleryAllocationHook);

// The neighbours' stand-in while allocations are counted: it records nothing.
void AnswerZero(guest::GuestContext& context, uint8_t*) {
    context.r3 = 0;
    context.f[1] = 0.0;
}

}  // namespace unlock_gallery_testing

namespace {

using framework::TaskNode;
using guest::testing::FakeRoutine;
using A = GuestAddress;

class UnlockGalleryTest : public guest::testing::GuestTest {
protected:
    static constexpr uint32_t kNodes = 16;

    UnlockGalleryTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, kNodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        UnlockGalleryImageData& k = g_unlockGalleryImageData;
        k = UnlockGalleryImageData{};
        k.rate = 0.5f;
        k.epsilon = 0.01f;
        k.musicFadeFrom = 0.8f;
        k.musicFadeTo = 0.1f;
        k.arrowPositions[0][0] = 30.0f, k.arrowPositions[1][0] = 70.0f;
        k.arrowPositions[0][1] = k.arrowPositions[1][1] = 40.0f;
        arena5_ = Alloc(0x1000, 16);
        flow::GetNamedArena(5)->base = arena5_;
        flow::GetNamedArena(5)->capacity = 0x1000;
        arena14_ = Alloc(2 * kUnlockGalleryHalfBytes, 16);
        flow::GetNamedArena(kUnlockGalleryPictureArena)->base = arena14_;
        flow::GetNamedArena(kUnlockGalleryPictureArena)->capacity = static_cast<int32_t>(2 * kUnlockGalleryHalfBytes);
        for (int32_t s = 0; s < kSlotBytes; ++s) StatusTable()->slots[s] = 0;
        Store32(framework::kDisplayFlagsWord, 0);
        Store8(kInvitationAcceptedAddress, 0);
        pad_ = Alloc(sizeof(input::PadInputRecord), 16);
        done_ = Alloc(4, 4);
        hub_ = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        texture_.Invokes([this](A data, uint32_t size) {
            sets_.push_back({data, size});
            return GuestPtr<render::TextureSetHolder>(Alloc(16, 16));
        });
        popup_.Invokes([this](int32_t slot, int32_t mode, A destination) -> A {
            const GuestPtr<TaskNode> n = framework::SpawnTaskUnderCurrent(0, 10, 0, 0, 0, 0);
            popups_.push_back({slot, mode, destination, n.Address()});
            if (n) PopupOf(n)->popupMode = mode;
            return n.Address();
        });
    }
    ~UnlockGalleryTest() override { g_unlockGalleryImageData = UnlockGalleryImageData{}; }

    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        framework::Scheduler()->current = nullptr;
    }
    void Unlock(std::initializer_list<int32_t> slots) {
        for (int32_t s : slots) StatusTable()->slots[s] = 2;
    }
    void Start(A textureData) {
        StartUnlockGallery(hub_.Address(), 3, 0x1234, 0x40, pad_, done_, textureData);
        for (uint32_t i = 0; i < kNodes; ++i) {
            const GuestPtr<TaskNode> n(manager_->nodes.Address() + i * sizeof(TaskNode));
            if (!framework::IsFreeTask(n) && uint32_t{n->wordB} == GUEST_ADDRESS_OF(UnlockGalleryUpdate)) node_ = n;
        }
    }
    void Held(uint32_t bits) { Store32(pad_ + offsetof(input::PadInputRecord, held), bits); }
    void Pressed(uint32_t bits) { Store32(pad_ + offsetof(input::PadInputRecord, pressed), bits); }
    // Frames until the fade has come within the epsilon of 1.0.
    void OpenFully() {
        for (int i = 0; i < 20 && std::fabs(1.0f - float{G().galleryFade}) >= 0.01f; ++i) Frame();
    }
    void Rest(A popup) { PopupOf(GuestPtr<TaskNode>(popup))->popupMode = kPopupInGallery; }
    int32_t Mode(A popup) const { return PopupOf(GuestPtr<TaskNode>(popup))->popupMode; }
    UnlockGallery& G() const { return *UnlockGalleryOf(node_); }

    struct Set {
        A data;
        uint32_t size;
    };
    struct Popup {
        int32_t slot, mode;
        A destination, node;
    };
    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TaskNode> hub_, node_;
    A arena5_ = 0, arena14_ = 0, pad_ = 0, done_ = 0;
    std::vector<Set> sets_;
    std::vector<Popup> popups_;
    FakeRoutine<decltype(render::LoadTextureSet)> texture_{&render::LoadTextureSet};
    FakeRoutine<decltype(render::ReleaseTextureSet)> release_{&render::ReleaseTextureSet};
    FakeRoutine<decltype(platform::OperatorDelete)> delete_{&platform::OperatorDelete};
    FakeRoutine<decltype(ShowUnlockMessage)> popup_{&ShowUnlockMessage};
    FakeRoutine<decltype(sound::PlayMusicTrack)> music_{&sound::PlayMusicTrack};
    FakeRoutine<decltype(sound::SetMusicVolume)> volume_{&sound::SetMusicVolume};
    FakeRoutine<decltype(flow::PlayMenuSoundB)> closeSound_{&flow::PlayMenuSoundB};
    FakeRoutine<decltype(flow::PlayMenuSoundC)> pageSound_{&flow::PlayMenuSoundC};
    FakeRoutine<decltype(flow::SetSceneKind6)> sceneKind_{&flow::SetSceneKind6};
    FakeRoutine<decltype(text::LookupText)> text_{&text::LookupText};
    FakeRoutine<decltype(text::DrawTextLinesAt)> lines_{&text::DrawTextLinesAt};
    FakeRoutine<decltype(render::DebugPrintAtText)> print_{&render::DebugPrintAtText};
    FakeRoutine<decltype(frontend::DrawInfoPanelText)> help_{&frontend::DrawInfoPanelText};
};

TEST_F(UnlockGalleryTest, StartSpawnsUnderTheHubWithTheHubsWords) {
    Unlock({5});
    Start(arena5_ + 0x100);
    ASSERT_TRUE(node_);
    EXPECT_EQ(node_->parent, hub_);
    EXPECT_EQ(uint16_t{node_->flags}, 0x80u);
    EXPECT_EQ(int16_t{node_->priority}, 3);
    EXPECT_EQ(uint32_t{G().galleryDoneFlag}, done_);
    EXPECT_EQ(uint32_t{G().galleryInput}, pad_);
    // The data is read no further than arena 5's end.
    ASSERT_EQ(sets_.size(), 1u);
    EXPECT_EQ(sets_[0].data, arena5_ + 0x100);
    EXPECT_EQ(sets_[0].size, 0x1000u - 0x100u);
    EXPECT_EQ(sceneKind_.callCount(), 1u);
    Frame();
    EXPECT_EQ(int32_t{G().gallerySlot}, 5);
    EXPECT_EQ(int32_t{G().galleryShownSlot}, 5);  // shown on the first frame without input
    // The arrows: arrow sprites of orientations 3 and 2 on the gallery's
    // textures, at their image positions, hidden at first.
    for (int i = 0; i < 2; ++i) {
        const GuestAddress arrow = G().galleryArrows[i];
        ASSERT_NE(arrow, 0u) << i;
        EXPECT_EQ(GuestPtr<TaskNode>(arrow)->parent, node_) << i;
        EXPECT_EQ(Load32(arrow + 100), uint32_t{G().galleryTextures}) << i;
        EXPECT_EQ(Load8(arrow + 104), 7u) << i;
        EXPECT_EQ(LoadFloat(arrow + 112 + 60), i == 0 ? -213.0f : -212.0f) << "orientation 3, then 2";
        EXPECT_EQ(LoadFloat(arrow + 112), i == 0 ? 30.0f : 70.0f) << i;
        EXPECT_EQ(LoadFloat(arrow + 112 + 4), 40.0f) << i;
        EXPECT_EQ(Load8(arrow + 112 + 76), 0u) << "hidden";
    }
    EXPECT_EQ(std::get<0>(music_.calls().at(0)), 60);
}

// The hub hands over its resident data, which lies in the arena its own
// memory layout gives its block (arena 0 there): any named arena that holds
// the data bounds its read, and data that no arena holds builds nothing.
TEST_F(UnlockGalleryTest, TextureDataIsBoundedByTheArenaThatHoldsIt) {
    const A arena0 = Alloc(0x2000, 16);
    flow::GetNamedArena(0)->base = arena0;
    flow::GetNamedArena(0)->capacity = 0x2000;
    const A elsewhere = Alloc(0x100, 16);
    const struct {
        const char* what;
        A data;
        bool built;
        uint32_t size;
    } cases[] = {
        {"the hub's block in arena 0", arena0 + 0x800, true, 0x1800},
        {"the picture area, arena 14", arena14_ + 0x10, true, 2 * kUnlockGalleryHalfBytes - 0x10},
        {"no arena", elsewhere, false, 0},
        {"no data", 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sets_.clear();
        popups_.clear();
        node_ = GuestPtr<TaskNode>();
        Unlock({5});
        Start(c.data);
        ASSERT_TRUE(node_);
        ASSERT_EQ(sets_.size(), c.built ? 1u : 0u);
        if (c.built) {
            EXPECT_EQ(sets_[0].data, c.data);
            EXPECT_EQ(sets_[0].size, c.size);
        }
        Frame();
        EXPECT_EQ(uint32_t{G().galleryArrows[0]} != 0u, c.built);
        EXPECT_EQ(uint32_t{G().galleryArrows[1]} != 0u, c.built);
        EXPECT_EQ(popups_.size(), 1u);  // the pages show either way
        node_->command = framework::kTaskCommandEnd;
        Frame();
    }
}

TEST_F(UnlockGalleryTest, NoEntryShowsItsTextAndBackStillCloses) {
    Start(arena5_);
    Held(0x400);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(popups_.empty());
    EXPECT_GE(lines_.callCount(), 3u);
    EXPECT_EQ(std::get<0>(text_.calls().at(0)), 0x05000033u);
    OpenFully();
    Pressed(0x4000);
    Frame();
    Pressed(0);
    EXPECT_EQ(uint32_t{G().galleryClosing}, 1u);
    EXPECT_EQ(closeSound_.callCount(), 1u);
    for (int i = 0; i < 20 && Load32(done_) == 0; ++i) Frame();
    EXPECT_EQ(Load32(done_), 1u);
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(node_));
    EXPECT_EQ(volume_.callCount(), 1u);
    EXPECT_EQ(std::get<2>(volume_.calls()[0]), 30);
    // Its textures were released before the holder was freed.
    EXPECT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(delete_.callCount(), 1u);
}

TEST_F(UnlockGalleryTest, OneEntryPagesOntoItselfAndShowsNoArrows) {
    Unlock({12});
    Store32(framework::kDisplayFlagsWord, kDisplayFlagGalleryArrows);
    Start(arena5_);
    Frame();
    ASSERT_EQ(popups_.size(), 1u);
    EXPECT_EQ(popups_[0].slot, 12);
    EXPECT_EQ(popups_[0].mode, 1);
    EXPECT_EQ(popups_[0].destination, arena14_ + kUnlockGalleryHalfBytes);
    EXPECT_EQ(Mode(popups_[0].node), kPopupSlideInLeft);
    Rest(popups_[0].node);
    Held(0x400);
    Frame();
    Held(0x800);
    Frame();
    EXPECT_EQ(popups_.size(), 1u);
    EXPECT_EQ(G().galleryArrowsShown, 0);
    EXPECT_EQ(pageSound_.callCount(), 1u);
}

TEST_F(UnlockGalleryTest, PagingWrapsAndSlidesBothWays) {
    Unlock({3, 70});
    Start(arena5_);
    Frame();
    ASSERT_EQ(popups_.size(), 1u);
    EXPECT_EQ(popups_[0].slot, 3);
    EXPECT_EQ(G().galleryArrowsShown, 0);  // display flag 0x20 off
    Store32(framework::kDisplayFlagsWord, kDisplayFlagGalleryArrows);
    struct Case {
        const char* what;
        uint32_t held;
        int32_t slot, oldMode, newMode;
        A half;
    };
    const Case cases[] = {
        {"forward", 0x400, 70, kPopupSlideOutLeft, kPopupSlideInLeft, 0},
        {"forward wraps from 70", 0x400, 3, kPopupSlideOutLeft, kPopupSlideInLeft, kUnlockGalleryHalfBytes},
        {"back wraps from 3", 0x800, 70, kPopupSlideOutRight, kPopupSlideInRight, 0},
        {"both: forward wins", 0xC00, 3, kPopupSlideOutLeft, kPopupSlideInLeft, kUnlockGalleryHalfBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Popup old = popups_.back();
        Rest(old.node);
        Held(c.held);
        Frame();
        Held(0);
        ASSERT_EQ(popups_.size() >= 2, true);
        const Popup& shown = popups_.back();
        EXPECT_EQ(shown.slot, c.slot);
        EXPECT_EQ(shown.destination, arena14_ + c.half);
        EXPECT_EQ(Mode(old.node), c.oldMode);
        EXPECT_EQ(Mode(shown.node), c.newMode);
        EXPECT_EQ(uint32_t{G().galleryPopup}, shown.node);
        EXPECT_EQ(G().galleryArrowsShown, 1);
    }
}

TEST_F(UnlockGalleryTest, APageRequestWhileSlidingIsIgnored) {
    Unlock({3, 70});
    Start(arena5_);
    Frame();
    Held(0x400);
    for (int i = 0; i < 3; ++i) Frame();  // the pop-up is still sliding in (mode 3)
    EXPECT_EQ(popups_.size(), 1u);
    EXPECT_EQ(int32_t{G().gallerySlot}, 3);
}

TEST_F(UnlockGalleryTest, BackIsIgnoredUntilTheFadeIsComplete) {
    Unlock({3});
    Start(arena5_);
    Pressed(0x0020);
    Frame();
    Frame();
    EXPECT_EQ(uint32_t{G().galleryClosing}, 0u);
    OpenFully();
    Frame();
    EXPECT_EQ(uint32_t{G().galleryClosing}, 1u);
    // The shown pop-up slides out; no new page comes while closing.
    EXPECT_EQ(Mode(popups_.back().node), kPopupSlideOutRight);
    EXPECT_EQ(Load32(done_), 0u);
}

TEST_F(UnlockGalleryTest, TheCloseByteClosesToo) {
    Unlock({3});
    Start(arena5_);
    OpenFully();
    Store8(kInvitationAcceptedAddress, 1);
    Frame();
    EXPECT_EQ(uint32_t{G().galleryClosing}, 1u);
}

TEST_F(UnlockGalleryTest, WithoutAnInputRecordTheDefaultOneIsRead) {
    Unlock({3, 70});
    const A fallback = Alloc(sizeof(input::PadInputRecord), 16);
    FakeRoutine<decltype(framework::GetPlayerRecordSlot)> slot(&framework::GetPlayerRecordSlot);
    slot.Returns(fallback);
    StartUnlockGallery(hub_.Address(), 0, 0, 0, 0, 0, arena5_);
    node_ = hub_->next;
    ASSERT_EQ(uint32_t{node_->wordB}, GUEST_ADDRESS_OF(UnlockGalleryUpdate));
    Frame();
    Rest(popups_.back().node);
    Store32(fallback, 0x400);
    Frame();
    EXPECT_EQ(popups_.back().slot, 70);
    EXPECT_GE(slot.callCount(), 2u);
}

TEST_F(UnlockGalleryTest, AGalleryThatCannotStartReportsItselfClosed) {
    while (framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0)) {}
    StartUnlockGallery(hub_.Address(), 0, 0, 0, pad_, done_, arena5_);
    EXPECT_EQ(Load32(done_), 1u);
    EXPECT_TRUE(sets_.empty());
}

TEST_F(UnlockGalleryTest, SixHundredFramesAtRestAllocateNothing) {
    Unlock({3, 70});
    Store32(framework::kDisplayFlagsWord, kDisplayFlagGalleryArrows);
    Start(arena5_);
    Frame();
    Rest(popups_.back().node);
    OpenFully();
    const GuestAddress swapped[] = {GUEST_ADDRESS_OF(text::LookupText), GUEST_ADDRESS_OF(render::DebugPrintAtText),
                                    GUEST_ADDRESS_OF(frontend::DrawInfoPanelText)};
    guest::GuestRoutine previous[std::size(swapped)];
    for (size_t i = 0; i < std::size(swapped); ++i)
        previous[i] = zuk::runtime::ReplaceRoutine(swapped[i], &unlock_gallery_testing::AnswerZero);
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(unlock_gallery_testing::CountingUnlockGalleryAllocationHook));
    unlock_gallery_testing::g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int f = 0; f < 600; ++f) Frame();
    const long host = guest::testing::StopCountingHostAllocations();
    Store32(platform::kAllocationHook, 0);
    for (size_t i = 0; i < std::size(swapped); ++i) zuk::runtime::ReplaceRoutine(swapped[i], previous[i]);
    EXPECT_EQ(host, 0);
    EXPECT_EQ(unlock_gallery_testing::g_guestAllocations, 0);
    EXPECT_EQ(popups_.size(), 1u);
    EXPECT_EQ(G().galleryArrowsShown, 1);
}

}  // namespace
}  // namespace game::progress
