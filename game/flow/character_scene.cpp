// The character scene and fighter placement.
#include "game/flow/character_scene.h"

#include "game/fight/fighter_records.h"

namespace game::flow {

namespace {

// Fighter record fields read here.
constexpr uint32_t kFighterCharacterOffset = 88;  // s16
constexpr uint32_t kFighterActiveOffset = 116;    // 32-bit

bool IsActiveCharacter19(GuestAddress fighter) {
    return Load32(fighter + kFighterActiveOffset) != 0 &&
           static_cast<int16_t>(Load16(fighter + kFighterCharacterOffset)) == 19;
}

}  // namespace

uint32_t IsCharacter19Active() {
    return IsActiveCharacter19(fight::kFighterRecord0Address) || IsActiveCharacter19(fight::kFighterRecord1Address)
               ? 1u
               : 0u;
}
GUEST_ROUTINE_AT(0x821B0D38, IsCharacter19Active);

}  // namespace game::flow
