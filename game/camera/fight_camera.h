// The fight camera: the camera class (built as class 0, or as class 6 with a
// lean toward one fighter) that frames both fighters every frame. Its record,
// the control operations the camera works and commands steer it with, the
// side choice, the reset and the per-frame step (framing, then orientation).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/camera/camera_node.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct GroundContactRecord;
}  // namespace game::fight

namespace game::camera {

using FighterPtr = GuestPtr<fight::FighterRecord>;

// The fight camera (640 bytes): the node part, then the class's fields. The
// link flag (+596) and the two fighters (fighterB +632, fighterA +636) stand
// where other code fixes them, with reserved words before them.
struct FightCamera {
    CameraNode node;                          // +0x000
    be<int32_t> fighterFlagA;                 // +0x17C  fighterA's byte variable 50
    be<int32_t> fighterFlagB;                 // +0x180
    be<float> restAngles[3];                  // +0x184  written by the reset only
    be<float> followSpeed[3];                 // +0x190  x and z follow speeds of the look-at point
    be<float> reserved19C[3];                 // +0x19C
    be<float> frozenPointA[3];                // +0x1A8  fighterA's position when a special move began
    be<float> frozenPointB[3];                // +0x1B4
    be<float> lastDesiredDistance;            // +0x1C0
    be<int32_t> fixedFraming;                 // +0x1C4  non-zero: targets applied directly
    be<int32_t> cutRequest;                   // +0x1C8  one direct step, angles cut to the targets
    be<int32_t> sideOrder;                    // +0x1CC  0 automatic, -1 fighter 0 first, else fighter 1 first
    be<float> heightGapLift;                  // +0x1D0
    be<float> baseHeight;                     // +0x1D4
    be<float> yawTurnSpeed;                   // +0x1D8
    be<float> distanceLift;                   // +0x1DC
    be<int32_t> specialState;                 // +0x1E0  1 while a special-move turn runs
    be<int32_t> specialByB;                   // +0x1E4
    be<float> specialPitchOffset;             // +0x1E8
    be<float> specialTurn;                    // +0x1EC
    be<float> reserved1F0;                    // +0x1F0
    be<float> specialTurnRate;                // +0x1F4
    be<float> reserved1F8;                    // +0x1F8
    be<float> specialTurnTarget;              // +0x1FC
    be<float> specialStartPitch;              // +0x200
    be<float> specialStartYaw;                // +0x204
    be<float> closeRangeAdjust;               // +0x208
    be<float> levelLift;                      // +0x20C
    be<float> floorLift;                      // +0x210
    be<int32_t> focusSlot;                    // +0x214  class 6: 1 leans toward fighterA, 2 toward fighterB
    be<int32_t> previousFocusSlot;            // +0x218
    be<float> focusBiasCopy;                  // +0x21C
    be<float> focusBias;                      // +0x220
    be<uint32_t> reserved224[12];             // +0x224
    be<int32_t> linkPending;                  // +0x254  1 after SetCameraLinkTarget
    be<float> pitchFollowRate;                // +0x258
    be<float> reserved25C;                    // +0x25C
    be<float> pitchLift;                      // +0x260
    be<float> heightGapPitch;                 // +0x264
    be<float> pitchLiftRate;                  // +0x268
    be<uint32_t> reserved26C[3];              // +0x26C
    GuestPtr<fight::FighterRecord> fighterB;  // +0x278  framed as the second fighter
    GuestPtr<fight::FighterRecord> fighterA;  // +0x27C  framed as the first fighter
};
static_assert(offsetof(FightCamera, fighterFlagA) == sizeof(CameraNode));
static_assert(offsetof(FightCamera, linkPending) == 596);
static_assert(offsetof(FightCamera, fighterB) == 632 && offsetof(FightCamera, fighterA) == 636);
static_assert(sizeof(FightCamera) == 640);

using FightCameraPtr = GuestPtr<FightCamera>;

// ---- host-side: image constants ------------------------------------------------------
// Host memory, not guest memory. The fight camera's tuning constants, named by
// role; the loader or a test may overwrite them. A constant that serves
// several roles is one field (the other roles in its comment).
struct FightCameraImageData {
    // Framing.
    float fightFloorHeight = 0.3f;
    float followDeadZone = 0.05f;
    float followDecel = 0.02f;
    float followAccel = 0.01f;    // also the rest value of the reserved floats, the level-lift scale
    float followMaxSpeed = 0.2f;  // also a factor of the spread distance
    float leanFactorA = -0.1f;    // yaw lean per unit of focus bias toward fighter 0
    float leanFactorB = 0.1f;     // toward fighter 1; also the floor-lift rate
    float closeRange = 1.0f;
    float closeRangeFrequency = 0.25f;
    float sizeFactor = 1.2f;  // also the crouch height of the pitch-lift rule
    float spreadDistanceFactor = 5.0f;
    float minPointHeight = 0.5f;
    float gapDeadZone = 0.3f;
    float gapGain = 0.5f;
    float maxGapLift = 1.0f;
    float heightMargin = 0.5f;
    float gapRiseRate = 0.1f;
    float gapFallRate = 0.2f;
    float spreadOffset = 2.0f;  // also the least distance (FightMinDistance)
    float maxSpread = 4.0f;
    float spreadLiftGain = 0.02f;
    float liftScale = 0.5f;  // gap-lift weight, largest distance step, lift slope, lowest look-at height
    float maxFramingSize = 1.5f;
    float sizeDistanceFactor = 3.0f;
    float maxDistance = 12.0f;
    float zoomDeadZone = 0.1f;
    float zoomOutRate = 0.1f;
    float zoomInRate = 0.05f;       // also the distance-lift rate
    float gapDistancePush = 0.02f;  // also the fall of the pitch-lift rate
    float maxStepDown = -0.3f;
    // Orientation.
    float bodyMargin = 0.1f;
    float yawMinSeparation = 0.3f;
    float yawDeadZone = 0.01f;
    float yawGain = 2.0f;
    float yawSpeedRamp = 0.0005f;
    float yawSpeedMax = 0.01f;
    float specialTurnByA = 0.25f;
    float specialTurnByB = -0.25f;
    float specialTurnRamp = 0.005f;
    float rateLimit = 0.3f;        // also the lowest eye height
    float pitchBase = 0.02f;       // also the growth of the pitch-lift rate
    float gapPitchScale = 0.5f;    // also the distance lift's limit and the start focus bias (DefaultFocusBias)
    float maxGapPitch = 0.05f;     // also the factor of the level-lift step
    float pitchDeadZone = 0.005f;  // also the least level factor
    float liftStartDistance = 3.0f;
    float levelSlopeNear = 0.02f;
    float levelSlopeFar = 0.01f;
    float levelFallFactor = 0.25f;
    float minPitch = -0.05f;
    float distanceLiftRateAlt = 0.025f;
    // Reset.
    float fightLookHeight = 1.0f;
    float fightStartDistance = 5.0f;
    float fightStartPitch = 0.03f;
    float initialYawTurnSpeed = 0.002f;
};
inline FightCameraImageData g_fightCameraImageData;

// ---- control operations -----------------------------------------------------------------

// 0 or 1: remembers the slot and leans toward fighterA (1) or fighterB (2);
// any other value (negatives too) ends the lean.
void FightCameraSetFocusSlot(FightCameraPtr camera, int32_t value);
void FightCameraSetFocusBias(FightCameraPtr camera, float value);
// Fixed framing off, sides automatic.
void ClearChildSideWords(FightCameraPtr camera);
// Fixed framing on and sides forced: 1 (fighter 1 first) when `flag` is
// non-zero, else -1 (fighter 0 first).
void SetChildSideWords(FightCameraPtr camera, int32_t flag);
// Inline: the shots set the sides every frame.
inline void FightCameraAutoSides(FightCameraPtr camera) { camera->sideOrder = 0; }
inline void FightCameraSetSides(FightCameraPtr camera, int32_t flag) { camera->sideOrder = flag != 0 ? 1 : -1; }
// Frames `fighter` as fighterB (flag non-zero) or fighterA, its opponent as
// the other; the next automatic side choice keeps that pair once. Inline: the
// shots keep the pair every frame.
inline void SetCameraLinkTarget(FightCameraPtr camera, int32_t flag, FighterPtr fighter) {  // 0x820E8650
    const FighterPtr opponent = fighter->opponent;
    FightCamera& c = *camera;
    c.fighterA = flag != 0 ? opponent : fighter;
    c.fighterB = flag != 0 ? fighter : opponent;
    c.linkPending = 1;
}
// The automatic side choice: class 0 by the view, class 6 as child 0 of the
// active controller.
void AssignFightCameraSides(FightCameraPtr camera);

// ---- reset and frame step --------------------------------------------------------------

// The class's reset: fight defaults, both fighters linked, smoothing cleared.
void InitFightCamera(FightCameraPtr camera);
// The class's frame update: the step, then the node's motion step.
void UpdateFightCamera(FightCameraPtr camera, int32_t dominant, int32_t enable);
void StepFightCamera(FightCameraPtr camera);

// The signed level word of the fighter in the ground contact record while the
// stage ground is in use, else 0. Also called GetStageWordForFighter.
int32_t GetStageFighterLevel(GuestPtr<fight::GroundContactRecord> record, int32_t index);  // 0x820E7B08

}  // namespace game::camera
