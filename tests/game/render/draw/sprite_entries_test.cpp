// Sprite entries filled in one call, and the pad and backing callbacks of a
// draw object on its first entry.
#include <array>
#include <cstring>
#include <vector>

#include "game/render/draw/sprite_entries.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/render/render_fixture.h"

using namespace game;
using render::SetSpriteEntry;
using render::SpriteEntry;
using render::SpriteList;

namespace {

class SpriteEntriesTest : public render::testing::RenderTest {
protected:
    SpriteEntriesTest() {
        for (uint32_t row = 0; row < render::kSpriteColourPresetCount; ++row)
            for (uint32_t c = 0; c < 4; ++c)
                StoreFloat(::game::render::kSpriteColourPresetsAddress + 16 * row + 4 * c,
                           static_cast<float>(row * 10 + c));
        object_ = GuestPtr<SpriteList>(Alloc(256));
        entries_ = Alloc(3 * sizeof(SpriteEntry));
        std::memset(HostPtr(entries_), 0xEE, 3 * sizeof(SpriteEntry));
        object_->entries = entries_;
    }
    GuestPtr<SpriteEntry> Entry(uint32_t i) const { return GuestPtr<SpriteEntry>(entries_ + 80 * i); }
    std::vector<float> Colour(uint32_t i) const {
        std::vector<float> out;
        for (uint32_t c = 0; c < 4; ++c) out.push_back(LoadFloat(Entry(i).Address() + 32 + 4 * c));
        return out;
    }
    // Through the function table, so the twelfth argument travels in the
    // caller's stack argument area.
    void Fill(uint32_t index, GuestAddress position, uint32_t colour, uint32_t option = 0x1234,
              uint32_t frame = 0x56789) {
        CallGuest<void>(GUEST_ADDRESS_OF(render::SetSpriteEntry), object_, index, position, 3.0f, 4.0f, colour,
                        uint32_t{0x101}, frame, 1.5f, 2.5f, 0.75f, option);
    }

