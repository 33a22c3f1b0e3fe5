// The character count screen's cells and finished flag.
#include <gtest/gtest.h>

#include <bit>

#include "game/framework/debugtext/debug_text.h"
#include "game/framework/math_routines.h"
#include "game/frontend/mode_screens.h"
#include "game/frontend/result_screens.h"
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

}  // namespace
}  // namespace game::frontend
