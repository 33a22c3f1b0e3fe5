// The versus result screen and the two-fighter result set-up.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/results/result_draw.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_versus.h"
#include "game/frontend/results/result_widgets.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/records/image_constants.h"
#include "game/progress/storage_job.h"
#include "game/records/fighter_record.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_tables.h"
#include "result_text_recorder.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;

class VersusScreenTest : public testing::ResultTextTest {
protected:
    void SetUp() override {
        task_ = GuestPtr<framework::TaskNode>(Alloc(sizeof(framework::TaskNode), 16));
        for (GuestAddress f : {fight::kFighterRecord0Address, fight::kFighterRecord1Address})
            std::memset(HostPtr(f), 0, sizeof(fight::FighterRecord));
        Store16(fight::kFighterRecord0Address + kFighterCharacterOffset, 3);
        Store16(fight::kFighterRecord0Address + kFighterVariantOffset, 4);
        Store16(fight::kFighterRecord0Address + kFighterCostumeOffset, 5);
        Store16(fight::kFighterRecord1Address + kFighterCharacterOffset, 24);
        Store32(flow::kLanguageWordAddress, 0);
        Store8(kWinningSideAddress, 0);
        const std::pair<GuestAddress, float> floats[] = {
            {kResultScreenWidthAddress, 1280.0f},   {kResultLeftMarginAddress, 50.0f},
            {image::kVersusBandY, 200.0f},          {image::kVersusBandHeight, 300.0f},
            {kVersusBandDepthAddress, 0.5f},        {image::kVersusHeadingY, 210.0f},
            {image::kVersusPolygonBaseY, 230.0f},   {image::kVersusPolygonOffsetY, 4.0f},
            {kVersusPolygonSlantAddress, 16.0f},    {kVersusPolygonDepthAddress, 0.25f},
            {image::kVersusNameBoxY, 260.0f},       {kVersusNameBoxAXAddress, 0.0f},
            {kVersusNameBoxBXAddress, 640.0f},      {image::kVersusCountAX, 100.0f},
            {image::kVersusCountBX, 900.0f},        {image::kVersusCountHeadingY, 300.0f},
            {image::kVersusCountValueY, 340.0f},    {image::kVersusTwoDigitShift, -12.0f},
            {image::kVersusSharedHeadingY, 400.0f}, {image::kVersusSharedValueY, 440.0f},
            {kVersusSharedShiftAddress, -20.0f},
        };
        for (const auto& [a, v] : floats) StoreFloat(a, v);
        Store64(kVersusSharedScaleAddress, std::bit_cast<uint64_t>(1.5));
        extent_.Invokes([](GuestAddress w, GuestAddress h, GuestAddress, GuestAddress, uint32_t) {
            StoreFloat(w, 280.0f);
            StoreFloat(h, 20.0f);
        });
        nameBox_.Invokes([this](int32_t, int32_t, int32_t, GuestAddress at, uint32_t, int32_t) {
            boxAt_.push_back({LoadFloat(at), LoadFloat(at + 4)});
        });
        polygon_.Invokes([this](int32_t, GuestPtr<framework::Float4> v, GuestPtr<be<uint32_t>>, uint32_t, float) {
            for (int i = 0; i < 4; ++i) corners_[i] = {static_cast<float>(v[i].x), static_cast<float>(v[i].y)};
        });
    }
    static uint64_t D(double v) { return std::bit_cast<uint64_t>(v); }
    GuestPtr<framework::TaskNode> task_;
    std::pair<float, float> corners_[4];
    std::vector<std::pair<float, float>> boxAt_;
    FakeRoutine<decltype(DrawScreenDimmer)> dimmer_{&DrawScreenDimmer};
    FakeRoutine<decltype(DrawResultTitle)> title_{&DrawResultTitle};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, GuestAddress, uint32_t)> extent_{
        GUEST_ADDRESS_OF(render::DebugTextExtentCounted)};
    FakeRoutine<decltype(render::DrawPolygonPackedColours)> polygon_{&render::DrawPolygonPackedColours};
    FakeRoutine<decltype(render::DrawScreenRectAt)> band_{&render::DrawScreenRectAt};
    FakeRoutine<decltype(DrawCharacterNameBox)> nameBox_{&DrawCharacterNameBox};
};

