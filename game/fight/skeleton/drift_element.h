// The drift element: a small screen element task under the running task that
// stays put or follows an anchor its creator owns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::fight {

// The fields of a drift element's task node that its creators write.
struct DriftElement {
    framework::TaskHeader header;  // +0x000  the task node's header
    be<uint64_t> motionKind;       // +0x050
    uint8_t pad_058[2];            // +0x058
    uint8_t labelMode;             // +0x05A  a cursor's label: 2 at spawn, 1 once placed
    uint8_t pad_05B[1];            // +0x05B
    be<uint32_t> entries;          // +0x05C  the sprite entries (80 bytes each; +74 of the first: its image bits)
    be<uint32_t> motionHook;       // +0x060  guest address of a routine in the game image
    uint8_t pad_064[4];            // +0x064
    uint8_t spriteNumber;          // +0x068
    uint8_t byte69;                // +0x069
    uint8_t byte6A;                // +0x06A  2 for the selection set-up's wide backdrop sprite
    uint8_t secondNumber;          // +0x06B  the second image
    uint8_t pad_06C[4];            // +0x06C
    be<float> position[4];         // +0x070  rewritten every frame while visible
    be<float> offsetX;             // +0x080  the half width
    be<float> offsetY;             // +0x084  the half height
    uint8_t pad_088[8];            // +0x088
    union {                        // +0x090
        be<float> red;             //        colour floats of the sprite
        uint8_t colourBytes[4];    //      [3] (+0x093): the byte the start menu sets
    };
    be<float> green;           // +0x094
    be<float> blue;            // +0x098
    be<float> alpha;           // +0x09C
    uint8_t pad_0A0[8];        // +0x0A0
    be<float> labelFactor;     // +0x0A8  a cursor's label placement factor
    be<float> angle;           // +0x0AC
    be<float> scaleX;          // +0x0B0
    be<float> scaleY;          // +0x0B4
    uint8_t pad_0B8[2];        // +0x0B8
    uint8_t byteBA;            // +0x0BA
    uint8_t pad_0BB[1];        // +0x0BB
    uint8_t placed;            // +0x0BC  the visible byte
    uint8_t mirrored;          // +0x0BD
    uint8_t pad_0BE[2];        // +0x0BE
    be<uint32_t> message;      // +0x0C0  the state: 0 shown, 1 hidden, 2 ending, 3 fading in, 4 out, 5 out to end
    be<float> x;               // +0x0C4  the offset from the anchor (x, y, z, w)
    be<float> y;               // +0x0C8
    be<float> labelOffset;     // +0x0CC  the offset's z; a cursor's label offset
    be<float> offsetW;         // +0x0D0
    be<uint32_t> anchor;       // +0x0D4  guest address of a float4, or 0
    be<int16_t> fadeTimer;     // +0x0D8
    be<int16_t> fadeDuration;  // +0x0DA
};
static_assert(offsetof(DriftElement, motionKind) == 80 && offsetof(DriftElement, motionHook) == 96);
static_assert(offsetof(DriftElement, colourBytes) + 3 == 147 && offsetof(DriftElement, placed) == 188);
static_assert(offsetof(DriftElement, red) == 144 && offsetof(DriftElement, blue) == 152);
static_assert(offsetof(DriftElement, mirrored) == 189 && offsetof(DriftElement, message) == 192);
static_assert(offsetof(DriftElement, entries) == 92 && offsetof(DriftElement, spriteNumber) == 104 &&
              offsetof(DriftElement, secondNumber) == 107 && offsetof(DriftElement, offsetX) == 128);
static_assert(offsetof(DriftElement, angle) == 172 && offsetof(DriftElement, scaleY) == 180 &&
              offsetof(DriftElement, byteBA) == 186);
static_assert(offsetof(DriftElement, labelMode) == 90 && offsetof(DriftElement, labelFactor) == 168);
static_assert(offsetof(DriftElement, labelOffset) == 204);
static_assert(offsetof(DriftElement, x) == 196 && offsetof(DriftElement, y) == 200);
static_assert(offsetof(DriftElement, position) == 112 && offsetof(DriftElement, anchor) == 212);
static_assert(offsetof(DriftElement, fadeTimer) == 216 && offsetof(DriftElement, fadeDuration) == 218);

// The drift states (+192) and the message codes that set them.
enum DriftState : uint32_t {
    kDriftShown = 0,
    kDriftHidden = 1,
    kDriftEnding = 2,
    kDriftFadingIn = 3,
    kDriftFadingOut = 4,
    kDriftFadingToEnd = 5
};

// Host memory: the scaled elements' factors and the word +96 of an unscaled
// one, image data (the loader or a test may overwrite them).
struct DriftImageData {
    float scaleX = 1.0f;        // DriftScaleX
    float scaleY = 1.0f;        // DriftScaleY
    float scaleYOffset = 1.0f;  // DriftScaleYOffset
    GuestAddress unscaledWord = 0;
};
inline DriftImageData g_driftImageData;

// Spawns a drift element under the running task: `owner` and `tag` stored,
// the position and offset from the float4 at `vector`, the full width and
// height from the one at `size` (`spare` is not read), following the float4
// at `anchor` when that is not 0, the scaled factors applied when `scaled`.
// The node, or 0 when the task pool has none.
GuestAddress SpawnDriftTask(GuestAddress owner, int32_t tag, GuestAddress vector, GuestAddress size, GuestAddress spare,
                            int32_t priority, GuestAddress anchor, int32_t scaled);  // guest 0x821675C0
// The element's frame: its message, its fade, its move.
void UpdateDriftTask(GuestPtr<framework::TaskNode> node);

// ---- a scene state handler of this room's (not built yet) ----

// The handler of the showcase's scene state (22) in the scene states'
// handler table: it starts a fighter's character scene and gives the
// fighters back to the selection; what it does beyond those two calls is
// not known.
int32_t SceneStateCharacterSceneAlt();  // guest 0x82167A78

}  // namespace game::fight
