// Unlock announcements and pop-ups through the task runner: the banner's
// timing in both styles, the remembered press, the hold at D + 9, the
// jingles, the slot's status step, the pop-ups' files, modes and the item
// model, and the pop-up that could not be created.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/buffer_slot.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/file_load_task.h"
#include "game/framework/framework_data.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/input/pad_state.h"
#include "game/platform/files/archive.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/unlock_gallery.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "game/sound/music.h"

namespace game::progress {
namespace {

using framework::TaskNode;
using guest::testing::FakeRoutine;
using A = GuestAddress;

class UnlockNoticeTest : public guest::testing::GuestTest {
protected:
    explicit UnlockNoticeTest(uint32_t nodes = 32) : nodeCount_(nodes) {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + nodes * sizeof(TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, nodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        UnlockNoticeImageData& k = g_unlockNoticeImageData;
        k = UnlockNoticeImageData{};
        k.startX = -500.0f, k.startY = 77.0f;
        k.slideInAmplitude = 300.0f, k.slideInStep = 0.1f;
        k.slideOutAmplitude = 400.0f, k.slideOutStep = 0.1f;
        k.promptX = 11.0f, k.promptY = 12.0f, k.promptFormat = PlaceString("prompt %x %s");
        k.rectX = 1.0f, k.rectY = 2.0f, k.rectZ = 0.5f, k.rectWidth = 600.0f, k.rectHeight = 90.0f;
        k.headerX = 3.0f, k.headerY = 4.0f, k.headerFormat = PlaceString("header %x %s");
        k.headerText = PlaceString("NEW!");
        k.anchorX = 500.0f, k.anchorY = 40.0f;
        k.messageX = 5.0f, k.messageY = 6.0f, k.messageFormat = PlaceString("message %x %s");
        k.spriteDescriptor = 0x1230u, k.pictureZ = 0.25f, k.pictureColour = 0x80808080u;
        k.restX = 640.0f, k.restY = 360.0f, k.galleryX = 700.0f, k.galleryY = 300.0f, k.slideInOffset = 400.0f;
        k.approachFraction = 0.5f, k.arriveDistance = 2.0f, k.pictureOutStep = 100.0f, k.pictureOutLimit = 250.0f;
        k.captionX = 7.0f, k.captionY = 8.0f, k.captionFormat = PlaceString("caption %x %s");
        k.itemScale = 2.0f, k.itemScaleFactor = 1.5f, k.itemBannerLimit = 50.0f;
        arena14_ = Alloc(1u << 16, 16);
        flow::GetNamedArena(kPopupArena)->base = arena14_;
        flow::GetNamedArena(kPopupArena)->capacity = 1 << 16;
        pad_ = Alloc(sizeof(input::PadInputRecord), 16);
        padSlot_.Returns(pad_);
        size_.Invokes([this](int32_t archive, int32_t member) -> uint32_t {
            return archive == kPopupArchive && member >= 296 ? pictureBytes_ : 0u;
        });
        load_.Invokes([this](int32_t, int32_t, int32_t entry, A buffer, A status, A, int32_t, uint32_t, int32_t,
                             int32_t, uint32_t) {
            reads_.push_back(entry);
            // The load task takes the record over: not finished yet.
            Store32(status + 8, 0);
            statusRecords_.push_back(status);
            (void)buffer;
        });
        texture_.Invokes([this](A, uint32_t) { return GuestPtr<render::TextureSetHolder>(Alloc(16, 16)); });
        for (int32_t s = 0; s < kSlotBytes; ++s) StatusTable()->slots[s] = 0;
        Store32(framework::kDisplayFlagsWord, 0);
    }
    ~UnlockNoticeTest() override { g_unlockNoticeImageData = UnlockNoticeImageData{}; }

    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        framework::Scheduler()->current = nullptr;  // calls between frames come from no task
    }
    GuestPtr<TaskNode> Node(uint32_t i) const {
        return GuestPtr<TaskNode>(manager_->nodes.Address() + i * sizeof(TaskNode));
    }
    // The live task whose update routine is `update`.
    GuestPtr<TaskNode> Find(GuestAddress update) const {
        for (uint32_t i = 0; i < nodeCount_; ++i)
            if (!framework::IsFreeTask(Node(i)) && uint32_t{Node(i)->wordB} == update) return Node(i);
        return GuestPtr<TaskNode>(nullptr);
    }
    GuestPtr<TaskNode> Announcement() const { return Find(GUEST_ADDRESS_OF(UnlockAnnouncementUpdate)); }
    // Lets every read queued so far finish with the whole file.
    void FinishReads() {
        for (A status : statusRecords_) {
            Store32(status + 8, 1);
            Store32(status + 12, pictureBytes_);
        }
    }
    void Press(bool on) { Store32(pad_ + offsetof(input::PadInputRecord, pressed), on ? 0x8000u : 0u); }
    // Frames until the announcement has ended (at most `limit`).
    int RunToEnd(int limit = 1000) {
        int n = 0;
        do {
            Frame();
            FinishReads();
            ++n;
        } while (IsUnlockAnnouncementRunning() != 0 && n < limit);
        return n;
    }

