// The character count screen's cells and finished flag.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <climits>
#include <map>
#include <string>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/game_state_fields.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/results/result_count_screen.h"
#include "game/framework/math/math_screen.h"
#include "game/frontend/results/result_draw.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_widgets.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/storage_job.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "result_text_recorder.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;

class CountCellTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        StoreFloat(kCountCellBaseXAddress, 100.0f);
        StoreFloat(image::kCountCellBaseY, 200.0f);
        StoreFloat(image::kCountColumnStep, 30.0f);
        StoreFloat(image::kCountRowStep, 40.0f);
        StoreFloat(kCountIconHalfSizeAddress, 8.0f);
        StoreFloat(kCountCellSideAddress, 16.0f);
        StoreFloat(kCountCellDepthAddress, 0.25f);
        StoreFloat(kCountTextBaseXAddress, 90.0f);
        StoreFloat(image::kCountTextBaseY, 230.0f);
        std::memset(HostPtr(kCountScreenIdsAddress), 0, 25 * 4);
        std::memset(HostPtr(kCountScreenSoundsAddress), 0, 25 * 4);
        std::memset(HostPtr(kCountScreenIconsAddress), 0, 32 * 4);
        scale_.Invokes(
            [](uint32_t, GuestPtr<framework::Float4> out, float x, float y, float z, framework::FloatPtr width) {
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
        GUEST_ADDRESS_OF(render::DebugPrintAtCounted)};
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
    EXPECT_EQ(printed_[0].format, image::kCountCellFormat);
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
        StoreFloat(image::kCountFirstIconY, 20.0f);
        StoreFloat(kCountIconDepthAddress, 0.5f);
        StoreFloat(image::kCountColumnStep, 5.0f);
        StoreFloat(image::kCountRowStep, 7.0f);
        StoreFloat(image::kCountRowRewind, 40.0f);
        StoreFloat(image::kCountPlayerIconX, 300.0f);
        StoreFloat(image::kCountPlayerIconY, 400.0f);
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

// ---- the frame -------------------------------------------------------------------------------

class CountFrameTest : public testing::ResultTextTest {
protected:
    void SetUp() override {
        task_ = GuestPtr<framework::TaskNode>(Alloc(sizeof(framework::TaskNode), 16));
        for (uint32_t e = 0; e < 25; ++e) {
            Store8(kCountedCharacterTableAddress + 34 * e, static_cast<uint8_t>(e));
            Store16(kCharacterCountsAddress + 2 * e, 0);
        }
        fighter_ = Alloc(0x5000, 16);
        Store16(fighter_ + kFighterCharacterOffset, 12);
        Store16(fighter_ + kFighterVariantOffset, 3);
        Store16(fighter_ + kFighterCostumeOffset, 2);
        Store32(kControllingFighterWordAddress, fighter_);
        Store32(flow::kLanguageWordAddress, 1);
        const std::pair<GuestAddress, float> floats[] = {
            {kCountSubCaptionXAddress, 11.0f},      {image::kCountSubCaptionY, 12.0f},
            {kCountNameBoxXAddress, 13.0f},         {kCountNameBoxYAddress, 14.0f},
            {image::kCountTotalX, 640.0f},          {image::kCountTotalY, 500.0f},
            {kCountTotalScaleAddress, 2.0f},        {image::kCountTotalMaxWidth, 100.0f},
            {image::kCountBackingCap, 300.0f},      {kCountBackingSlantAddress, 8.0f},
            {kCountBackingInsetAAddress, 3.0f},     {kCountBackingInsetBAddress, 4.0f},
            {kCountBackingExtraWidthAddress, 6.0f}, {kCountBackingDepthAddress, 0.125f},
            {kCountBackingHeightAddress, 20.0f},    {image::kCountRatioY, 540.0f},
            {kCountCellDepthAddress, 0.25f},
        };
        for (const auto& [a, v] : floats) StoreFloat(a, v);
        for (const auto& [a, v] : {std::pair{image::kCountSubCaptionScale, 1.5},
                                   {kCountTotalHeightScaleAddress, 0.5},
                                   {image::kCountBackingBaseY, 480.0},
                                   {image::kCountBackingOffsetY, 2.0},
                                   {kCountRatioScaleAddress, 0.75}})
            Store64(a, std::bit_cast<uint64_t>(v));
        std::memcpy(HostPtr(image::kCountTotalTextFormat), "%s %d", 6);
        Store32(kCountScreenCountAddress, 0);
        std::memset(HostPtr(kCountScreenSoundsAddress), 0, 100);
        Store8(kCountScreenFinishedAddress, 0);
        extent_.Invokes([this](GuestAddress w, GuestAddress h, GuestAddress, GuestAddress args, uint32_t) {
            measured_ = ReadString(static_cast<GuestAddress>(Load64(args)));
            StoreFloat(w, width_);
            StoreFloat(h, 10.0f);
        });
        polygon_.Invokes([this](int32_t, GuestPtr<framework::Float4> v, GuestPtr<be<uint32_t>> c, uint32_t, float) {
            for (int i = 0; i < 4; ++i) vertices_[i] = {static_cast<float>(v[i].x), static_cast<float>(v[i].y)};
            for (int i = 0; i < 4; ++i) colours_[i] = c[i];
        });
        nameBox_.Invokes([this](int32_t, int32_t, int32_t, GuestAddress at, uint32_t, int32_t) {
            boxAt_.push_back({LoadFloat(at), LoadFloat(at + 4)});
        });
        backing_.Invokes([this](GuestPtr<framework::Float4> corner, float w, float h, uint32_t colour, uint32_t) {
            backingRect_ = {static_cast<float>(corner->x), static_cast<float>(corner->y), w, h};
            backingColour_ = colour;
        });
    }
    std::string ReadString(GuestAddress a) { return reinterpret_cast<const char*>(HostPtr(a)); }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) UpdateCharacterCountScreen(task_);
    }
    void Count(std::initializer_list<uint32_t> ids, uint16_t each) {
        uint32_t n = 0;
        for (uint32_t id : ids) {
            Store16(kCharacterCountsAddress + 2 * id, each);
            Store32(kCountScreenIdsAddress + 4 * n++, id);
        }
        Store32(kCountScreenCountAddress, n);
    }
    static uint64_t D(double v) { return std::bit_cast<uint64_t>(v); }
    GuestPtr<framework::TaskNode> task_;
    GuestAddress fighter_ = 0;
    float width_ = 50.0f;
    std::string measured_;
    std::pair<float, float> vertices_[4];
    uint32_t colours_[4] = {};
    std::array<float, 4> backingRect_{};
    std::vector<std::pair<float, float>> boxAt_;
    uint32_t backingColour_ = 0;
    FakeRoutine<decltype(DrawScreenDimmer)> dimmer_{&DrawScreenDimmer};
    FakeRoutine<decltype(DrawResultTitle)> title_{&DrawResultTitle};
    FakeRoutine<decltype(DrawBlinkingCaption)> caption_{&DrawBlinkingCaption};
    FakeRoutine<decltype(DrawCharacterNameBox)> nameBox_{&DrawCharacterNameBox};
    FakeRoutine<decltype(DrawCharacterCountCell)> cell_{&DrawCharacterCountCell};
    FakeRoutine<decltype(framework::IsPlayerRanked)> ranked_{&framework::IsPlayerRanked};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, GuestAddress, uint32_t)> extent_{
        GUEST_ADDRESS_OF(render::DebugTextExtentCounted)};
    FakeRoutine<decltype(render::DrawPolygonPackedColours)> polygon_{&render::DrawPolygonPackedColours};
    FakeRoutine<decltype(render::DrawScreenRectXY)> backing_{&render::DrawScreenRectXY};
    FakeRoutine<decltype(sound::PlaySoundEffect)> sound_{&sound::PlaySoundEffect};
};

