#include "game/fight/records/fighter_constants.h"
#include "game/fight/records/fighter_reset.h"

#include "game/doors/effects.h"
#include "game/fight/motion/motion_slot.h"
#include "game/framework/offset_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::fight {

void ClearMotionSlotEvents(GuestPtr<FighterRecord>, GuestPtr<MotionSlot> s) {
    for (int k = 0; k < kMotionEventCount; ++k) s->events[k].frame = -1;
}
GUEST_ROUTINE_AT(0x821BE140, ClearMotionSlotEvents);

void ResetFighterMotionSlots(GuestPtr<MotionSlot> s) {
    s->exitScriptRunning = 0;
    s->startScriptRunning = 0;
    s->mark = -1;
    s->savedQueuedMotion = -1;
    s->queuedMotion = -1;
    s->followUp = -1;
    s->motionId = -1;
    s->clock = 0.0f;
    s->previousClock = 0.0f;
    s->endFrame = 0.0f;
    s->startTime = 0.0f;
    s->latchedClock = 0.0f;
    s->rate = 0.0f;
    s->rateTarget = 0.0f;
    s->rateStep = 0.0f;
    s->approach = 0.0f;
    s->rampTicks = 0.0f;
    s->followUpStart = 0.0f;
    s->followUpAt = 0.0f;
    s->queuedRaw = 0.0f;
    s->chained = 0;
    s->ticks = 0;
    s->savedKeepQueue = 0;
    s->keepQueue = 0;
    s->short18 = 0;
    s->holdFlag = 0;
    s->framesPassed = 0;
    s->restarted = 0;
    s->referenceSlot = 0;
    s->short50 = 0;
    s->queuedSlot = 0;
    if (!s->tracks[0]) return;
    for (int n = 1; n >= 0; --n) {
        GuestPtr<MotionTrack> t = s->tracks[n];
        t->clipId = -1;
        t->ticks = 0;
        t->channelLeft = 0;
        t->rampFrames = 0;
        t->short54 = 0;
        t->short56 = 0;
        t->channelMode = 0;
        t->blend = 0.0f;
        for (uint32_t off = 28; off <= 80; off += 4) StoreFloat(t.Address() + off, 0.0f);
        for (uint32_t off : {88u, 92u, 96u, 104u, 108u, 112u, 120u, 124u, 128u, 140u, 148u, 152u, 156u, 160u})
            StoreFloat(t.Address() + off, 0.0f);
        t->rootOffset[3] = 1.0f;
        t->rootDelta[3] = 1.0f;
        t->group78[3] = 1.0f;
    }
}
GUEST_ROUTINE_AT(0x821BE4F8, ResetFighterMotionSlots);

void InitFighterPartBlock(GuestPtr<FighterRecord> f, GuestAddress block) {
    if (block == 0) return;
    GuestPtr<MotionBankBlock> b(block);
    if (b->banks[0].preparedFlag == 0) {
        effects::ResetScriptVariables();
        for (int k = 0; k < kMotionBankCount; ++k) {
            MotionBank& bank = b->banks[k];
            bank.entries = GuestPtr<MotionEntry>(bank.entries.Address() + block);
            bank.scriptBase = bank.scriptBase + block;
            bank.actions = GuestPtr<ActionRecord>(bank.actions.Address() + block);
            bank.actionEntries = bank.actionEntries + block;
        }
    }
    f->motionBanks = block;
    b->banks[0].preparedFlag = 1;
}
GUEST_ROUTINE_AT(0x821BE7C8, InitFighterPartBlock);

void ClearPendingThrowAttacker() { MotionSwitch()->throwAttacker = nullptr; }
GUEST_ROUTINE_AT(0x821BE890, ClearPendingThrowAttacker);

void ResetMotionSlotHistory(GuestPtr<FighterRecord> f, int32_t slotIndex) {
    GuestPtr<MotionSlot> s = FighterSlot(f, slotIndex);
    s->historyTotal = 0;
    s->historyNext = 0;
    s->history98 = 0;
    for (int n = 0; n < kMotionHistorySize; ++n) {
        s->historyMotion[n] = -1;
        s->historyAngle[n] = 0;
    }
}
GUEST_ROUTINE_AT(0x821BF0F8, ResetMotionSlotHistory);

void InvalidateBoneGroundCache(GuestPtr<FighterRecord> f) {
    for (int n = 0; n < kBoneGroundCacheSize; ++n) f->boneGroundCache[n].valid = 0;
}
GUEST_ROUTINE_AT(0x821BF278, InvalidateBoneGroundCache);

void ResetFighterQuadFloats(GuestPtr<FighterRecord> f) {
    for (int k = 0; k < 4; ++k) FighterClipSource(f, k)->headingA = 0.0f;
}
GUEST_ROUTINE_AT(0x821BF328, ResetFighterQuadFloats);

void InitFighterMotionSlots(GuestPtr<FighterRecord> f) {
    for (int i = 0; i < 2; ++i) {
        GuestPtr<MotionSlot> s = FighterSlot(f, i);
        s->index = static_cast<int16_t>(i);
        GuestPtr<MotionTrack> a = FighterTrack(f, 2 * i), b = FighterTrack(f, 2 * i + 1);
        s->tracks[0] = a;
        a->index = static_cast<int16_t>(2 * i);
        s->tracks[1] = b;
        b->index = static_cast<int16_t>(2 * i + 1);
        ResetFighterMotionSlots(s);
    }
    for (int k = 0; k < 4; ++k) FighterTrack(f, k)->ownerSlot = static_cast<int16_t>(k / 2);
    GuestPtr<MotionTrack> free = FighterTrack(f, 4);
    free->clipId = -1;
    free->ownerSlot = -1;
}
GUEST_ROUTINE_AT(0x821BFBF0, InitFighterMotionSlots);

void FillFighterFloatArray(GuestPtr<FighterPoseState> poseState, float value) {
    if (value < LoadFloat(kPoseWeightEpsilonAddress)) {
        poseState->blendMask = 0;
        return;
    }
    for (be<float>& w : poseState->blendWeights) w = value;
    poseState->blendMask = 0xFFFFFFFFull;
}
GUEST_ROUTINE_AT(0x821C2598, FillFighterFloatArray);

void ClearFighterSoundRequest(GuestPtr<FighterRecord> f) {
    f->soundHandle = 0;
    FighterShared()->soundWords[f->fighterIndex & 1] = 0;
}
GUEST_ROUTINE_AT(0x821C2E90, ClearFighterSoundRequest);

void ClearGameStateShort10() { flow::GetGameState()->matchRunning = 0; }
GUEST_ROUTINE_AT(0x821C3F68, ClearGameStateShort10);

void ResetFighterForRound(GuestPtr<FighterRecord> f, GuestPtr<FighterRecord> source) {
    if (f->loadState3 != kLoadStateReady) return;
    GuestPtr<FighterRecord> r = source ? source : f;
    GuestPtr<CharacterDataRecord> d = r->characterData;
    InitFighterPartBlock(f, framework::GetOffsetTableEntry(d->dataBlock, 0));
    ResetFighterMotionSlots(FighterSlot(f, 0));
    ResetFighterMotionSlots(FighterSlot(f, 1));
    ResetMotionSlot(f, 0, 0, 0, -1, -1, 0, 1, 0.0f);
    ResetMotionSlot(f, 1, -1, 0, -1, -1, 0, 1, 0.0f);
}
GUEST_ROUTINE_AT(0x821C54E0, ResetFighterForRound);

}  // namespace game::fight
