// The item gallery through the task runner: the layout and loads, the list
// of available characters, the rows, the list phase's buttons and scrolling,
// the timed hand-over to the item view, the view's stepping, caption
// scrolling and way back, and the exit flag.
#include <string>
#include <vector>

#include "../../text/presentations/presentation_fixture.h"
#include "game/fight/records/buffer_slot.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/screen_text.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/immediate_draw.h"
#include "game/frontend/galleries/item_gallery.h"
#include "game/frontend/galleries/text_page.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/progress/slot_maps.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/screens/picture_sprite.h"
#include "game/text/screens/pulse_rect.h"
#include "runtime/function_table.h"
#include "support/host_allocations.h"

using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using guest::testing::FakeRoutine;

namespace item_gallery_testing {

long g_guestAllocations = 0;
GuestAddress g_steadyDisplay = 0;

// Installed as the game's allocation hook: counts, and hands out nothing.
GuestAddress CountingGalleryAllocationHook(uint32_t, uint32_t) {
    ++g_guestAllocations;
    return 0;
}
GUEST_ROUTINE(CountingGalleryAllocationHook);

// The neighbours' stand-ins while allocations are counted: they record
// nothing (a fake's record of calls grows).
void AnswerZero(guest::GuestContext& context, uint8_t*) {
    context.r3 = 0;
    context.f[1] = 0.0;
}
void AnswerOne(guest::GuestContext& context, uint8_t*) { context.r3 = 1; }
void AnswerDisplay(guest::GuestContext& context, uint8_t*) { context.r3 = g_steadyDisplay; }

}  // namespace item_gallery_testing

namespace {

constexpr uint32_t kUp = 0x2000, kDown = 0x1000, kPrev = 0x0800, kNext = 0x0400;
constexpr uint32_t kConfirm = 0x0040, kBack = 0x0020;

class ItemGalleryTest : public game::text::testing::PresentationTest {
protected:
    static constexpr uint32_t kBigArena = 0x300000;

    ItemGalleryTest() {
        const GuestAddress arena = Alloc(kBigArena, 16);
        GuestPtr<framework::NamedArena> a = flow::GetNamedArena(0);
        a->base = arena;
        a->current = arena;
        a->capacity = static_cast<int32_t>(kBigArena);
        arena0_ = arena;
        Store32(framework::kScreenEffectPointerAddress, Alloc(0x100, 16));
        ItemGalleryImageData& d = g_itemGalleryImageData;
        d = ItemGalleryImageData{};
        table_ = Alloc(sizeof(GalleryCharacterTable), 8);
        for (uint32_t i = 0; i < kGalleryCharacters; ++i) {
            GuestPtr<GalleryEntry> e(table_ + 8 * i);
            e->word0 = 0xC0DE0000u + i;
            e->code = static_cast<int16_t>(i);
            e->textBase = static_cast<int16_t>(12 * i);
        }
        d.characterTable = table_;
        for (uint32_t i = 0; i < text::kPresentationLanguages; ++i)
            d.textFileByLanguage[i] = 900 + static_cast<int32_t>(i);
        d.speedStart = 7.0f;
        d.speedEnd = 11.0f;
        d.rowX = 50.0f;
        d.firstRowY = 100.0f;
        d.rowSpacing = 60.0f;
        d.rowZ = 0.5f;
        d.iconX = 70.0f;
        d.highlightHalf = 20.0f;
        d.highlightZ = 0.25f;
        d.displayPhaseStep = 0.25f;
        placement_ = Alloc(16 * kGalleryCharacters, 16);
        for (uint32_t i = 0; i < kGalleryCharacters; ++i) {
            StoreFloat(placement_ + 16 * i, 1.0f * static_cast<float>(i));
            StoreFloat(placement_ + 16 * i + 4, 2.0f * static_cast<float>(i));
            StoreFloat(placement_ + 16 * i + 8, 3.0f * static_cast<float>(i));
        }
        d.placementTable = placement_;
        d.anchorOffsetX = 100.0f;
        d.anchorOffsetY = 200.0f;
        g_galleryRowImageData = GalleryRowImageData{};
        g_galleryRowImageData.iconSpacing = 48.0f;
        g_galleryRowImageData.iconWidth = 40.0f;
        rowDescriptor_ = Alloc(16, 16);
        Store32(rowDescriptor_ + 8, GUEST_ADDRESS_OF(EndGalleryRow));
        g_galleryRowImageData.routineTable = rowDescriptor_;
        pageDescriptor_ = Alloc(16, 16);
        Store32(pageDescriptor_, GUEST_ADDRESS_OF(StartTextPage));
        g_textPageImageData = TextPageImageData{};
        g_textPageImageData.routineTable = pageDescriptor_;
        // No resident block: rows build without textures.
        files_[kItemGallerySizeFile] = std::vector<uint8_t>(3000, 0x18);
        files_[kItemGalleryBackgroundFile] = std::vector<uint8_t>(4000, 0x19);
        std::vector<std::string> texts(520);
        for (size_t i = 0; i < texts.size(); ++i) texts[i] = "text" + std::to_string(i + 1);
        PlaceTextsList(texts);
        for (bool& u : unlocked_) u = true;
        for (auto& items : items_)
            for (int32_t i = 0; i < 12; ++i) items[i] = i < 2;
        character_.Invokes([this](int32_t code) { return code >= 0 && code < 20 && unlocked_[code] ? 1 : 0; });
        status_.Invokes([this](int32_t code, int32_t item) {
            return code >= 0 && code < 20 && item >= 0 && item < 12 && items_[code][item] ? 1 : 0;
        });
        sprite_.Invokes([this](GuestAddress, uint32_t size, uint32_t, GuestPtr<framework::Float4>,
                               GuestPtr<text::PictureSize>, GuestPtr<text::PictureSize>, uint32_t) {
            backgroundSize_ = size;
            return GuestPtr<text::PictureSprite>(LooseNode().Address());
        });
        element_.Invokes([this](GuestPtr<TaskNode>, float, float, float, float, float, float, float, GuestAddress,
                                GuestAddress, GuestAddress, uint32_t) { return Alloc(64, 16); });
        owners_.Invokes([this](GuestAddress, int32_t, int32_t, int32_t) {
            const GuestAddress d = LooseNode().Address();
            Store32(d + 100, displaysReady_ ? 1u : 0u);
            displays_.push_back(d);
            return d;
        });
        fighter_ = Alloc(sizeof(fight::FighterRecord), 16);
        GuestPtr<fight::FighterRecord>(fighter_)->padNumber = 2;
        flow::GetGameState()->controllingPlayer = fighter_;
    }
    ~ItemGalleryTest() override {
        g_itemGalleryImageData = ItemGalleryImageData{};
        g_galleryRowImageData = GalleryRowImageData{};
        g_textPageImageData = TextPageImageData{};
        Store8(kGalleryExitFlagAddress, 0);
    }

