// The fighter's layer motions and the common fighter files.
#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/layer_motions.h"

#include "game/fight/records/slot_values.h"
#include "game/fight/skeleton/side_nodes.h"
#include "game/fight/tasks/fighter_data_swap.h"
#include "game/flow/modes/memory_modes.h"
#include "game/framework/offset_table.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"
#include "zuk/log.h"

namespace game::fight {

namespace {

GuestPtr<SideNodeRecord> SideNodes(GuestPtr<FighterRecord> f) {
    return GuestPtr<SideNodeRecord>(f.Address() + offsetof(FighterRecord, poseState) +
                                    offsetof(FighterPoseState, side));
}

// The side-node layer a layer track samples into: layer 1's tracks first.
GuestPtr<SideLayer> TrackBlock(GuestPtr<FighterRecord> f, int32_t layer, int32_t track) {
    return GuestPtr<SideLayer>(SideNodes(f).Address() + offsetof(SideNodeRecord, layers) +
                               sizeof(SideLayer) * static_cast<uint32_t>(2 - 2 * layer + track));
}

// The fifteen weights of a layer: layer 0 the second weight block.
GuestAddress LayerWeights(GuestPtr<FighterRecord> f, int32_t layer) {
    return SideNodes(f).Address() +
           (layer == 0 ? offsetof(SideNodeRecord, holdWeightsB) : offsetof(SideNodeRecord, holdWeightsA));
}

}  // namespace

// Departure: unlike the console, which trusts the motion data's
// command words: a layer or track other than 0 and 1, or a motion id outside
// the table's 36 (other than -1), is refused and changes nothing (the console
// indexed the fighter record and the motion table with them); a track whose
// block has no motion bank (the common block never loaded) gets a frame count
// of 0 (the console read its motion record from address 0).
void SetFighterLayerMotion(GuestPtr<FighterRecord> f, int32_t layer, int32_t track, int32_t id, float weight) {
    const int16_t motionId = static_cast<int16_t>(id);
    if (layer < 0 || layer > 1 || track < 0 || track > 1 || motionId < -1 || motionId >= kLayerMotionIdCount) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            ZUK_LOG_WARN("game", "a layer motion command names layer {}, track {}, motion id {}: refused", layer, track,
                         motionId);
        }
        return;
    }
    LayerTrack& t = f->layerMotions[layer].tracks[track];
    t.motionId = motionId;
    if (motionId == -1) {
        t.motion = -1;
        return;
    }
    const int16_t n =
        static_cast<int16_t>(Load16(kLayerMotionTableAddress + 144u * static_cast<uint16_t>(f->colourA) +
                                    4u * static_cast<uint32_t>(motionId) + 2u * static_cast<uint32_t>(layer)));
    t.weight = weight;
    t.clock = 0.0f;
    t.motion = n;
    t.step = LoadFloat(kFrameStepAddress);
    const GuestPtr<SideLayer> block = TrackBlock(f, layer, track);
    t.loopLength = block->reference.motionBank != 0
                       ? static_cast<float>(Load16(GetOffsetTableEntryOrDefault(block.Address(), n)))
                       : 0.0f;
    SideNodes(f)->referenceSet = f->previousBoneMatrices;
    const GuestAddress weights = LayerWeights(f, layer);
    for (int k = 0; k < kSideNodeCount; ++k)
        StoreFloat(weights + 4u * static_cast<uint32_t>(k), LoadFloat(kOneAddress));
}
GUEST_ROUTINE_AT(0x821C85A8, SetFighterLayerMotion);

void ResetFighterLayerMotions(GuestPtr<FighterRecord> f) {
    const GuestAddress motions = framework::GetOffsetTableEntry(Load32(kLayerMotionBlockWordAddress), 0);
    for (int32_t j = 0; j < 2; ++j) {
        f->layerMotions[j].layerNumber = static_cast<int16_t>(j);
        for (int32_t i = 0; i < 2; ++i) {
            f->layerMotions[j].tracks[i].trackNumber = static_cast<int16_t>(i);
            TrackBlock(f, j, i)->reference.motionBank = motions;
        }
        SetFighterLayerMotion(f, j, 0, 0, LoadFloat(kOneAddress));
        SetFighterLayerMotion(f, j, 1, -1, 0.0f);
    }
}
GUEST_ROUTINE_AT(0x821CAE60, ResetFighterLayerMotions);

