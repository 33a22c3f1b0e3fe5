// The fighter event task (its update, the hit resolution and its steps: sway
// pulse, body orientation, contact value, contact effects, chain pins, the
// hit-chain reset), the state-versus-contact test of the contact handling and
// the match's post step.
#include "game/fight/tasks/fighter_events.h"

#include <algorithm>
#include <cmath>

#include "game/fight/objects/object_spawns.h"
#include "game/fight/records/fighter_constants.h"
#include "game/camera/blend_set.h"
#include "game/camera/camera_work.h"
#include "game/doors/effects.h"
#include "game/fight/collision/throw_reaction.h"
#include "game/fight/ground/ground_contact.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/motion/hit_chain.h"
#include "game/fight/motion/hit_launch.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_face.h"
#include "game/flow/practice/practice_marker.h"
#include "game/fight/records/fighter_damage.h"
#include "game/fight/records/fighter_life.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/skeleton/particle_chain.h"
#include "game/fight/skeleton/pose_step.h"
#include "game/fight/tasks/facing.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_body.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_vector.h"
#include "game/doors/opponent.h"
#include "game/records/cpu_places.h"
#include "game/render/frame/timing_markers.h"
#include "game/camera/view_sides.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/frontend/menus/screens.h"
#include "game/records/image_constants.h"
#include "game/doors/progress.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/render/view_records.h"

