// The character count screen's cells and finished flag.
#include <gtest/gtest.h>

#include <bit>

#include "game/framework/debugtext/debug_text.h"
#include "game/framework/math_routines.h"
#include "game/frontend/mode_screens.h"
#include "game/frontend/result_screens.h"
#include "game/frontend/selection_screen.h"
#include "game/progress/achievements.h"
#include "game/render/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;

class CountCellTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        StoreFloat(kCountCellBaseXAddress, 100.0f);
        StoreFloat(kCountCellBaseYAddress, 200.0f);
        StoreFloat(kCountColumnStepAddress, 30.0f);
        StoreFloat(kCountRowStepAddress, 40.0f);
        StoreFloat(kCountIconHalfSizeAddress, 8.0f);
        StoreFloat(kCountCellSideAddress, 16.0f);
        StoreFloat(kCountCellDepthAddress, 0.25f);
        StoreFloat(kCountTextBaseXAddress, 90.0f);
        StoreFloat(kCountTextBaseYAddress, 230.0f);
        std::memset(HostPtr(kCountScreenIdsAddress), 0, 25 * 4);
        std::memset(HostPtr(kCountScreenSoundsAddress), 0, 25 * 4);
        std::memset(HostPtr(kCountScreenIconsAddress), 0, 32 * 4);
        scale_.Invokes([](uint32_t, GuestPtr<framework::Float4> out, float x, float y, float z,
                          framework::FloatPtr width) {
            *out = framework::Float4{x + 1.0f, y, z, 1.0f};  // a recognisable adjustment
            *width = static_cast<float>(*width) * 2.0f;
            return out;
        });
        print_.Invokes([this](float x, float y, GuestAddress format, GuestAddress args, uint32_t n) {
            printed_.push_back({x, y, format, n >= 2 ? Load64(args + 8) : ~0ull});
        });
        rect_.Invokes([this](GuestPtr<framework::Float4> corner, float w, float h, uint32_t colour, uint32_t) {
            rects_.push_back({static_cast<float>(corner->x), static_cast<float>(corner->y), w, h, colour});
        });
    }
    struct Printed {
        float x, y;
        GuestAddress format;
        uint64_t value;
    };
    struct Rect {
        float x, y, w, h;
        uint32_t colour;
    };
    std::vector<Printed> printed_;
    std::vector<Rect> rects_;
    FakeRoutine<decltype(framework::ScaleScreenPositionXyz)> scale_{&framework::ScaleScreenPositionXyz};
    FakeRoutine<decltype(render::DrawScreenRectXY)> rect_{&render::DrawScreenRectXY};
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> print_{
        GUEST_ADDRESS_OF(framework::DebugPrintAtCounted)};
    FakeRoutine<decltype(sound::PlaySoundEffect)> sound_{&sound::PlaySoundEffect};
};

TEST_F(CountCellTest, ACellShowsItsIconCountAndSoundOnce) {
    Store32(kCountScreenCountAddress, 10);
    Store32(kCountScreenIdsAddress + 4 * 9, 5);
    Store16(kCharacterCountsAddress + 2 * 5, 42);
    const GuestAddress icon = Alloc(256, 16);
    Store32(kCountScreenIconsAddress + 4 * 9, icon);
    DrawCharacterCountCell(1, 1, 9);  // the second row
    ASSERT_EQ(rects_.size(), 1u);
    EXPECT_EQ(rects_[0].x, 100.0f + 30.0f - 8.0f + 1.0f);
    EXPECT_EQ(rects_[0].y, 200.0f + 40.0f - 8.0f);
    EXPECT_EQ(rects_[0].w, 32.0f);  // the adjusted width
    EXPECT_EQ(rects_[0].h, 16.0f);
    EXPECT_EQ(rects_[0].colour, 0x00000080u);
    EXPECT_EQ(std::get<0>(scale_.calls()[0]), 64u);
    EXPECT_EQ(Load8(icon + 188), 1);
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_[0].x, 120.0f);
    EXPECT_EQ(printed_[0].y, 270.0f);
    EXPECT_EQ(printed_[0].format, kCountCellFormatAddress);
    EXPECT_EQ(printed_[0].value, 42u);
    ASSERT_EQ(sound_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(sound_.calls()[0]), 25);
    DrawCharacterCountCell(1, 1, 9);
    EXPECT_EQ(sound_.callCount(), 1u);  // once per cell
    EXPECT_EQ(printed_.size(), 2u);
}

TEST_F(CountCellTest, CountsAreCappedAndMissingCellsDrawNothing) {
    Store32(kCountScreenCountAddress, 2);
    Store32(kCountScreenIdsAddress, 3);
    Store16(kCharacterCountsAddress + 2 * 3, 65535);
    DrawCharacterCountCell(0, 0, 0);  // icon slot 0: no node to show, still drawn
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_[0].value, 999u);
    for (int32_t index : {2, 24, -1}) DrawCharacterCountCell(0, 0, index);
    Store32(kCountScreenCountAddress, 0);
    DrawCharacterCountCell(0, 0, 0);  // an empty grid
    EXPECT_EQ(printed_.size(), 1u);
    EXPECT_EQ(rects_.size(), 1u);
    EXPECT_EQ(sound_.callCount(), 1u);
}

TEST_F(CountCellTest, TheFinishedFlagIsItsByte) {
    Store8(kCountScreenFinishedAddress, 0);
    EXPECT_EQ(IsCharacterCountScreenFinished(), 0u);
    Store8(kCountScreenFinishedAddress, 1);
    EXPECT_EQ(CallRegistered<&IsCharacterCountScreenFinished>(), 1u);
    EXPECT_EQ(GUEST_ADDRESS_OF(IsCharacterCountScreenFinished), 0x821ABE30u);
    EXPECT_EQ(GUEST_ADDRESS_OF(DrawCharacterCountCell), 0x821ABE40u);
}

class CountStartTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        for (uint32_t e = 0; e < 25; ++e) {
            Store8(kCountedCharacterTableAddress + 34 * e, static_cast<uint8_t>(e));
            Store16(kCharacterCountsAddress + 2 * e, 0);
        }
        StoreFloat(kCountFirstIconXAddress, 10.0f);
        StoreFloat(kCountFirstIconYAddress, 20.0f);
        StoreFloat(kCountIconDepthAddress, 0.5f);
        StoreFloat(kCountColumnStepAddress, 5.0f);
        StoreFloat(kCountRowStepAddress, 7.0f);
        StoreFloat(kCountRowRewindAddress, 40.0f);
        StoreFloat(kCountPlayerIconXAddress, 300.0f);
        StoreFloat(kCountPlayerIconYAddress, 400.0f);
        StoreFloat(kCountIconHalfSizeAddress, 8.0f);
        Store32(kIconTextureSetWordAddress, 0x30002000);
        fighter_ = Alloc(256, 16);
        Store16(fighter_ + kFighterCharacterOffset, 12);
        Store16(fighter_ + kFighterVariantOffset, 3);
        Store32(kControllingFighterWordAddress, fighter_);
        Store8(kCountScreenFinishedAddress, 1);
        for (uint32_t i = 0; i < 25; ++i) Store32(kCountScreenSoundsAddress + 4 * i, 1);
        ids_.Invokes([](int32_t id, int32_t variant) { return id == 4 ? -1 : 100 + id + variant; });
        spawn_.Invokes([this](GuestPtr<framework::Float4> at, uint32_t, uint32_t, GuestAddress set, uint32_t element,
                              uint32_t kind, uint32_t display, int32_t blend, float, float, float) {
            spawned_.push_back({static_cast<float>(at->x), static_cast<float>(at->y), element, display});
            EXPECT_EQ(set, 0x30002000u);
            EXPECT_EQ(kind, 2u);
            EXPECT_EQ(blend, 7);
            return spawned_.size() == 2 ? 0u : 0x40000000u + static_cast<uint32_t>(spawned_.size());
        });
    }
    struct Spawned {
        float x, y;
        uint32_t element, display;
    };
    GuestAddress fighter_ = 0;
    std::vector<Spawned> spawned_;
    FakeRoutine<decltype(GetIdListEntry)> ids_{&GetIdListEntry};
    FakeRoutine<decltype(SpawnScreenIconTask)> spawn_{&SpawnScreenIconTask};
    FakeRoutine<decltype(progress::TryAwardAchievement)> award_{&progress::TryAwardAchievement};
};

TEST_F(CountStartTest, TheGridTakesTheCountedCharactersInTableOrder) {
    const uint32_t counted[] = {0, 2, 4, 5, 6, 7, 8, 9, 11};  // nine: the ninth opens the second row
    for (uint32_t id : counted) Store16(kCharacterCountsAddress + 2 * id, 1);
    Store32(kModeSubModeWordAddress, 8);
    CharacterCountScreenStartEntry(GuestPtr<framework::TaskNode>());
    ASSERT_EQ(Load32(kCountScreenCountAddress), 9u);
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(Load32(kCountScreenIdsAddress + 4 * i), counted[i]);
    ASSERT_EQ(spawned_.size(), 10u);
    EXPECT_EQ(spawned_[2].element, 100u);  // id 4 has no entry: character 0's
    EXPECT_EQ(spawned_[1].element, 102u);
    EXPECT_EQ(spawned_[7].x, 45.0f);
    EXPECT_EQ(spawned_[8].x, 10.0f);  // rewound by 40 after eight steps of 5
    EXPECT_EQ(spawned_[8].y, 27.0f);
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(spawned_[i].display, 0u);
    EXPECT_EQ(Load32(kCountScreenIconsAddress + 4), 0u);  // the pool had none: 0 kept
    EXPECT_EQ(spawned_[9].x, 300.0f);
    EXPECT_EQ(spawned_[9].element, 115u);  // the player's character 12, variant 3
    EXPECT_EQ(spawned_[9].display, 1u);
    EXPECT_EQ(Load32(kCountScreenPlayerIconAddress), 0x4000000Au);
    EXPECT_EQ(Load8(kCountScreenFinishedAddress), 0);
    EXPECT_EQ(Load32(kCountScreenSoundsAddress), 0u);
    EXPECT_EQ(award_.callCount(), 0u);  // only sub-mode 9 tries the achievement
}

TEST_F(CountStartTest, SubModeNineTriesAchievementSevenOnTheCount) {
    Store32(kModeSubModeWordAddress, 9);
    CharacterCountScreenStartEntry(GuestPtr<framework::TaskNode>());
    EXPECT_EQ(Load32(kCountScreenCountAddress), 0u);  // an empty grid
    ASSERT_EQ(award_.callCount(), 1u);
    const auto call = award_.calls()[0];
    EXPECT_EQ(std::get<1>(call), kCountScreenCountAddress);
    EXPECT_EQ(GUEST_ADDRESS_OF(StartCharacterCountScreen), 0x821ABBF0u);
    EXPECT_EQ(GUEST_ADDRESS_OF(CharacterCountScreenStartEntry), 0x821ABB88u);
}

}  // namespace
}  // namespace game::frontend
