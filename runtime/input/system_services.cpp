#include "runtime/input/system_services.h"

#include <chrono>
#include <ctime>
#include <mutex>

#include "zuk/cvar.h"

namespace {

// A number the console never reports is still stored and handed to the game as it is, with a
// warning that lists the console's numbers and says what the game makes of it (it treats
// every language it does not know as English, every region as none of its three).
zuk::cvar::FlagEntry WarnOutsideLanguages(zuk::cvar::FlagEntry entry) {
    entry.caution = [](std::string_view text) -> std::string {
        uint32_t value = 0;
        zuk::cvar::detail::ParseInto(&value, text);
        if (value >= 1 && value <= 6) return {};
        return std::to_string(value) +
               " is not one of the console's languages (1 English, 2 Japanese, 3 German, 4 French, 5 Spanish, "
               "6 Italian); the game is given " +
               std::to_string(value) + " and plays in English";
    };
    return entry;
}

zuk::cvar::FlagEntry WarnOutsideRegions(zuk::cvar::FlagEntry entry) {
    entry.caution = [](std::string_view text) -> std::string {
        uint32_t value = 0;
        zuk::cvar::detail::ParseInto(&value, text);
        if (value == 0x00FF || value == 0x0101 || value == 0x02FE || value == 0x02FF) return {};
        return std::to_string(value) +
               " is not one of the console's game regions (255 North America, 257 Japan, 766 or 767 Europe); the "
               "game is given " +
               std::to_string(value) + " and takes it as none of those regions";
    };
    return entry;
}

}  // namespace

ZUK_FLAG_DEFINE_WITH(uint32_t, kUint32, system_language, 1u,
                     "Console language the game sees: 1 English, 2 Japanese, 3 German, 4 French, 5 Spanish, "
                     "6 Italian",
                     "System", WarnOutsideLanguages);
ZUK_FLAG_DEFINE_WITH(uint32_t, kUint32, system_game_region, 255u,
                     "Console game region the game sees: 255 (0x00FF) North America, 257 (0x0101) Japan, "
                     "766 (0x02FE) or 767 (0x02FF) Europe",
                     "System", WarnOutsideRegions);

namespace zuk::input {

namespace {
std::mutex g_timeMutex;
std::optional<LocalTime> g_timeOverride;
}  // namespace

uint32_t GetLanguage() { return zuk::flags::system_language; }

uint32_t GetGameRegion() { return zuk::flags::system_game_region; }

LocalTime GetLocalTime() {
    {
        std::lock_guard lock(g_timeMutex);
        if (g_timeOverride) return *g_timeOverride;
    }
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    LocalTime t;
    t.year = static_cast<uint16_t>(local.tm_year + 1900);
    t.month = static_cast<uint16_t>(local.tm_mon + 1);
    t.dayOfWeek = static_cast<uint16_t>(local.tm_wday);
    t.day = static_cast<uint16_t>(local.tm_mday);
    t.hour = static_cast<uint16_t>(local.tm_hour);
    t.minute = static_cast<uint16_t>(local.tm_min);
    t.second = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    t.milliseconds = static_cast<uint16_t>(ms < 0 ? 0 : ms);
    return t;
}

void SetLocalTimeOverride(std::optional<LocalTime> time) {
    std::lock_guard lock(g_timeMutex);
    g_timeOverride = time;
}

void GetLocalTimeGuest(guest::GuestAddress systemTime) {
    if (systemTime == 0) return;
    LocalTime t = GetLocalTime();
    const uint16_t fields[8] = {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
    for (int i = 0; i < 8; ++i) guest::Store16(systemTime + 2 * i, fields[i]);
}

}  // namespace zuk::input
