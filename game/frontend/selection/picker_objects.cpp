// The picker objects of the selection screens and the availability tests of
// a character entry.
#include "game/frontend/selection/picker_objects.h"

#include <cstring>

#include "game/fight/tasks/character_setup.h"
#include "game/frontend/selection/selection_records.h"
#include "game/platform/memory.h"
#include "game/doors/progress.h"
#include "game/records/game_state.h"

namespace game::frontend {

void SetPickerFirst(GuestPtr<PickerSlot> object, int32_t value) { object->first = static_cast<int16_t>(value); }
GUEST_ROUTINE(SetPickerFirst);

void SetPickerSecond(GuestPtr<PickerSlot> object, int32_t value) { object->second = static_cast<int16_t>(value); }
GUEST_ROUTINE(SetPickerSecond);

void SetPickerCurrent(GuestPtr<PickerSlot> object, int32_t value) { object->current = static_cast<int16_t>(value); }
GUEST_ROUTINE(SetPickerCurrent);

int32_t GetPickerFirst(GuestPtr<PickerSlot> object) { return object->first; }
GUEST_ROUTINE(GetPickerFirst);

int32_t GetPickerSecond(GuestPtr<PickerSlot> object) { return object->second; }
GUEST_ROUTINE(GetPickerSecond);

int32_t GetPickerCurrent(GuestPtr<PickerSlot> object) { return object->current; }
GUEST_ROUTINE(GetPickerCurrent);

int32_t GetActiveValue(GuestPtr<PickerSlot> slot) { return slot->active != 0 ? int32_t(slot->current) : -1; }
GUEST_ROUTINE(GetActiveValue);

GuestPtr<PickerSlot> DestroyPickerSlot(GuestPtr<PickerSlot> slot, uint32_t flags) {
    slot->vtable = g_pickerImageData.pickerSlotClass;
    // The driven element's own state byte: 12 lets it go.
    if (GuestAddress element = slot->element) Store8(element + 36, 12);
    if ((flags & 1) != 0) CallRegistered<&platform::OperatorDelete>(slot.Address());
    return slot;
}
GUEST_ROUTINE(DestroyPickerSlot);

void InitIndexedPicker(GuestPtr<IndexedPicker> picker) {
    picker->vtable = g_pickerImageData.indexedPickerClass;
    picker->first = 0;
    picker->highest = 0;
    picker->current = 0;
    GuestPtr<frontend::SelectionGlobals> globals = frontend::Selection();
    globals->stageItemTable = 0;
    globals->stageEntryTablePointer = GuestPtr<frontend::StageEntryRow>(GuestAddress{0});
    std::memset(picker->selectable, 0, sizeof picker->selectable);
    std::memset(picker->value, 0, sizeof picker->value);
}
GUEST_ROUTINE(InitIndexedPicker);

void SelectNthSelectable(GuestPtr<IndexedPicker> picker, int32_t n) {
    // Departure: the search counts round entries 0..highest. Unlike the console,
    // which counted without end, an entry past the 20 is never selectable, a
    // negative highest index means entry 0 alone, and a picker with no
    // selectable entry keeps its current index.
    int32_t highest = picker->highest;
    if (highest < 0) highest = 0;
    int32_t count = 0;
    for (int32_t i = 0; i <= highest && i < kPickerEntries; ++i) count += IsPickerEntrySelectable(picker, i);
    if (count == 0) return;
    if (n < 0) n = 0;
    n %= count;  // whole rounds change nothing
    int32_t i = 0;
    for (;;) {
        if (IsPickerEntrySelectable(picker, i) && --n < 0) break;
        i = i + 1 <= highest ? i + 1 : 0;
    }
    picker->current = static_cast<int16_t>(i);
}
GUEST_ROUTINE(SelectNthSelectable);

int32_t GetCurrentEntryValue(GuestPtr<IndexedPicker> picker) {
    int32_t current = picker->current;
    // A current index outside the 20 entries reads no value byte (value 0).
    uint32_t value = current >= 0 && current < kPickerEntries ? uint8_t(picker->value[current]) : 0;
    return static_cast<int32_t>((value << 24) | static_cast<uint32_t>(current));
}
GUEST_ROUTINE(GetCurrentEntryValue);

int32_t IsEntryOffered(int32_t id, int32_t index) {
    int32_t column = flow::GetGameState()->gameMode == flow::kGameModeShowcase ? 3 : 1;
    if (CallRegistered<&fight::IsVariantAvailable>(id, column, int32_t{0}) == 0) return 0;
    return CallRegistered<&progress::GetEntryStatusByIndex>(id, index) != 0 ? 1 : 0;
}
GUEST_ROUTINE(IsEntryOffered);

int32_t IsCharacterOffered(int32_t id) {
    switch (flow::GetGameState()->gameMode) {
        case flow::kGameModeArcade:
        case flow::kGameModeTimeAttack:
        case flow::kGameModeSurvival:
        case flow::kGameModeShowcase:
        case flow::kGameModeChallenger:
        case flow::kGameModeViewer:
        case flow::kGameModeCharacterCode:
            return 0;
        default:
            return CallRegistered<&fight::IsVariantAvailable>(id, int32_t{1}, int32_t{0}) != 0 ? 1 : 0;
    }
}
GUEST_ROUTINE(IsCharacterOffered);

}  // namespace game::frontend
