// The item list screen of game mode 4: its set-up's icons and its frame, the
// list result (entries in turn, the caption, the statistics line and box,
// the sounds and the finished flag).
#include "game/frontend/results/list_result_screen.h"
#include "game/records/game_state.h"
#include "mode_result_fixture.h"

namespace game::frontend::testing {
namespace {

class ItemListTest : public ModeResultTest {
protected:
    // Runs frames until the frame count is `f` (the last run frame is f - 1).
    void RunTo(int32_t f) {
        while (Frame() < f) RunListResultFrame();
    }
};

TEST_F(ItemListTest, TheSetUpSpawnsOneHiddenIconPerEntry) {
    struct Case {
        int32_t count, icons;
    } cases[] = {{0, 0}, {-3, 0}, {3, 3}, {17, 15}};  // at most 15 (the blocks' room)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        icons_.clear();
        SetList(c.count, 17);
        std::memset(HostPtr(kItemListIconsAddress), 0xEE, 64);
        std::memset(HostPtr(kItemListFlagsAddress), 0xEE, 64);
        Store8(kItemListFinishedAddress, 1);
        const size_t awards = award_.callCount();
        StartItemListScreen();
        ASSERT_EQ(icons_.size(), static_cast<size_t>(c.icons));
        for (int32_t i = 0; i < c.icons; ++i) {
            const Icon& icon = icons_[static_cast<size_t>(i)];
            EXPECT_EQ(icon.x, 100.0f + 30.0f * static_cast<float>(i));
            EXPECT_EQ(icon.y, 200.0f + 5.0f * static_cast<float>(i));
            EXPECT_EQ(icon.z, 0.75f);
            EXPECT_EQ(icon.w, 1.0f);
            EXPECT_EQ(icon.set, 0x30005000u);
            EXPECT_EQ(icon.element, static_cast<uint32_t>((i + 1) * 100 + i % 3));
            EXPECT_EQ(icon.kind, 2u);
            EXPECT_EQ(icon.display, 0u);  // hidden
            EXPECT_EQ(icon.blend, 1);     // the other mode screens use 7
            EXPECT_EQ(icon.halfWidth, 16.0f);
            EXPECT_EQ(icon.halfHeight, 16.0f);
            EXPECT_EQ(icon.extent, 1.0f);
            EXPECT_NE(Load32(kItemListIconsAddress + 4 * static_cast<uint32_t>(i)), 0u);
        }
        for (uint32_t i = static_cast<uint32_t>(c.icons); i < 16; ++i)
            EXPECT_EQ(Load32(kItemListIconsAddress + 4 * i), 0u) << i;
        for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(Load32(kItemListFlagsAddress + 4 * i), 0u) << i;
        // Condition 10 is tried whatever the count, and the flag cleared.
        ASSERT_EQ(award_.callCount() - awards, 1u);
        const A condition = std::get<0>(award_.calls().back());
        EXPECT_EQ(std::get<0>(construct10_.calls().back()), condition);
        EXPECT_EQ(std::get<1>(award_.calls().back()), 0u);
        EXPECT_EQ(std::get<0>(delete_.calls().back()), condition);
        EXPECT_EQ(Load32(condition), progress::ConditionTableOf(10));
        EXPECT_EQ(IsListResultDone(), 0u);
    }
}

TEST_F(ItemListTest, AnEntryWithoutAnIconTakesTheFirstAndTheCountIsReadAgain) {
    SetList(3, 3);
    Store16(fighter_.Address() + 0x4058 + 8, 99);  // entry 1: no icon for this id
    icon_.Invokes([this](GuestPtr<framework::Float4>, uint32_t, uint32_t, A, uint32_t element, uint32_t, uint32_t,
                         int32_t, float, float, float) {
        icons_.push_back({0, 0, 0, 0, 0, element, 0, 0, 0, 0, 0, 0});
        if (icons_.size() == 2) fighter_->progressTotal = 2;  // the list shrinks while it is read
        return Alloc(16);
    });
    StartItemListScreen();
    ASSERT_EQ(icons_.size(), 2u);
    EXPECT_EQ(icons_[1].element, 0u);  // GetIdListEntry(0, 0)
    EXPECT_EQ(std::get<0>(ids_.calls()[2]), 0);
    EXPECT_EQ(std::get<1>(ids_.calls()[2]), 0);
}

TEST_F(ItemListTest, EntriesAppearInTurnAndTheStatisticsLineAfterThem) {
    struct Case {
        int32_t count, shown, statisticsFrame;
    } cases[] = {{0, 0, 71}, {3, 3, 92}, {17, 15, 7 * 15 + 71}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        SetList(c.count, 17);
        StartItemListScreen();
        SetFrame(0);
        const size_t sounds = sound_.callCount();
        std::vector<int32_t> firstSeen(16, -1);
        int32_t statisticsAt = -1;
        for (int32_t f = 0; f < c.statisticsFrame + 5; ++f) {
            rows_.clear();
            printsAt_.clear();
            RunListResultFrame();
            EXPECT_EQ(Frame(), f + 1);
            for (size_t i = 0; i < rows_.size(); ++i)
                if (firstSeen[i] < 0) firstSeen[i] = f;
            if (!printsAt_.empty() && statisticsAt < 0) statisticsAt = f;
            EXPECT_EQ(IsListResultDone(), f >= c.statisticsFrame ? 1u : 0u) << f;
        }
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(firstSeen[static_cast<size_t>(i)], i < c.shown ? 61 + 7 * i : -1) << i;
        EXPECT_EQ(statisticsAt, c.statisticsFrame);
        // Sound 25 once per entry, 26 once for the line.
        std::vector<int32_t> played;
        for (size_t s = sounds; s < sound_.callCount(); ++s) played.push_back(std::get<0>(sound_.calls()[s]));
        ASSERT_EQ(played.size(), static_cast<size_t>(c.shown + 1));
        for (int32_t i = 0; i < c.shown; ++i) EXPECT_EQ(played[static_cast<size_t>(i)], 25);
        EXPECT_EQ(played.back(), 26);
        for (int32_t i = 0; i < c.shown; ++i) {
            const A icon = Load32(kItemListIconsAddress + 4 * static_cast<uint32_t>(i));
            EXPECT_EQ(Load8(icon + 188), 1) << i;
        }
    }
}

TEST_F(ItemListTest, RowsShowTheEntryAtItsStepWithTheTitlesVariant) {
    ModeResultImageData& k = g_modeResultImageData;
    k.entryX0 = 300.0f;
    k.entryDX = 2.0f;
    k.entryY0 = 50.0f;
    k.entryDY = 40.0f;
    SetList(2, 2);
    StartItemListScreen();
    for (int32_t word : {0, 1, 7}) {
        SCOPED_TRACE(word);
        flow::GetGameState()->modeSetB = word;
        SetFrame(100);
        rows_.clear();
        RunListResultFrame();
        const int32_t variant = word == 1 ? 1 : 0;
        ASSERT_EQ(title_.callCount() > 0, true);
        EXPECT_EQ(std::get<0>(title_.calls().back()), Text(word == 1 ? 0x0700008B : 0x0700008A));
        ASSERT_EQ(rows_.size(), 2u);
        for (int32_t i = 0; i < 2; ++i) {
            const Row& r = rows_[static_cast<size_t>(i)];
            EXPECT_EQ(r.character, i + 1);
            EXPECT_EQ(r.variant, i % 3);
            EXPECT_EQ(r.costume, 50 + i);
            EXPECT_EQ(r.x, 300.0f + 2.0f * static_cast<float>(i));
            EXPECT_EQ(r.y, 50.0f + 40.0f * static_cast<float>(i));
            EXPECT_EQ(r.z, 1.0f);
            EXPECT_EQ(r.w, 1.0f);
            EXPECT_EQ(r.horizontal, 1u);
            EXPECT_EQ(r.vertical, variant);
        }
    }
    EXPECT_EQ(dimmer_.callCount(), 3u);
}

TEST_F(ItemListTest, TheCaptionShowsOnlyWhileThePlayerIsRanked) {
    SetList(0, 0);
    for (int32_t ranked : {1, 0, 2, -1}) {
        SCOPED_TRACE(ranked);
        ranked_.Returns(ranked);
        const size_t before = caption_.callCount();
        SetFrame(12);
        RunListResultFrame();
        ASSERT_EQ(caption_.callCount() - before, ranked == 1 ? 1u : 0u);
        if (ranked == 1) {
            EXPECT_EQ(std::get<0>(caption_.calls().back()), 12);
        }
    }
}

TEST_F(ItemListTest, TheStatisticsLineShowsItsPercentage) {
    struct Case {
        int32_t numerator, denominator, cap, percent;
    } cases[] = {
        {1, 3, 0, 33},
        {2, 3, 0, 66},
        {5, 0, 0, 0},
        {1, 3, 1, 99},
        {0, 0, 7, 99},
        {-1, 3, 0, -33},
        {-2, 3, 0, -66},
        {7, -2, 0, -350},
        {0x7FFFFFFF, 1, 0, -100},  // the product wraps in 32 bits, as the console's did
    };
    SetList(0, 0);
    fighter_->timerMinutes = 4;
    fighter_->timerSeconds = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.numerator << "/" << c.denominator << " cap " << c.cap);
        fighter_->timerFrames = c.numerator;
        fighter_->timerFramesPerSecond = c.denominator;
        fighter_->timerOverflow = c.cap;
        g_modeResultImageData.statisticsRow = 600.0f;
        SetFrame(71);
        Clear();
        RunListResultFrame();
        ASSERT_EQ(printsAt_.size(), 1u);
        const Print& p = printsAt_[0];
        EXPECT_EQ(p.x, 40.0f);
        EXPECT_EQ(p.y, 600.0f);
        EXPECT_EQ(p.format, g_modeResultImageData.statisticsFormat);
        ASSERT_EQ(p.slots.size(), 7u);
        EXPECT_EQ(p.slots[0], 0xFFFFFFFFu);
        EXPECT_EQ(p.slots[1], std::bit_cast<uint64_t>(g_modeResultImageData.statisticsSize));
        EXPECT_EQ(p.slots[2], p.slots[1]);
        EXPECT_EQ(p.slots[3], Text(0x0700000C));
        EXPECT_EQ(static_cast<int64_t>(p.slots[4]), 4);
        EXPECT_EQ(static_cast<int64_t>(p.slots[5]), 5);
        EXPECT_EQ(static_cast<int64_t>(p.slots[6]), c.percent);
        ASSERT_EQ(measured_.size(), 1u);
        char line[32];
        std::snprintf(line, sizeof line, "T12 4:05.%02d", c.percent);
        EXPECT_EQ(measured_[0], line);
    }
}

