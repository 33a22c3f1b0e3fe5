#include "game/fight/records/character_info.h"

#include "game/flow/modes/mode_control.h"
#include "game/framework/offset_table.h"
#include "game/frontend/pages/character_tables.h"
#include "game/frontend/pages/variant_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::fight {

namespace {

constexpr int32_t kFirstCharacter = 1;
constexpr int32_t kLastCharacter = 32;
constexpr uint32_t kColourEntryTable = 9;

int32_t BaseNumber(int32_t id) { return static_cast<int16_t>(Load16(kCharacterBaseNumberTableAddress + 2 * id)); }

int32_t GameMode() { return flow::GetGameState()->gameMode; }

}  // namespace

int32_t GetCharacterSoundBase(int32_t id, int32_t offset) {
    if (flow::GetGameState()->word15C == 1 && Load8(kCharacterAltVoiceTableAddress + id) != 0 && offset != 33)
        offset += 4;
    return BaseNumber(id) + offset;
}
GUEST_ROUTINE_AT(0x821C2D80, GetCharacterSoundBase);

int32_t GetCharacterFileNumber(int32_t id) {
    if (flow::GetModeControl()->currentMode == kSharedDataFlowMode) return 1;
    if (GameMode() == flow::kGameModeShowcase) return BaseNumber(id) + 29;
    return BaseNumber(id <= 0 ? 1 : id) + 28;
}
GUEST_ROUTINE_AT(0x821C2DC8, GetCharacterFileNumber);

int32_t ToSoundBankNumber(int32_t n) { return n + 7; }
GUEST_ROUTINE_AT(0x821C2E30, ToSoundBankNumber);

GuestPtr<CharacterInfoRecord> GetCharacterInfoRecord(int32_t id) {
    if (id < kFirstCharacter || id > kLastCharacter) return nullptr;
    GuestPtr<CharacterInfoRecord> r(kCharacterInfoTableAddress + sizeof(CharacterInfoRecord) * id);
    return r->present != 0u ? r : nullptr;
}
GUEST_ROUTINE_AT(0x821C4FD0, GetCharacterInfoRecord);

int16_t GetCharacterModeValue(int32_t id, int32_t index) {
    GuestPtr<CharacterInfoRecord> r = GetCharacterInfoRecord(id);
    // Departure: the console read through the missing record; no record answers 0.
    if (!r) return 0;
    int32_t mode = GameMode();
    if (mode == flow::kGameModeShowcase || mode == flow::kGameModeViewer) return r->modeValue9;
    if (index > 3) index = 3;
    return flow::GetGameState()->modeSetB != 0 ? r->modeSetB[index] : r->modeSetA[index];
}
GUEST_ROUTINE_AT(0x821C5010, GetCharacterModeValue);

int32_t GetCharacterPartIndex(int32_t id) {
    switch (id) {
        case 4:
        case 5:
        case 22:
        case 25:
        case 28:
            return 0;
        case 1:
        case 13:
        case 20:
        case 21:
        case 23:
            return 2;
        case 17:
            return 4;
        case 18:
        case 32:
            return 6;
        case 11:
            return 8;
        default:
            return -1;
    }
}
GUEST_ROUTINE_AT(0x821C5098, GetCharacterPartIndex);

void SetFighterColourEntry(GuestPtr<FighterRecord> f) {
    GuestAddress entries = framework::GetOffsetTableEntry(FighterShared()->sharedFightData, kColourEntryTable);
    // The colour entry is the overlay layer's motion bank (fighter +15036).
    f->poseState.overlayLayer.reference.motionBank = framework::GetOffsetTableEntry(entries, f->colourB);
}
GUEST_ROUTINE_AT(0x821C5100, SetFighterColourEntry);

GuestAddress UpdateFighterStateFlags(GuestPtr<FighterRecord> f, int32_t character, int32_t variant) {
    GuestPtr<flow::GameState> state = flow::GetGameState();
    int32_t mode = GameMode();
    if (state->modeSetB == 0 || mode == flow::kGameModeViewer || mode == flow::kGameModeShowcase ||
        (mode == flow::kGameModeSurvival && state->word24 == 9)) {
        character = 1;
        variant = 1;
    }
    GuestAddress block = f.Address() + offsetof(FighterRecord, appearance);
    if (flow::GetModeControlShort60() == 0) return block;
    frontend::GetCharacterVariantParams(character, f->appearanceSelector, variant >= 2 ? variant : 1, block);
    if (f->characterId == 19) {
        f->appearanceFlags = f->appearanceFlags.get() & ~0x180u;
        f->appearance37C = 0.0f;
        f->appearance380 = 0.0f;
        f->appearance39C = 0.0f;
        f->appearance3A0 = 0.0f;
    }
    return block;
}
GUEST_ROUTINE_AT(0x821C5168, UpdateFighterStateFlags);

}  // namespace game::fight
