// The screen wipe: the full-screen transition between scenes. Twenty
// horizontal strips of one colour grow from the left edge until the screen
// is covered, the wipe holds while its caller loads, then the strips run on
// to the right and uncover the new scene. At most one wipe is active
// (ActiveHudObject); callers talk to it through an int of their own that the
// wipe reads every frame (the watched int) and poll its state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/text.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::text {

// ---- guest records ----------------------------------------------------------

inline constexpr uint32_t kHudStripCount = 20;
inline constexpr uint32_t kHudStripHeight = 36;    // 720 / 20 pixel lines
inline constexpr uint32_t kHudEdgeLineCount = 35;  // wavy-edge lines of each strip
inline constexpr int32_t kHudCancelValue = -999;   // in the watched int: end the wipe
inline constexpr int32_t kHudCoveredValue = -1;    // written when the screen is covered
inline constexpr int32_t kHudEndedValue = -2;      // written when the wipe ends
inline constexpr int32_t kHudSound = 11;
inline constexpr int32_t kHudIdleEndFrames = 13;  // counted frames still in mode 0: the wipe ends
inline constexpr uint32_t kHudSoundFrames = 19;   // main-step frames before uncovering sounds
inline constexpr int32_t kHudPriority = -100;
inline constexpr uint32_t kDebugStyleCount = 21;  // a style below this is an index into DebugStyleTable

// The wipe's work area (from the node's +0x50). The only offset the console
// gives is the detached flag at node +304; the fields before it fill 144 of
// the 224 bytes, so 80 bytes whose use is not known stand after the strip
// extents (where they lie is a choice).
struct HudObject {
    be<float> extents[kHudStripCount];  // +0x00  strip 0 at the top; 0.0 at spawn and when the covering ends
    uint8_t pad_50[80];                 // +0x50
    framework::Float4 colour;           // +0xA0  from a DebugStyleTable entry; alpha left 0.0
    be<uint32_t> opaqueColour;          // +0xB0  packed with alpha 1.0
    be<uint32_t> clearColour;           // +0xB4  packed with alpha 0.0
    be<int32_t> phaseFlag;              // +0xB8  0 covering, 1 from the main step on
    be<GuestAddress> watched;           // +0xBC  the caller's int
    be<int32_t> watchedCopy;            // +0xC0  its value at set-up
    be<float> waves[3];                 // +0xC4  the wavy edge's parameters
    be<float> baseSpeed;                // +0xD0  scaled by the frame step at the start
    be<float> speedScale;               // +0xD4  scaled by the frame step at the start
    be<int32_t> mode;                   // +0xD8  0 covered and holding, 1 counting, 2 uncovering
    be<int32_t> countedFrames;          // +0xDC  frames of scene states 1 and 2
    be<int32_t> detached;               // +0xE0  node +304: the watched int no longer holds the wipe
    uint8_t changed;                    // +0xE4  the watched int differed from its copy while covering
    uint8_t pad_E5[3];                  // +0xE5
    be<uint32_t> stepRoutine;           // +0xE8  what RunHudObjectStep calls; 0 none
};
static_assert(offsetof(HudObject, colour) == 0xA0 && offsetof(HudObject, opaqueColour) == 0xB0);
static_assert(offsetof(HudObject, phaseFlag) == 0xB8 && offsetof(HudObject, watched) == 0xBC);
static_assert(offsetof(HudObject, waves) == 0xC4 && offsetof(HudObject, baseSpeed) == 0xD0);
static_assert(offsetof(HudObject, mode) == 0xD8 && offsetof(HudObject, countedFrames) == 0xDC);
static_assert(framework::kTaskWorkOffset + offsetof(HudObject, detached) == 304);
static_assert(offsetof(HudObject, changed) == 0xE4 && offsetof(HudObject, stepRoutine) == 0xE8);
static_assert(sizeof(HudObject) == 0xEC);
static_assert(sizeof(HudObject) <= framework::kTaskWorkSize);

