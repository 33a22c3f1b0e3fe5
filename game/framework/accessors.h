// Small shared routines of the framework: the profiling marker, the angle wrap
// and the direction from two angles, the button-combination test, the side
// of the fighters the camera looks from, the controlling player's input
// record, the fixed scene-kind setters, the alternating scene buffers below
// named arena 14, and the shared counter.
#pragma once

#include <cstdint>

#include "game/framework/framework_data.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::input {
struct PadInputRecord;
}

namespace game::framework {

inline constexpr GuestAddress kSharedCounterAddress = 0x8257D920;
inline constexpr GuestAddress kWrapLowerBoundAddress = image::kAt82003E48;  // float of the game image

float WrapSignedUnit(float x);  // also known as WrapFraction, FoldIntoPeriod, WrapTurnAngle, WrapHalfTurn
void DirectionFromAngles(GuestPtr<be<float>> out, float length, float a, float b);  // also called SetVectorFromAngles
uint32_t TestButtonCombo(GuestPtr<input::PadInputRecord> record, uint32_t mask);
GuestAddress GetPlayerRecordSlot();                     // a PadInputRecord of the pad/time state
GuestAddress GetAlternatingSceneBuffer(int32_t index);  // also known as GetGlobalArenaState
int32_t GetSharedCounter();                             // also known as GetLoadTaskCount
void IncrementSharedCounter();                          // also known as CountLoadTaskStart
void DecrementSharedCounter();                          // also known as CountLoadTaskEnd
// An object's word +24 (a screen element's mode word).
uint32_t GetWordAt24(GuestAddress object);  // guest 0x8245E260

}  // namespace game::framework
