// Searching, hosting and joining: the states that bring the console into a
// platform session, against a scripted session service.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/platform/memory.h"
#include "game/frontend/hub/start_menu.h"
#include "game/platform/word_vector.h"
#include "standins/xapi/online.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/online_world.h"

namespace game::online::search_testing {
namespace {

using guest::testing::FakeRoutine;
using guest::testing::OnlineWorld;
using guest::testing::PlaceOnlineWorld;

struct Listed {
    uint64_t id;
    int32_t rating;
    int32_t rule;
};

struct Property {
    uint32_t id;
    uint32_t value;
};

constexpr uint32_t kAnswerBytes = 2048;

class SessionSearchTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        GuestTest::SetUp();
        xapi::ResetOnlineServices();
        OnlineStateTable();
        Store8(frontend::kStartMenuFinishedAddress, 1);
        tick_.emplace(GUEST_ADDRESS_OF(xapi::GetTickCount));
        tick_->Invokes([this]() { return now_; });
        result_.emplace(&xapi::XGetOverlappedResult);
        result_->Invokes([this](GuestAddress, GuestAddress, uint32_t) { return completion_; });
        search_.emplace(&xapi::XSessionSearch);
        search_->Invokes([this](uint32_t procedure, uint32_t, uint32_t, uint32_t propertyCount, uint32_t,
                                GuestAddress properties, GuestAddress contexts, GuestAddress sizeWord,
                                GuestAddress results, GuestAddress) -> uint32_t {
            if (results == 0) {
                Store32(sizeWord, kAnswerBytes);
                return 122;
            }
            procedure_ = procedure;
            asked_.clear();
            for (uint32_t i = 0; i < propertyCount; ++i)
                asked_.push_back({Load32(properties + 24 * i), Load32(properties + 24 * i + 16)});
            gameType_ = Load32(contexts + 4);
            WriteResults(results);
            return 0;
        });
        lookup_.emplace(&xapi::NetDll_XNetQosLookup);
        lookup_->Invokes([this](uint32_t, uint32_t count, GuestAddress, GuestAddress, GuestAddress, uint32_t,
                                GuestAddress, GuestAddress, uint32_t, uint32_t, uint32_t, uint32_t,
                                GuestAddress out) -> int32_t {
            qos_ = Alloc(8 + 24 * count);
            Store32(qos_, count);
            Store32(qos_ + 4, pending_);
            for (uint32_t i = 0; i < count && i < answers_.size(); ++i) {
                Store8(qos_ + 8 + 24 * i, answers_[i] >= 0 ? 2 : 0);
                Store16(qos_ + 8 + 24 * i + 14, static_cast<uint16_t>(answers_[i] >= 0 ? answers_[i] : 0));
            }
            Store32(out, qos_);
            return 0;
        });
        release_.emplace(&xapi::NetDll_XNetQosRelease);
        broadcast_.emplace(&BroadcastSearchResults);
    }

    // The service's answer: `sessions_`, each with its rating property and rule context.
    void WriteResults(GuestAddress results) {
        uint32_t n = static_cast<uint32_t>(sessions_.size());
        GuestAddress entries = results + 8;
        GuestAddress extra = entries + n * sizeof(SearchResultEntry);
        Store32(results, resultCountOverride_ != 0 ? resultCountOverride_ : n);
        Store32(results + 4, entries);
        for (uint32_t i = 0; i < n; ++i) {
            GuestPtr<SearchResultEntry> e(entries + i * sizeof(SearchResultEntry));
            Store64(e.Address(), sessions_[i].id);
            e->propertyCount = 1;
            e->properties = extra;
            Store32(extra, 0x10000005);
            Store32(extra + 16, static_cast<uint32_t>(sessions_[i].rating));
            extra += 24;
            e->contextCount = 1;
            e->contexts = extra;
            Store32(extra, 1);
            Store32(extra + 4, static_cast<uint32_t>(sessions_[i].rule));
            extra += 8;
        }
    }

