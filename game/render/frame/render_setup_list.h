// The render set-up lists: what a view's render object collects during the
// frame (models, matrices, state blocks, light points) as 8-byte typed
// entries, and the walk that prepares the listed models for drawing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/vectors.h"
#include "game/render/frame/frame_render_data.h"
#include "guest/kit.h"

namespace game::render {

struct ModelInstance;
struct InstanceMesh;

// One entry (8 bytes).
struct RenderSetupEntry {
    be<uint32_t> value;  // +0  a ModelInstance, a record, a matrix or a float's bits, by kind
    uint8_t kind;        // +4
    uint8_t p1;          // +5
    uint8_t p2;          // +6
    uint8_t p3;          // +7
};
static_assert(sizeof(RenderSetupEntry) == 8);

inline constexpr uint32_t kRenderStateBlockSize = 192;
inline constexpr uint32_t kEnvironmentPointCapacity = 16;

// What model preparation and the node scripts read (436 bytes).
struct EnvironmentContext {
    uint8_t stateRecord[kRenderStateBlockSize];          // +0x000  copy of the last kind-8 block
    framework::Matrix44 viewMatrix;                      // +0x0C0
    framework::Matrix44 projectionMatrix;                // +0x100
    framework::Float4 cameraPosition;                    // +0x140
    framework::Float4 cameraAxis;                        // +0x150
    be<GuestAddress> points[kEnvironmentPointCapacity];  // +0x160  Float4 light points
    be<int32_t> pointCount;                              // +0x1A0
    be<GuestAddress> windowBlock;                        // +0x1A4  the prepared model's WindowBlock
    be<GuestAddress> nodeMatrices;                       // +0x1A8  Matrix44 array
    be<float> timeStep;                                  // +0x1AC
    be<uint32_t> modelFlags;                             // +0x1B0
};
static_assert(offsetof(EnvironmentContext, viewMatrix) == 192 && offsetof(EnvironmentContext, projectionMatrix) == 256);
static_assert(offsetof(EnvironmentContext, cameraPosition) == 320 && offsetof(EnvironmentContext, cameraAxis) == 336);
static_assert(offsetof(EnvironmentContext, points) == 352 && offsetof(EnvironmentContext, pointCount) == 416);
static_assert(offsetof(EnvironmentContext, windowBlock) == 420 && offsetof(EnvironmentContext, nodeMatrices) == 424);
static_assert(offsetof(EnvironmentContext, timeStep) == 428 && offsetof(EnvironmentContext, modelFlags) == 432);
static_assert(sizeof(EnvironmentContext) == 436);

// Model flags of the context: bit 3 bypasses the plane tests, bit 4 hides,
// bit 31 (the view matrix's row 0, column 3 negative) triggers bounces.
inline constexpr uint32_t kModelFlagPlanesBypassed = 0x8;
inline constexpr uint32_t kModelFlagHide = 0x10;
inline constexpr uint32_t kModelFlagBounce = 0x80000000u;

inline constexpr uint32_t kRenderSetupStateAreaSize = 448;
// The views' entry arrays hold 2,048 bytes.
inline constexpr uint32_t kRenderSetupCapacity = 256;

// The list object; a view record's render object (496 bytes).
struct RenderSetupList {
    be<GuestAddress> classTable;         // +0x000
    GuestPtr<RenderSetupEntry> entries;  // +0x004  not owned
    be<int32_t> count;                   // +0x008
    be<float> floatA;                    // +0x00C
    be<float> floatB;                    // +0x010
    EnvironmentContext context;          // +0x014  start of the 448-byte state area
    uint8_t stateRest[kRenderSetupStateAreaSize - sizeof(EnvironmentContext)];  // +0x1C8
    uint8_t auxiliaryPass;                                                      // +0x1D4
    uint8_t pad_1D5[3];                                                         // +0x1D5
    be<uint32_t> capacity;  // +0x1D8  entries the array holds (a spare word)
    uint8_t pad_1DC[20];    // +0x1DC
};
static_assert(offsetof(RenderSetupList, entries) == 4 && offsetof(RenderSetupList, count) == 8);
static_assert(offsetof(RenderSetupList, floatA) == 12 && offsetof(RenderSetupList, floatB) == 16);
static_assert(offsetof(RenderSetupList, context) == 20 && offsetof(RenderSetupList, auxiliaryPass) == 468);
static_assert(sizeof(RenderSetupList) == 496);

// Slots of the list's class table (image data) the builders and the walks call.
inline constexpr uint32_t kRenderSetupAppendSlot = 4;
inline constexpr uint32_t kRenderSetupDrawSlot = 14;
inline constexpr uint32_t kRenderSetupFloatSlot = 17;
inline constexpr uint32_t kRenderSetupKind11Slot = 18;

// ---- the list and its builders ---------------------------------------------------------
// Every builder appends at the entry count; an entry past the array's capacity
// (the spare word, set with the array) is dropped, logged once.

void InitRenderSetupList(GuestPtr<RenderSetupList> list, GuestAddress entries);
void AppendDrawModelEntry(GuestPtr<RenderSetupList> list, uint32_t value, uint32_t p1, uint32_t p2, uint32_t p3);
void AppendAuxiliaryModelEntry(GuestPtr<RenderSetupList> list, uint32_t value, uint32_t p1, uint32_t p2, uint32_t p3);
void AppendMatrixEntry(GuestPtr<RenderSetupList> list, uint32_t value, uint32_t p1);
// Appends {second, 3, 2}, then calls slot 4 with (first, a, b, c).
void AppendMatrixEntryPair(GuestPtr<RenderSetupList> list, uint32_t first, uint32_t second, uint32_t a, uint32_t b,
                           uint32_t c);
void AppendKind4Entry(GuestPtr<RenderSetupList> list, uint32_t value, uint32_t p1);
void AppendKind7Entry(GuestPtr<RenderSetupList> list, uint32_t value);
void AppendPointEntry(GuestPtr<RenderSetupList> list, uint32_t value);
void SetRenderSetupFloatB(GuestPtr<RenderSetupList> list, float value);
// The bits of the stored view matrix's translation x.
uint32_t GetRenderSetupWord(GuestPtr<RenderSetupList> list);
void SetRenderSetupEntries(GuestPtr<RenderSetupList> list, GuestAddress entries);
void ClearRenderSetupList(GuestPtr<RenderSetupList> list);
GuestPtr<RenderSetupList> DestroyRenderSetupList(GuestPtr<RenderSetupList> list, uint32_t flags);

// The recording routines of the same class (an "EntryRecorder" is the list).
// A copy of a prepared entry; the address of the new entry's second word, 0 when dropped.
GuestAddress AppendRecordedEntry(GuestPtr<RenderSetupList> list, GuestAddress entry);                  // 0x82208240
void RecordEntryPair56(GuestPtr<RenderSetupList> list, uint32_t first, uint32_t second, uint32_t p1);  // 0x822083D8
void RecordEntryType8(GuestPtr<RenderSetupList> list, uint32_t value);                                 // 0x82208480
void RecordFloatEntry9(GuestPtr<RenderSetupList> list, float value);                                   // 0x822084B8
void RecordFloatEntry11(GuestPtr<RenderSetupList> list, float value);                                  // 0x82208528
// Float input A := value, then slot 17 with the list and the value.
void SetRecorderFloatAndNotify(GuestPtr<RenderSetupList> list, float value);  // 0x82208560
// Writes the count and one line per entry to the log.
void DumpRecordedEntries(GuestPtr<RenderSetupList> list);  // 0x82208590

// ---- the deferred meshes ----------------------------------------------------------------

struct DeferredMesh {
    be<GuestAddress> stateRecord;  // +0  the last kind-8 block before the model, 0 for none
    be<GuestAddress> mesh;         // +4  an InstanceMesh
    be<float> key;                 // +8
};
static_assert(sizeof(DeferredMesh) == 12);
inline constexpr uint32_t kDeferredMeshCapacity = 128;
struct DeferredMeshList {
    be<int32_t> count;                            // +0x000
    DeferredMesh records[kDeferredMeshCapacity];  // +0x004
};
static_assert(sizeof(DeferredMeshList) == 4 + 12 * kDeferredMeshCapacity);
// A guest global without a known address, in the frame renderer's data page.
inline constexpr GuestAddress kDeferredMeshListAddress = kFrameRenderDataPage + 0x200;
inline GuestPtr<DeferredMeshList> DeferredMeshes() { return GuestPtr<DeferredMeshList>(kDeferredMeshListAddress); }

// ---- host memory: values of the game image ---------------------------------------------

struct RenderSetupImageData {
    // The list's class table.
    GuestAddress listClass = 0;
    // The auxiliary pass: the projection pair and value, the offset added to
    // the layer's shade vector, and the two parameter vectors' a, b, c, d.
    float projectionPair[2] = {}, auxiliaryProjection = 0.0f, shadeOffset = 0.0f;
    float parameter[4] = {};
};
// Filled by the image loader or a test.
inline RenderSetupImageData g_renderSetupImageData;

// Walks the list at `renderObject` once: matrices, state blocks and light
// points into its context, every model prepared and its meshes collected
// (at most 128, the rest dropped and logged once) and sorted by descending
// key; render state 11 follows the auxiliary-pass flag, and with kind-1
// entries the shadow map is prepared from the view's camera and layer 1.
// Also called RenderViewScene.
void RunRenderSetupList(GuestAddress renderObject, float time);  // 0x821F6C58

}  // namespace game::render
