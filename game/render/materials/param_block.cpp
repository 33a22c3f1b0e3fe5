#include "game/records/image_constants.h"
#include "game/render/materials/param_block.h"

#include <cstring>

#include "game/platform/memory.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/model/model_data.h"
#include "game/render/model/model_resource.h"
#include "game/render/model/scene_node.h"
#include "game/render/materials/shader_constant_table.h"
#include "zuk/log.h"

namespace game::render {

namespace {

constexpr uint32_t kNameLength = 31;
// Counts above this ask the allocator for more than the address space.
constexpr uint32_t kLargestWordCount = 0x3FFFFFFF;

// Departure: entry `index` of one of the owner's lists. The console read past the
// lists; an index the list does not hold leaves the slot empty here.
GuestAddress ListEntry(GuestPtr<ParamBlockObject> block, ModelElementList list, int32_t index) {
    return ElementListEntry(block->owner, list, index);
}

// The enable rule shared by the six setters and the builder.
void SetEnable(GuestPtr<ParamBlockObject> block, uint8_t& enable, bool hasReference, uint32_t value) {
    const uint8_t v = static_cast<uint8_t>(value);
    if (v == enable || !hasReference) return;
    enable = v;
    UpdateParamBlockFlags(block);
}

GuestAddress SlotTexture(uint8_t enabled, GuestPtr<TextureEntry> entry) {
    if (enabled == 0 || !entry) return 0;
    return GetTextureOrDefault(entry);
}

void CopyWords(GuestAddress destination, GuestAddress source, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) Store32(destination + 4 * i, Load32(source + 4 * i));
}

}  // namespace

GuestAddress GetLinkTexture(GuestPtr<ParamBlockObject> block) {
    if (block->linkEnabled == 0) return 0;
    GuestPtr<TextureObject> texture = block->linkTexture;
    GuestPtr<TextureEntry> entry = block->linkEntry;
    if (texture) {
        if (entry) {
            // The entry's UV transform goes with the texture on every call.
            CopyWords(texture.Address() + offsetof(TextureObject, pair68),
                      entry.Address() + offsetof(TextureEntry, uvScale), 2);
            CopyWords(texture.Address() + offsetof(TextureObject, pair70),
                      entry.Address() + offsetof(TextureEntry, uvOffset), 2);
        }
        return texture.Address();
    }
    return entry ? GetTextureOrDefault(entry) : 0;
}
GUEST_ROUTINE_AT(0x822AAC90, GetLinkTexture);

GuestAddress GetLinkLayerSet(GuestPtr<ParamBlockObject> block) {
    if (!block->linkLayerSet || block->linkEnabled == 0) return 0;
    return block->linkLayerSet.Address();
}
GUEST_ROUTINE_AT(0x822AACF0, GetLinkLayerSet);

GuestAddress GetTextureSlot0(GuestPtr<ParamBlockObject> block) {
    return SlotTexture(block->slot0Enabled, block->slot0Entry);
}
GUEST_ROUTINE_AT(0x822AAD18, GetTextureSlot0);

GuestAddress GetTextureSlot2(GuestPtr<ParamBlockObject> block) {
    if (block->slot2Enabled == 0) return 0;
    if (block->slot2Override) return block->slot2Override.Address();
    return SlotTexture(1, block->slot2Entry);
}
GUEST_ROUTINE_AT(0x822AAD40, GetTextureSlot2);

GuestAddress GetTextureSlot1(GuestPtr<ParamBlockObject> block) {
    return SlotTexture(block->slot1Enabled, block->slot1Entry);
}
GUEST_ROUTINE_AT(0x822AAD78, GetTextureSlot1);

GuestAddress GetTextureSlot3(GuestPtr<ParamBlockObject> block) {
    return SlotTexture(block->slot3Enabled, block->slot3Entry);
}
GUEST_ROUTINE_AT(0x822AADA0, GetTextureSlot3);

GuestAddress GetTextureSlot4(GuestPtr<ParamBlockObject> block) {
    return SlotTexture(block->slot4Enabled, block->slot4Entry);
}
GUEST_ROUTINE_AT(0x822AADC8, GetTextureSlot4);

