#include <gtest/gtest.h>

#include <cstring>

#include "game/online/session/listener_list.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/platform/image_constants.h"
#include "game/progress/hub/start_menu.h"
#include "game/platform/word_vector.h"
#include "standins/xapi/content.h"
#include "standins/xapi/online.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/online_world.h"

namespace game::online::session_testing {

namespace {

using guest::testing::OnlineWorld;
using guest::testing::PlaceOnlineWorld;

class SessionTest : public guest::testing::GuestTest {
protected:
    SessionTest() { xapi::ResetOnlineServices(); }
    GuestAddress Wide(const char16_t* text, uint32_t units) {
        GuestAddress at = Alloc(2 * units + 2);
        for (uint32_t i = 0; i < units; ++i) Store16(at + 2 * i, text[i]);
        return at;
    }
};

TEST_F(SessionTest, EveryManagerEntryDoesNothingForManagerZero) {
    Store32(kOnlineManagerWord, 0);
    EXPECT_EQ(GetOnlineManager(), 0u);
    EXPECT_EQ(GetSessionRecord(0), 0u);
    EXPECT_EQ(IsLocalSessionHost(0), 0u);
    EXPECT_EQ(HasSessionOpponent(0), 0u);
    EXPECT_EQ(IsSessionPeerEntry(0, 0x1234), 0u);
    EXPECT_EQ(RequestOnlineStop(0), 0u);
    EXPECT_EQ(GetSessionPeerName(0, 0), 0u);
    EXPECT_EQ(GetOnlineUserIndex(0), 0u);
    EXPECT_EQ(SelectOnlineUser(0, 0), 0u);
    ClearOnlineEvents(0);
    PostOnlineEvent(0, 9);
    BroadcastPeerLost(0, 0);
    UpdateOnlineManager(0);
}

TEST_F(SessionTest, QueriesFollowTheCurrentRecord) {
    OnlineWorld w = PlaceOnlineWorld(2, false);
    EXPECT_EQ(GetOnlineManager(), w.manager);
    EXPECT_EQ(GetSessionRecord(w.manager), w.record);
    EXPECT_EQ(IsLocalSessionHost(w.manager), 0u) << "the host is the remote entry";
    EXPECT_EQ(HasSessionOpponent(w.manager), 1u);
    EXPECT_EQ(IsSessionPeerEntry(w.manager, w.entries[1]), 1u);
    EXPECT_EQ(IsSessionPeerEntry(w.manager, w.entries[1] + 4), 0u);
    EXPECT_EQ(GetSessionPeerName(w.manager, 1), w.entries[1] + 24);
    // A dropped entry's index names nothing.
    EXPECT_EQ(GetSessionPeerName(w.manager, 2), 0u);
    EXPECT_EQ(GetSessionPeerName(w.manager, -1), 0u);
    EXPECT_EQ(RequestOnlineStop(w.manager), 1u);
    EXPECT_EQ(GuestPtr<OnlineContext>(w.context)->state, 12u);
    EXPECT_EQ(GuestPtr<OnlineManager>(w.manager)->status, 0u);
}

TEST_F(SessionTest, TheRingKeepsSevenCodesOnlyWhileOnlinePlayIsOn) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    GuestPtr<OnlineManager> m(w.manager);
    Store8(progress::kStartMenuFinishedAddress, 0);
    PostOnlineEvent(w.manager, 9);
    EXPECT_EQ(m->ringWrite, 0u) << "dropped";
    Store8(progress::kStartMenuFinishedAddress, 1);
    for (uint32_t i = 0; i < 8; ++i) PostOnlineEvent(w.manager, 20 + i);
    EXPECT_EQ((m->ringWrite - m->ringRead) & 7u, 7u);
    EXPECT_EQ(PushOnlineEvent(w.manager + 36, 99), 0u) << "full";
    ClearOnlineEvents(w.manager);
    EXPECT_EQ(m->ringWrite, 0u);
    BroadcastPeerLost(w.manager, 0);
    EXPECT_EQ(m->ring[0], kEventPeerDroppedUnheard);
}

TEST_F(SessionTest, ABroadcastSurvivesAListenerLeavingMidWalk) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    // Listeners that note what they heard; the first removes itself when it hears.
    uint32_t g_heard[3] = {};
    GuestAddress first = 0;
    guest::testing::FakeRoutine<void(GuestAddress, uint32_t)> heard(0x82FF0004);
    heard.Invokes([&](GuestAddress listener, uint32_t code) {
        g_heard[Load32(listener + 4)] += code;
        if (listener == first) RemoveValueFromList(w.manager, listener);
    });
    GuestAddress vtable = PlaceVtable({0, 0x82FF0004});
    GuestAddress listeners[3];
    for (uint32_t i = 0; i < 3; ++i) {
        listeners[i] = PlaceObject(vtable, 4);
        Store32(listeners[i] + 4, i);
        ToggleValueInList(w.manager, listeners[i]);
    }
    first = listeners[0];
    PostOnlineEvent(w.manager, 5);
    EXPECT_EQ(g_heard[0], 5u);
    EXPECT_EQ(g_heard[1], 5u) << "the listener after the one that left is not skipped";
    EXPECT_EQ(g_heard[2], 5u);
    GuestPtr<OnlineManager> m(w.manager);
    EXPECT_EQ((m->listenersEnd - m->listenersBegin) / 4, 2u);
}

