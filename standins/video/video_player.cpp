#include "standins/video/video_player.h"

#include <deque>
#include <map>
#include <mutex>

#include "runtime/vfs.h"
#include "standins/crt/heap.h"
#include "zuk/log.h"

namespace video {

using namespace ::guest;

namespace {

// The library's data page: its two virtual tables (runtime-owned guest data, next to the audio library's).
constexpr GuestAddress kVideoPage = 0x18F10000;
constexpr GuestAddress kPlayerTable = kVideoPage;
constexpr GuestAddress kInfoTable = kVideoPage + 0x100;
constexpr uint32_t kTableSlots = 32;
constexpr uint32_t kNotImplemented = 0x80004001;
constexpr uint32_t kCreateFailed = 0x80004005;

struct Player {
    GuestAddress info = 0;
    GuestAddress callback = 0;
    GuestAddress context = 0;
    uint32_t status = 0;
};

struct Library {
    std::mutex mutex;
    std::map<GuestAddress, Player> players;
    std::vector<Recorded> calls;
    std::deque<uint32_t> renders;
    std::optional<uint32_t> status;
    uint32_t position = 0;
    uint64_t length = 0;
    uint32_t rate = 0;
    uint32_t stopResult = 0;
    bool loggedSkip = false;
};

Library& Lib() {
    static Library* library = new Library;
    return *library;
}

void RecordCall(Library& lib, std::string call, std::vector<uint32_t> args, std::string text = {}) {
    lib.calls.push_back({std::move(call), std::move(args), std::move(text)});
}

GuestAddress NewObject(GuestAddress table) { return crt::HeapAllocObject(table, 16); }

void WriteTables();

}  // namespace

// ---- Player slots ----------------------------------------------------------------------------

uint32_t PlayerNotImplemented(GuestAddress self) { return kNotImplemented; }
GUEST_ROUTINE(PlayerNotImplemented);

uint32_t PlayerRelease(GuestAddress self) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    RecordCall(lib, "release", {self});
    auto it = lib.players.find(self);
    if (it == lib.players.end()) return 0;
    if (it->second.info != 0) crt::HeapFree(it->second.info);
    lib.players.erase(it);
    Store32(self, 0);
    crt::HeapFree(self);
    return 0;
}
GUEST_ROUTINE(PlayerRelease);

uint32_t PlayerSetCallback(GuestAddress self, uint32_t type, GuestAddress routine, GuestAddress context) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    RecordCall(lib, "callback", {self, type, routine, context});
    auto it = lib.players.find(self);
    if (it == lib.players.end()) return kNotImplemented;
    it->second.callback = routine;
    it->second.context = context;
    return 0;
}
GUEST_ROUTINE(PlayerSetCallback);

uint32_t PlayerRenderNextFrame(GuestAddress self, uint32_t flag, GuestAddress statusOut) {
    Library& lib = Lib();
    GuestAddress callback = 0, context = 0;
    uint32_t result;
    {
        std::lock_guard lock(lib.mutex);
        RecordCall(lib, "render", {self, flag});
        auto it = lib.players.find(self);
        if (it == lib.players.end()) return kNotImplemented;
        if (statusOut != 0) Store32(statusOut, 0);
        if (!lib.renders.empty()) {
            result = lib.renders.front();
            lib.renders.pop_front();
            return result;
        }
        // Nothing can be decoded: the movie ends here.
        if (!lib.loggedSkip) {
            ZUK_LOG_WARN("video", "Video decoding is unavailable: movies are skipped");
            lib.loggedSkip = true;
        }
        it->second.status = kStatusEnded;
        lib.status = kStatusEnded;
        callback = it->second.callback;
        context = it->second.context;
        result = kRenderDone;
    }
    if (callback != 0) CallGuest<void>(callback, context);
    return result;
}
GUEST_ROUTINE(PlayerRenderNextFrame);

uint32_t PlayerStop(GuestAddress self, uint32_t flags) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    RecordCall(lib, "stop", {self, flags});
    return lib.players.count(self) ? lib.stopResult : kNotImplemented;
}
GUEST_ROUTINE(PlayerStop);

uint32_t PlayerGetStreamInfo(GuestAddress self, GuestAddress out) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    RecordCall(lib, "info", {self});
    auto it = lib.players.find(self);
    if (it == lib.players.end() || out == 0) return kNotImplemented;
    if (it->second.info == 0) it->second.info = NewObject(kInfoTable);
    Store32(out, it->second.info);
    return 0;
}
GUEST_ROUTINE(PlayerGetStreamInfo);

uint32_t InfoFormatRecord(GuestAddress self, GuestAddress out) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (out == 0) return kNotImplemented;
    for (uint32_t i = 0; i < 16; i += 4) Store32(out + i, 0);
    Store32(out + 12, lib.rate);
    return 0;
}
GUEST_ROUTINE(InfoFormatRecord);