TEST_F(ItemListTest, TheHighlightBoxFollowsTheMeasuredLine) {
    ModeResultImageData& k = g_modeResultImageData;
    k.statisticsRow = 500.0f;
    k.boxScale = 2.0f;
    k.boxOffsetX = 4.0f;
    k.boxOffsetY = -2.0f;
    k.boxHalfX = 6.0f;
    k.boxHalfY = 3.0f;
    k.boxDepth = 0.5f;
    SetList(0, 0);
    fighter_->timerFramesPerSecond = 60;
    fighter_->timerFrames = 30;
    SetFrame(80);
    RunListResultFrame();
    ASSERT_EQ(boxes_.size(), 1u);
    const float w = 10.0f * static_cast<float>(measured_[0].size());
    const float x0 = 40.0f + 4.0f - 6.0f, x1 = x0 + w * 2.0f + 12.0f;
    const float y0 = 500.0f - 2.0f - 3.0f, y1 = y0 + 16.0f * 2.0f + 6.0f;
    const Box& b = boxes_[0];
    const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y0, y1};
    const uint32_t colours[4] = {0x80000000u, 0x80000000u, 0xFF0000C0u, 0xFF0000C0u};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<float>(b.corners[i].x), xs[i]) << i;
        EXPECT_EQ(static_cast<float>(b.corners[i].y), ys[i]) << i;
        EXPECT_EQ(static_cast<float>(b.corners[i].z), 0.5f);
        EXPECT_EQ(b.colours[i], colours[i]) << i;
    }
    // A box wider than the screen keeps its right edge on it.
    k.boxScale = 1000.0f;
    RunListResultFrame();
    EXPECT_EQ(static_cast<float>(boxes_.back().corners[2].x), 1280.0f);
}