TEST_F(SessionTest, ListsToggleAndRemoveTheFirstOccurrence) {
    GuestAddress owner = Alloc(16);
    ToggleValueInList(owner, 7);
    ToggleValueInList(owner, 7);
    EXPECT_EQ(Load32(owner + 8) - Load32(owner + 4), 0u);
    ToggleValueInList(owner, 1);
    ToggleValueInList(owner, 2);
    platform::VectorPushBackWord(GuestPtr<platform::WordVector>(owner + 4), Place(be<uint32_t>(1)));
    RemoveValueFromList(owner, 1);
    ASSERT_EQ((Load32(owner + 8) - Load32(owner + 4)) / 4, 2u);
    EXPECT_EQ(Load32(Load32(owner + 4)), 2u);
    EXPECT_EQ(Load32(Load32(owner + 4) + 4), 1u);
}

TEST_F(SessionTest, SelectingAUserNeedsTheOnlineSignIn) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    xapi::SetProfiles({"Ann", "Bo"});
    Store32(0x825A0D58 + 4, 1);
    EXPECT_EQ(SelectOnlineUser(w.manager, 1), 0u);
    Store32(0x825A0D58 + 4, 2);
    EXPECT_EQ(SelectOnlineUser(w.manager, 1), 1u);
    EXPECT_EQ(GetOnlineUserIndex(w.manager), 1u);
    EXPECT_EQ(GuestPtr<OnlineManager>(w.manager)->overrideXuid, xapi::OnlineXuidOf(1));
    ClearOnlineUserOverride(w.manager);
    EXPECT_EQ(GetOnlineUserIndex(w.manager), 0u);
    xapi::SetProfiles({"Player"});
}

