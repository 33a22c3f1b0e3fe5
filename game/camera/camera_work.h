// Camera works: the small polymorphic behaviours in the nine slots of the
// camera-work table that direct the main controller frame by frame. Their
// records, the kind table, installation and the resets, the status words,
// the child weight blends, the interlude on child 1, and the drift, midpoint
// and side-test helpers the works share.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "game/camera/camera_commands.h"
#include "game/camera/camera_node.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}
namespace game::framework {
struct TaskNode;
}

namespace game::camera {

inline constexpr uint32_t kCameraWorkSlotCount = 9;
inline constexpr uint32_t kPermanentCameraWorkSlot = 8;
inline constexpr uint32_t kTrackCameraWorkSlot = 3;
inline constexpr uint32_t kCameraWorkBodySize = 0x400;  // room for the largest kind
inline constexpr int32_t kCameraWorkKindCount = 16;     // kinds 1..16

// The head every camera work starts with.
struct CameraWork {
    be<uint32_t> vtable;      // +0x00  the kind's class table
    be<int32_t> stepCounter;  // +0x04
    be<float> time;           // +0x08
    be<int32_t> countdown;    // +0x0C  frames before the work acts
    be<int32_t> enabled;      // +0x10
};
static_assert(sizeof(CameraWork) == 0x14);

// The slots of a work class's table.
enum CameraWorkSlot : uint32_t {
    kWorkSlotDestroy = 0,
    kWorkSlotUpdate = 1,  // UpdateWork
    kCameraWorkSlotCountPerClass = 2,
};

// The permanent work of slot 8 (kind 1): the child blends and the track-data
// words. The word at 0x8255916C names it; the places of the track words are
// fixed by other code.
struct PermanentCameraWork {
    CameraWork work;                 // +0x00  stepCounter: frames of the running blend
    be<float> weightSum;             // +0x14
    be<float> weightSnapshot[8];     // +0x18
    be<float> outgoingWeight;        // +0x38
    be<int32_t> otherChild;          // +0x3C
    be<float> incomingWeight;        // +0x40
    be<float> weightSpan;            // +0x44
    be<float> startWeight;           // +0x48
    be<int32_t> targetChild;         // +0x4C
    be<int32_t> blendMode;           // +0x50  0/1 idle, 2 fade, 3 blend
    be<int32_t> blendFrames;         // +0x54
    be<uint32_t> reserved58[13];     // +0x58
    be<int32_t> trackLoaded;         // +0x8C
    be<int32_t> word90;              // +0x90
    be<int32_t> resetTrackReady;     // +0x94
    be<int32_t> fighterTrackReadyA;  // +0x98
    be<int32_t> fighterTrackReadyB;  // +0x9C
    be<int32_t> orbitRunning;        // +0xA0
    be<uint32_t> trackHeader;        // +0xA4  the loaded track file
    be<uint32_t> trackData;          // +0xA8  its first segment (header + 72), or a fighter track
};
static_assert(offsetof(PermanentCameraWork, blendMode) == 0x50);
static_assert(offsetof(PermanentCameraWork, trackLoaded) == 140 && offsetof(PermanentCameraWork, word90) == 144);
static_assert(offsetof(PermanentCameraWork, resetTrackReady) == 148);
static_assert(offsetof(PermanentCameraWork, fighterTrackReadyA) == 152);
static_assert(offsetof(PermanentCameraWork, fighterTrackReadyB) == 156);
static_assert(offsetof(PermanentCameraWork, orbitRunning) == 160);
static_assert(sizeof(PermanentCameraWork) == 0xAC);

inline constexpr uint32_t kCameraTrackSegmentSlots = 64;

// A track work (kinds 3, 13, 14, 16 in slot 3): plays a camera track into a
// shot-camera child.
struct TrackCameraWork {
    CameraWork work;                                       // +0x000
    be<int32_t> trackChild;                                // +0x014
    be<int32_t> trackLoop;                                 // +0x018
    be<int32_t> trackMirror;                               // +0x01C
    be<float> spareAngleA;                                 // +0x020
    be<float> trackYaw;                                    // +0x024
    be<float> spareAngleB;                                 // +0x028
    be<uint32_t> orientationWord;                          // +0x02C
    Float4 trackBase;                                      // +0x030
    be<float> trackRefX;                                   // +0x040
    be<float> trackRefY;                                   // +0x044
    be<float> trackRefZ;                                   // +0x048
    be<int32_t> layoutWord;                                // +0x04C
    be<uint32_t> trackHeaderRef;                           // +0x050
    be<int32_t> trackKind;                                 // +0x054  0 segmented, 1 single block
    be<uint32_t> trackSegments[kCameraTrackSegmentSlots];  // +0x058
    be<uint32_t> trackBlock;                               // +0x158
    GuestPtr<fight::FighterRecord> subject;                // +0x15C
    be<int32_t> trackFrameStamp;                           // +0x160
    be<int32_t> trackLength;                               // +0x164
    be<uint32_t> trackDataRef;                             // +0x168
};
static_assert(offsetof(TrackCameraWork, trackBase) == 0x30 && offsetof(TrackCameraWork, trackKind) == 0x54);
static_assert(sizeof(TrackCameraWork) == 0x16C && sizeof(TrackCameraWork) <= kCameraWorkBodySize);

// The drift work (kind 4).
struct DriftCameraWork {
    CameraWork work;           // +0x00
    be<int32_t> driftMode;     // +0x14  2: running
    be<float> driftVector[3];  // +0x18
};
static_assert(sizeof(DriftCameraWork) == 0x24);

// The fighter-midpoint work (kind 10).
struct MidpointCameraWork {
    CameraWork work;               // +0x00
    be<int32_t> pitchClampOn;      // +0x14
    be<int32_t> distanceLimitsOn;  // +0x18
    be<float> followPoint[3];      // +0x1C
};
static_assert(sizeof(MidpointCameraWork) == 0x28);

// The slot-3 work as a shot (kind 9 and the shots the commands arm): the track
// fields, then the shot fields in their order. A fighter shot plays its keys
// through the track fields (trackChild, trackLoop, trackMirror, layoutWord,
// trackKind as the track phase, trackBlock as the fighter track); the subject
// is the track's subject word.
struct ShotCameraWork {
    TrackCameraWork track;     // +0x000
    be<uint32_t> shotTable;    // +0x16C  the subject's shot table
    be<uint32_t> groupTable;   // +0x170  and its group table
    be<int32_t> instantStart;  // +0x174  1: cut in
    be<int32_t> instantEnd;    // +0x178  1: cut out
    be<float> startPitch;      // +0x17C  child 0's targets at set-up
    be<float> startYaw;        // +0x180
    be<float> startDistance;   // +0x184
    be<float> pitchSpeed;      // +0x188
    be<float> yawSpeed;        // +0x18C
    be<float> distanceRate;    // +0x190
    be<float> pitchMin;        // +0x194
    be<float> pitchMax;        // +0x198
    be<float> shotPitch;       // +0x19C
    be<float> shotYaw;         // +0x1A0
    be<float> shotDistance;    // +0x1A4
    be<float> endTime;         // +0x1A8  frames
    be<int32_t> scratch[3];    // +0x1AC
    be<int32_t> sideFlag;      // +0x1B8  1: the subject is not child 0's fighterA
    be<int32_t> shotMode;      // +0x1BC  0 orbit shot, 1 fighter shot, 0xFFFF none
    be<float> fadeInFrames;    // +0x1C0
    be<float> fadeOutFrames;   // +0x1C4
    be<int32_t> shotState;     // +0x1C8  0 waiting, 1 running, 2 leaving, 3 forced end, 4 done
    be<int32_t> startTime;     // +0x1CC  frames
    be<int32_t> drawnChoice;   // +0x1D0
    be<int32_t> shotGroup;     // +0x1D4
    be<uint32_t> requestWord;  // +0x1D8
};
static_assert(offsetof(ShotCameraWork, shotMode) == 0x1BC && offsetof(ShotCameraWork, requestWord) == 0x1D8);
static_assert(sizeof(ShotCameraWork) == 0x1DC && sizeof(ShotCameraWork) <= kCameraWorkBodySize);

// The camera-work table: nine kind words (0 = empty), the nine work bodies in
// place and nine slot words (each body's address once a work is installed).
struct CameraWorkTable {
    be<int32_t> kinds[kCameraWorkSlotCount];                    // +0x0000
    be<uint32_t> reserved24[3];                                 // +0x0024
    uint8_t bodies[kCameraWorkSlotCount][kCameraWorkBodySize];  // +0x0030
    GuestPtr<CameraWork> slots[kCameraWorkSlotCount];           // +0x2430
};
static_assert(offsetof(CameraWorkTable, bodies) == 0x30 && offsetof(CameraWorkTable, slots) == 0x2430);
static_assert(sizeof(CameraWorkTable) == 0x2454);

// Clears the placement a track work hands its child: the spare angles, the
// yaw, the base's x, y, z and the reference x and z (the reference y and the
// base's w stay). A host helper.
void ClearTrackPlacement(GuestPtr<TrackCameraWork> work);

// The one table, in the camera data page.
inline constexpr GuestAddress kCameraWorkTableAddress = kCameraDataPage + 0x1000;
inline GuestPtr<CameraWorkTable> GetCameraWorkTable() { return GuestPtr<CameraWorkTable>(kCameraWorkTableAddress); }
inline constexpr GuestAddress kPermanentCameraWorkBodyAddress =
    kCameraWorkTableAddress + offsetof(CameraWorkTable, bodies) + kPermanentCameraWorkSlot * kCameraWorkBodySize;
// The image word that names the permanent work (the static initialiser and
// the table reset point it at body 8).
inline constexpr GuestAddress kPermanentCameraWorkWordAddress = 0x8255916C;
inline GuestPtr<PermanentCameraWork> PermanentCameraWorkBody() {
    return GuestPtr<PermanentCameraWork>(kPermanentCameraWorkBodyAddress);
}
inline GuestPtr<TrackCameraWork> TrackCameraWorkBody() {
    return GuestPtr<TrackCameraWork>(kCameraWorkTableAddress + offsetof(CameraWorkTable, bodies) +
                                     kTrackCameraWorkSlot * kCameraWorkBodySize);
}
inline GuestPtr<ShotCameraWork> ShotCameraWorkBody() {
    return GuestPtr<ShotCameraWork>(TrackCameraWorkBody().Address());
}

// Points the word at 0x8255916C at the permanent work (start-up and the
// table reset do).
inline void PublishPermanentCameraWork() { Store32(kPermanentCameraWorkWordAddress, kPermanentCameraWorkBodyAddress); }

// The class tables of the work kinds: the base class, then kinds 1..16.
inline constexpr GuestAddress kCameraWorkClassesAddress = kCameraDataPage + 0x800;
inline constexpr uint32_t kCameraWorkClassStride = 8;

// The status words of the viewer and tracking camera tasks.
struct CameraTaskStateWords {
    be<int32_t> running;         // +0x00  1 while the task exists
    be<int32_t> restart;         // +0x04
    be<int32_t> requestedPhase;  // +0x08
    be<int32_t> appliedPhase;    // +0x0C
    be<float> rates;             // +0x10
};
static_assert(sizeof(CameraTaskStateWords) == 0x14);

// Game-state words the camera reads whose place is not known, and the camera
// globals without an image address.
struct CameraStateWords {
    be<int32_t> modeKind;              // +0x00  game-state mode-kind word; 2 = two-camera complement
    be<int16_t> cameraShotBlock;       // +0x04  CameraShotBlockShort
    be<int16_t> cameraPadMode;         // +0x06  CameraPadModeShort
    be<int32_t> eventWord;             // +0x08  CameraEventParams, in their order
    be<float> eventFloatA;             // +0x0C
    be<uint32_t> eventUntouched;       // +0x10
    be<float> eventFloatB;             // +0x14
    be<float> eventFloatC;             // +0x18
    be<float> eventFloatD;             // +0x1C
    be<int32_t> eventEnable;           // +0x20
    be<int32_t> eventFlag;             // +0x24
    be<int32_t> lastTrackSegment;      // +0x28  LastTrackSegment
    be<uint32_t> stageTrackBuffer[2];  // +0x2C  StageCameraTrackBuffer: buffer, buffer + 72
    be<int32_t> shotCameraActive;      // +0x34  ShotCameraActive
    CameraTaskStateWords viewer;       // +0x38  ViewerCameraState
    CameraTaskStateWords tracking;     // +0x4C  TrackingCameraState
    be<uint32_t> dataSetWords[2];      // +0x60  the two data-set words kept with the text globals
    be<float> stageYaw;                // +0x68  StageYaw (turns)
    be<int16_t> pairShotMode;          // +0x6C  PairShotModeShort
    be<int16_t> layoutSelector;        // +0x6E  LayoutSelectorShort
};
static_assert(offsetof(CameraStateWords, viewer) == 0x38 && sizeof(CameraStateWords) == 0x70);
inline constexpr GuestAddress kCameraStateWordsAddress = kCameraDataPage + 0x900;
inline GuestPtr<CameraStateWords> GetCameraStateWords() { return GuestPtr<CameraStateWords>(kCameraStateWordsAddress); }

// ---- host-side: image constants ------------------------------------------------------
// Host memory, not guest memory. Tuning constants of the camera works whose
// places in the image are not known; the loader or a test may overwrite them.
struct CameraWorkImageData {
    float blendEaseDivisor = 2.0f;       // K of the blend ease
    float interludeEndThreshold = 1.0f;  // the interlude's countdown is compared with it
    float driftStep = 0.001f;
    float driftLimit = 0.2f;
    float midpointDeadZone = 0.05f;  // also the follow point's lowest height
    float midpointFollowRate = 0.1f;
    float midpointPitchMin = -0.1f;
    float midpointPitchMax = 0.1f;
    float midpointHeightMax = 2.0f;
    float midpointNearMargin = 1.0f;
    float midpointFarFloor = 8.0f;
    float eventFloatStartA = 1.0f;
    float eventFloatStartB = 1.0f;
};
inline CameraWorkImageData g_cameraWorkImageData;

// ---- the table, installation and resets ---------------------------------------------

// The class table of work kind `kind` (1..16), or of the base class for 0.
GuestAddress CameraWorkClassTable(int32_t kind);
// Installs a work of `kind` (1..16) in `slot` (0..8); anything else installs
// nothing.
void InstallCameraWork(GuestPtr<CameraWorkTable> table, int32_t slot, int32_t kind);
GuestAddress GetCameraWorkSlot(GuestPtr<CameraWorkTable> table, int32_t index);
GuestAddress DestroyCameraWork(GuestAddress work, uint32_t flags);
void IgnoreCameraWork(GuestAddress work);
void ResetCameraWorkBlocks();  // guest 0x820EEE80
void ResetCameraWorkState();   // guest 0x820EFA30
void ResetCameraWorkForFighter();
// Also called SetFighterCameraDataA.
void AttachFighterCameraData(GuestPtr<fight::FighterRecord> fighter, GuestAddress block);  // guest 0x820EEEB8
// Also called SetFighterCameraDataB.
void AttachFighterCameraDataAlt(GuestPtr<fight::FighterRecord> fighter, GuestAddress block);  // guest 0x820EFAB8
void InitCameraWorkTable(GuestPtr<CameraWorkTable> table);
void InitCameraWorkRecords();  // guest 0x820F2628
void UpdateOrbitCameraWork(GuestPtr<ShotCameraWork> work);

// ---- status words and task bookkeeping ------------------------------------------------

void SetCameraFlag();    // guest 0x820EE428
void ClearCameraFlag();  // guest 0x820EE438
int32_t IsCameraWorkDataLoaded();
int32_t IsCameraWorkDataReady();
// Also called LoadCameraWorkData.
void SetCameraWorkDataBuffer(GuestAddress buffer);  // guest 0x820EDF40
void ViewerCameraTaskStart(GuestPtr<framework::TaskNode> node);
void ViewerCameraTaskEnd(GuestPtr<framework::TaskNode> node);
void TrackingCameraTaskStart(GuestPtr<framework::TaskNode> node);
void TrackingCameraTaskEnd(GuestPtr<framework::TaskNode> node);

// ---- child weight blends ------------------------------------------------------------

void StartChildWeightRamp(GuestPtr<PermanentCameraWork> work, int32_t child, float endWeight, int32_t frames);
void UpdateChildWeightRamp();
void StartCameraFadeToChild(GuestPtr<PermanentCameraWork> work, int32_t child, int32_t otherChild, int32_t frames);
void StartCameraBlendToChild(GuestPtr<PermanentCameraWork> work, int32_t child, int32_t frames);
float CameraBlendEase(GuestPtr<PermanentCameraWork> work, int32_t frame);
void StepCameraBlend(GuestPtr<PermanentCameraWork> work);
void UpdateChildBlendWork(GuestPtr<PermanentCameraWork> work);

// ---- the interlude on child 1 ----------------------------------------------------------

// Fades to child 1, holds, fades back to child 0 (under command 4 with child 1
// a class-6 fight camera).
void StartCameraTask(float fadeIn, float hold, float back);  // guest 0x820ED080
// Also called SetCameraWorkValueB.
void SetCameraSlotOneWeight(float weight);  // guest 0x820ED1B8
// Hands the byte at `byte` (a fighter's index) to child 1's lean.
void CameraForwardByteToChild(GuestAddress byte);  // guest 0x820ED268
void SetCameraWorkValue(float value);              // guest 0x820ED2E0
void CameraInterludeStart(GuestPtr<framework::TaskNode> node);
void CameraInterludeUpdate(GuestPtr<framework::TaskNode> node);

// ---- side test, track-work set-ups, drift and midpoint ----------------------------------

int32_t TestCameraSideOfFighters(GuestPtr<fight::FighterRecord> a, GuestPtr<fight::FighterRecord> b, int32_t child);
// The side test's answer for fighters at (ax, az) and (bx, bz) seen from a
// view at (x, z): 0 when the view is on the positive side of the line from b
// to a, else 1. Inline for the per-frame shots.
[[gnu::always_inline]] inline int32_t SideOfFightersAt(float x, float z, float ax, float az, float bx, float bz) {
    const float cross = std::fmaf(ax - bx, z - bz, -((x - bx) * (az - bz)));
    return cross > 0.0f ? 0 : 1;
}
// The same answer seen from `node`'s position ((0, 0) without a node). The
// node's position getters are reached through its class table, directly while
// the table holds the usual ones (one read of the table for both).
[[gnu::always_inline]] inline int32_t SideOfFightersFrom(GuestAddress node, float ax, float az, float bx, float bz) {
    float x = 0.0f, z = 0.0f;
    if (node != 0) {
        const GuestAddress table = Load32(node);
        const GuestAddress getX = table != 0 ? Load32(table + 4 * kSlotGetPositionX) : 0;
        if (CallReachesDirectly<&CameraGetPositionX>(getX)) [[likely]] {
            x = CameraGetPositionX(node);
            const GuestAddress getZ = table != 0 ? Load32(table + 4 * kSlotGetPositionZ) : 0;
            z = CallReachesDirectly<&CameraGetPositionZ>(getZ) ? CameraGetPositionZ(node)
                                                               : CallGuest<float>(getZ, node);
        } else {
            x = CallGuest<float>(getX, node);
            z = CallVirtualDirect<&CameraGetPositionZ>(node, kSlotGetPositionZ);
        }
    }
    return SideOfFightersAt(x, z, ax, az, bx, bz);
}
void StartStageTrackWork(GuestPtr<TrackCameraWork> work);
void StartFighterTrackWork(GuestPtr<TrackCameraWork> work);
void UpdateChild3DriftWork(GuestPtr<DriftCameraWork> work);
void UpdateFighterMidpointWork(GuestPtr<MidpointCameraWork> work);

// ---- other camera routines (written elsewhere) -------------------------------------------

// Sets the camera up for a character scene outside demo play, once on its first frame.
void SetupCharacterSceneCamera();  // guest 0x820ED968

}  // namespace game::camera
