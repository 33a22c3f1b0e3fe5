// The fake online service: sessions hosted and found through the shared
// folder, the local end of a session keying the sockets, members, the
// registration, quality-of-service probes, overlapped answers and injected
// failures; and the reader of the service's files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "runtime/online/online_service.h"
#include "standins/xapi/content.h"
#include "standins/xapi/kernel.h"
#include "standins/xapi/net.h"
#include "standins/xapi/online.h"
#include "support/guest_fixture.h"

namespace {

using namespace guest;

constexpr uint32_t kHostAddress = 0x7F000002;
constexpr uint32_t kJoinerAddress = 0x7F000003;
constexpr uint32_t kPending = 997;

class OnlineServiceTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        GuestTest::SetUp();
        folder_ =
            std::filesystem::temp_directory_path() / ("online-service-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        xapi::ResetOnlineServices();
        xapi::ResetNetServices();
        xapi::SetProfiles({"Host", "", "", ""});
        ASSERT_TRUE(xapi::SetOnlineServiceFolder(folder_.string()));
        xapi::SetOnlineNetwork(kHostAddress, 30000);
    }
    void TearDown() override {
        xapi::ResetOnlineServices();
        xapi::ResetNetServices();
        std::filesystem::remove_all(folder_);
        GuestTest::TearDown();
    }
    // Hosts a session as user 0 with game type `type`: the 60-byte information and the handle.
    GuestAddress Host(uint32_t type, uint32_t* handle) {
        xapi::XUserSetContext(0, 0x800A, type);
        uint32_t rating = 5000;
        xapi::XUserSetProperty(0, 0x10000005, 4, Place(be<uint32_t>(rating)));
        GuestAddress info = Alloc(60), nonce = Alloc(8), block = Alloc(28), out = Alloc(4);
        EXPECT_EQ(xapi::XSessionCreate(0x2F, 0, 1, 1, nonce, info, block, out), kPending);
        EXPECT_EQ(Load32(block), kPending);
        Pump(2);
        EXPECT_EQ(Load32(block), 0u);
        *handle = Load32(out);
        return info;
    }
    void Pump(int n) {
        for (int i = 0; i < n; ++i) xapi::PumpOnlineService();
    }
    // Searches as the instance at kJoinerAddress; the answer's buffer.
    GuestAddress Search(uint32_t type, uint32_t* count) {
        GuestAddress size = Alloc(4);
        Store32(size, 0);
        EXPECT_EQ(xapi::XSessionSearch(0, 0, 10, 0, 0, 0, 0, size, 0, 0), 122u);
        uint32_t bytes = Load32(size);
        EXPECT_GT(bytes, 8u);
        GuestAddress results = Alloc(bytes);
        GuestAddress contexts = Alloc(8);
        Store32(contexts, 0x800A);
        Store32(contexts + 4, type);
        EXPECT_EQ(xapi::XSessionSearch(0, 0, 10, 0, 1, 0, contexts, size, results, 0), 0u);
        *count = Load32(results);
        return results;
    }
    std::filesystem::path folder_;
};

TEST_F(OnlineServiceTest, AHostedSessionIsFoundByAnotherInstanceWithItsHostAndSettings) {
    uint32_t handle = 0;
    GuestAddress info = Host(1, &handle);
    EXPECT_TRUE(xapi::HasSessionNetworkKey()) << "the host's sockets are keyed";
    EXPECT_EQ(Load32(info + 8), kHostAddress) << "the host's address in the session information";
    Pump(1);  // the host's presence
    ASSERT_EQ(xapi::ListOnlineSessions().size(), 1u);

    xapi::SetOnlineNetwork(kJoinerAddress, 30000);
    xapi::SetOnlineInstance(1);
    xapi::SetProfiles({"Joiner", "", "", ""});
    uint32_t count = 0;
    GuestAddress results = Search(1, &count);
    ASSERT_EQ(count, 1u);
    GuestAddress entry = Load32(results + 4);
    EXPECT_EQ(std::memcmp(HostPtr(entry), HostPtr(info), 60), 0);
    uint32_t properties = Load32(entry + 76), list = Load32(entry + 84);
    bool rating = false, xuid = false, name = false;
    for (uint32_t i = 0; i < properties; ++i) {
        GuestAddress p = list + 24 * i;
        if (Load32(p) == 0x10000005) rating = Load32(p + 16) == 5000;
        if (Load32(p) == 0x20008107) xuid = Load8(p + 8) == 2 && Load32(p + 20) != 0;
        if (Load32(p) == 0x40008109) {
            GuestAddress wide = Load32(p + 20);
            name = Load32(p + 16) == 10 && Load16(wide) == 'H' && Load16(wide + 8) == 0;
        }
    }
    EXPECT_TRUE(rating && xuid && name);
    uint32_t none = 0;
    Search(0, &none);
    EXPECT_EQ(none, 0u) << "another game type finds nothing";
    (void)handle;
}