TEST_F(VersusScreenTest, CountsShiftFromTwoDigitsAndStopAt999) {
    const struct {
        uint32_t count;
        float shift;
        uint64_t shown;
    } cases[] = {{9, 0.0f, 9}, {10, -12.0f, 10}, {999, -12.0f, 999}, {1000, -12.0f, 999}, {65535, -12.0f, 999}};
    for (const auto& c : cases) {
        Store16(fight::kFighterRecord0Address + kFighterVersusCountOffset, static_cast<uint16_t>(c.count));
        Store16(fight::kFighterRecord1Address + kFighterVersusCountOffset, static_cast<uint16_t>(c.count));
        Store32(kVersusSharedCountAddress, c.count);
        printed_.clear();
        CallGuest<void>(0x821AF1E0, task_);
        const auto counts = PrintedWith(image::kVersusCountFormat);
        ASSERT_EQ(counts.size(), 2u);
        EXPECT_EQ(counts[0]->x, 100.0f + c.shift) << c.count;
        EXPECT_EQ(counts[1]->x, 900.0f + c.shift) << c.count;
        EXPECT_EQ(counts[0]->y, 340.0f);
        EXPECT_EQ(counts[0]->slots[2], D(c.shift));
        EXPECT_EQ(counts[0]->slots[3], c.shown);
        EXPECT_EQ(counts[1]->slots[3], c.shown);
        const auto shared = PrintedWith(image::kVersusSharedFormat);
        ASSERT_EQ(shared.size(), 1u);
        const float sharedShift = c.count < 10 ? 0.0f : -20.0f;
        EXPECT_EQ(shared[0]->x, 50.0f + sharedShift);
        EXPECT_EQ(shared[0]->slots,
                  (std::vector<uint64_t>{~0ull, shared[0]->slots[1], D(1.5), D(1.5), D(sharedShift), c.shown}));
    }
    EXPECT_EQ(Load8(kVersusFinishedAddress), 1);  // from the first frame
    EXPECT_EQ(Load32(task_.Address() + 68), 5u);
}

TEST_F(VersusScreenTest, TheWinnersCountBlinksAndWithoutAWinnerTheShared) {
    const struct {
        int8_t winner;
        uint64_t a, b, shared;
    } cases[] = {{0, 8, 14, 14}, {1, 14, 8, 14}, {-1, 14, 14, 8}};
    for (const auto& c : cases) {
        Store8(kWinningSideAddress, static_cast<uint8_t>(c.winner));
        for (uint32_t n : {0u, 1u, 2u, 3u, 4u}) {
            task_->word44 = n;
            printed_.clear();
            UpdateVersusResultScreen(task_);
            const bool blink = (n & 2) != 0;
            const auto counts = PrintedWith(image::kVersusCountFormat);
            EXPECT_EQ(counts[0]->slots[1], blink ? c.a : 14u);
            EXPECT_EQ(counts[1]->slots[1], blink ? c.b : 14u);
            EXPECT_EQ(PrintedWith(image::kVersusSharedFormat)[0]->slots[1], blink ? c.shared : 14u);
        }
    }
}