    GuestPtr<framework::TaskManager> manager_;
    uint32_t nodeCount_;
    A arena14_ = 0, pad_ = 0;
    uint32_t pictureBytes_ = 3000;
    std::vector<int32_t> reads_;
    std::vector<A> statusRecords_;
    FakeRoutine<decltype(framework::GetPlayerRecordSlot)> padSlot_{&framework::GetPlayerRecordSlot};
    FakeRoutine<decltype(platform::GetArchiveMemberSize)> size_{&platform::GetArchiveMemberSize};
    FakeRoutine<decltype(framework::SpawnFileLoadTask)> load_{&framework::SpawnFileLoadTask};
    FakeRoutine<decltype(render::LoadTextureSet)> texture_{&render::LoadTextureSet};
    FakeRoutine<decltype(render::ReleaseTextureSet)> release_{&render::ReleaseTextureSet};
    FakeRoutine<decltype(platform::OperatorDelete)> delete_{&platform::OperatorDelete};
    FakeRoutine<decltype(sound::PlayMusicTrack)> music_{&sound::PlayMusicTrack};
    FakeRoutine<decltype(render::DrawScreenRectAt)> rect_{&render::DrawScreenRectAt};
    FakeRoutine<decltype(fight::SetGlobalFloatPair)> anchor_{&fight::SetGlobalFloatPair};
    FakeRoutine<void(float, float, A, uint32_t, A)> print_{GUEST_ADDRESS_OF(render::DebugPrintAt)};
    FakeRoutine<float(float, float, A, uint32_t, A)> lines_{GUEST_ADDRESS_OF(text::DrawTextLinesAt)};
    FakeRoutine<decltype(fight::UpdateBufferSlotOwners)> model_{&fight::UpdateBufferSlotOwners};
    FakeRoutine<decltype(fight::GetEntryWord100)> ready_{&fight::GetEntryWord100};
    FakeRoutine<decltype(fight::ReleaseBufferSlot)> releaseSlot_{&fight::ReleaseBufferSlot};
};

TEST_F(UnlockNoticeTest, TheBannerKeepsItsTimeInBothStyles) {
    struct Case {
        int32_t style;
        int pressAt;   // the k at which the confirm button goes down (-1: never)
        int32_t endK;  // the k of the frame the task ends itself
    };
    const Case cases[] = {{1, -1, 240}, {0, 50, 160}, {0, 149, 160}};
    int headersBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "style " << c.style << " press " << c.pressAt);
        Press(false);
        StatusTable()->slots[40] = 1;
        StartUnlockAnnouncement(40, c.style);
        const GuestPtr<TaskNode> node = Announcement();
        ASSERT_TRUE(node);
        int32_t lastK = -1;
        float lastX = 0.0f;
        for (int f = 0; f < 1000 && !framework::IsFreeTask(node); ++f) {
            const int32_t k = static_cast<int32_t>(uint32_t{node->word44});
            Press(c.pressAt >= 0 && k >= c.pressAt && k <= c.pressAt + 1);
            Frame();
            FinishReads();
            if (framework::IsFreeTask(node)) break;
            lastK = static_cast<int32_t>(uint32_t{node->word44});
            lastX = AnnouncementOf(node)->bannerX;
            if (lastK > 10 && lastK < (c.style == 1 ? 229 : 149)) {
                EXPECT_EQ(lastX, 0.0f) << "k " << lastK;
            }
        }
        EXPECT_EQ(lastK, c.endK) << "the frame at D + 20 still runs, then the task ends";
        EXPECT_FLOAT_EQ(lastX, 400.0f * framework::AngleSin(9.0f * 0.1f)) << "the last step of the slide out";
        EXPECT_EQ(IsUnlockAnnouncementRunning(), 0);
        EXPECT_FALSE(Find(GUEST_ADDRESS_OF(MessagePopupUpdate))) << "the pop-up ended with its announcement";
        EXPECT_FALSE(Find(GUEST_ADDRESS_OF(PicturePopupUpdate)));
        // Style 1 shows no prompt and no header; style 0 its header every frame.
        int headers = 0;
        for (const auto& call : print_.calls())
            if (std::get<2>(call) == g_unlockNoticeImageData.headerFormat) ++headers;
        EXPECT_EQ(headers - headersBefore > 0, c.style == 0);
        headersBefore = headers;
    }
}

