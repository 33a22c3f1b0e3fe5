// Drawing services of the online screens: sprite elements (a child task that
// carries one sprite of a texture set as a draw record), icon elements chosen
// by a code, and the depth of a drawing layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/frontend/lobby/movie_task.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::frontend {

// The draw record a sprite element carries (at node +112).
struct SpriteDrawRecord {
    be<float> x;           // +0x00
    be<float> y;           // +0x04
    be<float> depth;       // +0x08
    uint8_t pad_0C[20];    // +0x0C
    be<uint32_t> colour;   // +0x20  0xFFFFFF00 | alpha byte
    uint8_t pad_24[12];    // +0x24
    be<float> halfWidth;   // +0x30
    be<float> halfHeight;  // +0x34
    be<float> scale38;     // +0x38  1.0
    be<float> rotation;    // +0x3C
    be<float> scale40;     // +0x40  1.0
    be<float> scale44;     // +0x44  1.0
    uint8_t pad_48[3];     // +0x48
    uint8_t byte4B;        // +0x4B  0
    uint8_t visible;       // +0x4C
    uint8_t mirror;        // +0x4D  0
    uint8_t pad_4E[2];     // +0x4E
    be<uint32_t> word50;   // +0x50  1
    be<uint32_t> modeId;   // +0x54  the mode id at creation
};
static_assert(offsetof(SpriteDrawRecord, colour) == 32);
static_assert(offsetof(SpriteDrawRecord, halfWidth) == 48);
static_assert(offsetof(SpriteDrawRecord, scale38) == 56);
static_assert(offsetof(SpriteDrawRecord, scale40) == 64);
static_assert(offsetof(SpriteDrawRecord, byte4B) == 75);
static_assert(offsetof(SpriteDrawRecord, rotation) == 60);
static_assert(offsetof(SpriteDrawRecord, visible) == 76 && offsetof(SpriteDrawRecord, mirror) == 77);
static_assert(offsetof(SpriteDrawRecord, word50) == 80);
static_assert(offsetof(SpriteDrawRecord, modeId) == 84);
static_assert(sizeof(SpriteDrawRecord) == 88);

// A sprite element: a task node whose work area holds a draw-node header and
// its draw record.
struct SpriteElement {
    framework::TaskHeader header;               // +0x000  the TaskNode header
    be<uint32_t> word50;                        // +0x050  0
    be<uint32_t> word54;                        // +0x054  1
    be<uint16_t> half58;                        // +0x058  1
    uint8_t byte5A;                             // +0x05A  1
    uint8_t byte5B;                             // +0x05B  0
    GuestPtr<SpriteDrawRecord> record;          // +0x05C  node + 112
    be<uint32_t> drawClass;                     // +0x060  0x8251C5E8
    GuestPtr<render::TextureSetHolder> holder;  // +0x064
    uint8_t sprite;                             // +0x068  index within the set
    uint8_t byte69;                             // +0x069  1
    uint8_t byte6A;                             // +0x06A  1
    uint8_t pad_6B[2];                          // +0x06B
    uint8_t byte6D;                             // +0x06D  1
    uint8_t pad_6E[2];                          // +0x06E
    SpriteDrawRecord draw;                      // +0x070
    uint8_t pad_C8[0x1A0 - 0xC8];               // +0x0C8
};
static_assert(offsetof(SpriteElement, record) == 92);
static_assert(offsetof(SpriteElement, drawClass) == 96);
static_assert(offsetof(SpriteElement, holder) == 100);
static_assert(offsetof(SpriteElement, sprite) == 104);
static_assert(offsetof(SpriteElement, byte6D) == 109);
static_assert(offsetof(SpriteElement, draw) == 112);
static_assert(offsetof(SpriteElement, draw) + offsetof(SpriteDrawRecord, visible) == 188);
static_assert(offsetof(SpriteElement, draw) + offsetof(SpriteDrawRecord, modeId) == 196);
static_assert(sizeof(SpriteElement) == sizeof(framework::TaskNode));

inline constexpr uint32_t kSpriteElementFlags = 6;
// The word a sprite element is drawn by: the constant 0x8251C5E8, the movie
// buffer record's current word.
inline constexpr GuestAddress kSpriteDrawClass = kMovieBufferRecordAddress + offsetof(BumpArena, current);
// The sprite index of icon codes with no picture of their own.
inline constexpr uint8_t kNoIconSprite = 80;

// The depth of drawing layer `layer`: linear in the layer number.
float LayerDepth(int32_t layer);  // guest 0x82191BB0
// A sprite element under the running task: sprite `sprite` of `holder` at
// the three floats `place` (x, y, depth), of the two floats `size`; the node,
// or 0 (nothing written) when the pool is empty.
GuestAddress SpawnSpriteElement(GuestAddress holder, uint32_t sprite, GuestAddress place, GuestAddress size,
                                float alpha);  // guest 0x821918A0
// SpawnSpriteElement with the position {x, y, depth, 1.0} and the size {width, height, 0.0, 1.0}, opaque.
GuestAddress SpawnSpriteElementAt(GuestAddress holder, uint32_t sprite, float x, float y, float depth, float width,
                                  float height);
// The sprite index of icon code `code`.
uint8_t IconCodeSprite(int32_t code);
// SpawnSpriteElement of the code's sprite, opaque.
GuestAddress SpawnCodeIconElement(GuestAddress holder, int32_t code, GuestAddress place,
                                  GuestAddress size);  // guest 0x821919E8
// Shows or hides an element; an absent element (0) is skipped.
void SetSpriteElementVisible(GuestAddress element, uint32_t visible);
// The lobby lists' slots, whose cursors RefreshLobbyListCursors refreshes in order.
inline constexpr int32_t kLobbyListSlots[7] = {26, 27, 28, 29, 30, 31, 32};
void RefreshLobbyListCursors();  // guest 0x82191ED8
// The screen's header bar with its title and, for prompt layouts 1..6, the
// prompt row at the right: drawn once (callers call it every frame), and
// nothing while the on-screen text is switched off. The layouts take the
// prompt texts as 1: b; 2: b, a; 3: b, c, a; 4: b, the fixed back text, a;
// 5: b, c, d, a; 6: b, d.
void DrawScreenHeaderAndPrompts(uint32_t title, int32_t layout, uint32_t a, uint32_t b, uint32_t c,
                                uint32_t d);  // guest 0x82191F50

// ---- text through the image's formats ------------------------------------------------------

// A double in an argument slot.
uint64_t DoubleSlot(double value);
// Prints or measures `text` through a format of the image that takes a
// colour (-1), a depth and the text, in that order.
void PrintDepthText(float x, float y, GuestAddress format, GuestAddress text, float depth);
void MeasureDepthText(GuestAddress width, GuestAddress height, GuestAddress format, GuestAddress text, float depth);

}  // namespace game::frontend
