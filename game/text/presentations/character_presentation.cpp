// The character presentation.
#include "game/text/presentations/character_presentation.h"

namespace game::text {

uint8_t IsCharacterPresentationSkippable() { return Load8(kCharacterPresentationSkippableAddress); }
GUEST_ROUTINE_AT(0x8210FFD0, IsCharacterPresentationSkippable);

uint8_t IsCharacterPresentationFinished() { return Load8(kCharacterPresentationFinishedAddress); }
GUEST_ROUTINE_AT(0x8210FFC0, IsCharacterPresentationFinished);

}  // namespace game::text