namespace game::fight {

namespace native = framework::native;
using native::Fmadd;
using native::Vec4;

namespace {

constexpr GuestAddress kFallingDirection = image::kMinusOne;
// Sway pulse.
constexpr GuestAddress kPulseAngleFactor = image::kAt82006910;
constexpr GuestAddress kPulseFastBelow = image::kAt820007DC;
constexpr GuestAddress kPulseEndAbove = image::kAt82003FEC;
constexpr GuestAddress kPulseFade = image::kAt82008664;
// Orientation.
constexpr GuestAddress kSectorOffsetFalling = image::kAt82003FA0;
constexpr GuestAddress kSectorOffsetRising = image::kAt82004318;
constexpr GuestAddress kSectorScale = image::kAt82012FA4;
// Contact value.
constexpr GuestAddress kAlternativeBase = image::kAt82003F64;
constexpr GuestAddress kCountValues = 0x8252CF00;
constexpr GuestAddress kSecondMultipliers = 0x8252CF20;
constexpr GuestAddress kByte42Multiplier = image::kAt82004130;
constexpr GuestAddress kDownUpsideMultiplier = image::kAt820042A8;
constexpr GuestAddress kDownMultiplier = image::kAt82000934;
// Chain pins.
constexpr GuestAddress kPinnedBones = 0x8252CF38;
// Contact effects.
constexpr GuestAddress kMarkThresholdA = image::kAt82004130;
constexpr GuestAddress kMarkThresholdB = image::kAt82003F68;
constexpr GuestAddress kPartList0 = 0x8252D0F8, kPartList1 = 0x8252D10C, kPartList2 = 0x8252D120,
                       kPartList3 = 0x8252D134;
constexpr GuestAddress kPartLists[4] = {kPartList0, kPartList1, kPartList2, kPartList3};
constexpr int kPartListLength = 19;
// Post step.
constexpr uint32_t kViewPositionSlot = 13;
constexpr uint32_t kCounterLimit = 65535;

Matrix44& Bone(GuestPtr<FighterRecord> f, int b) { return *FighterBone(f, b); }

int32_t SectorIndex(float angle, float offset) {
    return ConvertToS32Saturating(static_cast<float>((angle + offset) * LoadFloat(kSectorScale)));
}

}  // namespace

void StepFighterSwayPulse(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    if (f.holdFlag != 0) return;
    const int32_t state = f.pulseState;
    if (state == 0) {
        f.pulseValue = f.pulseValue * LoadFloat(kPulseFade);
    } else if (state == 1 || state == 2) {
        const float a = static_cast<float>(static_cast<int32_t>(f.pulseCounter)) * LoadFloat(kPulseAngleFactor);
        float s = framework::AngleSin(a);
        if (!(s >= 0.0f)) s = 0.0f;
        if (state == 2) s = -s;
        if (a < LoadFloat(kPulseFastBelow)) f.pulseCounter = f.pulseCounter + 6;
        if (a > LoadFloat(kPulseEndAbove)) f.pulseState = 0;
        f.pulseValue = LoadFloat(image::kPulseAmplitude) * s;
    }
    f.poseState.leanHeading = f.yaw + f.pulseBaseAngle;
    f.poseState.leanAngle = f.pulseValue;
    f.pulseCounter = f.pulseCounter + 1;
}
GUEST_ROUTINE_AT(0x821C34C0, StepFighterSwayPulse);

void ClassifyFighterBodyOrientation(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    if (f.holdFlag != 0) return;
    const native::Mat44 m = native::Load(Bone(fighter, 2));
    const Vec4 d = native::TransformNormal(m, native::Load(*GuestPtr<Float4>(image::kUpReference)));
    SetFighterByteVariable(fighter, 7, d.y < 0.0f ? 1 : 0, 4);
    const bool upsideDown = f.byteVariables[7] != 0;
    auto lengthXZ = [upsideDown](const native::Mat44& r, int row) {
        const float x = r.m[row][0], z = r.m[row][2];
        const float h = std::sqrt(Fmadd(z, z, x * x));
        return upsideDown ? -h : h;
    };
    auto choose = [](float change, float& offset, be<float>& direction) {
        if (change < 0.0f) {
            offset = LoadFloat(kSectorOffsetFalling);
            direction = LoadFloat(kFallingDirection);
        } else {
            offset = LoadFloat(kSectorOffsetRising);
            direction = LoadFloat(image::kOne);
        }
    };
    float offset = 0.0f;
    // Pitch from row 2.
    f.previousPitch = f.pitch;
    f.pitch = -framework::AngleAtan2(m.m[2][1], lengthXZ(m, 2));
    choose(f.pitch - f.previousPitch, offset, f.pitchDirection);
    const int32_t pi = SectorIndex(f.pitch, offset);
    f.pitchSector = static_cast<uint16_t>((4 + ((pi >> 10) & 3)) * 256);
    // Roll from row 0.
    f.previousRoll = f.roll;
    f.roll = framework::AngleAtan2(m.m[0][1], lengthXZ(m, 0));
    choose(f.roll - f.previousRoll, offset, f.rollDirection);
    const int32_t ri = SectorIndex(f.roll, offset);
    f.rollSector = static_cast<uint16_t>(((ri >> 10) & 3) * 256);
}
GUEST_ROUTINE_AT(0x821C35D0, ClassifyFighterBodyOrientation);

int32_t EvaluateStateAgainstContact(GuestPtr<FighterRecord> fighter, uint32_t a, uint32_t b) {
    a &= 0xFFFFu;
    b &= 0xFFFFu;
    if (a & 0x100u) return 0;
    const bool special = a == 129 || a == 193;
    if (!special && (a & 0x18u) == 0) return 0;
    const int32_t s = fighter->shortVariables[12];
    if (s <= 0 || s > 78) return 0;
    const int32_t r = s < 64 ? 11 : 12;
    const int32_t fb = special ? r : 0;
    const FighterRecord& o = *fighter->opponent;
    const bool a1 = a & 0x01u, a2 = a & 0x02u, a8 = a & 0x08u, a10 = a & 0x10u, a18 = a & 0x18u;
    const bool o38 = o.attackValues[10] >= 0, o40 = o.attackValues[11] >= 0, o92 = o.actionClass == 3;
    auto rule = [r](bool test, int32_t otherwise) { return test ? r : otherwise; };
    switch (s) {
        case 1:
        case 36:
        case 46:
            return rule(a1 && !a2 && a8, fb);
        case 2:
        case 15:
        case 20:
        case 21:
        case 37:
        case 45:
            return rule(a8, fb);
        case 3:
        case 38:
            return rule(a1 && a18, fb);
        case 4:
        case 39:
        case 47:
        case 67:
        case 77:
            return rule(a1 && a2 && a8, 0);
        case 5:
        case 40:
        case 68:
        case 75:
            return rule(a2 && a18, 0);
        case 6:
        case 41:
        case 69:
        case 78:
            return rule(!a8 && a10, 0);
        case 7:
        case 23:
        case 42:
            return rule(o38, fb);
        case 8:
        case 24:
        case 43:
            return rule(o40, fb);
        case 9:
        case 44:
            return rule(o92, fb);
        case 10:
        case 22:
            return rule(a1 && !a2 && a8 && o38, fb);
        case 11:
            return rule(a1 && a2 && a8 && o38, fb);
        case 12:
            return rule(!a8 && a10 && o38, fb);
        case 13:
        case 16:
            return rule(a8 && o38, fb);
        case 14:
        case 17:
            return rule(a2 && a18 && o38, fb);
        case 18:
            return rule(a8 && o40, fb);
        case 19:
            return rule(a2 && a18 && o40, fb);
        case 64:
        case 76:
            return rule(a1 && !a2 && a8, 0);
        case 65:
        case 74:
            return rule(a8, 0);
        case 66:
            return rule(a1 && a18, 0);
        case 70:
            return rule(o38, 0);
        case 71:
            return rule(o40, 0);
        case 72:
            return rule(o92, 0);
        case 73:
            return rule(a8 && (b & 0x10u), 0);
        default:
            return 0;  // 25..35 and 48..63 test nothing
    }
}
GUEST_ROUTINE_AT(0x821C37B8, EvaluateStateAgainstContact);

float ComputeContactValue(GuestPtr<FighterRecord> fighter) {
    const FighterRecord& f = *fighter;
    const float base = flow::GetGameState()->word21C != 0 ? LoadFloat(kAlternativeBase) : LoadFloat(image::kOne);
    const int32_t k = f.count15B8;
    if (k == 0) return 0.0f;
    const FighterRecord& o = *f.opponent;
    float t;
    if (o.word15C8 == 1)
        t = k == 6 ? static_cast<float>(f.params->contactValue6)
                   : LoadFloat(kCountValues + 4u * static_cast<uint32_t>(k));
    else t = o.attackContactValue;
    const float tb = t * base;
    float v =
        tb * LoadFloat(kSecondMultipliers + 4u * static_cast<uint32_t>(static_cast<int32_t>(f.contactTableIndex)));
    const uint8_t* bv = f.byteVariables;
    if (bv[2] != 0) v = v * LoadFloat(image::kByte2Multiplier);
    if (f.contactRow > 0) {
        const GuestAddress rows = flow::GetGameState()->levelWindowTable;
        v = v * LoadFloat(rows + 72u + 16u * static_cast<uint32_t>(static_cast<int32_t>(f.contactRow)));
    }
    if (bv[42] != 0) v = v * LoadFloat(kByte42Multiplier);
    if (bv[3] != 0) v = v * (bv[7] != 0 ? LoadFloat(kDownUpsideMultiplier) : LoadFloat(kDownMultiplier));
    return v;
}
GUEST_ROUTINE_AT(0x821C3A88, ComputeContactValue);

void SpawnContactEffects(GuestPtr<FighterRecord> fighter, GuestPtr<be<int16_t>> params) {
    (void)params;  // the spawn groups read only the fighter and the part
    const FighterRecord& f = *fighter;
    const float q = ReturnZeroFloat();
    const int marks = q >= 1.0f ? 1 : q >= LoadFloat(kMarkThresholdA) ? 2 : q >= LoadFloat(kMarkThresholdB) ? 3 : 4;
    GuestAddress list = kPartLists[0];
    if (f.contactRecord != 0u) {
        const int32_t side = static_cast<int32_t>(camera::ViewSideOfFighterLine());
        const bool same = side == f.fighterIndex;
        if (Load16(f.contactRecord + 52) & 0x0008u) list = same ? kPartLists[0] : kPartLists[3];
        else list = same ? kPartLists[2] : kPartLists[1];
    }
    const bool practice = flow::GetGameState()->gameMode == flow::kGameModePractice;
    int spawned = 0;
    bool markerShown = false;
    for (int i = 0; i < kPartListLength; ++i) {
        const int32_t part = static_cast<int8_t>(Load8(list + static_cast<uint32_t>(i)));
        const uint8_t kind =
            Load8(fighter.Address() + offsetof(FighterRecord, partEffectKinds) + static_cast<uint32_t>(part));
        switch (kind) {
            case 1:
                if (spawned < marks) {
                    SpawnEffectGroupB(fighter, part);
                    ++spawned;
                    if (practice && !markerShown) {
                        CallRegistered<&flow::ShowPracticeHitMarker>(flow::kPracticeModeStateAddress, fighter, part);
                        markerShown = true;
                    }
                }
                break;
            case 2:
                SpawnEffectGroupG(fighter, part);
                break;
            case 3:
                SpawnEffectGroupF(fighter, part);
                break;
            case 4:
                SpawnEffectGroupE(fighter, part);
                break;
            case 5:
                SpawnEffectGroupC(fighter, part);
                break;
            case 6:
                SpawnEffectGroupD(fighter, part);
                break;
            case 7:
                SpawnEffectGroupA(fighter, part);
                break;
            default:
                break;
        }
    }
}
GUEST_ROUTINE_AT(0x821C3BA0, SpawnContactEffects);

void RunFighterPostStep() {
    GuestPtr<flow::GameState> gs = flow::GetGameState();
    GuestPtr<framework::TaskNode> node = framework::Scheduler()->current;
    if (gs->matchRunning == 0) {
        node->command = 1;
        return;
    }
    const GuestPtr<FighterRecord> f0 = GetFighterRecord(0), f1 = GetFighterRecord(1);
    auto handToView = [](GuestAddress position) {
        const GuestAddress object = render::CurrentViewRecord().Address() + offsetof(render::ViewRecord, renderObject);
        CallVirtual<void>(object, kViewPositionSlot, position);
    };
    const int32_t scene = gs->sceneState;
    if (scene == flow::kSceneStateShowcase || scene == flow::kSceneStateCharacterViewer) {
        const GuestPtr<FighterRecord> p(gs->controllingPlayer);
        handToView(p.Address() + offsetof(FighterRecord, position));
        TrackFighterPointsOnGround(GroundContacts(), p);
        CallRegistered<&effects::EmitFighterGroundEffect>(p.Address());
        UpdateStageForFighters(f0, f1);
        return;
    }
    if (scene != flow::kSceneStateBoutOpening && scene != flow::kSceneStateFighterEntrance) {
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            if (f->byteVariables[50] == 0)
                for (int i = 0; i < 4; ++i) f->savedPosition[i] = f->position[i];
            handToView(f.Address() + offsetof(FighterRecord, savedPosition));
        }
    }
    if (f0->holdFlag != 0 || f1->holdFlag != 0) return;
    ApplyPendingByteVariables(f0);
    ApplyPendingByteVariables(f1);
    if (gs->resultByte == 0xFF) {
        const bool d0 = f0->byteVariables[14] != 0, d1 = f1->byteVariables[14] != 0;
        if (d0 && d1) gs->resultByte = 2;
        else if (d0) gs->resultByte = 1;
        else if (d1) gs->resultByte = 0;
    }
    if (scene == flow::kSceneStateReplay) return;
    const int32_t counter = static_cast<int32_t>(static_cast<uint32_t>(node->word44));
    if (counter >= 3 && EvaluateFighterRule(f0, 1) != 0 && EvaluateFighterRule(f1, 1) != 0) {
        TrackFighterPointsOnGround(GroundContacts(), f0);
        TrackFighterPointsOnGround(GroundContacts(), f1);
        CallRegistered<&effects::EmitFighterGroundEffect>(f0.Address());
        CallRegistered<&effects::EmitFighterGroundEffect>(f1.Address());
        if (gs->matchPhase != 2) {
            if (f0->byteVariables[30] != 0) opponent::RunCpuStep(opponent::CpuPresetBlockOf(0).Address(), f0.Address());
            if (f1->byteVariables[30] != 0) opponent::RunCpuStep(opponent::CpuPresetBlockOf(1).Address(), f1.Address());
        }
    }
    if (counter <= static_cast<int32_t>(kCounterLimit)) node->word44 = static_cast<uint32_t>(counter + 1);
}
GUEST_ROUTINE_AT(0x821C3FA8, RunFighterPostStep);