void AllocParamBlockArray(GuestPtr<ParamBlockObject> block, uint32_t count) {
    block->wordCount = count;
    const uint32_t size = count > kLargestWordCount ? 0xFFFFFFFFu : 4u * count;
    const GuestAddress words = platform::OperatorNew(size);
    block->words = words;
    std::memset(HostPtr(words), 0, size);
}
GUEST_ROUTINE_AT(0x822AADF0, AllocParamBlockArray);

void CopyParamBlock(GuestPtr<ParamBlockObject> block, GuestPtr<ParamBlockObject> source, uint32_t withRefs) {
    ParamBlockObject& d = *block;
    const ParamBlockObject& s = *source;
    d.type = s.type;
    GuestStrNCopy(d.name, s.name, kNameLength);
    // The parameters as raw words: +64..+88, +96..+104, +112..+120, +128,
    // +144..+152, +160..+188 and +192..+220.
    const GuestAddress to = block.Address(), from = source.Address();
    CopyWords(to + 64, from + 64, 7);
    CopyWords(to + 96, from + 96, 3);
    CopyWords(to + 112, from + 112, 3);
    CopyWords(to + 128, from + 128, 1);
    CopyWords(to + 144, from + 144, 3);
    CopyWords(to + 160, from + 160, 8);
    CopyWords(to + 192, from + 192, 8);
    if (static_cast<uint8_t>(withRefs) != 0) {
        d.linkEntry = s.linkEntry;
        d.linkTexture = s.linkTexture;
        d.linkEnabled = s.linkEnabled;
        d.linkLayerSet = s.linkLayerSet;
        d.slot0Entry = s.slot0Entry;
        d.slot1Entry = s.slot1Entry;
        d.slot2Entry = s.slot2Entry;
        d.slot3Entry = s.slot3Entry;
        d.slot4Entry = s.slot4Entry;
        d.slot2Override = s.slot2Override;
        std::memcpy(d.spare, s.spare, 7);  // +252..+258
    }
    if (d.words != 0u) {
        platform::OperatorDelete(d.words);
        d.words = 0;
    }
    AllocParamBlockArray(block, s.wordCount);
    for (uint32_t i = 0; i < s.wordCount; ++i) Store32(d.words + 4 * i, Load32(s.words + 4 * i));
    d.flagsA = s.flagsA;
    d.flagsB = s.flagsB;
}
GUEST_ROUTINE_AT(0x822AAE50, CopyParamBlock);

void ApplyBlockShaderGroup48(GuestPtr<ParamBlockObject> block, GuestAddress mesh) {
    if (block->shaderA != 0u) ApplyFixedParams01(GuestPtr<ShaderConstantTable>(block->shaderA), mesh, block.Address());
}
GUEST_ROUTINE_AT(0x822AB098, ApplyBlockShaderGroup48);

void EmptyParamBlockRoutine0() {}
GUEST_ROUTINE_AT(0x822AB0AC, EmptyParamBlockRoutine0);

void ApplyBlockShaderGroup56(GuestPtr<ParamBlockObject> block, GuestAddress mesh) {
    if (block->shaderA != 0u) ApplyFixedParam2(GuestPtr<ShaderConstantTable>(block->shaderA), mesh, block.Address());
    if (block->shaderB != 0u) ApplyFixedParam2(GuestPtr<ShaderConstantTable>(block->shaderB), mesh, block.Address());
}
GUEST_ROUTINE_AT(0x822AB0B0, ApplyBlockShaderGroup56);

void ApplyBlockShaderGroup60(GuestPtr<ParamBlockObject> block, GuestAddress mesh) {
    if (block->shaderA != 0u) ApplyFixedParam3(GuestPtr<ShaderConstantTable>(block->shaderA), mesh, block.Address());
}
GUEST_ROUTINE_AT(0x822AB110, ApplyBlockShaderGroup60);

void EmptyParamBlockRoutine1() {}
GUEST_ROUTINE_AT(0x822AB124, EmptyParamBlockRoutine1);

