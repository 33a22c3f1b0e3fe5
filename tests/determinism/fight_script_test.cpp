// The fight's scripted pads: one seed, one stream of words; every act of each
// side's plan comes round; a press is held for a couple of frames and let go,
// so the pads see it pressed once.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "programs/matchrun/fight_script.h"
#include "tools/fixture_game/fighter_motions.h"

namespace {

using matchrun::FightScript;
using Act = FightScript::Act;

constexpr uint32_t kButtons = fixture::kButtonJab | fixture::kButtonKick;

std::vector<uint32_t> Stream(uint32_t seed, int side, int frames) {
    FightScript script(seed);
    std::vector<uint32_t> out;
    for (int n = 0; n < frames; ++n) {
        uint32_t words[2];
        script.Next(words);
        out.push_back(words[side]);
    }
    return out;
}

uint32_t StickOf(uint32_t word) { return (word >> fixture::kStickShift) & 15u; }

TEST(FightScriptTest, OneSeedGivesOneStreamAndAnotherSeedAnother) {
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(Stream(40, side, 3000), Stream(40, side, 3000));
        EXPECT_NE(Stream(40, side, 3000), Stream(41, side, 3000));
    }
}

TEST(FightScriptTest, EachSideOpensWithAHeldActTheSeedChooses) {
    struct Case {
        uint32_t seed;
        Act first[2];
        uint32_t stick[2];
    };
    const Case cases[] = {
        {0, {Act::kWalkIn, Act::kGuard}, {fixture::kStickForward, fixture::kStickDown}},
        {1, {Act::kGuard, Act::kWalkIn}, {fixture::kStickDown, fixture::kStickForward}},
        {2, {Act::kStepBack, Act::kStepBack}, {fixture::kStickBack, fixture::kStickBack}},
        {3, {Act::kWalkIn, Act::kGuard}, {fixture::kStickForward, fixture::kStickDown}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        FightScript script(c.seed);
        uint32_t words[2];
        script.Next(words);
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(script.Current(side), c.first[side]);
            EXPECT_EQ(StickOf(words[side]), c.stick[side]);
            EXPECT_EQ(words[side] & kButtons, 0u);
        }
    }
}

TEST(FightScriptTest, EveryActComesRoundOnBothSidesAndPressesAreLetGo) {
    FightScript script(12);
    std::set<Act> seen[2];
    uint32_t held[2] = {0, 0};
    uint32_t presses[2][2] = {};
    uint32_t longest[2] = {0, 0};
    for (int n = 0; n < 2000; ++n) {
        for (int side = 0; side < 2; ++side) seen[side].insert(script.Current(side));
        uint32_t words[2];
        script.Next(words);
        for (int side = 0; side < 2; ++side) {
            const uint32_t buttons = words[side] & kButtons;
            // No word holds a strike and a stick direction at once.
            if (buttons != 0) {
                EXPECT_EQ(StickOf(words[side]), 0u);
            }
            if (buttons != 0 && held[side] == 0) ++presses[side][buttons == fixture::kButtonJab ? 0 : 1];
            held[side] = buttons != 0 ? held[side] + 1 : 0;
            longest[side] = std::max(longest[side], held[side]);
        }
    }
    const std::set<Act> all = {Act::kWalkIn, Act::kJab, Act::kKick, Act::kGuard, Act::kStepBack, Act::kJump};
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        for (Act a : all) EXPECT_EQ(seen[side].count(a), 1u);
        EXPECT_GT(presses[side][0], 5u);
        EXPECT_GT(presses[side][1], 5u);
        EXPECT_LE(longest[side], 2u);
    }
}

}  // namespace
