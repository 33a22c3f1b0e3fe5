// Achievement conditions, awarding and the award task over the achievement
// service of the stand-ins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "game/fight/tasks/fighter_readiness.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "standins/xapi/content.h"
#include "support/guest_fixture.h"

namespace game::progress {
namespace {

namespace fs = std::filesystem;
using fight::FighterRecord;

class AchievementTest : public guest::testing::GuestTest {
public:
    AchievementTest() {
        root_ = fs::temp_directory_path() / ("zuk_achievements_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        xapi::ResetSystemServices();
        xapi::SetContentRoot(root_);
        xapi::SetAchievementUnlockHook([this](uint32_t user, uint32_t id) { unlocked_.push_back({user, id}); });
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 16 * sizeof(framework::TaskNode) + 16, 16);
        framework::Scheduler()->manager = framework::InitTaskManager(block, 0, 16);
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        ClearStatusTable();
        ClearAchievementProgress();
        Store32(kActiveUserIndexAddress, 0);
        Progress()->matchKind = 2;
        Progress()->playerFighterIndex = 0;
        Progress()->saveCreatedByUser = 1;
        State()->gameMode = 1;
        f0_ = GuestPtr<FighterRecord>(Alloc(sizeof(FighterRecord)));
        f1_ = GuestPtr<FighterRecord>(Alloc(sizeof(FighterRecord)));
        f0_->fighterIndex = 0;
        f1_->fighterIndex = 1;
        f0_->opponent = f1_;
        f1_->opponent = f0_;
        f1_->padNumber = 1;
        f1_->controlKind = 1;
    }
    ~AchievementTest() override {
        xapi::SetAchievementUnlockHook(nullptr);
        xapi::ResetSystemServices();
        xapi::SetContentRoot({});
        fs::remove_all(root_);
        g_achievementImageData = {};
    }

    static GuestPtr<flow::GameState> State() { return GuestPtr<flow::GameState>(flow::kGameStateAddress); }
    uint8_t AwardOf(int32_t id) { return Load8(kAwardStatesAddress + id); }
    int32_t CounterOf(int32_t k) { return static_cast<int32_t>(Load32(kAchievementCountersAddress + 4 * k)); }

    // Builds the condition on the guest stack, tries it and destroys it.
    int32_t Try(void (*construct)(GuestAddress), GuestAddress argument) {
        guest::GuestStackFrame frame(8);
        GuestAddress condition = frame.Take(8);
        construct(condition);
        int32_t r = TryAwardAchievement(condition, argument);
        SetBaseObjectVtable(condition);
        EXPECT_EQ(Load32(condition), kBaseObjectVtable);
        return r;
    }
    GuestAddress Value(int32_t v) {
        GuestAddress at = Alloc(4);
        Store32(at, static_cast<uint32_t>(v));
        return at;
    }
    // Runs every task's update until none is left, at most `frames` frames.
    void RunTasks(int frames = 20) {
        for (int i = 0; i < frames; ++i) framework::RunTaskList(framework::Scheduler()->manager);
    }

