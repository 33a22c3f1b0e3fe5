#include <cstring>
#include <vector>

#include "../records/fighter_fixture.h"
#include "game/fight/motion/input_patterns.h"
#include "game/records/fighter_record.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;

namespace {

struct Step {
    int16_t search;
    int16_t hold;
    uint16_t a;
    uint16_t b;
};

struct Entry {
    int16_t buttonsA = 0;
    int16_t directionA = 0;
    int16_t maskA = 0;
    int16_t directionB = 0;
    int16_t maskB = 0;
};

class InputPatternTest : public FighterTest {
protected:
    InputPatternTest() {
        patterns = GuestPtr<InputPattern>(Alloc(sizeof(InputPattern) * kPatternCounterCount));
        steps = GuestPtr<InputPatternStep>(Alloc(sizeof(InputPatternStep) * 64));
        f0->patternTable = patterns.Address();
        f0->patternSteps = steps.Address();
        ClearCache();
    }
    void ClearCache() { std::memset(f0->patternResults, 0xFF, sizeof(f0->patternResults)); }
    // Pattern `p` with `list` as its steps, placed after any earlier ones.
    void SetPattern(int32_t p, const std::vector<Step>& list, int16_t budget) {
        patterns[p].firstStep = static_cast<uint16_t>(nextStep);
        patterns[p].stepCount = static_cast<uint16_t>(list.size());
        for (const Step& s : list) {
            InputPatternStep& d = steps[nextStep++];
            d.searchLength = s.search;
            d.holdLength = s.hold;
            d.codeA = s.a;
            d.codeB = s.b;
        }
        f0->patternCounters[p] = budget;
    }
    // The history with `newestFirst[0]` at index `newest`, older ones before it.
    void SetHistory(const std::vector<Entry>& newestFirst, uint32_t newest = 100) {
        std::memset(f0->history, 0, sizeof(f0->history));
        f0->historyNewest = newest;
        for (size_t i = 0; i < newestFirst.size(); ++i) {
            const int32_t at = (static_cast<int32_t>(newest) - static_cast<int32_t>(i) + kHistorySize) % kHistorySize;
            InputHistoryEntry& e = f0->history[at];
            e.buttonsA = newestFirst[i].buttonsA;
            e.directionA = newestFirst[i].directionA;
            e.directionMaskA = newestFirst[i].maskA;
            e.directionB = newestFirst[i].directionB;
            e.directionMaskB = newestFirst[i].maskB;
        }
    }
    GuestPtr<InputHistoryEntry> EntryAt(const Entry& in) {
        GuestPtr<InputHistoryEntry> e(Alloc(sizeof(InputHistoryEntry)));
        e->buttonsA = in.buttonsA;
        e->directionA = in.directionA;
        e->directionMaskA = in.maskA;
        e->directionB = in.directionB;
        e->directionMaskB = in.maskB;
        return e;
    }
    GuestPtr<InputPattern> patterns;
    GuestPtr<InputPatternStep> steps;
    int nextStep = 0;
};

TEST(InputCodeTest, ButtonCodes) {
    struct Case {
        int32_t code;
        int32_t input;
        int32_t result;
    };
    const Case cases[] = {
        {0x8000, 0x0, 1},  {0x8000, 0x10, 1},  {0x8000, 0x4, 0}, {0x8001, 0x0, 0},    {0x8001, 0x8, 1},
        {0x8001, 0x30, 0}, {0x8002, 0x0, 1},   {0x0300, 0x3, 1}, {0x0300, 0x7, 1},    {0x0300, 0x2, 0},
        {0x0104, 0x5, 1},  {0x0104, 0x101, 1}, {0x0104, 0x1, 0}, {0x0104, 0x4, 0},    {0x0000, 0x0, 1},
        {0x0020, 0x0, 1},  {0x0022, 0x20, 1},  {0x0022, 0x1, 0}, {0x5001, 0x1000, 1}, {0x10001, 0x1, 1},
        {0x8003, 0x2, 1},  {0x8003, 0x4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TestInputPattern(c.code, c.input), c.result) << std::hex << c.code << " " << c.input;
    }
}

TEST_F(InputPatternTest, StepCodesOnEachField) {
    struct Case {
        uint16_t code;
        Entry entry;
        int32_t result;
    };
    const Case cases[] = {
        {0x0000, {}, 1},
        // Direction code A: 0 only 0, 5 any, 10 any non-zero, else equal.
        {0x1000, {.directionA = 0}, 1},
        {0x1000, {.directionA = 3}, 0},
        {0x1005, {.directionA = 0}, 1},
        {0x1005, {.directionA = 7}, 1},
        {0x100A, {.directionA = 0}, 0},
        {0x100A, {.directionA = 2}, 1},
        {0x1006, {.directionA = 6}, 1},
        {0x1006, {.directionA = 4}, 0},
        {0x1006, {.directionB = 6}, 0},
        // The same on direction code B.
        {0x2000, {.directionA = 4, .directionB = 0}, 1},
        {0x200A, {.directionB = 0}, 0},
        {0x200A, {.directionB = 9}, 1},
        {0x2003, {.directionA = 3, .directionB = 2}, 0},
        {0x2003, {.directionB = 3}, 1},
        // Masks test the whole code against their word.
        {0x3004, {.maskA = 0x4}, 1},
        {0x3004, {.maskA = 0x3}, 0},
        {0x3004, {.maskA = 0x1000}, 1},
        {0x3004, {.maskB = 0x4}, 0},
        {0x4002, {.maskB = 0x2}, 1},
        {0x4002, {.maskA = 0x2}, 0},
        // Button codes read button word A.
        {0x8001, {.buttonsA = 0x1}, 1},
        {0x8001, {.directionA = 0x1}, 0},
        {0x8000, {.buttonsA = 0x2}, 0},
        {0x0104, {.buttonsA = 0x5}, 1},
        {0x0104, {.buttonsA = 0x1}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchInputStep(f0, EntryAt(c.entry), c.code), c.result) << std::hex << c.code;
    }
}

TEST_F(InputPatternTest, PatternsOverTheHistory) {
    const Entry none{};
    const Entry press{.buttonsA = 0x1};
    const Entry forward{.directionA = 6};
    const Entry down{.directionA = 2};
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int16_t budget;
        std::vector<Entry> history;  // newest first
        int32_t strict;
        int32_t result;
    };
    const Case cases[] = {
        {"no steps", {}, 0, {}, 0, 1},
        {"press now", {{1, 1, 0x8001, 0}}, 2, {press}, 0, 1},
        {"press now, budget 1", {{1, 1, 0x8001, 0}}, 1, {press}, 0, 0},
        {"no press, one entry tried", {{1, 1, 0x8001, 0}}, 10, {none, press}, 0, 0},
        {"press two back, budget 4", {{3, 1, 0x8001, 0}}, 4, {none, none, press}, 0, 1},
        {"press two back, budget 3", {{3, 1, 0x8001, 0}}, 3, {none, none, press}, 0, 0},
        {"press three back, search 3", {{3, 1, 0x8001, 0}}, 20, {none, none, none, press}, 0, 0},
        {"search 0 fails", {{0, 1, 0x8001, 0}}, 20, {press}, 0, 0},
        {"negative search fails", {{-1, 1, 0x8001, 0}}, 20, {press}, 0, 0},
        // The budget left after the first step is the old one minus 3; a
        // held second step needs 2 of it.
        {"budget carried, 5", {{3, 1, 0x8001, 0}, {1, 1, 0, 0}}, 5, {none, none, press, none}, 0, 1},
        {"budget carried, 4", {{3, 1, 0x8001, 0}, {1, 1, 0, 0}}, 4, {none, none, press, none}, 0, 0},
        // Hold: every held entry must match.
        {"held 3", {{1, 3, 0x1006, 0}}, 10, {forward, forward, forward}, 0, 1},
        {"held 2 of 3", {{1, 3, 0x1006, 0}}, 10, {forward, forward, down}, 0, 0},
        {"hold 0 keeps the entry", {{1, 0, 0x8001, 0}, {1, 1, 0x8001, 0}}, 2, {press}, 0, 1},
        // Motion: down, then forward, then press (the first step is the last input).
        {"down-forward-press",
         {{1, 1, 0x8001, 0}, {4, 1, 0x1006, 0}, {4, 1, 0x1002, 0}},
         20,
         {press, none, forward, none, down},
         0,
         1},
        {"down-forward-press, strict",
         {{1, 1, 0x8001, 0}, {4, 1, 0x1006, 0}, {4, 1, 0x1002, 0}},
         20,
         {press, none, forward, none, down},
         1,
         0},
        {"down-forward-press held, strict",
         {{1, 1, 0x8001, 0}, {4, 1, 0x1006, 0}, {4, 1, 0x1002, 0}},
         20,
         {press, forward, forward, down},
         1,
         1},
        {"strict fails at once on the newest entry", {{3, 1, 0x8001, 0}}, 20, {none, press}, 1, 0},
        {"loose searches back", {{3, 1, 0x8001, 0}}, 20, {none, press}, 0, 1},
        {"both codes of a step", {{1, 1, 0x8001, 0x1006}}, 5, {Entry{.buttonsA = 1, .directionA = 6}}, 0, 1},
        {"both codes, one missing", {{1, 1, 0x8001, 0x1006}}, 5, {press}, 0, 0},
        {"zero budget", {{1, 1, 0, 0}}, 0, {none}, 0, 0},
    };
    int p = 0;
    for (const Case& c : cases) {
        SetPattern(p, c.steps, c.budget);
        SetHistory(c.history);
        EXPECT_EQ(MatchInputPattern(f0, p, c.strict), c.result) << c.what;
        EXPECT_EQ(static_cast<int8_t>(f0->patternResults[100 * c.strict + p]), c.result) << c.what;
        EXPECT_EQ(f0->patternCounters[p], c.budget) << c.what;
        ++p;
    }
}

