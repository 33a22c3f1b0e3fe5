// Start-up of the frame renderer: the render device and every object of the
// render globals, and the screen-effect record.
#pragma once

#include <cstdint>

#include "game/doors/render.h"
#include "game/render/frame_globals.h"
#include "guest/kit.h"

namespace game::render {

struct PrimitiveObject;

// The screen-effect record itself: no description gives its place.
inline constexpr GuestAddress kScreenEffectStateAddress = 0x1BFC0100;

// Timer, graphics root, device, worker threads, main target, screen quad,
// held frame, capture texture, command list and the two buffer sets; 1, or 0
// when the device could not be set up. Also called SetupGraphicsDevice and
// InitGraphicsDevice.
uint32_t SetupRenderDevice(GuestPtr<RenderGlobals> globals);  // 0x821F23B8
// Creates the worker pool when there is none; 1 when it exists.
uint32_t EnsureWorkerPool();
// A holder {texture, 1, 0} around a new texture of the size and format.
GuestAddress CreateCaptureTexture(uint32_t width, uint32_t height, uint32_t formatCode);
// The deleting destructor of the buffer objects (the primitive objects the
// frame renderer creates): bit 1 of the flags destroys the array whose first
// element `object` is (its count 16 bytes before it), last element first;
// bit 0 frees the memory, the array's from its header. Returns what it was
// given, the header's address for an array.
GuestAddress BufferObjectDeletingDestructor(GuestPtr<PrimitiveObject> object, uint32_t flags);
// InitScreenEffectState: in the render door (game/doors/render.h), which lower rooms call it through.

// The record's start values from the frame size.
void SetupScreenEffectState(GuestPtr<ScreenEffectState> record);
// Sets up the object embedded in `owner` and points the owner at it, as
// g_attachedObjectImageData lays them out; with no layout given it writes
// nothing and says so.
void InitAttachedObject(GuestAddress owner);

// ---- host-side: image constants ----------------------------------------------------
// Host memory, not guest memory; the image loader or a test fills them.
struct ScreenEffectImageData {
    float scaleFactor = 0.0f;  // of the scaled float
    float constantFloat = 0.0f;
    float clampLimitA = 0.0f;   // upper bound of clamped float A
    float clampSourceB = 0.0f;  // clamped to 0..1 into clamped float B
};
inline ScreenEffectImageData g_screenEffectImageData;

// The owner and class of InitAttachedObject are the image's: where the object
// sits in its owner and what it is given.
struct AttachedObjectImageData {
    GuestAddress classTable = 0;   // the object's class table; 0 while the layout is not given
    uint32_t flagOffset = 0;       // the owner's flag byte, cleared
    uint32_t objectOffset = 0;     // the object in the owner
    uint32_t sourceOffset = 0;     // the owner's word copied into the object's second word
    uint32_t referenceOffset = 0;  // the owner's word that refers to the object
    uint32_t constantWord = 0;     // the object's fourth word
    float constantFloat = 0.0f;    // the object's fifth word
};
inline AttachedObjectImageData g_attachedObjectImageData;

}  // namespace game::render
