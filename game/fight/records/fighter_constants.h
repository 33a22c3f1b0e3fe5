// The constants of the game image the fighter code reads, by what it reads
// them for: each is a role name of one of the image's constants
// (game/records/image_constants.h).
#pragma once

#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::fight {

inline constexpr GuestAddress kOneAddress = image::kOne;                // 1.0
inline constexpr GuestAddress kHalfAddress = image::kHalf;              // 0.5
inline constexpr GuestAddress kBlendUpperBoundAddress = image::kTwo;    // upper bound of a ramped blend
inline constexpr GuestAddress kNoValueFloatAddress = image::kMinusOne;  // default switch time, no action value
inline constexpr GuestAddress kEntryScaleAddress = image::kAt82000958;  // scale of motion entry rates and blends
inline constexpr GuestAddress kHistoryAngleScaleAddress = image::kAt82003D0C;
inline constexpr GuestAddress kSpeedModifierUpAddress = image::kAt82003FB4;
inline constexpr GuestAddress kMinTrackRateAddress = image::kAt820040EC;
inline constexpr GuestAddress kGroundSpeedScaleAddress = image::kAt820040F4;
inline constexpr GuestAddress kWeightThresholdAddress = image::kAt820069F4;
inline constexpr GuestAddress kSpeedModifierDownAddress = image::kAt82006CC8;
inline constexpr GuestAddress kQueuedTurnScaleAddress = image::kAt82075760;

// A float of the game image: a weight below it counts as absent.
inline constexpr GuestAddress kPoseWeightEpsilonAddress = image::kAt820007E4;

}  // namespace game::fight
