// Random source objects: polymorphic generators in guest memory reached
// through their class table (slot 3 gives the next raw 32-bit value). The
// record is the platform's Mersenne-Twister generator (one implementation).
#pragma once

#include <cstdint>

#include "game/platform/mersenne_twister.h"
#include "guest/kit.h"

namespace game::framework {
struct Float4;
}

namespace game::effects {

// The record of every random source: the generator's class word, state and
// position.
using RandomSource = platform::MersenneTwister;

inline constexpr uint32_t kRandomSourceDeleteSlot = 0;
inline constexpr uint32_t kRandomSourceIntRangeSlot = 2;
inline constexpr uint32_t kRandomSourceNextValueSlot = 3;
inline constexpr uint32_t kRandomSourceNextFloatOfSlot = 4;
inline constexpr uint32_t kRandomSourceNextFloatSlot = 5;
inline constexpr uint32_t kRandomSourceSize = 2504;
// Double of the game image that turns a raw 32-bit draw into a unit float.
inline constexpr GuestAddress kRandomUnitScale = 0x8200EEB8;
// Class table of the derived random source the net match owns (slot 0
// DestroyRandomSource, 1 seed, 2 RandomSourceIntInRange, 3 next value).
inline constexpr GuestAddress kNetRandomSourceClass = 0x8200EEC0;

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
// low + (raw value mod (high - low)), the remainder unsigned; a range of 0
// is outside the contract (guest 0x82181210).
int32_t RandomSourceIntInRange(GuestAddress source, int32_t low, int32_t high);
// Writes the derived class's table (kNetRandomSourceClass) and returns it.
GuestAddress NetRandomSourceClass();

// Constructs the net match's base part (also called InitNetMatchBase; its
// record is online::NetMatch, also called PeerLinkPair): class table,
// endpoint, a new unseeded random source, the settings; returns the object
// (guest 0x821814C0).
GuestAddress ConstructPeerLinkPair(GuestAddress object, GuestAddress endpoint, uint32_t rate);

}  // namespace game::effects
