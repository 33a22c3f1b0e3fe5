// Maps from the game's ids to unlock status slots, the status queries, the
// unlock entry descriptors and the unlock texts.
#include "game/progress/slot_maps.h"

#include <cstring>

#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/flow/match/character_tables.h"
#include "game/frontend/pages/character_tables.h"
#include "game/frontend/pages/variant_table.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"

namespace game::progress {

namespace {

int32_t ReadEntrySlotTable(GuestAddress table, int32_t id) {
    if (table == 0) return kNoSlot;
    if (id < 0) id = 0;  // callers pass 0..32; a negative id reads the first entry
    if (id > 33) id = 33;
    return static_cast<int16_t>(Load16(table + 2 * static_cast<uint32_t>(id)));
}

int32_t Language() { return GuestPtr<flow::GameState>(flow::kGameStateAddress)->textLanguage; }

// The aggregate of raw statuses: 2 when any is 2, else 3 when any is 3, else
// the last one.
int32_t Aggregate(int32_t r, int32_t s) {
    if (r == kNew) return kNew;
    if (r == kSeen) return s == kNew ? kNew : kSeen;
    return s;
}

int32_t RawSlot(int32_t slot) { return GetSlotStatus(slot, 1); }

}  // namespace

// ---- special characters --------------------------------------------------------

namespace {
int32_t SpecialCharacterSlot(int32_t code) {
    switch (code) {
        case 6:
            return 0;
        case 2:
            return 1;
        case 15:
            return 2;
        case 24:
            return 3;
        case 20:
            return 4;
        case 30:
            return 5;
        case 31:
            return 6;
        case 32:
            return 7;
        default:
            return kNoSlot;
    }
}

int32_t CharacterEntrySlot(int32_t id) {
    switch (id) {
        case 1:
            return 21;
        case 2:
            return 55;
        case 3:
            return 24;
        case 5:
            return 27;
        case 6:
            return 52;
        case 11:
            return 36;
        case 13:
            return 41;
        case 17:
            return 30;
        case 18:
            return 33;
        case 21:
            return 10;
        case 22:
            return 13;
        case 23:
            return 18;
        default:
            return kNoSlot;
    }
}

int32_t MenuItemSlot(int32_t item) {
    auto n = static_cast<uint8_t>(item);
    return n >= 12 && n <= 16 ? 83 + (n - 12) : kNoSlot;
}

// Departure: the character slot of a code; an absent code has none (the console
// fell on slot 287).
int32_t CharacterCodeSlot(int32_t code) {
    int32_t index = flow::FindCharacterIndexByCode(code);
    return index < 0 ? kNoSlot : kFirstCharacterSlot + index;
}
}  // namespace

void DecodeItemIdToCharacter(int32_t slot, GuestPtr<be<int32_t>> codeOut, GuestPtr<be<int32_t>> itemOut) {
    if (slot < kFirstItemSlot) {
        *codeOut = 0;
        *itemOut = 0;
        return;
    }
    int32_t code = flow::GetCharacterCode((slot - kFirstItemSlot) / 10);
    *codeOut = code == 24 ? 20 : code;
    *itemOut = (slot - kFirstItemSlot) % 10 + 2;
}
GUEST_ROUTINE_AT(0x821DCF00, DecodeItemIdToCharacter);

int32_t MapCharacterItemToSlot(int32_t code, int32_t item) {
    if (code == 19 || code == 24) return kNoSlot;
    if (fight::IsVariantAvailable(1, 1, 0) == 0) return kNoSlot;
    if (item < 2 || item > 11) return kNoSlot;
    int32_t index = flow::FindCharacterIndexByCode(code);
    if (index < 0) return kNoSlot;  // Departure: the console went on with -1 (slots 78..87)
    if (code == 20) index -= 1;
    int32_t slot = 86 + 10 * index + item;
    return slot >= kFirstItemSlot && slot <= kLastItemSlot ? slot : kNoSlot;
}
GUEST_ROUTINE(MapCharacterItemToSlot);

int32_t GetMappedSlotStatus(int32_t code, int32_t item) { return GetSlotStatus(MapCharacterItemToSlot(code, item), 0); }
GUEST_ROUTINE_AT(0x821DCF68, GetMappedSlotStatus);

int32_t GetCharacterUnlockStatus(int32_t code) { return GetSlotStatus(SpecialCharacterSlot(code), 0); }
GUEST_ROUTINE_AT(0x821DCFB8, GetCharacterUnlockStatus);

void SetCharacterUnlockStatus(int32_t code, int32_t value) { SetSlotStatus(SpecialCharacterSlot(code), value); }
GUEST_ROUTINE_AT(0x821DDFB0, SetCharacterUnlockStatus);

int32_t MapEntryIndexToSlot(int32_t id, int32_t index) { return index == 2 ? CharacterEntrySlot(id) : kNoSlot; }
GUEST_ROUTINE(MapEntryIndexToSlot);

int32_t GetEntryStatusByIndex(int32_t id, int32_t index) {
    if (index >= fight::ReadCharacterTableEntry(id)) return kLocked;
    return GetSlotStatus(MapEntryIndexToSlot(id, index), 0);
}
GUEST_ROUTINE_AT(0x821DD110, GetEntryStatusByIndex);

void SetEntryStatusByIndex(int32_t id, int32_t index, int32_t value) {
    if (index >= fight::ReadCharacterTableEntry(id)) return;
    SetSlotStatus(MapEntryIndexToSlot(id, index), value);
}
GUEST_ROUTINE_AT(0x821DE040, SetEntryStatusByIndex);

int32_t GetCharacterEntryStatusA(int32_t id) {
    if (fight::IsVariantAvailable(id, 3, 0) == 0) return kLocked;
    return GetSlotStatus(ReadEntrySlotTable(g_unlockImageData.entrySlotTableA, id), 0);
}
GUEST_ROUTINE_AT(0x821DD198, GetCharacterEntryStatusA);

int32_t GetCharacterEntryStatusB(int32_t id) {
    return GetSlotStatus(ReadEntrySlotTable(g_unlockImageData.entrySlotTableB, id), 0);
}
GUEST_ROUTINE(GetCharacterEntryStatusB);

void SetCharacterEntryStatusA(int32_t id, int32_t value) {
    SetSlotStatus(ReadEntrySlotTable(g_unlockImageData.entrySlotTableA, id), value);
}
GUEST_ROUTINE_AT(0x821DE080, SetCharacterEntryStatusA);

void SetCharacterEntryStatusB(int32_t id, int32_t value) {
    SetSlotStatus(ReadEntrySlotTable(g_unlockImageData.entrySlotTableB, id), value);
}
GUEST_ROUTINE_AT(0x821DE0A0, SetCharacterEntryStatusB);

int32_t GetCharacterCodeStatus(int32_t code) { return GetSlotStatus(CharacterCodeSlot(code), 0); }
GUEST_ROUTINE(GetCharacterCodeStatus);

void SetCharacterCodeStatus(int32_t code, int32_t value) { SetSlotStatus(CharacterCodeSlot(code), value); }
GUEST_ROUTINE(SetCharacterCodeStatus);

int32_t GetMenuItemStatus(int32_t item) { return GetSlotStatus(MenuItemSlot(item), 0); }
GUEST_ROUTINE(GetMenuItemStatus);

void SetMenuItemStatus(int32_t item, int32_t value) { SetSlotStatus(MenuItemSlot(item), value); }
GUEST_ROUTINE(SetMenuItemStatus);

int32_t MapOptionToSlot(int32_t id, int32_t subOption, int32_t extra, int32_t special) {
    if (special == 11) return 80;
    if (special == 30) return 73;
    if (special == 31) return 77;
    if (special != 0) return kNoSlot;
    switch (id) {
        case 1:
            return extra ? 62 : kNoSlot;
        case 2:
            if (extra && subOption >= 4 && subOption <= 6) return 64 + (subOption - 4);
            return kNoSlot;
        case 3:
            return extra ? 63 : kNoSlot;
        case 4:
            return extra ? 70 : kNoSlot;
        case 5:
            return extra ? 71 : kNoSlot;
        case 6:
            return subOption >= 8 && subOption <= 10 ? 67 + (subOption - 8) : kNoSlot;
        case 7:
            return extra ? 72 : kNoSlot;
        case 10:
            return 76;
        default:
            return kNoSlot;
    }
}
GUEST_ROUTINE(MapOptionToSlot);

int32_t AggregateSlotRange(int32_t first, int32_t last) {
    int32_t r = 0;
    for (int32_t s = first; s <= last; ++s) r = Aggregate(r, RawSlot(s));
    return r;
}
GUEST_ROUTINE(AggregateSlotRange);

int32_t AggregateEntryKind(int32_t kind) {
    int32_t r = 0;
    for (int32_t s = 0; s < kStatusSlotCount; ++s) {
        if (GetUnlockEntry(s)->kind == kind) r = Aggregate(r, RawSlot(s));
    }
    return r;
}
GUEST_ROUTINE(AggregateEntryKind);

int32_t GetCharacterStatusByKind(int32_t id, int32_t subOption, int32_t extra, int32_t special) {
    if (id == 2 && extra && subOption == 0) return AggregateSlotRange(64, 66);
    if (id == 6 && extra && subOption == 0) return AggregateSlotRange(67, 69);
    if (id == 9) return AggregateEntryKind(2);
    if (id == 15) return AggregateEntryKind(3);
    return RawSlot(MapOptionToSlot(id, subOption, extra, special));
}
GUEST_ROUTINE_AT(0x821DD680, GetCharacterStatusByKind);

// ---- entry descriptors and texts ------------------------------------------------

GuestPtr<UnlockEntry> GetUnlockEntry(int32_t slot) {
    if (slot >= 0 && slot < kEntrySlotCount) {
        return GuestPtr<UnlockEntry>(kUnlockEntryTableAddress + 8 * static_cast<uint32_t>(slot));
    }
    auto table = StatusTable();
    if (slot < kFirstCharacterSlot) {
        // Departure: below 0 the console read before the table; it answers the scratch
        // entry as an item of no character here.
        GuestStackFrame frame(8);
        auto code = frame.Alloc<be<int32_t>>();
        auto item = frame.Alloc<be<int32_t>>();
        DecodeItemIdToCharacter(slot, code, item);
        table->scratchEntry.kind = 8;
        table->scratchEntry.textId = static_cast<int32_t>(frontend::GetVariantNameTextId(*code, 0, *item));
        return GuestPtr<UnlockEntry>(kUnlockStatusTableAddress + offsetof(UnlockStatusTable, scratchEntry));
    }
    int32_t code = flow::GetCharacterCode(slot - kFirstCharacterSlot);
    table->scratchEntry.kind = 9;
    table->scratchEntry.textId = -1;
    GuestAddress nameBuffer = kUnlockStatusTableAddress + offsetof(UnlockStatusTable, nameBuffer);
    // Departure: the format is game data: the bounded formatter keeps the name inside
    // its 64 bytes.
    if (g_unlockImageData.characterNameFormat != 0) {
        crt::sprintf(nameBuffer, sizeof(table->nameBuffer), g_unlockImageData.characterNameFormat,
                     flow::GetCharacterInfoWord(code));
    } else {
        Store8(nameBuffer, 0);
    }
    text::SetSpecialText(nameBuffer);
    return GuestPtr<UnlockEntry>(kUnlockStatusTableAddress + offsetof(UnlockStatusTable, scratchEntry));
}
GUEST_ROUTINE_AT(0x821DD490, GetUnlockEntry);

GuestAddress LookupEntryText(GuestPtr<UnlockEntry> entry) {
    return text::LookupText(static_cast<uint32_t>(static_cast<int32_t>(entry->textId)), Language());
}
GUEST_ROUTINE_AT(0x821DD548, LookupEntryText);

namespace {
uint32_t MessageFormatId(int32_t kind, int32_t mode) {
    static constexpr uint32_t kModeOne[8] = {0x05000053, 0x05000050, 0x05000053, 0x05000051,
                                             0x05000053, 0x05000053, 0x05000053, 0x05000053};
    static constexpr uint32_t kModeThree[7] = {0x05000034, 0x05000036, 0x05000035, 0x05000037,
                                               0x0500003B, 0x05000039, 0x0500003A};
    static constexpr uint32_t kOther[8] = {0x0500003C, 0x0500003E, 0x0500003D, 0x0500003F,
                                           0x05000042, 0x05000040, 0x05000041, 0x05000043};
    if (mode == 1) return kModeOne[kind - 1];
    if (mode == 3) return kModeThree[kind - 1];
    return kOther[kind - 1];
}

// Departure: formats a game-data text into the message buffer: only the %s conversions
// take an argument (the names given), every other conversion is printed as
// text, and the result is cut to the buffer.
void FormatMessage(GuestAddress buffer, uint32_t size, GuestAddress format, GuestAddress first, GuestAddress second) {
    char out[256];
    uint32_t n = 0;
    int used = 0;
    GuestAddress names[2] = {first, second};
    auto put = [&](char c) {
        if (n + 1 < size && n + 1 < sizeof out) out[n++] = c;
    };
    for (uint32_t i = 0; i < crt::kMaxGuestFormatLength; ++i) {
        char c = static_cast<char>(Load8(format + i));
        if (c == 0) break;
        if (c == '%' && static_cast<char>(Load8(format + i + 1)) == 's') {
            GuestAddress name = used < 2 ? names[used] : 0;
            ++used;
            for (uint32_t k = 0; name != 0 && k < size; ++k) {
                char t = static_cast<char>(Load8(name + k));
                if (t == 0) break;
                put(t);
            }
            ++i;
            continue;
        }
        if (c == '%' && static_cast<char>(Load8(format + i + 1)) == '%') ++i;
        put(c);
    }
    out[n] = 0;
    std::memcpy(HostPtr(buffer), out, n + 1);
}
}  // namespace

GuestAddress FormatUnlockMessage(int32_t slot, GuestPtr<UnlockEntry> entry, int32_t mode) {
    GuestAddress message = kUnlockStatusTableAddress + offsetof(UnlockStatusTable, messageBuffer);
    constexpr uint32_t kMessageSize = sizeof(UnlockStatusTable::messageBuffer);
    int32_t language = Language();
    GuestAddress name = text::LookupText(static_cast<uint32_t>(static_cast<int32_t>(entry->textId)), language);
    int32_t kind = entry->kind;
    if (kind < 1 || kind > 8) return message;
    if (kind == 8 && mode == 3) {
        Store8(message, 0);
        return message;
    }
    GuestAddress format = text::LookupText(MessageFormatId(kind, mode), language);
    if (kind < 8) {
        FormatMessage(message, kMessageSize, format, name, 0);
        return message;
    }
    GuestStackFrame frame(8);
    auto code = frame.Alloc<be<int32_t>>();
    auto item = frame.Alloc<be<int32_t>>();
    DecodeItemIdToCharacter(slot, code, item);
    GuestAddress itemName = text::LookupText(frontend::GetVariantNameTextId(*code, 0, *item), language);
    if (mode == 1) {
        FormatMessage(message, kMessageSize, format, itemName, 0);
    } else {
        GuestAddress characterName = text::LookupText(0x0500009Cu + static_cast<uint32_t>(int32_t{*code}), language);
        FormatMessage(message, kMessageSize, format, itemName, characterName);
    }
    return message;
}
GUEST_ROUTINE(FormatUnlockMessage);

}  // namespace game::progress