void PinChainTargetsToBones(GuestPtr<FighterRecord> fighter) {
    IkTargetRecord* ik = fighter->poseState.ik;
    const float one = LoadFloat(image::kOne);
    for (int k = 0; k < 4; ++k) {
        const int16_t b = static_cast<int16_t>(Load16(kPinnedBones + 2u * static_cast<uint32_t>(k)));
        const Matrix44& m = Bone(fighter, b);
        IkTargetRecord& t = ik[4 + k];
        t.target.x = m.m[3][0];
        t.target.y = m.m[3][1];
        t.target.z = m.m[3][2];
        t.target.w = one;
        t.weight = one;
    }
}
GUEST_ROUTINE_AT(0x821C4558, PinChainTargetsToBones);

void ResetFighterHitChain(GuestPtr<FighterRecord> fighter, int32_t keepGuarded) {
    constexpr uint32_t kGuardedBits = 0x7FE00;  // attribute flag bits 9..18
    FighterRecord& f = *fighter;
    if (keepGuarded != 0 && (f.params->flags & kGuardedBits) != 0) return;
    f.word15C4 = 0;
    f.word15C8 = 1;
    f.attackBonus = 0;
    f.attackContactValue = LoadFloat(image::kOne);
    SetFighterShortVariable(fighter, 19, 0, kSourceFighter);
}
GUEST_ROUTINE_AT(0x821C8B90, ResetFighterHitChain);

