// The fighter's layer motions: two layers of two looping tracks each, the
// per-frame step that samples them into the side-node layers, and the chain
// of common fighter files whose first file holds their motions.
#pragma once

#include <cstdint>

#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"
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
// The folder words: the layer motions', the second load's, and the one the
// last two loads share.
inline constexpr GuestAddress kLayerMotionFolderWord = 0x82557AE0, kCommonFolderWord = 0x82557AD8,
                              kCommonLoad1FolderWord = 0x82557B40;
// The load records, in chain order.
inline constexpr GuestAddress kCommonLoad3Record = 0x8257D9F4, kCommonLoad1Record = 0x8257DA04,
                              kCommonLoad2Record = 0x8257DA14, kLayerMotionLoadRecord = 0x8257DA24;
// The chain words: the first load's start, then each load's done word, which
// starts the next.
inline constexpr GuestAddress kLayerMotionDoneWord = 0x8257DA34, kCommonLoad2DoneWord = 0x8257DA38,
                              kCommonLoad1DoneWord = 0x8257DA3C, kCommonLoadStartWord = 0x8257DA40;
inline constexpr CommonLoadPlan kCommonLoads[4] = {
    {kLayerMotionFolderWord, 5, 2, kLayerMotionLoadRecord, kCommonLoadStartWord, kLayerMotionDoneWord,
     kLayerMotionBlockWordAddress, image::kLayerMotionFileNameFormat},
    {kCommonLoad1FolderWord, 3, 3, kCommonLoad1Record, kLayerMotionDoneWord, kCommonLoad1DoneWord,
     flow::kCommonDataBlockWordAddress, image::kCommonLoad1NameFormat},
    {kCommonFolderWord, 5, 1, kCommonLoad2Record, kCommonLoad1DoneWord, kCommonLoad2DoneWord,
     kFighterSharedStateAddress + offsetof(FighterSharedState, sharedMotionBlock), image::kCommonLoad2NameFormat},
    {kCommonFolderWord, 5, 0, kCommonLoad3Record, kCommonLoad2DoneWord, 0,
     kFighterSharedStateAddress + offsetof(FighterSharedState, sharedFightData), image::kAt82012348},
};

void StartFighterCommonLoads();   // guest 0x821CCF38; also called StartFighterArchiveLoad
void ReadFighterCommonTablesA();  // guest 0x821C59B0
// Converts the shared motion block's motion banks (entry 0); a block its
// checks refuse leaves -1 in its load's done word, so that it is never used.
void ReadFighterCommonTablesB();  // guest 0x821C5A48

// The motion-bank block the shared motion block holds (its entry 0), or 0 when
// there is no block or its load was refused (the banks failed their
// conversion's checks, or the file did not fit its arena).
GuestAddress SharedMotionBankBlock();

}  // namespace game::fight