TEST_F(UnlockNoticeTest, AStandardBannerHoldsAtDPlus9UntilConfirmed) {
    Store32(framework::kDisplayFlagsWord, kDisplayFlagPrompt);
    StartUnlockAnnouncement(40, 0);
    const GuestPtr<TaskNode> node = Announcement();
    for (int f = 0; f < 400; ++f) {
        Frame();
        FinishReads();
    }
    EXPECT_EQ(uint32_t{node->word44}, 149u);
    EXPECT_EQ(IsUnlockAnnouncementRunning(), 1);
    // The prompt: text 0x07000092 at its place in white.
    ASSERT_GT(print_.callCount(), 0u);
    bool prompt = false;
    for (const auto& [x, y, format, colour, text] : print_.calls())
        if (format == g_unlockNoticeImageData.promptFormat) prompt = x == 11.0f && y == 12.0f && colour == 0xFFFFFFFFu;
    EXPECT_TRUE(prompt);
    Press(true);
    EXPECT_LT(RunToEnd(), 30);
    EXPECT_TRUE(framework::IsFreeTask(node));
}

TEST_F(UnlockNoticeTest, TheJingleFollowsTheSlotAndTheStatusStepsOnce) {
    const std::pair<int32_t, int32_t> tracks[] = {{40, 64}, {96, 62}, {97, 65}, {98, 63}};
    for (auto [slot, track] : tracks) {
        SCOPED_TRACE(slot);
        const size_t before = music_.callCount();
        StatusTable()->slots[slot] = 1;
        Press(true);
        StartUnlockAnnouncement(slot, 1);
        RunToEnd();
        ASSERT_EQ(music_.callCount(), before + 1);
        EXPECT_EQ(std::get<0>(music_.calls()[before]), track);
        EXPECT_EQ(StatusTable()->slots[slot], 2) << "pending becomes new";
    }
    StartUnlockAnnouncement(40, 1);
    RunToEnd();
    EXPECT_EQ(StatusTable()->slots[40], 3) << "new becomes seen";
}

