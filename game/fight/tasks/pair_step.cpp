// The pair task's update: relates the two fighters to each other once per
// frame between their update tasks and their event tasks.
#include "game/fight/collision/contacts.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/tasks/pair_placement.h"
#include "game/fight/tasks/pair_step.h"

#include <cmath>

#include "game/fight/collision/contact_pass.h"
#include "game/fight/collision/throw_reaction.h"
#include "game/fight/ground/ground_contact.h"
#include "game/fight/ground/stage_contacts.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/fighter_body.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_angle.h"
#include "game/render/frame/timing_markers.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::fight {

namespace {

constexpr GuestAddress kLeastTurnRate = image::kAt82000950;
constexpr GuestAddress kLargestTurnStep = image::kAt82005530;
constexpr GuestAddress kHolderVelocityFactor = image::kAt82003FA0;

constexpr int32_t kPartDataReady = 5;
constexpr int32_t kHoldStopFrame = 16;
constexpr uint32_t kHoldMoverOffset = 58;  // s16 of the holder's motion record: 0 the holder moves

GuestPtr<FighterRecord> F0() { return GetFighterRecord(0); }
GuestPtr<FighterRecord> F1() { return GetFighterRecord(1); }

// The running task ends itself (and is freed).
void EndRunningTask() { framework::Scheduler()->current->command = 1; }

GuestPtr<PartListOwner> Parts(GuestPtr<FighterRecord> f) {
    return GuestPtr<PartListOwner>(f.Address() + offsetof(FighterRecord, partBlock));
}
GuestPtr<Matrix44> Bones(GuestPtr<FighterRecord> f) { return GuestPtr<Matrix44>(f->boneMatrices.get()); }

struct PlanePoint {
    float x, z;
};
PlanePoint BodyPoint(GuestPtr<FighterRecord> f) {
    const Matrix44& b = *BoneOne(f->boneMatrices);
    return {b.m[3][0], b.m[3][2]};
}

void StoreStageResult(GuestPtr<FighterRecord> f, int32_t w) {
    SetFighterByteVariable(f, 38, w != 0 ? 1 : 0, 8);
    SetFighterShortVariable(f, 17, w, 8);
}

void SyncPlacement(GuestPtr<FighterRecord> f, PlanePoint before) {
    const PlanePoint now = BodyPoint(f);
    ShiftFighterPosition(f, before.x - now.x, 0.0f, before.z - now.z);
}

void LatchByte52(FighterRecord& f) { f.variableBytesA[52] = f.byteVariables[52]; }

// Copies bone 1 of the fighter's current buffer (by its index) into the
// fighter's body point.
void CopyBodyPoint(GuestPtr<FighterRecord> f) {
    const Matrix44& b = *FighterBone(f, 1);
    for (int a = 0; a < 3; ++a) f->position[a] = b.m[3][a];
    UpdateFighterFollowPoint(f);
}

// The hold (throw) coupling of the pair step.
void StepHold() {
    auto state = flow::GetGameState();
    GuestPtr<FighterRecord> h(state->throwAttacker.get());
    // Departure: the hold fighter is recorded when a hold starts; a hold byte set with no
    // hold fighter (as the match preparation leaves it) made the console read
    // and write through address 0. The hold step is skipped instead.
    if (!h) return;
    FighterRecord& H = *h;
    FighterRecord& O = *H.opponent;
    const int32_t n = static_cast<int32_t>(state->throwFrames.get());
    if (n == 0) {
        UpdateFighterRootDelta(h);
        Matrix44& b = *BoneOne(H.boneMatrices);
        b.m[3][0] = b.m[3][0] - H.rootDelta[0];
        b.m[3][2] = b.m[3][2] - H.rootDelta[2];
        const GuestAddress m = H.actionCopy.Address();
        if (Load16(m + kHoldMoverOffset) == 0) {
            H.vectorA[0] = H.rootDelta[0] * LoadFloat(kHolderVelocityFactor);
            H.vectorA[2] = H.rootDelta[2] * LoadFloat(kHolderVelocityFactor);
        } else {
            O.vectorA[0] = H.rootDelta[0] * LoadFloat(image::kHeldVelocityFactor);
            O.vectorA[2] = H.rootDelta[2] * LoadFloat(image::kHeldVelocityFactor);
        }
    } else if (n == kHoldStopFrame) {
        H.vectorA[0] = 0.0f;
        H.vectorA[2] = 0.0f;
        O.vectorA[0] = 0.0f;
        O.vectorA[2] = 0.0f;
    }
    if (O.slots[1].clock < O.latchedSlot1Clock) O.rootHeight = H.rootHeight;
    state->throwFrames = static_cast<uint32_t>(n + 1);
}

void CopyOpponentAttack(FighterRecord& f, const FighterRecord& o) {
    if (o.savedActionClass != 0) {
        f.opponentMotionKind = o.savedActionClass;
        f.contactRecord = o.savedAction.Address();
        f.opponentMotionWord = o.savedActionEntry;
    } else {
        f.opponentMotionKind = o.actionClass;
        f.contactRecord = o.action.Address();
        f.opponentMotionWord = o.actionEntry;
    }
}

}  // namespace