    void PlaceTextsList(const std::vector<std::string>& texts) {
        files_[901] = game::text::testing::TextTableBytes(1, texts);
    }
    void Repeat(uint32_t bits) { input::PadTime()->input.slots[2].repeat = bits; }
    void Pressed(uint32_t bits) { input::PadTime()->input.slots[2].pressed = bits; }
    void Press(uint32_t pressed, uint32_t repeat = 0) {
        Pressed(pressed);
        Repeat(repeat);
        Frame();
        Pressed(0);
        Repeat(0);
    }

    GuestPtr<TaskNode> Spawn() {
        node_ = framework::SpawnTask(nullptr, 0, 0, 0, GUEST_ADDRESS_OF(StartItemGallery),
                                     GUEST_ADDRESS_OF(UpdateItemGallery), GUEST_ADDRESS_OF(EndItemGallery));
        node_->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        return node_;
    }
    // Opens the gallery as far as its list.
    void OpenToList() {
        Spawn();
        for (int i = 0; i < 3 && G().phase != kItemGalleryOpen; ++i) Frame();
        ASSERT_EQ(uint16_t{G().phase}, kItemGalleryOpen);
        ArriveAll();
        Frame();
        ASSERT_EQ(uint16_t{G().phase}, kItemGalleryList);
    }
    // Confirms the selected item and runs the transition into the view.
    void OpenItem() {
        Press(kConfirm);
        for (int i = 0; i < 10 && G().phase != kItemGalleryView; ++i) Frame();
        ASSERT_EQ(uint16_t{G().phase}, kItemGalleryView);
    }
    GalleryWork& G() const { return *GalleryWorkOf(node_); }
    size_t Sounds(int32_t id) const {
        size_t n = 0;
        for (const auto& c : sound_.calls()) n += std::get<0>(c) == id ? 1 : 0;
        return n;
    }