TEST_F(SessionTest, RecordDefaultsHostSettingsAndEntries) {
    Store32(image::kDefaultPeerAddressWord, 0x01020304);
    GuestAddress info = Alloc(60);
    Store8(info, 0xAB);
    GuestPtr<SessionRecord> r(Alloc(sizeof(SessionRecord)));
    InitSessionRecord(r, 0x1000, info);
    EXPECT_EQ(r->locale, 31);
    EXPECT_EQ(r->property2, 2);
    EXPECT_EQ(r->property3, 50);
    EXPECT_EQ(r->voice, 1);
    EXPECT_EQ(r->sessionId[0], 0xAB);
    EXPECT_EQ((r->entriesCapacity - r->entriesBegin) / 4, 4u);
    GuestAddress xuid = Place(be<uint64_t>(77));
    GuestAddress name = PlaceBytes("0123456789ABCDEF", 16);
    GuestPtr<PeerEntry> a = AddRemotePeerEntry(r, 5, xuid, name, 0x7F000003);
    EXPECT_EQ(std::string(a->name), "0123456789ABCDE") << "a name without a terminator is cut to 15";
    EXPECT_EQ(AddRemotePeerEntry(r, 6, xuid, name, 0x7F000009), a);
    EXPECT_EQ(a->address, 0x7F000003u) << "a known XUID keeps its address";
    GuestAddress other = Place(be<uint64_t>(78));
    EXPECT_EQ(AddRemotePeerEntry(r, 8, other, name, 0x7F000003), a) << "a known address takes the new ids";
    EXPECT_EQ(a->xuid, 78u);
    EXPECT_EQ(FindPeerByXuid(r, 78), a);
    EXPECT_EQ(FindFirstLocalPeer(r).Address(), 0u);
    RemovePeerEntry(r, Place(be<uint32_t>(0x7F000099)));
    EXPECT_EQ(PeerCount(*r), 1u);
    RemovePeerEntry(r, Place(be<uint32_t>(0x7F000003)));
    EXPECT_EQ(PeerCount(*r), 0u);
    ClearSessionRecord(r);
    EXPECT_EQ(r->entriesBegin, 0u);
}

// A search result entry with its properties in one buffer.
struct SearchBuffer {
    GuestAddress begin, end, entry;
};

TEST_F(SessionTest, SearchResultsAreReadInsideTheirBuffer) {
    const char16_t host[] = u"HostNameThatIsLongerThanSixteen";
    const uint32_t units = 31;
    GuestAddress begin = Alloc(1024);
    GuestAddress end = begin + 1024;
    GuestPtr<SearchResultEntry> e(begin);
    GuestAddress props = begin + 96;
    e->propertyCount = 3;
    e->properties = props;
    e->contextCount = 1;
    e->contexts = begin + 400;
    Store32(begin + 400, 1);
    Store32(begin + 404, 2);
    GuestPtr<SessionProperty> p(props);
    p[0].id = 0x10000005;
    p[0].value = 1800;
    p[1].id = 0x20008107;
    p[1].value = 0x00090000;
    p[1].value2 = 0x00000042;
    GuestAddress name = begin + 500;
    for (uint32_t i = 0; i < units; ++i) Store16(name + 2 * i, host[i]);
    p[2].id = 0x40008109;
    p[2].value = 8;  // four characters
    p[2].value2 = name;
    GuestPtr<SessionRecord> r(Alloc(sizeof(SessionRecord)));
    InitSearchSessionRecordWithin(r, 0x1000, e, begin, end);
    EXPECT_EQ(r->rating, 1800);
    EXPECT_EQ(r->context1, 2);
    ASSERT_NE(r->host, 0u);
    GuestPtr<PeerEntry> h(r->host);
    EXPECT_EQ(std::string(h->name), "Host") << "bound by the byte count";
    EXPECT_EQ(h->xuid, 0x0009000000000042ull);
    // A name pointer past the buffer is not read; a count beyond it is cut.
    p[2].value2 = end + 64;
    GuestPtr<SessionRecord> r2(Alloc(sizeof(SessionRecord)));
    InitSearchSessionRecordWithin(r2, 0x1000, e, begin, end);
    EXPECT_EQ(r2->host, 0u);
    // A property table that leaves the buffer is not read at all.
    e->propertyCount = 1000;
    GuestPtr<SessionRecord> r3(Alloc(sizeof(SessionRecord)));
    InitSearchSessionRecordWithin(r3, 0x1000, e, begin, end);
    EXPECT_EQ(r3->rating, 0);
    EXPECT_EQ(r3->host, 0u);
}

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
