// Console system settings the game asks for: the user's language, the game
// region of the console and the local time. Language and region come from
// the flags `system_language` and `system_game_region`. Light: game code
// includes it.
#pragma once

#include <cstdint>
#include <optional>

#include "guest/memory.h"

namespace zuk::input {

// Console language numbers.
enum Language : uint32_t {
    kLanguageEnglish = 1,
    kLanguageJapanese = 2,
    kLanguageGerman = 3,
    kLanguageFrench = 4,
    kLanguageSpanish = 5,
    kLanguageItalian = 6,
};

inline constexpr uint32_t kDefaultLanguage = kLanguageEnglish;
inline constexpr uint32_t kDefaultGameRegion = 0x00FF;  // North America

uint32_t GetLanguage();
uint32_t GetGameRegion();

// Same fields as the console's local time record (all 16-bit).
struct LocalTime {
    uint16_t year = 0;
    uint16_t month = 0;      // 1..12
    uint16_t dayOfWeek = 0;  // 0 = Sunday
    uint16_t day = 0;        // 1..31
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

LocalTime GetLocalTime();
// Fixes the clock the game sees (tests); nullopt gives the real local time back.
void SetLocalTimeOverride(std::optional<LocalTime> time);

// The local time into a guest record of eight big-endian 16-bit fields in the
// order of LocalTime.
void GetLocalTimeGuest(guest::GuestAddress systemTime);

}  // namespace zuk::input