TEST_F(CountFrameTest, AnEmptyGridShowsTheTotalFromFrame71) {
    Frames(71);
    // Cells are asked for from frame 61 on; past the count they draw nothing.
    ASSERT_EQ(cell_.callCount(), 13u);  // cell 0 from frame 61, cell 1 from 68
    EXPECT_EQ(cell_.calls()[12], std::make_tuple(1, 0, 1));
    EXPECT_EQ(polygon_.callCount(), 0u);
    EXPECT_EQ(Load8(kCountScreenFinishedAddress), 0);
    EXPECT_EQ(Load32(task_.Address() + 68), 71u);
    Frames(1);  // frame 71
    EXPECT_EQ(polygon_.callCount(), 1u);
    EXPECT_EQ(Load8(kCountScreenFinishedAddress), 1);
    EXPECT_EQ(measured_, "t117440551 0");  // text 0x7000027 and a total of 0
    ASSERT_EQ(sound_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(sound_.calls()[0]), 26);
    Frames(5);
    EXPECT_EQ(sound_.callCount(), 1u);  // once
    EXPECT_EQ(polygon_.callCount(), 6u);
    EXPECT_EQ(dimmer_.callCount(), 77u);
    EXPECT_EQ(title_.callCount(), 77u);
    EXPECT_EQ(caption_.callCount(), 0u);  // not ranked
}

