// The picture gallery through the task runner and its routines one by one:
// the slot layout and loads, the timed transitions, the ring of picture
// slots, the bounded searches, the thumbnail grid, the cursor and the grid
// phase's buttons.
#include <cmath>
#include <vector>

#include "game/frontend/hud/fight_hud.h"
#include "../../text/presentations/presentation_fixture.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/frontend/galleries/picture_gallery.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/text/screens/picture_sprite.h"
#include "game/text/screens/pulse_rect.h"
#include "runtime/function_table.h"
#include "support/host_allocations.h"
#include "support/log_capture.h"

using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using guest::testing::FakeRoutine;

namespace picture_gallery_testing {

long g_guestAllocations = 0;

// Installed as the game's allocation hook: counts, and hands out nothing.
GuestAddress CountingPictureAllocationHook(uint32_t, uint32_t) {
    ++g_guestAllocations;
    return 0;
}
GUEST_ROUTINE(CountingPictureAllocationHook);

// The neighbours' stand-in while allocations are counted: it records nothing.
void AnswerZero(guest::GuestContext& context, uint8_t*) {
    context.r3 = 0;
    context.f[1] = 0.0;
}
// Every member is a small file.
void AnswerSmallFile(guest::GuestContext& context, uint8_t*) { context.r3 = 64; }
// A load that starts (its handle written) and is still running.
void AnswerLoadStarted(guest::GuestContext& context, uint8_t*) {
    if (const GuestAddress handle = static_cast<GuestAddress>(context.r4_31[4])) Store64(handle, 1);
}

}  // namespace picture_gallery_testing

namespace {

class PictureGalleryTest : public game::text::testing::PresentationTest {
protected:
    struct Sprite {
        GuestAddress data;
        uint32_t size, texture;
        float x, y, width;
        uint32_t flags;
        GuestAddress node;
    };

    PictureGalleryTest() {
        table_ = Alloc(sizeof(PictureTable), 8);
        for (uint32_t g = 0; g < kPictureGroups; ++g)
            for (uint32_t k = 0; k < kPictureGroupCells; ++k)
                Set(g, k, static_cast<int32_t>(k), 500 + static_cast<int32_t>(k));
        PictureGalleryImageData& d = g_pictureGalleryImageData;
        d = PictureGalleryImageData{};
        d.pictureTable = table_;
        d.screenCentreX = 320.0f;
        d.screenCentreY = 240.0f;
        d.pictureDepth = 0.5f;
        d.startScale = 0.75f;
        d.screenWidth = 640.0f;
        d.screenHeight = 480.0f;
        d.fadeColour = 0.125f;
        d.speedStart = 9.0f;
        d.speedEnd = 13.0f;
        d.highlightLarge = 112.0f;
        d.highlightSmall = 84.0f;
        d.thumbLarge = 96.0f;
        d.thumbSmall = 72.0f;
        d.pitchLarge = 128.0f;
        d.pitchSmall = 100.0f;
        d.highlightScale = 1.25f;
        d.gap = 32.0f;
        d.gridCentreX = 330.0f;
        d.gridCentreY = 250.0f;
        d.fadeInStep = 0.25f;
        d.screenWidth = 640.0f;
        files_[kPictureGalleryBackgroundFile] = std::vector<uint8_t>(3000, 0x18);
        files_[394] = std::vector<uint8_t>(1000, 0x94);
        files_[395] = std::vector<uint8_t>(5000, 0x95);
        files_[396] = std::vector<uint8_t>(800, 0x96);
        for (int32_t k = 0; k < 45; ++k) files_[500 + k] = std::vector<uint8_t>(64, static_cast<uint8_t>(k));
        sprite_.Invokes([this](GuestAddress data, uint32_t size, uint32_t texture, GuestPtr<framework::Float4> p,
                               GuestPtr<text::PictureSize> s, GuestPtr<text::PictureSize>, uint32_t flags) {
            if (refuseSprites_) return GuestPtr<text::PictureSprite>(nullptr);
            const GuestPtr<framework::TaskNode> n = LooseNode();
            sprites_.push_back({data, size, texture, p->x, p->y, s->width, flags, n.Address()});
            return GuestPtr<text::PictureSprite>(n.Address());
        });
        fighter_ = Alloc(sizeof(fight::FighterRecord), 16);
        GuestPtr<fight::FighterRecord>(fighter_)->padNumber = 2;
        flow::GetGameState()->controllingPlayer = fighter_;
    }
    ~PictureGalleryTest() override { g_pictureGalleryImageData = PictureGalleryImageData{}; }