    GuestPtr<OnlineContext> Context(const OnlineWorld& w) { return GuestPtr<OnlineContext>(w.context); }
    std::vector<uint64_t> RecordIds(const OnlineWorld& w) {
        std::vector<uint64_t> ids;
        GuestPtr<OnlineContext> c = Context(w);
        for (GuestAddress slot = c->recordsBegin; slot < c->recordsEnd; slot += 4)
            ids.push_back(Load64(Load32(slot) + offsetof(SessionRecord, sessionId)));
        return ids;
    }
    std::vector<uint32_t> Events(const OnlineWorld& w) { return guest::testing::RingedOnlineEvents(w.manager); }
    // A world in the search state of `kind` (1 quick match, 3 list).
    OnlineWorld Searching(uint32_t kind, uint32_t ranked, int32_t rating, int32_t rule) {
        OnlineWorld w = PlaceOnlineWorld(0, false);
        GuestPtr<OnlineContext> c = Context(w);
        c->state = 2;
        c->kind = kind;
        c->searchRanked = ranked;
        c->searchRating = rating;
        c->searchRule = rule;
        c->searchFlag = 1;
        c->qosResult = w.context + offsetof(OnlineContext, qosZero);
        return w;
    }
    void RunSearch(const OnlineWorld& w) {
        for (uint32_t i = 0; i < 3 && Context(w)->state == 2; ++i) DispatchOnlineState(w.context);
    }

    uint32_t now_ = 50000;
    uint32_t completion_ = 0;
    uint32_t procedure_ = 99;
    uint32_t gameType_ = 99;
    uint32_t pending_ = 0;
    uint32_t resultCountOverride_ = 0;
    GuestAddress qos_ = 0;
    std::vector<Listed> sessions_;
    std::vector<int32_t> answers_;  // median round trip per target, -1 unanswered
    std::vector<Property> asked_;
    std::optional<FakeRoutine<uint32_t()>> tick_;
    std::optional<FakeRoutine<decltype(xapi::XGetOverlappedResult)>> result_;
    std::optional<FakeRoutine<decltype(xapi::XSessionSearch)>> search_;
    std::optional<FakeRoutine<decltype(xapi::NetDll_XNetQosLookup)>> lookup_;
    std::optional<FakeRoutine<decltype(xapi::NetDll_XNetQosRelease)>> release_;
    std::optional<FakeRoutine<decltype(BroadcastSearchResults)>> broadcast_;
};

