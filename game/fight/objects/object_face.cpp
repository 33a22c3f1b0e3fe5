#include "game/fight/objects/object_face.h"

#include <cmath>

#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/records/slot_values.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/framework/random.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_banks.h"
#include "zuk/log.h"

namespace game::fight {

namespace {

constexpr int32_t kBlockCount = 5;
constexpr int32_t kNeutralOverrideClip = 12;

GuestPtr<FighterRecord> OwnerOf(GuestPtr<FighterAuxController> c) { return c->owner; }

float ClampUnit(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// Modes 0..14 take an expression; 15 and up a blink pattern (mode - 13).
bool ModeValid(int32_t mode) { return mode >= 0 && mode - 13 < kBlinkPatternCount; }

void ApplyMode(GuestPtr<FighterAuxController> c, int32_t mode) {
    if (mode >= kFaceModeCount) StartAuxPattern(c, mode - 13);
    else ApplyAuxExpression(c, g_faceImageData.modeClips[mode]);
}

void ForNodes(std::initializer_list<std::pair<int32_t, int32_t>> ranges, auto fn) {
    for (auto [first, last] : ranges)
        for (int32_t n = first; n <= last; ++n) fn(n);
}

}  // namespace

GuestPtr<FighterAuxController> FighterAux(GuestPtr<FighterRecord> fighter) {
    return GuestPtr<FighterAuxController>(fighter.Address() + offsetof(FighterRecord, aux));
}

GuestPtr<BlendLayer> FaceBlock(GuestPtr<FighterRecord> fighter, int32_t block) {
    return GuestPtr<BlendLayer>(fighter.Address() + offsetof(FighterRecord, poseBlock) +
                                offsetof(FighterPoseBlock, blend) + offsetof(SecondaryBlendSet, layers) +
                                sizeof(BlendLayer) * static_cast<uint32_t>(block));
}

void SetFighterAuxMode(GuestPtr<FighterRecord> fighter, int32_t mode, int32_t force) {
    // Departure: only modes with a table entry are applied (the console indexed the
    // mode and blink tables unchecked).
    if (!ModeValid(mode)) {
        ZUK_LOG_WARN("game", "face mode {} does not exist", mode);
        return;
    }
    GuestPtr<FighterAuxController> c = FighterAux(fighter);
    if (force != 0) {
        c->forcedMode = mode;
        if (mode == 0) {
            mode = PickFighterAuxMode(fighter);
            if (!ModeValid(mode)) return;
            c->automaticMode = mode;
        }
    } else {
        c->automaticMode = mode;
    }
    ApplyMode(c, mode);
}
GUEST_ROUTINE_AT(0x8218EFB0, SetFighterAuxMode);

void SetFighterAuxPattern(GuestPtr<FighterRecord> fighter, int32_t pattern) {
    if (pattern < 0 || pattern >= kBlinkPatternCount) {
        ZUK_LOG_WARN("game", "blink pattern {} does not exist", pattern);
        return;
    }
    StartAuxPattern(FighterAux(fighter), pattern);
}
GUEST_ROUTINE_AT(0x8218ED80, SetFighterAuxPattern);

void SetFighterAuxScale(GuestPtr<FighterRecord> fighter, float scale) { FighterAux(fighter)->voiceScale = scale; }
GUEST_ROUTINE(SetFighterAuxScale);

void SetFighterAuxOverride(GuestPtr<FighterRecord> fighter, int32_t mode, float weight) {
    if (mode < 0 || mode >= kFaceModeCount) {
        ZUK_LOG_WARN("game", "face override mode {} does not exist", mode);
        return;
    }
    GuestPtr<FighterAuxController> c = FighterAux(fighter);
    c->overrideClip = g_faceImageData.modeClips[mode];
    c->overrideWeight = weight;
}
GUEST_ROUTINE(SetFighterAuxOverride);

void InitFighterAux(GuestPtr<FighterAuxController> c, GuestPtr<FighterRecord> fighter) {
    c->owner = fighter;
    c->disabled = fighter->characterEntry3 == 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x8218EC78, InitFighterAux);

void ResetFighterAux(GuestPtr<FighterAuxController> c) {
    GuestPtr<FighterRecord> f = OwnerOf(c);
    for (int32_t b = 0; b < kBlockCount; ++b) {
        GuestPtr<BlendLayer> block = FaceBlock(f, b);
        block->reference.motionBank = f->characterEntry3;
        block->reference.motion = 0;
        block->reference.frame = 0.0f;
        ClearChannelWeights(block, 0.0f);
    }
    for (auto& factor : f->poseBlock.blend.holdWeights) factor = 0.0f;
    if (c->disabled == 0) {
        SetFighterAuxMode(f, 0, 1);
        c->automaticMode = 0;
        StartAuxPattern(c, 1);
    }
    c->faceState = -1;
    c->appliedOverride = 1.0f;
}
GUEST_ROUTINE_AT(0x8218F040, ResetFighterAux);

void ApplyAuxExpression(GuestPtr<FighterAuxController> c, int32_t clip) {
    GuestPtr<FighterRecord> f = OwnerOf(c);
    c->expressionClip = clip;
    c->voiceScale = f->characterId == 22 ? g_faceImageData.character22Scale : 1.0f;
    c->overrideClip = kNeutralOverrideClip;
    c->overrideWeight = 0.0f;
    GuestPtr<BlendLayer> block = FaceBlock(f, 0);
    block->reference.motion = clip;
    block->reference.frame = 0.0f;
    const int32_t p = c->blinkPattern;
    if (clip == 16 || clip == 19) StartAuxPattern(c, 0);
    else if (p == 0 || p >= 4) StartAuxPattern(c, 1);
}
GUEST_ROUTINE(ApplyAuxExpression);

void StartAuxPattern(GuestPtr<FighterAuxController> c, int32_t p) {
    const FaceImageData& d = g_faceImageData;
    if (p < 0 || p >= kBlinkPatternCount) {
        ZUK_LOG_WARN("game", "blink pattern {} does not exist", p);
        return;
    }
    c->blinkPattern = p;
    c->blinkRate = d.blinkRates[p];
    c->blinkRepeats = static_cast<int32_t>(framework::TausNext() & 1u);
    if (p <= 1) {
        const float v = std::fma(framework::RandomFloatTaus(), d.k1, d.k2);
        c->blinkValue = v;
        c->blinkLowerTurn = -v;
    } else if (p <= 3) {
        c->blinkValue = 0.0f;
        c->blinkLowerTurn = -std::fma(framework::RandomFloatTaus(), d.k1, d.k2);
    } else {
        c->blinkValue = 1.0f;
        c->blinkLowerTurn = 0.0f;
    }
    FaceBlock(OwnerOf(c), 2)->reference.motion = d.blinkClips[p];
}
GUEST_ROUTINE(StartAuxPattern);

void SetChannelNodeWeight(GuestPtr<BlendLayer> block, int32_t node, float w) {
    const int32_t k = node - kFaceFirstNode;
    if (k < 0 || k >= kFaceNodeCount) return;
    const uint64_t bit = uint64_t{1} << k;
    if (g_faceImageData.minimumWeight > w) {
        block->mask = static_cast<uint64_t>(block->mask) & ~bit;
    } else {
        block->mask = static_cast<uint64_t>(block->mask) | bit;
        block->weights[k] = w;
    }
}
GUEST_ROUTINE(SetChannelNodeWeight);

void ClearChannelWeights(GuestPtr<BlendLayer> block, float w) {
    for (int32_t n = kFaceFirstNode; n < kFaceFirstNode + kFaceNodeCount; ++n) SetChannelNodeWeight(block, n, w);
}
GUEST_ROUTINE(ClearChannelWeights);

void UpdateFighterAux(GuestPtr<FighterAuxController> c) {
    GuestPtr<FighterRecord> f = OwnerOf(c);
    if (c->forcedMode == 0) {
        const int32_t chosen = PickFighterAuxMode(f);
        if (chosen != c->automaticMode && ModeValid(chosen)) {
            c->automaticMode = chosen;
            ApplyMode(c, chosen);
        }
    }
    const int32_t state = (f->footPlanting == 0 || c->disabled != 0 || f->rootMotionEnable <= 1) ? 1 : 0;
    if (state != c->faceState) {
        if (state == 1) {
            for (int32_t b = 0; b < kBlockCount; ++b) ClearChannelWeights(FaceBlock(f, b), 0.0f);
            for (auto& factor : f->poseBlock.blend.holdWeights) factor = 0.0f;
        } else {
            const float factor = flow::GetGameState()->matchPhase == 2 ? 0.5f : 0.7f;
            for (auto& value : f->poseBlock.blend.holdWeights) value = factor;
        }
    }
    f->poseBlock.blend.referenceBones = f->previousBoneMatrices;
    if (state == 0) {
        GuestPtr<BlendLayer> b0 = FaceBlock(f, 0), b1 = FaceBlock(f, 1), b2 = FaceBlock(f, 2), b3 = FaceBlock(f, 3),
                             b4 = FaceBlock(f, 4);
        const float b = ClampUnit(c->blinkValue);
        for (int32_t n : {65, 66, 73, 74}) {
            SetChannelNodeWeight(b0, n, 1.0f - b);
            SetChannelNodeWeight(b2, n, b);
        }
        GuestStackFrame frame(16);
        auto shape = frame.Alloc<be<int32_t>>();
        auto level = frame.Alloc<be<float>>();
        *shape = 0;
        *level = 0.0f;
        sound::ReadFighterMouthShape(f.Address(), shape.Address(), level.Address());
        const float v = *level, sv = c->voiceScale * v;
        for (int32_t n : {62, 63, 70, 71}) {
            SetChannelNodeWeight(b0, n, 1.0f - sv);
            SetChannelNodeWeight(b1, n, sv);
        }
        b3->reference.motion = static_cast<int32_t>(*shape) + 6;
        ForNodes({{67, 69}, {75, 77}, {78, 87}}, [&](int32_t n) {
            SetChannelNodeWeight(b0, n, 1.0f - v);
            SetChannelNodeWeight(b3, n, v);
        });
        const float weight = c->overrideWeight, applied = c->appliedOverride;
        if (weight != applied || std::isnan(weight) || std::isnan(applied)) {
            b4->reference.motion = c->overrideClip;
            b4->reference.frame = 0.0f;
            ForNodes({{62, 63}, {70, 71}, {67, 69}, {75, 77}, {78, 87}},
                     [&](int32_t n) { SetChannelNodeWeight(b4, n, weight); });
            c->appliedOverride = weight;
        }
    }
    c->faceState = state;
}
GUEST_ROUTINE_AT(0x8218F108, UpdateFighterAux);

void AdvanceFighterAux(GuestPtr<FighterAuxController> c) {
    if (c->faceState != 0) return;
    GuestPtr<FighterRecord> f = OwnerOf(c);
    for (int32_t b = 0; b < kBlockCount; ++b) {
        GuestPtr<BlendLayer> block = FaceBlock(f, b);
        const float t = block->reference.frame + 1.0f;
        // A block without a clip table has no clip to play.
        const GuestAddress clip =
            block->reference.motionBank != 0 ? GetOffsetTableEntryOrDefault(block.Address(), -1) : 0;
        const float length = clip ? static_cast<float>(Load16(clip)) : 0.0f;
        block->reference.frame = length < t ? 0.0f : t;
    }
    const int32_t p = c->blinkPattern;
    if (p == 0) return;
    const FaceImageData& d = g_faceImageData;
    const float rateBefore = c->blinkRate;
    float x = c->blinkValue + rateBefore;
    if (x > d.upperTurn) {
        c->blinkRate = c->blinkRate * d.reversal;
        x = d.upperTurn - (x - d.upperTurn);
        c->blinkLowerTurn = -std::fma(framework::RandomFloatTaus(), d.k1, d.k2);
    }
    if (p == 1 && c->blinkRepeats > 0 && rateBefore < 0.0f && x < d.repeatLevel) {
        c->blinkRepeats = c->blinkRepeats - 1;
        c->blinkRate = c->blinkRate * d.reversal;
        x = d.repeatLevel + (d.repeatLevel - x);
    }
    const float lower = c->blinkLowerTurn;
    if (x >= lower) {
        c->blinkValue = x;
        return;
    }
    c->blinkRate = c->blinkRate * d.reversal;
    if (p == 2 || p == 3) {
        StartAuxPattern(c, 1);
    } else {
        c->blinkRepeats = static_cast<int32_t>(framework::TausNext() & 1u);
        c->blinkValue = lower - (x - lower);
    }
}
GUEST_ROUTINE_AT(0x8218ED90, AdvanceFighterAux);

}  // namespace game::fight