    void Set(uint32_t group, uint32_t k, int32_t thumbnail, int32_t file) {
        GuestPtr<PictureEntry> e(table_ + 360 * group + 8 * k);
        e->thumbnail = thumbnail;
        e->pictureFile = file;
    }
    void Repeat(uint32_t bits) { input::PadTime()->input.slots[2].repeat = bits; }
    void Pressed(uint32_t bits) { input::PadTime()->input.slots[2].pressed = bits; }

    GuestPtr<TaskNode> Spawn(uint32_t group) {
        const GuestAddress starts[3] = {GUEST_ADDRESS_OF(StartPictureGalleryGroup0),
                                        GUEST_ADDRESS_OF(StartPictureGalleryGroup1),
                                        GUEST_ADDRESS_OF(StartPictureGalleryGroup2)};
        node_ = framework::SpawnTask(nullptr, 0, 0, 0, starts[group], GUEST_ADDRESS_OF(UpdatePictureGallery),
                                     GUEST_ADDRESS_OF(EndPictureGallery));
        node_->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        return node_;
    }
    // Opens the gallery of a group as far as its grid, the fade-in running.
    void OpenToGrid(uint32_t group) {
        Spawn(group);
        for (int i = 0; i < 3 && G().phase != kPictureGalleryTransition; ++i) Frame();
        ASSERT_EQ(G().phase, kPictureGalleryTransition);
        ArriveAll();
        Frame();
        ASSERT_EQ(G().phase, kPictureGalleryGrid);
    }
    void FramesUntilIdle() {
        for (int i = 0; i < 40 && G().pending != 0u; ++i) Frame();
    }
    PictureGallery& G() const { return *PictureGalleryOf(node_); }
    GuestAddress ThumbnailNode(uint32_t k) const { return Load32(G().thumbnailNodes + 4 * k); }
    uint32_t Queued(int32_t file) const {
        uint32_t n = 0;
        for (const Load& l : loads_) n += l.file == file ? 1u : 0u;
        return n;
    }

