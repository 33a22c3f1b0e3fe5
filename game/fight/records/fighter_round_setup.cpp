// Resets and placement of a fighter for a round: the float slots, the
// fighter's position and facing, and the full reset with its entry points.
#include "game/fight/records/fighter_round_setup.h"

#include <cstring>

#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/pad_input.h"
#include "game/fight/ground/ground.h"
#include "game/fight/ground/ground_support.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_face.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/records/slot_values.h"
#include "game/fight/skeleton/node_controllers.h"
#include "game/fight/skeleton/particle_chain.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/offset_table.h"
#include "game/frontend/menus/screens.h"
#include "game/input/rumble.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/voice_slots.h"

namespace game::fight {

namespace {

// Game-image constants of the placement.
constexpr GuestAddress kCollisionCentreLiftAddress = image::kAt82003FD0;

}  // namespace

void ResetFighterFloatSlots(GuestAddress fighter) {
    GuestPtr<FighterRecord> f(fighter);
    ClearFighterByteVariables(f);
    for (auto& w : f->slotWords) w = 0;
    f->float33C = 0.0f;
    for (auto& w : f->slotWords340) w = 0;
    f->chainTimeTotal = 0.0f;
    const float rate = LoadFloat(kNoValueFloatAddress);
    for (int k = 0; k < kFloatPairCount; ++k) {
        f->floatCurrent[k] = 0.0f;
        f->floatRate[k] = rate;
    }
    ClearSlotTableWord(fighter);
    FillFighterFloatArray(GuestPtr<FighterPoseState>(fighter + offsetof(FighterRecord, poseState)), 0.0f);
    f->word1604 = -1;
}
GUEST_ROUTINE_AT(0x821C92D0, ResetFighterFloatSlots);

void SetFighterPosition(GuestAddress fighter, float x, float y, float z) {
    GuestPtr<FighterRecord> f(fighter);
    f->position[0] = x;
    f->bodyX = x;
    f->position[1] = y;
    f->rootHeight = y;
    f->position[2] = z;
    f->bodyZ = z;
    f->followLead[1] = 0.0f;
    f->followLead[0] = 0.0f;
    f->impactAmount = 0.0f;
    f->followPoint[0] = x;
    f->followPoint[1] = y + LoadFloat(kCollisionCentreLiftAddress);
    f->followPoint[2] = z;
    for (GuestPtr<ChainRootNode> object(f->poseBlock.chainList1.get()); object;
         object = GuestPtr<ChainRootNode>(object->next.get()))
        ResetChainRoot(object);
    f->approachFraction = 0.0f;
    ResetFighterStageSlots(f);
    for (int k = 0; k < kTrackCount; ++k) {
        GuestPtr<MotionTrack> t = FighterTrack(f, k);
        t->rootOffset[0] = 0.0f;
        t->rootOffset[1] = 0.0f;
        t->rootOffset[2] = 0.0f;
    }
}
GUEST_ROUTINE_AT(0x821CA490, SetFighterPosition);

void SetFighterFacing(GuestAddress fighter, float angle) {
    GuestPtr<FighterRecord> f(fighter);
    f->facingYaw = f->poseState.motionPhaseB + angle;
    f->yaw = angle;
    f->angleZ = 0.0f;
    f->angleX = 0.0f;
    if (f->byteVariables[28] == 0) f->throwTurn = 0.0f;
    f->turnFloats[1] = 0.0f;
    f->turnFloats[0] = 0.0f;
    f->turnFloats[2] = 0.0f;
    f->turnWord = 0;
}
GUEST_ROUTINE_AT(0x821CA558, SetFighterFacing);

void ApplyFighterRoundParams(GuestAddress fighter, float x, float y, float z, float facing) {
    SetFighterPosition(fighter, x, y, z);
    SetFighterFacing(fighter, facing);
}
GUEST_ROUTINE_AT(0x821CA5A0, ApplyFighterRoundParams);

// ---- the fighter reset ------------------------------------------------------------------------

namespace {

constexpr GuestAddress kPartScaleAddress = image::kAt82008914;
constexpr GuestAddress kStrengthOptionScaleAddress = image::kAt82000928;

// The reset's rows of fields without names of their own, by offset.
constexpr uint32_t kIdentityQuaternions[] = {10612, 5700, 5716, 10548, 10644, 10676};
constexpr uint32_t kClearedWordsA[] = {5768, 5772, 5776, 5780, 5784, 5788, 5812};
constexpr uint32_t kClearedFloatsA[] = {15260, 15264, 15268, 15272};
constexpr uint32_t kClearedFloatsB[] = {15432, 15464, 15496, 15528};
constexpr uint32_t kClearedFloatsC[] = {10588, 10584, 10580, 10572, 10568, 10564, 5660, 5656,
                                        5652,  10604, 10600, 10596, 10240, 5676,  5672, 5668};
constexpr uint32_t kClearedFloatsD[] = {10164, 10160, 10168, 10212, 15756, 15760};
constexpr uint32_t kClearedWordsD[] = {10156, 10200, 10204};
constexpr uint32_t kClearedFloatsE[] = {5492, 5488, 10228, 10236, 10256, 10252, 10248};
constexpr uint32_t kBlendEntries = 15288;  // eight 32-byte entries
constexpr uint32_t kSixteenFloats = 10852;
constexpr uint32_t kShort19Block = 5572;

void ZeroFloats(GuestAddress f, const uint32_t* offsets, size_t count) {
    for (size_t k = 0; k < count; ++k) StoreFloat(f + offsets[k], 0.0f);
}
template <size_t N>
void ZeroFloats(GuestAddress f, const uint32_t (&offsets)[N]) {
    ZeroFloats(f, offsets, N);
}
template <size_t N>
void ZeroWords(GuestAddress f, const uint32_t (&offsets)[N]) {
    for (uint32_t offset : offsets) Store32(f + offset, 0);
}
void StoreQuaternionIdentity(GuestAddress at) {
    StoreFloat(at, 0.0f);
    StoreFloat(at + 4, 0.0f);
    StoreFloat(at + 8, 0.0f);
    StoreFloat(at + 12, 1.0f);
}

// The fighter's share of the pair's strength (float variable 7).
float StrengthShare(GuestPtr<FighterRecord> f) {
    GuestPtr<FighterRecord> o = f->opponent;
    if (o->active == 0) return LoadFloat(kOneAddress);
    // Word +124 is the fighter's character info record.
    auto strength = [](GuestPtr<FighterRecord> x) {
        return static_cast<float>(GuestPtr<CharacterInfoRecord>(x->link7C.Address())->strength.get());
    };
    float own = strength(f);
    float opp = strength(o);
    if (flow::GetGameState()->short0A != 0) {
        const float scale = LoadFloat(kStrengthOptionScaleAddress);
        auto optionSet = [](GuestPtr<FighterRecord> x) {
            const int32_t i = x->fighterIndex;
            return (PlayerSetupMask(i) & GetPlayerSetupTable()->entries[i & 1].word070) != 0;
        };
        if (optionSet(f)) own *= scale;
        if (optionSet(o)) opp *= scale;
    }
    // Departure: two fighters of no strength share alike (the console divided
    // 0 by 0, and the NaN share went on into the pair's push and every bone).
    if (own + opp == 0.0f) return LoadFloat(kBlendUpperBoundAddress) * 0.5f;
    return own * LoadFloat(kBlendUpperBoundAddress) / (own + opp);
}

}  // namespace

void ResetFighterShort19Group(GuestAddress fighter) {
    GuestPtr<FighterRecord> f(fighter);
    SetFighterShortVariable(f, 19, 0, 4);
    Store32(fighter + kShort19Block, 0);
    Store32(fighter + kShort19Block + 4, 1);
    Store32(fighter + kShort19Block + 8, 0);
    StoreFloat(fighter + kShort19Block + 16, 1.0f);
    SetFighterShortVariable(f, 19, 0, 4);
    UpdateFighterMotionValue(f);  // the motion sound id; its answer is not used
    f->float33C = LoadFloat(kNoValueFloatAddress);
}
GUEST_ROUTINE_AT(0x821CB0D0, ResetFighterShort19Group);

void ResetFighterAll(GuestAddress fighter) {
    GuestPtr<FighterRecord> f(fighter);
    for (uint32_t offset : kIdentityQuaternions) StoreQuaternionIdentity(fighter + offset);
    f->fighterDistance = 1.0f;
    f->impactAmount = 0.0f;
    framework::Mat44Identity(GuestPtr<Matrix44>(fighter + 10324));

    StoreFloat(fighter + 5848, 0.0f);
    ZeroWords(fighter, kClearedWordsA);
    for (uint32_t k = 0; k < 8; ++k) StoreQuaternionIdentity(fighter + kBlendEntries + 32 * k);
    ZeroFloats(fighter, kClearedFloatsA);

    GuestPtr<GroundSupportRecord> support(fighter + offsetof(FighterRecord, poseState) +
                                          offsetof(FighterPoseState, support));
    ResetValueBlock(support);
    ClearSupportPoints(support);

    f->actionEndRequest = 0;
    for (uint32_t k = 0; k < 16; ++k) StoreFloat(fighter + kSixteenFloats + 4 * k, 0.0f);
    ZeroFloats(fighter, kClearedFloatsB);

    ResetFighterFloatSlots(fighter);
    ResetFighterQuadFloats(f);

    ZeroFloats(fighter, kClearedFloatsC);
    GuestPtr<FighterPoseState> pose(fighter + offsetof(FighterRecord, poseState));
    FillFighterFloatArray(pose, 0.0f);

    ZeroFloats(fighter, kClearedFloatsD);
    ZeroWords(fighter, kClearedWordsD);

    ClearMotionSlotEvents(f, FighterSlot(f, 0));
    ClearMotionSlotEvents(f, FighterSlot(f, 1));

    f->blendAmount = 0.0f;
    StoreFloat(fighter + 5516, 0.0f);
    ResetFighterShort19Group(fighter);

    const float rate = LoadFloat(kNoValueFloatAddress);
    SetFighterByteVariable(f, 31, 1, 15);
    for (int32_t slot : {11, 0, 1, 3, 4, 2, 7, 8, 9, 10, 18, 29})
        SetFighterShortVariable(f, slot, (slot == 0 || slot == 1 || slot == 7 || slot == 8) ? 1 : 0, 15);
    for (int32_t slot : {4, 3, 5}) SetFighterFloatPair(f, slot, 1.0f, 15, rate);
    SetFighterFloatPair(f, 9, 0.0f, 15, rate);
    SetFighterFloatPair(f, 10, 0.0f, 4, rate);

    if (f->characterId == 25) {
        f->colourB = 25;  // the part style
        SetFighterShortVariable(f, 28, 0, 4);
        SetFighterShortVariable(f, 26, 25, 4);
        SetFighterFloatPair(f, 11, 1.0f, 4, rate);
    }

    f->word2734 = 0;  // the start pose
    f->holdRequest = 0;

    GuestPtr<flow::GameState> game = flow::GetGameState();
    if (game->matchPhase == 1) {
        SetFighterFloatPair(f, 7, StrengthShare(f), 15, rate);
        ResetFighterAux(FighterAux(f));
        SetFighterAuxMode(f, flow::GetModeControl()->currentMode == flow::kFlowModeMatch ? 0 : 1, 1);
    }

    ResetFighterLayerMotions(f);
    CallRegistered<&frontend::ClearPadWatchSlots>(Load32(kPlayerPadObjectAddress), fighter);

    if (EffectWorkArena()->state != framework::kArenaUnused &&
        !(f->characterId == 19 && game->sceneState == flow::kSceneStateOpponentIntro)) {
        ClearSpawnedObjects(fighter);
        SpawnModeObjectSet(fighter);
    }

    f->partBlock.pushWeight = 1.0f;
    f->partBlock.bodyRadius = LoadFloat(kPartScaleAddress);

    sound::ResetVoiceSlot(fighter, 0);
    input::PadVibrationOff(static_cast<uint8_t>(f->padNumber));

    for (auto& counter : f->patternCounters) counter = 0;
    f->historyNewest = 0;
    f->historyCount = 0;
    std::memset(HostPtr(fighter + offsetof(FighterRecord, history)), 0, sizeof(f->history));

    ZeroFloats(fighter, kClearedFloatsE);
    Store32(fighter + 5600, 0);
    Store16(fighter + 15258, 1);
    f->footPlanting = 1;
    f->poseState.bone1Rotation = nullptr;

    ClearPendingThrowAttacker();
}
GUEST_ROUTINE_AT(0x821CB7D0, ResetFighterAll);

void ClearFighterWordAndReset(GuestAddress fighter) {
    GuestPtr<FighterRecord>(fighter)->rootMotionEnable = 0;
    ResetFighterAll(fighter);
}
GUEST_ROUTINE_AT(0x821CD298, ClearFighterWordAndReset);

void ResetFighterMotion(GuestAddress fighter, int32_t startPose) {
    GuestPtr<FighterRecord> f(fighter);
    f->rootMotionEnable = 0;
    ResetFighterAll(fighter);
    f->word2734 = startPose;
    ResetMotionSlot(f, 0, 4096, 0, -1, -1, 0, 1, 0.0f);
    ResetFighterMotionSlots(FighterSlot(f, 1));
}
GUEST_ROUTINE_AT(0x821CD2A8, ResetFighterMotion);

void ResetFighterMotionNoStartPose(GuestAddress fighter) {
    GuestPtr<FighterRecord> f(fighter);
    f->rootMotionEnable = 0;
    ResetFighterAll(fighter);
    ResetMotionSlot(f, 0, 8192, 0, -1, -1, 0, 1, 0.0f);
    ResetFighterMotionSlots(FighterSlot(f, 1));
}
GUEST_ROUTINE_AT(0x821CD320, ResetFighterMotionNoStartPose);

void ResetFighterForReload(GuestAddress fighter) {
    GuestPtr<FighterRecord> f(fighter);
    for (uint32_t k = 0; k < 5; ++k) {
        const GuestAddress block = fighter + kFighterClipSourceOffset + 176 * k;
        FillSlotValues(block, 0.0f);
        Store32(block + 8, 0);
    }
    InitFighterPartBlock(f, SharedMotionBankBlock());
    ResetMotionSlot(f, 0, 0, 0, -1, -1, 0, 1, 0.0f);
    ResetMotionSlot(f, 1, -1, 0, -1, -1, 0, 1, 0.0f);
    f->rootMotionEnable = 0;
    ResetFighterAll(fighter);
}
GUEST_ROUTINE_AT(0x821CD9A0, ResetFighterForReload);

}  // namespace game::fight
