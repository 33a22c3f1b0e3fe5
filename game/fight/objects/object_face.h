// The fighters' face controller (FighterAuxController, fighter +16408): the
// expression mode, blink patterns, voice scale and override, and the
// per-frame cross-fade of the five face channel blocks (the pose block's
// blend layers, nodes 62..87).
#pragma once

#include <cstdint>

#include "game/doors/fight.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

struct FighterRecord;
struct FighterAuxController;
struct BlendLayer;

inline constexpr int32_t kFaceModeCount = 15;
inline constexpr int32_t kBlinkPatternCount = 8;
inline constexpr int32_t kFaceFirstNode = 62;
inline constexpr int32_t kFaceNodeCount = 26;

// Host memory: the face tables and constants of the game image.
struct FaceImageData {
    int32_t modeClips[kFaceModeCount] = {};
    float blinkRates[kBlinkPatternCount] = {};
    int32_t blinkClips[kBlinkPatternCount] = {};
    float k1 = 0.0f, k2 = 0.0f;  // random blink depth r x K1 + K2
    float minimumWeight = 0.0f;
    float character22Scale = 1.0f;
    float upperTurn = 1.0f;    // U
    float reversal = -1.0f;    // R
    float repeatLevel = 0.0f;  // L
};
inline FaceImageData g_faceImageData{};

GuestPtr<FighterAuxController> FighterAux(GuestPtr<FighterRecord> fighter);
GuestPtr<BlendLayer> FaceBlock(GuestPtr<FighterRecord> fighter, int32_t block);

// SetFighterAuxMode, SetFighterAuxPattern, SetFighterAuxScale: in the fight door (game/doors/fight.h), which lower
// rooms call them through.
void SetFighterAuxOverride(GuestPtr<FighterRecord> fighter, int32_t mode, float weight);
// Also called BindFighterAuxObject.
void InitFighterAux(GuestPtr<FighterAuxController> controller, GuestPtr<FighterRecord> fighter);  // 0x8218EC78
// Also called ResetFighterAuxObject.
void ResetFighterAux(GuestPtr<FighterAuxController> controller);  // 0x8218F040
void ApplyAuxExpression(GuestPtr<FighterAuxController> controller, int32_t clip);
void StartAuxPattern(GuestPtr<FighterAuxController> controller, int32_t pattern);
void SetChannelNodeWeight(GuestPtr<BlendLayer> block, int32_t node, float weight);
void ClearChannelWeights(GuestPtr<BlendLayer> block, float weight);
void UpdateFighterAux(GuestPtr<FighterAuxController> controller);  // 0x8218F108 (also called UpdateFighterAuxObject)
// Also called UpdateFighterAuxObjectLate.
void AdvanceFighterAux(GuestPtr<FighterAuxController> controller);  // 0x8218ED90

}  // namespace game::fight