// A run that gives a seed hosts the same session every time (its id and
// keys in the 60-byte information, the nonce); another seed draws another.
TEST_F(OnlineServiceTest, ASeededConsoleHostsTheSameSessionEachRun) {
    auto hostSeeded = [&](uint64_t seed) {
        xapi::ResetOnlineServices();
        EXPECT_TRUE(xapi::SetOnlineServiceFolder(folder_.string()));
        xapi::SetOnlineNetwork(kHostAddress, 30000);
        xapi::SeedOnlineSessionDraws(seed);
        uint32_t handle = 0;
        const GuestAddress info = Host(0, &handle);
        std::vector<uint8_t> bytes(HostPtr(info), HostPtr(info) + 60);
        EXPECT_EQ(xapi::XSessionDelete(handle, 0), 0u);
        return bytes;
    };
    const std::vector<uint8_t> first = hostSeeded(7), again = hostSeeded(7), other = hostSeeded(8);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

TEST_F(OnlineServiceTest, OwnGoneStartedAndFullSessionsAreNotListed) {
    uint32_t handle = 0;
    Host(1, &handle);
    uint32_t count = 0;
    Search(1, &count);
    EXPECT_EQ(count, 0u) << "a console does not find its own session";
    xapi::SetOnlineNetwork(kJoinerAddress, 30000);
    std::filesystem::path presence = folder_ / "presence-7f000002";
    ASSERT_TRUE(std::filesystem::exists(presence)) << "the pump showed the host's presence";
    std::filesystem::remove(presence);
    Search(1, &count);
    EXPECT_EQ(count, 0u) << "a host that never showed itself";
    {
        // A stamp 6 s old: the host counts as gone.
        uint64_t stamp = zuk::online::ServiceClockMs() - 6000;
        FILE* f = fopen(presence.c_str(), "wb");
        fwrite(&stamp, 8, 1, f);
        fclose(f);
    }
    Search(1, &count);
    EXPECT_EQ(count, 0u);
    {
        uint64_t stamp = zuk::online::ServiceClockMs();
        FILE* f = fopen(presence.c_str(), "wb");
        fwrite(&stamp, 8, 1, f);
        fclose(f);
    }
    Search(1, &count);
    EXPECT_EQ(count, 1u);
}

// A joiner whose search finds a session but cannot read its host's presence (a folder stands at
// the stamp's name) does not list it, and says that a host is there and why it cannot be seen;
// once the stamp reads again the session is found.
TEST_F(OnlineServiceTest, AHostWhosePresenceCannotBeReadIsSaidToBeThere) {
    uint32_t handle = 0;
    Host(1, &handle);
    Pump(1);
    xapi::SetOnlineNetwork(kJoinerAddress, 30000);
    xapi::SetOnlineInstance(1);
    EXPECT_EQ(xapi::OnlineHostUnseen(), "");
    const std::filesystem::path presence = folder_ / "presence-7f000002";
    std::filesystem::remove(presence);
    std::filesystem::create_directories(presence / "inside");
    uint32_t count = 0;
    Search(1, &count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(xapi::OnlineHostUnseen(), "the host at 127.0.0.2 has a session there, but its presence cannot be read (" +
                                            presence.string() + " is a folder, not a file)");
    std::filesystem::remove_all(presence);
    {
        uint64_t stamp = zuk::online::ServiceClockMs();
        FILE* f = fopen(presence.c_str(), "wb");
        fwrite(&stamp, 8, 1, f);
        fclose(f);
    }
    Search(1, &count);
    EXPECT_EQ(count, 1u);
    (void)handle;
}

// What stands at a name the service writes and cannot be replaced (a folder with something in
// it) blocks the service, said at once with the reason: at the folder's lock as the folder is
// opened (nothing can be hosted), at this console's presence stamp as the pump stamps it. An
// empty folder there is replaced, and the service works.
TEST_F(OnlineServiceTest, AFolderAtTheLockOrThePresenceBlocksTheServiceOnlyWhileItHoldsFiles) {
    namespace fs = std::filesystem;
    for (const char* name : {"lock", "presence-7f000002"}) {
        SCOPED_TRACE(name);
        xapi::ResetOnlineServices();
        fs::remove_all(folder_);
        fs::create_directories(folder_ / name / "inside");
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
        ASSERT_TRUE(xapi::SetOnlineServiceFolder(folder_.string()));
        xapi::SetOnlineNetwork(kHostAddress, 30000);
        const bool lock = std::string(name) == "lock";
        Pump(1);
        const std::string blocked = xapi::OnlineServiceBlocked();
        EXPECT_EQ(blocked.rfind((folder_ / name).string() + " is a folder with files in it, not a file", 0), 0u)
            << blocked;
        if (lock) {
            GuestAddress info = Alloc(60), block = Alloc(28), out = Alloc(4);
            EXPECT_EQ(xapi::XSessionCreate(0x2F, 0, 1, 1, 0, info, block, out), kPending);
            Pump(2);
            EXPECT_EQ(Load32(block), 0x80004005u) << "nothing is hosted without the folder's lock";
        }
        EXPECT_TRUE(fs::exists(folder_ / name / "inside")) << "what the folder held is kept";
        // Emptied, it is replaced as the name is used again (the folder set anew stamps at once).
        fs::remove(folder_ / name / "inside");
        ASSERT_TRUE(xapi::SetOnlineServiceFolder(folder_.string()));
        Pump(1);
        EXPECT_EQ(xapi::OnlineServiceBlocked(), "");
        EXPECT_TRUE(fs::is_regular_file(folder_ / name));
        uint32_t handle = 0;
        Host(1, &handle);
        EXPECT_EQ(xapi::ListOnlineSessions().size(), 1u);
    }
}

TEST_F(OnlineServiceTest, JoiningTakesTheSessionsKeyAndMembersRegister) {
    uint32_t hostHandle = 0;
    GuestAddress info = Host(1, &hostHandle);
    GuestAddress users = Place(be<uint32_t>(0u)), flags = Place(be<uint32_t>(1u));
    EXPECT_EQ(xapi::XSessionJoinLocal(static_cast<int32_t>(hostHandle), 1, users, flags, 0), 0u);

    xapi::SetOnlineNetwork(kJoinerAddress, 30000);
    xapi::SetOnlineInstance(1);  // the joiner's users are others
    xapi::ClearSessionNetworkKey();
    GuestAddress joinInfo = Alloc(60), out = Alloc(4), block = Alloc(28);
    std::memcpy(HostPtr(joinInfo), HostPtr(info), 60);
    EXPECT_EQ(xapi::XSessionCreate(0x2E, 0, 1, 1, 0, joinInfo, block, out), kPending);
    EXPECT_TRUE(xapi::HasSessionNetworkKey());
    EXPECT_EQ(xapi::XGetOverlappedResult(block, 0, 0), 996u) << "not complete yet";
    EXPECT_EQ(xapi::XGetOverlappedResult(block, 0, 1), 0u) << "waiting completes it";
    int32_t joinHandle = static_cast<int32_t>(Load32(out));
    EXPECT_EQ(xapi::XSessionJoinLocal(joinHandle, 1, users, flags, 0), 0u);
    std::vector<xapi::OnlineSessionView> sessions = xapi::ListOnlineSessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].members, 2u);

    // The registration lists both consoles.
    GuestAddress size = Alloc(4);
    Store32(size, 0);
    EXPECT_EQ(xapi::XSessionArbitrationRegister(joinHandle, 0, 0, size, 0, 0), 122u);
    GuestAddress buffer = Alloc(Load32(size));
    EXPECT_EQ(xapi::XSessionArbitrationRegister(joinHandle, 0, 0, size, buffer, block), kPending);
    Pump(2);
    EXPECT_EQ(Load32(block), 0u);
    ASSERT_EQ(Load32(buffer), 2u);
    GuestAddress list = Load32(buffer + 4);
    std::vector<uint64_t> machines{Load64(list), Load64(list + 24)};
    EXPECT_NE(std::find(machines.begin(), machines.end(), 0xFA00000000000000ull | kHostAddress), machines.end());
    EXPECT_NE(std::find(machines.begin(), machines.end(), 0xFA00000000000000ull | kJoinerAddress), machines.end());

    // The joiner's deletion takes its console out; the host's removes the session.
    EXPECT_EQ(xapi::XSessionDelete(joinHandle, 0), 0u);
    EXPECT_FALSE(xapi::HasSessionNetworkKey());
    EXPECT_EQ(xapi::ListOnlineSessions()[0].members, 1u);
    xapi::SetOnlineNetwork(kHostAddress, 30000);
    EXPECT_EQ(xapi::XSessionDelete(static_cast<int32_t>(hostHandle), 0), 0u);
    EXPECT_TRUE(xapi::ListOnlineSessions().empty());
    // A started session is not listed.
    Host(1, &hostHandle);
    EXPECT_EQ(xapi::XSessionStart(static_cast<int32_t>(hostHandle), 0, 0), 0u);
    xapi::SetOnlineNetwork(kJoinerAddress, 30000);
    uint32_t count = 7;
    Search(1, &count);
    EXPECT_EQ(count, 0u);
}

