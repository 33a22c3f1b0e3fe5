// The menus' availability tests. The menu tables name them only by address,
// and those addresses are not known: each is registered with a placeholder.
#include "game/progress/menu_availability.h"

#include <initializer_list>

#include "game/fight/tasks/character_setup.h"
#include "game/frontend/pages/character_tables.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"

namespace game::progress {

namespace {

using Test = int32_t (*)();

int32_t Option(int32_t id, int32_t sub) { return GetCharacterStatusByKind(id, sub, 1, 0); }
int32_t Slot(int32_t slot) { return GetSlotStatus(slot, 0); }

// New-first: 2 as soon as an answer is 2; else 3 when any was 3; else the first.
int32_t NewFirst(std::initializer_list<Test> tests) {
    int32_t first = 0;
    bool any = false, seen = false;
    for (Test t : tests) {
        int32_t a = t();
        if (!any) first = a, any = true;
        if (a == kNew) return kNew;
        if (a == kSeen) seen = true;
    }
    return seen ? kSeen : first;
}

// Seen-first: 3 as soon as an answer is 3; else 2 when any was 2; else the first.
int32_t SeenFirst(std::initializer_list<Test> tests) {
    int32_t first = 0;
    bool any = false, isNew = false;
    for (Test t : tests) {
        int32_t a = t();
        if (!any) first = a, any = true;
        if (a == kSeen) return kSeen;
        if (a == kNew) isNew = true;
    }
    return isNew ? kNew : first;
}

// Over character ids 1..32 (those passing `filter` when it is given): 3 at the
// first 3, else 2 when any was 2, else 0.
int32_t CharacterLoop(int32_t (*answer)(int32_t), bool filtered) {
    bool isNew = false;
    for (int32_t id = 1; id <= 32; ++id) {
        if (filtered && fight::IsVariantAvailable(id, 1, 0) == 0) continue;
        int32_t a = answer(id);
        if (a == kSeen) return kSeen;
        if (a == kNew) isNew = true;
    }
    return isNew ? kNew : kLocked;
}

}  // namespace

int32_t OptionOneAvailable() { return Option(1, 0); }
GUEST_ROUTINE(OptionOneAvailable);
int32_t OptionThreeAvailable() { return Option(3, 0); }
GUEST_ROUTINE(OptionThreeAvailable);
int32_t OptionTwoSubFourAvailable() { return Option(2, 4); }
GUEST_ROUTINE(OptionTwoSubFourAvailable);
int32_t OptionTwoSubFiveAvailable() { return Option(2, 5); }
GUEST_ROUTINE(OptionTwoSubFiveAvailable);
int32_t OptionTwoSubSixAvailable() { return Option(2, 6); }
GUEST_ROUTINE(OptionTwoSubSixAvailable);
int32_t OptionTwoNewFirst() {
    return NewFirst({OptionTwoSubFourAvailable, OptionTwoSubFiveAvailable, OptionTwoSubSixAvailable});
}
GUEST_ROUTINE(OptionTwoNewFirst);
int32_t OptionTwoSeenFirst() {
    return SeenFirst({OptionTwoSubFourAvailable, OptionTwoSubFiveAvailable, OptionTwoSubSixAvailable});
}
GUEST_ROUTINE(OptionTwoSeenFirst);
int32_t OptionSixSubEightAvailable() { return Option(6, 8); }
GUEST_ROUTINE(OptionSixSubEightAvailable);
int32_t OptionSixSubNineAvailable() { return Option(6, 9); }
GUEST_ROUTINE(OptionSixSubNineAvailable);
int32_t OptionSixSubTenAvailable() { return Option(6, 10); }
GUEST_ROUTINE(OptionSixSubTenAvailable);
int32_t OptionSixNewFirst() {
    return NewFirst({OptionSixSubEightAvailable, OptionSixSubNineAvailable, OptionSixSubTenAvailable});
}
GUEST_ROUTINE(OptionSixNewFirst);
int32_t OptionSixSeenFirst() {
    return SeenFirst({OptionSixSubEightAvailable, OptionSixSubNineAvailable, OptionSixSubTenAvailable});
}
GUEST_ROUTINE(OptionSixSeenFirst);
int32_t OptionFourAvailable() { return Option(4, 0); }
GUEST_ROUTINE(OptionFourAvailable);
int32_t OptionFiveAvailable() { return Option(5, 0); }
GUEST_ROUTINE(OptionFiveAvailable);
int32_t OptionSevenAvailable() { return Option(7, 0); }
GUEST_ROUTINE(OptionSevenAvailable);
int32_t AnyOptionSeenFirst() {
    return SeenFirst({OptionOneAvailable, OptionThreeAvailable, OptionTwoSeenFirst, OptionSixSeenFirst,
                      OptionFourAvailable, OptionFiveAvailable, OptionSevenAvailable});
}
GUEST_ROUTINE(AnyOptionSeenFirst);
int32_t SlotSeventyThreeAvailable() { return Slot(73); }
GUEST_ROUTINE(SlotSeventyThreeAvailable);
int32_t SlotSeventyFourAvailable() { return Slot(74); }
GUEST_ROUTINE(SlotSeventyFourAvailable);
int32_t SlotSeventyFiveAvailable() { return Slot(75); }
GUEST_ROUTINE(SlotSeventyFiveAvailable);
int32_t SlotsSeventyThreeToFiveNewFirst() {
    return NewFirst({SlotSeventyThreeAvailable, SlotSeventyFourAvailable, SlotSeventyFiveAvailable});
}
GUEST_ROUTINE(SlotsSeventyThreeToFiveNewFirst);
int32_t SlotsSeventyThreeToFiveSeenFirst() {
    return SeenFirst({SlotSeventyThreeAvailable, SlotSeventyFourAvailable, SlotSeventyFiveAvailable});
}
GUEST_ROUTINE(SlotsSeventyThreeToFiveSeenFirst);
int32_t SlotSeventySixAvailable() { return Slot(76); }
GUEST_ROUTINE(SlotSeventySixAvailable);
int32_t KindTwoAvailable() { return AggregateEntryKind(2); }
GUEST_ROUTINE(KindTwoAvailable);
int32_t CharacterEntriesASeenFirst() { return CharacterLoop(GetCharacterEntryStatusA, false); }
GUEST_ROUTINE(CharacterEntriesASeenFirst);
int32_t KindThreeAvailable() { return AggregateEntryKind(3); }
GUEST_ROUTINE(KindThreeAvailable);
int32_t CharacterEntriesBSeenFirst() { return CharacterLoop(GetCharacterEntryStatusB, true); }
GUEST_ROUTINE(CharacterEntriesBSeenFirst);
int32_t SlotSeventySevenAvailable() { return Slot(77); }
GUEST_ROUTINE(SlotSeventySevenAvailable);
int32_t KindNineAvailable() { return AggregateEntryKind(9); }
GUEST_ROUTINE(KindNineAvailable);
int32_t CharacterSlotsSeenFirst() { return CharacterLoop(GetCharacterCodeStatus, true); }
GUEST_ROUTINE(CharacterSlotsSeenFirst);
int32_t SlotSeventyEightAvailable() { return Slot(78); }
GUEST_ROUTINE(SlotSeventyEightAvailable);
int32_t SlotSeventyNineAvailable() { return Slot(79); }
GUEST_ROUTINE(SlotSeventyNineAvailable);
int32_t SlotEightyAvailable() { return Slot(80); }
GUEST_ROUTINE(SlotEightyAvailable);
int32_t SlotEightyOneAvailable() { return Slot(81); }
GUEST_ROUTINE(SlotEightyOneAvailable);
int32_t SlotEightyTwoAvailable() { return Slot(82); }
GUEST_ROUTINE(SlotEightyTwoAvailable);
int32_t CharactersAndSlotsNewFirst() {
    return NewFirst({KindNineAvailable, SlotSeventyEightAvailable, SlotSeventyNineAvailable, SlotEightyAvailable,
                     SlotEightyOneAvailable, SlotEightyTwoAvailable});
}
GUEST_ROUTINE(CharactersAndSlotsNewFirst);
int32_t CharactersAndSlotsSeenFirst() {
    return SeenFirst({CharacterSlotsSeenFirst, SlotSeventyEightAvailable, SlotSeventyNineAvailable, SlotEightyAvailable,
                      SlotEightyOneAvailable, SlotEightyTwoAvailable});
}
GUEST_ROUTINE(CharactersAndSlotsSeenFirst);
int32_t SlotGroupsSeenFirst() {
    return SeenFirst({SlotsSeventyThreeToFiveSeenFirst, SlotSeventySixAvailable, CharacterEntriesASeenFirst,
                      CharacterEntriesBSeenFirst, SlotSeventySevenAvailable, CharactersAndSlotsSeenFirst});
}
GUEST_ROUTINE(SlotGroupsSeenFirst);
int32_t AvailableUnlessNamedRecord() { return CallRegistered<&frontend::IsSettingsTagSet>() == 0 ? kSeen : kLocked; }
GUEST_ROUTINE(AvailableUnlessNamedRecord);
int32_t AvailableForNamedRecord() { return CallRegistered<&frontend::IsSettingsTagSet>() != 0 ? kSeen : kLocked; }
GUEST_ROUTINE(AvailableForNamedRecord);

}  // namespace game::progress