    Address table_ = 0, fighter_ = 0;
    GuestPtr<TaskNode> node_;
    std::vector<Sprite> sprites_;
    bool refuseSprites_ = false;
    FakeRoutine<decltype(text::SpawnPictureSprite)> sprite_{&text::SpawnPictureSprite};
    FakeRoutine<decltype(text::SetUpPulseRect)> pulse_{&text::SetUpPulseRect};
    FakeRoutine<decltype(input::SetInputRepeatTiming)> timing_{&input::SetInputRepeatTiming};
    FakeRoutine<decltype(sound::PlaySoundEffect)> sound_{&sound::PlaySoundEffect};
    FakeRoutine<decltype(frontend::DrawInfoPanelText)> help_{&frontend::DrawInfoPanelText};
    FakeRoutine<decltype(render::DrawPolygonFloatColours)> band_{&render::DrawPolygonFloatColours};
    FakeRoutine<decltype(text::LookupText)> text_{&text::LookupText};
    FakeRoutine<decltype(framework::RequestFileLoadEnd)> cancel_{&framework::RequestFileLoadEnd};
    FakeRoutine<decltype(render::DrawScreenRectColour)> helpBar_{&render::DrawScreenRectColour};
};

// The gallery of group 0 with its first picture shown and no transition left.
class PictureViewerTest : public PictureGalleryTest {
protected:
    void OpenViewer() {
        OpenToGrid(0);
        ArriveAll();
        FramesUntilIdle();
        Pressed(0x0040);
        Frame();
        Pressed(0);
        ArriveAll();
        for (int i = 0; i < 80 && (G().phase != kPictureGalleryView || G().pending != 0u); ++i) Frame();
        ASSERT_EQ(G().phase, kPictureGalleryView);
        ASSERT_EQ(G().pending, 0u);
        ASSERT_NE(uint32_t{G().picture}, 0u);
        shown_ = G().picture;
    }
    void Press(uint32_t bits) {
        Pressed(bits);
        Frame();
        Pressed(0);
    }
    float Alpha(GuestAddress sprite) const {
        return LoadFloat(sprite + offsetof(text::PictureSprite, entry) + offsetof(render::SpriteEntry, colour) + 12);
    }
    void RunChange() {
        for (int i = 0; i < 8 && G().incoming != 0u; ++i) Frame();
    }
    GuestAddress shown_ = 0;
};

TEST_F(PictureViewerTest, PagingCrossFadesThroughTheRing) {
    struct Case {
        const char* what;
        uint32_t bits;
        int8_t current, slot;
    };
    for (const Case c : {Case{"next", 0x20000, 1, 1}, Case{"previous", 0x10000, 20, 2}, Case{"both", 0x30000, 0, 0}}) {
        SCOPED_TRACE(c.what);
        sprites_.clear();
        OpenViewer();
        const size_t sounds = sound_.calls().size();
        Press(c.bits);
        EXPECT_EQ(G().current, c.current);
        EXPECT_EQ(G().slot, c.slot);
        EXPECT_EQ(std::get<0>(sound_.calls().at(sounds)), 26);
        // The neighbouring slots were loaded when the viewer opened: the change starts at once.
        ASSERT_NE(uint32_t{G().incoming}, 0u);
        EXPECT_EQ(sprites_.back().data, uint32_t{G().slotBuffer[c.slot]});
        const GuestAddress incoming = G().incoming;
        EXPECT_EQ(Alpha(incoming), 0.25f);
        RunChange();
        EXPECT_EQ(uint32_t{G().picture}, incoming);
        EXPECT_EQ(Alpha(incoming), 1.0f);
        EXPECT_EQ(uint8_t{GuestPtr<TaskNode>(shown_)->state}, uint8_t{framework::kTaskStateFinish});
        EXPECT_EQ(G().viewFlags & 0xBu, 0u);
        node_->state = uint8_t{framework::kTaskStateFinish};
        Frame();
    }
}

TEST_F(PictureViewerTest, AChangeWaitsForItsSlotAndIgnoresBackMeanwhile) {
    OpenViewer();
    Press(0x20000);
    RunChange();
    // The picture after the new one went into slot 2 and has not arrived.
    ASSERT_EQ(G().slotLoaded[2], 0u);
    Press(0x20000);
    EXPECT_EQ(G().slot, 2);
    EXPECT_EQ(uint32_t{G().incoming}, 0u);
    EXPECT_NE(G().viewFlags & kViewChangeWaiting, 0u);
    Press(0x4000);
    EXPECT_EQ(G().pending, 0u);
    G().slotLoaded[2] = 1u;
    Frame();
    EXPECT_NE(uint32_t{G().incoming}, 0u);
    Press(0x4000);  // during the change: ignored
    EXPECT_EQ(G().pending, 0u);
    RunChange();
    Press(0x4000);
    EXPECT_EQ(G().pending, 1u);
    EXPECT_EQ(G().nextPhase, kPictureGalleryGrid);
    EXPECT_EQ(std::get<0>(sound_.calls().back()), 27);
    ArriveAll();
    for (int i = 0; i < 80 && (G().phase != kPictureGalleryGrid || G().pending != 0u); ++i) Frame();
    EXPECT_EQ(G().phase, kPictureGalleryGrid);
    EXPECT_EQ(uint32_t{G().picture}, 0u);
    const GuestPtr<render::SpriteEntry> e(ThumbnailNode(2) + offsetof(text::PictureSprite, entry));
    EXPECT_EQ(e->enabled, 1u);
}

TEST_F(PictureViewerTest, AFailedIncomingSpawnDropsTheChange) {
    OpenViewer();
    refuseSprites_ = true;
    Press(0x20000);
    EXPECT_EQ(uint32_t{G().incoming}, 0u);
    EXPECT_EQ(uint32_t{G().picture}, shown_);
    EXPECT_EQ(G().viewFlags & kViewChangeWaiting, 0u);
    Frame();
    EXPECT_EQ(uint32_t{G().picture}, shown_);
}

TEST_F(PictureViewerTest, TheHelpLineToggleObeysTheSwitch) {
    for (const uint32_t on : {0u, 1u}) {
        SCOPED_TRACE(on);
        frontend::HudLayout()->textEnable = on;
        sprites_.clear();
        OpenViewer();
        size_t bars = helpBar_.calls().size();
        Frame();
        EXPECT_EQ(helpBar_.calls().size(), bars + on);
        Press(0x0040);
        EXPECT_NE(G().viewFlags & kViewHelpHidden, 0u);
        bars = helpBar_.calls().size();
        Frame();
        EXPECT_EQ(helpBar_.calls().size(), bars);
        Press(0x0040);
        EXPECT_EQ(G().viewFlags & kViewHelpHidden, 0u);
        node_->state = uint8_t{framework::kTaskStateFinish};
        Frame();
    }
}

TEST_F(PictureGalleryTest, EachGroupOpensItsGridOverTheLaidOutArena) {
    struct Case {
        uint32_t group;
        int8_t rows, columns;
        int32_t setFile;
    };
    for (const Case c : {Case{0, 3, 7, 394}, Case{1, 5, 9, 395}, Case{2, 2, 6, 396}}) {
        SCOPED_TRACE(c.group);
        loads_.clear();
        sprites_.clear();
        OpenToGrid(c.group);
        EXPECT_EQ(G().rows, c.rows);
        EXPECT_EQ(G().columns, c.columns);
        EXPECT_EQ(G().cells, c.rows * c.columns);
        // Background at the base, the set after it, the slots after the largest set's region.
        EXPECT_EQ(uint32_t{G().base}, arena_);
        EXPECT_EQ(uint32_t{G().thumbnails}, arena_ + 4096);
        EXPECT_EQ(uint32_t{G().slotBuffer[0]}, arena_ + 4096 + 6144);
        EXPECT_EQ(uint32_t{G().slotBuffer[2]}, arena_ + 4096 + 6144 + 0x80000);
        EXPECT_EQ(uint32_t{G().thumbnailNodes}, arena_ + 4096 + 6144 + 0xC0000);
        EXPECT_EQ(Queued(18), 1u);
        EXPECT_EQ(Queued(c.setFile), 1u);
        EXPECT_EQ(Queued(500), 1u);  // the current picture into slot 0
        // Background, then one thumbnail per cell; the table's tail stays null.
        ASSERT_EQ(sprites_.size(), 1u + static_cast<size_t>(c.rows * c.columns));
        EXPECT_EQ(sprites_[0].flags, 7u);
        for (uint32_t k = 0; k < kPictureGroupCells; ++k)
            EXPECT_EQ(ThumbnailNode(k) != 0u, k < static_cast<uint32_t>(c.rows * c.columns)) << k;
        EXPECT_EQ(G().pending, 2u);
        FramesUntilIdle();
        EXPECT_EQ(G().pending, 0u);
        EXPECT_EQ(G().phase, kPictureGalleryGrid);
        node_->state = uint8_t{framework::kTaskStateFinish};
        Frame();
    }
    // Started with the start delay, ended with the end delay (interval 0: the default).
    ASSERT_GE(timing_.calls().size(), 2u);
    EXPECT_EQ(std::get<0>(timing_.calls().front()), 9.0f);
    EXPECT_EQ(std::get<0>(timing_.calls().back()), 13.0f);
    EXPECT_EQ(std::get<1>(timing_.calls().back()), 0.0f);
}

TEST_F(PictureGalleryTest, GridGeometryCentresTheCellsAndSkipsEmptyOnes) {
    struct Case {
        uint32_t group;
        float w;
        int32_t pitch;
    };
    for (const Case c : {Case{0, 96.0f, 128}, Case{1, 72.0f, 100}}) {
        SCOPED_TRACE(c.group);
        sprites_.clear();
        Set(c.group, 3, -1, 503);
        OpenToGrid(c.group);
        const PictureGallery& g = G();
        const float p = c.w + 32.0f;
        const float ox = 330.0f - std::fmaf(0.5f * static_cast<float>(g.columns), p, -320.0f);
        const float oy = 250.0f - std::fmaf(0.5f * static_cast<float>(g.rows), p, -240.0f);
        EXPECT_EQ(float{g.gridOriginX}, ox);
        EXPECT_EQ(float{g.gridOriginY}, oy);
        EXPECT_EQ(ThumbnailNode(3), 0u);
        // Sprite 1 is cell 0; cell 4 follows cell 2 (cell 3 is empty).
        EXPECT_EQ(sprites_[1].x, ox);
        EXPECT_EQ(sprites_[1].width, c.w);
        EXPECT_EQ(sprites_[1].flags, 1u);
        EXPECT_EQ(sprites_[4].texture, 4u);
        EXPECT_EQ(sprites_[4].x, static_cast<float>(4 * c.pitch) + ox);
        const int32_t cell = g.columns + 1;  // row 1, column 1
        EXPECT_EQ(sprites_[static_cast<size_t>(cell)].y, static_cast<float>(c.pitch) + oy);
        // Cell 0 highlighted, the others dimmed.
        const GuestPtr<render::SpriteEntry> e0(ThumbnailNode(0) + offsetof(text::PictureSprite, entry));
        const GuestPtr<render::SpriteEntry> e1(ThumbnailNode(1) + offsetof(text::PictureSprite, entry));
        EXPECT_EQ(LoadFloat(e0.Address() + offsetof(render::SpriteEntry, colour)), 1.0f);
        EXPECT_EQ(float{e0->widthB}, 1.25f);
        EXPECT_EQ(LoadFloat(e1.Address() + offsetof(render::SpriteEntry, colour) + 8), 0.5f);
        EXPECT_EQ(float{e1->heightB}, 1.0f);
        node_->state = uint8_t{framework::kTaskStateFinish};
        Frame();
    }
}

TEST_F(PictureGalleryTest, CursorMovesWrapAndSkipEmptyCells) {
    struct Case {
        const char* what;
        int32_t from;
        uint32_t repeat;
        int32_t to;
    };
    // Group 0: 3 rows of 7; cells 1 and 15 empty; row 2 column 3 (17) empty.
    Set(0, 1, -1, -1);
    Set(0, 15, -1, -1);
    Set(0, 17, -1, -1);
    const Case cases[] = {
        {"left wraps to the row's end", 7, 0x0800, 13},
        {"right wraps to the row's start", 13, 0x0400, 7},
        {"left skips the empty cell", 2, 0x0800, 0},
        {"right skips the empty cell", 0, 0x0400, 2},
        {"up wraps to the last row", 3, 0x2000, 10},
        {"down wraps to the first row", 16, 0x1000, 2},
        {"down skips the empty cell", 10, 0x1000, 3},
        {"left then up in one frame", 10, 0x0800 | 0x2000, 2},
        {"no bits: stays", 5, 0, 5},
    };
    const GuestPtr<TaskNode> node = LooseNode();
    PictureGalleryOf(node)->group = 0;
    PictureGalleryOf(node)->columns = 7;
    PictureGalleryOf(node)->cells = 21;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Repeat(c.repeat);
        EXPECT_EQ(MoveGridCursorWithPad(node, c.from, 21, 0), c.to);
    }
    // An empty start cell whose column has no other thumbnail: one pass, then it stays.
    Set(0, 10, -1, -1);
    Set(0, 3, -1, -1);
    Repeat(0x1000);
    EXPECT_EQ(MoveGridCursorWithPad(node, 17, 21, 0), 17);
    // Without a controlling player nothing moves.
    flow::GetGameState()->controllingPlayer = 0u;
    Repeat(0x0400);
    EXPECT_EQ(MoveGridCursorWithPad(node, 4, 21, 0), 4);
}