TEST_F(OnlineServiceTest, QualityOfServiceAnswersOnlyForAListeningHostThatLives) {
    uint32_t handle = 0;
    GuestAddress info = Host(1, &handle);
    Pump(1);
    xapi::SetQosRoundTrip(kHostAddress, 44);
    struct Case {
        bool listening;
        uint8_t flags;
    };
    for (Case t : {Case{false, 1}, Case{true, 3}}) {
        SCOPED_TRACE(t.listening ? "listening" : "not listening");
        xapi::NetDll_XNetQosListen(1, info, 0, 0, 0, t.listening ? 5 : 16);
        GuestAddress addresses = Place(be<uint32_t>(info + 8));
        GuestAddress result = Alloc(4);
        ASSERT_EQ(xapi::NetDll_XNetQosLookup(1, 1, addresses, 0, 0, 0, 0, 0, 8, 0, 0, 0, result), 0);
        GuestAddress qos = Load32(result);
        EXPECT_EQ(Load32(qos), 1u);
        EXPECT_EQ(Load32(qos + 4), 1u) << "pending until the pump";
        Pump(2);
        EXPECT_EQ(Load32(qos + 4), 0u);
        EXPECT_EQ(Load8(qos + 8), t.flags);
        if (t.listening) {
            EXPECT_EQ(Load16(qos + 8 + 14), 44u);
        }
        EXPECT_EQ(xapi::NetDll_XNetQosRelease(1, qos), 0);
    }
    EXPECT_NE(xapi::NetDll_XNetQosRelease(1, 0x12345670), 0) << "an unknown result is refused";
}