TEST_F(SessionSearchTest, AQuickMatchPicksTheFirstSessionItsRatingMayJoin) {
    struct Case {
        const char* what;
        uint32_t ranked;
        int32_t rating;
        std::vector<Listed> sessions;
        uint64_t chosen;  // 0: host a session instead
    };
    const std::vector<Case> cases = {
        {"rule 2 window of 3200", 1, 5000, {{0xA1, 1700, 2}, {0xA2, 1800, 2}}, 0xA2},
        {"rule 1 needs at least their rating", 1, 1500, {{0xB1, 1600, 1}, {0xB2, 1500, 1}}, 0xB2},
        {"rules 0 and 3 admit anyone", 1, 10, {{0xC1, 9000, 3}}, 0xC1},
        {"nothing admits", 1, 100, {{0xD1, 9000, 2}}, 0},
        {"unranked takes the first", 0, 0, {{0xE1, 9000, 2}, {0xE2, 0, 0}}, 0xE1},
        {"none found", 0, 0, {}, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        sessions_ = t.sessions;
        OnlineWorld w = Searching(1, t.ranked, t.rating, 2);
        RunSearch(w);
        GuestPtr<OnlineContext> c = Context(w);
        EXPECT_EQ(c->state, t.chosen != 0 ? 4u : 3u);
        EXPECT_EQ(c->phase, 0);
        EXPECT_EQ(c->searchBuffer, 0u) << "the buffer is freed";
        if (t.chosen != 0) {
            ASSERT_NE(c->chosenRecord, 0u);
            EXPECT_EQ(Load64(c->chosenRecord + offsetof(SessionRecord, sessionId)), t.chosen);
        }
        EXPECT_EQ(lookup_->callCount(), 0u) << "a quick match measures nothing";
    }
}

TEST_F(SessionSearchTest, TheSearchAsksForTheRatingWindowNeverBelowZero) {
    struct Case {
        uint32_t ranked;
        int32_t rating;
        int32_t rule;
        uint32_t procedure;
        uint32_t gameType;
        std::vector<uint32_t> values;  // after the search-flag property
        std::vector<uint32_t> ids;
    };
    for (const Case& t : {Case{1, 1000, 2, 2, 0, {0, 4200}, {0x10000006, 0x10000007}},
                          Case{1, 5000, 2, 2, 0, {1800, 8200}, {0x10000006, 0x10000007}},
                          Case{1, 1234, 1, 1, 0, {1234}, {0x10000005}}, Case{0, 1234, 2, 0, 1, {}, {}}}) {
        SCOPED_TRACE(::testing::Message() << "rating " << t.rating << " rule " << t.rule);
        OnlineWorld w = Searching(3, t.ranked, t.rating, t.rule);
        RunSearch(w);
        EXPECT_EQ(procedure_, t.procedure);
        EXPECT_EQ(gameType_, t.gameType);
        ASSERT_EQ(asked_.size(), 1 + t.ids.size());
        EXPECT_EQ(asked_[0].id, 0x1000000Au);
        EXPECT_EQ(asked_[0].value, 0u) << "the search flag byte is set";
        for (size_t i = 0; i < t.ids.size(); ++i) {
            EXPECT_EQ(asked_[1 + i].id, t.ids[i]);
            EXPECT_EQ(asked_[1 + i].value, t.values[i]);
        }
    }
}

TEST_F(SessionSearchTest, AListKeepsTheReachableSessionsWithTheirRoundTrips) {
    sessions_ = {{0xA1, 0, 0}, {0xA2, 0, 0}, {0xA3, 0, 0}};
    answers_ = {0, 40, -1};
    OnlineWorld w = Searching(3, 0, 0, 0);
    RunSearch(w);
    GuestPtr<OnlineContext> c = Context(w);
    EXPECT_EQ(c->state, 1u);
    EXPECT_EQ(c->kind, 0u);
    ASSERT_EQ(lookup_->callCount(), 1u);
    EXPECT_EQ(std::get<1>(lookup_->calls()[0]), 3u);
    EXPECT_EQ(std::get<8>(lookup_->calls()[0]), 8u) << "8 probes per target";
    EXPECT_EQ(RecordIds(w), (std::vector<uint64_t>{0xA1, 0xA2})) << "the unanswered host is removed";
    EXPECT_EQ(GuestPtr<SessionRecord>(Load32(c->recordsBegin))->roundTrip, 1) << "at least 1 ms";
    EXPECT_EQ(GuestPtr<SessionRecord>(Load32(c->recordsBegin + 4))->roundTrip, 40);
    EXPECT_EQ(release_->callCount(), 1u);
    ASSERT_EQ(broadcast_->callCount(), 1u);
    EXPECT_EQ(std::get<1>(broadcast_->calls()[0]), w.context + offsetof(OnlineContext, recordsBegin));
}

TEST_F(SessionSearchTest, TargetsStillPendingAfterTenSecondsCountAsUnanswered) {
    sessions_ = {{0xA1, 0, 0}, {0xA2, 0, 0}};
    answers_ = {25, -1};
    pending_ = 1;
    OnlineWorld w = Searching(3, 0, 0, 0);
    GuestPtr<OnlineContext> c = Context(w);
    for (uint32_t i = 0; i < 5; ++i) DispatchOnlineState(w.context);
    EXPECT_EQ(c->state, 2u) << "waiting for the pending target";
    now_ += 10000;
    DispatchOnlineState(w.context);
    EXPECT_EQ(c->state, 2u) << "10 s exactly";
    now_ += 1;
    DispatchOnlineState(w.context);
    EXPECT_EQ(c->state, 1u);
    EXPECT_EQ(RecordIds(w), std::vector<uint64_t>{0xA1});
}

TEST_F(SessionSearchTest, AnEmptyListMeasuresNothingAndABrokenCountReadsAsNone) {
    for (uint32_t override : {0u, 5000u}) {
        SCOPED_TRACE(override == 0 ? "no sessions" : "a count past the buffer");
        sessions_ = override == 0 ? std::vector<Listed>{} : std::vector<Listed>{{0xA1, 0, 0}};
        resultCountOverride_ = override;
        OnlineWorld w = Searching(3, 0, 0, 0);
        RunSearch(w);
        EXPECT_EQ(Context(w)->state, 1u);
        EXPECT_EQ(lookup_->callCount(), 0u);
        EXPECT_TRUE(RecordIds(w).empty());
        EXPECT_EQ(broadcast_->callCount(), override == 0 ? 1u : 2u) << "an empty list is still told";
    }
}

TEST_F(SessionSearchTest, ASecondSearchFirstDiscardsTheRecordsOfThePrevious) {
    sessions_ = {{0xA1, 0, 0}, {0xA2, 0, 0}};
    answers_ = {5, 5};
    OnlineWorld w = Searching(3, 0, 0, 0);
    RunSearch(w);
    ASSERT_EQ(RecordIds(w).size(), 2u);
    sessions_ = {{0xB1, 0, 0}};
    Context(w)->state = 2;
    Context(w)->kind = 3;
    RunSearch(w);
    EXPECT_EQ(RecordIds(w), std::vector<uint64_t>{0xB1});
}

TEST_F(SessionSearchTest, ABusyServiceIsAnEventNotAFailure) {
    for (uint32_t code : {0x80155201u, 0x80004005u}) {
        completion_ = code;
        OnlineWorld w = Searching(3, 0, 0, 0);
        GuestPtr<OnlineContext> c = Context(w);
        EXPECT_EQ(DispatchOnlineState(w.context), 1u);
        EXPECT_EQ(DispatchOnlineState(w.context), code == 0x80155201u ? 1u : 0u);
        EXPECT_EQ(c->state, 1u);
        EXPECT_EQ(c->searchBuffer, 0u);
        EXPECT_EQ(Events(w), code == 0x80155201u ? std::vector<uint32_t>{kEventSessionBusy} : std::vector<uint32_t>{});
    }
}

class HostingTest : public SessionSearchTest {
protected:
    void SetUp() override {
        SessionSearchTest::SetUp();
        create_.emplace(&xapi::XSessionCreate);
        create_->Invokes([](uint32_t, uint32_t, uint32_t, uint32_t, GuestAddress, GuestAddress info, GuestAddress block,
                            GuestAddress handle) -> uint32_t {
            Store64(info, 0x5E5510);
            Store32(handle, 9);
            Store32(block, 997);
            return 997;
        });
        join_.emplace(&xapi::XSessionJoinLocal);
        listen_.emplace(&xapi::NetDll_XNetQosListen);
        created_.emplace(&BroadcastSessionCreated);
    }
    std::optional<FakeRoutine<decltype(xapi::XSessionCreate)>> create_;
    std::optional<FakeRoutine<decltype(xapi::XSessionJoinLocal)>> join_;
    std::optional<FakeRoutine<decltype(xapi::NetDll_XNetQosListen)>> listen_;
    std::optional<FakeRoutine<decltype(BroadcastSessionCreated)>> created_;
};

TEST_F(HostingTest, SlotCountsAndFlagsFollowTheSettings) {
    struct Case {
        uint8_t total, privateSlots;
        uint32_t ranked;
        uint32_t flags, publicCount, privateCount;
    };
    for (Case t : {Case{2, 0, 0, 0x2F, 1, 1}, Case{4, 2, 1, 0x3F, 1, 2}, Case{1, 3, 0, 0x2F, 0, 3}}) {
        OnlineWorld w = PlaceOnlineWorld(0, true);
        GuestPtr<OnlineContext> c = Context(w);
        c->state = 3;
        c->totalSlots = t.total;
        c->privateSlots = t.privateSlots;
        c->hostRanked = t.ranked;
        DispatchOnlineState(w.context);
        auto call = create_->calls().back();
        EXPECT_EQ(std::get<0>(call), t.flags);
        EXPECT_EQ(std::get<2>(call), t.publicCount);
        EXPECT_EQ(std::get<3>(call), t.privateCount);
        EXPECT_EQ(c->phase, 1);
    }
}

TEST_F(HostingTest, ACreatedSessionOpensTheLobbyWithTheHostEntry) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    GuestPtr<OnlineContext> c = Context(w);
    c->state = 3;
    c->totalSlots = 2;
    c->machineId = 0x77;
    DispatchOnlineState(w.context);
    EXPECT_EQ(DispatchOnlineState(w.context), 1u) << "pending";
    c->asyncStatus = 0;
    EXPECT_EQ(DispatchOnlineState(w.context), 1u);
    EXPECT_EQ(c->state, 5u);
    EXPECT_EQ(c->joined, 1);
    EXPECT_EQ(c->privateFlag, 1);
    EXPECT_EQ(c->qosListening, 1);
    ASSERT_EQ(listen_->callCount(), 1u);
    EXPECT_EQ(std::get<5>(listen_->calls()[0]), 5u);
    EXPECT_EQ(RecordIds(w), std::vector<uint64_t>{0x5E5510});
    GuestPtr<SessionRecord> record(c->current);
    ASSERT_TRUE(record);
    ASSERT_NE(record->host, 0u);
    EXPECT_EQ(GuestPtr<PeerEntry>(record->host)->local, 1);
    EXPECT_EQ(GuestPtr<PeerEntry>(record->host)->machineId, 0x77u);
    EXPECT_EQ(created_->callCount(), 1u);
}

