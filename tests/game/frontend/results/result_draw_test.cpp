// The frame pieces the result screens share: dimmer, title band, the flashing
// caption and both fighters' pad word.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/frontend/results/result_draw.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/storage_job.h"
#include "game/records/fighter_record.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;

class ResultDrawTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        StoreFloat(kResultScreenWidthAddress, 1280.0f);
        StoreFloat(kResultScreenHeightAddress, 720.0f);
        StoreFloat(kResultDimmerDepthAddress, 0.75f);
        StoreFloat(image::kResultBandTop, 40.0f);
        StoreFloat(image::kResultBandHeight, 64.0f);
        StoreFloat(kResultLeftMarginAddress, 96.0f);
        StoreFloat(image::kResultTitleRow, 52.0f);
        StoreFloat(image::kResultCaptionRow, 600.0f);
        Store64(kResultTitleSizeAddress, std::bit_cast<uint64_t>(1.25));
        Store64(kResultCaptionSizeAddress, std::bit_cast<uint64_t>(0.875));
        Store32(flow::kLanguageWordAddress, 3);
        g_resultDrawImageData.bandDepth = 0.5f;
        print_.Invokes([this](float x, float y, GuestAddress format, GuestAddress args, uint32_t n) {
            Printed p{x, y, format, {}};
            for (uint32_t i = 0; i < n; ++i) p.slots.push_back(Load64(args + 8 * i));
            printed_.push_back(p);
        });
        lookup_.Returns(0x20008000u);
    }
    void TearDown() override { g_resultDrawImageData = {}; }
    struct Printed {
        float x, y;
        GuestAddress format;
        std::vector<uint64_t> slots;
    };
    static uint64_t D(double v) { return std::bit_cast<uint64_t>(v); }
    std::vector<Printed> printed_;
    FakeRoutine<decltype(render::DrawScreenRectAt)> rect_{&render::DrawScreenRectAt};
    FakeRoutine<decltype(render::ResetDebugText)> reset_{&render::ResetDebugText};
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> print_{
        GUEST_ADDRESS_OF(render::DebugPrintAtCounted)};
    FakeRoutine<decltype(text::LookupText)> lookup_{&text::LookupText};
};

TEST_F(ResultDrawTest, TheDimmerCoversTheScreen) {
    CallGuest<void>(GUEST_ADDRESS_OF(DrawScreenDimmer));
    ASSERT_EQ(rect_.callCount(), 1u);
    EXPECT_EQ(rect_.calls()[0], std::make_tuple(0.0f, 0.0f, 0.75f, 1280.0f, 720.0f, 0x00250025u, 1u));
    EXPECT_TRUE(printed_.empty());
}

TEST_F(ResultDrawTest, TheTitleDrawsItsBandResetsTheTextAndPrintsTheText) {
    DrawResultTitle(0x20001230);
    ASSERT_EQ(rect_.callCount(), 1u);
    EXPECT_EQ(rect_.calls()[0], std::make_tuple(0.0f, 40.0f, 0.5f, 1280.0f, 64.0f, 0x000000C0u, 1u));
    ASSERT_EQ(reset_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(reset_.calls()[0]), 0);
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_[0].x, 96.0f);
    EXPECT_EQ(printed_[0].y, 52.0f);
    EXPECT_EQ(printed_[0].format, kResultTitleFormatAddress);
    EXPECT_EQ(printed_[0].slots, (std::vector<uint64_t>{0xFFCE3FFFu, D(1.25), D(1.25), 0x20001230u}));
}

TEST_F(ResultDrawTest, TheCaptionShowsForSixtyFramesChangingStyleEveryTwo) {
    const struct {
        int32_t frames;
        bool shown;
        uint64_t style;
    } cases[] = {{0, true, 14}, {1, true, 14},  {2, true, 2},   {3, true, 2},      {4, true, 14},
                 {59, true, 2}, {60, false, 0}, {61, false, 0}, {100000, false, 0}};
    for (const auto& c : cases) {
        printed_.clear();
        DrawBlinkingCaption(c.frames);
        ASSERT_EQ(printed_.size(), c.shown ? 1u : 0u) << c.frames;
        if (!c.shown) continue;
        EXPECT_EQ(printed_[0].x, 96.0f);
        EXPECT_EQ(printed_[0].y, 600.0f);
        EXPECT_EQ(printed_[0].format, image::kResultCaptionFormat);
        EXPECT_EQ(printed_[0].slots, (std::vector<uint64_t>{D(0.875), D(0.875), ~0ull, c.style, 0x20008000u}))
            << c.frames;
    }
    ASSERT_EQ(lookup_.callCount(), 6u);  // looked up only when shown
    EXPECT_EQ(lookup_.calls()[0], std::make_tuple(0x0700007Au, 3));
    EXPECT_EQ(rect_.callCount(), 0u);
}

class FightersPadTest : public guest::testing::GuestTest {
protected:
    void Pads(int8_t a, int8_t b) {
        Store8(fight::kFighterRecord0Address + 2, static_cast<uint8_t>(a));
        Store8(fight::kFighterRecord1Address + 2, static_cast<uint8_t>(b));
    }
    static void Word(uint32_t pad, uint32_t offset, uint32_t value) {
        Store32(input::kPadTimeStateAddress + kPadRecordSize * pad + offset, value);
    }
};

TEST_F(FightersPadTest, EachKindReadsItsWordAndTheLargerSignedWins) {
    Pads(1, 3);
    const struct {
        int32_t kind;
        uint32_t offset, a, b;
        int32_t expect;
    } cases[] = {
        {0, 0, 5, 9, 9},
        {1, 4, 0x2000, 0x1000, 0x2000},
        {2, 12, 0x1000, 0x1000, 0x1000},
        {2, 12, 0x80000000u, 1, 1},  // the top bit compares as negative
        {0, 0, 1, 0x80000000u, 1},
    };
    for (const auto& c : cases) {
        for (uint32_t offset : {0u, 4u, 8u, 12u}) Word(1, offset, 0), Word(3, offset, 0);
        Word(1, c.offset, c.a);
        Word(3, c.offset, c.b);
        EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(GetFightersPadWord), c.kind), c.expect) << c.kind;
    }
}

TEST_F(FightersPadTest, OtherKindsAndPadsOutsideTheRecordsReadNothing) {
    Pads(0, 0);  // both on one pad: that pad's word
    Word(0, 0, 77);
    EXPECT_EQ(GetFightersPadWord(0), 77);
    for (uint32_t offset : {0u, 4u, 8u, 12u, 16u}) Word(0, offset, 0x1234);
    for (int32_t kind : {3, 4, 255, -1, INT32_MIN}) EXPECT_EQ(GetFightersPadWord(kind), 0) << kind;
    Pads(-1, 4);
    EXPECT_EQ(GetFightersPadWord(0), 0);
    Pads(-1, 0);
    EXPECT_EQ(GetFightersPadWord(1), 0x1234);
}

}  // namespace
}  // namespace game::frontend