TEST_F(PictureGalleryTest, ViewableSearchesWrapSkipAndAreBounded) {
    const GuestPtr<TaskNode> node = LooseNode();
    PictureGallery& g = *PictureGalleryOf(node);
    g.group = 2;
    g.cells = 12;
    Set(2, 11, 11, -1);
    Set(2, 1, 1, -1);
    files_[505] = std::vector<uint8_t>(kPictureSlotBytes + 1, 0);  // too large for a slot
    EXPECT_EQ(NextViewablePicture(node, 10), 0);
    EXPECT_EQ(NextViewablePicture(node, 0), 2);
    EXPECT_EQ(PreviousViewablePicture(node, 2), 0);
    EXPECT_EQ(PreviousViewablePicture(node, 0), 10);
    EXPECT_EQ(NextViewablePicture(node, 4), 6);
    for (uint32_t k = 0; k < 12; ++k) Set(2, k, static_cast<int32_t>(k), -1);
    EXPECT_EQ(NextViewablePicture(node, 7), 7);
    EXPECT_EQ(PreviousViewablePicture(node, 7), 7);
}

TEST_F(PictureGalleryTest, MovingTheCursorLoadsIntoTheNextSlotCancellingARunningLoad) {
    OpenToGrid(0);
    FramesUntilIdle();
    const size_t before = loads_.size();
    Repeat(0x0400);
    Frame();
    Repeat(0);
    EXPECT_EQ(G().current, 1);
    EXPECT_EQ(G().slot, 1);
    ASSERT_EQ(loads_.size(), before + 1);
    EXPECT_EQ(loads_.back().file, 501);
    EXPECT_EQ(loads_.back().buffer, uint32_t{G().slotBuffer[1]});
    ASSERT_EQ(sound_.calls().size(), 1u);
    EXPECT_EQ(std::get<0>(sound_.calls()[0]), 25);
    // Slot 1's load never arrived: reusing the slot cancels it first.
    G().slot = 0;
    const uint64_t running = G().slotLoad[1];
    const size_t cancels = cancel_.calls().size();
    RequestPictureLoads(node_, 2);
    ASSERT_EQ(cancel_.calls().size(), cancels + 1);
    EXPECT_EQ(std::get<0>(cancel_.calls().back()), running);
    EXPECT_EQ(loads_.back().file, NextViewablePicture(node_, 1) + 500);
    // The previous picture goes into slot 2 (before 0).
    RequestPictureLoads(node_, 4);
    EXPECT_EQ(loads_.back().buffer, uint32_t{G().slotBuffer[2]});
    EXPECT_EQ(loads_.back().file, 500);  // cell 0, before cell 1
}

