// The online context: requests only while idle, an own invitation, the state
// dispatch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/online/session/listener_list.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/records/image_constants.h"
#include "game/progress/hub/start_menu.h"
#include "game/platform/word_vector.h"
#include "standins/xapi/content.h"
#include "standins/xapi/online.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/online_world.h"
#include "session_fixture.h"

namespace game::online::session_testing {
namespace {

using guest::testing::OnlineWorld;
using guest::testing::PlaceOnlineWorld;

TEST_F(SessionTest, RequestsAreRefusedUnlessIdleButStopAlwaysWorks) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    GuestPtr<OnlineContext> c(w.context);
    c->state = 2;
    EXPECT_EQ(EnterHosting(w.context, 0), 0u);
    EXPECT_EQ(EnterLeaving(w.context), 1u);
    EXPECT_EQ(c->state, 12u);
    c->state = 1;
    GuestAddress settings = Alloc(12);
    Store32(settings, 5000);
    Store32(settings + 4, 2);
    Store8(settings + 8, 0);
    EXPECT_EQ(EnterQuickMatch(w.context, settings), 1u);
    EXPECT_EQ(c->state, 2u);
    EXPECT_EQ(c->kind, 1u);
    EXPECT_EQ(c->searchRating, 5000);
    EXPECT_EQ(c->searchRule, 2);
    EXPECT_EQ(c->property3, 50);
    c->state = 1;
    EXPECT_EQ(EnterListSearch(w.context, 0), 1u);
    EXPECT_EQ(c->kind, 3u);
    EXPECT_EQ(c->searchFlag, 1);
}

TEST_F(SessionTest, AnInvitationFromOwnUserJoinsNothing) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    xapi::SetProfiles({"Ann"});
    Store8(progress::kStartMenuFinishedAddress, 1);
    GuestAddress invite = Alloc(96);
    Store64(invite + 8, xapi::OnlineXuidOf(0));
    EXPECT_EQ(EnterJoinInvited(w.context, invite), 1u);
    EXPECT_EQ(GuestPtr<OnlineContext>(w.context)->state, 1u);
    EXPECT_EQ(GuestPtr<OnlineManager>(w.manager)->ring[0], kEventOwnInvite);
    xapi::SetProfiles({"Player"});
}

TEST_F(SessionTest, DispatchRunsTheStateRoutineAndRefusesStatesOutsideTheTable) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    OnlineStateTable();
    EXPECT_EQ(DispatchOnlineState(w.context), 1u);
    GuestPtr<OnlineContext>(w.context)->state = 40;
    EXPECT_EQ(DispatchOnlineState(w.context), 0u);
}

}  // namespace
}  // namespace game::online::session_testing
