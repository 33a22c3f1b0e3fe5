// The per-player set-up table at 0x82575AC8: the options a match is set up
// with. One 284-byte entry per player, entry i at +284 i; the first word of
// entry 0 is the shared option mask (player i's half: the word shifted right
// by 16 i), and each option's word in a player's entry is both its gate mask
// and the level that picks the player's option value; the option values
// (eight per player) follow at +572. The front end writes the same words by
// match item number: item p is word p + 1 of an entry (the last item's word is
// the first word of the next entry, for entry 1 the word before the values).
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

inline constexpr GuestAddress kPlayerSetupTableAddress = 0x82575AC8;

struct PlayerSetupEntry {
    be<uint32_t> mask;        // +0x000  entry 0: the shared option mask (16 bits per fighter)
    uint8_t pad_004[8];       // +0x004
    be<uint32_t> stageMask;   // +0x00C  with the option mask: the wall pass skips kind-12 walls
    uint8_t pad_010[4];       // +0x010
    be<uint32_t> stageWind;   // +0x014  with the option mask: the stage wind and the sway channels react
    uint8_t pad_018[12];      // +0x018
    be<uint32_t> optionA;     // +0x024
    uint8_t pad_028[4];       // +0x028
    be<uint32_t> word02C;     // +0x02C  tested against the shared mask by the mode object set
    uint8_t pad_030[4];       // +0x030
    be<uint32_t> word034;     // +0x034
    uint8_t pad_038[16];      // +0x038
    be<uint32_t> launch;      // +0x048  option: scales a finishing launch's horizontal speed
    uint8_t pad_04C[12];      // +0x04C
    be<uint32_t> lifeEffect;  // +0x058  option: an effect spawns on the fighter while the life step runs
    uint8_t pad_05C[16];      // +0x05C
    be<uint32_t> word06C;     // +0x06C
    be<uint32_t> word070;     // +0x070
    be<uint32_t> hitCount;    // +0x074  option: the damaging hits the opponent takes are counted
    be<uint32_t> drain;       // +0x078  option: drains the fighter's float each frame
    be<uint32_t> feed;        // +0x07C  option: feeds it
    be<uint32_t> whileDown;   // +0x080  option: damage taken while down
    uint8_t pad_084[52];      // +0x084
    be<uint32_t> groundA;     // +0x0B8  option: feeds it by the ground blend
    be<uint32_t> groundB;     // +0x0BC  option: likewise
    uint8_t pad_0C0[32];      // +0x0C0
    be<uint32_t> modePair1;   // +0x0E0  mode 14's option pair 1: the alternative parameters apply
    be<uint32_t> modePair2;   // +0x0E4  mode 14's option pair 2: blocks the alternative parameters
    be<uint32_t> modePair3;   // +0x0E8  mode 14's option pair 3: blocks them too
    uint8_t pad_0EC[8];       // +0x0EC
    be<uint32_t> taken;       // +0x0F4  option: damage the player takes
    be<uint32_t> byHealth;    // +0x0F8  option: damage dealt, by the dealer's health
    be<uint32_t> drainB;      // +0x0FC  option: drains it while byte variable 1 is set
    uint8_t pad_100[4];       // +0x100
    be<uint32_t> modePair4;   // +0x104  mode 14's option pair 4
    be<uint32_t> modePair5;   // +0x108  mode 14's option pair 5
    uint8_t pad_10C[4];       // +0x10C
    be<uint32_t> optionB;     // +0x110
    be<uint32_t> dealt;       // +0x114  option: damage the player deals
    uint8_t pad_118[4];       // +0x118
};
static_assert(offsetof(PlayerSetupEntry, optionA) == 36 && offsetof(PlayerSetupEntry, word034) == 52);
static_assert(offsetof(PlayerSetupEntry, stageMask) == 12 && offsetof(PlayerSetupEntry, stageWind) == 20);
static_assert(offsetof(PlayerSetupEntry, word02C) == 44);
static_assert(offsetof(PlayerSetupEntry, word06C) == 108 && offsetof(PlayerSetupEntry, word070) == 112);
static_assert(offsetof(PlayerSetupEntry, optionB) == 272);
static_assert(offsetof(PlayerSetupEntry, drain) == 120 && offsetof(PlayerSetupEntry, feed) == 124);
static_assert(offsetof(PlayerSetupEntry, groundA) == 184 && offsetof(PlayerSetupEntry, groundB) == 188);
static_assert(offsetof(PlayerSetupEntry, drainB) == 252 && offsetof(PlayerSetupEntry, whileDown) == 128);
static_assert(offsetof(PlayerSetupEntry, taken) == 244 && offsetof(PlayerSetupEntry, byHealth) == 248);
static_assert(offsetof(PlayerSetupEntry, dealt) == 276);
static_assert(offsetof(PlayerSetupEntry, modePair1) == 0xE0 && offsetof(PlayerSetupEntry, modePair3) == 0xE8);
static_assert(offsetof(PlayerSetupEntry, modePair4) == 0x104 && offsetof(PlayerSetupEntry, modePair5) == 0x108);
static_assert(offsetof(PlayerSetupEntry, lifeEffect) == 88);
static_assert(offsetof(PlayerSetupEntry, launch) == 72 && offsetof(PlayerSetupEntry, hitCount) == 116);
static_assert(sizeof(PlayerSetupEntry) == 284);

struct PlayerSetupTable {
    PlayerSetupEntry entries[2];   // +0x000
    uint8_t pad_238[4];            // +0x238
    be<float> optionValues[2][8];  // +0x23C  player i, level L
};
static_assert(offsetof(PlayerSetupTable, optionValues) == 0x23C);
static_assert(sizeof(PlayerSetupTable) == 636);

inline GuestPtr<PlayerSetupTable> GetPlayerSetupTable() { return GuestPtr<PlayerSetupTable>(kPlayerSetupTableAddress); }

// Match items of the front end's list, one word each per player.
inline constexpr int kPlayerItemCount = 71;
static_assert(sizeof(PlayerSetupEntry) == 4 * kPlayerItemCount);
// The word of match item `item` (0..70) in player `player`'s entry.
inline GuestPtr<be<uint32_t>> PlayerItemWord(int32_t player, int32_t item) {
    return GuestPtr<be<uint32_t>>(kPlayerSetupTableAddress + sizeof(PlayerSetupEntry) * static_cast<uint32_t>(player) +
                                  4u + 4u * static_cast<uint32_t>(item));
}

// The shared option mask as fighter i sees it: shifted right by 16 i (0 once
// the shift reaches 32).
inline uint32_t PlayerSetupMask(int32_t fighterIndex) {
    uint32_t shift = 16u * static_cast<uint32_t>(fighterIndex);
    return shift >= 32 ? 0u : GetPlayerSetupTable()->entries[0].mask.get() >> shift;
}
// The option test of fighter i with the mask word at `maskOffset` of its own
// entry.
inline bool PlayerOptionOn(int32_t fighterIndex, uint32_t maskOffset) {
    const uint32_t mask =
        Load32(kPlayerSetupTableAddress + sizeof(PlayerSetupEntry) * static_cast<uint32_t>(fighterIndex) + maskOffset);
    return (PlayerSetupMask(fighterIndex) & mask) != 0;
}
// Option value `level` of player `player`; the level is the option word
// itself, as the set-up stores it.
inline float PlayerOptionValue(int32_t player, uint32_t level) {
    const GuestAddress values = kPlayerSetupTableAddress + offsetof(PlayerSetupTable, optionValues);
    return LoadFloat(values + 32u * static_cast<uint32_t>(player) + 4u * level);
}

}  // namespace game::fight