void UpdateSingleFighter(GuestPtr<framework::TaskNode>) {
    auto state = flow::GetGameState();
    if (state->matchRunning == 0) {
        EndRunningTask();
        return;
    }
    GuestPtr<FighterRecord> f(state->controllingPlayer.get());
    if (f->holdFlag != 0 || EvaluateFighterRule(f, 1) == 0) return;
    const PlanePoint p = BodyPoint(f);
    StoreStageResult(f, UpdateFighterStageContacts(f, 0, 0));
    SyncPlacement(f, p);
    UpdateFighterRootDelta(f);
    LatchByte52(*f);
    auto ground = GroundContacts();
    MeasureFighterGroundHeights(ground, f);
    if (!(f->characterId == 24 && state->gameMode == flow::kGameModeShowcase)) PoseFighterWithAttachments(f);
    UpdateFighterSurfaceLevel(ground, f);
    CopyBodyPoint(f);
    for (int a = 0; a < 3; ++a) state->pairMidpoint[a] = f->position[a];
    state->pairDistance = 0.0f;
    state->pairAngle = f->yaw;
}
GUEST_ROUTINE_AT(0x821C9720, UpdateSingleFighter);

void UpdateFighterPair(GuestPtr<framework::TaskNode>) {
    auto state = flow::GetGameState();
    if (state->matchRunning == 0) {
        EndRunningTask();
        return;
    }
    GuestPtr<FighterRecord> f0 = F0(), f1 = F1();
    if (f0->holdFlag != 0 || f1->holdFlag != 0 || state->sceneState == flow::kSceneStateReplay) return;
    ApplyPendingByteVariables(f0);
    ApplyPendingByteVariables(f1);
    StartPendingThrowReaction();
    ApplyFighterDrift(f0);
    ApplyFighterDrift(f1);
    if (EvaluateFighterRule(f0, 1) == 0 || EvaluateFighterRule(f1, 1) == 0) return;

    const bool hold = f0->byteVariables[28] != 0 || f1->byteVariables[28] != 0;
    const PlanePoint p0 = BodyPoint(f0), p1 = BodyPoint(f1);
    f0->partBlock.pushShare = SetFloatVariable1FromOpponent(f0);
    f1->partBlock.pushShare = SetFloatVariable1FromOpponent(f1);
    int32_t push;
    if (!hold) {
        render::ProfileMarker(0x00FF00FF, 1);
        push = TestFighterPartPair(Parts(f0), Bones(f0), Parts(f1), Bones(f1), state->pairFacing) & 0xFF;
        render::ProfileMarker(0xFF991AFF, 3);
    } else {
        StepHold();
        push = 1;
    }

    {
        // The two stage results live in this routine's stack frame.
        GuestStackFrame frame(8);
        const GuestAddress results = frame.Take(8);
        Store32(results, 0);
        Store32(results + 4, 0);
        UpdatePairStageContacts(f0, f1, push, GuestPtr<be<int32_t>>(results), GuestPtr<be<int32_t>>(results + 4));
        StoreStageResult(f0, static_cast<int32_t>(Load32(results)));
        StoreStageResult(f1, static_cast<int32_t>(Load32(results + 4)));
    }
    render::ProfileMarker(0x00FFFFFF, 8);

    SyncPlacement(f0, p0);
    SyncPlacement(f1, p1);
    UpdateFighterRootDelta(f0);
    UpdateFighterRootDelta(f1);
    LimitPairSeparation(f0);
    LimitPairSeparation(f1);

    auto ground = GroundContacts();
    LatchByte52(*f0);
    MeasureFighterGroundHeights(ground, f0);
    LatchByte52(*f1);
    MeasureFighterGroundHeights(ground, f1);
    PoseFighterWithAttachments(f0);
    PoseFighterWithAttachments(f1);
    UpdateStageForFighters(f0, f1);
    CopyBodyPoint(f0);
    CopyBodyPoint(f1);

    const float half = LoadFloat(kHalfAddress);
    const float x0 = f0->position[0], y0 = f0->position[1], z0 = f0->position[2];
    const float x1 = f1->position[0], y1 = f1->position[1], z1 = f1->position[2];
    state->pairMidpoint[0] = (x0 + x1) * half;
    state->pairMidpoint[1] = (y0 + y1) * half;
    state->pairMidpoint[2] = (z0 + z1) * half;
    const float dx = x1 - x0, dz = z1 - z0;
    state->pairDistance = std::sqrt(dz * dz + dx * dx);
    const float measured = framework::AngleAtan2(dz, dx);
    state->pairAngle = measured;

    float facing = measured;
    if (f0->rootMotionEnable > 0 && f1->rootMotionEnable > 0) {
        const float d = framework::WrapSignedUnit(measured - state->pairFacing);
        float rate = half * f0->turnFloats[0];
        if (rate < LoadFloat(kLeastTurnRate)) rate = LoadFloat(kLeastTurnRate);
        const float rate1 = half * f1->turnFloats[0];
        if (rate < rate1) rate = rate1;
        float step = rate * d;
        if (step > 0.0f) {
            if (step > LoadFloat(kLargestTurnStep)) step = LoadFloat(kLargestTurnStep);
        } else if (step < LoadFloat(image::kSmallestTurnStep)) {
            step = LoadFloat(image::kSmallestTurnStep);
        }
        facing = framework::WrapSignedUnit(state->pairFacing + step);
    }
    state->pairFacing = facing;

    CopyOpponentAttack(*f0, *f1);
    CopyOpponentAttack(*f1, *f0);
    render::ProfileMarker(0x00FF00FF, 1);

    if (f0->loadState2 == kPartDataReady && f1->loadState2 == kPartDataReady) {
        const int32_t f1m7 = TestActionPartMask(f1, 7);
        const int32_t f1m6 = TestActionPartMask(f1, 6);
        const int32_t f0m7 = TestActionPartMask(f0, 7);
        const int32_t f0m6 = TestActionPartMask(f0, 6);
        CollidePartLists(Parts(f0), Bones(f0), Parts(f1), Bones(f1), f0m6 != 0, f0m7 != 0, f1m6 != 0, f1m7 != 0);
    }
    render::ProfileMarker(0xFF0000FF, 3);
    ApplyFighterContacts(f0);
    ApplyFighterContacts(f1);
}
GUEST_ROUTINE_AT(0x821CC5C8, UpdateFighterPair);

}  // namespace game::fight
