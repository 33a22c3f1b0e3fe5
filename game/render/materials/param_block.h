// Parameter blocks: the materials of a model resource (one per PMA record),
// their texture slots and link, the flag words the shader variants are chosen
// from, their builder and their copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/image_constants.h"
#include "game/render/materials/texture_entry.h"
#include "guest/kit.h"

namespace game::render {

struct ModelMesh;

struct ModelResource;

// A material. Also the base of two other classes, which add their fields
// from +288.
struct ParamBlockObject {
    be<GuestAddress> classWord;              // +0x000  0x82025A64
    be<uint32_t> word04[3];                  // +0x004
    GuestPtr<ModelResource> owner;           // +0x010
    char name[32];                           // +0x014  at most 31 characters
    be<int32_t> type;                        // +0x034  selects the flag words
    be<uint32_t> word38[2];                  // +0x038
    be<float> colour0[4];                    // +0x040
    be<float> colour1[3];                    // +0x050
    be<uint32_t> word5C;                     // +0x05C
    be<float> colour2[3];                    // +0x060
    be<uint32_t> word6C;                     // +0x06C
    be<float> colour3[3];                    // +0x070
    be<uint32_t> word7C;                     // +0x07C
    be<float> scalar0;                       // +0x080
    GuestPtr<TextureEntry> linkEntry;        // +0x084
    GuestPtr<TextureObject> linkTexture;     // +0x088
    uint8_t linkEnabled;                     // +0x08C
    uint8_t pad_8D[3];                       // +0x08D
    be<uint32_t> word144;                    // +0x090
    be<float> scalar1;                       // +0x094
    be<float> scalar2;                       // +0x098
    be<uint32_t> word9C;                     // +0x09C
    be<float> vector0[4];                    // +0x0A0
    be<float> vector1[4];                    // +0x0B0
    be<float> scalar3;                       // +0x0C0
    be<float> scalar4;                       // +0x0C4
    be<uint32_t> word200;                    // +0x0C8
    be<float> scalar5;                       // +0x0CC
    be<float> vector2[4];                    // +0x0D0
    GuestPtr<TextureEntry> slot0Entry;       // +0x0E0
    GuestPtr<TextureEntry> slot1Entry;       // +0x0E4
    GuestPtr<TextureEntry> slot2Entry;       // +0x0E8
    GuestPtr<TextureEntry> slot3Entry;       // +0x0EC
    GuestPtr<TextureObject> slot2Override;   // +0x0F0  used instead of the slot 2 entry
    GuestPtr<TextureLayerSet> linkLayerSet;  // +0x0F4
    GuestPtr<TextureEntry> slot4Entry;       // +0x0F8
    uint8_t spare[2];                        // +0x0FC
    uint8_t slot0Enabled;                    // +0x0FE
    uint8_t slot2Enabled;                    // +0x0FF
    uint8_t slot1Enabled;                    // +0x100
    uint8_t slot3Enabled;                    // +0x101
    uint8_t slot4Enabled;                    // +0x102
    uint8_t pad_103;                         // +0x103
    be<GuestAddress> words;                  // +0x104  owned array of other blocks of the owner
    be<uint32_t> wordCount;                  // +0x108
    be<GuestAddress> shaderA;                // +0x10C  ShaderConstantTable
    be<GuestAddress> shaderB;                // +0x110  ShaderConstantTable
    be<uint32_t> flagsA;                     // +0x114
    be<uint32_t> flagsB;                     // +0x118
    be<uint32_t> word11C;                    // +0x11C
};
static_assert(offsetof(ParamBlockObject, owner) == 16);
static_assert(offsetof(ParamBlockObject, name) == 20);
static_assert(offsetof(ParamBlockObject, type) == 52);
static_assert(offsetof(ParamBlockObject, colour0) == 64);
static_assert(offsetof(ParamBlockObject, colour1) == 80);
static_assert(offsetof(ParamBlockObject, colour2) == 96);
static_assert(offsetof(ParamBlockObject, colour3) == 112);
static_assert(offsetof(ParamBlockObject, scalar0) == 128);
static_assert(offsetof(ParamBlockObject, linkEntry) == 132);
static_assert(offsetof(ParamBlockObject, linkTexture) == 136);
static_assert(offsetof(ParamBlockObject, linkEnabled) == 140);
static_assert(offsetof(ParamBlockObject, word144) == 144);
static_assert(offsetof(ParamBlockObject, scalar1) == 148);
static_assert(offsetof(ParamBlockObject, scalar2) == 152);
static_assert(offsetof(ParamBlockObject, vector0) == 160);
static_assert(offsetof(ParamBlockObject, vector1) == 176);
static_assert(offsetof(ParamBlockObject, scalar3) == 192);
static_assert(offsetof(ParamBlockObject, scalar4) == 196);
static_assert(offsetof(ParamBlockObject, word200) == 200);
static_assert(offsetof(ParamBlockObject, scalar5) == 204);
static_assert(offsetof(ParamBlockObject, vector2) == 208);
static_assert(offsetof(ParamBlockObject, slot0Entry) == 224);
static_assert(offsetof(ParamBlockObject, slot1Entry) == 228);
static_assert(offsetof(ParamBlockObject, slot2Entry) == 232);
static_assert(offsetof(ParamBlockObject, slot3Entry) == 236);
static_assert(offsetof(ParamBlockObject, slot2Override) == 240);
static_assert(offsetof(ParamBlockObject, linkLayerSet) == 244);
static_assert(offsetof(ParamBlockObject, slot4Entry) == 248);
static_assert(offsetof(ParamBlockObject, spare) == 252);
static_assert(offsetof(ParamBlockObject, slot0Enabled) == 254);
static_assert(offsetof(ParamBlockObject, slot2Enabled) == 255);
static_assert(offsetof(ParamBlockObject, slot1Enabled) == 256);
static_assert(offsetof(ParamBlockObject, slot3Enabled) == 257);
static_assert(offsetof(ParamBlockObject, slot4Enabled) == 258);
static_assert(offsetof(ParamBlockObject, words) == 260);
static_assert(offsetof(ParamBlockObject, wordCount) == 264);
static_assert(offsetof(ParamBlockObject, shaderA) == 268);
static_assert(offsetof(ParamBlockObject, shaderB) == 272);
static_assert(offsetof(ParamBlockObject, flagsA) == 276);
static_assert(offsetof(ParamBlockObject, flagsB) == 280);
static_assert(sizeof(ParamBlockObject) == 288);

// Class table slots of a parameter block.
inline constexpr uint32_t kParamBlockSlotDelete = 0;  // (flags)
inline constexpr uint32_t kParamBlockSlotCopy = 1;    // (source, withRefs)
inline constexpr uint32_t kParamBlockSlotBindShaders = 6;
inline constexpr uint32_t kParamBlockSlotAfterBind = 7;  // (mesh, node)

// Game-image constants of the constructor and of the builder's conversion of
// old scalar-0 values.
inline constexpr GuestAddress kParamColour1DefaultAddress = image::kAt82003F68;
inline constexpr GuestAddress kParamScalar0DefaultAddress = image::kAt8200B768;
inline constexpr GuestAddress kParamVector1DefaultAddress = image::kTwo;
inline constexpr GuestAddress kParamScalar34DefaultAddress = image::kHalf;
inline constexpr GuestAddress kOldScalar0FactorAddress = image::kAt82000928;

// Writes every field of a new block; returns the block (guest 0x822AB1C0).
GuestPtr<ParamBlockObject> MaterialConstruct(GuestPtr<ParamBlockObject> block, GuestPtr<ModelResource> owner);
// Slot 0: MaterialDestructBase, then frees the block when bit 0 of `flags`
// is set; returns the block (guest 0x822AB2F8).
GuestPtr<ParamBlockObject> DeleteParamBlock(GuestPtr<ParamBlockObject> block, uint32_t flags);
// Slot 1: copies the source's parameters, its word array and flag words, and
// with `withRefs` (low byte) its texture references (guest 0x822AAE50).
void CopyParamBlock(GuestPtr<ParamBlockObject> block, GuestPtr<ParamBlockObject> source, uint32_t withRefs);
// A zero-filled word array of `count` words; the old one is not freed
// (guest 0x822AADF0).
void AllocParamBlockArray(GuestPtr<ParamBlockObject> block, uint32_t count);
// Index of the block in its owner's material list, or -1 (guest 0x822AB348).
int32_t GetParamBlockIndex(GuestPtr<ParamBlockObject> block);
// Recomputes the flag words from the type, the enable bytes and the link
// (guest 0x822AB3D8).
void UpdateParamBlockFlags(GuestPtr<ParamBlockObject> block);
// Sets the type word and recomputes the flag words when it changes. Also
// called SetMaterialMode (guest 0x822AB508).
void SetParamBlockType(GuestPtr<ParamBlockObject> block, int32_t type);
// The enable setters: a slot (or the link) without a reference is never
// enabled, and its byte is cleared only while it has one (guest 0x822AB520,
// 0x822AB558, 0x822AB580, 0x822AB5B8, 0x822AB5E0, 0x822AB608).
void SetMaterialLinkEnabled(GuestPtr<ParamBlockObject> block, uint32_t enabled);
void SetTextureSlot0Enabled(GuestPtr<ParamBlockObject> block, uint32_t enabled);
void SetTextureSlot2Enabled(GuestPtr<ParamBlockObject> block, uint32_t enabled);
void SetTextureSlot1Enabled(GuestPtr<ParamBlockObject> block, uint32_t enabled);
void SetTextureSlot3Enabled(GuestPtr<ParamBlockObject> block, uint32_t enabled);
void SetTextureSlot4Enabled(GuestPtr<ParamBlockObject> block, uint32_t enabled);
// The texture of an enabled slot, or 0 (guest 0x822AAD18, 0x822AAD78,
// 0x822AAD40, 0x822AADA0, 0x822AADC8).
GuestAddress GetTextureSlot0(GuestPtr<ParamBlockObject> block);
GuestAddress GetTextureSlot1(GuestPtr<ParamBlockObject> block);
GuestAddress GetTextureSlot2(GuestPtr<ParamBlockObject> block);
GuestAddress GetTextureSlot3(GuestPtr<ParamBlockObject> block);
GuestAddress GetTextureSlot4(GuestPtr<ParamBlockObject> block);
// The link's texture (carrying the link entry's UV transform), or 0
// (guest 0x822AAC90).
GuestAddress GetLinkTexture(GuestPtr<ParamBlockObject> block);
// The link layer set while the link is enabled, or 0 (guest 0x822AACF0).
GuestAddress GetLinkLayerSet(GuestPtr<ParamBlockObject> block);
// Apply the fixed parameters of the block's shader tables around a draw
// (guest 0x822AB098, 0x822AB0B0, 0x822AB110, 0x822AB128).
void ApplyBlockShaderGroup48(GuestPtr<ParamBlockObject> block, GuestAddress mesh);
void ApplyBlockShaderGroup56(GuestPtr<ParamBlockObject> block, GuestAddress mesh);
void ApplyBlockShaderGroup60(GuestPtr<ParamBlockObject> block, GuestAddress mesh);
void ApplyBlockShaderGroup64(GuestPtr<ParamBlockObject> block, GuestAddress mesh);
// Empty routines reached through class tables (guest 0x822AB0AC, 0x822AB124,
// 0x822AB13C, 0x822AB51C, 0x822AB550, 0x822AB57C, 0x822AB5B0, 0x822AB5DC,
// 0x822AB604, 0x822AB62C).
void EmptyParamBlockRoutine0();
void EmptyParamBlockRoutine1();
void EmptyParamBlockRoutine2();
void EmptyParamBlockRoutine3();
void EmptyParamBlockRoutine4();
void EmptyParamBlockRoutine5();
void EmptyParamBlockRoutine6();
void EmptyParamBlockRoutine7();
void EmptyParamBlockRoutine8();
void EmptyParamBlockRoutine9();
// Fills a freshly constructed block from a PMA record; `sectionHeader` is the
// PMA section's header, whose version gates the record's fields
// (guest 0x822AB630).
void BuildParamBlock(GuestPtr<ParamBlockObject> block, GuestAddress sectionHeader, GuestAddress record);

}  // namespace game::render
