// The fighter event task's steps (sway pulse, body orientation, contact value,
// contact effects, chain pins), the state-versus-contact test of the contact
// handling and the match's post step.
#include <cmath>

#include "game/effects/ground_effects.h"
#include "game/fight/tasks/fighter_body.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/fight/records/fighter_records.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/ground/ground_contact.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/practice_marker.h"
#include "game/flow/scene_records.h"
#include "game/framework/accessors.h"
#include "game/framework/math_native.h"
#include "game/framework/task.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/render/view_records.h"

namespace game::fight {

namespace native = framework::native;
using native::Fmadd;
using native::Vec4;

namespace {

float K(GuestAddress address) { return LoadFloat(address); }

constexpr GuestAddress kOne = 0x820007C8;
constexpr GuestAddress kFallingDirection = 0x820007E8;
// Sway pulse.
constexpr GuestAddress kPulseAngleFactor = 0x82006910;
constexpr GuestAddress kPulseFastBelow = 0x820007DC;
constexpr GuestAddress kPulseEndAbove = 0x82003FEC;
constexpr GuestAddress kPulseAmplitude = 0x82012FA0;
constexpr GuestAddress kPulseFade = 0x82008664;
// Orientation.
constexpr GuestAddress kUpReference = 0x82012E78;
constexpr GuestAddress kSectorOffsetFalling = 0x82003FA0;
constexpr GuestAddress kSectorOffsetRising = 0x82004318;
constexpr GuestAddress kSectorScale = 0x82012FA4;
// Contact value.
constexpr GuestAddress kAlternativeBase = 0x82003F64;
constexpr GuestAddress kCountValues = 0x8252CF00;
constexpr GuestAddress kSecondMultipliers = 0x8252CF20;
constexpr GuestAddress kByte2Multiplier = 0x82012FA8;
constexpr GuestAddress kByte42Multiplier = 0x82004130;
constexpr GuestAddress kDownUpsideMultiplier = 0x820042A8;
constexpr GuestAddress kDownMultiplier = 0x82000934;
// Chain pins.
constexpr GuestAddress kPinnedBones = 0x8252CF38;
// Contact effects.
constexpr GuestAddress kMarkThresholdA = 0x82004130;
constexpr GuestAddress kMarkThresholdB = 0x82003F68;
constexpr GuestAddress kPartLists[4] = {0x8252D0F8, 0x8252D10C, 0x8252D120, 0x8252D134};
constexpr int kPartListLength = 19;
constexpr int16_t kPracticeMode = 7;
// Post step.
constexpr uint32_t kViewPositionSlot = 13;
constexpr uint32_t kCounterLimit = 65535;

Matrix44& Bone(GuestPtr<FighterRecord> f, int b) { return *FighterBone(f, b); }

int32_t SectorIndex(float angle, float offset) {
    return ConvertToS32Saturating(static_cast<float>((angle + offset) * K(kSectorScale)));
}

}  // namespace

void StepFighterSwayPulse(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    if (f.holdFlag != 0) return;
    const int32_t state = f.pulseState;
    if (state == 0) {
        f.pulseValue = f.pulseValue * K(kPulseFade);
    } else if (state == 1 || state == 2) {
        const float a = static_cast<float>(static_cast<int32_t>(f.pulseCounter)) * K(kPulseAngleFactor);
        float s = framework::AngleSin(a);
        if (!(s >= 0.0f)) s = 0.0f;
        if (state == 2) s = -s;
        if (a < K(kPulseFastBelow)) f.pulseCounter = f.pulseCounter + 6;
        if (a > K(kPulseEndAbove)) f.pulseState = 0;
        f.pulseValue = K(kPulseAmplitude) * s;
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
    const Vec4 d = native::TransformNormal(m, native::Load(*GuestPtr<Float4>(kUpReference)));
    SetFighterByteVariable(fighter, 7, d.y < 0.0f ? 1 : 0, 4);
    const bool upsideDown = f.byteVariables[7] != 0;
    auto lengthXZ = [upsideDown](const native::Mat44& r, int row) {
        const float x = r.m[row][0], z = r.m[row][2];
        const float h = std::sqrt(Fmadd(z, z, x * x));
        return upsideDown ? -h : h;
    };
    auto choose = [](float change, float& offset, be<float>& direction) {
        if (change < 0.0f) {
            offset = K(kSectorOffsetFalling);
            direction = K(kFallingDirection);
        } else {
            offset = K(kSectorOffsetRising);
            direction = K(kOne);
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
    const float base = flow::GetGameState()->word21C != 0 ? K(kAlternativeBase) : K(kOne);
    const int32_t k = f.count15B8;
    if (k == 0) return 0.0f;
    const FighterRecord& o = *f.opponent;
    float t;
    if (o.word15C8 == 1)
        t = k == 6 ? static_cast<float>(f.params->contactValue6) : K(kCountValues + 4u * static_cast<uint32_t>(k));
    else t = o.attackContactValue;
    const float tb = t * base;
    float v = tb * K(kSecondMultipliers + 4u * static_cast<uint32_t>(static_cast<int32_t>(f.contactTableIndex)));
    const uint8_t* bv = f.byteVariables;
    if (bv[2] != 0) v = v * K(kByte2Multiplier);
    if (f.contactRow > 0) {
        const GuestAddress rows = flow::GetGameState()->levelWindowTable;
        v = v * K(rows + 72u + 16u * static_cast<uint32_t>(static_cast<int32_t>(f.contactRow)));
    }
    if (bv[42] != 0) v = v * K(kByte42Multiplier);
    if (bv[3] != 0) v = v * (bv[7] != 0 ? K(kDownUpsideMultiplier) : K(kDownMultiplier));
    return v;
}
GUEST_ROUTINE_AT(0x821C3A88, ComputeContactValue);

void SpawnContactEffects(GuestPtr<FighterRecord> fighter, GuestPtr<be<int16_t>> params) {
    (void)params;  // the spawn groups read only the fighter and the part
    const FighterRecord& f = *fighter;
    const float q = ReturnZeroFloat();
    const int marks = q >= 1.0f ? 1 : q >= K(kMarkThresholdA) ? 2 : q >= K(kMarkThresholdB) ? 3 : 4;
    GuestAddress list = kPartLists[0];
    if (f.contactRecord != 0u) {
        const int32_t side = static_cast<int32_t>(framework::ViewSideOfFighterLine());
        const bool same = side == f.fighterIndex;
        if (Load16(f.contactRecord + 52) & 0x0008u) list = same ? kPartLists[0] : kPartLists[3];
        else list = same ? kPartLists[2] : kPartLists[1];
    }
    const bool practice = flow::GetGameState()->gameMode == kPracticeMode;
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
                        ShowPracticeHitMarker(kPracticeModeStateAddress, fighter, part);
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
    if (scene == 22 || scene == 23) {
        const GuestPtr<FighterRecord> p(gs->controllingPlayer);
        handToView(p.Address() + offsetof(FighterRecord, position));
        TrackFighterPointsOnGround(GroundContacts(), p);
        effects::EmitFighterGroundEffect(p.Address());
        UpdateStageForFighters(f0, f1);
        return;
    }
    if (scene != 6 && scene != 7) {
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
    if (scene == 4) return;
    const int32_t counter = static_cast<int32_t>(static_cast<uint32_t>(node->word44));
    if (counter >= 3 && EvaluateFighterRule(f0, 1) != 0 && EvaluateFighterRule(f1, 1) != 0) {
        TrackFighterPointsOnGround(GroundContacts(), f0);
        TrackFighterPointsOnGround(GroundContacts(), f1);
        effects::EmitFighterGroundEffect(f0.Address());
        effects::EmitFighterGroundEffect(f1.Address());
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
    const float one = K(kOne);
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

}  // namespace game::fight
