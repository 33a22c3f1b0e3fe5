#include "game/fight/records/fighter_constants.h"
#include "game/fight/collision/throw_setup.h"

#include "game/fight/records/slot_values.h"
#include "game/fight/tasks/facing.h"
#include "game/framework/accessors.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::fight {

namespace {

constexpr int kThrowingVariable = 28;
constexpr int kHeldVariable = 21;
constexpr int kHeldLinkedVariable = 18;
constexpr int kClearTracksVariableA = 32;
constexpr int kClearTracksVariableB = 4;
constexpr uint64_t kThrowingOverrideBit = 1ull << kThrowingVariable;
constexpr int kThrowTurnClipSource = 2;

}  // namespace

void SetUpThrow(GuestPtr<FighterRecord> f, int32_t motion, int32_t clip) {
    GuestPtr<flow::GameState> state = flow::GetGameState();
    // No throw is set up while the next opponent is presented or a transition runs.
    if (state->sceneState == flow::kSceneStateOpponentIntro || state->sceneState == flow::kSceneStateTransition) return;
    GuestPtr<FighterRecord> o = f->opponent;
    if (!o || o->loadState3 != kLoadStateReady) return;

    state->throwAttacker = f.Address();
    state->throwFrames = 0;
    state->throwMotion = f->slots[1].motionId.get();
    MotionSwitch()->throwAttacker = f;
    PendingThrow()->motion = motion;
    PendingThrow()->clip = clip;

    if (o->byteVariables[kHeldVariable] != 0) {
        for (int n : {kHeldVariable, kHeldLinkedVariable}) {
            o->pendingFlags[n] = 1;
            o->pendingValues[n] = 0;
        }
        o->poseState.bone1Rotation = GuestPtr<Matrix44>();
    }
    f->bodyX = o->bodyX.get();
    f->bodyZ = o->bodyZ.get();
    o->rootHeight = f->rootHeight.get();
    f->byteVariables[kHeldVariable] = 0;

    o->throwCount = o->throwCount + 1;
    if (o->throwCount >= 2) {
        ClearTrackVectors(o);
    } else {
        GuestPtr<MotionLayer> source = FighterClipSource(f, kThrowTurnClipSource);
        const GuestAddress entry = GetOffsetTableEntryOrDefault(source.Address(), source->reference.motion);
        const float turn = static_cast<float>(Load16(entry + 16) & 0xF000u) * LoadFloat(kQueuedTurnScaleAddress);
        f->throwTurn = turn;
        SetFighterParamFloats(o.Address(), framework::WrapSignedUnit(o->angle1668 - turn - LoadFloat(kHalfAddress)));
        SetFighterParamFloats(f.Address(), framework::WrapSignedUnit(o->yaw - f->throwTurn) - f->yaw);
        if (o->byteVariables[kClearTracksVariableA] != 0 || o->byteVariables[kClearTracksVariableB] != 0)
            ClearTrackVectors(o);
    }

    f->byteVariables[kThrowingVariable] = 1;
    GuestPtr<MotionSlot> slot = f->currentSlot;
    if (slot) slot->overrideMask = slot->overrideMask | kThrowingOverrideBit;
}
GUEST_ROUTINE_AT(0x821BFE08, SetUpThrow);

void ClearTrackVectors(GuestPtr<FighterRecord> f) {
    for (int k = 0; k < 4; ++k) {
        GuestPtr<MotionTrack> t = FighterTrack(f, k);
        for (int i = 0; i < 3; ++i) t->rootOffset[i] = 0.0f;
    }
}
GUEST_ROUTINE_AT(0x821C4F58, ClearTrackVectors);

}  // namespace game::fight
