// Random source objects: polymorphic generators in guest memory reached
// through their class table (slot 3 gives the next raw 32-bit value). The
// record is the platform's Mersenne-Twister generator (one implementation),
// whose class table and the net match's derived one hold these draws.
#pragma once

#include <cstdint>

#include "game/records/image_constants.h"
#include "game/platform/mersenne_twister.h"
#include "guest/kit.h"

namespace game::framework {
struct Float4;
}

namespace game::platform {

// The record of every random source: the generator's class word, state and
// position.
using RandomSource = MersenneTwister;

inline constexpr uint32_t kRandomSourceDeleteSlot = 0;
inline constexpr uint32_t kRandomSourceIntRangeSlot = 2;
inline constexpr uint32_t kRandomSourceNextValueSlot = 3;
inline constexpr uint32_t kRandomSourceNextFloatOfSlot = 4;
inline constexpr uint32_t kRandomSourceNextFloatSlot = 5;
inline constexpr uint32_t kRandomSourceSize = 2504;
// Double of the game image that turns a raw 32-bit draw into a unit float.
// Class table of the derived random source the net match owns (slot 0
// DestroyRandomSource, 1 seed, 2 RandomSourceIntInRange, 3 next value,
// 4 RandomSourceFloatScaled, 5 RandomSourceUnit; its words 6..9, before the
// net match's table at 0x8200EEE8, stay 0).
inline constexpr uint32_t kNetRandomSourceClassWords = 10;

// low + (raw value mod (high - low)), the remainder unsigned, so high itself
// is never drawn and high < low works on the unsigned range; a range of 0 is
// outside the contract (guest 0x82181210; also called RandomSourceIntRange).
int32_t RandomSourceIntInRange(GuestAddress source, int32_t low, int32_t high);
// The raw value (slot 3) taken unsigned, rounded to single precision, times
// the unit scale in double precision, rounded, times scale (guest 0x821811B0;
// also called RandomSourceScaled, the class's NextFloatOf; slot 4).
float RandomSourceFloatScaled(GuestAddress source, float scale);
// out.x, out.y, out.z = three unit draws (slot 5), in that order; out.w is
// left as it is (guest 0x82181270; also called RandomSourceFloat3).
void RandomSourceVector3(GuestAddress source, GuestPtr<framework::Float4> out);
// out.x, y, z, w = the scaled draw (slot 4) of scale.x, y, z, w, four calls
// in that order (guest 0x821813E8; also called RandomSourceScaleFloat4).
void RandomSourceVector4Scaled(GuestAddress source, GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> scale);

// A unit draw: the source's next raw value, taken unsigned, rounded to single
// precision, times the unit scale (in double precision), rounded to single.
float RandomSourceUnit(GuestAddress source);  // also called GeneratorNextFloat
// out.x, out.y, out.z = the source's float draw of in.x, in.y, in.z (slot 4,
// in that order); out.w is left as it is.
void RandomSourceScaleFloat3(GuestAddress source, GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> in);
// out.x, y, z, w = four float draws (slot 5), in that order.
void RandomSourceFloat4(GuestAddress source, GuestPtr<framework::Float4> out);
// Slot 0 of the base class: puts the base class table back; frees the object
// when bit 0 of flags is set. Returns the object.
GuestAddress DestroyRandomSource(GuestAddress source, uint32_t flags);
}  // namespace game::platform
