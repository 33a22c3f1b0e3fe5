// Character picks for the menu flow's character lists: one entry from a kind
// code and a word of rule flags (a fixed character, the player's own, a named
// entry, or a draw from a character list), with its variant, and the
// resolution of the two placeholder characters 19 and 24.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

inline constexpr int32_t kPlaceholderA = 19;
inline constexpr int32_t kPlaceholderB = 24;
inline constexpr int32_t kNamedEntryCount = 102;
inline constexpr int32_t kPickVariants = 6;
// The draws a pick makes before it takes the first acceptable candidate in
// order (the console drew for ever when every candidate was rejected).
inline constexpr int32_t kPickDrawLimit = 64;
// The earlier picks a fighter record holds (s16 at +0x4058 + 8 k).
inline constexpr uint32_t kEarlierPicksOffset = 0x4058;
inline constexpr int32_t kEarlierPickCount = 8;
// The longest character list read (its 0xFF end included).
inline constexpr uint32_t kCharacterListLimit = 256;

// Image tables.
inline constexpr GuestAddress kNamedEntryRecords = 0x82514120;  // 2 bytes per entry n, +0 character
inline constexpr GuestAddress kNamedEntryNames = 0x82513DE0;    // name word per entry n
inline constexpr GuestAddress kCharacterLists = 0x82513B98;     // list word at + ((kind * 4) & 0xFF)

// Rule flags.
inline constexpr uint32_t kPickVariantField = 0x0000FF00u;
inline constexpr uint32_t kPickIsPlaceholderA = 0x00400000u;
inline constexpr uint32_t kPickIsPlaceholderB = 0x00800000u;
inline constexpr uint32_t kRejectPrevious = 0x01000000u;
inline constexpr uint32_t kRejectOtherPicks = 0x02000000u;
inline constexpr uint32_t kRejectPlaceholderB = 0x04000000u;
inline constexpr uint32_t kRejectPlaceholderA = 0x08000000u;
inline constexpr uint32_t kRejectOwnPicks = 0x10000000u;
inline constexpr uint32_t kRejectLocked = 0x20000000u;
inline constexpr uint32_t kRejectHighIds = 0x40000000u;

// A concrete character for a placeholder pick.
int32_t ResolveSpecialCharacter(int32_t previous, int32_t preset, int32_t kind, uint32_t flags);  // guest 0x821327D0
// One pick: (variant << 8) | character; may write results[index] and
// entries[index]. Also called ResolveRosterMember.
int32_t PickRandomCharacterEntry(GuestAddress player, int32_t previous, int32_t preset, int32_t kind, uint32_t flags,
                                 int32_t index, GuestAddress results, GuestAddress entries);  // guest 0x82132890

}  // namespace game::frontend