void ApplyBlockShaderGroup64(GuestPtr<ParamBlockObject> block, GuestAddress mesh) {
    if (block->shaderA != 0u) ApplyFixedParam4(GuestPtr<ShaderConstantTable>(block->shaderA), mesh, block.Address());
}
GUEST_ROUTINE_AT(0x822AB128, ApplyBlockShaderGroup64);

void EmptyParamBlockRoutine2() {}
GUEST_ROUTINE_AT(0x822AB13C, EmptyParamBlockRoutine2);

GuestPtr<ParamBlockObject> MaterialConstruct(GuestPtr<ParamBlockObject> block, GuestPtr<ModelResource> owner) {
    ParamBlockObject& b = *block;
    const float colour1 = LoadFloat(kParamColour1DefaultAddress);
    const float scalar34 = LoadFloat(kParamScalar34DefaultAddress);
    b.classWord = image::kMaterialBaseClass;
    b.owner = owner;
    b.name[0] = 0;
    b.name[31] = 0;
    b.type = 0;
    for (auto& c : b.colour0) c = 1.0f;
    for (auto& c : b.colour1) c = colour1;
    for (auto& c : b.colour2) c = 0.0f;
    for (auto& c : b.colour3) c = 1.0f;
    b.scalar0 = LoadFloat(kParamScalar0DefaultAddress);
    b.linkEntry = nullptr;
    b.linkTexture = nullptr;
    b.linkEnabled = 0;
    b.word144 = 0;
    b.scalar1 = 1.0f;
    b.scalar2 = 1.0f;
    b.vector0[0] = 1.0f, b.vector0[1] = 1.0f, b.vector0[2] = 1.0f, b.vector0[3] = 0.0f;
    b.vector1[0] = LoadFloat(kParamVector1DefaultAddress);
    b.vector1[1] = 0.0f, b.vector1[2] = 0.0f, b.vector1[3] = 0.0f;
    b.scalar3 = scalar34;
    b.scalar4 = scalar34;
    b.word200 = 0;
    b.scalar5 = 1.0f;
    b.vector2[0] = 0.0f, b.vector2[1] = 0.0f, b.vector2[2] = 0.0f, b.vector2[3] = 1.0f;
    b.slot0Entry = nullptr;
    b.slot1Entry = nullptr;
    b.slot2Entry = nullptr;
    b.slot3Entry = nullptr;
    b.slot2Override = nullptr;
    b.linkLayerSet = nullptr;
    b.slot4Entry = nullptr;
    std::memset(b.spare, 0, 7);  // +252..+258
    b.words = 0;
    b.wordCount = 0;
    b.shaderA = 0;
    b.shaderB = 0;
    b.flagsA = 0;
    b.flagsB = 0;
    return block;
}
GUEST_ROUTINE_AT(0x822AB1C0, MaterialConstruct);

GuestPtr<ParamBlockObject> DeleteParamBlock(GuestPtr<ParamBlockObject> block, uint32_t flags) {
    MaterialDestructBase(block.Address());
    if ((flags & 1u) != 0u) platform::OperatorDelete(block.Address());
    return block;
}
GUEST_ROUTINE_AT(0x822AB2F8, DeleteParamBlock);

int32_t GetParamBlockIndex(GuestPtr<ParamBlockObject> block) {
    return ElementListIndex(block->owner, kMaterialList, block.Address());
}
GUEST_ROUTINE_AT(0x822AB348, GetParamBlockIndex);

void UpdateParamBlockFlags(GuestPtr<ParamBlockObject> block) {
    ParamBlockObject& b = *block;
    uint32_t a = 0, f = 0;
    const int32_t type = b.type;
    bool slots01 = false;
    switch (type) {
        case 2:
            b.flagsA = 0x10000;
            b.flagsB = 0x4000;
            return;
        case 1:
            slots01 = true;
            break;
        case 3:
        case 4:
        case 5:
            f = 0x10;
            slots01 = true;
            break;
        case 6:
            f = 0x2010;
            slots01 = true;
            break;
        case 9:
            a = 0x40000;
            f = 0x10000;
            break;
        default:
            break;
    }
    if (slots01) {
        if (b.slot0Enabled != 0) {
            f |= 2;
            a = 8;
        } else {
            a = 1;
        }
        if (b.slot1Enabled != 0) f |= 0x800;
    }
    if (b.slot2Enabled != 0) f |= 0x100;
    if (b.slot3Enabled != 0) f |= 0x1000;
    if (b.linkEnabled != 0) f |= b.linkLayerSet ? 0x40u : 1u;
    b.flagsA = a;
    b.flagsB = f;
}
GUEST_ROUTINE_AT(0x822AB3D8, UpdateParamBlockFlags);

