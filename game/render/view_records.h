// The view records of the frame renderer: five records of 5,040 bytes, one
// per view pass, each with its twelve matrices and the pointers that name
// them, its viewport mapping, its enable flags, a camera object, a render
// object that draws the view, and the colour intensity of the world-geometry
// recorders. CurrentViewRecord names the record whose pass is being recorded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/current_view.h"
#include "guest/kit.h"

namespace game::render {

// The five records, one after the other.
inline constexpr GuestAddress kViewRecordsAddress = 0x825A1EB0;
inline constexpr uint32_t kViewRecordCount = 5;
// Fields of a view record other areas reach by offset (the view number: game/records/current_view.h).
inline constexpr uint32_t kViewCameraBlendSetOffset = 0x6A4;  // the view's camera blend set

// The 13 floats handed to the render object's viewport slot.
struct ViewportBlock {
    be<float> scaledScaleX;  // +0x00  written by the matrix set-up
    be<float> scaledScaleY;  // +0x04  written by the matrix set-up
    be<float> screenScale;   // +0x08  copy of the record's screen scale
    be<float> halfWidth;     // +0x0C
    be<float> halfHeight;    // +0x10
    be<float> width;         // +0x14
    be<float> height;        // +0x18
    be<float> depthNear;     // +0x1C  0.0
    be<float> depthFar;      // +0x20  1.0
    be<float> width2;        // +0x24
    be<float> height2;       // +0x28
    be<float> nearDistance;  // +0x2C  the near depth limit
    be<float> farDistance;   // +0x30  the far depth limit
};
static_assert(offsetof(ViewportBlock, screenScale) == 8);
static_assert(offsetof(ViewportBlock, depthNear) == 0x1C);
static_assert(offsetof(ViewportBlock, farDistance) == 0x30);
static_assert(sizeof(ViewportBlock) == 52);

struct ViewRecord {
    framework::Matrix44 matrices[12];                     // +0x000  written by the matrix set-up
    uint8_t secondArea[768];                              // +0x300
    be<uint32_t> viewNumber;                              // +0x600  1 to 5
    uint8_t enabled;                                      // +0x604  drawn this frame
    uint8_t viewSwitch;                                   // +0x605
    uint8_t clearColourFlag;                              // +0x606
    uint8_t clearDepthFlag;                               // +0x607
    uint8_t pendingFlags[4];                              // +0x608  what +0x604..+0x607 become at FinishView
    be<float> screenScale;                                // +0x60C  lens value x horizontal scale
    be<float> accumulatedScale;                           // +0x610
    be<float> scaleX;                                     // +0x614
    be<float> scaleY;                                     // +0x618
    be<float> width;                                      // +0x61C
    be<float> height;                                     // +0x620
    be<float> halfWidth;                                  // +0x624
    be<float> halfHeight;                                 // +0x628
    be<float> unitWidth;                                  // +0x62C
    be<float> unitHeight;                                 // +0x630
    be<float> halfUnitWidth;                              // +0x634
    be<float> halfUnitHeight;                             // +0x638
    be<float> centreX;                                    // +0x63C
    be<float> centreY;                                    // +0x640
    be<float> left;                                       // +0x644
    be<float> top;                                        // +0x648
    be<float> depthRangeNear;                             // +0x64C
    be<float> depthRangeFar;                              // +0x650
    be<float> nearDistance;                               // +0x654
    be<float> farDistance;                                // +0x658
    be<float> clearColour[4];                             // +0x65C
    GuestPtr<framework::Matrix44> viewMatrix;             // +0x66C  world to view
    GuestPtr<framework::Matrix44> cameraMatrix;           // +0x670
    GuestPtr<framework::Matrix44> projectionMatrix;       // +0x674
    GuestPtr<framework::Matrix44> worldViewA;             // +0x678
    GuestPtr<framework::Matrix44> worldViewB;             // +0x67C
    GuestPtr<framework::Matrix44> worldMatrix;            // +0x680
    GuestPtr<framework::Matrix44> screenProjection;       // +0x684  its third column gives projected depth
    GuestPtr<framework::Matrix44> screenViewProjection;   // +0x688  world to screen pixels after the divide
    GuestPtr<framework::Matrix44> centredProjection;      // +0x68C
    GuestPtr<framework::Matrix44> centredViewProjection;  // +0x690
    GuestPtr<framework::Matrix44> pixelToClip;            // +0x694
    GuestPtr<framework::Matrix44> depthOnly;              // +0x698
    be<uint32_t> base;                                    // +0x69C  the record's own address
    be<uint32_t> secondAreaAddress;                       // +0x6A0  the record's +0x300
    uint8_t camera[276];                                  // +0x6A4  camera object (its blend set)
    uint8_t secondObject[436];                            // +0x7B8
    uint8_t renderSetupBlock[2052];                       // +0x96C
    uint8_t renderObject[496];                            // +0x1170  ViewRenderObject
    ViewportBlock viewport;                               // +0x1360
    be<float> scaledIntensity;                            // +0x1394
    be<float> intensity;                                  // +0x1398  colour multiplier of world geometry
    be<int32_t> alpha;                                    // +0x139C  0..255
    uint8_t pad_13A0[16];                                 // +0x13A0
};
static_assert(offsetof(ViewRecord, secondArea) == 768);
static_assert(offsetof(ViewRecord, viewNumber) == 1536 && offsetof(ViewRecord, viewNumber) == kViewNumberOffset);
static_assert(offsetof(ViewRecord, enabled) == 1540);
static_assert(offsetof(ViewRecord, pendingFlags) == 1544);
static_assert(offsetof(ViewRecord, screenScale) == 1548);
static_assert(offsetof(ViewRecord, width) == 1564 && offsetof(ViewRecord, height) == 1568);
static_assert(offsetof(ViewRecord, left) == 1604 && offsetof(ViewRecord, top) == 1608);
static_assert(offsetof(ViewRecord, clearColour) == 1628);
static_assert(offsetof(ViewRecord, viewMatrix) == 1644);
static_assert(offsetof(ViewRecord, projectionMatrix) == 1652);
static_assert(offsetof(ViewRecord, worldViewA) == 1656);
static_assert(offsetof(ViewRecord, worldMatrix) == 1664);
static_assert(offsetof(ViewRecord, screenProjection) == 1668);
static_assert(offsetof(ViewRecord, screenViewProjection) == 1672);
static_assert(offsetof(ViewRecord, pixelToClip) == 1684);
static_assert(offsetof(ViewRecord, base) == 1692 && offsetof(ViewRecord, secondAreaAddress) == 1696);
static_assert(offsetof(ViewRecord, camera) == 1700 && offsetof(ViewRecord, camera) == kViewCameraBlendSetOffset);
static_assert(offsetof(ViewRecord, secondObject) == 1976);
static_assert(offsetof(ViewRecord, renderSetupBlock) == 2412);
static_assert(offsetof(ViewRecord, renderObject) == 4464);
static_assert(offsetof(ViewRecord, viewport) == 4960);
static_assert(offsetof(ViewRecord, scaledIntensity) == 5012);
static_assert(offsetof(ViewRecord, intensity) == 5016);
static_assert(offsetof(ViewRecord, alpha) == 5020);
static_assert(sizeof(ViewRecord) == 5040);

inline GuestPtr<ViewRecord> ViewRecordAt(uint32_t index) {
    return GuestPtr<ViewRecord>(kViewRecordsAddress + index * static_cast<uint32_t>(sizeof(ViewRecord)));
}
inline GuestPtr<ViewRecord> CurrentViewRecord() { return GuestPtr<ViewRecord>(Load32(kCurrentViewAddress)); }

// Render-object slots called here.
inline constexpr uint32_t kRenderObjectSetUpSlot = 1;
inline constexpr uint32_t kRenderObjectMatrixSlot = 7;
inline constexpr uint32_t kRenderObjectViewportSlot = 10;

// One-time set-up of a record: its base words, matrices, render object and
// default mapping.
void InitViewRecord(GuestPtr<ViewRecord> view);
// Prepares the view for the pass about to record: camera step, matrices, and
// for an enabled view the viewport block, the render object and the
// draw-layer view step.
void PrepareViewPass(GuestPtr<ViewRecord> view);
// The pending flags become the current flags.
void FinishView(GuestPtr<ViewRecord> view);
// The start-up's view step: the five records set up, only view 0 enabled, and
// record 0 made current.
void SetUpViewRecords();

}  // namespace game::render