TEST_F(CountFrameTest, CellsAppearEverySevenFramesFromFrame61AndNineEntriesTotalFrom134) {
    Count({1, 2, 3, 4, 5, 6, 7, 8, 9}, 3);
    Frames(61);
    EXPECT_EQ(cell_.callCount(), 0u);
    Frames(1);  // frame 61: cell 0
    ASSERT_EQ(cell_.callCount(), 1u);
    EXPECT_EQ(cell_.calls()[0], std::make_tuple(0, 0, 0));
    Frames(134 - 62);  // up to frame 133
    EXPECT_EQ(polygon_.callCount(), 0u);
    const auto calls = cell_.calls();
    EXPECT_EQ(calls.back(), std::make_tuple(2, 1, 10));  // frame 133 draws cells 0..10
    Frames(1);
    EXPECT_EQ(polygon_.callCount(), 1u);
    EXPECT_EQ(measured_, "t117440551 27");
    Frames(222 - 134);
    EXPECT_EQ(cell_.calls().back(), std::make_tuple(7, 2, 23));  // the last cell from frame 222
}

TEST_F(CountFrameTest, SubModesChooseTitleSubCaptionAndTheNameBoxLines) {
    const struct {
        int32_t subMode;
        uint32_t title;
        int32_t subCaption;  // -1 none
        int32_t vertical;
    } cases[] = {{7, 0x7000088, -1, 0},         {8, 0x7000089, 0x1000014, 1}, {9, 0x7000089, 0x1000015, 1},
                 {10, 0x7000089, 0x1000016, 1}, {6, 0x7000089, -1, 1},        {11, 0x7000089, -1, 1}};
    for (const auto& c : cases) {
        Store32(kModeSubModeWordAddress, static_cast<uint32_t>(c.subMode));
        printed_.clear();
        const size_t boxes = nameBox_.callCount();
        UpdateCharacterCountScreen(task_);
        ASSERT_EQ(texts_.count(std::get<0>(title_.calls().back())), 1u);
        EXPECT_EQ(texts_[std::get<0>(title_.calls().back())], c.title) << c.subMode;
        if (c.subCaption < 0) {
            EXPECT_TRUE(printed_.empty()) << c.subMode;
        } else {
            ASSERT_EQ(printed_.size(), 1u) << c.subMode;
            EXPECT_EQ(printed_[0].x, 11.0f);
            EXPECT_EQ(printed_[0].y, 12.0f);
            EXPECT_EQ(printed_[0].format, kCountSubCaptionFormatAddress);
            ASSERT_EQ(printed_[0].slots.size(), 4u);
            EXPECT_EQ(printed_[0].slots[0], 0xFF0000FFu);
            EXPECT_EQ(printed_[0].slots[1], D(1.5));
            EXPECT_EQ(texts_[static_cast<GuestAddress>(printed_[0].slots[3])], static_cast<uint32_t>(c.subCaption));
        }
        ASSERT_EQ(nameBox_.callCount(), boxes + 1);
        const auto box = nameBox_.calls().back();
        EXPECT_EQ(std::get<0>(box), 12);
        EXPECT_EQ(std::get<1>(box), 3);
        EXPECT_EQ(std::get<2>(box), 2);
        EXPECT_EQ(boxAt_.back(), std::make_pair(13.0f, 14.0f));
        EXPECT_EQ(std::get<4>(box), 1u);
        EXPECT_EQ(std::get<5>(box), c.vertical) << c.subMode;
    }
}

TEST_F(CountFrameTest, TheRankedPlayerGetsTheTimedNoticeWithTheFrameCount) {
    ranked_.Returns(1);
    Frames(3);
    ASSERT_EQ(caption_.callCount(), 3u);
    EXPECT_EQ(std::get<0>(caption_.calls()[2]), 2);
}