TEST_F(VersusScreenTest, TheTitleWordChoosesTheTitleAndTheNameBoxLines) {
    for (uint32_t word : {0u, 1u, 2u}) {
        Store32(kResultTitleWordAddress, word);
        UpdateVersusResultScreen(task_);
        EXPECT_EQ(texts_[std::get<0>(title_.calls().back())], word == 1 ? 0x7000085u : 0x7000084u);
        const auto calls = nameBox_.calls();
        const auto a = calls[calls.size() - 2], b = calls.back();
        EXPECT_EQ(std::make_tuple(std::get<0>(a), std::get<1>(a), std::get<2>(a)), std::make_tuple(3, 4, 5));
        EXPECT_EQ(boxAt_[boxAt_.size() - 2], std::make_pair(0.0f, 260.0f));
        EXPECT_EQ(std::get<4>(a), 0u);
        EXPECT_EQ(std::get<0>(b), 24);
        EXPECT_EQ(boxAt_.back(), std::make_pair(640.0f, 260.0f));
        EXPECT_EQ(std::get<4>(b), 1u);
        EXPECT_EQ(std::get<5>(a), word == 1 ? 1 : 0);
        EXPECT_EQ(std::get<5>(b), word == 1 ? 1 : 0);
    }
    ASSERT_EQ(band_.callCount(), 3u);
    EXPECT_EQ(band_.calls()[0], std::make_tuple(0.0f, 200.0f, 0.5f, 1280.0f, 300.0f, 0x00008040u, 1u));
    // The heading's backing: d = 1280 - 280 = 1000, centred on the band.
    EXPECT_EQ(corners_[0], std::make_pair(484.0f, 210.0f));
    EXPECT_EQ(corners_[1], std::make_pair(780.0f, 210.0f));
    EXPECT_EQ(corners_[2], std::make_pair(500.0f, 236.0f));
    EXPECT_EQ(corners_[3], std::make_pair(796.0f, 236.0f));
    const auto headings = PrintedWith(image::kSummaryHeadingFormat);
    ASSERT_EQ(headings.size(), 12u);  // the heading, both sides' and the shared, per frame
    EXPECT_EQ(texts_[static_cast<GuestAddress>(headings[0]->slots[1])], 0x700002Au);
    EXPECT_EQ(texts_[static_cast<GuestAddress>(headings[1]->slots[1])], 0x3000013u);
    EXPECT_EQ(texts_[static_cast<GuestAddress>(headings[2]->slots[1])], 0x3000015u);
    EXPECT_EQ(texts_[static_cast<GuestAddress>(headings[3]->slots[1])], 0x3000014u);
    EXPECT_EQ(headings[3]->y, 400.0f);
}

class TwoFighterSetUpTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        for (GuestAddress f : {fight::kFighterRecord0Address, fight::kFighterRecord1Address}) {
            Store16(f + kFighterCharacterOffset, 7);
            Store16(f + kFighterVariantOffset, 1);
        }
        Store16(fight::kFighterRecord1Address + kFighterVariantOffset, 9);
        g_twoFighterResultImageData = {{100.0f, 900.0f}, 400.0f, 0.5f, 32.0f, 48.0f, 1.0f};
        Store32(kIconTextureSetWordAddress, 0x30005000);
        Store8(kVersusFinishedAddress, 1);
        ids_.Invokes([](int32_t id, int32_t variant) { return variant == 9 ? -1 : id * 10 + variant; });
        spawn_.Invokes([this](GuestPtr<framework::Float4> at, uint32_t, uint32_t, GuestAddress set, uint32_t element,
                              uint32_t kind, uint32_t display, int32_t blend, float w, float h, float e) {
            spawned_.push_back({static_cast<float>(at->x), element});
            EXPECT_EQ(static_cast<float>(at->y), 400.0f);
            EXPECT_EQ(static_cast<float>(at->w), 1.0f);
            EXPECT_EQ(set, 0x30005000u);
            EXPECT_EQ(std::make_tuple(kind, display, blend, w, h, e), std::make_tuple(2u, 1u, 7, 32.0f, 48.0f, 1.0f));
            return 0u;  // the pool is exhausted
        });
    }
    void TearDown() override { g_twoFighterResultImageData = {}; }
    std::vector<std::pair<float, uint32_t>> spawned_;
    FakeRoutine<decltype(GetIdListEntry)> ids_{&GetIdListEntry};
    FakeRoutine<decltype(SpawnScreenIconTask)> spawn_{&SpawnScreenIconTask};
};

TEST_F(TwoFighterSetUpTest, BothFightersGetAShownIconEvenWithoutNodes) {
    CallGuest<void>(0x821AF1D8, 0u);
    ASSERT_EQ(spawned_.size(), 2u);
    EXPECT_EQ(spawned_[0], std::make_pair(100.0f, 71u));
    EXPECT_EQ(spawned_[1], std::make_pair(900.0f, 0u));  // (7, 9) has no icon: (0, 0)'s
    EXPECT_EQ(ids_.calls().back(), std::make_tuple(0, 0));
    EXPECT_EQ(Load8(kVersusFinishedAddress), 0);
}

}  // namespace
}  // namespace game::frontend
