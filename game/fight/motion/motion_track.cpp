// Motion tracks and their bone weights, and the clock step of the slots and
// their tracks.
#include "game/fight/motion/motion_track.h"

#include <cmath>

#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/hit_chain.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/records/slot_values.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

namespace game::fight {

namespace {

constexpr int kWeightRowFloats = 23;

float Fused(float a, float b, float c) { return std::fmaf(a, b, c); }

}  // namespace

// ---- the clock step ---------------------------------------------------------------------

float GetSetupSpeedFactor(GuestPtr<FighterRecord> f) {
    if (flow::GetGameState()->matchPhase != 1) return 1.0f;
    GuestPtr<FighterRecord> p = f;
    if (f->byteVariables[20] != 0 && f->opponent->byteVariables[20] == 0) p = f->opponent;
    int32_t i = p->fighterIndex;
    uint32_t m = PlayerSetupMask(i);
    GuestPtr<PlayerSetupTable> table = GetPlayerSetupTable();
    const PlayerSetupEntry& entry = table->entries[i & 1];
    if (m & entry.optionA) return Fused(-LoadFloat(kGroundSpeedScaleAddress), p->groundBlend, 1.0f);
    uint32_t level = entry.optionB;
    if (m & level) return LoadFloat(table.Address() + offsetof(PlayerSetupTable, optionValues) + 4 * (8 * i + level));
    return 1.0f;
}
GUEST_ROUTINE_AT(0x821BDF28, GetSetupSpeedFactor);

float GetCharacterSpeedFactor(GuestPtr<FighterRecord> f) {
    if (flow::GetGameState()->sceneState != flow::kSceneStateFight || f->byteVariables[28] != 0 ||
        f->opponent->byteVariables[28] != 0)
        return 1.0f;
    GuestPtr<FighterParamRecord> d = f->params;
    float r = d->baseSpeed;
    uint32_t k = static_cast<uint16_t>(f->shortVariables[19].get());
    if (k < 4 || k > 6) return r;
    float x = f->speedModifier;
    if (!(x > 0.0f)) return r;
    uint32_t w = d->flags;
    if (w & 0x200) r = r * Fused(LoadFloat(kSpeedModifierUpAddress), x, 1.0f);
    if (w & 0x400) r = r * Fused(-LoadFloat(kSpeedModifierDownAddress), x, 1.0f);
    return r;
}
GUEST_ROUTINE_AT(0x821BE8D0, GetCharacterSpeedFactor);

int32_t AdvanceSlotClock(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s) {
    s->previousClock = s->clock.get();
    float t = s->clock;
    float end = s->endFrame;
    int32_t i0 = FrameToInt(t);
    bool extra = false;
    if (input::PadTime()->frameRateCompensation != 0) extra = s->ticks % 5 == 3;
    int16_t phase = flow::GetGameState()->matchPhase;
    for (;;) {
        if (s->rampTicks > 0.0f) {
            s->rampTicks = s->rampTicks - 1.0f;
            s->rate = s->rate + s->rateStep;
            if (s->rampTicks <= 0.0f) s->rate = s->rateTarget.get();
        } else if (s->approach > 0.0f) {
            s->rate = Fused(s->rateTarget - s->rate, s->approach, s->rate);
        }
        float speed = GetCharacterSpeedFactor(f) * GetSetupSpeedFactor(f);
        float dt = (s->rate * speed) * f->timeScale;
        if (f->fighterIndex != 0 && f->byteVariables[28] != 0 && flow::GetGameState()->throwFrames == 0u) dt = 0.0f;
        float next = t + dt;
        if (t < end && next + dt > end) {
            next = end;
            extra = false;
        }
        s->clock = next;
        s->framesPassed = static_cast<int16_t>(FrameToInt(next) - i0);
        if (!extra) s->ticks = s->ticks + 1;
        if (next > end) {
            s->endReached = 1;
            s->clock = end;
            s->holdFlag = static_cast<int16_t>(phase != 2 ? 1 : 0);
            return 1;
        }
        s->holdFlag = static_cast<int16_t>(phase == 2 ? 0 : (FrameToInt(next) == i0 ? 1 : 0));
        if (!extra) return 0;
        extra = false;
        t = next;
    }
}
GUEST_ROUTINE_AT(0x821BE980, AdvanceSlotClock);

void AdvanceTrackClock(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s, GuestPtr<MotionTrack> p) {
    p->previousClock = p->clock.get();
    if (p->rampLeft > 0.0f) {
        p->rate = p->rate + p->rateStep;
        p->rampLeft = p->rampLeft - input::PadTime()->frameStepFactor;
        if (p->rampLeft <= 0.0f) p->rate = p->rateTarget.get();
    } else if (p->approach > 0.0f) {
        p->rate = Fused(p->rateTarget - p->rate, p->approach, p->rate);
    }
    p->ticks = p->ticks + 1;
    float speed = GetCharacterSpeedFactor(f) * GetSetupSpeedFactor(f);
    float k = ((f->timeScale * speed) * s->rate) * f->slotFrameStep;
    float next = Fused(k, p->rate, p->clock);
    p->clock = next;
    if (!(next < p->endFrame)) {
        p->endReached = 1;
        p->clock = p->wrap != 0 ? next - p->length : p->endFrame.get();
    }
}
GUEST_ROUTINE_AT(0x821BEB80, AdvanceTrackClock);

int32_t AdvanceSlot(GuestPtr<FighterRecord> f, int32_t slotIndex) {
    GuestPtr<MotionSlot> s = FighterSlot(f, slotIndex);
    if (s->scriptRan == 0 || MotionSwitch()->throwAttacker || s->motionId == -1) return 0;
    StepFighterLevelFloat(f, slotIndex);
    int32_t r = AdvanceSlotClock(f, s);
    for (int n = 0; n < 2; ++n) {
        GuestPtr<MotionTrack> t = s->tracks[n];
        if (!t) continue;
        if (t->clipId == -1) t->clock = 0.0f;
        else AdvanceTrackClock(f, s, t);
    }
    return r;
}
GUEST_ROUTINE_AT(0x821BFF88, AdvanceSlot);

// ---- tracks and bone weights ------------------------------------------------------------

namespace {

// The clip source's motion reference to `clip` of its bank at `frame`.
inline void BindClipSource(const FighterRecord& r, MotionLayer& src, int32_t clip, int32_t reset, float frame) {
    const int32_t motion = clip == -1 ? 0 : (clip & 0xFFF);
    src.reference.motion = motion;
    const GuestAddress bank = r.clipBanks[(clip >> 12) & 15];
    src.reference.motionBank = bank;
    src.reference.frame = frame;
    if (static_cast<int32_t>(Load32(bank)) <= motion) src.reference.motion = 0;
    if (reset != 0) src.headingA = 0.0f;
}

}  // namespace

void BindTrackClipSource(GuestPtr<FighterRecord> f, int32_t track, int32_t clip, int32_t, int32_t reset, float frame) {
    BindClipSource(*f, *FighterClipSource(f, track), clip, reset, frame);
}
GUEST_ROUTINE_AT(0x821BEF78, BindTrackClipSource);

void SetTrackBoneWeights(GuestPtr<FighterRecord> f, int32_t track, int32_t row, float x) {
    GuestAddress src = FighterClipSource(f, track).Address();
    GuestAddress weights = kBoneWeightRowsAddress + 4u * kWeightRowFloats * static_cast<uint32_t>(row);
    float e = 0.0f;
    if (x > 1.0f) {
        e = x - 1.0f;
        x = 1.0f;
    } else if (!(x > 0.0f)) {
        x = 0.0f;
    }
    float scale = LoadFloat(kEntryScaleAddress);
    float threshold = LoadFloat(kWeightThresholdAddress);
    for (int32_t i = 0; i < kWeightRowFloats; ++i) {
        float v = LoadFloat(weights + 4u * i) * scale;
        float value = e > 0.0f ? Fused(1.0f - v, e, v) : v * x;
        if (!(value > threshold)) value = 1.0f;
        SetSlotValue(src, i, value);
    }
    GuestPtr<MotionLayer> clip(src);
    float d = (clip->boneMask.get() >> 8 & 1) ? clip->weights[8].get() : 0.0f;
    for (int32_t i = kWeightRowFloats; i <= 31; ++i) SetSlotValue(src, i, d);
}
GUEST_ROUTINE_AT(0x821BEFF0, SetTrackBoneWeights);

int32_t SetUpMotionTrack(GuestPtr<FighterRecord> f, GuestPtr<MotionTrack> p, int32_t clip, int32_t row, int32_t,
                         int32_t flags, float blend, float rate, float start, float end, float time) {
    int32_t k = p->index;
    p->clipId = static_cast<int16_t>(clip);
    if (clip == -1) return 0;
    // Departure: unlike the console, a clip of a bank the fighter has not loaded (its
    // bank word is 0: motion data naming a bank the character lacks) stops
    // the track instead of being bound and read through the null bank.
    if (f->clipBanks[(clip >> 12) & 15] == 0u) {
        p->clipId = -1;
        return 0;
    }
    BindTrackClipSource(f, k, clip, 0, 1, start);
    GuestPtr<MotionLayer> src = FighterClipSource(f, k);
    GuestAddress entry = GetOffsetTableEntryOrDefault(src.Address(), src->reference.motion);
    p->clipFrames = static_cast<float>(Load16(entry));
    p->endFrame = (end > 0.0f && end < p->clipFrames) ? end : p->clipFrames.get();
    p->startFrame = start;
    p->length = p->endFrame - (start > 0.0f ? start : 0.0f);
    p->rate = rate;
    p->rateTarget = rate;
    p->rampLeft = 0.0f;
    p->approach = 0.0f;
    p->clock = Fused(rate, time, start);
    p->weightRow = static_cast<int16_t>(row);
    p->blend = blend;
    p->rampFrames = 0;
    SetTrackBoneWeights(f, k, row, blend);
    int32_t mode = flags & 15;
    p->mode = static_cast<int16_t>(mode);
    float a = 1.0f, b = 1.0f, c = 1.0f;
    if (mode == 1) a = b = c = 0.0f;
    else if (mode == 2) a = 0.0f, b = 1.0f, c = 0.0f;
    else if (mode == 3) a = 1.0f, b = 0.0f, c = 1.0f;
    src->rootTranslationScale.x = a;
    src->rootTranslationScale.y = b;
    src->rootTranslationScale.z = c;
    p->trackFlag = static_cast<int16_t>((flags & 0x80) ? 1 : 0);
    p->channelMode = 0;
    p->endReached = 0;
    return 1;
}
GUEST_ROUTINE_AT(0x821C0050, SetUpMotionTrack);

int32_t UpdateTrackBlend(GuestPtr<FighterRecord> f, int32_t track) {
    FighterRecord& r = *f;
    MotionTrack& p = *FighterTrack(f, track);
    const GuestPtr<MotionLayer> source = FighterClipSource(f, track);
    const GuestAddress src = source.Address();
    const int16_t clip = p.clipId;
    if (clip == -1) {
        FillSlotValues(src, 0.0f);
        return 0;
    }
    FighterShared()->trackBound[r.fighterIndex & 1] = 1;
    BindClipSource(r, *source, clip, 0, p.latchedClock);
    if (p.rampFrames > 0) {
        float blend = p.blend + p.blendStep;
        p.rampFrames = static_cast<int16_t>(p.rampFrames - 1);
        float upper = LoadFloat(kBlendUpperBoundAddress);
        if (blend > upper) blend = upper;
        if (!(blend > 0.0f)) blend = 0.0f;
        p.blend = blend;
        SetTrackBoneWeights(f, track, p.weightRow, blend);
    }
    const uint8_t b = r.byteVariables[21];
    const int16_t mode = p.mode;
    if (b == 0 && mode == 1) StoreLayerValue(*source, 1, p.blend);
    else if (b != 0 && mode != 1) StoreLayerValue(*source, 1, 0.0f);
    return p.trackFlag == 1 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821C4A98, UpdateTrackBlend);

}  // namespace game::fight