TEST_F(InputPatternTest, SearchWrapsFromTheFirstEntryToTheLast) {
    SetPattern(0, {{4, 1, 0x8001, 0}}, 20);
    SetHistory({{}, {}, {.buttonsA = 0x2}}, 1);  // indexes 1, 0 and 319
    EXPECT_EQ(f0->history[kHistorySize - 1].buttonsA, 0x2);
    EXPECT_EQ(MatchInputPattern(f0, 0, 0), 1);
}

TEST_F(InputPatternTest, ResultsAreCachedPerStrictness) {
    SetPattern(7, {{1, 1, 0x8001, 0}}, 5);
    SetHistory({{.buttonsA = 0x1}});
    EXPECT_EQ(MatchInputPattern(f0, 7, 0), 1);
    // The history changes but the frame's answer stands.
    SetHistory({{}});
    EXPECT_EQ(MatchInputPattern(f0, 7, 0), 1);
    EXPECT_EQ(MatchInputPattern(f0, 7, 1), 0);
    EXPECT_EQ(static_cast<int8_t>(f0->patternResults[7]), 1);
    EXPECT_EQ(static_cast<int8_t>(f0->patternResults[107]), 0);
    // A cached 0 is returned too; the next frame evaluates again.
    SetHistory({{.buttonsA = 0x1}});
    EXPECT_EQ(MatchInputPattern(f0, 7, 1), 0);
    ClearCache();
    EXPECT_EQ(MatchInputPattern(f0, 7, 1), 1);
}

