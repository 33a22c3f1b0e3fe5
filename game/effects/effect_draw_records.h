// The draw record an effect task keeps at the start of its work area, and
// the two element layouts it names: the 64-byte vertex element and the
// 80-byte particle record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::effects {

// Node +80..+111 of an effect task (offsets below from the record's start).
struct EffectDrawRecord {
    be<uint32_t> word00;        // +0x00  node +80: 0
    be<uint32_t> elementForm;   // +0x04  1 particle records, 2 vertex elements or one sprite
    be<uint16_t> elementCount;  // +0x08
    uint8_t byte0A;             // +0x0A  1
    uint8_t meshFlag;           // +0x0B  1 for the mesh tasks
    be<uint32_t> elements;      // +0x0C  the element table
    be<uint32_t> transform;     // +0x10  the world matrix or transform block
    be<uint32_t> texture;       // +0x14  texture word of the set, or 0
    uint8_t drawSlot;           // +0x18
    uint8_t pad_19[3];          // +0x19
    uint8_t textureAssigned;    // +0x1C  1 when the set gave the texture word
    uint8_t byte1D;             // +0x1D  1
    uint8_t shown;              // +0x1E  1: draw
    uint8_t pad_1F;             // +0x1F
};
static_assert(offsetof(EffectDrawRecord, elementCount) == 8 && offsetof(EffectDrawRecord, elements) == 12);
static_assert(offsetof(EffectDrawRecord, transform) == 16 && offsetof(EffectDrawRecord, texture) == 20);
static_assert(offsetof(EffectDrawRecord, drawSlot) == 24 && offsetof(EffectDrawRecord, textureAssigned) == 28);
static_assert(offsetof(EffectDrawRecord, shown) == 30);
static_assert(sizeof(EffectDrawRecord) == 32);
inline constexpr uint32_t kEffectDrawRecordOffset = 80;  // in the task node

// A vertex element.
struct EffectElement {
    be<float> u;                 // +0x00
    be<float> v;                 // +0x04
    uint8_t pad_08[4];           // +0x08
    be<uint32_t> mark;           // +0x0C
    framework::Float4 position;  // +0x10
    framework::Float4 colour;    // +0x20  alpha at +0x2C
    uint8_t pad_30[16];          // +0x30
};
static_assert(offsetof(EffectElement, mark) == 12 && offsetof(EffectElement, position) == 16);
static_assert(offsetof(EffectElement, colour) == 32 && sizeof(EffectElement) == 64);

// A sprite element.
struct ParticleRecord {
    framework::Float4 base;    // +0x00
    framework::Float4 offset;  // +0x10  w: the level the ramps read
    framework::Float4 colour;  // +0x20  alpha at +0x2C
    be<float> sizes[2];        // +0x30
    be<float> scale;           // +0x38
    be<float> turn;            // +0x3C
    be<float> scaleValue;      // +0x40
    be<float> shade;           // +0x44
    be<uint16_t> frame;        // +0x48
    uint8_t entryKind;         // +0x4A
    uint8_t frameByte;         // +0x4B
    uint8_t inUse;             // +0x4C  0: dead, not drawn
    uint8_t variant;           // +0x4D
    uint8_t pad_4E[2];         // +0x4E
};
static_assert(offsetof(ParticleRecord, sizes) == 48 && offsetof(ParticleRecord, turn) == 60);
static_assert(offsetof(ParticleRecord, frame) == 72 && offsetof(ParticleRecord, inUse) == 76);
static_assert(sizeof(ParticleRecord) == 80);

}  // namespace game::effects
