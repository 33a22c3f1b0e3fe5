// The console's controller calls and system settings as the game calls them:
// the controller's state, capabilities and vibration on the console's guest
// records (big-endian), the console's language and game region, and the local
// time. The runtime's input services answer them: its pads (SDL controllers
// and the keyboard in the program, a scripted source in tests) and the
// system-setting flags.
#pragma once

#include <cstdint>

#include "guest/memory.h"

namespace xapi {

// The state record is a 32-bit packet number followed by the 12-byte gamepad;
// the capabilities record is type, sub-type, 16-bit flags, the gamepad and the
// vibration; the vibration record is two 16-bit motor speeds. `flags` must be
// 0 or 1 (gamepads only); a null record is refused. 0 on success, else the
// console's error code (1167 when no controller sits on the user index).
uint32_t XamInputGetState(uint32_t userIndex, uint32_t flags, guest::GuestAddress state);
uint32_t XamInputGetCapabilities(uint32_t userIndex, uint32_t flags, guest::GuestAddress capabilities);
uint32_t XamInputSetState(uint32_t userIndex, uint32_t flags, guest::GuestAddress vibration);

// The console's language number (1 English, 2 Japanese, 3 German, 4 French,
// 5 Spanish, 6 Italian) and game region (0x00FF North America, ...).
uint32_t XGetLanguage();
uint32_t XGetGameRegion();

// The console's local time, its fields as the system's time record has them.
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0;      // 1..12
    uint16_t dayOfWeek = 0;  // 0 = Sunday
    uint16_t day = 0;        // 1..31
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};
SystemTime GetLocalTime();

}  // namespace xapi