namespace {

// ---- the hit resolution ---------------------------------------------------------------------

constexpr GuestAddress kResistanceFactorA = image::kAt82003F90;  // attribute bit 0x8000
constexpr GuestAddress kResistanceFactorB = image::kAt82003F68;  // attribute bit 0x10000
constexpr GuestAddress kCharacter19Step = image::kAt82003FB4;
constexpr GuestAddress kCharacter19Base = image::kAt82004130;
constexpr GuestAddress kFinishingBonus = image::kAt82003F64;
// Camera values of codes 8 and 11.
constexpr GuestAddress kCamera8Value = image::kAt82000950;
constexpr GuestAddress kCamera8FadeIn = image::kAt8200092C;
constexpr GuestAddress kCamera8Hold = image::kAt82000924;
constexpr GuestAddress kCamera11Value = image::kAt82003FB4;
constexpr GuestAddress kCamera11FadeIn = image::kAt82008704;
constexpr GuestAddress kCamera11Hold = image::kAt8200092C;
constexpr GuestAddress kCamera11Back = image::kAt8200DED4;
// The reaction.
constexpr GuestAddress kRecoilAngleEven = image::kAt820079F4;
constexpr GuestAddress kFinishingLaunchV = image::kAt82000948;
constexpr GuestAddress kOpponentTailScale = image::kAt82000950;
constexpr GuestAddress kMaximumLife = image::kAt82007034;
constexpr GuestAddress kNoLaunchScale = image::kMinusOne;  // codes 13 and 14: negative, no launch

constexpr uint32_t kResistanceBits = 0x78000;
constexpr uint32_t kResistanceBitA = 0x8000;
constexpr uint32_t kResistanceBitB = 0x10000;
constexpr int16_t kCharacter19 = 19;
constexpr int32_t kMaxCode6Count = 10;
constexpr int32_t kChainHits = 4;  // from the fourth hit of a chain on
constexpr int32_t kHeldMotion = 8192;
constexpr int16_t kRowZeroValue = -32768;
constexpr int32_t kReactionTableEntry = 3;  // of the shared fight data
constexpr uint32_t kLaunchMaskOffset = offsetof(PlayerSetupEntry, launch);
constexpr uint32_t kHitCountMaskOffset = offsetof(PlayerSetupEntry, hitCount);
constexpr uint32_t kCollapseMaskOffset = offsetof(PlayerSetupEntry, word034);
constexpr uint32_t kCollapsedMatrixOffset = 6784;  // matrix 106 of the bone-matrix buffer

// What the first half of the resolution hands to the second (host locals of
// one frame's call).
struct HitResolution {
    GuestPtr<HitDataRecord> hit;
    bool finishing = false;
    bool extraReaction = false;
};

// Builds achievement condition n on the guest stack, tries it for `who` and
// ends it again; the answer is not used.
void TryAchievement(void (*construct)(GuestAddress), GuestAddress (*destroy)(GuestAddress, uint32_t),
                    GuestPtr<FighterRecord> who) {
    GuestStackFrame frame(16);
    const GuestAddress condition = frame.Take(16);
    construct(condition);
    CallRegistered<&progress::TryAwardAchievement>(condition, who.Address());
    destroy(condition, 0);
}

// Starts the camera interlude on `target` unless child 1 of the view's camera
// already weighs in.
void CameraStep(GuestPtr<FighterRecord> target, float value, float fadeIn, float hold, float back) {
    const GuestAddress view = Load32(render::kCurrentViewAddress);
    const camera::BlendSetPtr set(view + render::kViewCameraBlendSetOffset);
    if (camera::BlendSetGetChildWeight(set, 1) != 0.0f) return;
    CallRegistered<&camera::CameraForwardByteToChild>(target.Address());
    CallRegistered<&camera::SetCameraWorkValue>(value);
    CallRegistered<&camera::StartCameraTask>(fadeIn, hold, back);
}

// The first dispatch's row of the default kind (codes 3, 4, 5, 7, 9 and any
// other value).
void CountDefaultResult(GuestPtr<FighterRecord> fighter) {
    const GuestPtr<FighterRecord> opponent = fighter->opponent;
    fighter->comboWord15A8 = fighter->comboWord15A8 + 1;
    QueueOpponentByteVariable(fighter, 34, 1);
    TryAchievement(&progress::InitAchievementCondition15, &DestroyAchievementCondition15, opponent);
    TryAchievement(&progress::InitAchievementCondition6, &DestroyAchievementCondition6, opponent);
    ResetFighterHitChain(opponent, 1);
    CallRegistered<&AddMatchStat1>(opponent);
}

void RunFirstDispatch(GuestPtr<FighterRecord> fighter, HitResolution& r) {
    FighterRecord& f = *fighter;
    const GuestPtr<FighterRecord> opponent = f.opponent;
    switch (f.hitResultWork) {
        case 1:
            QueueOpponentByteVariable(fighter, 57, 1);
            ResetFighterHitChain(opponent, 1);
            CallRegistered<&AddMatchStat2>(opponent);
            opponent::CountOpponentMotionKinds(opponent::CpuRecordOf(f.fighterIndex).Address(), fighter.Address());
            if (opponent->attackValues[2] >= 8 || opponent->attackValues[3] >= 8) {
                TryAchievement(&progress::InitAchievementCondition3, &DestroyAchievementCondition3, opponent);
                r.extraReaction = true;
            }
            break;
        case 2:
        case 10:
        case 13:
        case 14:
        case 15:
            break;
        case 6:
            f.contactRow = std::min(f.contactRow + 1, kMaxCode6Count);
            CountDefaultResult(fighter);
            break;
        case 8:
            ResetFighterHitChain(opponent, 1);
            CameraStep(opponent, LoadFloat(kCamera8Value), LoadFloat(kCamera8FadeIn), LoadFloat(kCamera8Hold),
                       LoadFloat(kCamera8Hold));
            break;
        case 11:
            SetFighterShortVariable(fighter, 9, 20, kSourceFighter);
            CameraStep(fighter, LoadFloat(kCamera11Value), LoadFloat(kCamera11FadeIn), LoadFloat(kCamera11Hold),
                       LoadFloat(kCamera11Back));
            CallRegistered<&AddMatchStat5>(fighter);
            TryAchievement(&progress::InitAchievementCondition4, &DestroyAchievementCondition4, fighter);
            TryAchievement(&progress::InitAchievementCondition13, &DestroyAchievementCondition13, fighter);
            break;
        case 12:
            SetFighterShortVariable(fighter, 9, 19, kSourceFighter);
            ResetFighterHitChain(opponent, 1);
            break;
        default:  // 3, 4, 5, 7, 9 and any other value
            CountDefaultResult(fighter);
            break;
    }
}

// The damage scale +5568.
void ComputeDamageScale(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    const FighterRecord& o = *f.opponent;
    GuestPtr<flow::GameState> gs = flow::GetGameState();
    const float s = ComputeContactValue(fighter);
    f.matchRecordFactor = s;
    float m = LoadFloat(image::kOne);
    const uint32_t flags = f.params->flags;
    const float resistance = f.speedModifier;
    if (resistance > 0.0f && (flags & kResistanceBits) != 0) {
        if (flags & kResistanceBitA)
            m = LoadFloat(image::kOne) / (resistance * LoadFloat(kResistanceFactorA) + LoadFloat(image::kOne));
        if (flags & kResistanceBitB)
            m = LoadFloat(image::kOne) / (resistance * LoadFloat(kResistanceFactorB) + LoadFloat(image::kOne));
    }
    f.matchRecordFactor = m * s;
    if (gs->short0A != 0) f.matchRecordFactor = GetPlayerSetupScale(fighter) * f.matchRecordFactor;
    if (f.characterId == kCharacter19) f.matchRecordFactor = f.matchRecordFactor * gs->character19Taken;
    if (o.characterId == kCharacter19) {
        float k = gs->character19Dealt;
        if (k < 0.0f) {
            const float spread = static_cast<float>(static_cast<int32_t>(gs->short104) - gs->short102);
            k = LoadFloat(kCharacter19Base) * (spread * LoadFloat(kCharacter19Step) + LoadFloat(image::kOne));
        }
        f.matchRecordFactor = f.matchRecordFactor * k;
    }
    f.matchRecordFactor = f.matchRecordFactor * o.params->attackScale;
    f.matchRecordFactor = f.matchRecordFactor * f.params->defenceScale;
}

// Whether this hit's damage takes the life below its floor; when it does the
// finishing bonus is added to the damage.
bool FinishingTest(FighterRecord& f) {
    if (f.health - f.matchRecordFactor * f.pendingDamage < f.character19Offset) {
        f.pendingDamage = f.pendingDamage + LoadFloat(kFinishingBonus);
        return true;
    }
    return false;
}

// The first half: extra codes, the working copy and its cancellations, base
// damage, hit counts, the per-code effects and the damage scale. Answers
// false when the working copy is 0.
bool DeriveHitResult(GuestPtr<FighterRecord> fighter, HitResolution& r) {
    FighterRecord& f = *fighter;
    FighterRecord& o = *f.opponent;
    GuestPtr<flow::GameState> gs = flow::GetGameState();
    const uint8_t* bv = f.byteVariables;
    if (bv[51] != 0 && gs->roundResult == flow::kRoundResultNone && f.knockOutState == 0) f.hitResultCode = 3;
    if (bv[39] != 0 && f.shortVariables[17] >= 2) f.hitResultCode = 14;
    if (f.hitResultCode == 0 && bv[41] == 0 && bv[50] != 0 && (bv[20] != 0 || bv[18] != 0 || bv[4] != 0)) {
        const float clock = FighterSlot(fighter, bv[14] != 0 ? 1 : 0)->clock;
        const float limit = f.latchedSlot1Clock;
        if (limit > 0.0f && limit <= clock) f.hitResultCode = 13;
    }
    f.hitResultWork = f.hitResultCode;
    if (f.hitResultCode == 11 && o.hitResultCode != 0) {
        CallRegistered<&SpawnContactEffects>(
            fighter, GuestPtr<be<int16_t>>(f.action.Address() + offsetof(ActionRecord, short08)));
        f.hitResultWork = 0;
    }
    if (f.hitResultCode != 0 && o.hitResultCode == 8) {
        f.hitResultWork = 0;
        // Departure: the console clears as many bytes as the part list has contact ids;
        // here no more than the flag bytes there are.
        const int32_t n = std::min<int32_t>(f.partBlock.contactCount, sizeof f.partEffectKinds);
        for (int32_t i = 0; i < n; ++i) f.partEffectKinds[i] = 0;
    }
    if (f.hitResultWork == 0) return false;

    r.hit = GuestPtr<HitDataRecord>(f.contactRecord != 0u ? f.contactRecord.get() : kZeroHitDataAddress);
    if (bv[20] != 0) QueueOpponentByteVariable(fighter, 28, 0);
    if (f.hitResultWork == 14) {
        const float base = f.baseDamage;
        f.pendingDamage = Fmadd(base, LoadFloat(image::kCode14DamageRate), -(base * f.damageFraction));
    } else {
        f.damageFraction = LoadFloat(image::kZero);
        f.damageApplied = LoadFloat(image::kZero);
        const float d = f.damageUnit * static_cast<float>(r.hit->baseDamage.get());
        f.baseDamage = d;
        f.pendingDamage = d;
    }
    f.count15B8 = f.stateCode;
    f.word15BC = std::max<int32_t>(f.word15BC, f.stateCode);
    RunFirstDispatch(fighter, r);
    ComputeDamageScale(fighter);
    r.finishing = gs->gameMode != flow::kGameModePractice && FinishingTest(f);
    if (o.actionOwner && f.hitResultWork != 8) {
        o.hitSlotClock = o.actionOwner->clock;
        SetFighterByteVariable(fighter, 33, 0, kSourceFighter);
    }
    return true;
}

// Departure: entry `index` of the fighter's reaction table, or none when the index lies
// outside the table. The console reads any index unchecked; the bound here is
// the size of entry 3 of the shared fight data, which the table is (its first
// word, also kept at +5912, precedes the 52-byte entries).
GuestPtr<ReactionEntry> ReactionEntryAt(const FighterRecord& f, int32_t index) {
    const GuestAddress data = FighterShared()->sharedFightData;
    if (data == 0u || index < 0 || f.word171C == 0u) return GuestPtr<ReactionEntry>();
    const uint32_t size = framework::GetOffsetTableEntrySize(data, kReactionTableEntry);
    const uint32_t count = size < 4 ? 0 : (size - 4) / sizeof(ReactionEntry);
    if (static_cast<uint32_t>(index) >= count) return GuestPtr<ReactionEntry>();
    return GuestPtr<ReactionEntry>(f.word171C + sizeof(ReactionEntry) * static_cast<uint32_t>(index));
}

// Departure: motion `column` of a group of an entry; false (no motion) for a missing
// entry or a column outside the group, which the console reads unchecked.
bool ReactionMotion(GuestPtr<ReactionEntry> e, be<int16_t> (ReactionEntry::*group)[8], int32_t column,
                    int32_t& motion) {
    if (!e || column < 0 || column >= 8) return false;
    motion = ((*e).*group)[column];
    return true;
}

// The choice of the second dispatch.
struct Reaction {
    int32_t slot0 = -1;     // L
    int32_t slot1 = -1;     // S
    int32_t recovery = -1;  // Q
    int32_t vector = 0;     // n
    int32_t short9 = 1;     // M
    int32_t launchMode = -1;
    float horizontal = 1.0f;
    float vertical = 1.0f;
    float launchScale = 1.0f;
};

void ApplyHitReaction(GuestPtr<FighterRecord> fighter, int32_t taskIndex, HitResolution& r) {
    FighterRecord& f = *fighter;
    const GuestPtr<FighterRecord> opponent = f.opponent;
    FighterRecord& o = *opponent;
    GuestPtr<flow::GameState> gs = flow::GetGameState();
    const HitDataRecord& h = *r.hit;
    const uint8_t* bv = f.byteVariables;
    const int32_t hits = f.count15B8;

    // Reaction entries and column.
    const int32_t i1 = h.reactionEntry;
    int32_t i2 = i1;
    if (hits >= kChainHits) {
        TryAchievement(&progress::InitAchievementCondition11, &DestroyAchievementCondition11, opponent);
        i2 = h.chainReactionEntry;
    }
    GuestPtr<ReactionEntry> eA = ReactionEntryAt(f, i1), eB = ReactionEntryAt(f, i2);
    if (f.wallHitId != -1) eA = eB = ReactionEntryAt(f, f.wallHitId);
    const bool sel = (bv[60] != 0 ? bv[53] : bv[2]) != 0;
    const int32_t k = f.contactTableIndex;
    const int32_t q = sel ? k + 4 : k;

    Reaction c;
    c.horizontal = LoadFloat(image::kOne);
    c.vertical = LoadFloat(image::kOne);
    c.launchScale = LoadFloat(image::kOne);
    int32_t v = 0;
    auto special = [&]() {
        CallRegistered<&PinChainTargetsToBones>(fighter);
        c.slot0 = 0;
        c.slot1 = v & 0x7FFF;
        c.short9 = 7;
    };
    auto opponentTail = [&]() {
        f.short1590 = o.attackValues[2];
        f.short1592 = o.attackValues[3];
        c.launchScale = LoadFloat(kOpponentTailScale);
        c.slot1 = kHeldMotion;
        c.slot0 = 0;
    };
    auto plainMotion = [&](int32_t motion) {
        c.slot1 = motion;
        c.slot0 = sel ? 1 : 0;
        c.short9 = sel ? 3 : 2;
    };
    switch (f.hitResultWork) {
        case 1:
            f.matchRecordFactor = std::min(f.params->code1Taken + o.params->code1Dealt, LoadFloat(image::kOne));
            f.short1590 = o.attackValues[2];
            f.short1592 = o.attackValues[3];
            r.finishing = FinishingTest(f);
            if (r.finishing) {
                c.slot1 = kHeldMotion;
                c.slot0 = sel ? 1 : 0;
            } else if (ReactionMotion(eA, &ReactionEntry::motions24, q, v)) {
                c.slot1 = v;
                c.slot0 = sel ? 1 : 0;
            }
            c.vector = 5;
            c.recovery = h.recovery[2];
            c.launchMode = -2;
            break;
        case 2: {
            f.matchRecordFactor = 0.0f;
            SetFighterByteVariable(fighter, 36, 1, kSourceFighter);
            QueueOpponentByteVariable(fighter, 33, 0);
            QueueOpponentByteVariable(fighter, 27, 0);
            QueueOpponentByteVariable(fighter, 35, 1);
            const int32_t s10 = f.shortVariables[10];
            if (s10 == 2 || s10 == 4 || s10 == 6) {
                f.pulseState = 2;
                f.pulseBaseAngle = LoadFloat(kRecoilAngleEven);
                f.pulseCounter = 0;
            } else if (s10 == 3 || s10 == 5 || s10 == 7) {
                f.pulseState = 1;
                f.pulseBaseAngle = LoadFloat(image::kRecoilAngleOdd);
                f.pulseCounter = 0;
            }
            c.recovery = 0;
            c.launchScale = 0.0f;
            break;
        }
        case 4:
        case 5:
            if (!ReactionMotion(eB, &ReactionEntry::motions04, q, v)) {
                c.vector = hits < kChainHits ? 0 : 2;
                c.recovery = hits < kChainHits ? h.recovery[1] : h.recovery[4];
            } else if (v < 0) {
                f.hitResultWork = 5;
                if (r.finishing) {
                    c.horizontal = LoadFloat(image::kFinishingLaunchH);
                    c.vertical = LoadFloat(kFinishingLaunchV);
                }
                if (gs->short0A != 0 && PlayerOptionOn(f.fighterIndex, kLaunchMaskOffset)) {
                    const PlayerSetupEntry& e = GetPlayerSetupTable()->entries[f.fighterIndex];
                    c.horizontal = c.horizontal * PlayerOptionValue(f.fighterIndex, e.launch);
                }
                c.vector = hits < kChainHits ? 1 : 3;
                c.recovery = hits < kChainHits ? h.recovery[0] : h.recovery[3];
                special();
            } else {
                plainMotion(v);
                c.vector = hits < kChainHits ? 0 : 2;
                c.recovery = hits < kChainHits ? h.recovery[1] : h.recovery[4];
            }
            break;
        case 6:
            CallRegistered<&PinChainTargetsToBones>(fighter);
            c.launchMode = f.contactRow;
            c.vector = 4;
            c.slot1 = kHeldMotion;
            c.short9 = 14;
            break;
        case 7: {
            c.vector = 6;
            c.recovery = h.recovery[0];
            const bool upended = bv[7] != 0;
            if (r.finishing) {
                c.slot1 = kHeldMotion;
                c.slot0 = upended ? 8194 : 8193;
            } else if (ReactionMotion(eA, &ReactionEntry::motions14, upended ? k + 4 : k, v)) {
                c.slot1 = v;
                c.slot0 = upended ? 8194 : 8193;
            }
            c.short9 = 10;
            break;
        }
        case 8:
            c.vector = 0;
            c.short9 = 15;
            opponentTail();
            break;
        case 9: {
            c.recovery = h.recovery[1];
            const bool found = eB.Address() != eA.Address() ? ReactionMotion(eB, &ReactionEntry::motions24, q, v)
                                                            : ReactionMotion(eB, &ReactionEntry::motions04, q, v);
            if (!found) {
                c.vector = 2;
            } else if (v >= 0) {
                plainMotion(v);
                c.vector = 2;
            } else {
                f.hitResultWork = 5;
                c.vector = 3;
                special();
            }
            break;
        }
        case 10:
            f.float1594 = 0.0f;
            f.float1598 = 0.0f;
            f.matchRecordFactor = 0.0f;
            c.vector = 5;
            c.short9 = 16;
            opponentTail();
            break;
        case 11:
            f.matchRecordFactor = 0.0f;
            SetFighterShortVariable(opponent, 16, f.shortVariables[12], kSourceFighter);
            ResetMotionSlot(opponent, 0, 0, 0, -1, -1, 0, 0, 0.0f);
            ResetMotionSlot(opponent, 1, kHeldMotion, 0, -1, -1, 0, 0, 0.0f);
            c.recovery = 0;
            c.launchScale = 0.0f;
            break;
        case 12:
            f.matchRecordFactor = LoadFloat(kHalfAddress);
            c.recovery = 0;
            c.launchScale = 0.0f;
            break;
        case 13:
            f.matchRecordFactor = 0.0f;
            SetFighterByteVariable(fighter, 41, 1, kSourceFighter);
            SetFighterByteVariable(fighter, 18, 1, kSourceFighter);
            SetFighterByteVariable(fighter, 20, 0, kSourceFighter);
            c.launchScale = LoadFloat(kNoLaunchScale);
            c.slot1 = kHeldMotion;
            c.short9 = 14;
            c.recovery = 0;
            break;
        case 14:
            f.matchRecordFactor = 0.0f;
            SetFighterByteVariable(fighter, 39, 0, kSourceFighter);
            c.launchScale = LoadFloat(kNoLaunchScale);
            c.slot1 = kHeldMotion;
            c.short9 = 17;
            c.recovery = 0;
            break;
        case 15: {
            MotionSlot& s0 = *FighterSlot(fighter, 0);
            MotionSlot& s1 = *FighterSlot(fighter, 1);
            c.slot0 = s0.mark;
            c.slot1 = s1.mark;
            s0.mark = -1;
            s1.mark = -1;
            c.launchScale = 0.0f;
            break;
        }
        default:  // 3 and any other value
            c.launchScale = 0.0f;
            break;
    }

    SetFighterByteVariable(fighter, 70, r.finishing ? 1 : 0, kSourceFighter);
    const GuestAddress p =
        r.hit.Address() + offsetof(HitDataRecord, vectors) + sizeof(ReactionVector) * static_cast<uint32_t>(c.vector);
    f.word1604 = c.vector;
    o.word16A8 = c.vector;
    f.reactionVector = p;
    o.opponentReactionVector = p;
    if (f.wallHitId != -1) c.launchScale = 0.0f;
    if (gs->attractFlag != 0 && f.health >= LoadFloat(kMaximumLife)) f.matchRecordFactor = 0.0f;

    const int32_t w = f.hitResultWork;
    if (w != 14) {
        f.pendingDamage = f.pendingDamage * f.matchRecordFactor;
        const float d = LimitCharacter19Value(fighter, f.pendingDamage);
        f.pendingDamage = d;
        f.hitDamage = d;
        if (w == 1) CallRegistered<&ApplyPendingDamage>(fighter, 100, 1);
        if (!r.finishing) {
            float a = f.params->damageReflect * f.hitDamage;
            if (a != 0.0f) {
                a = a * o.damageUnit;
                if (a > 0.0f) {
                    o.pendingDamage = o.pendingDamage + a;
                    o.hitDamage = o.hitDamage + a;
                    CallRegistered<&ApplyPendingDamage>(opponent, 100, 0);
                } else {
                    o.health = o.health + a;
                }
            }
            float b = o.params->lifeDrain * f.pendingDamage;
            if (b != 0.0f) {
                b = b * o.damageUnit;
                if (b > 0.0f) {
                    o.health = o.health + b;
                } else {
                    o.pendingDamage = o.pendingDamage - b;
                    o.hitDamage = o.hitDamage - b;
                    CallRegistered<&ApplyPendingDamage>(opponent, 100, 0);
                }
            }
        }
    }

    if (c.slot0 != -1 || c.slot1 != -1) {
        f.runFrames = 0;
        if (bv[14] == 0) f.runFrames2 = 0;
        SetFighterShortVariable(fighter, 9, c.short9, kSourceFighter);
        SetFighterByteVariable(fighter, 14, 1, kSourceFighter);
        ClearQueuedMotion(FighterSlot(fighter, 0));
        ClearQueuedMotion(FighterSlot(fighter, 1));
        f.poseState.aimIdleMark = 1;
        if (c.slot0 != -1) {
            ResetMotionSlot(fighter, 0, c.slot0, 0, -1, -1, 0, 0, 0.0f);
            FighterSlot(fighter, 0)->chained = 1;
        }
        SetFighterShortVariable(fighter, 9, c.short9, kSourceFighter);
        if (c.slot1 != -1) {
            ResetMotionSlot(fighter, 1, c.slot1, 0, -1, -1, 0, 0, 0.0f);
            FighterSlot(fighter, 1)->chained = 1;
        }
        f.reactionYaw = f.yaw;
        SetFighterParamFloats(fighter.Address(), framework::WrapSignedUnit(f.facingYaw - f.yaw));
    }

    if (c.launchScale >= 0.0f) {
        // Row 0 stands in for a -32768 field; the row in the hit data keeps it.
        GuestPtr<ReactionVector> vec(p);
        const ReactionVector& row0 = h.vectors[0];
        if (vec->speed == kRowZeroValue) vec->speed = row0.speed.get();
        if (vec->yaw == kRowZeroValue) vec->yaw = row0.yaw.get();
        if (vec->pitch == kRowZeroValue) vec->pitch = row0.pitch.get();
        CallRegistered<&SetHitLaunchVelocity>(fighter, p, c.launchMode, c.launchScale);
        f.vectorB[0] = f.vectorB[0] * c.horizontal;
        f.vectorB[2] = f.vectorB[2] * c.horizontal;
        f.vectorB[1] = f.vectorB[1] * c.vertical;
        if (r.finishing && f.vectorB[1] > 0.0f) {
            const GuestPtr<Float4> launch(fighter.Address() + offsetof(FighterRecord, vectorB));
            const float length = framework::Vec3LengthXZ(launch);
            if (length > LoadFloat(image::kFinishingSpeedLimit)) {
                const float s = LoadFloat(image::kFinishingSpeedLimit) / length;
                f.vectorB[0] = f.vectorB[0] * s;
                f.vectorB[2] = f.vectorB[2] * s;
            }
        }
    }
    if (c.recovery != -1) {
        f.float1594 = static_cast<float>(c.recovery);
        f.float1598 = static_cast<float>(c.recovery);
    }
    if (gs->short0A != 0) {
        CallRegistered<&frontend::MoveSharedMatchItems>(taskIndex);
        if (PlayerOptionOn(o.fighterIndex, kHitCountMaskOffset) && gs->sceneState == flow::kSceneStateFight &&
            f.hitDamage > 0.0f)
            FighterShared()->optionHitCount = static_cast<int16_t>(FighterShared()->optionHitCount + 1);
    }

    // The recovery kind with full weights; short variable 13 takes `state`.
    auto recover = [&](int32_t kind, int32_t state) {
        f.runAccelRate = LoadFloat(image::kOne);
        f.runDecay = LoadFloat(image::kOne);
        f.runSpeedLimit = LoadFloat(image::kOne);
        f.runKind = kind;
        f.runVelocityX = 0.0f;
        f.runVelocityZ = 0.0f;
        SetFighterShortVariable(fighter, 13, state, kSourceFighter);
    };
    auto commonRecovery = [&]() {
        f.float2800 = 0.0f;
        recover(1, 1);
    };
    switch (f.hitResultWork) {
        case 1:
            f.short15A4 = h.recoveryCopy.get();
            recover(2, 5);
            if (r.extraReaction) SetFighterShortVariable(fighter, 9, 22, kSourceFighter);
            break;
        case 4:
            f.short15A4 = h.recoveryCopy.get();
            break;
        case 5:
            f.short15A4 = h.recoveryCopy.get();
            if (FighterSlot(fighter, 1)->trackMode == 1) {
                f.hitResultWork = 6;
                const Matrix44& bone1 = *GuestPtr<Matrix44>(f.boneMatrices + sizeof(Matrix44));
                f.bodyX = bone1.m[3][0];
                f.rootHeight = bone1.m[3][1];
                f.bodyZ = bone1.m[3][2];
                f.bodyW = LoadFloat(image::kOne);
                SetFighterByteVariable(fighter, 21, 1, kSourceFighter);
            }
            commonRecovery();
            break;
        case 6:
            CallRegistered<&FreezeFighterRootMatrix>(fighter);
            CallRegistered<&SetHitSpinAxis>(fighter, r.hit.Address());
            commonRecovery();
            break;
        case 7:
            recover(3, 7);
            break;
        case 13:
            CallRegistered<&FreezeFighterRootMatrix>(fighter);
            f.vectorB[1] = f.directionY;
            break;
        case 14:
            f.short15A4 = h.recoveryCopy.get();
            CallRegistered<&FreezeFighterRootMatrix>(fighter);
            ClearFighterFloatFields(fighter);  // the velocities, drift and run movement
            break;
        default:
            break;
    }
    CallRegistered<&SpawnContactEffects>(fighter, GuestPtr<be<int16_t>>(p));
}

}  // namespace