TEST_F(InputPatternTest, IndexOrStrictnessOutsideTheCacheAnswersZeroAndWritesNothing) {
    SetPattern(0, {}, 0);  // would match
    SetHistory({{}});
    const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(f0.Get()),
                                      reinterpret_cast<uint8_t*>(f0.Get()) + sizeof(FighterRecord));
    struct Case {
        int32_t p;
        int32_t strict;
    };
    const Case cases[] = {{100, 0}, {100, 1}, {-1, 0}, {-100, 1}, {255, 0}, {0x7FFFFFFF, 0}, {0, 2}, {0, -1}, {50, 7}};
    for (const Case& c : cases) EXPECT_EQ(MatchInputPattern(f0, c.p, c.strict), 0) << c.p << " " << c.strict;
    const std::vector<uint8_t> after(reinterpret_cast<uint8_t*>(f0.Get()),
                                     reinterpret_cast<uint8_t*>(f0.Get()) + sizeof(FighterRecord));
    EXPECT_EQ(before, after);
    // The edges of the range are still answered.
    SetPattern(99, {}, 0);
    EXPECT_EQ(MatchInputPattern(f0, 0, 1), 1);
    EXPECT_EQ(MatchInputPattern(f0, 99, 1), 1);
    EXPECT_EQ(static_cast<int8_t>(f0->patternResults[199]), 1);
}

TEST_F(InputPatternTest, MissingTablesOrAStrayNewestIndexMatchNothing) {
    SetPattern(0, {}, 0);
    SetHistory({{}});
    f0->patternTable = 0u;
    EXPECT_EQ(MatchInputPattern(f0, 0, 0), 0);
    ClearCache();
    f0->patternTable = patterns.Address();
    f0->historyNewest = kHistorySize;
    EXPECT_EQ(MatchInputPattern(f0, 0, 0), 0);
}

}  // namespace
