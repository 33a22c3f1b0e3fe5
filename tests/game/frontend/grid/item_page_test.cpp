// The character item page frame by frame: the cursor and its first row, the
// rows, arrows and chosen-item marker, the locked items, the property icons
// (at most 8), the choice and back, characters outside the profile's 32,
// the property list with its scrolling, its edge icons' heights and the
// preview's spin; and the page inside the flow, from its dialog choice to its
// exit with the confirm timer counting by 2.
#include "../menu_flow/menu_world.h"

#include <map>
#include <set>
#include <string>

#include "game/fight/records/buffer_slot.h"
#include "game/flow/match_records.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/menu_flow/entry_descriptions.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/menu_flow/page_texts.h"
#include "game/frontend/grid/map_steps.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/variant_table.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

constexpr int32_t kCharacter = 5;
constexpr float kLine = 20.0f, kFirstRowY = 100.0f, kMarkerOffset = 4.0f;
// The property list: texts from y 50, the window 40..400 with its lower
// edge at 300 and its upper at 60 (the clip top), 180 high.
constexpr float kListY = 50.0f, kWindowTop = 40.0f, kWindowBottom = 400.0f, kLowerEdge = 300.0f, kClipTop = 60.0f,
                kWindowHeight = 180.0f, kIconOffset = 3.0f, kUpperIconOffset = 7.0f;

struct Drawn {
    float x, y;
    std::string text;
    uint32_t colour;
};

