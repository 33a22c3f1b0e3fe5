// Named points of a fighter: the world positions from which every
// character-bound effect starts, and the small entries of the same code that
// the motion commands, the sounds and the stage ground call.
#pragma once

#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
struct GroundContactRecord;
}  // namespace game::fight

namespace game::framework::native {
struct Vec4;
}

namespace game::effects {

using framework::Float4;

// ---- tables of the game image -----------------------------------------------------------

// `CharacterPointTable`: one entry per point id 32..44, an offset from a bone
// scaled by one of the fighter's scale values.
struct CharacterPointEntry {
    Float4 offset;            // +0x00
    be<uint32_t> bone;        // +0x10  bone matrix number
    be<uint32_t> scaleIndex;  // +0x14  the scale is the fighter's float at +13280 + 4 x this
    uint8_t pad_18[8];        // +0x18
};
static_assert(offsetof(CharacterPointEntry, bone) == 0x10 && offsetof(CharacterPointEntry, scaleIndex) == 0x14);
static_assert(sizeof(CharacterPointEntry) == 32);

// Indexed by the point id itself (entries 32..44 are the table's).
inline constexpr GuestAddress kCharacterPointTableAddress = 0x82502710;
inline GuestPtr<CharacterPointEntry> CharacterPointFor(int32_t id) {
    return GuestPtr<CharacterPointEntry>(kCharacterPointTableAddress + 32u * static_cast<uint32_t>(id));
}

// `RootFramePointTable`: points 45..49 in the fighter's own frame, one entry
// per fighter index and a spare that holds the default. The stage ground
// rewrites the fighter entries of 45..48 (the extent points).
struct RootFramePointBlock {
    Float4 fighter[2];  // +0x00  per fighter index
    Float4 spare;       // +0x20  the default
};
static_assert(sizeof(RootFramePointBlock) == 48);

inline constexpr int32_t kFirstRootFramePoint = 45;
inline constexpr int32_t kRootFramePointCount = 5;
inline constexpr GuestAddress kRootFramePointTableAddress = 0x82502D30;
inline GuestPtr<RootFramePointBlock> RootFramePointFor(int32_t id) {
    return GuestPtr<RootFramePointBlock>(kRootFramePointTableAddress +
                                         48u * static_cast<uint32_t>(id - kFirstRootFramePoint));
}

// The attachment points: two rows of 33 offsets, the row chosen by the
// attachment, the column by the fighter's selector (+92).
inline constexpr int32_t kAttachmentColumns = 33;
inline constexpr GuestAddress kAttachmentPointTableAddress = 0x82502DF0;
inline GuestPtr<Float4> AttachmentPointFor(uint32_t which, uint32_t column) {
    return GuestPtr<Float4>(kAttachmentPointTableAddress + 16u * (kAttachmentColumns * which + column));
}

inline constexpr GuestAddress kMidpointWeightAddress = image::kHalf;  // 0.5
inline constexpr GuestAddress kPositionalSound23LevelAddress = image::kAt82003F4C;

// Point ids with a meaning of their own.
inline constexpr int32_t kContactMidpoint = 268;  // halfway between bones 21 and 17
inline constexpr int32_t kPointIdLimit = 50;      // ids from here on count as 0

// ---- routines ------------------------------------------------------------------------------

// The world position of the fighter's named point: bones 0..31, bone offsets
// 32..44, root-frame points 45..49, the contact midpoint 268; any other id is
// taken as 0.
void GetFighterPointPosition(GuestPtr<fight::FighterRecord> fighter, int32_t point,
                             GuestPtr<Float4> out);  // 0x8211F870
// The guest address of matrix m of the fighter's current bone bank (32-bit
// arithmetic, as the console computes it).
GuestAddress FighterBankMatrix(GuestPtr<fight::FighterRecord> fighter, uint32_t m);
// The same as a host value, for callers that compute on it at once.
framework::native::Vec4 FighterPointPosition(GuestPtr<fight::FighterRecord> fighter, int32_t point);

// The offset point of attachment matrix 23 (which 0) or 24 (which 1; 31 for
// selector 11).
void GetAttachmentPointPosition(GuestPtr<fight::FighterRecord> fighter, GuestPtr<Float4> out,
                                int32_t which);  // 0x82120D68
// The surface kind under the fighter's root while the ground is active, else 0.
int32_t GetPlayerGroundState(GuestPtr<fight::GroundContactRecord> stage,
                             GuestPtr<fight::FighterRecord> fighter);  // 0x8211F810
// A motion-command handler that evaluates point 5 and changes nothing.
void ProbeFighterPoint(GuestPtr<fight::FighterRecord> fighter, int32_t ignored);  // 0x82120CE0
// Plays positional sound 23 at the fighter.
uint32_t PlayPositionalSound23(GuestPtr<fight::FighterRecord> fighter, int32_t variant);  // 0x82120D10

}  // namespace game::effects
