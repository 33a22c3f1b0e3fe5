// Character code tables.
#include "game/flow/match/character_tables.h"

#include "game/fight/tasks/character_setup.h"
#include "game/flow/match/fighter_fields.h"

namespace game::flow {

namespace {

int16_t CodeAt(int32_t index) {
    return static_cast<int16_t>(Load16(kCharacterCodeTableAddress + 2 * static_cast<uint32_t>(index)));
}

}  // namespace

void ClearCharacterChoiceTable() {
    for (int32_t id = 0; id < kCharacterIdCount; ++id)
        Store16(kCharacterChoiceTableAddress + 2 * static_cast<uint32_t>(id), 0xFFFF);
}
GUEST_ROUTINE_AT(0x821B1D80, ClearCharacterChoiceTable);

int32_t GetCharacterChoice(GuestAddress fighter, int32_t character) {
    if (character == -1) character = static_cast<int16_t>(Load16(fighter + kFighterCharacterOffset));
    // Departure: unlike the console, an id outside the table's 33 entries reads no entry
    // and counts as "no choice stored".
    int32_t value = -1;
    if (character >= 0 && character < kCharacterIdCount)
        value = static_cast<int16_t>(Load16(kCharacterChoiceTableAddress + 2 * static_cast<uint32_t>(character)));
    if (value == -1) value = static_cast<int16_t>(Load16(fighter + kFighterChoiceOffset));
    int32_t count = fight::CountEntriesToLastUnlocked(character);
    if (count == 0) return value;
    return RemS32(value, count);
}
GUEST_ROUTINE_AT(0x821B1DA8, GetCharacterChoice);

int16_t GetCharacterCode(int32_t index) {
    if (index > kRosterSize - 1) index = kRosterSize - 1;
    if (index < 0) index = 0;
    return CodeAt(index);
}
GUEST_ROUTINE_AT(0x821B30E0, GetCharacterCode);

int32_t FindCharacterIndexByCode(int32_t character) {
    for (int32_t i = 0; i < kRosterSize; ++i)
        if (CodeAt(i) == character) return i;
    return -1;
}
GUEST_ROUTINE_AT(0x821B3110, FindCharacterIndexByCode);

uint32_t GetCharacterInfoWord(int32_t character) {
    // Departure: no bound, as on the console: callers pass valid ids.
    return Load32(kCharacterInfoWordAddress + kCharacterInfoRecordSize * static_cast<uint32_t>(character));
}
GUEST_ROUTINE_AT(0x821B3150, GetCharacterInfoWord);

}  // namespace game::flow
