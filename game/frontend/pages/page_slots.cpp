// Page slots, character texts, the selection-code table, the menu music and
// the page layout's float table.
#include "game/frontend/pages/page_slots.h"

#include <cstring>

#include "game/fight/records/character_info.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/pages/character_picks.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_readers.h"
#include "game/frontend/pages/page_layer.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "game/sound/music.h"

namespace game::frontend {

namespace {

// Game-image data of the page slots.
constexpr GuestAddress kInfoTextLineHeight = image::kAt82007E18;
constexpr uint32_t kCharacterInfoTextBase = 0x0B000011;
constexpr int32_t kCodeTableSize = 21;
constexpr GuestAddress kTagText = image::kAt82009DD8;  // five characters
constexpr int32_t kSlotEmpty = -1;
constexpr int32_t kSlotCharacterDependent = -48;

// The layout float table, two rows of five image constants.
constexpr GuestAddress kLayoutConstants[2][5] = {
    {image::kAt82000950, image::kAt82003F84, image::kAt82003F84, image::kAt82003F84, image::kAt82000958},
    {image::kOne, image::kAt82003F68, image::kAt82000934, image::kAt820040F4, image::kHalf},
};

// The selection code's character, 0 for a code that leaves it.
int32_t CharacterOfCode(uint32_t code) {
    switch (code) {
        case 1:
            return 3;
        case 2:
            return 26;
        case 3:
            return 1;
        case 4:
            return 18;
        case 5:
            return 15;
        case 6:
            return 23;
        case 11:
            return 20;
        case 12:
            return 13;
        case 13:
            return 12;
        case 15:
            return 5;
        case 17:
            return 21;
        case 18:
            return 4;
        case 20:
            return 11;
        case 21:
            return 6;
        case 22:
            return 26;
        case 23:
            return 2;
        case 24:
            return 23;
        case 25:
        case 26:
            return 22;
        case 27:
        case 28:
        case 29:
            return 21;
        default:
            return 0;
    }
}

// 1 when the settings block's character has its alternate flag set.
bool CharacterAlternate(GuestAddress settings) {
    if (settings == 0) return false;
    const int32_t id = GuestPtr<FrontEndSettingsBlock>(settings)->characterId;
    GuestPtr<fight::CharacterInfoRecord> info = fight::GetCharacterInfoRecord(id);
    return info && info->alternateFlag == 1;
}

uint32_t PairWord(GuestPtr<be<uint32_t>> settingsWord, GuestAddress pair) {
    const GuestAddress settings = settingsWord ? settingsWord->get() : 0;
    return Load32(pair + (CharacterAlternate(settings) ? 4 : 0));
}

// The progress slot word of the current page, -1 for a slot outside 0..7 or
// a page index other than 0 and 1.
int32_t CurrentSlotValue(const FrontEndState& base, int32_t slot) {
    const int32_t page = base.bookIndex;
    if (slot < 0 || slot > 7 || page < 0 || page >= kLayoutPageCount) return kSlotEmpty;
    if (base.gridSource != 0) return GuestPtr<MapPageRecord>(kMapPageRecordsAddress)[page].progressSlots[slot];
    return GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress)[page].progressSlots[slot];
}

uint32_t SlotLookup(GuestPtr<FrontEndState> base, int32_t slot, GuestAddress table,
                    uint32_t (*characterName)(GuestPtr<be<uint32_t>>)) {
    const int32_t d = CurrentSlotValue(*base, slot);
    if (d == kSlotCharacterDependent) return characterName(GuestPtr<be<uint32_t>>(base.Address()));
    if (d == kSlotEmpty) return 0;
    return Load32(table + 4 * static_cast<uint32_t>(d));
}

}  // namespace

GuestAddress GetCharacterInfoText(int32_t index) {
    text::SetTextLineHeight(LoadFloat(kInfoTextLineHeight));
    const uint32_t a = CharacterAlternate(kSettingsBlockAddress) ? 1 : 0;
    const uint32_t id = kCharacterInfoTextBase + 2 * static_cast<uint32_t>(index) + a;
    return text::LookupText(id, flow::GetGameState()->textLanguage);
}
GUEST_ROUTINE_AT(0x8212FDB0, GetCharacterInfoText);

float GetMenuLayoutConstant(int32_t row, int32_t column) {
    if (column > 4) column = 4;
    // Departure: the console had no lower bound on the column and none on the row: an
    // index outside the table reads the nearest entry instead of the stack.
    if (column < 0) column = 0;
    row = row <= 0 ? 0 : 1;
    return LoadFloat(kLayoutConstants[row][column]);
}
GUEST_ROUTINE_AT(0x821300E0, GetMenuLayoutConstant);