    Address arena0_ = 0, table_ = 0, placement_ = 0, fighter_ = 0, rowDescriptor_ = 0, pageDescriptor_ = 0;
    GuestPtr<TaskNode> node_;
    bool unlocked_[20];
    bool items_[20][12];
    bool displaysReady_ = true;
    uint32_t backgroundSize_ = 0;
    std::vector<GuestAddress> displays_;
    FakeRoutine<decltype(progress::GetCharacterUnlockStatus)> character_{&progress::GetCharacterUnlockStatus};
    FakeRoutine<decltype(progress::GetMappedSlotStatus)> status_{&progress::GetMappedSlotStatus};
    FakeRoutine<decltype(text::SpawnPictureSprite)> sprite_{&text::SpawnPictureSprite};
    FakeRoutine<decltype(text::SetUpPulseRect)> pulse_{&text::SetUpPulseRect};
    FakeRoutine<decltype(frontend::SpawnScreenElementTask)> element_{&frontend::SpawnScreenElementTask};
    FakeRoutine<decltype(frontend::RequestObjectClose)> close_{&frontend::RequestObjectClose};
    FakeRoutine<decltype(frontend::DrawInfoPanelText)> help_{&frontend::DrawInfoPanelText};
    FakeRoutine<decltype(render::DrawPolygonFloatColours)> band_{&render::DrawPolygonFloatColours};
    FakeRoutine<decltype(render::DrawScreenRectColour)> helpBox_{&render::DrawScreenRectColour};
    FakeRoutine<decltype(text::LookupText)> text_{&text::LookupText};
    FakeRoutine<decltype(render::SetScreenTextDepth)> textSize_{&render::SetScreenTextDepth};
    FakeRoutine<decltype(input::SetInputRepeatTiming)> timing_{&input::SetInputRepeatTiming};
    FakeRoutine<decltype(sound::PlaySoundEffect)> sound_{&sound::PlaySoundEffect};
    FakeRoutine<decltype(fight::LayoutBufferSlots)> layout_{&fight::LayoutBufferSlots};
    FakeRoutine<decltype(fight::UpdateBufferSlotOwners)> owners_{&fight::UpdateBufferSlotOwners};
    FakeRoutine<decltype(fight::ReleaseBufferSlot)> releaseSlot_{&fight::ReleaseBufferSlot};
    FakeRoutine<decltype(fight::SetGlobalFloatPair)> anchor_{&fight::SetGlobalFloatPair};
    FakeRoutine<decltype(fight::SetEntryVec3)> place_{&fight::SetEntryVec3};
};

class ItemGalleryRowsTest : public ItemGalleryTest {
protected:
    // The character code each visible row was built for: the code of the
    // first of its twelve status queries.
    std::vector<int32_t> RowCodesSince(size_t from) const {
        std::vector<int32_t> codes;
        const auto calls = status_.calls();
        for (size_t i = from; i + 11 < calls.size(); ++i) {
            bool row = true;
            for (int32_t item = 0; item < 12 && row; ++item)
                row = std::get<1>(calls[i + item]) == item && std::get<0>(calls[i + item]) == std::get<0>(calls[i]);
            if (!row) continue;
            codes.push_back(std::get<0>(calls[i]));
            i += 11;
        }
        return codes;
    }
    int LiveRows() const {
        int n = 0;
        for (uint32_t i = 0; i < 96; ++i)
            n += !framework::IsFreeTask(Node(i)) && Node(i)->flags == kGalleryRowTaskFlags ? 1 : 0;
        return n;
    }
};

TEST_F(ItemGalleryTest, StartAndEndSetTheRepeatTimingAndClearTheFlag) {
    Store8(kGalleryExitFlagAddress, 1);
    const GuestAddress screen = Load32(framework::kScreenEffectPointerAddress);
    for (uint32_t i = 0; i < 4; ++i) StoreFloat(screen + text::kItemViewTintOffset + 4 * i, 0.5f);
    Spawn();
    Frame();
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(LoadFloat(screen + text::kItemViewTintOffset + 4 * i), 0.0f) << i;
    ASSERT_EQ(timing_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(timing_.calls()[0]), 7.0f);
    EXPECT_EQ(std::get<1>(timing_.calls()[0]), 0.0f);
    EXPECT_EQ(IsGalleryExitRequested(), 0);
    Store8(kGalleryExitFlagAddress, 1);
    node_->state = uint8_t{framework::kTaskStateFinish};
    Frame();
    ASSERT_EQ(timing_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(timing_.calls()[1]), 11.0f);
    EXPECT_EQ(IsGalleryExitRequested(), 0);
}

TEST_F(ItemGalleryTest, LoadLaysTheRegionsOutAndListsTheAvailableCharacters) {
    unlocked_[3] = unlocked_[7] = unlocked_[19] = false;
    Spawn();
    Frame();  // start
    Frame();  // load
    const GalleryWork& g = G();
    EXPECT_EQ(uint32_t{g.base}, arena0_);
    EXPECT_EQ(uint32_t{g.displayRegion}, arena0_ + 4096);
    EXPECT_EQ(uint32_t{g.textTable}, arena0_ + 4096 + kItemGalleryDisplayBytes);
    const uint32_t textBytes = static_cast<uint32_t>(files_[901].size());
    EXPECT_EQ(uint32_t{g.freeMemory}, uint32_t{g.textTable} + static_cast<uint32_t>(text::RoundUp2048(textBytes)));
    ASSERT_EQ(loads_.size(), 2u);
    EXPECT_EQ(loads_[0].file, kItemGalleryBackgroundFile);
    EXPECT_EQ(loads_[0].buffer, arena0_);
    EXPECT_EQ(loads_[1].file, 901);
    EXPECT_EQ(loads_[1].buffer, uint32_t{g.textTable});
    ASSERT_EQ(layout_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(layout_.calls()[0]), uint32_t{g.displayRegion});
    EXPECT_EQ(std::get<1>(layout_.calls()[0]), static_cast<int32_t>(kItemGalleryDisplayBytes));
    // The locked characters are left out; the others keep the table's order.
    ASSERT_EQ(int16_t{g.count}, 17);
    std::vector<int16_t> codes;
    for (int i = 0; i < g.count; ++i) codes.push_back(g.list[i].code);
    EXPECT_EQ(codes, (std::vector<int16_t>{0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    EXPECT_EQ(uint32_t{g.list[3].word0}, 0xC0DE0004u);
    EXPECT_EQ(int16_t{g.list[3].textBase}, 48);
    EXPECT_EQ(uint16_t{g.phase}, kItemGalleryOpen);
}

TEST_F(ItemGalleryTest, OpenWaitsForBothFilesThenBuildsTheScreen) {
    Spawn();
    Frame();
    Frame();
    Arrive(0);
    Frame();
    EXPECT_EQ(uint16_t{G().phase}, kItemGalleryOpen);
    EXPECT_EQ(sprite_.callCount(), 0u);
    Arrive(1);
    Frame();
    const GalleryWork& g = G();
    EXPECT_EQ(uint16_t{g.phase}, kItemGalleryList);
    EXPECT_EQ(uint16_t{g.nextPhase}, kItemGalleryList);
    ASSERT_EQ(fade_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(fade_.calls()[0]), 2);
    EXPECT_EQ(std::get<1>(fade_.calls()[0]), 30);
    EXPECT_EQ(backgroundSize_, 4000u);
    EXPECT_NE(uint32_t{g.background}, 0u);
    EXPECT_EQ(uint16_t{GuestPtr<TaskNode>(GuestAddress{g.background})->runMask}, 1u);
    EXPECT_EQ(element_.callCount(), 2u);
    EXPECT_NE(uint32_t{g.elementA}, 0u);
    EXPECT_NE(uint32_t{g.elementB}, 0u);
    EXPECT_EQ(pulse_.callCount(), 1u);
    EXPECT_NE(uint32_t{g.cursorRect}, 0u);
    for (uint32_t row = 0; row < kGalleryRows; ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(uint32_t{g.rows[row]}, 0u);
        const GuestPtr<GalleryRow> r(GuestAddress{g.rows[row]});
        EXPECT_EQ(r->sprites.Address(), uint32_t{g.freeMemory} + kGalleryRowBlockBytes * row);
        EXPECT_EQ(uint16_t{GuestPtr<TaskNode>(r.Address())->flags}, kGalleryRowTaskFlags);
        EXPECT_EQ(GuestPtr<TaskNode>(r.Address())->parent, node_);
        // Row k starts at the first row's y plus k spacings.
        EXPECT_EQ(float{r->sprites->position.y}, 100.0f + 60.0f * static_cast<float>(row));
    }
}

TEST_F(ItemGalleryTest, ABackgroundLargerThanItsRegionIsNotRead) {
    files_[kItemGalleryBackgroundFile] = std::vector<uint8_t>(4097, 0x19);  // the region holds 4096
    OpenToList();
    ASSERT_EQ(loads_.size(), 1u);
    EXPECT_EQ(loads_[0].file, 901);
    EXPECT_EQ(sprite_.callCount(), 0u);
    EXPECT_EQ(uint32_t{G().background}, 0u);
    EXPECT_NE(uint32_t{G().rows[0]}, 0u);  // the rest of the screen opens
}

TEST_F(ItemGalleryTest, ARefusedTextFileReadsAsEmptyTexts) {
    files_[901] = std::vector<uint8_t>(64, 0xFF);
    OpenToList();
    const GuestAddress empty = text::GetTableText(506, G().textTable, 1);
    EXPECT_EQ(Load8(empty), 0);
}

TEST_F(ItemGalleryTest, WithoutATextFileTheEmptyTableKeepsItsOwnRoom) {
    files_.erase(901);
    OpenToList();
    EXPECT_EQ(loads_.size(), 1u);
    EXPECT_EQ(uint32_t{G().freeMemory}, uint32_t{G().textTable} + 2048u);
    // The rows' quads lie after it: every text still reads as the empty text.
    EXPECT_EQ(Load8(text::GetTableText(506, G().textTable, 1)), 0);
    EXPECT_EQ(Load32(G().textTable + 4), 0u);
}

TEST_F(ItemGalleryTest, ALayoutPastArenaZeroLoadsNothingAndLeaves) {
    flow::GetNamedArena(0)->capacity = 0x200000;
    Spawn();
    Frame();
    Frame();
    EXPECT_TRUE(loads_.empty());
    EXPECT_EQ(IsGalleryExitRequested(), 1);
}

TEST_F(ItemGalleryTest, AFadeInProgressRunsNoPhase) {
    OpenToList();
    dim_.Returns(1);
    const size_t titles = band_.callCount();
    Press(kBack, kDown);
    EXPECT_EQ(band_.callCount(), titles);
    EXPECT_EQ(int16_t{G().cursor}, 0);
    EXPECT_EQ(IsGalleryExitRequested(), 0);
}

TEST_F(ItemGalleryTest, ItemAndCursorButtons) {
    struct Case {
        const char* what;
        int16_t cursor, item;
        uint32_t repeat;
        int16_t cursorAfter, itemAfter;
        bool sound;
    };
    const Case cases[] = {
        {"both item buttons", 2, 5, kPrev | kNext, 2, 5, false},
        {"previous wraps", 2, 0, kPrev, 2, 11, true},
        {"next wraps", 2, 11, kNext, 2, 0, true},
        {"both cursor buttons", 2, 5, kUp | kDown, 2, 5, false},
        {"both cursor buttons at entry 0", 0, 5, kUp | kDown, 1, 5, true},
        {"down stops at the last", 19, 5, kDown, 19, 5, false},
    };
    OpenToList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        G().cursor = c.cursor;
        G().top = static_cast<int16_t>(c.cursor >= 6 ? c.cursor - 5 : 0);
        G().item = c.item;
        const size_t sounds = Sounds(25);
        Press(0, c.repeat);
        EXPECT_EQ(int16_t{G().cursor}, c.cursorAfter);
        EXPECT_EQ(int16_t{G().item}, c.itemAfter);
        EXPECT_EQ(Sounds(25) - sounds, c.sound ? 1u : 0u);
    }
}

TEST_F(ItemGalleryRowsTest, ScrollingRebuildsTheRowsFromTheNewTop) {
    OpenToList();
    for (int i = 0; i < 5; ++i) Press(0, kDown);
    EXPECT_EQ(int16_t{G().top}, 0);
    size_t from = status_.callCount();
    Press(0, kDown);  // cursor 6: past the last shown row
    EXPECT_EQ(int16_t{G().cursor}, 6);
    EXPECT_EQ(int16_t{G().top}, 1);
    // The old rows were ended, and six new ones built for entries 1..6.
    EXPECT_EQ(RowCodesSince(from), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    Frame();
    EXPECT_EQ(LiveRows(), 6);
    // A cursor placed far below scrolls by exactly as many rows: top = cursor - 5.
    G().cursor = 15;
    Press(0, kDown);
    EXPECT_EQ(int16_t{G().top}, 11);
    // Up past the top row: top = cursor.
    G().cursor = 11;
    Press(0, kUp);
    EXPECT_EQ(int16_t{G().top}, 10);
    // Without a move no row is rebuilt.
    const GuestAddress first = G().rows[0];
    Frame();
    EXPECT_EQ(uint32_t{G().rows[0]}, first);
}

TEST_F(ItemGalleryRowsTest, AShortListLeavesTheRowsPastItsEndEmpty) {
    for (int i = 4; i < 20; ++i) unlocked_[i] = false;
    OpenToList();
    EXPECT_EQ(int16_t{G().count}, 4);
    for (uint32_t row = 0; row < kGalleryRows; ++row) EXPECT_EQ(uint32_t{G().rows[row]} != 0u, row < 4) << row;
    Press(0, kDown);
    Press(0, kDown);
    Press(0, kDown);
    Press(0, kDown);
    EXPECT_EQ(int16_t{G().cursor}, 3);
    EXPECT_EQ(int16_t{G().top}, 0);
}

TEST_F(ItemGalleryTest, ConfirmOpensThroughASixFrameTransition) {
    OpenToList();
    G().item = 0;  // item 0 is asked as item 1
    Press(kConfirm, kDown);
    // The confirm asked entry 1's item 1 (after the caption asked entry 0's item 0 itself).
    EXPECT_EQ(std::get<0>(status_.calls().back()), 1);
    EXPECT_EQ(std::get<1>(status_.calls().back()), 1);
    EXPECT_EQ(uint16_t{G().transition}, 1u);
    EXPECT_EQ(uint16_t{G().nextPhase}, kItemGalleryView);
    EXPECT_EQ(Sounds(26), 1u);
    EXPECT_NE(uint32_t{G().confirmElement}, 0u);
    EXPECT_EQ(element_.callCount(), 3u);
    // During the transition the list ignores input and the highlight stays.
    const float x = text::PulseRectOf(G().cursorRect)->position.x;
    for (int frame = 1; frame < 6; ++frame) {
        Press(kConfirm | kBack, kDown | kNext);
        EXPECT_EQ(uint16_t{G().phase}, kItemGalleryList) << frame;
    }
    EXPECT_EQ(int16_t{G().cursor}, 1);
    EXPECT_EQ(text::PulseRectOf(G().cursorRect)->position.x, x);
    EXPECT_EQ(IsGalleryExitRequested(), 0);
    EXPECT_TRUE(displays_.empty());
    Frame();  // the sixth frame opens the item
    EXPECT_EQ(uint16_t{G().phase}, kItemGalleryView);
    EXPECT_EQ(uint16_t{G().transition}, 0u);
    ASSERT_EQ(owners_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(owners_.calls()[0]), node_.Address());
    EXPECT_EQ(std::get<1>(owners_.calls()[0]), 1);  // code of entry 1
    EXPECT_EQ(std::get<2>(owners_.calls()[0]), 0);
    EXPECT_EQ(std::get<3>(owners_.calls()[0]), 1);
    EXPECT_EQ(uint32_t{G().display}, displays_[0]);
    EXPECT_EQ(node_->word44, 90u);
    ASSERT_EQ(anchor_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(anchor_.calls()[0]), 101.0f);
    EXPECT_EQ(std::get<1>(anchor_.calls()[0]), 202.0f);
    EXPECT_EQ(std::get<3>(place_.calls().at(0)), 3.0f);
    EXPECT_NE(uint32_t{G().captionPage}, 0u);
}

TEST_F(ItemGalleryTest, ConfirmOnALockedItemOnlyPlaysItsSound) {
    OpenToList();
    G().item = 4;
    Press(kConfirm);
    EXPECT_EQ(Sounds(22), 1u);
    EXPECT_EQ(uint16_t{G().transition}, 0u);
    EXPECT_EQ(uint32_t{G().confirmElement}, 0u);
    EXPECT_EQ(Sounds(26), 0u);
}

TEST_F(ItemGalleryTest, ConfirmAndBackInOneFrame) {
    OpenToList();
    Press(kConfirm | kBack);
    EXPECT_EQ(uint16_t{G().transition}, 1u);
    EXPECT_EQ(IsGalleryExitRequested(), 1);
    EXPECT_EQ(Sounds(27), 1u);
}

TEST_F(ItemGalleryTest, TheListDrawsItsTitleHelpPanelAndCaption) {
    OpenToList();
    const size_t bands = band_.callCount(), panels = help_.callCount(), sizes = textSize_.callCount();
    Frame();
    EXPECT_EQ(band_.callCount(), bands + 1);
    ASSERT_EQ(help_.callCount(), panels + 1);
    EXPECT_EQ(help_.calls().back(), std::make_tuple(0x01000088u, 0u, 1u, 0u));
    // The caption's text size, set and reset.
    ASSERT_EQ(textSize_.callCount(), sizes + 2);
    EXPECT_EQ(std::get<0>(textSize_.calls().back()), 0.0f);
    // The title and the character's name are looked up by their ids.
    bool title = false, name = false;
    for (const auto& c : text_.calls()) {
        title = title || std::get<0>(c) == 0x0100002Fu;
        name = name || std::get<0>(c) == 0x0500009Cu;  // character code 0
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(name);
}

TEST_F(ItemGalleryTest, HighlightSitsOnTheSelectedIconOfTheSelectedRow) {
    OpenToList();
    G().cursor = 8;
    G().top = 5;
    G().item = 3;
    Frame();
    const text::PulseRect& r = *text::PulseRectOf(G().cursorRect);
    EXPECT_EQ(float{r.position.x}, 3 * 48.0f + 70.0f - 20.0f);
    EXPECT_EQ(float{r.position.y}, 3 * 60.0f + 100.0f - 20.0f);
    EXPECT_EQ(float{r.position.z}, 0.25f);
}

class ItemViewTest : public ItemGalleryTest {
protected:
    void OpenView(int16_t item = 1) {
        OpenToList();
        G().item = item;
        OpenItem();
    }
    TextPage& Page() const { return *TextPageOf(G().captionPage); }
};

TEST_F(ItemViewTest, StepsGoToTheNeighbouringUnlockedItems) {
    items_[0][5] = items_[0][9] = true;
    struct Case {
        const char* what;
        int16_t from;
        uint32_t pressed;
        int16_t to;
    };
    const Case cases[] = {
        {"next skips locked", 1, 0x20000, 5},
        {"next by the right button", 5, 0x0400, 9},
        {"next wraps to 0", 9, 0x20000, 0},
        {"previous from 0 lands on the highest", 0, 0x10000, 9},
        {"previous by the left button", 9, 0x0800, 5},
        {"previous reaches 1", 5, 0x10000, 1},
    };
    OpenView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        G().item = c.from;
        const size_t released = releaseSlot_.callCount();
        const GuestAddress shown = G().display;
        Press(c.pressed);
        EXPECT_EQ(int16_t{G().item}, c.to);
        EXPECT_EQ(releaseSlot_.callCount(), released + 1);
        EXPECT_EQ(std::get<0>(releaseSlot_.calls().back()), shown);
        EXPECT_EQ(uint32_t{G().display}, 0u);
        EXPECT_EQ(uint16_t{G().showPending}, 1u);
        Frame();  // the next frame opens it
        EXPECT_EQ(uint16_t{G().showPending}, 0u);
        EXPECT_NE(uint32_t{G().display}, 0u);
        EXPECT_EQ(node_->word44, 90u);
    }
}

TEST_F(ItemViewTest, BackRightAfterAStepCancelsThePendingShow) {
    OpenView();
    Press(0x20000);
    ASSERT_EQ(uint16_t{G().showPending}, 1u);
    const size_t released = releaseSlot_.callCount();
    const GuestAddress page = G().captionPage;
    Press(kBack);
    EXPECT_EQ(releaseSlot_.callCount(), released);  // no display to release
    EXPECT_EQ(uint16_t{G().showPending}, 0u);
    EXPECT_EQ(uint16_t{G().phase}, kItemGalleryList);
    EXPECT_EQ(uint16_t{G().transition}, 2u);
    EXPECT_EQ(node_->word44, 4u);
    EXPECT_EQ(uint32_t{G().captionPage}, 0u);
    EXPECT_TRUE(framework::IsFreeTask(GuestPtr<TaskNode>(page)));
    EXPECT_EQ(close_.callCount(), 1u);
    EXPECT_EQ(Sounds(27), 1u);
    // The list waits four frames before it takes input again.
    for (int i = 0; i < 4; ++i) Press(0, kDown);
    EXPECT_EQ(int16_t{G().cursor}, 0);
    EXPECT_EQ(uint16_t{G().transition}, 0u);
    Press(0, kDown);
    EXPECT_EQ(int16_t{G().cursor}, 1);
    EXPECT_EQ(owners_.callCount(), 1u);  // no item was opened on the way back
}

TEST_F(ItemViewTest, BackReleasesTheShownDisplay) {
    OpenView();
    const GuestAddress shown = G().display;
    Press(kBack);
    ASSERT_EQ(releaseSlot_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(releaseSlot_.calls()[0]), shown);
    EXPECT_EQ(uint32_t{G().display}, 0u);
}

TEST_F(ItemViewTest, ADisplayNotYetReadyTakesOnlyBack) {
    displaysReady_ = false;
    items_[0][5] = true;
    std::vector<std::string> texts(520, "x");
    texts[253 + 0 + 1 - 1] = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10";
    PlaceTextsList(texts);
    OpenView();
    Press(0x20000, kDown);
    EXPECT_EQ(int16_t{G().item}, 1);
    EXPECT_EQ(int32_t{Page().firstLine}, 0);
    EXPECT_EQ(GuestPtr<fight::BufferSlotTaskWork>(fight::BufferSlotTaskWorkOf(G().display))->yaw, 0.0f);
    Press(kBack);
    EXPECT_EQ(uint16_t{G().phase}, kItemGalleryList);
}

TEST_F(ItemViewTest, CaptionScrollsOnlyPastEightLines) {
    struct Case {
        const char* what;
        std::string caption;
        int32_t lastFirstLine;
    };
    const Case cases[] = {
        {"8 lines", "1\n2\n3\n4\n5\n6\n7\n8", 0},
        {"9 lines", "1\n2\n3\n4\n5\n6\n7\n8\n9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> texts(520, "x");
        texts[253 + 0 + 1 - 1] = c.caption;  // entry 253 + text base 0 + item 1, 1-based
        PlaceTextsList(texts);
        loads_.clear();
        OpenView();
        Frame();  // the page's start counts its lines
        ASSERT_NE(uint32_t{G().captionPage}, 0u);
        EXPECT_EQ(int32_t{Page().lineCount}, c.caption == "1\n2\n3\n4\n5\n6\n7\n8" ? 8 : 9);
        for (int i = 0; i < 3; ++i) Press(0, kDown);
        EXPECT_EQ(int32_t{Page().firstLine}, c.lastFirstLine);
        Press(0, kUp);
        EXPECT_EQ(int32_t{Page().firstLine}, 0);
        Press(0, kUp);
        EXPECT_EQ(int32_t{Page().firstLine}, 0);
        node_->state = uint8_t{framework::kTaskStateFinish};
        Frame();
        Frame();
    }
}

TEST_F(ItemViewTest, CaptionMarkersShowOnlyPastEightLines) {
    ItemGalleryImageData& d = g_itemGalleryImageData;
    d.captionMarkerX = 33.0f;
    d.captionUpY = 40.0f;
    d.captionDownY = 400.0f;
    d.captionUpFormat = PlaceString("up");
    d.captionDownFormat = PlaceString("down");
    FakeRoutine<void(float, float, GuestAddress)> printAt(&render::DebugPrintAt);
    struct Case {
        const char* what;
        std::string caption;
        int32_t firstLine;
        bool up, down;
    };
    const Case cases[] = {
        {"8 lines", "1\n2\n3\n4\n5\n6\n7\n8", 0, false, false},
        {"9 lines at the top", "1\n2\n3\n4\n5\n6\n7\n8\n9", 0, false, true},
        {"9 lines scrolled", "1\n2\n3\n4\n5\n6\n7\n8\n9", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> texts(520, "x");
        texts[253 + 0 + 1 - 1] = c.caption;
        PlaceTextsList(texts);
        OpenView();
        Frame();
        Page().firstLine = c.firstLine;
        const size_t before = printAt.callCount();
        Frame();
        bool up = false, down = false;
        const auto calls = printAt.calls();
        for (size_t i = before; i < calls.size(); ++i) {
            if (std::get<0>(calls[i]) != 33.0f) continue;
            up = up || std::get<2>(calls[i]) == d.captionUpFormat;
            down = down || std::get<2>(calls[i]) == d.captionDownFormat;
        }
        EXPECT_EQ(up, c.up);
        EXPECT_EQ(down, c.down);
        node_->state = uint8_t{framework::kTaskStateFinish};
        Frame();
        Frame();
    }
}

TEST_F(ItemGalleryRowsTest, ReplacedRowsEndAndFreeTheirSetsOnce) {
    // A resident block whose entry 1 is the rows' icon set: every row owns a holder.
    const std::vector<uint8_t> resident =
        game::text::testing::OffsetTableFile({std::vector<uint8_t>(8, 1), std::vector<uint8_t>(64, 2)});
    const GuestAddress block = Alloc(static_cast<uint32_t>(resident.size()), 16);
    std::memcpy(HostPtr(block), resident.data(), resident.size());
    flow::GetNamedArena(5)->base = block;
    flow::GetNamedArena(5)->current = block + static_cast<uint32_t>(resident.size());
    OpenToList();
    std::vector<GuestAddress> holders;
    for (uint32_t row = 0; row < kGalleryRows; ++row)
        holders.push_back(GuestPtr<GalleryRow>(GuestAddress{G().rows[row]})->ownedTextures.Address());
    for (GuestAddress h : holders) EXPECT_NE(h, 0u);
    G().cursor = 5;
    Press(0, kDown);  // cursor 6: the six rows are replaced
    Frame();
    ASSERT_EQ(release_.callCount(), 6u);
    std::vector<GuestAddress> released;
    for (const auto& c : release_.calls()) released.push_back(std::get<0>(c).Address());
    std::sort(released.begin(), released.end());
    std::sort(holders.begin(), holders.end());
    EXPECT_EQ(released, holders);
    EXPECT_EQ(LiveRows(), 6);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(release_.callCount(), 6u);
}

TEST_F(ItemViewTest, TheDisplayTurnsAfterItsWait) {
    OpenView();
    node_->word44 = 2u;
    const GuestPtr<fight::BufferSlotTaskWork> d = fight::BufferSlotTaskWorkOf(G().display);
    Frame();
    Frame();
    EXPECT_EQ(float{d->yaw}, 0.0f);
    Frame();
    EXPECT_EQ(float{d->yaw}, 0.25f);
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(float{d->yaw}, 0.0f);  // 1.0 wraps to 0.0
}

TEST_F(ItemViewTest, HelpBoxFollowsTheTextEnableWord) {
    for (const uint32_t enabled : {0u, 1u}) {
        SCOPED_TRACE(enabled);
        frontend::HudLayout()->textEnable = enabled;
        if (!node_) OpenView();
        const size_t boxes = helpBox_.callCount();
        Frame();
        EXPECT_EQ(helpBox_.callCount() - boxes, enabled);
    }
}

TEST_F(ItemGalleryTest, EndToEndOpenBrowseViewAndLeave) {
    items_[2][7] = true;
    OpenToList();
    Press(0, kDown);
    Press(0, kDown);
    for (int i = 0; i < 7; ++i) Press(0, kNext);
    EXPECT_EQ(int16_t{G().cursor}, 2);
    EXPECT_EQ(int16_t{G().item}, 7);
    OpenItem();
    EXPECT_EQ(std::get<1>(owners_.calls().back()), 2);
    EXPECT_EQ(std::get<3>(owners_.calls().back()), 7);
    Press(0x10000);  // back to item 1
    Frame();
    EXPECT_EQ(int16_t{G().item}, 1);
    Press(kBack);
    for (int i = 0; i < 5; ++i) Frame();
    Press(kBack);
    EXPECT_EQ(IsGalleryExitRequested(), 1);
    // The mode ends the gallery's tree: rows free their sets, the timing is restored.
    node_->state = uint8_t{framework::kTaskStateFinish};
    Frame();
    Frame();
    EXPECT_EQ(std::get<0>(timing_.calls().back()), 11.0f);
    EXPECT_EQ(IsGalleryExitRequested(), 0);
    EXPECT_EQ(LiveTasks(), 0);
}

TEST_F(ItemViewTest, SixHundredSteadyFramesOfTheListAndTheViewAllocateNothing) {
    using namespace item_gallery_testing;
    for (auto& items : items_)
        for (bool& i : items) i = true;
    g_steadyDisplay = LooseNode().Address();
    Store32(g_steadyDisplay + 100, 1);
    OpenToList();
    Frame();
    struct Swap {
        GuestAddress at;
        guest::GuestRoutine with, previous;
    } swaps[] = {
        {GUEST_ADDRESS_OF(render::DrawPolygonFloatColours), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(text::LookupText), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(frontend::DrawInfoPanelText), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(render::SetScreenTextDepth), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(progress::GetMappedSlotStatus), &AnswerOne, nullptr},
        {GUEST_ADDRESS_OF(sound::PlaySoundEffect), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(framework::DimUpdate), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(fight::UpdateBufferSlotOwners), &AnswerDisplay, nullptr},
        {GUEST_ADDRESS_OF(fight::ReleaseBufferSlot), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(fight::SetGlobalFloatPair), &AnswerZero, nullptr},
        {GUEST_ADDRESS_OF(fight::SetEntryVec3), &AnswerZero, nullptr},
    };
    for (Swap& w : swaps) w.previous = zuk::runtime::ReplaceRoutine(w.at, w.with);
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(CountingGalleryAllocationHook));
    g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    // The list: items stepped and the cursor moved within the shown rows.
    for (int f = 0; f < 300; ++f) {
        Repeat(f % 7 == 0 ? kNext : f % 11 == 0 ? kDown : f % 13 == 0 ? kUp : 0u);
        Frame();
    }
    Repeat(0);
    const long listHost = guest::testing::StopCountingHostAllocations();
    // Into the view (its caption page is spawned from the task pool).
    Press(kConfirm);
    for (int i = 0; i < 8 && G().phase != kItemGalleryView; ++i) Frame();
    ASSERT_EQ(uint16_t{G().phase}, kItemGalleryView);
    Frame();
    guest::testing::StartCountingHostAllocations();
    for (int f = 0; f < 300; ++f) {
        Pressed(f % 17 == 0 ? 0x20000u : 0u);
        Repeat(f % 5 == 0 ? kDown : f % 9 == 0 ? kUp : 0u);
        Frame();
    }
    const long viewHost = guest::testing::StopCountingHostAllocations();
    Store32(platform::kAllocationHook, 0);
    for (const Swap& w : swaps) zuk::runtime::ReplaceRoutine(w.at, w.previous);
    EXPECT_EQ(listHost, 0);
    EXPECT_EQ(viewHost, 0);
    EXPECT_EQ(g_guestAllocations, 0);
    EXPECT_EQ(uint16_t{G().phase}, kItemGalleryView);
}

}  // namespace