class ItemPageTest : public MenuWorld {
protected:
    ItemPageTest() {
        StartFlow(0);
        StoreFloat(0x820068D8, kLine);
        StoreFloat(0x8200A200, kFirstRowY);
        StoreFloat(0x8200A1FC, 30.0f);
        StoreFloat(0x8200A214, 12.0f);
        StoreFloat(0x8200092C, kMarkerOffset);
        StoreFloat(0x8200A21C, 280.0f);
        StoreFloat(0x82006E98, 90.0f);
        StoreFloat(0x8200A220, kLowerEdge);
        StoreFloat(0x8200A218, kListY);
        StoreFloat(0x8200A204, 40.0f);
        StoreFloat(0x820072DC, kClipTop);
        StoreFloat(0x8200A208, 380.0f);
        StoreFloat(0x8200A20C, kWindowTop);
        StoreFloat(0x8200A210, kWindowBottom);
        StoreFloat(0x8200A224, kWindowHeight);
        StoreFloat(0x8200DED4, kIconOffset);
        StoreFloat(0x82006E68, kUpperIconOffset);
        StoreFloat(0x82003FE8, 10.0f);   // the preview's start speed
        StoreFloat(0x8200A1E4, 3.0f);    // its deceleration
        StoreFloat(0x820040EC, 2.0f);    // its least speed
        StoreFloat(0x82003F2C, 100.0f);  // the angle it stops at
        StoreFloat(0x8200A1E8, 0.0f);    // and rests at
        PlaceString(0x8200A1F4, "locked");
        profile_ = state()->settings;
        Store8(profile_ + 525, kCharacter);
        Store8(profile_ + 524, 1);
        for (uint32_t k = 0; k < 17; ++k) {
            sprites_[k] = Alloc(sizeof(MenuSpriteRecord), 16);
            GuestPtr<MenuSpriteRecord>(sprites_[k])->delay = -10;
            GuestPtr<MenuSpriteRecord>(sprites_[k])->extentY = 16.0f;
            Store32(kFlowWork + kWorkObjectList + 4 * k, sprites_[k]);
        }
        for (uint32_t k = 0; k < 8; ++k) StoreFloat(kItemPageIconHeightsAddress + 4 * k, 0.0f);
        state()->frameCounter = 8;
        state()->timer = uint32_t(kConfirmFrames);
        state()->inputLock = 0;
        for (auto* w :
             {&state()->answer, &state()->pageTurn, &state()->word7C[0], &state()->word7C[1], &state()->bufferSlot})
            *w = 0;
        state()->dialogElementB = 0x1234;
        status_.Invokes([this](int32_t, int32_t item) { return locked_.count(item) ? 0 : 1; });
        masks_.Invokes(
            [this](int32_t, int32_t item) { return masks_by_item_.count(item) ? masks_by_item_[item] : 0u; });
        names_.Invokes([this](int32_t, int32_t, int32_t item, GuestPtr<be<uint32_t>> out) {
            *out = Name("item " + std::to_string(item));
            return 1;
        });
        lookup_.Invokes([this](uint32_t id, int32_t) {
            const int32_t b = int32_t(id - 0x03000217u);
            return Name(properties_.count(b) ? properties_[b] : "property " + std::to_string(b));
        });
        print_.Invokes([this](GuestAddress format, uint64_t a, uint64_t, uint64_t) {
            if (format == kMarkupColourFormat) colour_ = uint32_t(a);
        });
        lines_.Invokes([this](float x, float y, GuestAddress text) {
            rows_.push_back({x, y, String(text), colour_});
            return 0.0f;
        });
        clipped_.Invokes([this](float x, float y, float, float, GuestAddress text) {
            texts_.push_back({x, y, String(text), 0});
            return 0.0f;
        });
        spawn_.Invokes([this](GuestPtr<framework::TaskNode>, float, float, float, float, float, float, float,
                              GuestAddress, GuestAddress, GuestAddress, uint32_t) { return frames_ = Alloc(256, 16); });
        preview_.Invokes([this](GuestAddress, int32_t, int32_t, int32_t) { return Alloc(256, 16); });
    }
    void Run() {
        RunAsFlow([] { RunCharacterItemPage(); });
    }
    void Step(uint32_t command, uint32_t movement = 0) {
        rows_.clear();
        texts_.clear();
        PressPad(command, movement);
        Run();
        Release();
    }
    GuestAddress Name(const std::string& text) {
        auto it = names_by_text_.find(text);
        if (it != names_by_text_.end()) return it->second;
        const GuestAddress at = Alloc(uint32_t(text.size() + 1));
        PlaceString(at, text);
        return names_by_text_[text] = at;
    }
    void PlaceString(GuestAddress at, const std::string& text) {
        for (size_t i = 0; i <= text.size(); ++i) Store8(at + uint32_t(i), i < text.size() ? uint8_t(text[i]) : 0);
    }
    std::string String(GuestAddress at) const {
        std::string s;
        for (uint8_t c = Load8(at); c != 0 && s.size() < 256; c = Load8(at + uint32_t(s.size()))) s.push_back(char(c));
        return s;
    }
    GuestPtr<MenuSpriteRecord> SpriteAt(uint32_t k) const { return GuestPtr<MenuSpriteRecord>(sprites_[k]); }
    std::vector<int32_t> Arrows() const {
        std::vector<int32_t> out;
        const auto calls = arrows_.calls();
        for (size_t i = arrowsFrom_; i < calls.size(); ++i) out.push_back(std::get<2>(calls[i]));
        return out;
    }
    int32_t ChosenItem(int32_t character) const { return int8_t(Load8(profile_ + 528 + uint32_t(character))); }