TEST_F(HostingTest, AFailedLocalJoinLeavesTheContextIdle) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    GuestPtr<OnlineContext> c = Context(w);
    c->state = 3;
    join_->Returns(0x80004005u);
    DispatchOnlineState(w.context);
    c->asyncStatus = 0;
    EXPECT_EQ(DispatchOnlineState(w.context), 0u);
    EXPECT_EQ(c->state, 1u);
    EXPECT_EQ(c->current, 0u);
}

TEST_F(HostingTest, JoiningAListedSessionSendsTheRequestToTheTranslatedHost) {
    for (bool translates : {true, false}) {
        SCOPED_TRACE(translates ? "translated" : "no address");
        OnlineWorld w = PlaceOnlineWorld(0, false);
        GuestPtr<OnlineContext> c = Context(w);
        GuestAddress record = game::platform::OperatorNew(sizeof(SessionRecord));
        InitSessionRecord(GuestPtr<SessionRecord>(record), w.context, 0);
        Store64(record + offsetof(SessionRecord, sessionId), 0xABCD);
        GuestPtr<SessionRecord>(record)->host =
            AddRemotePeerEntry(GuestPtr<SessionRecord>(record), 1, Alloc(8), Alloc(16), 0).Address();
        platform::VectorAppendWord(GuestPtr<platform::WordVector>(w.context + offsetof(OnlineContext, recordsBegin)),
                                   record);
        c->state = 4;
        c->chosenRecord = record;
        create_->Invokes([](uint32_t, uint32_t, uint32_t, uint32_t, GuestAddress, GuestAddress, GuestAddress block,
                            GuestAddress) -> uint32_t {
            Store32(block, 997);
            return 997;
        });
        FakeRoutine translate(&xapi::NetDll_XNetXnAddrToInAddr);
        translate.Invokes([=](uint32_t, GuestAddress, GuestAddress, GuestAddress word) -> int32_t {
            Store32(word, 0x7F000009);
            return translates ? 0 : -1;
        });
        FakeRoutine send(&SendSessionMessage);
        std::vector<uint32_t> sentTo;
        send.Invokes([&](GuestAddress, GuestAddress message, GuestAddress word, uint32_t) -> uint32_t {
            EXPECT_EQ(Load16(message + 2), kMessageJoinRequest);
            sentTo.push_back(Load32(word));
            return 1;
        });
        FakeRoutine joined(&BroadcastSessionJoined);
        DispatchOnlineState(w.context);
        EXPECT_EQ(std::get<0>(create_->calls().back()), 46u);
        EXPECT_EQ(Load64(w.context + offsetof(OnlineContext, sessionId)), 0xABCDu) << "the chosen session's info";
        c->asyncStatus = 0;
        DispatchOnlineState(w.context);
        if (translates) {
            EXPECT_EQ(c->state, 6u);
            EXPECT_EQ(sentTo, std::vector<uint32_t>{0x7F000009});
            EXPECT_EQ(c->hostAddressWord, 0x7F000009u) << "the only sender a joiner accepts host kinds from";
            EXPECT_EQ(c->current, record);
            EXPECT_EQ(GuestPtr<PeerEntry>(GuestPtr<SessionRecord>(record)->host)->address, 0x7F000009u);
            EXPECT_EQ(c->joinSent, now_);
            EXPECT_EQ(c->lastResend, now_);
            EXPECT_EQ(joined.callCount(), 1u);
        } else {
            EXPECT_EQ(c->state, 1u);
            EXPECT_TRUE(sentTo.empty());
        }
    }
}

TEST_F(HostingTest, AnInvitedJoinMakesItsRecordAndHonoursThePrivateSlot) {
    for (uint8_t privateFlag : {0, 1}) {
        OnlineWorld w = PlaceOnlineWorld(0, false);
        GuestPtr<OnlineContext> c = Context(w);
        c->state = 14;
        c->privateFlag = privateFlag;
        Store64(w.context + offsetof(OnlineContext, sessionId), 0x1417);
        DispatchOnlineState(w.context);
        EXPECT_EQ(RecordIds(w), std::vector<uint64_t>{0x1417});
        EXPECT_EQ(c->chosenRecord, Load32(c->recordsBegin));
        auto call = create_->calls().back();
        EXPECT_EQ(std::get<0>(call), 46u);
        EXPECT_EQ(std::get<2>(call), privateFlag ? 0u : 1u);
        EXPECT_EQ(std::get<3>(call), privateFlag ? 2u : 1u);
    }
}

}  // namespace
}  // namespace game::online::search_testing
