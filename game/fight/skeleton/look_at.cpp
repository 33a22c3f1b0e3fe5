// The look-at controller of the pose step: the primary channel (published on
// the pose object) and the secondary channel (published on the two linked look
// objects), each easing a look point toward the opponent's head bone or the
// current view's point; and the two scene-state tests it shares.
#include "game/fight/skeleton/look_at.h"

#include <cstddef>
#include <cstring>

#include "game/fight/records/fighter_variables.h"
#include "game/fight/skeleton/node_controllers.h"
#include "game/fight/tasks/fighter_motion.h"
#include "game/framework/math/math_native.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_pose.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"

namespace game::fight {

namespace {

constexpr GuestAddress kPrimaryLookRate = image::kAt820040F4;
constexpr GuestAddress kSecondaryLookRate = image::kAt82000930;
// The game-state counter the view override compares with its limit.
constexpr GuestAddress kViewLookCounterAddress = flow::kGameStateAddress + offsetof(flow::GameState, restartFrames);
constexpr uint32_t kViewPointOffset = 1712;        // of the current view record
constexpr uint32_t kHeadBoneOffset = 5 * 64 + 48;  // translation row of matrix 5
constexpr int32_t kBlockedMode = 10;
constexpr int32_t kNoViewCharacter = 5;
constexpr int32_t kLookByte = 23;
constexpr int32_t kSecondaryLookByte = 24;

// The linked look object: its look point and its flag.
struct LookObject {
    Float4 point;         // +0x00
    be<uint32_t> active;  // +0x10  0 off
};
static_assert(offsetof(LookObject, active) == 16);

bool MotionForbidsLook(const FighterRecord& f) {
    return ((static_cast<uint16_t>(f.slots[0].motionId.get()) >> 12) & 0xF) == 1;
}

bool ModeBlocksLook() { return flow::GetModeControl()->currentMode == kBlockedMode; }

// True when the view point replaces the opponent as target.
bool ViewLookApplies(GuestAddress fighter) {
    const auto state = flow::GetGameState();
    if (state->restartWord == 0) return false;
    const int32_t limit = state->controllingPlayer == fighter ? 80 : 60;
    return static_cast<int32_t>(Load32(kViewLookCounterAddress)) > limit;
}

// The three words at `point` (one address translation for the three).
void CopyPoint(Float4& target, GuestAddress point) {
    const Float4& p = *GuestPtr<Float4>(point);
    const float x = p.x, y = p.y, z = p.z;
    target.x = x;
    target.y = y;
    target.z = z;
}

void SetToViewPoint(Float4& target) { CopyPoint(target, Load32(render::kCurrentViewAddress) + kViewPointOffset); }

void SetToPoint(Float4& target, GuestAddress point) {
    CopyPoint(target, point);
    target.w = 1.0f;
}

void Ease(Float4& cur, const Float4& target, float rate) {
    const float cx = cur.x, cy = cur.y, cz = cur.z;
    const float tx = target.x, ty = target.y, tz = target.z;
    cur.x = framework::native::Fmadd(tx - cx, rate, cx);
    cur.y = framework::native::Fmadd(ty - cy, rate, cy);
    cur.z = framework::native::Fmadd(tz - cz, rate, cz);
}

}  // namespace

int32_t IsPrimaryLookAllowed(GuestPtr<FighterRecord> fighter) {
    const FighterRecord& f = *fighter;
    if (ModeBlocksLook()) return 0;
    const auto state = flow::GetGameState();
    if (state->matchPhase == 2) return 0;
    switch (state->sceneState) {
        case flow::kSceneStateBoutOpening:
        case flow::kSceneStateFighterEntrance:
        case flow::kSceneStateOpponentIntro:
        case flow::kSceneStateShowcase:
        case flow::kSceneStateCharacterViewer:
            return 0;
        default:
            break;
    }
    for (int v : {3, 27, 35, 57, 28, 18, 9, 32, 4, 14})
        if (f.byteVariables[v] != 0) return 0;
    switch (static_cast<uint16_t>(f.shortVariables[3].get())) {
        case 8:
        case 9:
        case 16:
        case 17:
        case 18:
        case 19:
        case 24:
            return 0;
        default:
            break;
    }
    return MotionForbidsLook(f) ? 0 : 1;
}
GUEST_ROUTINE_AT(0x821C6A30, IsPrimaryLookAllowed);

int32_t IsSecondaryLookAllowed(GuestPtr<FighterRecord> fighter) {
    const FighterRecord& f = *fighter;
    const int32_t scene = flow::GetGameState()->sceneState;
    if (ModeBlocksLook() || scene == flow::kSceneStateBoutOpening || scene == flow::kSceneStateFighterEntrance)
        return 0;
    if (IsForcedLookSceneState() == 1) return 1;
    if (f.byteVariables[3] != 0) return 1;
    if (f.byteVariables[18] != 0 || f.byteVariables[32] != 0 || f.byteVariables[4] != 0) return 0;
    return MotionForbidsLook(f) ? 0 : 1;
}
GUEST_ROUTINE_AT(0x821C6B48, IsSecondaryLookAllowed);

void UpdateFighterLookAt(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    const GuestAddress address = fighter.Address();
    FighterPoseState& pose = *GuestPtr<FighterPoseState>(address + kFighterPoseStateOffset);
    const GuestPtr<LookObject> object1(f.poseBlock.blend.lookTargetB.get());
    const GuestPtr<LookObject> object2(f.poseBlock.blend.lookTargetA.get());
    // Departure: a look object word of 0 (a
    // fighter whose pose block has no linked look objects) was written through
    // address 0; here such an object is left out.
    auto setActive = [&](uint32_t v) {
        if (object1) object1->active = v;
        if (object2) object2->active = v;
    };
    if (f.footPlanting == 0 || f.lookEnable == 0) {
        pose.aimRequestA = 0;
        pose.aimRequestB = 0;
        setActive(0);
        return;
    }
    const GuestPtr<FighterRecord> opp = f.opponent;
    const GuestAddress head = opp.Address() + kFighterBoneSetRingOffset +
                              sizeof(FighterBoneSet) * static_cast<uint32_t>(opp->boneSetIndex.get()) + kHeadBoneOffset;

    // The primary channel.
    pose.aimRequestA = 1;
    pose.aimRequestB = 1;
    auto off = [&] {
        pose.aimRequestA = 0;
        pose.aimRequestB = 0;
    };
    switch (static_cast<uint16_t>(f.shortVariables[7].get())) {
        case 0:
            off();
            SetToPoint(f.primaryLookTarget, head);
            break;
        case 1:
            if (IsPrimaryLookAllowed(fighter) == 0) off();
            SetToPoint(f.primaryLookTarget, head);
            if (f.characterId != kNoViewCharacter && ViewLookApplies(address)) SetToViewPoint(f.primaryLookTarget);
            break;
        case 2:
            SetToViewPoint(f.primaryLookTarget);
            break;
        case 3:
            if (opp->active == 0) off();
            else SetToPoint(f.primaryLookTarget, head);
            break;
        default:
            break;
    }
    SetFighterByteVariable(fighter, kLookByte, pose.aimRequestA, 4);
    const float rate1 = f.rootMotionEnable == 0 ? 1.0f : LoadFloat(kPrimaryLookRate);
    Ease(f.primaryLook, f.primaryLookTarget, rate1);
    pose.lookTarget.x = f.primaryLook.x;
    pose.lookTarget.y = f.primaryLook.y;
    pose.lookTarget.z = f.primaryLook.z;
    std::memcpy(&pose.lookTarget.w, &f.primaryLook.w, 4);

    // The secondary channel.
    int32_t v = 1;
    switch (static_cast<uint16_t>(f.shortVariables[8].get())) {
        case 0:
            v = 0;
            break;
        case 1:
            if (opp->active == 0) {
                v = 0;
                break;
            }
            v = IsSecondaryLookAllowed(fighter);
            SetToPoint(f.secondaryLookTarget, head);
            if (IsSceneState15() == 1) v = 0;
            else if (ViewLookApplies(address)) SetToViewPoint(f.secondaryLookTarget);
            break;
        case 2:
            SetToViewPoint(f.secondaryLookTarget);
            break;
        case 3:
            if (opp->active == 0) v = 0;
            else SetToPoint(f.secondaryLookTarget, head);
            break;
        default:
            break;
    }
    setActive(static_cast<uint32_t>(v));
    SetFighterByteVariable(fighter, kSecondaryLookByte, v, 4);
    const float rate2 = f.rootMotionEnable <= 7 ? 1.0f : LoadFloat(kSecondaryLookRate);
    Ease(f.secondaryLook, f.secondaryLookTarget, rate2);
    // Departure: both objects receive the four words (the console copied object 1's).
    for (const GuestPtr<LookObject>& object : {object1, object2})
        if (object) std::memcpy(&object->point, &f.secondaryLook, sizeof(Float4));
}
GUEST_ROUTINE_AT(0x821C6C00, UpdateFighterLookAt);

int32_t IsSceneState15() { return flow::GetGameState()->sceneState == flow::kSceneState15 ? 1 : 0; }
GUEST_ROUTINE_AT(0x821D81C8, IsSceneState15);

int32_t IsForcedLookSceneState() {
    switch (flow::GetGameState()->sceneState) {
        case flow::kSceneStateCharacterScene:
        case flow::kSceneStateFighterChange:
        case flow::kSceneStateSpecialBout:
        case flow::kSceneState15:
            return 1;
        default:
            return 0;
    }
}
GUEST_ROUTINE_AT(0x821D81E8, IsForcedLookSceneState);

}  // namespace game::fight