TEST_F(OnlineServiceTest, InjectedFailuresAnswerTheCallsTheyName) {
    uint32_t handle = 0;
    Host(1, &handle);
    GuestAddress block = Alloc(28);
    xapi::FailOnlineCall(xapi::OnlineCall::kStart, 0x80155201);
    EXPECT_EQ(xapi::XSessionStart(static_cast<int32_t>(handle), 0, block), kPending);
    Pump(2);
    EXPECT_EQ(xapi::XGetOverlappedResult(block, 0, 0), 0x80155201u);
    EXPECT_EQ(xapi::XSessionStart(static_cast<int32_t>(handle), 0, 0), 0u) << "only the next call failed";
    EXPECT_TRUE(xapi::ListOnlineSessions()[0].started);
    EXPECT_EQ(xapi::XSessionStart(0x7777, 0, 0), 0x80070057u) << "no such session handle";
    // Joining a session the service does not hold fails.
    GuestAddress info = Alloc(60), out = Alloc(4);
    std::memset(HostPtr(info), 0x5A, 60);
    EXPECT_EQ(xapi::XSessionCreate(0x2E, 0, 1, 1, 0, info, 0, out), 0x80155209u);
}

TEST_F(OnlineServiceTest, TheTitleAddressAndMachineIdComeFromTheInstancesAddress) {
    GuestAddress address = Alloc(36), machine = Alloc(8), word = Alloc(4);
    EXPECT_EQ(xapi::NetDll_XNetGetTitleXnAddr(1, address), xapi::kTitleAddressKnown);
    EXPECT_EQ(Load32(address), kHostAddress);
    EXPECT_EQ(xapi::NetDll_XNetXnAddrToMachineId(1, address, machine), 0);
    EXPECT_EQ(Load64(machine), 0xFA00000000000000ull | kHostAddress);
    EXPECT_EQ(xapi::NetDll_XNetXnAddrToInAddr(1, address, 0, word), 0);
    EXPECT_EQ(Load32(word), kHostAddress);
    Store32(address, 0x0A000001);
    EXPECT_NE(xapi::NetDll_XNetXnAddrToInAddr(1, address, 0, word), 0) << "only loopback addresses translate";
}

