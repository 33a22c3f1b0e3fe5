// The time result screen of game mode 2: its set-up and its frame (the two
// times of the slot, their difference, the full screen's pieces and timing).
#include "game/flow/match_rules/carry_over.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/frontend/results/time_result_screen.h"
#include "game/records/game_state.h"
#include "mode_result_fixture.h"

namespace game::frontend::testing {
namespace {

class TimeResultTest : public ModeResultTest {
protected:
    TimeResultTest() {
        // Step 6's run time and its best time on course 2, which follows the
        // five steps of course 1 in the best-time table.
        GuestPtr<flow::CourseRecord>(flow::kCourseRecordTableAddress + 12 * 1)->stepCount = 5;
        timeA_ = flow::kRunTimesAddress + 4 * 6;
        timeB_ = flow::kBestTimesAddress + 4 * (5 + 6);
        // Their neighbours hold other times: the screen reads only the slot's.
        for (A decoy : {timeA_ - 4, timeA_ + 4, timeB_ - 4, timeB_ + 4, flow::kBestTimesAddress + 4 * 6})
            Store32(decoy, 0x00373737u);
        flow::GameState& game = *flow::GetGameState();
        game.outcomeCode = kTimeResultFullOutcome;
        game.boutNumber = 6;
        game.word24 = 2;
        game.frontEndSpriteSet = 0x30007000;
        fighter_->characterId = 7;
        fighter_->appearanceSelector = 2;
        fighter_->short8C = 33;
        ModeResultImageData& k = g_modeResultImageData;
        k.fullLineRows[0] = 400.0f;
        k.fullLineRows[1] = 440.0f;
        k.fullLineRows[2] = 480.0f;
        k.differenceOffsetX = 5.0f;
        k.differenceOffsetY = 2.0f;
    }
    void SetTimes(int m1, int s1, int h1, int m2, int s2, int h2) {
        const int v[6] = {m1, s1, h1, m2, s2, h2};
        for (uint32_t i = 0; i < 3; ++i) {
            Store8(timeA_ + 1 + i, static_cast<uint8_t>(v[i]));
            Store8(timeB_ + 1 + i, static_cast<uint8_t>(v[3 + i]));
        }
    }
    // The numbers of a statistics or placed print, from slot `first`.
    static std::vector<int64_t> Numbers(const Print& p, size_t first) {
        std::vector<int64_t> n;
        for (size_t i = first; i < p.slots.size(); ++i) n.push_back(static_cast<int64_t>(p.slots[i]));
        return n;
    }