TEST_F(PictureGalleryTest, ATooLargePictureIsNeverRequestedAndCannotBeOpened) {
    guest::testing::LogCapture log("io");
    files_[500] = std::vector<uint8_t>(kPictureSlotBytes + 1, 0);
    OpenToGrid(0);
    FramesUntilIdle();
    EXPECT_EQ(Queued(500), 0u);
    Pressed(0x0040);
    Frame();
    Pressed(0);
    EXPECT_EQ(G().pending, 0u);
    EXPECT_TRUE(sound_.calls().empty());
    // Passing the cell again asks for it again and is not logged again.
    for (uint32_t bits : {0x0400u, 0x0800u, 0x0400u, 0x0800u}) {
        Repeat(bits);
        Frame();
    }
    Repeat(0);
    size_t logged = 0;
    for (const auto& line : log.CategoryLines()) logged += line.text.find("picture file 500") != std::string::npos;
    EXPECT_EQ(logged, 1u);
}

TEST_F(PictureGalleryTest, ATooLargeThumbnailSetIsNotLoadedAndTheGalleryOpensWithoutAGrid) {
    struct Case {
        const char* what;
        size_t bytes;
    };
    for (const Case c : {Case{"too large", 6000}, Case{"empty", 0}}) {
        SCOPED_TRACE(c.what);
        sprites_.clear();
        loads_.clear();
        Store8(kPictureGalleryExitFlagAddress, 0);
        files_[396] = std::vector<uint8_t>(c.bytes, 0);
        OpenToGrid(2);
        EXPECT_EQ(Queued(396), 0u);
        EXPECT_EQ(sprites_.size(), 1u);  // the background only
        EXPECT_EQ(uint32_t{G().thumbnails}, 0u);
        Pressed(0x4000);
        FramesUntilIdle();
        Frame();
        Pressed(0);
        EXPECT_EQ(IsPictureGalleryExitRequested(), 1u);
        node_->state = uint8_t{framework::kTaskStateFinish};
        Frame();
    }
}

