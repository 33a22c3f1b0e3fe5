#include "host/online_setup.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <atomic>
#include <system_error>

#include "game/online/session/online_manager.h"
#include "guest/kit.h"
#include "runtime/online/online_service.h"
#include "standins/xapi/net.h"
#include "standins/xapi/notify.h"
#include "standins/xapi/online.h"
#include "zuk/cvar.h"
#include "zuk/log.h"

ZUK_DEFINE_bool(online, false,
                "Sign the first profile in to the online service that the consoles of this machine share", "Online");
ZUK_DEFINE_string(online_address, "",
                  "This console's loopback address for online play (127.x.y.z); empty: the first of 127.0.0.2, "
                  "127.0.0.3, ... that no other console of this machine holds",
                  "Online");
ZUK_DEFINE_uint32(online_port_base, 41000,
                  "Host port of the title's port 1000 (1001 is the next one); the same on every console", "Online");
ZUK_DEFINE_path(online_service_folder, "",
                "Folder the consoles of this machine share the online service through; empty: the user data folder "
                "/ online",
                "Online");
ZUK_DEFINE_uint32(online_async_frames, 2, "Frames after which the online service answers an asynchronous call",
                  "Online");

namespace zuk {

namespace {

constexpr uint32_t kNotifyLiveConnection = 0x02000001;
constexpr uint32_t kLiveConnected = 0x001510F0;

// The loopback address this console claimed, its lock held for the rest of the process.
struct ClaimedAddress {
    std::string folder;
    uint32_t address = 0;
    int held = -1;
};
ClaimedAddress g_claimed;

// Set up, the connection to the service comes up as soon as the game listens
// for it; told once.
std::atomic<bool> g_service_ready{false};
std::atomic<bool> g_connection_told{false};

}  // namespace

void TearDownOnlineService() {
    if (!flags::online) return;
    g_service_ready = false;
    xapi::SetOnlineServiceFolder("");
    online::ReleaseLoopbackAddress(g_claimed.folder, g_claimed.address, &g_claimed.held);
}

bool SetUpOnlineService(const std::filesystem::path& userDataRoot) {
    g_service_ready = false;
    g_connection_told = false;
    if (!flags::online) return true;
    std::filesystem::path folder = flags::online_service_folder.empty()
                                       ? userDataRoot / "online"
                                       : std::filesystem::path(flags::online_service_folder);
    // The folders above it as the user's others are; the service makes the
    // folder itself, private to the user (and refuses one that is not).
    std::error_code ec;
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
    if (!xapi::SetOnlineServiceFolder(folder.string())) {
        ZUK_LOG_ERROR("online", "The online service folder {} cannot be used", folder.string());
        return false;
    }
    uint32_t address = 0;
    if (!flags::online_address.empty()) {
        in_addr parsed{};
        if (inet_pton(AF_INET, flags::online_address.c_str(), &parsed) != 1 ||
            (ntohl(parsed.s_addr) & 0xFF000000u) != 0x7F000000u) {
            ZUK_LOG_ERROR("online", "--online_address {} is not a loopback address (127.x.y.z)", flags::online_address);
            return false;
        }
        address = ntohl(parsed.s_addr);
    } else {
        // The claim's lock is held for the rest of the process (TearDownOnlineService gives it back).
        g_claimed.folder = folder.string();
        address = online::ClaimLoopbackAddress(g_claimed.folder, &g_claimed.held);
        g_claimed.address = address;
        if (address == 0) {
            ZUK_LOG_ERROR("online", "No loopback address of 127.0.0.2 .. 127.0.0.254 is free for this console");
            return false;
        }
    }
    if (flags::online_port_base == 0 || flags::online_port_base > 65534) {
        ZUK_LOG_ERROR("online", "--online_port_base {} leaves no room for two ports", flags::online_port_base);
        return false;
    }
    xapi::SetOnlineNetwork(address, static_cast<uint16_t>(flags::online_port_base));
    // User ids differ between the consoles of one machine by their address.
    xapi::SetOnlineInstance(address & 0x00FFFFFFu);
    xapi::SetOnlineProfiles({0});
    xapi::SetOnlineAsyncPumps(flags::online_async_frames);
    g_service_ready = true;
    ZUK_LOG_INFO("online", "Online as {}.{}.{}.{}, ports {} and {}, service folder {}", address >> 24,
                 (address >> 16) & 255, (address >> 8) & 255, address & 255, flags::online_port_base,
                 flags::online_port_base + 1, folder.string());
    return true;
}

void TellOnlineConnectionOnceHeard() {
    if (!g_service_ready.load() || g_connection_told.load()) return;
    // A notification reaches the listeners there are when it is posted: the
    // online manager's listener is made in the game's first mode, after the
    // program set the service up.
    if (guest::Load32(game::online::kOnlineManagerWord) == 0) return;
    xapi::PostNotification(kNotifyLiveConnection, kLiveConnected);
    g_connection_told.store(true);
    ZUK_LOG_INFO("online", "The connection to the online service is up");
}

}  // namespace zuk