    A timeA_ = 0, timeB_ = 0;
};

TEST_F(TimeResultTest, TheSetUpSpawnsTheHiddenDisplayAndTriesConditionNine) {
    ModeResultImageData& k = g_modeResultImageData;
    for (uint8_t outcome : {uint8_t{5}, uint8_t{3}}) {
        SCOPED_TRACE(int{outcome});
        flow::GetGameState()->outcomeCode = outcome;
        icons_.clear();
        std::memset(HostPtr(kTimeResultObjectsAddress), 0xEE, 64);
        std::memset(HostPtr(kTimeResultFlagsAddress), 0xEE, 64);
        Store8(kTimeResultFinishedAddress, 1);
        const size_t awards = award_.callCount();
        SetUpTimeResult();
        ASSERT_EQ(icons_.size(), 1u);
        const Icon& icon = icons_[0];
        EXPECT_EQ(icon.x, k.displayX);
        EXPECT_EQ(icon.y, k.displayY);
        EXPECT_EQ(icon.z, k.displayZ);
        EXPECT_EQ(icon.set, 0x30007000u);
        EXPECT_EQ(icon.element, 702u);  // GetIdListEntry(7, 2)
        EXPECT_EQ(icon.kind, 2u);
        EXPECT_EQ(icon.display, 0u);
        EXPECT_EQ(icon.blend, 1);
        EXPECT_EQ(icon.halfWidth, k.displayHalfWidth);
        EXPECT_EQ(icon.halfHeight, k.displayHalfHeight);
        EXPECT_EQ(icon.extent, k.displayExtent);
        EXPECT_NE(Load32(kTimeResultObjectsAddress), 0u);
        for (uint32_t i = 1; i < 16; ++i) EXPECT_EQ(Load32(kTimeResultObjectsAddress + 4 * i), 0u);
        for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(Load32(kTimeResultFlagsAddress + 4 * i), 0u);
        EXPECT_EQ(Load8(kTimeResultFinishedAddress), 0u);
        if (outcome == 5) {
            ASSERT_EQ(award_.callCount() - awards, 1u);
            const A condition = std::get<0>(award_.calls().back());
            EXPECT_EQ(std::get<0>(construct9_.calls().back()), condition);
            EXPECT_EQ(std::get<1>(award_.calls().back()), flow::kGameStateAddress + 0x24);
            EXPECT_EQ(Load32(condition), progress::ConditionTableOf(9));
            EXPECT_EQ(std::get<0>(base_.calls().back()), condition);
        } else {
            EXPECT_EQ(award_.callCount(), awards);
        }
    }
    // An image the list does not have takes the first; no record spawns nothing.
    fighter_->characterId = 99;
    icons_.clear();
    SetUpTimeResult();
    EXPECT_EQ(icons_[0].element, 0u);
    flow::GetGameState()->controllingPlayer = 0;
    icons_.clear();
    SetUpTimeResult();
    EXPECT_TRUE(icons_.empty());
    EXPECT_EQ(Load32(kTimeResultObjectsAddress), 0u);
    RunTimeResultFrame();  // and the frame draws without a row
    EXPECT_TRUE(rows_.empty());
}

TEST_F(TimeResultTest, TheDifferenceOfTheTwoTimes) {
    struct Case {
        const char* what;
        int a[3], b[3];
        char sign;
        int d[3];
        bool caption;
    } cases[] = {
        {"faster by half a second", {1, 2, 50}, {1, 3, 0}, '-', {0, 0, 50}, true},
        {"equal", {2, 10, 5}, {2, 10, 5}, ' ', {0, 0, 0}, false},
        {"slower by 1:01.05", {3, 4, 10}, {2, 3, 5}, '+', {1, 1, 5}, false},
        {"far apart", {-128, 0, 0}, {127, 59, 99}, '-', {255, 59, 99}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetTimes(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]);
        SetUpTimeResult();
        SetFrame(80);
        Clear();
        const size_t captions = caption_.callCount();
        RunTimeResultFrame();
        // The times of step 6 (the bout number) of the run and of course 2 (the course word).
        EXPECT_EQ(flow::GetRunTimeSlot(-1), timeA_);
        EXPECT_EQ(flow::GetCourseRecordSlot(-1, -1), timeB_);
        EXPECT_EQ(caption_.callCount() - captions, c.caption ? 1u : 0u);
        // Lines 1 and 2, then the subtitle's print (w = 2) comes first.
        ASSERT_EQ(printsAt_.size(), 3u);
        EXPECT_EQ(Numbers(printsAt_[1], 4), (std::vector<int64_t>{c.a[0], c.a[1], c.a[2]}));
        EXPECT_EQ(Numbers(printsAt_[2], 4), (std::vector<int64_t>{c.b[0], c.b[1], c.b[2]}));
        ASSERT_EQ(prints_.size(), 1u);
        const Print& d = prints_[0];
        ASSERT_EQ(d.slots.size(), 9u);
        EXPECT_EQ(d.slots[5], static_cast<uint64_t>(c.sign));
        EXPECT_EQ(Numbers(d, 6), (std::vector<int64_t>{c.d[0], c.d[1], c.d[2]}));
        char text[32];
        std::snprintf(text, sizeof text, "%c%d:%02d.%02d", c.sign, c.d[0], c.d[1], c.d[2]);
        EXPECT_EQ(measured_.back(), text);
    }
}

TEST_F(TimeResultTest, TheTitleAndSubtitleFollowTheTimeGroup) {
    const uint32_t subtitles[8] = {0, 0x01000010, 0x01000011, 0x01000012, 0x01000010, 0x01000011, 0x01000012, 0};
    SetTimes(1, 0, 0, 1, 0, 0);
    for (int32_t w = 0; w <= 7; ++w) {
        SCOPED_TRACE(w);
        flow::GetGameState()->word24 = w;
        SetFrame(10);
        Clear();
        RunTimeResultFrame();
        const bool first = w >= 1 && w <= 3;
        EXPECT_EQ(std::get<0>(title_.calls().back()), Text(first ? 0x07000086 : 0x07000087));
        ASSERT_EQ(rows_.size(), 1u);
        EXPECT_EQ(rows_[0].character, 7);
        EXPECT_EQ(rows_[0].variant, 2);
        EXPECT_EQ(rows_[0].costume, 33);
        EXPECT_EQ(rows_[0].x, g_modeResultImageData.characterRowX);
        EXPECT_EQ(rows_[0].y, g_modeResultImageData.characterRowY);
        EXPECT_EQ(rows_[0].horizontal, 1u);
        EXPECT_EQ(rows_[0].vertical, first ? 0 : 1);
        if (subtitles[w] == 0) {
            EXPECT_TRUE(printsAt_.empty());
            continue;
        }
        ASSERT_EQ(printsAt_.size(), 1u);
        const Print& p = printsAt_[0];
        EXPECT_EQ(p.x, 40.0f);
        EXPECT_EQ(p.y, g_modeResultImageData.subtitleRow);
        EXPECT_EQ(p.format, kResultTitleFormatAddress);
        ASSERT_EQ(p.slots.size(), 4u);
        EXPECT_EQ(p.slots[0], 0xFF0000FFu);
        EXPECT_EQ(p.slots[1], std::bit_cast<uint64_t>(g_modeResultImageData.subtitleSize));
        EXPECT_EQ(p.slots[2], p.slots[1]);
        EXPECT_EQ(p.slots[3], Text(subtitles[w]));
    }
}

TEST_F(TimeResultTest, TheFullScreensTimeLinesComeAtFrame71) {
    SetTimes(1, 2, 50, 1, 3, 0);
    flow::GetGameState()->word24 = 7;  // no subtitle
    SetUpTimeResult();
    const A display = Load32(kTimeResultObjectsAddress);
    SetFrame(70);
    RunTimeResultFrame();
    EXPECT_EQ(Frame(), 71);
    EXPECT_TRUE(printsAt_.empty());
    EXPECT_TRUE(prints_.empty());
    EXPECT_EQ(sound_.callCount(), 0u);
    EXPECT_EQ(Load8(kTimeResultFinishedAddress), 0u);
    EXPECT_EQ(Load8(display + 188), 1);
    RunTimeResultFrame();  // frame 71
    EXPECT_EQ(printsAt_.size(), 2u);
    EXPECT_EQ(prints_.size(), 1u);
    ASSERT_EQ(sound_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(sound_.calls()[0]), 26);
    EXPECT_EQ(std::get<1>(sound_.calls()[0]), 0.0f);
    EXPECT_EQ(Load8(kTimeResultFinishedAddress), 1u);
    RunTimeResultFrame();
    EXPECT_EQ(sound_.callCount(), 1u);  // once
    // The caption is handed the frame count (it shows below 60 itself).
    EXPECT_EQ(std::get<0>(caption_.calls().back()), 72);
}

TEST_F(TimeResultTest, TheThreeLinesTheirBoxBarAndPlacedDifference) {
    ModeResultImageData& k = g_modeResultImageData;
    k.barOffsetX = 3.0f;
    k.barOffsetY = 9.0f;
    k.barDepth = 0.25f;
    k.barWidth = 500.0f;
    k.barHeight = 2.0f;
    SetTimes(0, 59, 9, 1, 0, 0);
    flow::GetGameState()->word24 = 7;
    SetFrame(90);
    RunTimeResultFrame();
    ASSERT_EQ(printsAt_.size(), 2u);
    const Print& a = printsAt_[0];
    EXPECT_EQ(a.x, 40.0f);
    EXPECT_EQ(a.y, 400.0f);
    EXPECT_EQ(a.format, k.statisticsFormat);
    EXPECT_EQ(a.slots[0], 0xFFFFFFFFu);
    EXPECT_EQ(a.slots[3], Text(0x07000028));
    const Print& b = printsAt_[1];
    EXPECT_EQ(b.y, 440.0f);
    EXPECT_EQ(b.slots[0], 0xFFFF00FFu);
    EXPECT_EQ(b.slots[3], Text(0x0700008F));
    ASSERT_EQ(boxes_.size(), 1u);  // line 1 only
    EXPECT_EQ(boxes_[0].colours[2], 0xFF0000C0u);
    ASSERT_EQ(rectXY_.callCount(), 1u);
    const auto bar = rectXY_.calls()[0];
    EXPECT_EQ(std::get<1>(bar), 500.0f);
    EXPECT_EQ(std::get<2>(bar), 2.0f);
    EXPECT_EQ(std::get<3>(bar), 0x00008040u);
    EXPECT_EQ(std::get<4>(bar), 1u);
    // Measured: line 1, line 2, the difference.
    ASSERT_EQ(measured_.size(), 3u);
    EXPECT_EQ(measured_[1], "T143 1:00.00");
    EXPECT_EQ(measured_[2], "-0:00.91");
    const Print& d = prints_[0];
    EXPECT_EQ(d.format, k.placedDifferenceFormat);
    const double x = 40.0 + 10.0 * 12 - 10.0 * 8 + 5.0, y = 480.0 + 2.0;
    EXPECT_EQ(std::bit_cast<double>(d.slots[0]), x);
    EXPECT_EQ(std::bit_cast<double>(d.slots[1]), y);
    EXPECT_EQ(d.slots[2], 0x00FF00FFu);
    EXPECT_EQ(d.slots[3], std::bit_cast<uint64_t>(k.statisticsSize));
    EXPECT_EQ(d.slots[4], d.slots[3]);
}

TEST_F(TimeResultTest, AnotherOutcomeDrawsOnlyTheLinesFromTheFirstFrame) {
    ModeResultImageData& k = g_modeResultImageData;
    k.compactLineRows[0] = 100.0f;
    k.compactLineRows[1] = 120.0f;
    k.compactLineRows[2] = 140.0f;
    flow::GetGameState()->outcomeCode = 3;
    SetTimes(1, 2, 50, 1, 3, 0);
    SetUpTimeResult();
    const A display = Load32(kTimeResultObjectsAddress);
    SetFrame(0);
    RunTimeResultFrame();
    EXPECT_EQ(dimmer_.callCount(), 0u);
    EXPECT_EQ(title_.callCount(), 0u);
    EXPECT_EQ(caption_.callCount(), 0u);
    EXPECT_TRUE(rows_.empty());
    EXPECT_EQ(Load8(display + 188), 0);
    ASSERT_EQ(printsAt_.size(), 2u);
    EXPECT_EQ(printsAt_[0].y, 100.0f);
    EXPECT_EQ(printsAt_[0].slots[3], Text(0x07000090));
    EXPECT_EQ(printsAt_[1].y, 120.0f);
    EXPECT_EQ(std::bit_cast<double>(prints_[0].slots[1]), 140.0 + 2.0);
    EXPECT_EQ(boxes_.size(), 1u);
    for (int f = 0; f < 100; ++f) RunTimeResultFrame();
    EXPECT_EQ(sound_.callCount(), 0u);
    EXPECT_EQ(Load8(kTimeResultFinishedAddress), 0u);  // stays 0
    EXPECT_EQ(Frame(), 101);
}

// The two slots always have an address; should a table answer none (through a
// routine at their addresses), the screen reads zero times.
TEST_F(TimeResultTest, EntriesTheTablesDoNotGiveReadAsZeroAndADisplayOfZeroIsNotShown) {
    FakeRoutine<decltype(flow::GetRunTimeSlot)> slot(&flow::GetRunTimeSlot);
    FakeRoutine<decltype(flow::GetCourseRecordSlot)> group(&flow::GetCourseRecordSlot);
    refuseIcons_ = true;
    SetUpTimeResult();
    EXPECT_EQ(Load32(kTimeResultObjectsAddress), 0u);
    SetFrame(71);
    RunTimeResultFrame();
    ASSERT_EQ(prints_.size(), 1u);
    EXPECT_EQ(prints_[0].slots[5], static_cast<uint64_t>(' '));
    EXPECT_EQ(Numbers(prints_[0], 6), (std::vector<int64_t>{0, 0, 0}));
}

TEST_F(TimeResultTest, TheConditionsDestructorAndTheScreensWords) {
    delete_.Returns(0x1234u);
    const A condition = Alloc(8);
    Store32(condition, 0x55555555u);
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(DestroyTimeCondition9), condition, 1u), 0x1234u);
    EXPECT_EQ(Load32(condition), progress::ConditionTableOf(9));
    EXPECT_EQ(std::get<0>(delete_.calls()[0]), condition);
    EXPECT_EQ(std::get<1>(delete_.calls()[0]), 1u);

    EXPECT_EQ(GUEST_ADDRESS_OF(SingleIconScreenStartEntry), 0x821AE2A0u);
    EXPECT_EQ(GUEST_ADDRESS_OF(SingleIconScreenUpdateEntry), 0x821AE2A8u);
    Store8(kTimeResultFinishedAddress, 1);
    CallGuest<void>(0x821AE2A0u, node_);
    EXPECT_EQ(icons_.size(), 1u);
    EXPECT_EQ(Load8(kTimeResultFinishedAddress), 0u);
    SetFrame(0);
    CallGuest<void>(0x821AE2A8u, node_);
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(dimmer_.callCount(), 1u);
}

}  // namespace
}  // namespace game::frontend::testing
