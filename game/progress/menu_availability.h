// The menus' availability tests: routines without arguments that the menu
// tables of the image name by address; each answers an unlock state.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::progress {

int32_t OptionOneAvailable();
int32_t OptionThreeAvailable();
int32_t OptionTwoSubFourAvailable();
int32_t OptionTwoSubFiveAvailable();
int32_t OptionTwoSubSixAvailable();
int32_t OptionTwoNewFirst();
int32_t OptionTwoSeenFirst();
int32_t OptionSixSubEightAvailable();
int32_t OptionSixSubNineAvailable();
int32_t OptionSixSubTenAvailable();
int32_t OptionSixNewFirst();
int32_t OptionSixSeenFirst();
int32_t OptionFourAvailable();
int32_t OptionFiveAvailable();
int32_t OptionSevenAvailable();
int32_t AnyOptionSeenFirst();
int32_t SlotSeventyThreeAvailable();
int32_t SlotSeventyFourAvailable();
int32_t SlotSeventyFiveAvailable();
int32_t SlotsSeventyThreeToFiveNewFirst();
int32_t SlotsSeventyThreeToFiveSeenFirst();
int32_t SlotSeventySixAvailable();
int32_t KindTwoAvailable();
int32_t CharacterEntriesASeenFirst();
int32_t KindThreeAvailable();
int32_t CharacterEntriesBSeenFirst();
int32_t SlotSeventySevenAvailable();
int32_t KindNineAvailable();
int32_t CharacterSlotsSeenFirst();
int32_t SlotSeventyEightAvailable();
int32_t SlotSeventyNineAvailable();
int32_t SlotEightyAvailable();
int32_t SlotEightyOneAvailable();
int32_t SlotEightyTwoAvailable();
int32_t CharactersAndSlotsNewFirst();
int32_t CharactersAndSlotsSeenFirst();
int32_t SlotGroupsSeenFirst();
int32_t AvailableUnlessNamedRecord();
int32_t AvailableForNamedRecord();

}  // namespace game::progress