TEST_F(OnlineServiceTest, EachConsoleClaimsALoopbackAddressNoOtherHolds) {
    int first = -1, second = -1, again = -1;
    EXPECT_EQ(zuk::online::ClaimLoopbackAddress(folder_.string(), &first), 0x7F000002u);
    EXPECT_EQ(zuk::online::ClaimLoopbackAddress(folder_.string(), &second), 0x7F000003u) << "the first is held";
    close(first);
    EXPECT_EQ(zuk::online::ClaimLoopbackAddress(folder_.string(), &again), 0x7F000002u) << "given back when it closed";
    close(second);
    close(again);
    int none = 0;
    EXPECT_EQ(zuk::online::ClaimLoopbackAddress("", &none), 0u);
    EXPECT_EQ(none, -1);
}

// An address given back at a clean exit takes its lock file with it; the next console claims it
// afresh.
TEST_F(OnlineServiceTest, AnAddressGivenBackLeavesNoLockFile) {
    int held = -1;
    ASSERT_EQ(zuk::online::ClaimLoopbackAddress(folder_.string(), &held), 0x7F000002u);
    const auto lock = folder_ / "address-7f000002.lock";
    EXPECT_TRUE(std::filesystem::exists(lock));
    zuk::online::ReleaseLoopbackAddress(folder_.string(), 0x7F000002u, &held);
    EXPECT_EQ(held, -1);
    EXPECT_FALSE(std::filesystem::exists(lock));
    int again = -1;
    EXPECT_EQ(zuk::online::ClaimLoopbackAddress(folder_.string(), &again), 0x7F000002u);
    close(again);
}