void MapSelectionCodeToCharacter(GuestPtr<be<uint32_t>> settingsWord) {
    if (!settingsWord || *settingsWord == 0) return;
    GuestPtr<FrontEndSettingsBlock> settings(*settingsWord);
    const int32_t character = CharacterOfCode(static_cast<uint16_t>(settings->selectionCode.get()) & 0xFF);
    if (character != 0) settings->characterId = static_cast<int16_t>(character);
}
GUEST_ROUTINE_AT(0x821302A8, MapSelectionCodeToCharacter);

uint32_t CallCrtStringHelper(GuestPtr<be<uint32_t>> recordWord) {
    if (!recordWord || *recordWord == 0) return 0;
    const GuestAddress text = recordWord->get() + 12;
    return std::memcmp(HostPtr(text), HostPtr(kTagText), 5) == 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82130370, CallCrtStringHelper);

uint32_t GetCharacterPageName(GuestPtr<be<uint32_t>> settingsWord) { return PairWord(settingsWord, kPageNamePair); }
GUEST_ROUTINE_AT(0x821303C0, GetCharacterPageName);

uint32_t GetCharacterPageNameB(GuestPtr<be<uint32_t>> settingsWord) { return PairWord(settingsWord, kPageNamePairB); }
GUEST_ROUTINE_AT(0x82130408, GetCharacterPageNameB);

uint32_t PreparePageSlot(GuestPtr<FrontEndState> base, int32_t slot) {
    return SlotLookup(base, slot, kNamedEntryNames, GetCharacterPageName);
}
GUEST_ROUTINE_AT(0x82130450, PreparePageSlot);

uint32_t FrontEndSlotStepA(GuestPtr<FrontEndState> base, int32_t slot) {
    return SlotLookup(base, slot, kSlotTableB, GetCharacterPageNameB);
}
GUEST_ROUTINE_AT(0x821304F8, FrontEndSlotStepA);

void PlayMenuMusic(GuestPtr<FrontEndState> base, int32_t menuState, uint32_t alternate) {
    int32_t track = 21, alternateTrack = 75;
    if (menuState == 0x104) {
        const int32_t item = base->category;
        if (item == 11) track = 16, alternateTrack = 17;
        else if (item >= 14) track = 20, alternateTrack = 74;
    } else if (menuState == 0x105) {
        const int32_t page = base->bookIndex;
        GuestPtr<ListLayoutCell> cell;
        if (page >= 0 && page < kLayoutPageCount)
            cell =
                ListCellAt(GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + page, base->category, base->entry);
        track = alternateTrack = cell && cell->bytes12[0] == 15 ? 44 : 50;
    }
    if (static_cast<int32_t>(base->musicTrack.get()) == track) return;
    sound::PlayMusicTrack(alternate != 0 ? alternateTrack : track, 0, 0, 0);
    base->musicTrack = static_cast<uint32_t>(track);
}
GUEST_ROUTINE_AT(0x82130660, PlayMenuMusic);

uint32_t GetPageCellByte(int32_t listRow, int32_t listColumn, int32_t mapRow, int32_t mapColumn, int32_t k,
                         int32_t page) {
    if (page < 0 || page >= kLayoutPageCount) return 0;
    GuestAddress cell = 0;
    uint32_t offset = 0;
    if (FrontEndStateBlock()->gridSource != 0) {
        GuestPtr<MapPageRecord> record = GuestPtr<MapPageRecord>(kMapPageRecordsAddress) + page;
        cell = MapCellAt(record, record->group, mapRow, mapColumn).Address();
        offset = offsetof(MapLayoutCell, sides);
    } else {
        cell = ListCellAt(GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + page, listRow, listColumn).Address();
        offset = offsetof(ListLayoutCell, sides);
    }
    // Reads stay inside the cell's 32 bytes.
    if (cell == 0 || k < 0 || offset + static_cast<uint32_t>(k) >= sizeof(ListLayoutCell)) return 0;
    return Load8(cell + offset + static_cast<uint32_t>(k));
}
GUEST_ROUTINE_AT(0x82131010, GetPageCellByte);

int32_t FindCodeIndex(int32_t code) {
    for (int32_t i = 0; i < kCodeTableSize; ++i)
        if ((Load16(kCharacterGridTableAddress + 2 * static_cast<uint32_t>(i)) & 0xFF) == static_cast<uint32_t>(code))
            return i;
    return 0;
}
GUEST_ROUTINE_AT(0x82131E08, FindCodeIndex);

}  // namespace game::frontend
