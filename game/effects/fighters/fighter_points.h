// Named points of a fighter: the world positions from which every
// character-bound effect starts, and the small entries of the same code that
// the motion commands, the sounds and the stage ground call.
#pragma once

#include <cstdint>

#include "game/doors/effects.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/root_frame_points.h"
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

// The root-frame points 45..49 and the contact midpoint (268):
// game/records/root_frame_points.h, which the stage ground reads too.

// The attachment points: two rows of 33 offsets, the row chosen by the
// attachment, the column by the fighter's selector (+92).
inline constexpr int32_t kAttachmentColumns = 33;
inline constexpr GuestAddress kAttachmentPointTableAddress = 0x82502DF0;
inline GuestPtr<Float4> AttachmentPointFor(uint32_t which, uint32_t column) {
    return GuestPtr<Float4>(kAttachmentPointTableAddress + 16u * (kAttachmentColumns * which + column));
}

inline constexpr GuestAddress kMidpointWeightAddress = image::kHalf;  // 0.5
inline constexpr GuestAddress kPositionalSound23LevelAddress = image::kAt82003F4C;

// Point ids with a meaning of their own (the contact midpoint: root_frame_points.h).
inline constexpr int32_t kPointIdLimit = 50;  // ids from here on count as 0

// ---- routines ------------------------------------------------------------------------------

// FighterBankMatrix, FighterPointPosition, GetFighterPointPosition, GetPlayerGroundState, PlayPositionalSound23,
// ProbeFighterPoint: in the effects door (game/doors/effects.h), which lower rooms call them through.

// The offset point of attachment matrix 23 (which 0) or 24 (which 1; 31 for
// selector 11).
void GetAttachmentPointPosition(GuestPtr<fight::FighterRecord> fighter, GuestPtr<Float4> out,
                                int32_t which);  // 0x82120D68

}  // namespace game::effects
