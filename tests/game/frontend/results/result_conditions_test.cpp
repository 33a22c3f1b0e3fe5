// The result screens' achievement condition destructors and the class
// tables their constructors store.
#include "game/frontend/results/mode_result_screens.h"
#include "game/frontend/results/result_conditions.h"
#include "game/frontend/results/result_count_screen.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/time_result_screen.h"

#include "game/platform/memory.h"
#include "game/progress/unlocks/achievements.h"
#include "standins/crt/heap.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;

struct Case {
    int32_t id;
    void (*construct)(GuestAddress);
    GuestAddress (*destroy)(GuestAddress, uint32_t);
    GuestAddress table;
};
const Case kCases[] = {
    {7, &progress::ConstructAchievementCondition7, &DestroyModeSixCondition7, 0x8201202C},
    {9, &progress::ConstructAchievementCondition9, &DestroyTimeCondition9, progress::ConditionTableOf(9)},
    {27, &progress::ConstructAchievementCondition27, &DestroyOnlineCondition27, 0x82011FB0},
    {28, &progress::ConstructAchievementCondition28, &DeleteOnlineCondition28, 0x82011FB8},
    {29, &progress::ConstructAchievementCondition29, &DestroyOnlineCondition29, 0x82011FC0},
};

class ResultConditionsTest : public guest::testing::GuestTest {};

TEST_F(ResultConditionsTest, ConstructorsStoreTheirTablesWithTheseDestructors) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const GuestAddress object = Alloc(8, 8);
        c.construct(object);
        EXPECT_EQ(Load32(object), c.table);
        EXPECT_EQ(progress::AchievementClassTable(c.id), c.table);
        EXPECT_EQ(Load32(object + 4), uint32_t(c.id));
        EXPECT_EQ(Load32(c.table), guest::AddressOf(c.destroy)) << "slot 0: the deleting destructor";
    }
    EXPECT_EQ(GUEST_ADDRESS_OF(DeleteOnlineCondition28), 0x821AB308u);
}

TEST_F(ResultConditionsTest, FlagsZeroResetsTheTablesAndKeepsTheObject) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const GuestAddress object = Alloc(8, 8);
        c.construct(object);
        Store32(object, 0x12345678);  // a derived class's table
        FakeRoutine<decltype(progress::DeleteAchievementCondition)> base{&progress::DeleteAchievementCondition};
        std::vector<uint32_t> tableSeen;
        base.Invokes([&](GuestAddress o, uint32_t flags) {
            tableSeen.push_back(Load32(o));
            return progress::DeleteAchievementCondition(o, flags);
        });
        EXPECT_EQ(c.destroy(object, 0), object);
        EXPECT_EQ(tableSeen, std::vector<uint32_t>{c.table}) << "the class's own table, then the base part";
        EXPECT_EQ(Load32(object), progress::kBaseObjectVtable);
        EXPECT_EQ(std::get<1>(base.calls()[0]), 0u);
    }
}

TEST_F(ResultConditionsTest, BitZeroFreesTheObjectThroughTheClassTable) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const GuestAddress object = platform::OperatorNew(8);
        c.construct(object);
        const uint32_t live = crt::GetHeapStats().blocksInUse;
        EXPECT_EQ(CallVirtual<GuestAddress>(object, 0, uint32_t{1}), object);
        EXPECT_EQ(crt::GetHeapStats().blocksInUse, live - 1) << "freed";
        EXPECT_EQ(crt::GetHeapStats().invalidFrees, 0u);
    }
}

}  // namespace
}  // namespace game::frontend
