// The session record: its defaults, its peer entries and the search results
// read inside their buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/online/session/listener_list.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/records/image_constants.h"
#include "game/frontend/hub/start_menu.h"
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

// The host's name of a search result becomes the host entry's, whether it
// ends within its bytes (converted up to its zero) or not (within its bytes),
// and a name longer than an entry holds is cut to fifteen characters.
TEST_F(SessionTest, TheSearchResultsHostNameEndsWithinItsBytesOrIsCutThere) {
    struct Case {
        const char16_t* name;
        uint32_t bytes;
        const char* expected;
    } cases[] = {
        {u"Mira", 10, "Mira"},
        {u"Mira", 64, "Mira"},
        {u"Mira", 6, "Mir"},
        {u"HostNameThatIsLongerThanSixteen", 64, "HostNameThatIsL"},
        {u"HostNameThatIsLongerThanSixteen", 20, "HostNameTh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        GuestAddress begin = Alloc(1024);
        GuestPtr<SearchResultEntry> e(begin);
        e->propertyCount = 1;
        e->properties = begin + 96;
        GuestPtr<SessionProperty> p(begin + 96);
        GuestAddress name = begin + 500;
        for (uint32_t i = 0; c.name[i] != 0 || i == 0; ++i) {
            Store16(name + 2 * i, c.name[i]);
            Store16(name + 2 * i + 2, 0);
            if (c.name[i] == 0) break;
        }
        p[0].id = 0x40008109;
        p[0].value = c.bytes;
        p[0].value2 = name;
        GuestPtr<SessionRecord> r(Alloc(sizeof(SessionRecord)));
        InitSearchSessionRecordWithin(r, 0x1000, e, begin, begin + 1024);
        ASSERT_NE(r->host, 0u);
        EXPECT_EQ(PeerCount(*r), 1u);
        EXPECT_EQ(PeerAt(*r, 0).Address(), GuestAddress(r->host));
        EXPECT_EQ(std::string(GuestPtr<PeerEntry>(r->host)->name), c.expected);
        EXPECT_EQ(GuestPtr<PeerEntry>(r->host)->local, 0);
    }
}

// A peer entry made from a wide-character name, alone and appended to a record,
// through the addresses the session code reaches them by.
TEST_F(SessionTest, NamedPeerEntriesTakeTheirNameUpToItsZero) {
    Store32(image::kDefaultPeerAddressWord, 0x01020304);
    GuestPtr<SessionRecord> r(Alloc(sizeof(SessionRecord)));
    InitSessionRecord(r, 0x1000, Alloc(60));
    auto wide = [this](const char16_t* text) {
        const GuestAddress at = Alloc(2 * 40, 2);
        for (uint32_t i = 0; text[i] != 0; ++i) Store16(at + 2 * i, text[i]);
        return at;
    };
    struct Case {
        const char16_t* name;
        const char* stored;
    } cases[] = {{u"Kenji", "Kenji"}, {u"", ""}, {u"AVeryLongPlayerNameIndeed", "AVeryLongPlayer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        GuestPtr<PeerEntry> e(Alloc(sizeof(PeerEntry)));
        std::memset(HostPtr(e.Address()), 0xEE, sizeof(PeerEntry));
        EXPECT_EQ(CallGuest<GuestAddress>(GUEST_ADDRESS_OF(InitNamedPeerEntry), e, r, wide(c.name)), e.Address());
        EXPECT_EQ(e->record, r.Address());
        EXPECT_EQ(e->local, 0);
        EXPECT_EQ(e->machineId, 0u);
        EXPECT_EQ(e->xuid, 0u);
        EXPECT_EQ(e->address, 0x01020304u);
        EXPECT_EQ(std::string(e->name), c.stored);
        EXPECT_EQ(e->name[15], 0);
        EXPECT_EQ(e->startAcknowledged, 0);
        EXPECT_EQ(e->confirmed, 0);
        EXPECT_EQ(e->lastHeard, 0u);
    }
    const GuestAddress added = CallGuest<GuestAddress>(GUEST_ADDRESS_OF(AddNamedPeerEntry), r, wide(u"Mira"));
    ASSERT_NE(added, 0u);
    ASSERT_EQ(PeerCount(*r), 1u);
    EXPECT_EQ(Load32(r->entriesBegin), added);
    EXPECT_EQ(std::string(GuestPtr<PeerEntry>(added)->name), "Mira");
    EXPECT_EQ(GuestPtr<PeerEntry>(added)->record, r.Address());
    EXPECT_EQ(r->host, 0u) << "an added entry is not the host";
    ClearSessionRecord(r);
}

// The search result read through the registered form: contexts and properties
// into the record, the host entry from the name and the XUID.
TEST_F(SessionTest, ASearchResultFillsTheRecordAndNamesItsHost) {
    GuestPtr<SearchResultEntry> e(Alloc(sizeof(SearchResultEntry)));
    GuestPtr<SessionProperty> p(Alloc(8 * sizeof(SessionProperty)));
    GuestAddress contexts = Alloc(3 * 8);
    const uint32_t ids[3][2] = {{1, 6}, {0, 9}, {7, 99}};
    for (uint32_t i = 0; i < 3; ++i) Store32(contexts + 8 * i, ids[i][0]), Store32(contexts + 8 * i + 4, ids[i][1]);
    e->contextCount = 3;
    e->contexts = contexts;
    const GuestAddress name = Alloc(16, 2);
    const char16_t host[] = u"Hana";
    for (uint32_t i = 0; i < 5; ++i) Store16(name + 2 * i, host[i]);
    const struct {
        uint32_t id, value, value2;
    } props[] = {
        {0x10000008, 12, 0},
        {0x10000002, 4, 0},
        {0x10000003, 77, 0},
        {0x10000005, 1500, 0},
        {0x10000009, 5, 0},
        {0x12345678, 1, 0},
        {0x20008107, 0x00090000, 0x42},
        {0x40008109, 8, name},
    };
    for (uint32_t i = 0; i < 8; ++i) p[i].id = props[i].id, p[i].value = props[i].value, p[i].value2 = props[i].value2;
    e->properties = p.Address();
    e->propertyCount = 8;
    GuestPtr<SessionRecord> r(Alloc(sizeof(SessionRecord)));
    EXPECT_EQ(CallGuest<GuestAddress>(GUEST_ADDRESS_OF(InitSearchSessionRecord), r, 0x1000, e), r.Address());
    EXPECT_EQ(r->context, 0x1000u);
    EXPECT_EQ(r->context1, 6);
    EXPECT_EQ(r->context0, 9);
    EXPECT_EQ(r->locale, 12);
    EXPECT_EQ(r->property2, 4);
    EXPECT_EQ(r->property3, 77);
    EXPECT_EQ(r->rating, 1500);
    EXPECT_EQ(r->voice, 1);
    ASSERT_NE(r->host, 0u);
    GuestPtr<PeerEntry> h(r->host);
    EXPECT_EQ(std::string(h->name), "Hana");
    EXPECT_EQ(h->xuid, 0x0009000000000042ull);
    EXPECT_EQ(h->record, r.Address());
    ASSERT_EQ(PeerCount(*r), 1u);
    EXPECT_EQ(Load32(r->entriesBegin), r->host);
    ClearSessionRecord(r);
    // Without the name property there is no host entry.
    e->propertyCount = 7;
    GuestPtr<SessionRecord> r2(Alloc(sizeof(SessionRecord)));
    CallGuest<GuestAddress>(GUEST_ADDRESS_OF(InitSearchSessionRecord), r2, 0x1000, e);
    EXPECT_EQ(r2->host, 0u);
    EXPECT_EQ(PeerCount(*r2), 0u);
    ClearSessionRecord(r2);
}

}  // namespace
}  // namespace game::online::session_testing