void UpdateFighterEvents(GuestPtr<framework::TaskNode>) {
    const GuestPtr<framework::TaskNode> node = framework::Scheduler()->current;
    const GuestPtr<FighterTaskWorkArea> work = FighterTaskWork(node.Address());
    const int32_t index = work->fighterIndex;
    const GuestPtr<FighterRecord> fighter = work->fighter;
    FighterRecord& f = *fighter;
    GuestPtr<flow::GameState> gs = flow::GetGameState();
    if (f.active == 0) return;
    if (gs->stateAtRun == flow::kSceneStateReplay) return;
    if (EvaluateFighterRule(fighter, 1) == 0) return;
    if (FighterShared()->trackBound[index & 1] == 0) return;
    if (gs->sceneState == flow::kSceneStateReplay) return;

    if (gs->matchRunning != 0 && f.holdFlag == 0) {
        HitResolution r;
        if (DeriveHitResult(fighter, r)) ApplyHitReaction(fighter, index, r);
        f.combinedFlagFrames = f.byteVariables[kCombinedFlagVariable] != 0 ? f.combinedFlagFrames + 1 : -1;
    }
    render::ProfileMarker(0xFF00FF, 1);
    std::copy(f.byteVariables, f.byteVariables + kByteVariableCount, f.variableBytesA);
    CallRegistered<&ClassifyFighterBodyOrientation>(fighter);
    CallRegistered<&StepFighterSwayPulse>(fighter);
    const bool held = f.holdFlag != 0;
    if (!held) {
        CallRegistered<&UpdateFighterLayerMotions>(fighter);
        CallRegistered<&UpdateFighterPartFade>(fighter);
        CallRegistered<&UpdateFighterLife>(fighter);
        CallRegistered<&AddReactionKindStats>(fighter);
    }
    const GuestPtr<FighterAuxController> aux(fighter.Address() + offsetof(FighterRecord, aux));
    CallRegistered<&UpdateFighterAux>(aux);
    render::ProfileMarker(0xFFFFFF, 4);
    const GuestPtr<FighterPoseBlock> poseBlock(fighter.Address() + offsetof(FighterRecord, poseBlock));
    const int32_t hold = static_cast<int8_t>(f.holdFlag);
    CallRegistered<&BlendNodePoses>(poseBlock, GuestPtr<Matrix44>(f.boneMatrices), hold, 0);
    // The option collapses matrix 106 to zero scale: its model part is not
    // drawn this frame.
    if (gs->short0A != 0 && PlayerOptionOn(f.fighterIndex, kCollapseMaskOffset)) {
        const GuestPtr<Matrix44> m(f.boneMatrices + kCollapsedMatrixOffset);
        framework::Mat44ScaleAxes(m, m, 0.0f, 0.0f, 0.0f);
    }
    UpdateStyleSwapScale(fighter.Address());
    render::ProfileMarker(0xFF, 3);
    if (f.holdFlag == 0) CallRegistered<&AdvanceFighterAux>(aux);
    render::ProfileMarker(0xFFFF00FF, 3);
}
GUEST_ROUTINE_AT(0x821CE320, UpdateFighterEvents);

}  // namespace game::fight
