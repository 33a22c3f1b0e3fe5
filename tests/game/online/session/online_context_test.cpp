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
#include "game/frontend/hub/start_menu.h"
#include "game/online/session/voice_chat.h"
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
    Store8(frontend::kStartMenuFinishedAddress, 1);
    GuestAddress invite = Alloc(96);
    Store64(invite + 8, xapi::OnlineXuidOf(0));
    EXPECT_EQ(EnterJoinInvited(w.context, invite), 1u);
    EXPECT_EQ(GuestPtr<OnlineContext>(w.context)->state, 1u);
    EXPECT_EQ(GuestPtr<OnlineManager>(w.manager)->ring[0], kEventOwnInvite);
    xapi::SetProfiles({"Player"});
}

// Whether a peer is talking: a local entry asks the voice object about the
// context's user, a remote one about its XUID; the entry's own form finds the
// context through its record. Without voice or an entry nobody talks.
TEST_F(SessionTest, TalkingPeersAreAskedOfTheVoiceObject) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    GuestPtr<OnlineContext> c(w.context);
    guest::testing::FakeRoutine local(&QueryLocalTalker);
    guest::testing::FakeRoutine remote(&QueryRemoteTalker);
    local.Returns(7);
    remote.Returns(0);
    c->voice = 0x20F00000;
    GuestPtr<SessionRecord> r(Alloc(sizeof(SessionRecord)));
    r->context = w.context;
    GuestPtr<PeerEntry> mine(Alloc(sizeof(PeerEntry))), theirs(Alloc(sizeof(PeerEntry)));
    mine->record = r.Address();
    mine->local = 1;
    theirs->record = r.Address();
    theirs->xuid = 0x0009000000000077ull;
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(IsPeerTalking), w.context, mine), 1u) << "any non-zero answer is 1";
    ASSERT_EQ(local.callCount(), 1u);
    EXPECT_EQ(std::get<0>(local.calls()[0]), 0x20F00000u);
    EXPECT_EQ(std::get<1>(local.calls()[0]), GetOnlineUserIndex(c->manager));
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(IsPeerTalking), w.context, theirs), 0u);
    ASSERT_EQ(remote.callCount(), 1u);
    EXPECT_EQ(std::get<1>(remote.calls()[0]), 0x0009000000000077ull);
    remote.Returns(1);
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(IsEntryTalking), theirs), 1u);
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(IsEntryTalking), mine), 1u);
    EXPECT_EQ(remote.callCount(), 2u);
    EXPECT_EQ(local.callCount(), 2u);
    // No entry, no record, no context, no voice: 0 without asking.
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(IsEntryTalking), GuestAddress{0}), 0u);
    GuestPtr<PeerEntry> loose(Alloc(sizeof(PeerEntry)));
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(IsEntryTalking), loose), 0u);
    loose->record = Alloc(sizeof(SessionRecord));
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(IsEntryTalking), loose), 0u);
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(IsPeerTalking), w.context, GuestAddress{0}), 0u);
    c->voice = 0;
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(IsPeerTalking), w.context, mine), 0u);
    EXPECT_EQ(local.callCount() + remote.callCount(), 4u);
}

// The voice object's frame runs only while the context has a current record,
// after the mute flag has been read again from the record's players.
TEST_F(SessionTest, TheVoiceRunsOnlyWithACurrentRecord) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    GuestPtr<OnlineContext> c(w.context);
    guest::testing::FakeRoutine run(&RunVoiceState);
    guest::testing::FakeRoutine mute(&UpdateVoiceMute);
    run.Returns(0x55);
    c->voice = 0x20F00000;
    c->current = 0;
    EXPECT_EQ(CallGuest<GuestAddress>(GUEST_ADDRESS_OF(UpdateVoiceIfSession), w.context), w.context);
    EXPECT_EQ(run.callCount(), 0u);
    c->current = Alloc(sizeof(SessionRecord));
    EXPECT_EQ(CallGuest<GuestAddress>(GUEST_ADDRESS_OF(UpdateVoiceIfSession), w.context), 0x55u);
    ASSERT_EQ(run.callCount(), 1u);
    EXPECT_EQ(std::get<0>(run.calls()[0]), 0x20F00000u);
    ASSERT_EQ(mute.callCount(), 1u);
    EXPECT_EQ(mute.calls()[0], std::make_tuple(GuestAddress{0x20F00000u}, GuestAddress(c->current)));
    c->voice = 0;  // a session without a voice object: nothing to run
    EXPECT_EQ(CallGuest<GuestAddress>(GUEST_ADDRESS_OF(UpdateVoiceIfSession), w.context), 0u);
    EXPECT_EQ(run.callCount(), 1u);
    EXPECT_EQ(mute.callCount(), 1u);
    c->current = 0;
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