    GuestAddress profile_ = 0;
    size_t arrowsFrom_ = 0;
    GuestAddress sprites_[17] = {};
    std::set<int32_t> locked_;
    std::map<int32_t, uint32_t> masks_by_item_;
    std::map<int32_t, std::string> properties_;
    std::map<std::string, GuestAddress> names_by_text_;
    std::vector<Drawn> rows_, texts_;
    uint32_t colour_ = 0;
    GuestAddress frames_ = 0;  // the last frame element spawned
    FakeRoutine<int32_t(int32_t, int32_t)> status_{&progress::GetMappedSlotStatus};
    FakeRoutine<uint32_t(int32_t, int32_t)> masks_{&GetVariantWord60};
    FakeRoutine<int32_t(int32_t, int32_t, int32_t, GuestPtr<be<uint32_t>>)> names_{&GetIndexedTextPointer};
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup_{&text::LookupText};
    FakeRoutine<void(GuestAddress, uint64_t, uint64_t, uint64_t)> print_{GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<float(float, float, GuestAddress)> lines_{&text::DrawTextLines};
    FakeRoutine<float(float, float, float, float, GuestAddress)> clipped_{&text::DrawTextLinesClipped};
    FakeRoutine<void(float, float, int32_t)> arrows_{&PrintAnimatedMarker};
    FakeRoutine<void(float, float, float, float, float, uint32_t, GuestAddress)> quad_{&DrawPulsingScreenQuad};
    FakeRoutine<void(int32_t, int32_t, int32_t)> info_{&DrawPageInfoTexts};
    FakeRoutine<void(int32_t, int32_t, int32_t, int32_t)> description_{&DrawEntryDescription};
    FakeRoutine<void(GuestAddress)> close_{&RequestObjectClose};
    FakeRoutine<GuestAddress(GuestPtr<framework::TaskNode>, float, float, float, float, float, float, float,
                             GuestAddress, GuestAddress, GuestAddress, uint32_t)>
        spawn_{&SpawnScreenElementTask};
    FakeRoutine<GuestAddress(GuestAddress, int32_t, int32_t, int32_t)> preview_{&fight::UpdateBufferSlotOwners};
    FakeRoutine<void(GuestAddress)> release_{&fight::ReleaseBufferSlot};
    FakeRoutine<void(float, float)> modelPosition_{&fight::SetGlobalFloatPair};
};

TEST_F(ItemPageTest, TheCursorStopsAtItsEndsAndDragsTheFirstRow) {
    struct Case {
        uint32_t cursor, first, movement;
        uint32_t toCursor, toFirst;
    } cases[] = {
        {0, 0, 0x2000, 0, 0},                          // stops at 0
        {10, 4, 0x1000, 10, 4},                        // stops at 10
        {6, 0, 0x1000, 7, 1},                          // the eighth row brings the first row down
        {1, 1, 0x2000, 0, 0},                          // above the first row brings it up
        {3, 0, 0x1000, 4, 0},   {3, 0, 0x3000, 2, 0},  // up wins
    };
    for (const Case& c : cases) {
        state()->pageTurn = c.cursor;
        state()->word7C[0] = c.first;
        const size_t sounds = Sounds().size();
        Step(0, c.movement);
        EXPECT_EQ(state()->pageTurn, c.toCursor) << c.cursor << " " << std::hex << c.movement;
        EXPECT_EQ(state()->word7C[0], c.toFirst) << c.cursor;
        const bool moved = c.toCursor != c.cursor;
        EXPECT_EQ(Sounds().size() - sounds, moved ? 1u : 0u);
        if (moved) {
            EXPECT_EQ(Sounds().back(), 18);
        }
    }
}

TEST_F(ItemPageTest, AMoveReleasesThePreviewWhichTheNextUnlockedItemStartsAgain) {
    Step(0);
    ASSERT_EQ(preview_.callCount(), 1u);
    EXPECT_EQ(preview_.calls()[0], std::make_tuple(GuestAddress(flow_.Address()), kCharacter, 1, 1));
    const GuestAddress node = state()->bufferSlot;
    ASSERT_NE(node, 0u);
    EXPECT_FLOAT_EQ(LoadFloat(node + 72), 10.0f - 3.0f);  // the start speed, then this frame's slowing
    locked_ = {2};
    Step(0, 0x1000);
    ASSERT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(release_.calls()[0]), node);
    EXPECT_EQ(state()->bufferSlot, 0u);  // item 2 is locked: no preview
    Step(0, 0x1000);
    EXPECT_EQ(preview_.callCount(), 2u);
    EXPECT_EQ(std::get<3>(preview_.calls()[1]), 3);
}