// Consoles that leave the shared folder cleanly leave it as they found it: each takes its
// presence file, and the last one (no other console showing itself, no session left) the
// folder's lock file. The folder goes on working after: its lock is made again.
TEST(OnlineServiceFolderTest, TheLastConsoleToLeaveTakesTheLockFile) {
    namespace fs = std::filesystem;
    const fs::path path = fs::temp_directory_path() / ("online-leave-" + std::to_string(getpid()));
    fs::remove_all(path);
    const auto files = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    zuk::online::ServiceSession session;
    for (size_t i = 0; i < 8; ++i) session.id[i] = static_cast<uint8_t>(i + 1);
    session.hostAddress = 0x7F000002u;
    std::strcpy(session.hostName, "Host");
    const std::string sessionFile = "session-" + zuk::online::SessionIdText(session.id);
    for (const bool sessionLeft : {false, true}) {
        SCOPED_TRACE(sessionLeft ? "a session left" : "no session left");
        zuk::online::ServiceFolder host, joiner;
        ASSERT_TRUE(host.Open(path.string()));
        ASSERT_TRUE(joiner.Open(path.string()));
        const uint64_t now = zuk::online::ServiceClockMs();
        host.ShowPresence(0x7F000002u, now);
        joiner.ShowPresence(0x7F000003u, now);
        ASSERT_TRUE(host.Publish(session));
        if (!sessionLeft) ASSERT_TRUE(host.Remove(session.id));
        EXPECT_EQ(files().size(), sessionLeft ? 4u : 3u);
        // The joiner is still there: the lock stays.
        host.Close();
        EXPECT_FALSE(host.IsOpen());
        std::vector<std::string> want = {"lock", "presence-7f000003"};
        if (sessionLeft) want.push_back(sessionFile);
        EXPECT_EQ(files(), want);
        joiner.Close();
        want = sessionLeft ? std::vector<std::string>{"lock", sessionFile} : std::vector<std::string>{};
        EXPECT_EQ(files(), want);
        // Used again, the folder makes its lock afresh.
        zuk::online::ServiceFolder next;
        ASSERT_TRUE(next.Open(path.string()));
        EXPECT_TRUE(next.Publish(session));
        EXPECT_TRUE(next.Load(session.id, &session));
        EXPECT_TRUE(next.Remove(session.id));
        next.Close();
        EXPECT_TRUE(files().empty());
    }
    fs::remove_all(path);
}

TEST(OnlineServiceFiles, TheReaderTakesOnlyWhatTheWriterWrites) {
    zuk::online::ServiceSession s;
    for (size_t i = 0; i < 8; ++i) s.id[i] = static_cast<uint8_t>(i + 1);
    s.hostAddress = kHostAddress;
    std::strcpy(s.hostName, "Host");
    s.contexts = {{0x800A, 1}};
    s.properties = {{0x10000005, 5000}, {0x10000008, 31}};
    s.members = {{0x0009000000000101ull, 0xFA0000007F000002ull}};
    s.registrants = {0xFA0000007F000002ull};
    std::vector<uint8_t> bytes = zuk::online::EncodeSession(s);
    zuk::online::ServiceSession back;
    ASSERT_TRUE(zuk::online::DecodeSession(bytes.data(), bytes.size(), &back));
    EXPECT_EQ(back.properties.size(), 2u);
    EXPECT_EQ(back.members[0].machine, 0xFA0000007F000002ull);
    EXPECT_STREQ(back.hostName, "Host");

    struct Bad {
        const char* what;
        size_t at;  // byte changed (or SIZE_MAX: the length)
        uint8_t value;
        size_t length;
    };
    const size_t n = bytes.size();
    for (Bad b :
         {Bad{"magic", 0, 'X', n}, Bad{"address outside loopback", 4 + 8 + 16 + 32 + 8 + 3, 10, n},
          Bad{"context count past its bound", 118, 17, n}, Bad{"counts past the bytes", 119, 3, n},
          Bad{"short", SIZE_MAX, 0, n - 1}, Bad{"long", SIZE_MAX, 0, n + 1}, Bad{"header only", SIZE_MAX, 0, 10},
          Bad{"started not a flag", 116, 2, n}, Bad{"padding not zero", 122, 1, n}}) {
        SCOPED_TRACE(b.what);
        std::vector<uint8_t> copy = bytes;
        copy.resize(b.length + 1, 0);
        if (b.at != SIZE_MAX) copy[b.at] = b.value;
        EXPECT_FALSE(zuk::online::DecodeSession(copy.data(), b.length, &back));
    }
    std::vector<uint8_t> unterminated = bytes;
    std::memset(unterminated.data() + 88, 'x', 16);  // the host's name fills its bytes
    EXPECT_FALSE(zuk::online::DecodeSession(unterminated.data(), unterminated.size(), &back));
    EXPECT_FALSE(zuk::online::DecodeSession(nullptr, 0, &back));
}

}  // namespace