uint32_t InfoLengthRecord(GuestAddress self, GuestAddress out, uint32_t flags) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (out == 0) return kNotImplemented;
    Store64(out, 0);
    Store64(out + 8, lib.length);
    return 0;
}
GUEST_ROUTINE(InfoLengthRecord);

// ---- Entries -----------------------------------------------------------------------------------

namespace {

void WriteTables() {
    for (uint32_t i = 0; i < kTableSlots; ++i) {
        Store32(kPlayerTable + 4 * i, GUEST_ADDRESS_OF(PlayerNotImplemented));
        Store32(kInfoTable + 4 * i, GUEST_ADDRESS_OF(PlayerNotImplemented));
    }
    Store32(kPlayerTable + 4 * slot::kRelease, GUEST_ADDRESS_OF(PlayerRelease));
    Store32(kPlayerTable + 4 * slot::kSetCallback, GUEST_ADDRESS_OF(PlayerSetCallback));
    Store32(kPlayerTable + 4 * slot::kRenderNextFrame, GUEST_ADDRESS_OF(PlayerRenderNextFrame));
    Store32(kPlayerTable + 4 * slot::kStop, GUEST_ADDRESS_OF(PlayerStop));
    Store32(kPlayerTable + 4 * slot::kGetStreamInfo, GUEST_ADDRESS_OF(PlayerGetStreamInfo));
    Store32(kInfoTable + 4 * slot::kFormatRecord, GUEST_ADDRESS_OF(InfoFormatRecord));
    Store32(kInfoTable + 4 * slot::kLengthRecord, GUEST_ADDRESS_OF(InfoLengthRecord));
}

// The path of a kind-1 creation record, when it names an existing file.
std::optional<std::string> ExistingFile(GuestAddress parameters) {
    if (parameters == 0 || Load32(parameters) != 1) return std::nullopt;
    GuestAddress text = Load32(parameters + 32);
    if (text == 0) return std::nullopt;
    std::string path(reinterpret_cast<const char*>(HostPtr(text)), GuestStrLen(text, 1024));
    return path;
}

}  // namespace

uint32_t CreatePlayer(GuestAddress device, GuestAddress audioEngine, GuestAddress parameters, GuestAddress out) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (out != 0) Store32(out, 0);
    std::optional<std::string> path = ExistingFile(parameters);
    RecordCall(lib, "create", {device, audioEngine, parameters}, path.value_or(""));
    if (!path || out == 0) return kCreateFailed;
    std::string guestPath = path->find(':') == std::string::npos ? "game:\\" + *path : *path;
    std::optional<zuk::vfs::Resolved> resolved = zuk::vfs::Resolve(guestPath);
    std::error_code ec;
    if (!resolved || !resolved->exists || !std::filesystem::is_regular_file(resolved->path, ec)) return kCreateFailed;
    WriteTables();
    GuestAddress player = NewObject(kPlayerTable);
    if (player == 0) return kCreateFailed;
    lib.players[player] = Player{};
    Store32(out, player);
    return 0;
}
GUEST_ROUTINE(CreatePlayer);

uint32_t GetPlayerStatus(GuestAddress player, GuestAddress out) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    RecordCall(lib, "status", {player});
    if (!lib.players.count(player) || !lib.status || out == 0) return kNotImplemented;
    Store32(out, *lib.status);
    Store32(out + 4, lib.position);
    return 0;
}
GUEST_ROUTINE(GetPlayerStatus);

void SetPlayerOutputRect(GuestAddress player, GuestAddress rect) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (rect == 0) {
        RecordCall(lib, "rect", {player});
        return;
    }
    RecordCall(lib, "rect", {player, Load32(rect), Load32(rect + 4), Load32(rect + 8), Load32(rect + 12)});
}
GUEST_ROUTINE(SetPlayerOutputRect);

// ---- Host controls ---------------------------------------------------------------------------

std::vector<Recorded> Calls() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return lib.calls;
}

void ScriptRenders(std::vector<uint32_t> results) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.renders.assign(results.begin(), results.end());
}

void ScriptStatus(std::optional<uint32_t> status, uint32_t position) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.status = status;
    lib.position = position;
}

void ScriptStreamInfo(uint64_t length, uint32_t rate) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.length = length;
    lib.rate = rate;
}

void ScriptStop(uint32_t result) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.stopResult = result;
}

void RaiseCallback(GuestAddress player) {
    Library& lib = Lib();
    GuestAddress callback = 0, context = 0;
    {
        std::lock_guard lock(lib.mutex);
        auto it = lib.players.find(player);
        if (it == lib.players.end()) return;
        callback = it->second.callback;
        context = it->second.context;
    }
    if (callback != 0) CallGuest<void>(callback, context);
}

uint32_t LivePlayerCount() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return static_cast<uint32_t>(lib.players.size());
}

// Guest memory may already be gone: the objects are not touched.
void Reset() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.players.clear();
    lib.calls.clear();
    lib.renders.clear();
    lib.status.reset();
    lib.position = 0;
    lib.length = 0;
    lib.rate = 0;
    lib.stopResult = 0;
    lib.loggedSkip = false;
}

}  // namespace video
