// The states that bring a console into a platform session: the search, the
// creation of a hosted session and the local end of a listed or invited one.
#include "game/online/session/session_search.h"

#include <algorithm>
#include <cstring>

#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_messages.h"
#include "game/online/session/session_record.h"
#include "game/online/session/session_states.h"
#include "game/platform/memory.h"
#include "game/platform/net_socket.h"
#include "game/platform/word_vector.h"
#include "standins/xapi/kernel.h"
#include "standins/xapi/online.h"
#include "zuk/log.h"

namespace game::online {

namespace {

constexpr uint32_t kSearchPending = 997;
constexpr uint32_t kSearchBufferTooSmall = 122;
constexpr uint32_t kSessionBusyResult = 0x80155201;
constexpr uint32_t kContextGameType = 0x800A;
constexpr uint32_t kContextGameMode = 0x800B;
constexpr uint32_t kPropertyLocale = 0x10000008;
constexpr uint32_t kPropertyTwo = 0x10000002;
constexpr uint32_t kPropertyThree = 0x10000003;
constexpr uint32_t kPropertyRating = 0x10000005;
constexpr uint32_t kPropertyRatingLow = 0x10000006;
constexpr uint32_t kPropertyRatingHigh = 0x10000007;
constexpr uint32_t kPropertyVoice = 0x10000009;
constexpr uint32_t kPropertySearchFlag = 0x1000000A;
constexpr uint32_t kHostFlags = 0x2F;
constexpr uint32_t kHostRankedFlags = 0x3F;
constexpr uint32_t kJoinFlags = 46;
constexpr uint32_t kJoinRankedFlags = 62;
constexpr uint32_t kQosListenFlags = 5;
constexpr uint32_t kQosProbes = 8;
constexpr uint32_t kQosAnswered = 2;
constexpr uint32_t kQosEntryBytes = 24;
constexpr uint32_t kRatingWindow = 3200;
// The string a host's QoS listener publishes; at most this many characters are counted.
constexpr GuestAddress kQosDataWord = 0x8251ABE0;
constexpr uint32_t kQosDataMaxUnits = 256;
// The service answers a buffer size; a search of ten results never needs more.
constexpr uint32_t kSearchBufferMaxBytes = 0x40000;

GuestPtr<OnlineContext> SearchCtx(GuestAddress context) { return GuestPtr<OnlineContext>(context); }
uint32_t Now() { return CallRegistered<&xapi::GetTickCount>(); }
GuestAddress SearchBlock(GuestAddress context) { return OnlineAsyncBlock(context); }
GuestAddress RecordVector(GuestAddress context) { return context + offsetof(OnlineContext, recordsBegin); }
GuestAddress QosZero(GuestAddress context) { return context + offsetof(OnlineContext, qosZero); }
uint32_t User(GuestPtr<OnlineContext> c) { return GetOnlineUserIndex(c->manager); }

void SearchClearBlock(GuestPtr<OnlineContext> c) { ResetOnlineAsyncBlock(c.Address()); }

void CloseSessionHandle(GuestPtr<OnlineContext> c) {
    if (c->handle == -1) return;
    xapi::CloseHandle(static_cast<uint32_t>(c->handle));
    c->handle = -1;
}

uint32_t FinalResult(GuestAddress context) { return OnlineAsyncResult(context); }

uint32_t Fail(GuestPtr<OnlineContext> c) {
    c->phase = 0;
    c->state = 1;
    return 0;
}

// A failed create or search: idle; a busy service is an event, not a failure.
uint32_t FailCompletion(GuestPtr<OnlineContext> c, uint32_t result) {
    Fail(c);
    if (result != kSessionBusyResult) return 0;
    PostOnlineEvent(c->manager, kEventSessionBusy);
    return 1;
}

void SetContext(GuestPtr<OnlineContext> c, uint32_t id, uint32_t value) {
    CallRegistered<&xapi::XUserSetContext>(User(c), id, value);
}

void SetProperty(GuestPtr<OnlineContext> c, uint32_t id, uint32_t value) {
    c->scratch = static_cast<int32_t>(value);
    CallRegistered<&xapi::XUserSetProperty>(User(c), id, uint32_t{4}, c.Address() + offsetof(OnlineContext, scratch));
}

void AddSearchProperty(GuestPtr<OnlineContext> c, uint32_t id, uint32_t value) {
    uint32_t n = c->propertyCount;
    GuestAddress at = c.Address() + offsetof(OnlineContext, properties) + n * sizeof(SessionProperty);
    Store32(at, id);
    Store8(at + 8, 1);
    Store32(at + 16, value);
    c->propertyCount = n + 1;
}

void SetSearchContext(GuestPtr<OnlineContext> c, uint32_t slot, uint32_t id, uint32_t value) {
    GuestAddress at = c.Address() + offsetof(OnlineContext, contexts) + 8 * slot;
    Store32(at, id);
    Store32(at + 4, value);
}

void AppendRecord(GuestAddress context, GuestAddress record) {
    platform::VectorAppendWord(GuestPtr<platform::WordVector>(RecordVector(context)), record);
}

// The search buffer: the byte count it holds for results, the size word the
// service answers into, then the results.
constexpr uint32_t kSearchHeaderBytes = 8;
GuestAddress SearchResults(GuestAddress buffer) { return buffer + kSearchHeaderBytes; }
uint32_t SearchBytes(GuestAddress buffer) { return Load32(buffer); }

void FreeSearchBuffer(GuestPtr<OnlineContext> c) {
    if (c->searchBuffer != 0) platform::OperatorDelete(c->searchBuffer);
    c->searchBuffer = 0;
}

void RefuseResults(uint32_t count) {
    static bool logged = false;
    if (logged) return;
    logged = true;
    ZUK_LOG_WARN("online", "a search result of {} sessions does not fit its buffer: read as none", count);
}

// The number of result entries and where they begin (0 when the answer does not fit).
uint32_t ResultCount(GuestAddress buffer, GuestAddress* entries) {
    *entries = 0;
    if (buffer == 0) return 0;
    uint32_t bytes = SearchBytes(buffer);
    GuestAddress results = SearchResults(buffer);
    if (bytes < 8) return 0;
    uint32_t count = Load32(results);
    GuestAddress first = Load32(results + 4);
    if (count == 0) return 0;
    uint64_t end = uint64_t{first} + uint64_t{count} * sizeof(SearchResultEntry);
    // More sessions than were asked for, or entries outside the buffer, are not a result.
    if (count > kSearchResultsMax || first < results || end > uint64_t{results} + bytes) {
        RefuseResults(count);
        return 0;
    }
    *entries = first;
    return count;
}

// Whether a ranked player of `rating` may join the session of `record`.
bool AdmitsRating(GuestPtr<SessionRecord> record, int32_t rating) {
    int32_t rule = record->context1;
    int32_t theirs = record->rating;
    if (rule == 0 || rule >= 3) return true;
    if (rule == 1) return rating >= theirs;
    if (rule == 2) return int64_t{theirs} - kRatingWindow <= rating && rating <= int64_t{theirs} + kRatingWindow;
    return false;
}

GuestAddress ChooseQuickMatch(GuestPtr<OnlineContext> c) {
    for (GuestAddress slot = c->recordsBegin; slot < c->recordsEnd; slot += 4) {
        GuestPtr<SessionRecord> record(Load32(slot));
        if (!record) continue;
        if (c->searchRanked != 1 || AdmitsRating(record, c->searchRating)) return record.Address();
    }
    return 0;
}

// Phase 1 of joining a listed or invited session: the join request to the host.
uint32_t SendJoinAfterCreate(GuestAddress context, bool listed) {
    GuestPtr<OnlineContext> c = SearchCtx(context);
    if (c->asyncStatus == kSearchPending) return 1;
    uint32_t result = FinalResult(context);
    if ((result & 0x80000000u) != 0) return FailCompletion(c, result);
    if (CallRegistered<&xapi::NetDll_XNetXnAddrToInAddr>(
            platform::kNetCallerTitle, context + offsetof(OnlineContext, hostAddress),
            context + offsetof(OnlineContext, sessionId), context + offsetof(OnlineContext, hostAddressWord)) != 0)
        return Fail(c);
    OpenSessionSockets(context);
    if (SendJoinRequest(context, c->hostAddressWord) == 0) {
        Fail(c);
        PostOnlineEvent(c->manager, kEventSessionFailed);
        return 1;
    }
    uint32_t now = Now();
    c->joinSent = now;
    if (listed) c->lastResend = now;
    GuestPtr<SessionRecord> record(FindSessionRecord(context, context + offsetof(OnlineContext, sessionId)));
    c->current = record.Address();
    if (record && record->host != 0) {
        GuestPtr<PeerEntry> host(record->host);
        host->address = c->hostAddressWord;
        host->lastHeard = now;
    }
    c->phase = 0;
    c->state = 6;
    CallRegistered<&BroadcastSessionJoined>(c->manager, record.Address());
    return 1;
}

uint32_t CreateLocalEnd(GuestPtr<OnlineContext> c, uint32_t flags, uint32_t publicSlots, uint32_t privateSlots) {
    GuestAddress context = c.Address();
    uint32_t answer = CallRegistered<&xapi::XSessionCreate>(
        flags, User(c), publicSlots, privateSlots, context + offsetof(OnlineContext, nonce),
        context + offsetof(OnlineContext, sessionId), SearchBlock(context), context + offsetof(OnlineContext, handle));
    if (answer != kSearchPending) return Fail(c);
    c->phase = 1;
    return 1;
}

}  // namespace

uint32_t RunJoinListedState(GuestAddress context) {
    GuestPtr<OnlineContext> c = SearchCtx(context);
    if (c->phase != 0) return SendJoinAfterCreate(context, true);
    bool ranked = c->searchRanked != 0;
    c->privateFlag = 0;
    SearchClearBlock(c);
    CloseSessionHandle(c);
    SetContext(c, kContextGameMode, 0);
    SetContext(c, kContextGameType, ranked ? 0 : 1);
    if (c->chosenRecord == 0) return Fail(c);
    std::memcpy(HostPtr(context + offsetof(OnlineContext, sessionId)),
                HostPtr(c->chosenRecord + offsetof(SessionRecord, sessionId)), kSessionInfoBytes);
    return CreateLocalEnd(c, ranked ? kJoinRankedFlags : kJoinFlags, 1, 1);
}
GUEST_ROUTINE_AT(0x821869C0, RunJoinListedState);

uint32_t RunSearchState(GuestAddress context) {
    GuestPtr<OnlineContext> c = SearchCtx(context);
    if (c->phase == 0) {
        bool ranked = c->searchRanked == 1;
        uint32_t procedure =
            ranked && (c->searchRule == 1 || c->searchRule == 2) ? static_cast<uint32_t>(c->searchRule) : 0u;
        GuestStackFrame frame(8);
        GuestAddress sizeWord = frame.Take(4);
        Store32(sizeWord, 0);
        uint32_t answer = CallRegistered<&xapi::XSessionSearch>(procedure, User(c), kSearchResultsMax, uint32_t{0},
                                                                uint32_t{0}, GuestAddress{0}, GuestAddress{0}, sizeWord,
                                                                GuestAddress{0}, GuestAddress{0});
        uint32_t bytes = Load32(sizeWord);
        if (answer != kSearchBufferTooSmall || bytes == 0 || bytes > kSearchBufferMaxBytes) return Fail(c);
        FreeSearchBuffer(c);
        GuestAddress buffer = platform::OperatorNew(bytes + kSearchHeaderBytes);
        if (buffer == 0) return Fail(c);
        std::memset(HostPtr(buffer), 0, bytes + kSearchHeaderBytes);
        Store32(buffer, bytes);
        Store32(buffer + 4, bytes);
        c->searchBuffer = buffer;
        std::memset(c->properties, 0, sizeof(c->properties));
        c->propertyCount = 0;
        std::memset(c->contexts, 0, sizeof(c->contexts));
        AddSearchProperty(c, kPropertySearchFlag, c->searchFlag == 0 ? 1 : 0);
        if (ranked) {
            SetSearchContext(c, 0, kContextGameType, 0);
            int32_t rating = c->searchRating;
            if (c->searchRule == 1) AddSearchProperty(c, kPropertyRating, static_cast<uint32_t>(rating));
            if (c->searchRule == 2) {
                AddSearchProperty(c, kPropertyRatingLow,
                                  static_cast<uint32_t>(std::max<int64_t>(int64_t{rating} - kRatingWindow, 0)));
                AddSearchProperty(c, kPropertyRatingHigh, static_cast<uint32_t>(rating + int32_t{kRatingWindow}));
            }
        } else {
            SetSearchContext(c, 0, kContextGameType, 1);
        }
        SetSearchContext(c, 1, kContextGameMode, 0);
        SearchClearBlock(c);
        answer = CallRegistered<&xapi::XSessionSearch>(
            procedure, User(c), kSearchResultsMax, static_cast<uint32_t>(c->propertyCount), uint32_t{2},
            context + offsetof(OnlineContext, properties), context + offsetof(OnlineContext, contexts), buffer + 4,
            SearchResults(buffer), SearchBlock(context));
        if (answer != kSearchPending && answer != 0) {
            FreeSearchBuffer(c);
            return Fail(c);
        }
        ClearSessionRecords(context);
        c->phase = 1;
        return 1;
    }
    GuestAddress entries = 0;
    if (c->phase == 1) {
        if (c->asyncStatus == kSearchPending) return 1;
        uint32_t result = FinalResult(context);
        if ((result & 0x80000000u) != 0) {
            FreeSearchBuffer(c);
            return FailCompletion(c, result);
        }
        uint32_t count = ResultCount(c->searchBuffer, &entries);
        GuestAddress results = SearchResults(c->searchBuffer);
        GuestAddress resultsEnd = results + SearchBytes(c->searchBuffer);
        for (uint32_t i = 0; i < count; ++i) {
            GuestAddress entry = entries + i * sizeof(SearchResultEntry);
            if (FindSessionRecord(context, entry) != 0) continue;
            GuestAddress record = platform::OperatorNew(sizeof(SessionRecord));
            if (record == 0) continue;
            InitSearchSessionRecordWithin(GuestPtr<SessionRecord>(record), context, GuestPtr<SearchResultEntry>(entry),
                                          results, resultsEnd);
            AppendRecord(context, record);
        }
        if (c->kind == 3 && count != 0) {
            GuestStackFrame frame(3 * 4 * kSearchResultsMax);
            GuestAddress addresses = frame.Take(4 * kSearchResultsMax);
            GuestAddress ids = frame.Take(4 * kSearchResultsMax);
            GuestAddress keys = frame.Take(4 * kSearchResultsMax);
            for (uint32_t i = 0; i < count; ++i) {
                GuestAddress entry = entries + i * sizeof(SearchResultEntry);
                Store32(addresses + 4 * i, entry + 8);
                Store32(ids + 4 * i, entry);
                Store32(keys + 4 * i, entry + 44);
            }
            c->qosResult = QosZero(context);
            CallRegistered<&xapi::NetDll_XNetQosLookup>(
                platform::kNetCallerTitle, count, addresses, ids, keys, uint32_t{0}, GuestAddress{0}, GuestAddress{0},
                kQosProbes, uint32_t{0}, uint32_t{0}, uint32_t{0}, context + offsetof(OnlineContext, qosResult));
            c->lastResend = Now();  // the QoS wait starts
        }
        c->phase = 2;
        return 1;
    }
    uint32_t count = ResultCount(c->searchBuffer, &entries);
    if (c->kind == 3 && count != 0) {
        GuestAddress qos = c->qosResult;
        bool waited = Now() - c->lastResend > kQosTimeoutMs;
        if (qos != QosZero(context) && Load32(qos + 4) != 0 && !waited) return 1;
        // Targets still pending after the wait count as unanswered.
        for (uint32_t i = 0; i < count; ++i) {
            GuestAddress record = FindSessionRecord(context, entries + i * sizeof(SearchResultEntry));
            if (record == 0) continue;
            GuestAddress target = qos + 8 + i * kQosEntryBytes;
            if (qos != QosZero(context) && (Load8(target) & kQosAnswered) != 0) {
                GuestPtr<SessionRecord>(record)->roundTrip = std::max<int32_t>(Load16(target + 14), 1);
            } else {
                RemoveSessionRecord(context, record);
            }
        }
        if (qos != QosZero(context)) CallRegistered<&xapi::NetDll_XNetQosRelease>(platform::kNetCallerTitle, qos);
        c->qosResult = QosZero(context);
    }
    FreeSearchBuffer(c);
    if (c->kind == 1) {
        GuestAddress chosen = ChooseQuickMatch(c);
        if (chosen != 0) c->chosenRecord = chosen;
        c->state = chosen != 0 ? 4 : 3;
    } else if (c->kind == 3) {
        CallRegistered<&BroadcastSearchResults>(c->manager, RecordVector(context));
        c->kind = 0;
        c->state = 1;
    }
    c->phase = 0;
    return 1;
}
GUEST_ROUTINE_AT(0x82186E58, RunSearchState);

uint32_t RunHostCreateState(GuestAddress context) {
    GuestPtr<OnlineContext> c = SearchCtx(context);
    uint32_t user = User(c);
    if (c->phase == 0) {
        SearchClearBlock(c);
        CloseSessionHandle(c);
        SetContext(c, kContextGameMode, 0);
        SetContext(c, kContextGameType, c->hostRanked != 0 ? 0 : 1);
        SetContext(c, 0, static_cast<uint32_t>(c->context0));
        SetContext(c, 1, static_cast<uint32_t>(c->searchRule));
        SetProperty(c, kPropertyLocale, static_cast<uint32_t>(GuestPtr<OnlineManager>(c->manager)->locale));
        SetProperty(c, kPropertyTwo, static_cast<uint32_t>(c->property2));
        SetProperty(c, kPropertyThree, static_cast<uint32_t>(c->property3));
        SetProperty(c, kPropertyRating, static_cast<uint32_t>(c->hostRating));
        SetProperty(c, kPropertyVoice, c->voiceProperty);
        int32_t total = c->totalSlots;
        int32_t privateSlots = c->privateSlots;
        uint32_t publicCount = static_cast<uint32_t>(std::max(total - privateSlots - 1, 0));
        uint32_t privateCount = static_cast<uint32_t>(std::max(privateSlots - 1, 0) + 1);
        return CreateLocalEnd(c, c->hostRanked != 0 ? kHostRankedFlags : kHostFlags, publicCount, privateCount);
    }
    if (c->asyncStatus == kSearchPending) return 1;
    uint32_t result = FinalResult(context);
    if ((result & 0x80000000u) != 0) return FailCompletion(c, result);
    c->privateFlag = 1;
    GuestStackFrame frame(16);
    GuestAddress users = frame.Take(4);
    GuestAddress flags = frame.Take(4);
    Store32(users, user);
    Store32(flags, c->privateFlag);
    if (CallRegistered<&xapi::XSessionJoinLocal>(static_cast<int32_t>(c->handle), uint32_t{1}, users, flags,
                                                 GuestAddress{0}) != 0) {
        FinalResult(context);
        return Fail(c);
    }
    c->joined = 1;
    if (c->qosListening == 0) {
        GuestAddress data = Load32(kQosDataWord);
        uint32_t units = 0;
        while (data != 0 && units < kQosDataMaxUnits && Load16(data + 2 * units) != 0) ++units;
        CallRegistered<&xapi::NetDll_XNetQosListen>(platform::kNetCallerTitle,
                                                    context + offsetof(OnlineContext, sessionId), data, 2 * units,
                                                    uint32_t{0}, kQosListenFlags);
        c->qosListening = 1;
    }
    GuestAddress block = platform::OperatorNew(sizeof(SessionRecord));
    // Without its record the session cannot be hosted.
    if (block == 0) return Fail(c);
    GuestPtr<SessionRecord> record(block);
    InitHostSessionRecord(record, context, context + offsetof(OnlineContext, sessionId),
                          GuestPtr<OnlineManager>(c->manager)->locale, c->context0, c->property2, c->property3,
                          c->hostRating, c->searchRule, c->voiceProperty);
    c->current = block;
    record->host = AddLocalPeerEntry(record, c->machineId, user).Address();
    AppendRecord(context, block);
    OpenSessionSockets(context);
    c->phase = 0;
    c->state = 5;
    CallRegistered<&BroadcastSessionCreated>(c->manager, block);
    return 1;
}
GUEST_ROUTINE_AT(0x821874D8, RunHostCreateState);

uint32_t RunJoinInvitedState(GuestAddress context) {
    GuestPtr<OnlineContext> c = SearchCtx(context);
    if (c->phase != 0) return SendJoinAfterCreate(context, false);
    SearchClearBlock(c);
    CloseSessionHandle(c);
    GuestAddress info = context + offsetof(OnlineContext, sessionId);
    GuestAddress record = FindSessionRecord(context, info);
    if (record == 0) {
        record = platform::OperatorNew(sizeof(SessionRecord));
        if (record == 0) return Fail(c);
        InitSessionRecord(GuestPtr<SessionRecord>(record), context, info);
        AppendRecord(context, record);
    }
    c->chosenRecord = record;
    SetContext(c, kContextGameMode, 0);
    SetContext(c, kContextGameType, 1);
    bool privateSlot = c->privateFlag != 0;
    return CreateLocalEnd(c, kJoinFlags, privateSlot ? 0 : 1, privateSlot ? 2 : 1);
}
GUEST_ROUTINE_AT(0x821878B0, RunJoinInvitedState);

}  // namespace game::online
