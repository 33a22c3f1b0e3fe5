// Button assignments: per controller slot, which game button each of eight
// physical inputs stands for; and the character word table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::text {

struct ButtonAssignment {
    uint8_t buttons[8];  // +0x00  button number of input bits 0..7
    uint8_t extra[4];    // +0x08  travel with the record, not used by the mapping
};
static_assert(sizeof(ButtonAssignment) == 12);

inline constexpr uint32_t kButtonAssignmentSlots = 4;
// The four slots: the pads' active button maps.
inline constexpr GuestAddress kButtonAssignmentsAddress = 0x82565DA0;
inline constexpr uint8_t kDefaultButtonAssignment[12] = {3, 0, 4, 3, 4, 3, 2, 1, 2, 2, 1, 1};
// Raw bits that pass through the mapping unchanged.
inline constexpr uint32_t kPassThroughButtons = 0xBC00;
inline constexpr uint32_t kCharacterWordCount = 33;

// ---- game-image data named by its role (host memory) -----------------------
struct ButtonImageData {
    GuestAddress inputMasks = 0;      // M[0..7]: the raw bits of input k
    GuestAddress outputBits = 0;      // O[n]: the game-button bits of button number n
    uint32_t outputCount = 0;         // entries of O
    GuestAddress characterWords = 0;  // 33 words, one per character id
};
inline ButtonImageData g_buttonImageData;

// The game's button word of a raw pad mask through the first eight bytes of
// an assignment (a table slot, or a copy such as a fighter's key
// configuration). Also called MapPadButtonsByKeyConfig.
uint32_t MapButtonBits(GuestPtr<ButtonAssignment> record, uint32_t mask);  // guest 0x82114B28
// Copies 12 bytes into slot `slot`; nothing for a slot of 4 or more. Also
// called SetPadButtonMap.
void SetButtonAssignment(uint32_t slot, GuestPtr<ButtonAssignment> source);  // guest 0x82114B78
// The address of slot `slot` (callers pass 0..3). Also called GetPadInfoEntry.
GuestPtr<ButtonAssignment> GetButtonAssignment(uint32_t slot);  // guest 0x82114BA0
// MapButtonBits through slot `slot`; 0 for a slot of 4 or more. Also called
// MapPadButtonsForPad.
uint32_t MapPadButtons(uint32_t slot, uint32_t mask);  // guest 0x82114C18
void ResetButtonAssignments();

// Word `id` of the character word table; 0 for an id past 32.
uint32_t GetCharacterTableWord(uint32_t id);  // guest 0x82114C40
// Does nothing: named wherever a routine is needed and none is to run.
void EmptyRoutine();

}  // namespace game::text
