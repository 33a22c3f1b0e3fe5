#include "standins/xapi/online.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "guest/kit.h"
#include "standins/xapi/content.h"
#include "standins/xapi/kernel.h"
#include "standins/xapi/stats_service.h"

namespace xapi {

using namespace ::guest;

namespace {

constexpr uint64_t kXuidBase = 0x0009000000000000ull;
constexpr uint32_t kNoSuchUser = 0x80070525;
constexpr int64_t kTicksPerMillisecond = 50000;

struct OnlineState {
    std::mutex lock;
    std::vector<uint32_t> online;
    uint32_t instance = 0;
    uint32_t servicesStatus = 0;
    uint32_t locale = 0;
    std::vector<uint64_t> altFriends;
    bool altFriendsFailing = false;
    uint32_t linkStatus = 1;
    std::vector<SystemScreenCall> screens;
    std::vector<UserContextCall> contextCalls;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> contexts;  // (user, id) -> value
};

constexpr uint32_t kAltFriendEntryBytes = 120;
constexpr uint32_t kFailed = 0x80004005;

OnlineState& State() {
    static OnlineState state;
    return state;
}

uint32_t RecordScreen(SystemScreenCall call) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().screens.push_back(call);
    return 0;
}

}  // namespace

void SetOnlineProfiles(std::vector<uint32_t> users) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().online = std::move(users);
}

bool IsOnlineProfile(uint32_t user) {
    std::lock_guard<std::mutex> guard(State().lock);
    const auto& users = State().online;
    return std::find(users.begin(), users.end(), user) != users.end();
}

void SetOnlineInstance(uint32_t instance) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().instance = instance;
}

uint32_t OnlineInstance() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().instance;
}

uint64_t OnlineXuidOf(uint32_t user) {
    if (user > 3 || ProfileName(user).empty()) return 0;
    return kXuidBase | uint64_t{OnlineInstance()} << 8 | (user + 1);
}

void ResetOnlineServices() {
    ResetOnlineSessions();
    ResetStatsService();
    std::lock_guard<std::mutex> guard(State().lock);
    State().online.clear();
    State().instance = 0;
    State().servicesStatus = 0;
    State().locale = 0;
    State().altFriends.clear();
    State().altFriendsFailing = false;
    State().linkStatus = 1;
    State().screens.clear();
    State().contextCalls.clear();
    State().contexts.clear();
}

void SetOnlineServicesStatus(uint32_t status) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().servicesStatus = status;
}

void SetConsoleLocale(uint32_t locale) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().locale = locale;
}

void SetAltFriends(std::vector<uint64_t> xuids, bool failing) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().altFriends = std::move(xuids);
    State().altFriendsFailing = failing;
}

void SetEthernetLinkStatus(uint32_t status) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().linkStatus = status;
}

std::vector<UserContextCall> GetUserContextCalls() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().contextCalls;
}

uint32_t GetUserContext(uint32_t user, uint32_t id) {
    std::lock_guard<std::mutex> guard(State().lock);
    const auto it = State().contexts.find({user, id});
    return it != State().contexts.end() ? it->second : 0;
}

// Every call is recorded; only the four user slots keep a value.
void XUserSetContext(uint32_t user, uint32_t id, uint32_t value) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().contextCalls.push_back({user, id, value});
    if (user < 4) State().contexts[{user, id}] = value;
}
GUEST_ROUTINE_AT(0x82208998, XUserSetContext);

std::vector<SystemScreenCall> GetSystemScreenCalls() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().screens;
}

uint32_t StartOnlineServices() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().servicesStatus;
}
GUEST_ROUTINE_AT(0x82234368, StartOnlineServices);

uint32_t GetConsoleLocale() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().locale;
}
GUEST_ROUTINE_AT(0x82209668, GetConsoleLocale);

uint32_t EnumerateAltFriends(GuestAddress list, uint32_t capacity) {
    std::lock_guard<std::mutex> guard(State().lock);
    if (State().altFriendsFailing) return kFailed;
    uint32_t count = std::min<uint32_t>(capacity, static_cast<uint32_t>(State().altFriends.size()));
    Store32(list, count);
    for (uint32_t i = 0; i < count; ++i) {
        GuestAddress entry = list + 4 + kAltFriendEntryBytes * i;
        std::memset(HostPtr(entry), 0, kAltFriendEntryBytes);
        Store64(entry, State().altFriends[i]);
    }
    return 0;
}
GUEST_ROUTINE_AT(0x82236A18, EnumerateAltFriends);

uint32_t ShowAltFriendsUI(uint32_t user) { return RecordScreen({SystemScreenCall::kAltFriends, user, 0}); }
GUEST_ROUTINE_AT(0x82236A48, ShowAltFriendsUI);

uint32_t XamShowFriendsUI(uint32_t user) { return RecordScreen({SystemScreenCall::kFriends, user, 0}); }
GUEST_ROUTINE_AT(0x82208D20, XamShowFriendsUI);

uint32_t XamShowGamerCardUIForXUID(uint32_t user, uint64_t xuid) {
    return RecordScreen({SystemScreenCall::kGamerCard, user, xuid});
}
GUEST_ROUTINE_AT(0x82208D28, XamShowGamerCardUIForXUID);

uint32_t GetEthernetLinkStatus() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().linkStatus;
}
GUEST_ROUTINE_AT(0x82233A88, GetEthernetLinkStatus);

uint32_t XamUserGetXUID(uint32_t user, GuestAddress xuidOut) {
    uint64_t xuid = OnlineXuidOf(user);
    if (xuid == 0) return kNoSuchUser;
    if (xuidOut != 0) Store64(xuidOut, xuid);
    return 0;
}
GUEST_ROUTINE(XamUserGetXUID);

uint32_t XamUserGetName(uint32_t user, GuestAddress buffer, uint32_t size) {
    std::string name = user <= 3 ? ProfileName(user) : std::string();
    if (name.empty()) return kNoSuchUser;
    if (buffer == 0 || size == 0) return 0x80070057;
    size_t n = std::min<size_t>(name.size(), size - 1);
    std::memcpy(HostPtr(buffer), name.data(), n);
    Store8(buffer + static_cast<uint32_t>(n), 0);
    return 0;
}
GUEST_ROUTINE(XamUserGetName);

uint32_t GetTickCount() {
    int64_t counter = 0;
    QueryPerformanceCounter(&counter);
    return static_cast<uint32_t>(counter / kTicksPerMillisecond);
}
GUEST_ROUTINE(GetTickCount);

int32_t WideCharToMultiByte(uint32_t, uint32_t, GuestAddress source, int32_t sourceUnits, GuestAddress destination,
                            int32_t destinationBytes, GuestAddress, GuestAddress) {
    if (source == 0 || destination == 0 || destinationBytes <= 0) return 0;
    int32_t written = 0;
    for (int32_t i = 0; sourceUnits < 0 || i < sourceUnits; ++i) {
        if (written >= destinationBytes) break;
        uint16_t unit = Load16(source + 2u * static_cast<uint32_t>(i));
        Store8(destination + static_cast<uint32_t>(written++), unit < 0x80 ? static_cast<uint8_t>(unit) : '?');
        if (unit == 0) break;
    }
    return written;
}
GUEST_ROUTINE(WideCharToMultiByte);

}  // namespace xapi
