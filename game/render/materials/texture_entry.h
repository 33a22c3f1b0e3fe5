// Texture entries of a model resource (one per PTE record: a single texture or
// a sequence of frame textures), the texture layer sets of its PMU records,
// their builders, accessors and copies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/image_constants.h"
#include "game/render/device/textures.h"
#include "guest/kit.h"

namespace game::platform {
struct ResourceTable;
}

namespace game::render {

struct ModelResource;

// One texture of a model resource. Also called LinkObject.
struct TextureEntry {
    GuestPtr<ModelResource> owner;    // +0x000  its directory string is at owner +180
    GuestPtr<TextureObject> texture;  // +0x004  the single texture, or the current frame
    be<GuestAddress> frames;          // +0x008  first TextureFrame of the frames array, or 0
    char name[32];                    // +0x00C
    char fileName[260];               // +0x02C
    uint8_t wrapU;                    // +0x130  nonzero: wrap; zero: clamp
    uint8_t wrapV;                    // +0x131
    uint8_t pad_132[6];               // +0x132
    be<float> uvScale[2];             // +0x138
    be<float> uvOffset[2];            // +0x140
    uint8_t animated;                 // +0x148
    uint8_t pad_149[3];               // +0x149
    be<int32_t> frameCount;           // +0x14C  last - first + 1
    be<int32_t> currentFrame;         // +0x150
    be<int32_t> firstFrame;           // +0x154
    be<int32_t> lastFrame;            // +0x158
    be<uint32_t> recordWord;          // +0x15C
    be<uint32_t> samplingFlag;        // +0x160  nonzero selects the higher sampling modes
    be<float> samplerValue;           // +0x164
    uint8_t samplerByte;              // +0x168
    uint8_t pad_169[7];               // +0x169
};
static_assert(offsetof(TextureEntry, texture) == 4);
static_assert(offsetof(TextureEntry, frames) == 8);
static_assert(offsetof(TextureEntry, name) == 12);
static_assert(offsetof(TextureEntry, fileName) == 44);
static_assert(offsetof(TextureEntry, wrapU) == 304);
static_assert(offsetof(TextureEntry, wrapV) == 305);
static_assert(offsetof(TextureEntry, uvScale) == 312);
static_assert(offsetof(TextureEntry, uvOffset) == 320);
static_assert(offsetof(TextureEntry, animated) == 328);
static_assert(offsetof(TextureEntry, frameCount) == 332);
static_assert(offsetof(TextureEntry, currentFrame) == 336);
static_assert(offsetof(TextureEntry, firstFrame) == 340);
static_assert(offsetof(TextureEntry, lastFrame) == 344);
static_assert(offsetof(TextureEntry, recordWord) == 348);
static_assert(offsetof(TextureEntry, samplingFlag) == 352);
static_assert(offsetof(TextureEntry, samplerValue) == 356);
static_assert(offsetof(TextureEntry, samplerByte) == 360);
static_assert(sizeof(TextureEntry) == 368);

// One element of a frames array.
struct TextureFrame {
    TextureObject texture;    // +0x00
    be<int32_t> frameNumber;  // +0x90
    uint8_t pad_94[12];       // +0x94
};
static_assert(offsetof(TextureFrame, frameNumber) == 144);
static_assert(sizeof(TextureFrame) == 160);

// The header before the first element of a frames array.
struct TextureFrameArrayHeader {
    be<uint32_t> count;      // +0x00
    be<uint32_t> pad_04[3];  // +0x04
};
static_assert(sizeof(TextureFrameArrayHeader) == 16);

// Up to four texture entries with a mode byte and a factor per layer (the
// element of a resource's PMU list; no class word).
struct TextureLayerSet {
    GuestPtr<ModelResource> owner;      // +0x00
    char name[32];                      // +0x04
    be<uint32_t> layerCount;            // +0x24  layers at or above it do not exist
    GuestPtr<TextureEntry> entries[4];  // +0x28
    uint8_t modes[4];                   // +0x38
    be<float> factors[4];               // +0x3C
    uint8_t layersDiffer;               // +0x4C
    uint8_t pad_4D[3];                  // +0x4D
};
static_assert(offsetof(TextureLayerSet, layerCount) == 36);
static_assert(offsetof(TextureLayerSet, entries) == 40);
static_assert(offsetof(TextureLayerSet, modes) == 56);
static_assert(offsetof(TextureLayerSet, factors) == 60);
static_assert(offsetof(TextureLayerSet, layersDiffer) == 76);
static_assert(sizeof(TextureLayerSet) == 80);

// Game-image strings: the texture file extension appended to every loose
// file name, and the template that turns (prefix, digit count) into the
// one-integer format of frame names.
// The colour of the one-pixel placeholder of a texture found nowhere.
inline constexpr uint32_t kPlaceholderTextureColour = 0xFF0000FF;

// The entry's fields at their constructor values; returns the entry. Also
// called LinkObjectConstruct (guest 0x822B23F0).
GuestPtr<TextureEntry> TextureEntryConstruct(GuestPtr<TextureEntry> entry, GuestPtr<ModelResource> owner);
// Stores the wrap bytes and applies them as address modes to the entry's
// texture or frames. Also called SetMaterialUvWrap (guest 0x822B2460).
void SetTextureEntryWrap(GuestPtr<TextureEntry> entry, uint32_t wrapU, uint32_t wrapV);
// Copies `name` up to its last '.' (or whole) into `destination`, terminated
// (guest 0x822B2530).
void CopyNameWithoutExtension(GuestAddress destination, GuestAddress name);
// Stores `texture` unless the entry has one already and `texture` is not 0;
// returns `texture`. Also called SetLinkTexture (guest 0x822B25A0).
GuestAddress AssignTextureEntryTexture(GuestPtr<TextureEntry> entry, GuestAddress texture);
// The entry's texture, or the built-in texture at +192 of the texture manager.
// Also called GetParamBlockOrDefault (guest 0x822B25C0).
GuestAddress GetTextureOrDefault(GuestPtr<TextureEntry> entry);
// Re-points an animated entry at its current frame and copies the UV
// transform into its texture (guest 0x822B25E0).
void SelectTextureEntryFrame(GuestPtr<TextureEntry> entry);
// The set's fields at their constructor values; returns the set (guest 0x822B2660).
GuestPtr<TextureLayerSet> TextureLayerSetConstruct(GuestPtr<TextureLayerSet> set, GuestPtr<ModelResource> owner);
// The texture of a layer; the built-in texture at +48 of the texture manager
// for a layer that does not exist (guest 0x822B26B8).
GuestAddress GetLayerTexture(GuestPtr<TextureLayerSet> set, uint32_t layer);
// Fills a layer set from a PMU record (guest 0x822B2700).
void BuildTextureLayerSet(GuestPtr<TextureLayerSet> set, GuestAddress record);
// Deleting destructor of one TextureFrame (flags bit 1 clear) or of a frames
// array (bit 1 set, `object` its first element); bit 0 frees the block.
// Returns the block (guest 0x822B27E8).
GuestAddress DeleteTextureFrames(GuestAddress object, uint32_t flags);
// Index of the entry in its owner's texture list, or -1 (guest 0x822B2880).
int32_t GetTextureEntryIndex(GuestPtr<TextureEntry> entry);
// Fills a freshly constructed entry from a PTE record and loads its texture
// or frame textures from loose files or from the model's texture pack (0 when
// none); `suffix` is an optional name suffix string or 0.
// Departure: `packSize` is the byte size of the pack's data file (the console
// passed no size and trusted the images in the pack; here every pack image is
// bounded by the file's end) (guest 0x822B2908).
void BuildTextureEntry(GuestPtr<TextureEntry> entry, GuestAddress sectionHeader, GuestAddress record,
                       GuestPtr<platform::ResourceTable> pack, GuestAddress suffix, uint32_t packSize);
// Fills a freshly constructed entry from `source`; the copy shares the
// source's device textures (guest 0x822B3448).
void CopyTextureEntry(GuestPtr<TextureEntry> destination, GuestPtr<TextureEntry> source);
// Index of the set in its owner's PMU list, or -1 (guest 0x822B3628).
int32_t GetTextureLayerSetIndex(GuestPtr<TextureLayerSet> set);
// Fills a freshly constructed set from `source`, its entries re-pointed into
// the destination's owner (guest 0x822B36B0).
void CopyTextureLayerSet(GuestPtr<TextureLayerSet> destination, GuestPtr<TextureLayerSet> source);
// Releases an entry's frame array or single texture. Also called
// LinkObjectDestruct (guest 0x822B3748).
void DestroyTextureEntry(GuestPtr<TextureEntry> entry);

}  // namespace game::render
