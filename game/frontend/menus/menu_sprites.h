// Menu sprites: the small textured elements the front-end pages are built
// from. Each is a task of its own under a group task; every frame it waits
// out its start delay, pulses its alpha on a sine, fades towards a target
// and glides when the move command it follows is issued.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"

namespace game::frontend {

// The move command a page's sprites follow together (20 bytes).
struct SpriteMoveCommand {
    be<int32_t> command;   // +0x00  1: move by the offset; anything else stops following
    be<int32_t> stamp;     // +0x04  a sprite takes the command when this is above its own stamp
    be<float> offsetX;     // +0x08
    be<float> offsetY;     // +0x0C
    be<uint32_t> arrived;  // +0x10  1 once a sprite reached its target
};
static_assert(offsetof(SpriteMoveCommand, stamp) == 4 && offsetof(SpriteMoveCommand, offsetX) == 8);
static_assert(offsetof(SpriteMoveCommand, arrived) == 16 && sizeof(SpriteMoveCommand) == 20);

// The set of spawned element numbers (12 bytes); in use while its tag is kSpriteIdSetTag.
struct SpriteIdSet {
    be<uint32_t> bitCount;  // +0x00  128
    be<uint32_t> bits;      // +0x04  the four bit words
    be<uint32_t> tag;       // +0x08
};
static_assert(offsetof(SpriteIdSet, bits) == 4 && offsetof(SpriteIdSet, tag) == 8 && sizeof(SpriteIdSet) == 12);

inline constexpr uint32_t kSpriteIdSetTag = 0xDEADAAAA;
inline constexpr uint32_t kSpriteIdBitCount = 128;
// The three id sets and the bit words the group spawn points them at; the
// second bit array after it is what the picture panels and the grid page
// reset a set to.
inline constexpr GuestAddress kSpriteIdSetsAddress = 0x82574F60;   // three: 0x82574F60, F6C, F78
inline constexpr GuestAddress kSpriteIdBitsAddress = 0x82574F84;   // 16 bytes
inline constexpr GuestAddress kSpriteIdBitsBAddress = 0x82574F94;  // 16 bytes
inline GuestPtr<SpriteIdSet> SpriteIdSetAt(int index) {
    return GuestPtr<SpriteIdSet>(kSpriteIdSetsAddress + sizeof(SpriteIdSet) * static_cast<uint32_t>(index));
}

// A menu sprite's task node: the task header, a screen-object sprite group of
// one entry (+80..+191, the colour the packed word at +144) and the
// animation words from +256.
struct MenuSpriteRecord {
    uint8_t pad_000[18];      // +0x000  the task header
    be<uint16_t> runMask;     // +0x012  1
    uint8_t pad_014[48];      // +0x014
    be<int32_t> delay;        // +0x044  > 0 counts down hidden, 0 shown, < 0 hidden for good
    uint8_t pad_048[8];       // +0x048
    be<uint64_t> blendMode;   // +0x050
    be<uint16_t> entryCount;  // +0x058  1
    uint8_t headerFlag5A;     // +0x05A  1
    uint8_t headerFlag5B;     // +0x05B  0
    be<uint32_t> entries;     // +0x05C  node + 112
    be<uint32_t> style;       // +0x060  draw-style record
    be<uint32_t> textureSet;  // +0x064  TextureSetHolder
    uint8_t element;          // +0x068
    uint8_t headerFlag69;     // +0x069  1
    uint8_t mode;             // +0x06A  the caller's mode byte
    uint8_t byte6B;           // +0x06B
    uint8_t byte6C;           // +0x06C
    uint8_t headerFlag6D;     // +0x06D  1
    uint8_t byte6E;           // +0x06E
    uint8_t byte6F;           // +0x06F
    be<float> x;              // +0x070
    be<float> y;              // +0x074
    be<float> z;              // +0x078
    be<float> w;              // +0x07C
    be<float> second[4];      // +0x080
    be<uint32_t> colour;      // +0x090  RGBA from the most significant byte; +0x093 the alpha byte
    uint8_t pad_094[12];      // +0x094
    be<float> extentX;        // +0x0A0
    be<float> extentY;        // +0x0A4
    be<float> float0A8;       // +0x0A8  1.0
    be<float> float0AC;       // +0x0AC  0.0
    be<float> scaleX;         // +0x0B0
    be<float> scaleY;         // +0x0B4
    be<uint16_t> half0B8;     // +0x0B8
    uint8_t entryFlags;       // +0x0BA  low three bits the colour form: 0 the packed word
    uint8_t scaleForm;        // +0x0BB  1 at scale 1.0, else 2
    uint8_t visible;          // +0x0BC
    uint8_t byte0BD;          // +0x0BD
    uint8_t pad_0BE[66];      // +0x0BE
    be<uint32_t> move;        // +0x100  SpriteMoveCommand followed, 0 none
    be<int32_t> moveState;    // +0x104  1 while moving
    be<int32_t> moveStamp;    // +0x108  stamp of the last command taken
    be<float> targetX;        // +0x10C
    be<float> targetY;        // +0x110
    be<int32_t> pulse;        // +0x114  non-zero: the alpha pulses
    be<int32_t> pulsePhase;   // +0x118  frames added to the frame counter
    be<int32_t> fadeActive;   // +0x11C
    be<float> fadeValue;      // +0x120
    be<float> fadeTarget;     // +0x124
    be<float> fadeStep;       // +0x128
    uint8_t pad_12C[4];       // +0x12C  (the 64-bit blend word aligns the record to 8)
};
static_assert(offsetof(MenuSpriteRecord, runMask) == 18 && offsetof(MenuSpriteRecord, delay) == 68);
static_assert(offsetof(MenuSpriteRecord, blendMode) == 80 && offsetof(MenuSpriteRecord, entryCount) == 88);
static_assert(offsetof(MenuSpriteRecord, entries) == 92 && offsetof(MenuSpriteRecord, style) == 96);
static_assert(offsetof(MenuSpriteRecord, textureSet) == 100 && offsetof(MenuSpriteRecord, element) == 104);
static_assert(offsetof(MenuSpriteRecord, mode) == 106 && offsetof(MenuSpriteRecord, headerFlag6D) == 109);
static_assert(offsetof(MenuSpriteRecord, x) == 112 && offsetof(MenuSpriteRecord, z) == 120);
static_assert(offsetof(MenuSpriteRecord, second) == 128 && offsetof(MenuSpriteRecord, colour) == 144);
static_assert(offsetof(MenuSpriteRecord, extentX) == 160 && offsetof(MenuSpriteRecord, float0A8) == 168);
static_assert(offsetof(MenuSpriteRecord, scaleX) == 176 && offsetof(MenuSpriteRecord, half0B8) == 184);
static_assert(offsetof(MenuSpriteRecord, entryFlags) == 186 && offsetof(MenuSpriteRecord, scaleForm) == 187);
static_assert(offsetof(MenuSpriteRecord, visible) == 188 && offsetof(MenuSpriteRecord, move) == 256);
static_assert(offsetof(MenuSpriteRecord, moveState) == 260 && offsetof(MenuSpriteRecord, moveStamp) == 264);
static_assert(offsetof(MenuSpriteRecord, targetX) == 268 && offsetof(MenuSpriteRecord, pulse) == 276);
static_assert(offsetof(MenuSpriteRecord, pulsePhase) == 280 && offsetof(MenuSpriteRecord, fadeActive) == 284);
static_assert(offsetof(MenuSpriteRecord, fadeValue) == 288 && offsetof(MenuSpriteRecord, fadeTarget) == 292);
static_assert(offsetof(MenuSpriteRecord, fadeStep) == 296 && sizeof(MenuSpriteRecord) == 304);

// The group task a screen's sprites hang under (its work area).
struct MenuGroupRecord {
    framework::TaskHeader header;  // +0x000  the task node's own words
    uint8_t pad_050[10];           // +0x050
    uint8_t flag5A;                // +0x05A  1
    uint8_t flag5B;                // +0x05B  1
    be<float> value;               // +0x05C  the spawn's float
    be<uint32_t> word60;           // +0x060  0
    be<uint32_t> word;             // +0x064  the spawn's word (an address inside a named arena)
    uint8_t byte68;                // +0x068  0
    uint8_t flag69;                // +0x069  1
    uint8_t flag6A;                // +0x06A  1
    uint8_t byte6B;                // +0x06B
    uint8_t byte6C;                // +0x06C  0
    uint8_t byte6D;                // +0x06D  0
    uint8_t pad_06E[2];            // +0x06E
};
static_assert(offsetof(MenuGroupRecord, header) == 0);
static_assert(offsetof(MenuGroupRecord, flag5A) == 90 && offsetof(MenuGroupRecord, value) == 92);
static_assert(offsetof(MenuGroupRecord, word60) == 96 && offsetof(MenuGroupRecord, word) == 100);
static_assert(offsetof(MenuGroupRecord, byte68) == 104 && offsetof(MenuGroupRecord, flag6A) == 106);
static_assert(offsetof(MenuGroupRecord, byte6C) == 108 && offsetof(MenuGroupRecord, byte6D) == 109);
static_assert(sizeof(MenuGroupRecord) == 112);

// The picture slot is TextureSetWords()->picture (frontend_state.h).
// The work-area offset of the move command every picture follows.
inline constexpr uint32_t kWorkPictureMoveCommand = 0x557400;

// Image addresses the sprites read.
inline constexpr GuestAddress kDefaultMenuSpriteStyleAddress = 0x82515CF8;
// The sprite's four colour floats (+0x90..+0x9F), read while the low three
// bits of its entry flags are 4.
inline GuestPtr<be<float>> SpriteColourFloats(GuestPtr<MenuSpriteRecord> sprite) {
    return GuestPtr<be<float>>(sprite.Address() + offsetof(MenuSpriteRecord, colour));
}
inline constexpr GuestAddress kMenuSpritePulseLengthAddress = image::kAt82005004;
inline constexpr GuestAddress kMenuSpriteAngleAddress = image::kAt820007BC;
inline constexpr GuestAddress kMenuSpriteGlideAddress = image::kAt82009F70;
inline constexpr GuestAddress kMenuSpriteWideWidthAddress = image::kAt82009F78;
inline constexpr GuestAddress kMenuPictureDepthAddress = image::kAt82009F8C;
inline constexpr GuestAddress kMenuPictureXAddress = image::kAt82003D10;
inline constexpr GuestAddress kMenuPictureYAddress = image::kAt82003D0C;

// Clears the id set (pointing it at the bit words) and spawns the empty group
// task a screen's sprites hang under; 0 when the pool is exhausted (the set
// is reset all the same). `unused` is not read.
GuestAddress SpawnMenuGroupTask(float value, GuestAddress idSet, uint32_t word, uint32_t unused, GuestAddress name,
                                GuestAddress parent);  // guest 0x82138A78
// The per-frame routine of every menu sprite (the running task).
void UpdateMenuSprite();  // guest 0x82138B80
// Spawns a sprite of element `element` of `holder` at (x, y, z) under
// `parent` (0: the running task); marks the element in `idSet`. 0 when the
// pool is exhausted.
GuestAddress SpawnMenuSprite(float x, float y, GuestAddress holder, uint32_t element, uint32_t mode, uint64_t blendMode,
                             float scale, int32_t delay, GuestAddress idSet, GuestAddress name, GuestAddress move,
                             GuestAddress parent, GuestAddress style, uint32_t fullSize,
                             float z);  // guest 0x82138E60
// Replaces the front end's one picture set with the one at `data` and shows
// it as a sprite following the work area's picture move command.
GuestAddress ShowMenuPicture(GuestAddress data, uint32_t element, GuestAddress move, GuestAddress parent,
                             uint32_t fullSize);  // guest 0x821390D8

}  // namespace game::frontend
