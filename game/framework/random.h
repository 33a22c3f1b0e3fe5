// The game's six pseudo-random generators: MT19937 (A), TT800 (B), a
// combined multiple recursive generator (C), a three-component combined
// Tausworthe generator, the minimal-standard Lehmer generator and the console
// runtime library's rand. All are seeded once at start-up by one chain from
// one 32-bit seed.
//
// The Mersenne Twister here is the game's own generator with the 2002
// seeding; it is not the platform layer's generator object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/framework_data.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::framework {

inline constexpr int kMtSize = 624;
inline constexpr int32_t kMtUnseeded = 625;
inline constexpr int kTt800Size = 25;

// State words with known guest addresses.
inline constexpr GuestAddress kTausStateAddress = 0x825B28D0;  // s1, s2, s3
inline constexpr GuestAddress kLehmerStateAddress = 0x825B28DC;
// Scale constants of the game image: a 23-bit and a 15-bit integer to [0, 1).
inline constexpr GuestAddress kUnitScale15Address = image::kAt8201523C;

// The generators' other state, whose place in the game image is not known:
// one guest record (as the image holds it) at kRandomStateAddress, in the
// framework's data page. Its starting values are the image's: MtIndex 625,
// the twist tables, and the TT800 index at 0; ResetRandomState writes them
// (the start-up's static initialisers call it, as a test does).
struct RandomState {
    be<uint32_t> mtState[kMtSize];        // +0x000
    be<int32_t> mtIndex;                  // +0x9C0
    be<uint32_t> mtTwistTable[2];         // +0x9C4
    be<uint32_t> tt800State[kTt800Size];  // +0x9CC
    be<int32_t> tt800Index;               // +0xA30
    be<uint32_t> tt800TwistTable[2];      // +0xA34
    be<int32_t> mrgState[6];              // +0xA3C  x0, x1, x2, y0, y1, y2
};
static_assert(sizeof(RandomState) == 0xA54);
static_assert(kRandomStateAddress + sizeof(RandomState) <= kDebugFlagsWord, "stays clear of the next word of the page");
static_assert(offsetof(RandomState, mtIndex) == 0x9C0 && offsetof(RandomState, tt800State) == 0x9CC);
static_assert(offsetof(RandomState, tt800Index) == 0xA30 && offsetof(RandomState, mrgState) == 0xA3C);

inline RandomState& Randoms() { return *GuestPtr<RandomState>(kRandomStateAddress); }
// Puts the generators' state back to its starting values.
void ResetRandomState();

// ---- the console runtime library's rand (per thread) ---------------------------

int32_t CrtRand();
void CrtSrand(uint32_t seed);

// ---- the generators ------------------------------------------------------------

uint32_t MersenneTwisterNext();
void MersenneTwisterSeed(uint32_t seed);
uint32_t Tt800Next();
uint32_t Tt800Seed(uint32_t seed);
uint32_t CombinedMrgNext();
uint32_t TausNext();  // also known as NextCombinedRandom, SeedCombinedRandom
uint32_t LehmerNext();

uint32_t RandomNextA();  // MT19937
uint32_t RandomNextB();  // TT800
uint32_t RandomNextC();  // combined MRG
float RandomFloatA();
float RandomFloatB();
float RandomFloatC();
float RandomFloatTaus();    // also known as CombinedShiftRegisterRandom
float RandomFloatLehmer();  // also known as LehmerRandom
// Draws for the match's look, which runs on every loop frame: the stage's
// lights, ambient field, sprites, particles and gusts, the fighters' effects,
// the HUD's sparks. Offline they are generator A's, as the console drew them.
// Departure: in an online match they are generator B's. Generator A is the
// match's: both sides seed it alike, and the screen wipe that the scene steps
// wait on draws its strips from it. The look runs on the frames the lock step
// holds too, its effects start on the loop frame after the one that spawned
// them, and its gusts come on every fourth loop frame: drawn from A, the side
// that waited a frame more than the other would be draws apart at the same
// frame of the match, and a wipe would end on different frames of the two
// matches. B is each side's own look.
float LookRandomFloat();  // in [0, 1)
uint32_t LookRandomNext();
float RandomFloat15();

uint32_t IsPrime(uint32_t n);
void SeedRandomGenerators(uint32_t seed);

}  // namespace game::framework