TEST_F(CountFrameTest, TheTotalLineFitsItsWidthAndTheRatioLineHasItsValues) {
    Count({4, 5}, 60000);  // 120000 in all: 99999
    Store32(fighter_ + kFighterRatioDivisorOffset, 3);
    Store32(fighter_ + kFighterRatioDividendOffset, 2);
    Store32(fighter_ + kFighterRatioValueAOffset, 41);
    Store32(fighter_ + kFighterRatioValueBOffset, 42);
    width_ = 200.0f;  // wider than 100: scaled to fit
    task_->word44 = 85;
    UpdateCharacterCountScreen(task_);
    EXPECT_EQ(measured_, "t117440551 99999");
    ASSERT_EQ(printed_.size(), 2u);
    EXPECT_EQ(printed_[0].x, 640.0f);
    EXPECT_EQ(printed_[0].format, image::kCountTotalLineFormat);
    EXPECT_EQ(printed_[0].slots[1], ~0ull);
    EXPECT_EQ(printed_[0].slots[2], D(1.0));  // 2 / 200 * 100
    EXPECT_EQ(printed_[0].slots[3], D(0.5));
    EXPECT_EQ(printed_[0].slots[4], 0x00A08050u);
    // cw = min(2 * 100, 300) = 200: L = 540, R = 740; yTop = 480 + 10 - 2, yBottom = 480 + 5 + 10 - 2.
    EXPECT_EQ(vertices_[0], std::make_pair(532.0f, 488.0f));
    EXPECT_EQ(vertices_[1], std::make_pair(740.0f, 488.0f));
    EXPECT_EQ(vertices_[2], std::make_pair(540.0f, 493.0f));
    EXPECT_EQ(vertices_[3], std::make_pair(748.0f, 493.0f));
    EXPECT_EQ(colours_[2], 0xC00000FFu);
    EXPECT_EQ(backingRect_, (std::array<float, 4>{533.0f, 14.0f, 206.0f, 20.0f}));
    EXPECT_EQ(backingColour_, 0x00008040u);
    EXPECT_EQ(printed_[1].y, 540.0f);
    EXPECT_EQ(printed_[1].format, image::kCountRatioFormat);
    EXPECT_EQ(printed_[1].slots,
              (std::vector<uint64_t>{0xFFFF00FFu, D(0.75), D(0.75), printed_[1].slots[3], 41, 42, 66}));
    EXPECT_EQ(texts_[static_cast<GuestAddress>(printed_[1].slots[3])], 0x7000028u);
}

TEST_F(CountFrameTest, WithoutAControllingFighterNoNameBoxIsDrawnAndTheRatioLineHasZeros) {
    Store32(kControllingFighterWordAddress, 0);
    task_->word44 = 100;
    UpdateCharacterCountScreen(task_);
    EXPECT_EQ(nameBox_.callCount(), 0u);
    ASSERT_EQ(printed_.size(), 2u);
    EXPECT_EQ(printed_[1].slots[4], 0u);
    EXPECT_EQ(printed_[1].slots[5], 0u);
    EXPECT_EQ(printed_[1].slots[6], 0u);
}

TEST_F(CountFrameTest, TheRatioIsCappedTruncatedAndZeroWithoutADivisor) {
    const struct {
        int32_t cap, dividend, divisor;
        uint64_t expect;
    } cases[] = {{1, 5, 0, 99},
                 {0, 5, 0, 0},
                 {0, -7, 3, static_cast<uint64_t>(int64_t{-233})},
                 {0, INT32_MIN, -1, static_cast<uint64_t>(int64_t{INT32_MAX})},  // no trap: held to the word
                 {0, 30000000, 1, static_cast<uint64_t>(int64_t{INT32_MAX})}};
    for (const auto& c : cases) {
        Store32(fighter_ + kFighterRatioCapOffset, static_cast<uint32_t>(c.cap));
        Store32(fighter_ + kFighterRatioDividendOffset, static_cast<uint32_t>(c.dividend));
        Store32(fighter_ + kFighterRatioDivisorOffset, static_cast<uint32_t>(c.divisor));
        printed_.clear();
        task_->word44 = 100;
        UpdateCharacterCountScreen(task_);
        ASSERT_EQ(printed_.size(), 2u);
        EXPECT_EQ(printed_[1].slots[6], c.expect) << c.dividend << " / " << c.divisor;
    }
}

}  // namespace
}  // namespace game::frontend