TEST_F(ItemPageTest, RowsArrowsAndTheChosenItemsMarker) {
    struct Case {
        uint32_t first;
        int32_t from, to;
        std::vector<int32_t> arrows;
    } cases[] = {
        {0, 1, 7, {1}},   // no up arrow
        {4, 5, 11, {0}},  // items 5..11, no down arrow
        {2, 3, 9, {0, 1}},
    };
    locked_ = {6};
    Store8(profile_ + 528 + kCharacter, 7);
    for (const Case& c : cases) {
        state()->word7C[0] = c.first;
        state()->pageTurn = c.first;
        arrowsFrom_ = arrows_.callCount();
        Step(0);
        ASSERT_EQ(rows_.size(), size_t(c.to - c.from + 1)) << c.first;
        for (int32_t item = c.from; item <= c.to; ++item) {
            const Drawn& row = rows_[size_t(item - c.from)];
            EXPECT_FLOAT_EQ(row.y, kFirstRowY + kLine * float(item - c.from));
            EXPECT_FLOAT_EQ(row.x, 30.0f);
            EXPECT_EQ(row.text, item == 6 ? "locked" : "item " + std::to_string(item));
            EXPECT_EQ(row.colour, item == 6 ? 0x999999FFu : 0xFFFFFFFFu) << item;
        }
        EXPECT_EQ(Arrows(), c.arrows) << c.first;
        // Item 7 is the character's: the marker below its row.
        EXPECT_EQ(SpriteAt(0)->delay, 7 >= c.from && 7 <= c.to ? 0 : -10) << c.first;
        if (c.first == 0) {
            EXPECT_FLOAT_EQ(SpriteAt(0)->x, 12.0f);
            EXPECT_FLOAT_EQ(SpriteAt(0)->y, kFirstRowY + 7 * kLine - kMarkerOffset);
        }
    }
    ASSERT_GE(quad_.callCount(), 1u);
    EXPECT_FLOAT_EQ(std::get<1>(quad_.calls().back()), kFirstRowY + 1.0f);  // the cursor's row, one lower
    EXPECT_EQ(std::get<5>(quad_.calls().back()), 2u);
}

TEST_F(ItemPageTest, TheCursorRowBlinksAndTurnsRedOnceTheChoiceIsMade) {
    struct Case {
        uint32_t frame, lock, colour;
    } cases[] = {{0, 0, 0xFFFFFFFFu}, {4, 0, 0xFFFF00FFu}, {0, 1, 0xFF0000FFu}, {4, 1, 0xFFFF00FFu}};
    for (const Case& c : cases) {
        input::PadTime()->frameCounter = c.frame;
        state()->inputLock = c.lock;
        Step(0);
        ASSERT_FALSE(rows_.empty());
        EXPECT_EQ(rows_[0].colour, c.colour) << c.frame << " " << c.lock;
    }
}

TEST_F(ItemPageTest, NineOrMorePropertiesShowTheFirstEightAsIconsAndTexts) {
    masks_by_item_[1] = 0xFFFFFFFFu;  // bit 31 is not a property
    Step(0);
    for (uint32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(SpriteAt(1 + k)->delay, 0) << k;
        EXPECT_EQ(SpriteAt(1 + k)->element, k);
    }
    ASSERT_GE(description_.callCount(), 1u);
    EXPECT_EQ(description_.calls().back(), std::make_tuple(8, 0, 0, 8));
    Step(0x0200);
    EXPECT_EQ(state()->answer, 2u);
    state()->frameCounter = 8;
    Step(0);
    EXPECT_EQ(state()->answer, 3u);
    ASSERT_EQ(texts_.size(), 8u);
    for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(texts_[k].text, "property " + std::to_string(k));
    EXPECT_EQ(SpriteAt(9 + 7)->element, 7);
    // A locked item has no icons, whatever its mask.
    masks_by_item_[2] = 0x3;
    locked_ = {2};
    state()->answer = 1;
    Step(0, 0x1000);
    for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(SpriteAt(1 + k)->delay, -10) << k;
    Step(0);  // the header counts the item under the cursor at the frame's start
    EXPECT_EQ(description_.calls().back(), std::make_tuple(8, 0, 0, 0));
}