    fs::path root_;
    GuestPtr<FighterRecord> f0_, f1_;
    std::vector<std::pair<uint32_t, uint32_t>> unlocked_;
};

// A built condition points at its class table, which holds the class's own
// destructor (or the common one) and the common check, by their registered
// addresses; the same again when the class is built a second time.
TEST_F(AchievementTest, AConditionsClassTableHoldsItsDestructorAndTheCheck) {
    struct Case {
        int32_t id;
        void (*construct)(GuestAddress);
        GuestAddress destructor;
    };
    const Case cases[] = {
        {3, &InitAchievementCondition3, GUEST_ADDRESS_OF(fight::DestroyAchievementCondition3)},
        {6, &InitAchievementCondition6, GUEST_ADDRESS_OF(fight::DestroyAchievementCondition6)},
        {15, &InitAchievementCondition15, GUEST_ADDRESS_OF(fight::DestroyAchievementCondition15)},
        {1, &ConstructAchievementCondition1, GUEST_ADDRESS_OF(DeleteAchievementCondition)},
        {20, &ConstructAchievementCondition20, GUEST_ADDRESS_OF(DeleteAchievementCondition)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(c.destructor, 0u);
        for (int round = 0; round < 2; ++round) {
            const GuestAddress condition = Alloc(8);
            c.construct(condition);
            const GuestAddress table = AchievementClassTable(c.id);
            EXPECT_EQ(Load32(condition), table);
            EXPECT_EQ(Load32(table), c.destructor);
            EXPECT_EQ(Load32(table + 4), GUEST_ADDRESS_OF(CheckAchievementCondition));
        }
    }
}

TEST_F(AchievementTest, TheTwentyNineChecks) {
    struct Case {
        void (*construct)(GuestAddress);
        int32_t id;
        std::function<GuestAddress(AchievementTest&)> argument;  // a passing argument
        std::function<GuestAddress(AchievementTest&)> failing;   // one that does not pass (or null)
        int times;                                               // tries until it holds
    };
    auto fighter = [](AchievementTest& t) { return t.f0_.Address(); };
    auto other = [](AchievementTest& t) { return t.f1_.Address(); };
    auto none = [](AchievementTest&) { return GuestAddress{0}; };
    auto value = [](int32_t v) { return [v](AchievementTest& t) { return t.Value(v); }; };
    std::vector<Case> cases = {
        {ConstructAchievementCondition1, 1, none, nullptr, 1},
        {InitAchievementCondition3, 3, fighter, other, 1},
        {InitAchievementCondition4, 4, fighter, other, 3},
        {ConstructAchievementCondition5, 5, fighter, other, 10},
        {ConstructAchievementCondition7, 7, value(10), value(9), 1},
        {ConstructAchievementCondition8, 8, fighter, other, 1},
        {ConstructAchievementCondition9, 9, value(1), value(2), 1},
        {ConstructAchievementCondition10, 10, none, nullptr, 1},
        {InitAchievementCondition11, 11, fighter, other, 10},
        {ConstructMotionAchievementCondition, 12, fighter, other, 5},
        {ConstructAchievementCondition14, 14, fighter, other, 20},
        {ConstructAchievementCondition16, 16, none, nullptr, 1},
        {ConstructAchievementCondition17, 17, value(285), value(286), 1},
        {ConstructAchievementCondition18, 18, value(166), value(167), 1},
        {ConstructAchievementCondition19, 19, value(6), value(5), 1},
        {ConstructAchievementCondition20, 20, value(40), value(39), 1},
        {ConstructAchievementCondition21, 21, value(72), value(71), 1},
        {ConstructCondition22, 22, value(287), value(288), 1},
        {ConstructCondition23, 23, value(55), value(54), 1},
        {ConstructAchievementCondition27, 27, fighter, other, 1},
        {ConstructAchievementCondition28, 28, fighter, other, 5},
        {ConstructAchievementCondition29, 29, fighter, other, 10},
    };
    for (const Case& c : cases) {
        if (c.failing) {
            EXPECT_EQ(Try(c.construct, c.failing(*this)), 0) << c.id;
        }
        for (int i = 1; i < c.times; ++i) EXPECT_EQ(Try(c.construct, c.argument(*this)), 0) << c.id << " try " << i;
        EXPECT_EQ(Try(c.construct, c.argument(*this)), 1) << c.id;
        EXPECT_EQ(AwardOf(c.id), kAwarded) << c.id;
        EXPECT_EQ(Try(c.construct, c.argument(*this)), 0) << c.id << " twice";
    }
}

TEST_F(AchievementTest, CountersMoveOnlyForTheOwnersQualifyingEvents) {
    f0_->padNumber = 2;  // not the active user
    for (int i = 0; i < 5; ++i) Try(InitAchievementCondition4, f0_.Address());
    EXPECT_EQ(CounterOf(0), 0);
    f0_->padNumber = 0;
    for (int i = 0; i < 3; ++i) Try(InitAchievementCondition4, f0_.Address());
    EXPECT_EQ(AwardOf(4), kAwarded);
    Try(InitAchievementCondition4, f0_.Address());
    EXPECT_EQ(CounterOf(0), 4);  // keeps moving after the award
}

TEST_F(AchievementTest, MatchRulesByMode) {
    State()->gameMode = 8;
    EXPECT_EQ(Try(InitAchievementCondition3, f0_.Address()), 0);
    State()->gameMode = 7;
    EXPECT_EQ(Try(InitAchievementCondition3, f0_.Address()), 1);
    StatusTable();
    for (int i = 0; i < 3; ++i) Try(InitAchievementCondition15, f0_.Address());
    EXPECT_EQ(CounterOf(8), 0);  // 15 fails the wide rule in mode 7
    Progress()->matchKind = 1;
    State()->gameMode = 1;
    EXPECT_EQ(Try(ConstructAchievementCondition8, f0_.Address()), 0);
}

TEST_F(AchievementTest, ConditionsOnTheOpponentsValues) {
    // 6: the owner's fighter with short variable 19 at 4, three times.
    f0_->shortVariables[19] = 3;
    Try(InitAchievementCondition6, f0_.Address());
    EXPECT_EQ(CounterOf(2), 0);
    f0_->shortVariables[19] = 4;
    for (int i = 0; i < 3; ++i) Try(InitAchievementCondition6, f0_.Address());
    EXPECT_EQ(AwardOf(6), kAwarded);
    // 13: the opponent's attack values.
    EXPECT_EQ(Try(InitAchievementCondition13, f0_.Address()), 0);
    f1_->attackValues[3] = 8;
    EXPECT_EQ(Try(InitAchievementCondition13, f0_.Address()), 1);
    // 25 and 26: the opponent's companion record, fifty times.
    g_achievementImageData.auxRecordOffset = 0x100;
    g_achievementImageData.auxKindOffset = 2;
    GuestAddress aux = Alloc(8);
    Store32(f1_.Address() + 0x100, aux);
    Store16(aux + 2, 1);
    f0_->padNumber = 3;  // 25 and 26 do not look at the pad
    for (int i = 0; i < 50; ++i) Try(ConstructAchievementCondition25, f0_.Address());
    EXPECT_EQ(CounterOf(9), 0);
    for (int i = 0; i < 49; ++i) Try(ConstructAchievementCondition26, f0_.Address());
    EXPECT_EQ(AwardOf(26), kNotAwarded);
    Try(ConstructAchievementCondition26, f0_.Address());
    EXPECT_EQ(AwardOf(26), kAwarded);
}

TEST_F(AchievementTest, SlotConditionsReadRawBytes) {
    EXPECT_EQ(Try(ConstructAchievementCondition2, 0), 0);
    for (int32_t s = 0; s < 8; ++s) StatusTable()->slots[s] = 1;  // pending counts
    EXPECT_EQ(Try(ConstructAchievementCondition2, 0), 1);
    for (int32_t s = 88; s <= 287; ++s) StatusTable()->slots[s] = 1;
    StatusTable()->slots[150] = 0;
    EXPECT_EQ(Try(ConstructAchievementCondition24, 0), 0);
    StatusTable()->slots[150] = 3;
    EXPECT_EQ(Try(ConstructAchievementCondition24, 0), 1);
}

TEST_F(AchievementTest, AnAcceptedWriteIsWrittenAndShowsOnce) {
    xapi::SetAchievementWritePolls(3);
    Try(InitAchievementCondition3, f0_.Address());
    EXPECT_EQ(AwardOf(3), kAwarded);
    RunTasks();
    EXPECT_EQ(AwardOf(3), kWritten);
    ASSERT_EQ(unlocked_.size(), 1u);
    EXPECT_EQ(unlocked_[0], (std::pair<uint32_t, uint32_t>{0, 3}));
    EXPECT_EQ(xapi::AwardedAchievements(0), std::vector<uint32_t>{3});
    // Awarded again after a progress reset: the service already has it, no second toast.
    ClearAchievementProgress();
    Try(InitAchievementCondition3, f0_.Address());
    RunTasks();
    EXPECT_EQ(AwardOf(3), kWritten);
    EXPECT_EQ(unlocked_.size(), 1u);
}

TEST_F(AchievementTest, ARefusedWriteGoesBackToNotAwarded) {
    xapi::FailNextAchievementWrite();
    Try(ConstructAchievementCondition27, f0_.Address());
    RunTasks();
    EXPECT_EQ(AwardOf(27), kNotAwarded);
    EXPECT_TRUE(unlocked_.empty());
    // The next award writes it.
    Try(ConstructAchievementCondition27, f0_.Address());
    RunTasks();
    EXPECT_EQ(AwardOf(27), kWritten);
}

TEST_F(AchievementTest, AWriteThatNeverStartsIsNotMarkedWritten) {
    xapi::FailNextAchievementWriteStart();
    Try(ConstructAchievementCondition1, 0);
    RunTasks();
    EXPECT_EQ(AwardOf(1), kNotAwarded);
    EXPECT_TRUE(unlocked_.empty());
}

TEST_F(AchievementTest, OnlyTheSavesCreatorGetsPlatformAchievements) {
    Progress()->saveCreatedByUser = 0;
    xapi::ScriptContentCreator(0);
    Try(ConstructAchievementCondition10, 0);
    RunTasks();
    EXPECT_EQ(AwardOf(10), kAwarded);  // final
    EXPECT_TRUE(unlocked_.empty());
    xapi::ScriptContentCreator(1);
    Try(ConstructAchievementCondition16, 0);
    RunTasks();
    EXPECT_EQ(AwardOf(16), kWritten);
}

TEST_F(AchievementTest, TheLastMissingAchievementAlsoWritesTheOneForAll) {
    xapi::SetAchievementIds({1, 5, 9});
    xapi::SetAchievementWritePolls(0);
    Try(ConstructAchievementCondition9, Value(1));
    RunTasks();
    EXPECT_EQ(xapi::AwardedAchievements(0), std::vector<uint32_t>{9});  // 5 is still missing
    for (int i = 0; i < 10; ++i) Try(ConstructAchievementCondition5, f0_.Address());
    RunTasks();
    EXPECT_EQ(xapi::AwardedAchievements(0), (std::vector<uint32_t>{9, 5, 1}));
    // Only ids 1 and the written one: the one for all is not written.
    xapi::ResetSystemServices();
    fs::remove_all(root_);
    xapi::SetContentRoot(root_);
    xapi::SetAchievementIds({1, 7});
    Try(ConstructAchievementCondition7, Value(12));
    RunTasks();
    EXPECT_EQ(xapi::AwardedAchievements(0), std::vector<uint32_t>{7});
}

TEST_F(AchievementTest, WithNoTaskNodeTheAwardStaysAwarded) {
    while (framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0)) {}
    EXPECT_EQ(Try(ConstructAchievementCondition1, 0), 1);
    EXPECT_EQ(AwardOf(1), kAwarded);
}

}  // namespace
}  // namespace game::progress
