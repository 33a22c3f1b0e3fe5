// Presence of the signed-in users: the active user's value by game mode, the
// other users, the side rules, and only changed values handed on.
#include <tuple>
#include <vector>

#include "../fight/records/fighter_fixture.h"
#include "game/progress/presence.h"
#include "game/online/session/online_manager.h"
#include "game/progress/storage_job.h"
#include "game/records/game_state.h"
#include "standins/xapi/online.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using namespace game::progress;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

using Set = std::tuple<uint32_t, uint32_t, uint32_t>;

class PresenceTest : public FighterTest {
protected:
    PresenceTest() {
        xapi::ResetOnlineServices();
        sessionUser_.Returns(255);
        for (int i = 0; i < kUserSlots; ++i) {
            SignIn(i, 2);
            Store32(kPresenceValuesAddress + 4 * i, 0xFFFFFFFFu);
        }
        Active(0);
        f0->padNumber = 0;
        f1->padNumber = 1;
    }
    ~PresenceTest() override { xapi::ResetOnlineServices(); }
    // The calls the user-context service received.
    static std::vector<Set> Calls() {
        std::vector<Set> out;
        for (const xapi::UserContextCall& c : xapi::GetUserContextCalls()) out.emplace_back(c.user, c.id, c.value);
        return out;
    }
    static flow::GameState& game() { return *flow::GetGameState(); }
    static void SignIn(int i, uint32_t state) { Store32(progress::kUserSigninStatesAddress + 4 * i, state); }
    static void Active(uint32_t user) { Store32(progress::kActiveUserIndexAddress, user); }

    FakeRoutine<GuestAddress()> manager_{&online::GetOnlineManager};
    FakeRoutine<uint32_t(GuestAddress)> sessionUser_{&online::GetOnlineUserIndex};
};

TEST_F(PresenceTest, ActiveUserValueByMode) {
    struct Case {
        int16_t mode;
        int32_t flag310, attract, extended;
        uint32_t value;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 1}, {2, 0, 0, 0, 1}, {2, 1, 0, 0, 2},  {4, 1, 0, 1, 4},  {12, 1, 0, 0, 2},
        {6, 1, 1, 0, 1}, {8, 1, 0, 0, 1}, {14, 0, 0, 0, 5}, {17, 0, 0, 0, 3}, {15, 1, 0, 0, 1},
    };
    SignIn(1, 0), SignIn(2, 0), SignIn(3, 0);
    sessionUser_.Returns(0);  // the active user hosts the session
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        game().gameMode = c.mode;
        game().word160 = c.flag310;
        game().attractFlag = static_cast<int16_t>(c.attract);
        game().modeSetB = c.extended;
        Store32(kPresenceValuesAddress, 0xFFFFFFFFu);
        const size_t before = Calls().size();
        EXPECT_EQ(UpdateUserPresenceContexts(0, 0), 0);
        ASSERT_EQ(Calls().size() - before, 1u);
        EXPECT_EQ(Calls().back(), Set(0, kPresenceContextId, c.value));
        EXPECT_EQ(Load32(kPresenceValuesAddress), c.value);
        EXPECT_EQ(xapi::GetUserContext(0, kPresenceContextId), c.value);
    }
}

TEST_F(PresenceTest, ModeFourteenShowsFiveAndTheOthersFollowTheSecondArgument) {
    game().gameMode = 14;
    Active(2);
    SignIn(3, 1);  // not taking part: never set
    EXPECT_EQ(UpdateUserPresenceContexts(0, 1), 2);
    EXPECT_EQ(Calls(), (std::vector<Set>{{0, 0x8001, 1}, {1, 0x8001, 1}, {2, 0x8001, 5}}));
    UpdateUserPresenceContexts(0, 1);  // the same situation: nothing set again
    EXPECT_EQ(Calls().size(), 3u);
    UpdateUserPresenceContexts(0, 0);
    EXPECT_EQ(Calls().size(), 5u);
    EXPECT_EQ(Calls()[3], Set(0, 0x8001, 0));
    EXPECT_EQ(Calls()[4], Set(1, 0x8001, 0));
}

TEST_F(PresenceTest, ModeSeventeenGivesTheSessionsUserTheValue) {
    game().gameMode = 17;
    sessionUser_.Returns(3);
    Active(1);
    SignIn(0, 0), SignIn(2, 0);
    UpdateUserPresenceContexts(0, 0);
    // Both signed-in slots (1 and 3) resolve to the session's user.
    EXPECT_EQ(Calls(), (std::vector<Set>{{3, 0x8001, 3}}));
}

TEST_F(PresenceTest, AUserIndexOutsideTheSlotsIsNeverSet) {
    game().gameMode = 17;
    sessionUser_.Returns(255);  // no session
    Active(1);
    UpdateUserPresenceContexts(0, 0);
    for (const Set& s : Calls()) EXPECT_LT(std::get<0>(s), 4u);
    game().gameMode = 1;
    game().controllingPlayer = f0.Address();
    f0->padNumber = -1;
    const size_t before = Calls().size();
    UpdateUserPresenceContexts(0, 0);
    EXPECT_EQ(Calls().size(), before);
}

TEST_F(PresenceTest, ActiveOnlySkipsTheModeRules) {
    game().gameMode = 14;
    Active(1);
    EXPECT_EQ(UpdateUserPresenceContexts(1, 0), 1);
    // Every signed-in slot resolves to the active user, who shows 1.
    EXPECT_EQ(Calls(), (std::vector<Set>{{1, 0x8001, 1}}));
}

TEST_F(PresenceTest, VersusModesShowTheSidesUsers) {
    // Mode 3 with a second human on side 1: user 1 plays and shows d.
    game().gameMode = 3;
    game().word160 = 1;
    f1->humanControlled = 1;
    SignIn(2, 0), SignIn(3, 0);
    UpdateUserPresenceContexts(0, 0);
    EXPECT_EQ(Calls(), (std::vector<Set>{{0, 0x8001, 2}, {1, 0x8001, 2}}));
    // Mode 7 without a second human: the other user keeps u.
    game().gameMode = 7;
    f1->humanControlled = 0;
    for (int i = 0; i < kUserSlots; ++i) Store32(kPresenceValuesAddress + 4 * i, 0xFFFFFFFFu);
    const size_t before = Calls().size();
    UpdateUserPresenceContexts(0, 0);
    const std::vector<Set> calls = Calls();
    ASSERT_EQ(calls.size() - before, 2u);
    EXPECT_EQ(calls[before + 1], Set(1, 0x8001, 0));
    // Mode 5 without one: every signed-in user shows d.
    game().gameMode = 5;
    UpdateUserPresenceContexts(0, 0);
    EXPECT_EQ(Calls().back(), Set(1, 0x8001, 2));
}

}  // namespace