TEST_F(ItemPageTest, AnItemWithoutPropertiesCannotOpenThePropertyList) {
    Step(0x0200);
    EXPECT_EQ(state()->answer, 1u);
    EXPECT_EQ(spawn_.callCount(), 0u);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(ItemPageTest, ChoosingAndBacking) {
    struct Case {
        std::set<int32_t> locked;
        uint32_t command;
        int32_t sound;
        uint32_t lock;
        int32_t chosen;  // the character's item afterwards
        int32_t timer;   // after the frame's own count
    } cases[] = {
        {{1}, 0x8000, 22, 0, 0, kConfirmFrames},     // locked: nothing
        {{}, 0x0040, 26, 1, 1, kConfirmFrames - 1},  // chosen: the timer runs down
        {{}, 0x4000, 27, 1, 0, -1},                  // back: at once
        {{}, 0x0020, 27, 1, 0, -1},
    };
    for (const Case& c : cases) {
        locked_ = c.locked;
        Store8(profile_ + 528 + kCharacter, 0);
        state()->inputLock = 0;
        state()->timer = uint32_t(kConfirmFrames);
        const size_t sounds = Sounds().size();
        Step(c.command);
        EXPECT_EQ(Sounds().size(), sounds + 1) << std::hex << c.command;
        EXPECT_EQ(Sounds().back(), c.sound) << std::hex << c.command;
        EXPECT_EQ(state()->inputLock, c.lock);
        EXPECT_EQ(ChosenItem(kCharacter), c.chosen);
        EXPECT_EQ(int32_t(state()->timer), c.timer);
    }
    // Once locked the pad is not read and the timer keeps counting.
    Step(0x4000, 0x1000);
    EXPECT_EQ(int32_t(state()->timer), -2);
    EXPECT_EQ(state()->pageTurn, 0u);
}

TEST_F(ItemPageTest, CharactersOutsideTheProfilesThirtyTwoWriteNothingAndReadItemZero) {
    for (int32_t character : {32, 40, 255}) {
        Store8(profile_ + 525, uint8_t(character));
        const uint8_t after = Load8(profile_ + 560);  // the record after the block
        Store8(profile_ + 560, 1);                    // would read as "item 1 is chosen"
        state()->inputLock = 0;
        Step(0x8000);
        EXPECT_EQ(state()->inputLock, 1u) << character;
        EXPECT_EQ(Load8(profile_ + 560), 1) << character;
        EXPECT_EQ(SpriteAt(0)->delay, -10) << "no chosen item for " << character;
        Store8(profile_ + 560, after);
    }
    // Character 31 is the block's last.
    Store8(profile_ + 525, 31);
    state()->inputLock = 0;
    state()->pageTurn = 2;
    Step(0x8000);
    EXPECT_EQ(ChosenItem(31), 3);
}

TEST_F(ItemPageTest, EachViewChangeReadsNoPadForEightFrames) {
    masks_by_item_[1] = 0x1;
    Step(0x0200);
    EXPECT_EQ(state()->answer, 2u);
    EXPECT_EQ(state()->frameCounter, 0u);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{14});
    ASSERT_EQ(close_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(close_.calls()[0]), 0x1234u);
    EXPECT_EQ(state()->dialogElementB, frames_);
    EXPECT_EQ(SpriteAt(0)->delay, -10);
    for (uint32_t f = 0; f < 8; ++f) {
        state()->frameCounter = f;  // the flow counts it
        Step(0x4000);
        EXPECT_EQ(state()->answer, 2u) << f;
        EXPECT_TRUE(texts_.empty());
    }
    ASSERT_GE(description_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(description_.calls().back()), 9);  // the item's name as the header
    EXPECT_EQ(String(uint32_t(std::get<3>(description_.calls().back()))), "item 1");
    state()->frameCounter = 8;
    Step(0x4000);  // mode 3 at once, and back to the list
    EXPECT_EQ(state()->answer, 0u);
    EXPECT_EQ(state()->frameCounter, 0u);
    EXPECT_EQ(state()->inputLock, 0u);
    EXPECT_EQ(spawn_.callCount(), 2u);
    for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(SpriteAt(9 + k)->delay, -10);
}