TEST_F(PictureGalleryTest, AnEmptyBackgroundMemberShowsNoBackground) {
    files_[kPictureGalleryBackgroundFile].clear();
    OpenToGrid(0);
    EXPECT_EQ(uint32_t{G().background}, 0u);
    for (const Sprite& s : sprites_) EXPECT_NE(s.size, 0u);  // no sprite of the empty member
    EXPECT_FALSE(sprites_.empty());                          // the thumbnails
}

TEST_F(PictureGalleryTest, ConfirmAndBackInOneFrameAndInputIgnoredWhilePending) {
    OpenToGrid(0);
    // Pending after the opening: the pad is ignored.
    Pressed(0x0040 | 0x0020);
    Frame();
    EXPECT_EQ(IsPictureGalleryExitRequested(), 0u);
    EXPECT_TRUE(sound_.calls().empty());
    Pressed(0);
    FramesUntilIdle();
    Pressed(0x0040 | 0x0020);
    Frame();
    Pressed(0);
    EXPECT_EQ(G().nextPhase, kPictureGalleryView);
    EXPECT_EQ(G().pending, 1u);
    EXPECT_EQ(IsPictureGalleryExitRequested(), 1u);
    ASSERT_EQ(sound_.calls().size(), 2u);
    EXPECT_EQ(std::get<0>(sound_.calls()[0]), 26);
    EXPECT_EQ(std::get<0>(sound_.calls()[1]), 27);
    EXPECT_EQ(std::get<0>(fade_.calls().back()), 1);
    // The help line and the title band are drawn every grid frame.
    EXPECT_EQ(std::get<0>(help_.calls().back()), 0x0100007Au);
    EXPECT_EQ(std::get<0>(band_.calls().back()), 6);
}

