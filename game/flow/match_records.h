// Records and globals of the match: the match configuration, the stages'
// start entries, and the words the scene task and the match start keep.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/flow/scene_records.h"
#include "game/records/game_state.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::flow {

// ---- the match configuration ------------------------------------------------------------

// Signed 16-bit values, each in the high half of a 32-bit word, written by
// the match configuration.
inline constexpr GuestAddress kMatchConfigurationAddress = 0x8257D92C;
struct MatchConfiguration {
    be<int16_t> stage;       // +0x00  the stage selection handed to the stage load
    uint8_t pad_02[2];       // +0x02
    be<int16_t> setup1;      // +0x04  fighter 1's set-up value, at least 1
    uint8_t pad_06[2];       // +0x06
    be<int16_t> variant1;    // +0x08
    uint8_t pad_0A[2];       // +0x0A
    be<int16_t> character1;  // +0x0C
    uint8_t pad_0E[2];       // +0x0E
    be<int16_t> setup0;      // +0x10  fighter 0's set-up value, at least 1
    uint8_t pad_12[2];       // +0x12
    be<int16_t> variant0;    // +0x14
    uint8_t pad_16[2];       // +0x16
    be<int16_t> character0;  // +0x18
    uint8_t pad_1A[2];       // +0x1A
};
static_assert(offsetof(MatchConfiguration, setup1) == 0x04 && offsetof(MatchConfiguration, variant1) == 0x08);
static_assert(offsetof(MatchConfiguration, character1) == 0x0C && offsetof(MatchConfiguration, setup0) == 0x10);
static_assert(offsetof(MatchConfiguration, variant0) == 0x14 && offsetof(MatchConfiguration, character0) == 0x18);
static_assert(sizeof(MatchConfiguration) == 0x1C);
inline GuestPtr<MatchConfiguration> GetMatchConfiguration() {
    return GuestPtr<MatchConfiguration>(kMatchConfigurationAddress);
}

// ---- the stages' start entries ------------------------------------------------------------

// Game-image table of 20-byte entries, indexed from the stage id and kind.
inline constexpr GuestAddress kStageStartTableAddress = 0x82528E80;
struct StageStartEntry {
    be<float> direction;  // +0x00  base direction of the line through both fighters
    be<float> centreX;    // +0x04
    be<float> centreZ;    // +0x08
    be<float> radiusX;    // +0x0C  the circle's radius when radiusZ is not positive
    be<float> radiusZ;    // +0x10
};
static_assert(offsetof(StageStartEntry, centreX) == 4 && offsetof(StageStartEntry, radiusZ) == 16);
static_assert(sizeof(StageStartEntry) == 20);

// Game-image bytes: one 4-bit orientation code per stage variant 0..7, and
// a ninth for every variant from 8 up.
inline constexpr GuestAddress kStageOrientationTableAddress = 0x8252D4E8;

// ---- words of the scene task ----------------------------------------------------------------

inline constexpr GuestAddress kAttractEndFloatAddress = 0x8259082C;  // 1.0 at the timeline's last step
// Byte +0xD3 of the first fighter's record: non-zero ends an attract demo.
inline constexpr GuestAddress kAttractEndByteAddress = 0x8257E533;
// Game-image floats: the attract timeline's times (game time).
inline constexpr GuestAddress kAttractTimeCpuA = image::kAt82003EA0;
inline constexpr GuestAddress kAttractTimeCpuB = image::kAt8200DECC;
inline constexpr GuestAddress kAttractTimeStage4 = image::kAt8200A3CC;
inline constexpr GuestAddress kAttractTimeEndFloat = image::kAt8200D614;
inline constexpr GuestAddress kAttractTimeFirstFighter = image::kAt82010824;
// The front-end task a scene state keeps (the result menu, the notice, game
// mode 14's flow task), 0 when none.
inline constexpr GuestAddress kSceneMenuTaskAddress = 0x8257D9A0;

// The frames an online peer may keep the lock step waiting before the match
// goes on without it, and the count of such frames in a row (a word of the
// scene flow's data page, after the parent task word).
inline constexpr int32_t kStalledPeerFrameLimit = 600;
inline constexpr GuestAddress kStalledPeerFramesAddress = 0x1BFA0004;
// The frames the match preparation or the transition has waited for the
// peer's ready byte (the next word of the scene flow's data page).
inline constexpr GuestAddress kPeerWaitFramesAddress = 0x1BFA0008;
// 1 once the course's seventh step has shown its character scene, 0 before
// (the next word of the scene flow's data page): the scene's end sends the
// fighters back through the selection with the bout number unchanged, and the
// step's bout then opens and is fought instead of showing the scene again.
// A bout of any other step clears it.
inline constexpr GuestAddress kCharacterSceneShownAddress = 0x1BFA000C;
// 1 once the course's special bout has been set up, 0 before (the next word
// of the scene flow's data page): the special bout is fought as the last
// step again, so its win books the last step's outcome once more, and that
// win then closes the course (the preset entrance, then the finale) instead
// of setting up the special bout again. A bout of a step before the last
// clears it.
inline constexpr GuestAddress kSpecialBoutSetUpAddress = 0x1BFA0010;

// ---- words of the match start ---------------------------------------------------------------

// Game-image float: the music level a fade-out starts from (the character
// scene, the transition loads, the match restart).
inline constexpr GuestAddress kMusicFadeLevelAddress = image::kMinusOne;
// Game-image float: the default starting health of a fighter.
inline constexpr GuestAddress kDefaultStartHealthAddress = image::kAt82007034;

inline constexpr GuestAddress kForcedResultAddress = 0x8257D9B0;    // pending forced result
inline constexpr GuestAddress kPhaseResetWordAddress = 0x8257D9A8;  // 1 after a full match reset
inline constexpr GuestAddress kPhaseResetWordB =
    kModeControlAddress + offsetof(ModeControl, popupDone);  // -1 after a full match reset
inline constexpr GuestAddress kPeerDisplay0Address = 0x8257D9BC, kPeerDisplay1Address = 0x8257D9C0;
inline constexpr GuestAddress kPeerDisplayAddress[2] = {kPeerDisplay0Address, kPeerDisplay1Address};
inline constexpr GuestAddress kSessionStatusByteAddress = 0x8257D9C4;
inline constexpr GuestAddress kOffsetTableBlockWordAddress = 0x8257E0D4;
// Game-image floats of the peer displays' positions.
inline constexpr GuestAddress kPeerDisplayX[2] = {image::kAt820068D0, image::kAt820068A8};
inline constexpr GuestAddress kPeerDisplayY = image::kAt82010824;

}  // namespace game::flow
