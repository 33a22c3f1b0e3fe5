// Texture objects of the graphics device layer, as far as the recorders ask
// them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::render {

// The 16-bit width or height of a texture object's resource; 0 when the
// object is not valid or has no resource.
uint16_t GetTextureWidth(GuestAddress texture);
uint16_t GetTextureHeight(GuestAddress texture);

}  // namespace game::render

namespace game::render {

// A texture object with its sampler settings; its operations are in the
// class table at +0.
struct TextureObject {
    be<GuestAddress> classWord;      // +0x00  0x82000800
    be<uint32_t> word04[3];          // +0x04
    uint8_t bound;                   // +0x10  set by BindTexture, cleared on release
    uint8_t pad_11[3];               // +0x11
    be<uint32_t> appliedAddress[3];  // +0x14  address modes U, V, W as last applied
    uint8_t appliedAnisotropy;       // +0x20
    uint8_t pad_21[3];               // +0x21
    be<uint32_t> appliedMinFilter;   // +0x24
    be<uint32_t> appliedMagFilter;   // +0x28
    be<uint32_t> word2C;             // +0x2C
    be<float> appliedBorder[4];      // +0x30
    uint8_t byte40;                  // +0x40
    uint8_t pad_41[3];               // +0x41
    be<uint32_t> sampler;            // +0x44  of the last BindTexture
    be<GuestAddress> resource;       // +0x48  TextureResource, 0 when none
    be<uint32_t> addressMode[3];     // +0x4C  U, V, W (GPU clamp codes 0..7)
    uint8_t maxAnisotropy;           // +0x58
    uint8_t byte59;                  // +0x59
    uint8_t pad_5A[2];               // +0x5A
    be<uint32_t> minFilter;          // +0x5C  also selects the mip filter
    be<uint32_t> magFilter;          // +0x60
    be<uint32_t> word64;             // +0x64
    be<float> pair68[2];             // +0x68  1.0, 1.0
    be<float> pair70[2];             // +0x70  0.0, 0.0
    uint8_t valid;                   // +0x78
    uint8_t pad_79[3];               // +0x79
    be<uint32_t> word7C;             // +0x7C
    be<float> borderColour[4];       // +0x80
};
static_assert(offsetof(TextureObject, bound) == 16);
static_assert(offsetof(TextureObject, appliedAddress) == 20);
static_assert(offsetof(TextureObject, appliedAnisotropy) == 32);
static_assert(offsetof(TextureObject, appliedMinFilter) == 36);
static_assert(offsetof(TextureObject, appliedMagFilter) == 40);
static_assert(offsetof(TextureObject, appliedBorder) == 48);
static_assert(offsetof(TextureObject, byte40) == 64);
static_assert(offsetof(TextureObject, sampler) == 68);
static_assert(offsetof(TextureObject, resource) == 72);
static_assert(offsetof(TextureObject, addressMode) == 76);
static_assert(offsetof(TextureObject, maxAnisotropy) == 88);
static_assert(offsetof(TextureObject, byte59) == 89);
static_assert(offsetof(TextureObject, minFilter) == 92);
static_assert(offsetof(TextureObject, magFilter) == 96);
static_assert(offsetof(TextureObject, pair68) == 104);
static_assert(offsetof(TextureObject, pair70) == 112);
static_assert(offsetof(TextureObject, valid) == 120);
static_assert(offsetof(TextureObject, borderColour) == 128);
static_assert(sizeof(TextureObject) == 144);

inline constexpr uint32_t kTextureObjectSize = sizeof(TextureObject);
inline constexpr GuestAddress kTextureObjectClassAddress = 0x82000800;

// A texture resource, shared by name between texture objects and linked
// into the manager's list.
struct TextureResource {
    be<GuestAddress> classWord;     // +0x00  0x820258F4
    be<GuestAddress> list;          // +0x04  owning list, 0 when not linked
    be<GuestAddress> previous;      // +0x08
    be<GuestAddress> next;          // +0x0C
    be<GuestAddress> header;        // +0x10  the device's texture header, 0 when none
    be<GuestAddress> memory;        // +0x14
    be<uint32_t> memoryAttributes;  // +0x18
    uint8_t bytesPerTexel;          // +0x1C
    uint8_t pad_1D;                 // +0x1D
    be<uint16_t> width;             // +0x1E
    be<uint16_t> height;            // +0x20
    be<uint16_t> depth;             // +0x22
    be<uint32_t> rowPitch;          // +0x24
    be<uint32_t> slicePitch;        // +0x28
    be<uint32_t> word2C;            // +0x2C  1
    uint8_t nameKey[16];            // +0x30
    be<uint32_t> refCount;          // +0x40
    be<uint32_t> kind;              // +0x44  0 1D, 1 2D, 2 volume, 3 cube
    be<uint32_t> formatCode;        // +0x48
    uint8_t flag;                   // +0x4C
    uint8_t pad_4D[3];              // +0x4D
    be<uint32_t> levelField;        // +0x50
    be<uint32_t> word54;            // +0x54
};
static_assert(offsetof(TextureResource, header) == 16);
static_assert(offsetof(TextureResource, bytesPerTexel) == 28);
static_assert(offsetof(TextureResource, width) == 30);
static_assert(offsetof(TextureResource, height) == 32);
static_assert(offsetof(TextureResource, depth) == 34);
static_assert(offsetof(TextureResource, rowPitch) == 36);
static_assert(offsetof(TextureResource, nameKey) == 48);
static_assert(offsetof(TextureResource, refCount) == 64);
static_assert(offsetof(TextureResource, kind) == 68);
static_assert(offsetof(TextureResource, formatCode) == 72);
static_assert(offsetof(TextureResource, flag) == 76);
static_assert(offsetof(TextureResource, levelField) == 80);
static_assert(sizeof(TextureResource) == 88);

// Format codes the device layer names.
inline constexpr uint32_t kFormatCodeDepth = 5;
// The device format word of each format code (0xFFFFFFFF: cannot be created).
inline constexpr GuestAddress kFormatCodeTableAddress = 0x82025858;
inline constexpr uint32_t kTextureSlotCreate = 2;  // (kind, width, height, format code, depth)
inline constexpr uint32_t kTextureKind2D = 1;

// The word that holds the texture resource manager's address.
inline constexpr GuestAddress kTextureResourceManagerWordAddress = 0x825D7AE0;

// The texture resource manager, created on first use.
GuestAddress GetTextureResourceManager();

GuestAddress TextureConstruct(GuestAddress object);        // 0x8229D5F8
GuestAddress GetTextureBaseResource(GuestAddress object);  // 0x8229D670
// Releases the object's resource; clears the valid and bound bytes.
void TextureDestructBase(GuestAddress object);  // 0x8229D680
GuestPtr<TextureResource> TextureResourceConstruct(GuestPtr<TextureResource> resource, GuestAddress nameKey);
void RegisterTextureResource(GuestAddress manager, GuestPtr<TextureResource> resource);
// 1 when a blank texture was created, else 0.
uint32_t CreateTextureResource(GuestPtr<TextureResource> resource, uint32_t kind, uint32_t width, uint32_t height,
                               uint32_t formatCode, uint32_t depth);
// Frees the resource headers queued for release that the device no longer
// holds.
void FlushHeaderReleases(GuestAddress manager);
// Writes the resource's level field when the object is valid and holds a
// resource.
void SetTextureLevelField(GuestAddress object, uint32_t value);

// A TextureSetHolder (12 bytes: +0 the texture object or element 0 of an
// array of 144-byte objects, +4 the element count, +8 the borrowed byte) for
// the textures of a loaded data file; its address.
GuestAddress LoadTextureSet(GuestAddress data);  // 0x820E4BB0

}  // namespace game::render