void SetParamBlockType(GuestPtr<ParamBlockObject> block, int32_t type) {
    if (block->type == type) return;
    block->type = type;
    UpdateParamBlockFlags(block);
}
GUEST_ROUTINE_AT(0x822AB508, SetParamBlockType);

void EmptyParamBlockRoutine3() {}
GUEST_ROUTINE_AT(0x822AB51C, EmptyParamBlockRoutine3);

void SetMaterialLinkEnabled(GuestPtr<ParamBlockObject> block, uint32_t enabled) {
    SetEnable(block, block->linkEnabled, block->linkEntry || block->linkTexture, enabled);
}
GUEST_ROUTINE_AT(0x822AB520, SetMaterialLinkEnabled);

void EmptyParamBlockRoutine4() {}
GUEST_ROUTINE_AT(0x822AB550, EmptyParamBlockRoutine4);

void SetTextureSlot0Enabled(GuestPtr<ParamBlockObject> block, uint32_t enabled) {
    SetEnable(block, block->slot0Enabled, static_cast<bool>(block->slot0Entry), enabled);
}
GUEST_ROUTINE_AT(0x822AB558, SetTextureSlot0Enabled);

void EmptyParamBlockRoutine5() {}
GUEST_ROUTINE_AT(0x822AB57C, EmptyParamBlockRoutine5);

void SetTextureSlot2Enabled(GuestPtr<ParamBlockObject> block, uint32_t enabled) {
    SetEnable(block, block->slot2Enabled, block->slot2Entry || block->slot2Override, enabled);
}
GUEST_ROUTINE_AT(0x822AB580, SetTextureSlot2Enabled);

void EmptyParamBlockRoutine6() {}
GUEST_ROUTINE_AT(0x822AB5B0, EmptyParamBlockRoutine6);

void SetTextureSlot1Enabled(GuestPtr<ParamBlockObject> block, uint32_t enabled) {
    SetEnable(block, block->slot1Enabled, static_cast<bool>(block->slot1Entry), enabled);
}
GUEST_ROUTINE_AT(0x822AB5B8, SetTextureSlot1Enabled);

void EmptyParamBlockRoutine7() {}
GUEST_ROUTINE_AT(0x822AB5DC, EmptyParamBlockRoutine7);

void SetTextureSlot3Enabled(GuestPtr<ParamBlockObject> block, uint32_t enabled) {
    SetEnable(block, block->slot3Enabled, static_cast<bool>(block->slot3Entry), enabled);
}
GUEST_ROUTINE_AT(0x822AB5E0, SetTextureSlot3Enabled);

void EmptyParamBlockRoutine8() {}
GUEST_ROUTINE_AT(0x822AB604, EmptyParamBlockRoutine8);

void SetTextureSlot4Enabled(GuestPtr<ParamBlockObject> block, uint32_t enabled) {
    SetEnable(block, block->slot4Enabled, static_cast<bool>(block->slot4Entry), enabled);
}
GUEST_ROUTINE_AT(0x822AB608, SetTextureSlot4Enabled);

void EmptyParamBlockRoutine9() {}
GUEST_ROUTINE_AT(0x822AB62C, EmptyParamBlockRoutine9);

// ---- the builder ---------------------------------------------------------------------------