TEST_F(UnlockNoticeTest, TheBannerDrawsItsRectangleAnchorAndMessage) {
    Store32(framework::kDisplayFlagsWord, framework::kDisplayFlagDimText);
    StartUnlockAnnouncement(40, 0);
    Frame();
    ASSERT_EQ(rect_.callCount(), 1u);
    const auto [x, y, z, w, h, colour, flag] = rect_.calls()[0];
    EXPECT_FLOAT_EQ(x, 300.0f * framework::AngleSin(-10.0f * 0.1f) + 1.0f)
        << "k 0 of the slide in, at the rectangle's offset";
    EXPECT_EQ(colour, 0xFFC0FFA0u);
    EXPECT_EQ(w, 600.0f);
    ASSERT_EQ(anchor_.callCount(), 1u);
    EXPECT_FLOAT_EQ(std::get<1>(anchor_.calls()[0]), 77.0f + 40.0f);
    EXPECT_FLOAT_EQ(float{UnlockNotices()->popupAnchor[1]}, 117.0f);
    ASSERT_EQ(lines_.callCount(), 1u);
    EXPECT_EQ(std::get<3>(lines_.calls()[0]), 0x00FFFFFFu) << "display flag 0x02 dims the message";
}

TEST_F(UnlockNoticeTest, PopupsReadTheSlotsPictureAndFollowTheirMode) {
    // Slot 12 reads file 308; a character slot reads 296 and shows slot 0.
    for (auto [slot, file, shown] : {std::tuple{12, 308, 12}, std::tuple{290, 296, 0}}) {
        SCOPED_TRACE(slot);
        reads_.clear();
        const GuestPtr<TaskNode> popup(ShowUnlockMessage(slot, kPopupAtRest, 0));
        ASSERT_TRUE(popup);
        EXPECT_EQ(Progress()->shownMessageSlot, shown);
        EXPECT_EQ(static_cast<uint32_t>(PopupOf(popup)->popupDestination), static_cast<uint32_t>(arena14_));
        Frame();
        ASSERT_EQ(reads_.size(), 1u);
        EXPECT_EQ(reads_[0], file);
        EXPECT_EQ(PopupOf(popup)->popupState, 1);
        Frame();
        EXPECT_EQ(PopupOf(popup)->popupState, 1) << "waits for its file";
        FinishReads();
        Frame();
        EXPECT_EQ(PopupOf(popup)->popupState, 2);
        const GuestPtr<TaskNode> picture = Find(GUEST_ADDRESS_OF(PicturePopupUpdate));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->parent.Address(), popup.Address());
        Frame();
        EXPECT_EQ(PopupOf(popup)->popupState, 3) << "then it counts up";
        const PictureElement& e = *GuestPtr<PictureElement>(picture.Address());
        EXPECT_EQ(float{e.entry.base[0]}, 640.0f);
        popup->command = framework::kTaskCommandEnd;
        const size_t released = release_.callCount();
        Frame();
        EXPECT_EQ(release_.callCount(), released + 1) << "the picture frees its textures with the pop-up";
        EXPECT_FALSE(Find(GUEST_ADDRESS_OF(PicturePopupUpdate)));
    }
}