void ResetBothFightersLayerMotions() {
    ResetFighterLayerMotions(GetFighterRecord(0));
    ResetFighterLayerMotions(GetFighterRecord(1));
}
GUEST_ROUTINE_AT(0x821CAF38, ResetBothFightersLayerMotions);

void UpdateFighterLayerMotions(GuestPtr<FighterRecord> f) {
    for (int32_t j = 0; j < 2; ++j) {
        const GuestAddress weights = LayerWeights(f, j);
        const float x = f->rootMotionEnable < 10 ? 0.0f : LoadFloat(weights) * LoadFloat(kLayerWeightScaleAddress);
        for (int32_t i = 0; i < 2; ++i) {
            LayerTrack& t = f->layerMotions[j].tracks[i];
            if (t.motion == -1) continue;
            float clock = t.clock + t.step;
            if (!(clock < t.loopLength)) clock = clock - t.loopLength;
            t.clock = clock;
            GuestPtr<SideLayer> block = TrackBlock(f, j, i);
            block->reference.motion = t.motion.get();
            block->reference.frame = clock;
            SampleLayerMotion(block.Address(), clock, t.weight);
            for (int k = 0; k < kSideNodeCount; ++k) StoreFloat(weights + 4u * static_cast<uint32_t>(k), x);
        }
    }
    BuildSideNodeMatrices(SideNodes(f), GuestPtr<Matrix44>(f->boneMatrices.get()));
}
GUEST_ROUTINE_AT(0x821C86B8, UpdateFighterLayerMotions);

// ---- the common fighter files ---------------------------------------------------------------

void StartFighterCommonLoads() {
    Store32(kCommonLoads[0].startWord, 1);
    Store32(kCommonLoads[3].startWord, 0);
    Store32(kCommonLoads[1].startWord, 0);
    Store32(kCommonLoads[2].startWord, 0);
    const GuestAddress completions[4] = {GUEST_ADDRESS_OF(ResetBothFightersLayerMotions), 0,
                                         GUEST_ADDRESS_OF(ReadFighterCommonTablesB),
                                         GUEST_ADDRESS_OF(ReadFighterCommonTablesA)};
    for (int k = 0; k < 4; ++k) {
        const CommonLoadPlan& load = kCommonLoads[k];
        flow::StartArchiveLoadTask(static_cast<int32_t>(Load32(load.folderWord)), load.group, load.file,
                                   Load32(load.folderWord + 4), flow::GetNamedArena(6), load.resultRecord,
                                   completions[k], load.startWord, load.doneWord, load.blockWord, load.nameFormat);
    }
}
GUEST_ROUTINE_AT(0x821CCF38, StartFighterCommonLoads);

namespace {

// A refused table leaves the fight data unconverted and logged (the
// converters log the reason); false then.
bool ConvertEntry(GuestAddress (*convert)(GuestAddress, int32_t, GuestAddress), GuestAddress block, int32_t entry) {
    const GuestAddress at = framework::GetOffsetTableEntry(block, entry);
    const int32_t size = static_cast<int32_t>(framework::GetOffsetTableEntrySize(block, entry));
    if (convert(at, size, 0) != 0) return true;
    ZUK_LOG_WARN("io", "Common fighter data: entry {} of block {:08X} refused", entry, block);
    return false;
}

constexpr uint32_t kRefusedLoad = 0xFFFFFFFFu;

}  // namespace

void ReadFighterCommonTablesA() {
    const GuestAddress block = Load32(kCommonLoads[3].blockWord);
    ConvertEntry(&ConvertGroupTable, block, 3);
    ConvertEntry(&ConvertRangeTable, block, 6);
}
GUEST_ROUTINE_AT(0x821C59B0, ReadFighterCommonTablesA);

void ReadFighterCommonTablesB() {
    // Departure: the console used the banks whatever their conversion said;
    // refused, the load reports a failure (the load task keeps the -1) and no
    // fighter is started on them (SharedMotionBankBlock).
    if (!ConvertEntry(&ConvertMotionBankBlock, Load32(kCommonLoads[2].blockWord), 0))
        Store32(kCommonLoads[2].doneWord, kRefusedLoad);
}
GUEST_ROUTINE_AT(0x821C5A48, ReadFighterCommonTablesB);

GuestAddress SharedMotionBankBlock() {
    const GuestAddress block = Load32(kCommonLoads[2].blockWord);
    if (block == 0u || Load32(kCommonLoads[2].doneWord) == kRefusedLoad) return 0;
    return framework::GetOffsetTableEntry(block, 0);
}

}  // namespace game::fight