namespace {

// Fields of a PMA record.
struct PmaRecord {
    be<uint32_t> word00;           // +0x000
    be<uint32_t> dataOffset;       // +0x004  from the record to its data area
    be<int32_t> type;              // +0x008
    char name[32];                 // +0x00C
    uint8_t pad_2C[0x74 - 0x2C];   // +0x02C
    be<uint32_t> colour0[4];       // +0x074
    be<uint32_t> colour1[3];       // +0x084
    be<uint32_t> word90;           // +0x090
    be<uint32_t> colour2[3];       // +0x094
    be<uint32_t> wordA0;           // +0x0A0
    be<uint32_t> colour3[3];       // +0x0A4
    be<uint32_t> wordB0;           // +0x0B0
    be<uint32_t> scalar0;          // +0x0B4
    be<uint32_t> scalar1;          // +0x0B8
    be<int32_t> linkIndex;         // +0x0BC
    be<int32_t> slot1Index;        // +0x0C0
    be<uint32_t> wordC4;           // +0x0C4
    be<int32_t> slot0Index;        // +0x0C8
    be<int32_t> slot2Index;        // +0x0CC
    be<uint32_t> scalar2;          // +0x0D0
    be<int32_t> layerSetIndex;     // +0x0D4
    be<uint32_t> word144;          // +0x0D8
    be<int32_t> slot3Index;        // +0x0DC  2.0.3
    be<uint32_t> vectors[8];       // +0x0E0  2.0.4 (five words), 2.0.5 (all eight)
    be<int32_t> slot4Index;        // +0x100  2.0.6
    be<uint32_t> referenceCount;   // +0x104  2.0.8
    be<uint32_t> referenceOffset;  // +0x108  from the data area
    be<int32_t> referenceBytes;    // +0x10C
    be<uint32_t> extras[8];        // +0x110  2.0.9
};
static_assert(offsetof(PmaRecord, type) == 8);
static_assert(offsetof(PmaRecord, name) == 12);
static_assert(offsetof(PmaRecord, colour0) == 116);
static_assert(offsetof(PmaRecord, colour1) == 132);
static_assert(offsetof(PmaRecord, colour2) == 148);
static_assert(offsetof(PmaRecord, colour3) == 164);
static_assert(offsetof(PmaRecord, scalar0) == 180);
static_assert(offsetof(PmaRecord, scalar1) == 184);
static_assert(offsetof(PmaRecord, linkIndex) == 188);
static_assert(offsetof(PmaRecord, slot1Index) == 192);
static_assert(offsetof(PmaRecord, slot0Index) == 200);
static_assert(offsetof(PmaRecord, slot2Index) == 204);
static_assert(offsetof(PmaRecord, scalar2) == 208);
static_assert(offsetof(PmaRecord, layerSetIndex) == 212);
static_assert(offsetof(PmaRecord, word144) == 216);
static_assert(offsetof(PmaRecord, slot3Index) == 220);
static_assert(offsetof(PmaRecord, vectors) == 224);
static_assert(offsetof(PmaRecord, slot4Index) == 256);
static_assert(offsetof(PmaRecord, referenceCount) == 260);
static_assert(offsetof(PmaRecord, referenceOffset) == 264);
static_assert(offsetof(PmaRecord, referenceBytes) == 268);
static_assert(offsetof(PmaRecord, extras) == 272);
static_assert(sizeof(PmaRecord) == 304);

// Attaches a slot from an index of the texture list and enables it.
void AttachSlot(GuestPtr<ParamBlockObject> block, GuestPtr<TextureEntry>& reference, uint8_t& enable, int32_t index,
                bool (*hasReference)(const ParamBlockObject&)) {
    if (index < 0) return;
    reference = ListEntry(block, kTextureList, index);
    SetEnable(block, enable, hasReference(*block), 1);
}

}  // namespace

