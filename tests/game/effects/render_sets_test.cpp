// Render set entries and the effects' start-up step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/effects/effect_globals.h"
#include "game/effects/render_sets.h"
#include "game/fight/tasks/flow_root.h"
#include "support/effects_harness.h"
#include "support/fake_routine.h"

namespace game::effects {
namespace {

using effects_testing::EffectsTest;

class RenderSetTest : public EffectsTest {};

TEST_F(RenderSetTest, EntriesAreCopiedBitForBitAndMissingOnesLeaveTheOutputs) {
    GuestAddress set = BuildRenderSet({{1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 0, 0, 0, 0, 0}}, 0);
    const GuestAddress table = Load32(set + 8);
    // NaN bit patterns and negative zero survive the copy.
    Store32(table + 32 + 4, 0x7FA00001u);
    Store32(table + 32 + 20, 0x80000000u);
    GuestAddress first = PlaceFloat4(9, 9, 9, 9), second = PlaceFloat4(9, 9, 9, 9);
    EXPECT_EQ(PrepareRenderEntry(set, 0, first, second), table);
    EXPECT_EQ(LoadFloat(first + 12), 4.0f);
    EXPECT_EQ(LoadFloat(second), 5.0f);
    EXPECT_EQ(PrepareRenderEntry(set, 1, first, second), table + 32);
    EXPECT_EQ(Load32(first + 4), 0x7FA00001u);
    EXPECT_EQ(Load32(second + 4), 0x80000000u);
    // A missing entry: both outputs stay, the answer is 0.
    struct Case {
        const char* name;
        GuestAddress set;
        int32_t index;
    };
    GuestAddress noHeader = BuildRenderSet({{1, 1, 1, 1, 1, 1, 1, 1}}, 0);
    Store32(noHeader, 0);
    GuestAddress noTable = BuildRenderSet({{1, 1, 1, 1, 1, 1, 1, 1}}, 0);
    Store32(noTable + 8, 0);
    for (Case c : {Case{"past the count", set, 2}, Case{"negative", set, -1}, Case{"no header", noHeader, 0},
                   Case{"no table", noTable, 0}}) {
        SCOPED_TRACE(c.name);
        GuestAddress a = PlaceFloat4(9, 9, 9, 9), b = PlaceFloat4(9, 9, 9, 9);
        EXPECT_EQ(PrepareRenderEntry(c.set, c.index, a, b), 0u);
        EXPECT_EQ(LoadFloat(a), 9.0f);
        EXPECT_EQ(LoadFloat(b + 12), 9.0f);
    }
}

TEST_F(RenderSetTest, TheStartUpStepHandsOneNodeToTheLanguageTask) {
    guest::testing::FakeRoutine language(&fight::StartTextLanguageTask);
    GuestPtr<framework::TaskNode> parent = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    GuestPtr<framework::TaskNode> node;
    AsRunning(parent, [&] { node = SpawnLanguageSetupTask(); });
    ASSERT_TRUE(node);
    EXPECT_EQ(node->parent, parent);
    EXPECT_EQ(node->priority, 0);
    ASSERT_EQ(language.callCount(), 1u);
    EXPECT_EQ(std::get<0>(language.calls()[0]), node);
    EXPECT_EQ(std::get<1>(language.calls()[0]), 0u);
    // With the pool exhausted: 0, and nothing is handed over.
    while (framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0)) {}
    EXPECT_FALSE(SpawnLanguageSetupTask());
    EXPECT_EQ(language.callCount(), 1u);
}

}  // namespace
}  // namespace game::effects
