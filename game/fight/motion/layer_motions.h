// The fighter's layer motions: two layers of two looping tracks each, the
// per-frame step that samples them into the side-node layers, and the chain
// of common fighter files whose first file holds their motions.
#pragma once

#include <cstdint>

#include "game/input/pad_state.h"
#include "game/platform/image_constants.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// The word that holds the common motion block (entry 0: the layer motions).
inline constexpr GuestAddress kLayerMotionBlockWordAddress = 0x8257DB14;
// Game-image data of the layer motions.
inline constexpr GuestAddress kLayerMotionTableAddress = 0x8252BBF8;  // s16 [style character][36 ids][2 layers]
inline constexpr int32_t kLayerMotionIdCount = 36;
inline constexpr GuestAddress kFrameStepAddress =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, frameStepFactor);
inline constexpr GuestAddress kLayerWeightScaleAddress = image::kAt82004130;

// Starts motion id `id` (0..35; -1 clears) on track `track` (0, 1) of layer
// `layer` (0, 1); any other layer, track or id is refused.
void SetFighterLayerMotion(GuestPtr<FighterRecord> f, int32_t layer, int32_t track, int32_t id,
                           float weight);                   // guest 0x821C85A8
void ResetFighterLayerMotions(GuestPtr<FighterRecord> f);   // guest 0x821CAE60
void ResetBothFightersLayerMotions();                       // guest 0x821CAF38
void UpdateFighterLayerMotions(GuestPtr<FighterRecord> f);  // guest 0x821C86B8

// ---- the common fighter files ---------------------------------------------------------------

// The chain words (0 not yet), the load records and the block words of the
// four loads, in chain order.
struct CommonLoadPlan {
    GuestAddress folderWord;  // a folder number and the extra word after it
    int32_t group;
    int32_t file;
    GuestAddress resultRecord;
    GuestAddress startWord;
    GuestAddress doneWord;  // 0: none
    GuestAddress blockWord;
    GuestAddress nameFormat;
};
inline constexpr CommonLoadPlan kCommonLoads[4] = {
    {0x82557AE0, 5, 2, 0x8257DA24, 0x8257DA40, 0x8257DA34, kLayerMotionBlockWordAddress, 0x820130C0},
    {0x82557B40, 3, 3, 0x8257DA04, 0x8257DA34, 0x8257DA3C, 0x8257D9F0, 0x820130B4},
    {0x82557AD8, 5, 1, 0x8257DA14, 0x8257DA3C, 0x8257DA38, 0x8257DA94, 0x820130A4},
    {0x82557AD8, 5, 0, 0x8257D9F4, 0x8257DA38, 0, 0x8257DB10, 0x82012348},
};

void StartFighterCommonLoads();   // guest 0x821CCF38; also called StartFighterArchiveLoad
void ReadFighterCommonTablesA();  // guest 0x821C59B0
void ReadFighterCommonTablesB();  // guest 0x821C5A48

}  // namespace game::fight
