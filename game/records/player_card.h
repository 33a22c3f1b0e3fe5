// The player card record: the card data of one player that the online session
// hands out and every fighter record carries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::online {

// The 32-byte card data of one player (GetSessionSummary, the match cards).
struct PlayerCardInfo {
    be<uint32_t> name;               // +0x00  address of the player's name
    be<uint32_t> word04;             // +0x04
    be<uint32_t> figureA;            // +0x08
    be<uint32_t> figureB;            // +0x0C
    be<uint32_t> figureC;            // +0x10
    be<int32_t> locale;              // +0x14
    be<uint32_t> specialUnlockMask;  // +0x18  0 from the card openers; in a fighter's record, the eight
                                     //        special characters unlocked for its player
    uint8_t voice;                   // +0x1C  the player's headset is present
    uint8_t pad_1D[3];               // +0x1D
};
static_assert(offsetof(PlayerCardInfo, locale) == 20 && offsetof(PlayerCardInfo, voice) == 28);
static_assert(offsetof(PlayerCardInfo, specialUnlockMask) == 24);
static_assert(sizeof(PlayerCardInfo) == 32);

}  // namespace game::online