// The on-screen elements' globals and the descriptors of their tasks, in the
// text data page after the text globals (no place in the image is known for
// them). The descriptors are written by the routines that install them.
struct HudElementGlobals {
    GuestPtr<framework::TaskNode> activeHudObject;  // +0x00  ActiveHudObject: the wipe's task, 0 when none
    be<GuestAddress> sparkTextureSlot1;             // +0x04  SparkTextureSlot1: family 1's TextureSetHolder
    be<GuestAddress> sparkTextureSlot2;             // +0x08  SparkTextureSlot2
    uint8_t pad_0C[4];                              // +0x0C
    framework::TaskDescriptor hudObject;            // +0x10  the wipe
    framework::TaskDescriptor sparkTextures1;       // +0x20  family 1's registration
    framework::TaskDescriptor sparkTextures2;       // +0x30  family 2's registration
    framework::TaskDescriptor spark1;               // +0x40
    framework::TaskDescriptor spark2;               // +0x50
    framework::TaskDescriptor depthRange;           // +0x60
};
static_assert(offsetof(HudElementGlobals, hudObject) == 0x10 && offsetof(HudElementGlobals, spark1) == 0x40);
static_assert(offsetof(HudElementGlobals, depthRange) == 0x60);
static_assert(sizeof(HudElementGlobals) == 0x70);

inline constexpr GuestAddress kHudElementGlobalsAddress = 0x1BF71000;  // the text data page + 0x1000
inline GuestPtr<HudElementGlobals> HudElements() { return GuestPtr<HudElementGlobals>(kHudElementGlobalsAddress); }

// ---- game-image data named by its role (host memory) -----------------------
// Filled by the image loader or by tests; the defaults suit a 1280 x 720
// screen.
struct HudObjectImageData {
    float waveScale[3] = {0.01f, 0.013f, 0.007f};  // S1, S2, S3 of the wave values
    float waveOffset[2] = {0.01f, 0.011f};         // O1, O2
    float speedFactor1 = 40.0f;                    // base speed per frame step
    float speedFactor2 = 16.0f;                    // speed scale per frame step
    float coverPhaseStep = 0.037f;                 // D: the covering step's phase per strip
    float coverRandomWeight = 0.6f;                // P
    float coverBaseWeight = 0.4f;                  // Q
    float mainPhaseStep = 0.043f;                  // the main step's phase per strip
    float mainRandomWeight = 0.6f;                 // A
    float mainBaseWeight = 0.4f;                   // B
    float cap = 1.0e9f;                            // start of the smallest-extent search
    float limit = 1280.0f;                         // cover limit and end limit: the screen's right edge
    float anchor = 0.0f;                           // left anchor of the strips
    float rightEdge = 1280.0f;                     // the screen width
    float depth = 0.0f;                            // of the strips' rectangles
    float edgeWave = 0.25f;                        // K1
    float edgeLength = 24.0f;                      // K2
};
inline HudObjectImageData g_hudObjectImageData;

// ---- the wipe's protocol ------------------------------------------------------

// GetCurrentHudObjectState: in the text door (game/doors/text.h), which lower rooms call it through.

// Ends an active wipe at once and starts a new one in the colour of `style`
// (below 21 an index into DebugStyleTable, else an entry's address) watching
// the caller's int at `watched`. Also called CloseHudObject.
void StartHudObject(uint32_t style, GuestAddress watched);  // guest 0x82115EF8
// Writes the cancel value into the int at `word`. Also called ResetHudText.
void SetHudObjectCancel(GuestAddress word);  // guest 0x82115F88
// The active wipe no longer waits for its watched int.
void SetHudObjectFlag();  // guest 0x82115F98
// Fills a new wipe node: descriptor, colour, watched int and its copy.
void InitHudObject(GuestPtr<framework::TaskNode> node, uint32_t style, GuestAddress watched);
// Ends the active wipe at once; its end routine clears ActiveHudObject. Also
// called EndActiveHudObject.
void KillHudObject();

// ---- the wipe's task routines ---------------------------------------------------

void BeginHudObject(GuestPtr<framework::TaskNode> node);      // start
void RunHudObjectStep(GuestPtr<framework::TaskNode> node);    // update
void EndHudObject(GuestPtr<framework::TaskNode> node);        // end
void DrawHudObject(GuestPtr<framework::TaskNode> node);       // draw
void HudObjectCoverStep(GuestPtr<framework::TaskNode> node);  // step while covering
void HudObjectMainStep(GuestPtr<framework::TaskNode> node);   // step once covered

// The wipe record of a task node.
inline GuestPtr<HudObject> HudObjectOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<HudObject>(node.Address() + framework::kTaskWorkOffset);
}

}  // namespace game::text