TEST_F(ItemPageTest, ThePropertyListScrollsOnlyWhenTallerThanItsWindow) {
    // One-line texts take 2 lines each: content = n * 40 - 20 against 180.
    struct Case {
        uint32_t mask;
        int32_t scroll;
        uint32_t movement;
        int32_t toScroll;
        std::vector<int32_t> arrows;
    } cases[] = {
        {0x1F, 0, 0x1000, 0, {}},        // 5 texts: 180, not taller
        {0x3F, 0, 0x1000, -36, {0, 1}},  // 6 texts: 220
        {0x3F, -36, 0x1000, -72, {0}},   // 220 - 36 = 184 > 180; then 148
        {0x3F, -72, 0x1000, -72, {0}},   // no further
        {0x3F, -72, 0x2000, -36, {0, 1}}, {0x3F, 0, 0x2000, 0, {1}},
    };
    for (const Case& c : cases) {
        masks_by_item_[1] = c.mask;
        state()->answer = 3;
        state()->word7C[1] = uint32_t(c.scroll);
        arrowsFrom_ = arrows_.callCount();
        Step(0, c.movement);
        EXPECT_EQ(int32_t(state()->word7C[1]), c.toScroll) << std::hex << c.mask << std::dec << " " << c.scroll;
        EXPECT_EQ(Arrows(), c.arrows) << c.scroll;
        ASSERT_FALSE(texts_.empty());
        EXPECT_FLOAT_EQ(texts_[0].y, kListY + float(c.toScroll));
    }
    // A text of three lines (a last newline ends no line) takes four.
    properties_[0] = "a\nb\nc\n";
    masks_by_item_[1] = 0x3;
    state()->word7C[1] = 0;
    Step(0);
    ASSERT_EQ(texts_.size(), 2u);
    EXPECT_FLOAT_EQ(texts_[1].y, kListY + 4 * kLine);
}

TEST_F(ItemPageTest, ListIconsAtTheWindowsEdgesAreHalfHeightWhateverTheyShowedBefore) {
    // Texts at y 50 (upper edge), 90, ..., 290, 330 (lower edge) and 370.
    masks_by_item_[1] = 0xFF;
    state()->answer = 3;
    for (int frame = 0; frame < 3; ++frame) {
        Step(0);
        GuestPtr<MenuSpriteRecord> upper = SpriteAt(9), middle = SpriteAt(10), lower = SpriteAt(16);
        EXPECT_FLOAT_EQ(upper->extentY, 8.0f) << frame;
        EXPECT_EQ(upper->style, 0x82515D78u);
        EXPECT_FLOAT_EQ(upper->y, kListY + kUpperIconOffset);
        EXPECT_FLOAT_EQ(middle->extentY, 16.0f);
        EXPECT_FLOAT_EQ(middle->y, kListY + 2 * kLine + kIconOffset);
        EXPECT_EQ(middle->delay, 0);
        EXPECT_FLOAT_EQ(lower->extentY, 8.0f) << frame;
        EXPECT_EQ(lower->style, 0x82515D38u);
        EXPECT_EQ(lower->headerFlag5B, 0);
        EXPECT_FLOAT_EQ(lower->y, kListY + 14 * kLine + kIconOffset - kMarkerOffset);
    }
    // Scrolled by 36: the first text (y 14) leaves the window, the second
    // (y 54) is at the upper edge, the last (y 294) between the edges again
    // at its full height.
    state()->word7C[1] = uint32_t(-36);
    masks_by_item_[1] = 0x1FF;  // nine: still eight texts
    Step(0);
    EXPECT_EQ(SpriteAt(9)->delay, -10);
    EXPECT_FLOAT_EQ(SpriteAt(10)->extentY, 8.0f);
    EXPECT_FLOAT_EQ(SpriteAt(11)->extentY, 16.0f);
    EXPECT_FLOAT_EQ(SpriteAt(16)->extentY, 16.0f);
    EXPECT_EQ(SpriteAt(16)->delay, 0);
}

