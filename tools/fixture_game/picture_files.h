// The records roll's values in the fixture game that no image address holds
// (the pictures of the attract loop and the endings show the roll over their
// texture sets): a block of the fixture's own stretch of the image
// (picture_files.cpp writes it), which the headless world reads into the
// roll's named place before the game's boot, as it reads the result screens'.
#pragma once

#include <array>
#include <cstdint>

#include "game/frontend/records/records_screens.h"
#include "guest/kit.h"

namespace fixture {

// The block (a page of its own below the result screens' values): the
// letters 'ROLL', then the roll's floats in the order RollFloats lists them.
inline constexpr uint32_t kPictureValuesAddress = 0x82668000;
inline constexpr uint32_t kPictureValuesMagic = 0x524F4C4C;  // "ROLL"
inline constexpr uint32_t kPictureValuesOffset = 4;

inline constexpr size_t kRollFloatCount = 30;
// The roll's floats, in the block's order.
inline std::array<float*, kRollFloatCount> RollFloats(game::frontend::RecordsRollImageData& d) {
    return {&d.sweepRate,        &d.sineFactor,       &d.introKeysA[0][0], &d.introKeysA[0][1], &d.introKeysA[0][2],
            &d.introKeysA[0][3], &d.introKeysA[1][0], &d.introKeysA[1][1], &d.introKeysA[1][2], &d.introKeysA[1][3],
            &d.introKeysB[0][0], &d.introKeysB[0][1], &d.introKeysB[0][2], &d.introKeysB[0][3], &d.introKeysB[1][0],
            &d.introKeysB[1][1], &d.introKeysB[1][2], &d.introKeysB[1][3], &d.introFade,        &d.initialFade,
            &d.spawnLine,        &d.spacingLine,      &d.stopLine2,        &d.stopLine3,        &d.stopLine4,
            &d.secondRowLine,    &d.exitLine,         &d.scrollSpeed,      &d.fadeInStep,       &d.fadeOutLength};
}

// The records roll's host-side values, for the headless world to set before
// the boot runs, from the image's block. False when the image holds none.
inline bool ApplyPictureValues() {
    if (guest::Load32(kPictureValuesAddress) != kPictureValuesMagic) return false;
    game::frontend::RecordsRollImageData d;
    const std::array<float*, kRollFloatCount> fields = RollFloats(d);
    for (size_t i = 0; i < fields.size(); ++i)
        *fields[i] = guest::LoadFloat(kPictureValuesAddress + kPictureValuesOffset + 4 * static_cast<uint32_t>(i));
    game::frontend::g_recordsRollImageData = d;
    return true;
}

}  // namespace fixture
