// The fight camera: control operations, side choice, reset and frame step.
#include "game/camera/fight_camera.h"

#include <algorithm>
#include <cmath>

#include "game/camera/camera_controller.h"
#include "game/doors/fight.h"
#include "game/records/ground_contacts.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/framework/math/math_scalar.h"

namespace game::camera {

namespace {

constexpr int kSpecialMoveVariable = 50;
constexpr int kCameraActionVariable = 28;
constexpr int16_t kUnscaledCharacter = 27;

NodePtr NodeOf(FightCameraPtr camera) { return NodePtr(camera.Address()); }

FighterPtr Fighter0() { return FighterPtr(fight::kFighterRecord0Address); }
FighterPtr Fighter1() { return FighterPtr(fight::kFighterRecord1Address); }

void SetSides(FightCameraPtr camera, FighterPtr first, FighterPtr second) {
    camera->fighterA = first;
    camera->fighterB = second;
}

// The height of bone `bone` of the fighter's current bone bank: the bank word
// times 16384 bytes past the first bank, as the console computes it.
float BoneHeight(FighterPtr fighter, uint32_t bone) {
    uint32_t bank = static_cast<uint32_t>(static_cast<int32_t>(fighter->boneSetIndex));
    GuestPtr<Matrix44> m(fighter.Address() + static_cast<GuestAddress>(offsetof(fight::FighterRecord, boneSets)) +
                         (bank << 14) + bone * static_cast<GuestAddress>(sizeof(Matrix44)));
    return m->m[3][1];
}

// The side rule at the start of every step.
void ApplySideRule(FightCameraPtr camera) {
    if (flow::GetGameState()->sceneState == flow::kSceneStateFight &&
        Fighter0()->byteVariables[kCameraActionVariable] == 0 && Fighter1()->byteVariables[kCameraActionVariable] == 0)
        camera->sideOrder = 0;
    int32_t order = camera->sideOrder;
    if (order == 0) {
        AssignFightCameraSides(camera);
    } else if (order == -1) {
        SetSides(camera, Fighter0(), Fighter1());
    } else {
        SetSides(camera, Fighter1(), Fighter0());
    }
}

float Max(float a, float b) { return a > b ? a : b; }
float Min(float a, float b) { return a < b ? a : b; }

}  // namespace

// ---- control operations -----------------------------------------------------------------

void FightCameraSetFocusSlot(FightCameraPtr camera, int32_t value) {
    if (static_cast<uint32_t>(value) < 2u) {
        camera->previousFocusSlot = static_cast<int32_t>(camera->focusSlot);
        camera->focusSlot = value + 1;
    } else {
        camera->focusSlot = 0;
    }
}
GUEST_ROUTINE(FightCameraSetFocusSlot);

void FightCameraSetFocusBias(FightCameraPtr camera, float value) { camera->focusBias = value; }
GUEST_ROUTINE(FightCameraSetFocusBias);

void ClearChildSideWords(FightCameraPtr camera) {
    camera->fixedFraming = 0;
    camera->sideOrder = 0;
}
GUEST_ROUTINE(ClearChildSideWords);

void SetChildSideWords(FightCameraPtr camera, int32_t flag) {
    int32_t value = flag != 0 ? 1 : -1;
    camera->fixedFraming = value;
    camera->sideOrder = value;
}
GUEST_ROUTINE(SetChildSideWords);

GUEST_ROUTINE(FightCameraAutoSides);
GUEST_ROUTINE(FightCameraSetSides);

GUEST_ROUTINE_AT(0x820E8650, SetCameraLinkTarget);

void AssignFightCameraSides(FightCameraPtr camera) {
    if (camera->linkPending != 0) {
        camera->linkPending = 0;
        return;
    }
    if (camera->node.classId != 0) {
        // Departure: a class-6 camera copies the
        // order of child 0 of the active controller without looking at it,
        // and the match set-ups and commands leave that slot empty or give it
        // another class. Only a fight camera there (with its fighters linked)
        // is copied; otherwise this camera chooses by the view as class 0.
        GuestAddress active = Load32(kActiveCameraControllerAddress);
        NodePtr child = active != 0 ? CameraGetChild(ControllerPtr(active), 0) : NodePtr();
        int32_t childClass = child ? static_cast<int32_t>(child->classId) : -1;
        FighterPtr childFirst =
            (childClass == 0 || childClass == 6) ? FightCameraPtr(child.Address())->fighterA : FighterPtr();
        if (childFirst) {
            if (childFirst->fighterIndex != 0) {
                SetSides(camera, Fighter1(), Fighter0());
            } else {
                SetSides(camera, Fighter0(), Fighter1());
            }
            return;
        }
    }
    if (camera::IsLeftOfLineFromView(fight::kFighterRecord0Address, fight::kFighterRecord1Address) == 1) {
        SetSides(camera, Fighter1(), Fighter0());
    } else {
        SetSides(camera, Fighter0(), Fighter1());
    }
}
GUEST_ROUTINE(AssignFightCameraSides);

// ---- reset ------------------------------------------------------------------------------

void InitFightCamera(FightCameraPtr camera) {
    const FightCameraImageData& k = g_fightCameraImageData;
    NodePtr node = NodeOf(camera);
    node->enabled = 0;
    SetSides(camera, Fighter0(), Fighter1());
    CameraSetAuxValue32(node, 0.0f);
    CameraSetDistanceMin(node, k.spreadOffset);
    CameraSetDistanceMax(node, g_cameraImageData.mountMaxDistance);
    ResetNodeLookAt(node, k.fightLookHeight, k.fightStartDistance);
    ResetNodeRates(node);
    CameraSetTargetYaw(node, Fighter0()->facingYaw - framework::kQuarterTurn);
    CameraSetTargetPitch(node, k.fightStartPitch);
    CameraSetTargetRoll(node, 0.0f);
    CallVirtual<void>(node.Address(), kSlotSetFovScale, g_cameraImageData.mountLensValue);
    CallVirtual<void>(node.Address(), kSlotSetExtraScalar, 1.0f);
    camera->restAngles[0] = CameraGetTargetPitch(node);
    camera->restAngles[1] = CameraGetTargetYaw(node);
    camera->restAngles[2] = CameraGetTargetRoll(node);

    camera->fighterFlagA = 0;
    camera->fighterFlagB = 0;
    for (int i = 0; i < 3; ++i) {
        camera->followSpeed[i] = k.followMaxSpeed;
        camera->reserved19C[i] = k.followAccel;
        camera->frozenPointA[i] = 0.0f;
        camera->frozenPointB[i] = 0.0f;
    }
    camera->lastDesiredDistance = 0.0f;
    camera->fixedFraming = 0;
    camera->cutRequest = 0;
    camera->sideOrder = 0;
    camera->heightGapLift = 0.0f;
    camera->baseHeight = 0.0f;
    camera->distanceLift = 0.0f;
    camera->yawTurnSpeed = k.initialYawTurnSpeed;
    camera->specialState = 0;
    camera->specialPitchOffset = 0.0f;
    camera->specialTurn = 0.0f;
    camera->reserved1F0 = 0.0f;
    camera->specialTurnRate = 0.0f;
    camera->specialStartYaw = 0.0f;
    camera->closeRangeAdjust = 0.0f;
    camera->levelLift = 0.0f;
    camera->floorLift = 0.0f;
    camera->focusSlot = 0;
    camera->focusBiasCopy = k.gapPitchScale;
    camera->focusBias = k.gapPitchScale;
    camera->pitchFollowRate = 0.0f;
    camera->reserved25C = 0.0f;
    camera->pitchLift = 0.0f;
    camera->heightGapPitch = 0.0f;
    camera->pitchLiftRate = 0.0f;
}
GUEST_ROUTINE(InitFightCamera);

// ---- frame step -------------------------------------------------------------------------

void UpdateFightCamera(FightCameraPtr camera, int32_t, int32_t) {
    StepFightCamera(camera);
    UpdateCameraMotion(NodeOf(camera), 0);
}
GUEST_ROUTINE(UpdateFightCamera);

void StepFightCamera(FightCameraPtr camera) {
    const FightCameraImageData& k = g_fightCameraImageData;
    NodePtr node = NodeOf(camera);
    const float frameStep = input::PadTime()->frameStepFactor;
    const bool alt = GetCameraGlobals()->altTimingFlag != 0;

    // 1. Hold and floor.
    const bool held = framework::GameHoldWord() != 0;
    CameraSetModeTwo(node);
    CameraSetFloorHeight(node, k.fightFloorHeight);
    // 2. A direct step applies every target at once.
    const bool direct = camera->fixedFraming != 0 || camera->cutRequest != 0;
    if (direct) {
        camera->heightGapLift = 0.0f;
        CameraSetRates(node, 1.0f);
    }
    // 3. Sides.
    ApplySideRule(camera);
    FighterPtr fa = camera->fighterA;
    FighterPtr fb = camera->fighterB;
    // 4. During a special move the fighters are framed where it began.
    if (camera->specialState != 0) {
        for (int i = 0; i < 3; ++i) {
            fa->position[i] = static_cast<float>(camera->frozenPointA[i]);
            fb->position[i] = static_cast<float>(camera->frozenPointB[i]);
        }
    }
    // A fighter's camera point is its position, the point the pair step
    // puts on its root bone every frame.
    const float ax = fa->position[0], ay = fa->position[1], az = fa->position[2];
    const float bx = fb->position[0], by = fb->position[1], bz = fb->position[2];

    // 5. Lean and target point.
    const float bias = camera->focusBias;
    camera->focusBiasCopy = bias;
    const float s = std::fmaf(0.5f, bias, 1.0f);
    const float tA = 0.5f * s;
    const float tB = 1.0f - tA;
    const float dx = bx - ax;
    const float dz = bz - az;
    float tx = std::fmaf(0.5f, dx, ax);
    float tz = std::fmaf(0.5f, dz, az);
    float yawLean = 0.0f;
    if (camera->node.classId == 6) {
        int32_t slot = camera->focusSlot;
        if (slot == 1 || slot == 2) {
            FighterPtr named = slot == 1 ? fa : fb;
            if (named.Address() == fight::kFighterRecord0Address) {
                tx = std::fmaf(tA, dx, ax);
                tz = std::fmaf(tA, dz, az);
                yawLean = bias * k.leanFactorA;
            } else {
                tx = std::fmaf(tB, dx, ax);
                tz = std::fmaf(tB, dz, az);
                yawLean = bias * k.leanFactorB;
            }
        }
    }

    // 6. Look-at follow.
    if (!held) {
        auto speed = [&](be<float>& field, float error) {
            float v = field;
            if (std::fabs(error) < k.followDeadZone) {
                field = Max(v - frameStep * k.followDecel, 0.0f);
            } else {
                field = Min(std::fmaf(frameStep, k.followAccel, v), k.followMaxSpeed);
            }
        };
        float lx = CameraGetTargetLookAtX(node);
        float lz = CameraGetTargetLookAtZ(node);
        speed(camera->followSpeed[0], lx - tx);
        speed(camera->followSpeed[2], lz - tz);
        if (direct) {
            CameraSetTargetLookAtX(node, tx);
            SetObjectFloat76(node.Address(), tz);
        } else {
            CameraSetTargetLookAtX(node, std::fmaf(tx - lx, camera->followSpeed[0], lx));
            SetObjectFloat76(node.Address(), std::fmaf(tz - lz, camera->followSpeed[2], lz));
        }
    }

    // 7. Fighter distance, with the close-range correction.
    const float dist = std::sqrt(std::fmaf(dx, dx, dz * dz));
    float d = dist;
    if (dist < k.closeRange) {
        camera->closeRangeAdjust = framework::AngleSin(framework::kQuarterTurn - dist * k.closeRangeFrequency);
        d = dist + camera->closeRangeAdjust;
    }
    // 8. Base distance.
    const float size = Max(fa->framingSize, fb->framingSize);
    float base = Max(size * k.sizeFactor, (k.followMaxSpeed * d) * k.spreadDistanceFactor);

    // 9. Height-gap lift (also while held).
    {
        float ya = Max(k.minPointHeight, ay);
        float yb = Max(k.minPointHeight, by);
        float gap = Min(k.gapGain * Max(std::fabs(ya - yb) - k.gapDeadZone, 0.0f), k.maxGapLift);
        float v = gap - camera->heightGapLift;
        float m = dist - k.heightMargin;
        float m2 = m * m;
        float denominator = m2 * m2;
        float rate = denominator == 0.0f ? 1.0f : frameStep / denominator;
        if (!(rate > 0.0f)) rate = 0.0f;
        rate = Min(rate, 1.0f);
        if (v > 0.0f) v = v * rate;
        if (direct) {
            camera->heightGapLift = gap;
        } else {
            float r = v >= 0.0f ? k.gapRiseRate : k.gapFallRate;
            camera->heightGapLift = std::fmaf(v * r, frameStep, camera->heightGapLift);
        }
    }

    // 10. Look-at height.
    {
        float low = Min(fa->groundLevel, fb->groundLevel);
        float spread = Min(Max(dist - k.spreadOffset, 0.0f), k.maxSpread);
        float spreadLift = (spread * spread) * k.spreadLiftGain;
        if (!held) {
            float f = camera->floorLift;
            camera->floorLift = std::fmaf(low - f, frameStep * k.leanFactorB, f);
        }
        float ylow = Max(Min(ay, by) - k.heightMargin, 0.0f);
        if (!held) {
            if (direct) {
                camera->baseHeight = ylow;
            } else {
                float h = camera->baseHeight;
                camera->baseHeight = std::fmaf(ylow - h, frameStep * 0.25f, h);
            }
            float y = std::fmaf(camera->heightGapLift, k.liftScale, camera->baseHeight) +
                      (1.0f + (spreadLift + camera->floorLift));
            CameraSetTargetLookAtY(node, y);
        }
    }

    // 11. Distance.
    const float sizeC = Min(size, k.maxFramingSize);
    if (fa->characterId != kUnscaledCharacter && fb->characterId != kUnscaledCharacter) base = base * sizeC;
    const float desired = Min(Max(base, sizeC * k.sizeDistanceFactor), k.maxDistance);
    if (!held) {
        if (direct) {
            CameraSetTargetDistance(node, desired);
        } else {
            float diff = desired - CameraGetTargetDistance(node);
            float r =
                std::fabs(diff) <= k.zoomDeadZone ? 0.0f : frameStep * (diff >= 0.0f ? k.zoomOutRate : k.zoomInRate);
            r = Min(r, 1.0f);
            float step = std::fmaf(r, diff, camera->heightGapLift * k.gapDistancePush);
            step = step > 0.0f ? Min(step, k.liftScale) : Max(step, k.maxStepDown);
            CameraAddTargetDistance(node, step);
        }
    }

    // 12. Body bounds and special flags.
    camera::MeasureFighterBodyBottom(fa.Address());
    camera::MeasureFighterBodyTop(fa.Address());
    camera::MeasureFighterBodyBottom(fb.Address());
    camera::MeasureFighterBodyTop(fb.Address());
    const bool apart = fa->bodyBottom > fb->bodyTop || fb->bodyBottom > fa->bodyTop;
    const float minSeparation = apart ? 1.0f : k.yawMinSeparation;
    camera->fighterFlagA = fa->byteVariables[kSpecialMoveVariable];
    camera->fighterFlagB = fb->byteVariables[kSpecialMoveVariable];

    // 13. Yaw.
    if (camera->fighterFlagA == 0 && camera->fighterFlagB == 0) {
        camera->specialPitchOffset = 0.0f;
        camera->specialTurn = 0.0f;
        camera->specialTurnRate = 0.0f;
        camera->specialTurnTarget = 0.0f;
        camera->specialStartYaw = 0.0f;
        camera->reserved1F0 = 0.0f;
        camera->reserved1F8 = 0.0f;
        camera->specialState = 0;
        if (!held && dist > minSeparation) {
            float yawTarget =
                (dx == 0.0f && dz == 0.0f)
                    ? 0.0f
                    : framework::FracF(yawLean + (framework::AngleAtan2(dx, dz) - framework::kQuarterTurn));
            float current = framework::FracF(CameraGetTargetYaw(node));
            CameraSetTargetYaw(node, current);
            float e = framework::FracF(yawTarget) - current;
            if (e >= 0.5f) {
                e = e - 1.0f;
            } else if (e <= LoadFloat(framework::kWrapLowerBoundAddress)) {
                e = e + 1.0f;
            }
            e = WrapAngleBySign(e);
            float step;
            if (direct) {
                step = e;
            } else {
                float m = Max(std::fabs(e) - k.yawDeadZone, 0.0f);
                float want = (frameStep * k.yawGain) * (m * m);
                if (camera->yawTurnSpeed < k.yawSpeedMax) camera->yawTurnSpeed = camera->yawTurnSpeed + k.yawSpeedRamp;
                step = Min(want, camera->yawTurnSpeed) * (e >= 0.0f ? 1.0f : -1.0f);
            }
            CameraAddTargetYaw(node, step);
        }
    } else if (camera->specialState == 0) {
        for (int i = 0; i < 3; ++i) {
            camera->frozenPointA[i] = static_cast<float>(fa->position[i]);
            camera->frozenPointB[i] = static_cast<float>(fb->position[i]);
        }
        const bool byB = camera->fighterFlagA == 0;
        camera->specialByB = byB ? 1 : 0;
        camera->specialTurnTarget = (byB ? k.specialTurnByB : k.specialTurnByA) * frameStep;
        camera->reserved1F8 = 0.0f;
        camera->specialStartPitch = CameraGetTargetPitch(node);
        camera->specialStartYaw = CameraGetTargetYaw(node);
        camera->specialState = 1;
    } else if (camera->specialState == 1 && !held) {
        camera->specialTurnRate = Min(std::fmaf(frameStep, k.specialTurnRamp, camera->specialTurnRate), k.rateLimit);
        float turn = camera->specialTurn;
        camera->specialTurn = std::fmaf(camera->specialTurnTarget - turn, camera->specialTurnRate, turn);
        CameraSetTargetYaw(node, camera->specialStartYaw - camera->specialTurn);
    }

    // 14. While held, only the cut is served.
    if (!held) {
        // 15. Pitch target.
        const float base15 = camera->specialPitchOffset + k.pitchBase;
        camera->heightGapPitch =
            Min(-framework::AngleAtan2(camera->heightGapLift * k.gapPitchScale, CameraGetTargetDistance(node)),
                k.maxGapPitch);
        const float u = camera->heightGapPitch - camera->pitchLift;
        const float boneA = BoneHeight(fa, 1);
        const float boneB = BoneHeight(fb, 1);
        const float q = std::fabs((boneA - fa->groundLevel) - (boneB - fb->groundLevel));
        auto raise = [&] {
            camera->pitchLiftRate = Min(std::fmaf(frameStep, k.pitchBase, camera->pitchLiftRate), k.rateLimit);
        };
        auto lower = [&] { camera->pitchLiftRate = Max(camera->pitchLiftRate - frameStep * k.gapDistancePush, 0.0f); };
        if (std::fabs(u) > k.pitchDeadZone) {
            raise();
        } else {
            if (q <= k.bodyMargin) {
                lower();
            } else {
                raise();
            }
            if (boneA < fa->groundLevel + k.sizeFactor && boneB < fb->groundLevel + k.sizeFactor) lower();
        }
        camera->pitchLift = std::fmaf(u, camera->pitchLiftRate, camera->pitchLift);
        float pitchTarget = base15 + camera->pitchLift;
        if (!direct) {
            GuestPtr<fight::GroundContactRecord> ground = fight::GroundContacts();
            int32_t n = std::max(GetStageFighterLevel(ground, fa->fighterIndex),
                                 GetStageFighterLevel(ground, fb->fighterIndex));
            float slope = d < k.liftStartDistance ? k.levelSlopeNear : k.levelSlopeFar;
            float f = Max(1.0f - slope * (d * d), k.pitchDeadZone);
            float t = (static_cast<float>(n) * f) * k.followAccel;
            float denominator = k.followAccel + t;
            // Departure: a level word that makes
            // the denominator 0.0 (a negative level) would put an infinite or
            // NaN level lift into the pitch for good; such a frame takes no
            // level step.
            float step = denominator == 0.0f ? 0.0f : (k.maxGapPitch * (t - camera->levelLift)) / denominator;
            if (step < 0.0f) step = step * (alt ? 0.5f : k.levelFallFactor);
            camera->levelLift = Max(camera->levelLift + step, 0.0f);
            pitchTarget = pitchTarget + camera->levelLift;
        }
        pitchTarget = Max(pitchTarget, k.minPitch);

        // 16. Lift, pitch and eye floor.
        float lift = Min((k.gapPitchScale * k.liftScale) * (d - k.liftStartDistance), k.gapPitchScale);
        if (!(lift > 0.0f)) lift = 0.0f;
        {
            float l = camera->distanceLift;
            camera->distanceLift = std::fmaf(lift - l, alt ? k.distanceLiftRateAlt : k.zoomInRate, l);
        }
        if (direct) {
            CameraAddTargetLookAtY(node, lift);
            CameraSetTargetPitch(node, pitchTarget);
        } else {
            CameraAddTargetLookAtY(node, camera->distanceLift);
            CameraSetTargetLookAtY(node, Max(CameraGetTargetLookAtY(node), k.liftScale));
            camera->lastDesiredDistance = desired;
            camera->pitchFollowRate = 1.0f;
            float p = CameraGetTargetPitch(node);
            CameraSetTargetPitch(node, std::fmaf(pitchTarget - p, camera->pitchFollowRate, p));
        }
        float targetPitch = CameraGetTargetPitch(node);
        if (targetPitch < 0.0f) {
            float drop = std::fabs(framework::AngleSin(std::fabs(targetPitch)) * CameraGetTargetDistance(node));
            float y = CameraGetTargetLookAtY(node) - drop;
            if (y < k.rateLimit) CameraAddTargetLookAtY(node, k.rateLimit - y);
        }
    }

    // 17. Cut.
    if (camera->cutRequest != 0) {
        CameraSetRates(node, 1.0f);
        CameraSetPitch(node, CameraGetTargetPitch(node));
        CameraSetYaw(node, CameraGetTargetYaw(node));
        CameraSetRoll(node, CameraGetTargetRoll(node));
    }
    camera->cutRequest = 0;
}
GUEST_ROUTINE(StepFightCamera);

int32_t GetStageFighterLevel(GuestPtr<fight::GroundContactRecord> record, int32_t index) {
    if (fight::IsGroundDataActive() == 0) return 0;
    return GuestPtr<be<int32_t>>(
        record.Address() + static_cast<GuestAddress>(offsetof(fight::GroundContactRecord, zoneMiddleMarker)))[index];
}
GUEST_ROUTINE_AT(0x820E7B08, GetStageFighterLevel);

}  // namespace game::camera