TEST_F(ItemListTest, IconSlotsOfZeroAreNotShownAndAFormatNotNamedPrintsNothing) {
    refuseIcons_ = true;
    SetList(2, 2);
    StartItemListScreen();
    EXPECT_EQ(Load32(kItemListIconsAddress), 0u);
    SetFrame(200);
    RunListResultFrame();
    EXPECT_EQ(rows_.size(), 2u);  // the rows still show, with their sounds
    EXPECT_EQ(sound_.callCount(), 3u);
    g_modeResultImageData.statisticsFormat = 0;
    g_modeResultImageData.boxFormat = 0;
    Clear();
    RunListResultFrame();
    EXPECT_TRUE(printsAt_.empty());
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(IsListResultDone(), 1u);
}

TEST_F(ItemListTest, DrawingAnEntryOutsideTheListDoesNothing) {
    SetList(3, 3);
    StartItemListScreen();
    for (int32_t i : {3, -1, 15, 100}) DrawListResultEntry(i, 0);
    EXPECT_TRUE(rows_.empty());
    EXPECT_EQ(sound_.callCount(), 0u);
    DrawListResultEntry(2, 1);
    ASSERT_EQ(rows_.size(), 1u);
    EXPECT_EQ(rows_[0].vertical, 1);
    // A set-up again clears the flags: the sounds play again.
    DrawListResultEntry(2, 1);
    StartItemListScreen();
    DrawListResultEntry(2, 1);
    EXPECT_EQ(sound_.callCount(), 2u);
}

TEST_F(ItemListTest, TheWordsTheSceneFlowSpawnsWithForwardToTheScreen) {
    EXPECT_EQ(GUEST_ADDRESS_OF(ItemListScreenStartEntry), 0x821AC870u);
    EXPECT_EQ(GUEST_ADDRESS_OF(ItemListScreenUpdateEntry), 0x821AC878u);
    EXPECT_EQ(GUEST_ADDRESS_OF(StartItemListScreen), 0x821AC880u);
    EXPECT_EQ(GUEST_ADDRESS_OF(IsListResultDone), 0x821AC9E8u);
    SetList(1, 1);
    Store8(kItemListFinishedAddress, 1);
    CallGuest<void>(0x821AC870u, node_);
    EXPECT_EQ(icons_.size(), 1u);
    EXPECT_EQ(CallGuest<uint32_t>(0x821AC9E8u), 0u);
    SetFrame(0);
    CallGuest<void>(0x821AC878u, node_);
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(dimmer_.callCount(), 1u);
    Store8(kItemListFinishedAddress, 1);
    EXPECT_EQ(CallGuest<uint32_t>(0x821AC9E8u), 1u);
}

}  // namespace
}  // namespace game::frontend::testing