TEST_F(PictureGalleryTest, TheTransitionWaitsForThePictureAndOpensTheViewer) {
    OpenToGrid(0);
    ArriveAll();
    FramesUntilIdle();
    Pressed(0x0040);
    Frame();
    Pressed(0);
    // The next and previous pictures were requested into slots 1 and 2; hold slot 0 back.
    G().slotLoaded[0] = 0u;
    for (int i = 0; i < 31; ++i) Frame();
    EXPECT_EQ(G().phase, kPictureGalleryTransition);
    // Held past 30 frames: back to the transition phase again, still waiting.
    for (int i = 0; i < 31; ++i) Frame();
    EXPECT_EQ(G().phase, kPictureGalleryTransition);
    EXPECT_EQ(G().pending, 1u);
    G().slotLoaded[0] = 1u;
    const size_t sprites = sprites_.size();
    Frame();
    EXPECT_EQ(G().phase, kPictureGalleryView);
    EXPECT_EQ(G().pending, 2u);
    ASSERT_EQ(sprites_.size(), sprites + 1);
    EXPECT_EQ(sprites_.back().data, uint32_t{G().slotBuffer[0]});
    EXPECT_EQ(sprites_.back().flags, 4u);
    EXPECT_EQ(sprites_.back().width, 480.0f);
    // Thumbnails are hidden, not ended, while viewing.
    const GuestPtr<render::SpriteEntry> e(ThumbnailNode(2) + offsetof(text::PictureSprite, entry));
    EXPECT_EQ(e->enabled, 0u);
    EXPECT_EQ(text::PulseRectOf(G().cursor)->visible, 0u);
}

