// The camera works' records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/camera/camera_node.h"
#include "guest/kit.h"

namespace game::camera {

inline constexpr uint32_t kCameraWorkSlotCount = 9;
inline constexpr uint32_t kPermanentCameraWorkSlot = 8;
inline constexpr uint32_t kCameraWorkBodySize = 0x400;  // room for the largest kind

// The head every camera work starts with.
struct CameraWork {
    be<uint32_t> vtable;      // +0x00  the kind's class table
    be<int32_t> stepCounter;  // +0x04
    be<float> time;           // +0x08
    be<int32_t> countdown;    // +0x0C  frames before the work acts
    be<int32_t> enabled;      // +0x10
};
static_assert(sizeof(CameraWork) == 0x14);

// The permanent work of slot 8, as far as the child selection touches it.
struct PermanentCameraWork {
    CameraWork work;        // +0x00
    be<int32_t> blendMode;  // +0x14  1: no child blend running
};
static_assert(offsetof(PermanentCameraWork, blendMode) == 0x14);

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

// The one table, in the camera data page.
inline constexpr GuestAddress kCameraWorkTableAddress = kCameraDataPage + 0x1000;
inline GuestPtr<CameraWorkTable> GetCameraWorkTable() { return GuestPtr<CameraWorkTable>(kCameraWorkTableAddress); }
inline GuestPtr<PermanentCameraWork> PermanentCameraWorkBody() {
    return GuestPtr<PermanentCameraWork>(kCameraWorkTableAddress + offsetof(CameraWorkTable, bodies) +
                                         kPermanentCameraWorkSlot * kCameraWorkBodySize);
}

void InitCameraWorkRecords();                          // guest 0x820F2628
void InitCameraWorkDefaults();                         // guest 0x820F2710
void StepCharacterSceneCameraA(GuestAddress fighter);  // guest 0x820EF838
void StepCharacterSceneCameraB(GuestAddress fighter);  // guest 0x820EFAD8
// Runs camera-direction command `command` (0..17) for the fighter.
void RunCameraCommand(GuestAddress fighter, int32_t command, int32_t first, int32_t second,
                      int32_t third);  // 0x820F1090

// Hands the fighter's index to the camera controller's child 1 while the
// controller runs camera work 4 in state 6.
void CameraForwardByteToChild(GuestAddress fighter);  // guest 0x820ED268
// Passes the value to the camera controller's child 1.
void SetCameraWorkValue(float value);  // guest 0x820ED2E0
// Spawns a camera-work task with the three values.
void StartCameraTask(float first, float second, float third);  // guest 0x820ED080

}  // namespace game::camera
