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

}  // namespace
}  // namespace game::online::session_testing