TEST_F(UnlockNoticeTest, PopupModesPlaceAndMoveThePicture) {
    UnlockNotices()->popupAnchor[0] = 123.0f;
    UnlockNotices()->popupAnchor[1] = 45.0f;
    struct Case {
        int32_t mode;
        float x1;  // x after the first update of the picture
        int32_t modeAfter;
        bool caption;
        bool ends;
    };
    const Case cases[] = {
        {kPopupAtRest, 640.0f, kPopupAtRest, false, false},
        {kPopupFollowsBanner, 123.0f, kPopupFollowsBanner, false, false},
        {kPopupInGallery, 700.0f, kPopupInGallery, true, false},
        {kPopupSlideInLeft, 500.0f, kPopupSlideInLeft, true, false},
        {kPopupSlideInRight, 900.0f, kPopupSlideInRight, true, false},
        {kPopupSlideOutLeft, 600.0f, kPopupSlideOutLeft, true, false},
        {kPopupSlideOutRight, 800.0f, kPopupSlideOutRight, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const size_t linesBefore = lines_.callCount();
        const GuestPtr<TaskNode> popup(ShowUnlockMessage(12, c.mode, 0));
        Frame();
        FinishReads();
        Frame();  // the picture is spawned and runs once
        const GuestPtr<TaskNode> picture = Find(GUEST_ADDRESS_OF(PicturePopupUpdate));
        ASSERT_TRUE(picture);
        EXPECT_FLOAT_EQ(float{GuestPtr<PictureElement>(picture.Address())->entry.base[0]}, c.x1);
        EXPECT_EQ(lines_.callCount() > linesBefore, c.caption) << "the caption from mode 2 on";
        int frames = 0;
        while (!framework::IsFreeTask(popup) && frames < 40) {
            Frame();
            ++frames;
        }
        if (c.mode == kPopupSlideInLeft || c.mode == kPopupSlideInRight) {
            EXPECT_EQ(PopupOf(popup)->popupMode, kPopupInGallery) << "arrived at the centre";
        }
        const bool out = c.mode == kPopupSlideOutLeft || c.mode == kPopupSlideOutRight;
        EXPECT_EQ(framework::IsFreeTask(popup), out) << "sliding out ends the pop-up past its limit";
        if (!out) {
            popup->command = framework::kTaskCommandEnd;
            Frame();
        }
    }
}

TEST_F(UnlockNoticeTest, AnItemPopupWaitsForItsModel) {
    model_.Returns(0x20F00000u);
    ready_.Returns(0);
    StatusTable()->slots[96] = 1;
    StartUnlockAnnouncement(96, 0);
    const GuestPtr<TaskNode> node = Announcement();
    for (int f = 0; f < 20; ++f) Frame();
    ASSERT_EQ(model_.callCount(), 1u);
    EXPECT_EQ(std::get<2>(model_.calls()[0]), 0);
    EXPECT_EQ(std::get<3>(model_.calls()[0]), 10) << "slot 96's item";
    EXPECT_EQ(uint32_t{node->word44}, 0u) << "the banner waits while the model is not ready";
    EXPECT_EQ(releaseSlot_.callCount(), 0u);
    ready_.Returns(1);
    Frame();
    Frame();
    EXPECT_GT(uint32_t{node->word44}, 0u);
    const GuestPtr<TaskNode> popup(GuestAddress{AnnouncementOf(node)->messagePopup});
    EXPECT_FLOAT_EQ(float{PopupOf(popup)->scale}, 3.0f) << "the model's scale times the factor";
    EXPECT_EQ(releaseSlot_.callCount(), 0u) << "the banner was not past its limit";
}

class UnlockNoticeFullPoolTest : public UnlockNoticeTest {
protected:
    UnlockNoticeFullPoolTest() : UnlockNoticeTest(4) {}
};

TEST_F(UnlockNoticeFullPoolTest, ABannerWithoutItsPopupStillRunsToItsEnd) {
    // Three nodes taken: the announcement gets the last one, its pop-up none.
    for (int i = 0; i < 3; ++i) framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    StartUnlockAnnouncement(40, 1);
    const GuestPtr<TaskNode> node = Announcement();
    ASSERT_TRUE(node);
    Frame();
    EXPECT_EQ(GuestAddress{AnnouncementOf(node)->messagePopup}, 0u);
    EXPECT_LT(RunToEnd(), 300) << "a missing pop-up counts as started";
    EXPECT_TRUE(framework::IsFreeTask(node));
}

TEST_F(UnlockNoticeTest, APictureThatDoesNotFitArena14IsNotReadAndThePopupGoesOn) {
    pictureBytes_ = 1u << 20;
    const GuestPtr<TaskNode> popup(ShowUnlockMessage(12, kPopupAtRest, 0));
    Frame();
    Frame();
    EXPECT_TRUE(reads_.empty());
    EXPECT_EQ(PopupOf(popup)->popupState, 2) << "shows nothing, but counts as started";
    EXPECT_FALSE(Find(GUEST_ADDRESS_OF(PicturePopupUpdate)));
    EXPECT_EQ(texture_.callCount(), 0u);
}

// The unlock gallery with its real pop-ups: the first page slides in and
// comes to rest, a page forward slides it out to its end while the next one
// slides in, and closing slides the shown one out and ends the gallery with
// its pop-ups.
TEST_F(UnlockNoticeTest, TheUnlockGallerysPopupsSlideInOutAndEnd) {
    const A pictures = Alloc(2 * kUnlockGalleryHalfBytes, 16);
    flow::GetNamedArena(kPopupArena)->base = pictures;
    flow::GetNamedArena(kPopupArena)->capacity = static_cast<int32_t>(2 * kUnlockGalleryHalfBytes);
    g_unlockGalleryImageData = UnlockGalleryImageData{};
    g_unlockGalleryImageData.rate = 0.5f;
    g_unlockGalleryImageData.epsilon = 0.01f;
    FakeRoutine<void(uint32_t, uint32_t, uint32_t, uint32_t)> help(&frontend::DrawInfoPanelText);
    FakeRoutine<void(float, float, A)> printText(&render::DebugPrintAtText);
    FakeRoutine<void(int32_t)> closeSound(&flow::PlayMenuSoundB), pageSound(&flow::PlayMenuSoundC);
    FakeRoutine<void()> sceneKind(&flow::SetSceneKind6);
    FakeRoutine<void(float, float, int32_t, int32_t)> volume(&sound::SetMusicVolume);
    StatusTable()->slots[12] = 2;
    StatusTable()->slots[40] = 2;
    const A done = Alloc(4, 4);
    const GuestPtr<TaskNode> hub = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
    StartUnlockGallery(hub.Address(), 0, 0, 0, pad_, done, 0);
    const GuestPtr<TaskNode> gallery = Find(GUEST_ADDRESS_OF(UnlockGalleryUpdate));
    ASSERT_TRUE(gallery);
    const UnlockGallery& g = *UnlockGalleryOf(gallery);
    auto run = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            Frame();
            FinishReads();
        }
    };
    run(2);
    const GuestPtr<TaskNode> first(GuestAddress{g.galleryPopup});
    ASSERT_TRUE(first);
    EXPECT_EQ(int32_t{PopupOf(first)->popupSlot}, 12);
    for (int f = 0; f < 60 && PopupOf(first)->popupMode != kPopupInGallery; ++f) run(1);
    ASSERT_EQ(int32_t{PopupOf(first)->popupMode}, kPopupInGallery);
    Store32(pad_ + offsetof(input::PadInputRecord, held), 0x400);
    run(1);
    Store32(pad_ + offsetof(input::PadInputRecord, held), 0);
    const GuestPtr<TaskNode> second(GuestAddress{g.galleryPopup});
    ASSERT_NE(second.Address(), first.Address());
    EXPECT_EQ(int32_t{PopupOf(second)->popupSlot}, 40);
    EXPECT_EQ(int32_t{PopupOf(first)->popupMode}, kPopupSlideOutLeft);
    for (int f = 0; f < 60 && !framework::IsFreeTask(first); ++f) run(1);
    EXPECT_TRUE(framework::IsFreeTask(first)) << "the old page slid out and ended";
    for (int f = 0; f < 60 && PopupOf(second)->popupMode != kPopupInGallery; ++f) run(1);
    Store32(pad_ + offsetof(input::PadInputRecord, pressed), 0x4000);
    run(1);
    Store32(pad_ + offsetof(input::PadInputRecord, pressed), 0);
    EXPECT_EQ(int32_t{PopupOf(second)->popupMode}, kPopupSlideOutRight);
    for (int f = 0; f < 60 && Load32(done) == 0; ++f) run(1);
    EXPECT_EQ(Load32(done), 1u);
    run(2);
    EXPECT_TRUE(framework::IsFreeTask(gallery));
    EXPECT_FALSE(Find(GUEST_ADDRESS_OF(MessagePopupUpdate)));
    EXPECT_FALSE(Find(GUEST_ADDRESS_OF(PicturePopupUpdate)));
    g_unlockGalleryImageData = UnlockGalleryImageData{};
}

}  // namespace
}  // namespace game::progress