TEST_F(PictureGalleryTest, AFrameOfAModeFadeDoesNothing) {
    OpenToGrid(1);
    const uint32_t timer = node_->word44;
    dim_.Returns(1u);
    Frame();
    EXPECT_EQ(uint32_t{node_->word44}, timer);
    EXPECT_EQ(G().pending, 2u);
}

TEST_F(PictureGalleryTest, SixHundredGridFramesOfEachGroupAllocateNothing) {
    using picture_gallery_testing::AnswerZero;
    for (uint32_t group = 0; group < kPictureGroups; ++group) {
        SCOPED_TRACE(group);
        OpenToGrid(group);
        ArriveAll();
        FramesUntilIdle();
        const GuestAddress swapped[] = {
            GUEST_ADDRESS_OF(render::DrawPolygonFloatColours),
            GUEST_ADDRESS_OF(text::LookupText),
            GUEST_ADDRESS_OF(frontend::DrawInfoPanelText),
            GUEST_ADDRESS_OF(sound::PlaySoundEffect),
            GUEST_ADDRESS_OF(framework::DimUpdate),
            GUEST_ADDRESS_OF(framework::SpawnCountedFileLoadTask),
            GUEST_ADDRESS_OF(framework::RequestFileLoadEnd),
            GUEST_ADDRESS_OF(platform::GetArchiveMemberSize),
        };
        guest::GuestRoutine previous[std::size(swapped)];
        for (size_t i = 0; i < std::size(swapped); ++i)
            previous[i] = zuk::runtime::ReplaceRoutine(
                swapped[i], i + 1 == std::size(swapped) ? &picture_gallery_testing::AnswerSmallFile
                            : i == 5                    ? &picture_gallery_testing::AnswerLoadStarted
                                                        : &AnswerZero);
        Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(picture_gallery_testing::CountingPictureAllocationHook));
        picture_gallery_testing::g_guestAllocations = 0;
        guest::testing::StartCountingHostAllocations();
        // The cursor moves now and then; the ring's loads are requested.
        for (int f = 0; f < 600; ++f) {
            Repeat(f % 9 == 0 ? 0x0400u : f % 14 == 0 ? 0x1000u : 0u);
            Frame();
        }
        Repeat(0);
        const long host = guest::testing::StopCountingHostAllocations();
        Store32(platform::kAllocationHook, 0);
        for (size_t i = 0; i < std::size(swapped); ++i) zuk::runtime::ReplaceRoutine(swapped[i], previous[i]);
        EXPECT_EQ(host, 0);
        EXPECT_EQ(picture_gallery_testing::g_guestAllocations, 0);
        EXPECT_EQ(G().phase, kPictureGalleryGrid);
        node_->state = uint8_t{framework::kTaskStateFinish};
        Frame();
        loads_.clear();
    }
}

}  // namespace