void BuildParamBlock(GuestPtr<ParamBlockObject> block, GuestAddress sectionHeader, GuestAddress record) {
    ParamBlockObject& b = *block;
    const PmaRecord& r = *GuestPtr<PmaRecord>(record);
    auto atLeast = [&](int32_t x, int32_t y, int32_t z) { return CompareThreeByteKey(sectionHeader, x, y, z) != 0; };

    GuestStrNCopy(b.name, r.name, kNameLength);
    b.type = r.type;
    const GuestAddress to = block.Address();
    CopyWords(to + 64, record + offsetof(PmaRecord, colour0), 4);
    CopyWords(to + 80, record + offsetof(PmaRecord, colour1), 3);
    CopyWords(to + 96, record + offsetof(PmaRecord, colour2), 3);
    CopyWords(to + 112, record + offsetof(PmaRecord, colour3), 3);
    Store32(to + 128, r.scalar0);
    b.word144 = r.word144;

    // Old sections stored scalar 0 inverted; each version byte is compared on its own.
    const int8_t major = static_cast<int8_t>(Load8(sectionHeader + 4));
    const int8_t minor = static_cast<int8_t>(Load8(sectionHeader + 5));
    const int8_t patch = static_cast<int8_t>(Load8(sectionHeader + 6));
    if (major <= 2 && minor <= 0 && patch <= 0) {
        const float stored = LoadFloat(record + offsetof(PmaRecord, scalar0));
        b.scalar0 = (1.0f - stored) * LoadFloat(kOldScalar0FactorAddress);
    }

    AttachSlot(block, b.linkEntry, b.linkEnabled, r.linkIndex,
               [](const ParamBlockObject& o) { return o.linkEntry || o.linkTexture; });
    Store32(to + 148, r.scalar1);
    Store32(to + 152, r.scalar2);
    AttachSlot(block, b.slot0Entry, b.slot0Enabled, r.slot0Index,
               [](const ParamBlockObject& o) { return static_cast<bool>(o.slot0Entry); });
    AttachSlot(block, b.slot1Entry, b.slot1Enabled, r.slot1Index,
               [](const ParamBlockObject& o) { return static_cast<bool>(o.slot1Entry); });
    AttachSlot(block, b.slot2Entry, b.slot2Enabled, r.slot2Index,
               [](const ParamBlockObject& o) { return o.slot2Entry || o.slot2Override; });
    if (r.layerSetIndex >= 0) b.linkLayerSet = ListEntry(block, kPmuList, r.layerSetIndex);

    if (atLeast(2, 0, 3))
        AttachSlot(block, b.slot3Entry, b.slot3Enabled, r.slot3Index,
                   [](const ParamBlockObject& o) { return static_cast<bool>(o.slot3Entry); });
    if (atLeast(2, 0, 5)) CopyWords(to + 160, record + offsetof(PmaRecord, vectors), 8);
    else if (atLeast(2, 0, 4)) CopyWords(to + 160, record + offsetof(PmaRecord, vectors), 5);
    if (atLeast(2, 0, 6) && r.slot4Index >= 0) {
        AttachSlot(block, b.slot4Entry, b.slot4Enabled, r.slot4Index,
                   [](const ParamBlockObject& o) { return static_cast<bool>(o.slot4Entry); });
        // An index past the texture list leaves the slot empty: nothing to wrap.
        if (b.slot4Entry) SetTextureEntryWrap(b.slot4Entry, 0, 0);
    }
    if (!atLeast(2, 0, 7) && b.type == 6) b.vector1[0] = 0.0f;

    if (atLeast(2, 0, 8)) {
        const uint32_t n = r.referenceCount;
        b.wordCount = n;
        b.words = platform::OperatorNew(n > kLargestWordCount ? 0xFFFFFFFFu : 4u * n);
        if (n != 0u) {
            const int32_t stride = r.referenceBytes / static_cast<int32_t>(n);
            const GuestAddress first = record + r.dataOffset + r.referenceOffset;
            for (uint32_t i = 0; i < b.wordCount; ++i) {
                const int32_t k = static_cast<int32_t>(Load32(first + static_cast<uint32_t>(stride) * i));
                Store32(b.words + 4 * i, ListEntry(block, kMaterialList, k));
            }
        }
    }
    if (atLeast(2, 0, 9)) CopyWords(to + 192, record + offsetof(PmaRecord, extras), 8);
    UpdateParamBlockFlags(block);
}
GUEST_ROUTINE_AT(0x822AB630, BuildParamBlock);

}  // namespace game::render