TEST_F(ItemPageTest, ThePreviewSlowsToItsLeastSpeedAndRestsPastItsEndAngle) {
    Step(0);
    const GuestAddress node = state()->bufferSlot;
    ASSERT_NE(node, 0u);
    GuestPtr<fight::BufferSlotTaskWork> work = fight::BufferSlotTaskWorkOf(node);
    EXPECT_FLOAT_EQ(work->yaw, 7.0f);
    Step(0);
    EXPECT_FLOAT_EQ(LoadFloat(node + 72), 4.0f);
    EXPECT_FLOAT_EQ(work->yaw, 11.0f);
    Step(0);
    EXPECT_FLOAT_EQ(LoadFloat(node + 72), 2.0f);  // not below the least speed
    EXPECT_FLOAT_EQ(work->yaw, 13.0f);
    work->yaw = 100.0f;
    Step(0);
    EXPECT_FLOAT_EQ(work->yaw, 0.0f);
    ASSERT_GE(modelPosition_.callCount(), 4u);
    // The opening frames spin it too.
    state()->frameCounter = 2;
    work->yaw = 10.0f;
    Step(0);
    EXPECT_FLOAT_EQ(work->yaw, 12.0f);
}

TEST_F(ItemPageTest, MissingSpritesAreSkippedAndACursorOutsideTheItemsIsBroughtBack) {
    for (uint32_t k = 0; k < 17; ++k)
        if (k % 2 == 0) Store32(kFlowWork + kWorkObjectList + 4 * k, 0);
    Store8(profile_ + 528 + kCharacter, 1);
    masks_by_item_[11] = 0xFF;
    state()->pageTurn = 40;  // past the last item
    state()->word7C[0] = 4;
    Step(0);
    EXPECT_EQ(state()->pageTurn, 10u);
    EXPECT_EQ(SpriteAt(1)->delay, 0);  // the odd slots are there: small icon 0
    Step(0x0200);
    state()->frameCounter = 8;
    Step(0, 0x1000);
    EXPECT_EQ(state()->answer, 3u);
    EXPECT_EQ(texts_.size(), 8u);
}

// The page inside the flow: the dialog's choice 1 sets it up, a choice
// locks it, the flow's confirm timer and the page's count it down by 2 and
// the exit returns to the dialog.
class ItemPageFlowTest : public ItemPageTest {
protected:
    ItemPageFlowTest() {
        const GuestAddress block = Alloc(64, 16);
        Store32(block, 10);
        for (uint32_t e = 0; e <= 10; ++e) Store32(block + 4 + 4 * e, 48 + 4 * e);
        Store32(flow::kOffsetTableBlockWordAddress, block);
        Store32(0x8252EC6C, Alloc(4 * 33));
        PlaceCategory(3, 3, 0, 0, {}, {Entry(10, 20)});
        state()->category = 3;
        open_.Returns(2);
        pad_.Returns(4);
        notices_.Returns(2);
    }
    FakeRoutine<int32_t(int32_t, int32_t)> open_{&OpenFrontEndScreen};
    FakeRoutine<int32_t(GuestAddress)> pad_{&OpenScreenForPad};
    FakeRoutine<int32_t()> notices_{&RunCategoryNoticeStep};
    FakeRoutine<void(GuestAddress, int32_t)> slots_{&fight::LayoutBufferSlots};
};

TEST_F(ItemPageFlowTest, FromTheDialogToTheChoiceAndBack) {
    OpenMenu(kFlowCategoryMenu);
    state()->subState = kSubDialog;
    state()->choice = 1;
    PressPad(0x0040);
    Frame();
    Release();
    ASSERT_EQ(state()->subState, uint32_t(kSubItemPage));
    EXPECT_EQ(state()->answer, 0u);
    ASSERT_GE(FramesUntil([&] { return state()->answer == 1u; }, 20), 0);
    Store8(profile_ + 528 + kCharacter, 0);
    PressPad(0x0040);
    Frame();
    Release();
    EXPECT_EQ(ChosenItem(kCharacter), 1);
    EXPECT_EQ(state()->inputLock, 1u);
    const int32_t left = int32_t(state()->timer);
    Frame();
    EXPECT_EQ(int32_t(state()->timer), left - 2);
    ASSERT_GE(FramesUntil([&] { return state()->subState != uint32_t(kSubItemPage); }, 20), 0);
    EXPECT_EQ(state()->subState, uint32_t(kSubDialog));
    EXPECT_EQ(state()->inputLock, 0u);
}

}  // namespace
}  // namespace game::frontend::testing