    GuestPtr<SpriteList> object_;
    GuestAddress entries_ = 0;
};

TEST_F(SpriteEntriesTest, FillsEveryWrittenFieldAndLeavesTheOthers) {
    GuestPtr<framework::Float4> position = PlaceVec(10, 20, 30, 40);
    Fill(1, position.Address(), 5);
    GuestPtr<SpriteEntry> e = Entry(1);
    EXPECT_EQ(float(e->base[0]), 10.0f);
    EXPECT_EQ(float(e->word0C), 40.0f);
    EXPECT_EQ(Colour(1), (std::vector<float>{50, 51, 52, 53}));
    EXPECT_EQ(float(e->widthA), 3.0f);
    EXPECT_EQ(float(e->heightA), 4.0f);
    EXPECT_EQ(float(e->sizeOrDivisor), 0.75f);
    EXPECT_EQ(float(e->widthB), 1.5f);
    EXPECT_EQ(float(e->heightB), 2.5f);
    EXPECT_EQ(uint16_t(e->frame), 0x6789u);  // the low 16 bits
    EXPECT_EQ(e->modeBits, render::kSpriteColourFourFloats);
    EXPECT_EQ(e->passByte, 0x34u);  // the twelfth argument's low byte
    EXPECT_EQ(e->enabled, 0x01u);
    // Offset, drawn z, +60 and +77..+79 untouched; so are the other entries.
    for (uint32_t at : {16u, 20u, 24u, 28u, 60u, 61u, 62u, 63u, 77u, 78u, 79u})
        EXPECT_EQ(Load8(e.Address() + at), 0xEEu) << at;
    for (uint32_t at = 0; at < 80; ++at) {
        EXPECT_EQ(Load8(Entry(0).Address() + at), 0xEEu);
        EXPECT_EQ(Load8(Entry(2).Address() + at), 0xEEu);
    }
}

TEST_F(SpriteEntriesTest, PresetRowsAndColourAddresses) {
    GuestAddress own = Place(std::array<be<float>, 4>{1.0f, 0.5f, 0.25f, 0.125f});
    struct Case {
        uint32_t colour;
        std::vector<float> expected;
    } cases[] = {
        {0, {0, 1, 2, 3}},
        {7, {70, 71, 72, 73}},
        {::game::render::kSpriteColourPresetsAddress + 16 * 7, {70, 71, 72, 73}},  // row 7 by address
        {20, {200, 201, 202, 203}},
        {own, {1.0f, 0.5f, 0.25f, 0.125f}},
    };
    for (const Case& c : cases) {
        Fill(0, 0, c.colour);
        EXPECT_EQ(Colour(0), c.expected) << std::hex << c.colour;
    }
}

TEST_F(SpriteEntriesTest, NoPositionKeepsThePositionAndStillWritesTheRest) {
    Fill(0, PlaceVec(1, 2, 3, 4).Address(), 1);
    Entry(0)->modeBits = 0x37;
    Fill(0, 0, 2, 0xAB);
    EXPECT_EQ(float(Entry(0)->base[1]), 2.0f);
    EXPECT_EQ(Colour(0), (std::vector<float>{20, 21, 22, 23}));
    EXPECT_EQ(Entry(0)->modeBits, 4u);
    EXPECT_EQ(Entry(0)->passByte, 0xABu);
}

class SpritePadTest : public SpriteEntriesTest {
protected:
    SpritePadTest() {
        StoreFloat(::game::image::kSpritePositionStep, 4.0f);
        StoreFloat(render::kSpriteLargestXAddress, 100.0f);
        StoreFloat(render::kSpriteLargestYAddress, 50.0f);
        StoreFloat(render::kSpriteScaleStepAddress, 0.25f);
        StoreFloat(::game::image::kSpriteLargestScale, 2.0f);
        StoreFloat(render::kSpriteSmallestScaleAddress, 0.5f);
        fighter_ = Alloc(64);
        Store8(fighter_ + flow::kFighterPadOffset, 3);
        flow::GetGameState()->controllingPlayer = fighter_;
        Store8(object_.Address() + render::kSpritePadControlOffset, 1);
        Place(10, 10, 1.0f);
    }
    void Place(float x, float y, float scale) {
        Entry(0)->base[0] = x;
        Entry(0)->base[1] = y;
        Entry(0)->widthB = scale;
        Entry(0)->heightB = scale;
    }
    void Hold(uint32_t buttons) { input::PadTime()->input.slots[3].held = buttons; }
    GuestAddress fighter_ = 0;
};

TEST_F(SpritePadTest, HeldButtonsMoveAndScaleWithinTheirBounds) {
    struct Case {
        float x, y, scale;
        uint32_t held;
        float ex, ey, escale;
    } cases[] = {
        {10, 10, 1.0f, 0x0800, 6, 10, 1.0f},   {2, 10, 1.0f, 0x0800, 0, 10, 1.0f},  // left clamps at 0
        {98, 10, 1.0f, 0x0400, 100, 10, 1.0f},                                      // right clamps at the largest x
        {10, 2, 1.0f, 0x2000, 10, 0, 1.0f},    {10, 48, 1.0f, 0x1000, 10, 50, 1.0f},
        {10, 10, 1.9f, 0x0200, 10, 10, 2.0f},  {10, 10, 0.6f, 0x0100, 10, 10, 0.5f},
        {10, 10, 1.0f, 0x0C00, 10, 10, 1.0f},   // left and right cancel
        {0, 10, 1.0f, 0x0C00, 4, 10, 1.0f},     // unless the left step clamped
        {10, 10, 1.0f, 0x0300, 10, 10, 1.0f},   // the two scale buttons cancel
        {10, 10, 2.0f, 0x0300, 10, 10, 1.75f},  // unless the larger one clamped
        {10, 10, 1.0f, 0x0000, 10, 10, 1.0f},
    };
    for (const Case& c : cases) {
        Place(c.x, c.y, c.scale);
        Hold(c.held);
        render::MoveSpriteWithPad(object_);
        EXPECT_EQ(float(Entry(0)->base[0]), c.ex) << std::hex << c.held;
        EXPECT_EQ(float(Entry(0)->base[1]), c.ey) << std::hex << c.held;
        EXPECT_EQ(float(Entry(0)->widthB), c.escale) << std::hex << c.held;
        EXPECT_EQ(float(Entry(0)->heightB), c.escale) << std::hex << c.held;
    }
}

TEST_F(SpritePadTest, NothingMovesWithoutPadControlOrAControllingPlayer) {
    Hold(0x2C00 | 0x0200);
    Store8(object_.Address() + render::kSpritePadControlOffset, 0);
    render::MoveSpriteWithPad(object_);
    EXPECT_EQ(float(Entry(0)->base[0]), 10.0f);
    Store8(object_.Address() + render::kSpritePadControlOffset, 1);
    flow::GetGameState()->controllingPlayer = 0u;
    render::MoveSpriteWithPad(object_);
    EXPECT_EQ(float(Entry(0)->base[0]), 10.0f);
    EXPECT_EQ(float(Entry(0)->widthB), 1.0f);
    // A pad number past the pad records reads no button either.
    flow::GetGameState()->controllingPlayer = fighter_;
    Store8(fighter_ + flow::kFighterPadOffset, 200);
    render::MoveSpriteWithPad(object_);
    EXPECT_EQ(float(Entry(0)->base[0]), 10.0f);
}

TEST_F(SpriteEntriesTest, BackingIsDrawnBehindAVisibleEntryOnly) {
    StoreFloat(render::kSpriteBackingMarginAddress, 2.0f);
    StoreFloat(render::kSpriteBackingFactorAddress, 2.0f);
    // A screen-effect record with its screen-scale flag clear: the corner passes through.
    Store32(framework::kScreenEffectPointerAddress, Alloc(128));
    GuestPtr<SpriteEntry> e = Entry(0);
    e->base[0] = 100.0f;
    e->base[1] = 60.0f;
    e->base[2] = 0.5f;
    e->widthA = 10.0f;
    e->heightA = 5.0f;
    e->widthB = 2.0f;
    e->heightB = 3.0f;
    e->enabled = 0;
    Store8(object_.Address() + render::kSpriteBackingOffset, 1);
    render::DrawSpriteBacking(object_);
    EXPECT_TRUE(Walk().empty());
    e->enabled = 1;
    Store8(object_.Address() + render::kSpriteBackingOffset, 0);
    render::DrawSpriteBacking(object_);
    EXPECT_TRUE(Walk().empty());
    Store8(object_.Address() + render::kSpriteBackingOffset, 1);
    render::DrawSpriteBacking(object_);
    std::vector<render::testing::Filed> filed = Walk();
    ASSERT_EQ(filed.size(), 1u);
    GuestAddress p = PayloadOf(filed[0].header);
    // W = 20, H = 15: corner (82, 47, 1.5), size 40 x 30.
    EXPECT_EQ(F(p + 0), 82.0f);
    EXPECT_EQ(F(p + 4), 47.0f);
    EXPECT_EQ(F(p + 8), 1.5f);
    EXPECT_EQ(F(p + 32), 122.0f);
    EXPECT_EQ(F(p + 36), 77.0f);
    EXPECT_EQ(Load32(p + 64), 0x000000C0u);
    EXPECT_EQ(Load32(p + 68), 1u);
}

}  // namespace
