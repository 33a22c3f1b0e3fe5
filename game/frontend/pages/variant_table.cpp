// The character variant table: per character a slot of 12 variant records,
// their name and information texts and their parameters. Variants 0 and 1
// follow the side bit the caller passes.
#include "game/frontend/pages/variant_table.h"

#include "game/frontend/pages/page_layer.h"
#include "game/records/image_constants.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

constexpr uint32_t kVariantNameBase = 0x0300001A;
constexpr uint32_t kVariantInfoBase = 0x03000119;
constexpr uint32_t kFixedNameBase = 0x03000116;  // characters 30, 31, 32

// The record of a request, or null when the request is invalid: a character
// outside 1..32, no slot, a variant outside 0..11, or a table not bound yet.
// Departure: the console took any slot byte but -1; a slot above 20 named a record past
// the 252 of the variant file, so it makes the request invalid here.
GuestPtr<CharacterVariantRecord> VariantRecord(GuestPtr<CharacterVariantTable> table, int32_t character,
                                               int32_t variant, int32_t* slotOut = nullptr) {
    if (!table || character < 1 || character > 32 || variant < 0 || variant >= kVariantsPerSlot) return nullptr;
    if (table->slots == 0 || table->records == 0) return nullptr;
    const int32_t slot = static_cast<int8_t>(Load8(table->slots.get() + static_cast<uint32_t>(character)));
    if (slot < 0 || slot >= kVariantSlotCount) return nullptr;
    if (slotOut) *slotOut = slot;
    return GuestPtr<CharacterVariantRecord>(table->records.get()) + (slot * kVariantsPerSlot + variant);
}

GuestPtr<CharacterVariantTable> Table() { return GuestPtr<CharacterVariantTable>(kCharacterVariantTableAddress); }

// Variants 0 and 1 follow the side bit.
int32_t SidedVariant(int32_t side, int32_t variant) { return variant < 2 ? (side & 1) : variant; }

int32_t Language() { return flow::GetGameState()->textLanguage; }

void WriteText(GuestPtr<be<uint32_t>> out, GuestAddress text) {
    if (out) *out = text;
}

}  // namespace

void ReadCharacterVariantRecord(GuestPtr<CharacterVariantTable> table, int32_t character, int32_t variant,
                                GuestPtr<CharacterVariantParams> out) {
    if (!out) return;
    CharacterVariantParams& o = *out;
    GuestPtr<CharacterVariantRecord> record = VariantRecord(table, character, variant);
    if (!record) {
        o.variantId = 0;
        const float defaults[10] = {
            1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, g_frontEndImageData.variantDefault40, 1.0f};
        for (int i = 0; i < 10; ++i)
            StoreFloat(out.Address() + offsetof(CharacterVariantParams, params) + 4 * i, defaults[i]);
        o.scaled = 0.0f;
        o.value = 0.0f;
        o.half38 = 0;
        return;
    }
    const CharacterVariantRecord& r = *record;
    o.variantId = r.variantId.get();
    for (int i = 0; i < 10; ++i) o.params[i] = r.params[i].get();
    o.scaled = static_cast<float>(r.scaled) * g_frontEndImageData.variantScale;
    o.value = static_cast<float>(r.value36);
    o.half38 = r.value39;
    o.byte3A = r.byte37;
    o.byte3B = r.byte38;
}
GUEST_ROUTINE_AT(0x82134288, ReadCharacterVariantRecord);

int32_t GetIndexedTextPointer(int32_t character, int32_t side, int32_t variant, GuestPtr<be<uint32_t>> textOut) {
    const int32_t v = SidedVariant(side, variant);
    int32_t slot = 0;
    if (VariantRecord(Table(), character, variant, &slot)) {
        WriteText(textOut,
                  text::LookupText(kVariantNameBase + static_cast<uint32_t>(slot * kVariantsPerSlot + v), Language()));
        return progress::GetMappedSlotStatus(character, v);
    }
    if (character >= 30 && character <= 32) {
        WriteText(textOut, text::LookupText(kFixedNameBase + static_cast<uint32_t>(character - 30), Language()));
        return progress::GetMappedSlotStatus(character, variant);
    }
    WriteText(textOut, image::kNoVariantText);
    return 0;
}
GUEST_ROUTINE_AT(0x821356E0, GetIndexedTextPointer);

uint32_t GetVariantNameTextId(int32_t character, int32_t side, int32_t variant) {
    int32_t slot = 0;
    if (!VariantRecord(Table(), character, variant, &slot)) return 0;
    return kVariantNameBase + static_cast<uint32_t>(slot * kVariantsPerSlot + SidedVariant(side, variant));
}
GUEST_ROUTINE_AT(0x821357D0, GetVariantNameTextId);

int32_t GetVariantInfoText(int32_t character, int32_t side, int32_t variant, GuestPtr<be<uint32_t>> textOut) {
    int32_t slot = 0;
    if (!VariantRecord(Table(), character, variant, &slot)) {
        WriteText(textOut, image::kNoVariantText);
        return 0;
    }
    const int32_t v = SidedVariant(side, variant);
    WriteText(textOut,
              text::LookupText(kVariantInfoBase + static_cast<uint32_t>(slot * kVariantsPerSlot + v), Language()));
    return progress::GetMappedSlotStatus(character, v);
}
GUEST_ROUTINE_AT(0x82135830, GetVariantInfoText);

// Departure: the console read the record with no test at all; an invalid request gives
// 0 here instead of reading past the table.
uint32_t GetVariantWord60(int32_t character, int32_t variant) {
    GuestPtr<CharacterVariantRecord> record = VariantRecord(Table(), character, variant);
    return record ? record->word60.get() : 0;
}
GUEST_ROUTINE_AT(0x821358D8, GetVariantWord60);

int32_t GetIndexedTableEntry(int32_t character, int32_t side, int32_t variant) {
    if (!VariantRecord(Table(), character, variant)) return 0;
    return VariantRecord(Table(), character, SidedVariant(side, variant))->tableEntry;
}
GUEST_ROUTINE_AT(0x82135908, GetIndexedTableEntry);

void GetCharacterVariantParams(int32_t character, int32_t side, int32_t variant, GuestAddress out) {
    ReadCharacterVariantRecord(Table(), character, SidedVariant(side, variant), GuestPtr<CharacterVariantParams>(out));
}
GUEST_ROUTINE_AT(0x82135978, GetCharacterVariantParams);

}  // namespace game::frontend
