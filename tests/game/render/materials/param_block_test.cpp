// Parameter blocks: construction, flag words, enable setters, accessors,
// copy, release, the shader-group applications and the builder.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/device/device_constants.h"
#include "game/render/model/model_resource.h"
#include "game/render/materials/param_block.h"
#include "game/render/materials/shader_constant_param.h"
#include "game/render/model/scene_node.h"
#include "game/render/materials/shader_constant_table.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"
#include "../model/model_element_fixture.h"

namespace game::render::testing {
namespace {

using guest::testing::FakeRoutine;

// The image constants as this suite places them.
constexpr float kColour1Default = 0.5f;
constexpr float kScalar0Default = 12.0f;
constexpr float kVector1Default = 0.25f;
constexpr float kScalar34Default = 3.0f;
constexpr float kOldScalar0Factor = 100.0f;

class ParamBlockTest : public ModelElementTest {
protected:
    ParamBlockTest() {
        StoreFloat(kParamColour1DefaultAddress, kColour1Default);
        StoreFloat(kParamScalar0DefaultAddress, kScalar0Default);
        StoreFloat(kParamVector1DefaultAddress, kVector1Default);
        StoreFloat(kParamScalar34DefaultAddress, kScalar34Default);
        StoreFloat(kOldScalar0FactorAddress, kOldScalar0Factor);
        block_ = NewBlock();
    }
    ~ParamBlockTest() override {
        for (GuestAddress b : blocks_) DeleteParamBlock(b, 1);
        for (GuestAddress e : entries_) platform::OperatorDelete(e);
    }

    GuestPtr<ParamBlockObject> NewBlock() {
        GuestPtr<ParamBlockObject> b(platform::OperatorNew(sizeof(ParamBlockObject)));
        std::memset(HostPtr(b.Address()), 0xCD, sizeof(ParamBlockObject));
        MaterialConstruct(b, resource_);
        blocks_.push_back(b.Address());
        return b;
    }
    // A texture entry (not in any list) with its own texture object.
    GuestPtr<TextureEntry> NewEntry(bool withTexture = true) {
        GuestPtr<TextureEntry> e(platform::OperatorNew(sizeof(TextureEntry)));
        TextureEntryConstruct(e, resource_);
        if (withTexture) e->texture = NewObject();
        entries_.push_back(e.Address());
        return e;
    }
    GuestAddress DefaultTexture() const { return sp().Address() + 192; }

    GuestPtr<ParamBlockObject> block_;
    std::vector<GuestAddress> blocks_, entries_;
};

TEST_F(ParamBlockTest, ConstructionWritesEveryFieldAndAccessorsAnswerNothing) {
    const ParamBlockObject& b = *block_;
    EXPECT_EQ(b.classWord, image::kMaterialBaseClass);
    EXPECT_EQ(b.owner.Address(), resource_.Address());
    EXPECT_EQ(b.name[0], 0);
    EXPECT_EQ(b.name[31], 0);
    EXPECT_EQ(b.type, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<float>(b.colour0[i]), 1.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<float>(b.colour1[i]), kColour1Default);
        EXPECT_EQ(static_cast<float>(b.colour2[i]), 0.0f);
        EXPECT_EQ(static_cast<float>(b.colour3[i]), 1.0f);
    }
    EXPECT_EQ(static_cast<float>(b.scalar0), kScalar0Default);
    EXPECT_EQ(static_cast<float>(b.vector0[3]), 0.0f);
    EXPECT_EQ(static_cast<float>(b.vector1[0]), kVector1Default);
    EXPECT_EQ(static_cast<float>(b.scalar3), kScalar34Default);
    EXPECT_EQ(static_cast<float>(b.scalar4), kScalar34Default);
    EXPECT_EQ(static_cast<float>(b.scalar5), 1.0f);
    EXPECT_EQ(static_cast<float>(b.vector2[3]), 1.0f);
    for (uint32_t at = 252; at <= 258; ++at) EXPECT_EQ(Load8(block_.Address() + at), 0) << at;
    for (uint32_t at :
         {132u, 136u, 140u, 144u, 200u, 224u, 228u, 232u, 236u, 240u, 244u, 248u, 260u, 264u, 268u, 272u, 276u, 280u})
        EXPECT_EQ(Load32(block_.Address() + at) & (at == 140 ? 0xFF000000u : 0xFFFFFFFFu), 0u) << at;
    for (auto get : {&GetTextureSlot0, &GetTextureSlot1, &GetTextureSlot2, &GetTextureSlot3, &GetTextureSlot4,
                     &GetLinkTexture, &GetLinkLayerSet})
        EXPECT_EQ(get(block_), 0u);
    EXPECT_EQ(GetParamBlockIndex(block_), -1);
}

TEST_F(ParamBlockTest, FlagWordsFollowTypeEnableBytesAndLink) {
    struct Case {
        int32_t type;
        uint8_t slot0, slot1, slot2, slot3, slot4, link;
        bool layerSet;
        uint32_t a, b;
    } cases[] = {
        {6, 1, 0, 0, 1, 0, 1, false, 8, 0x3013},
        {2, 1, 1, 1, 1, 1, 1, true, 0x10000, 0x4000},
        {7, 1, 0, 1, 1, 0, 1, false, 0, 0x1101},  // slot 0 adds nothing outside types 1 and 3..6
        {1, 0, 1, 0, 0, 0, 0, false, 1, 0x800},
        {4, 1, 1, 0, 0, 0, 1, true, 8, 0x10 | 2 | 0x800 | 0x40},
        {9, 1, 1, 1, 0, 0, 0, false, 0x40000, 0x10100},
        {0, 0, 0, 0, 0, 1, 0, false, 0, 0},  // slot 4 contributes nothing
        {-3, 0, 0, 1, 0, 0, 0, false, 0, 0x100},
    };
    for (const Case& c : cases) {
        ParamBlockObject& b = *block_;
        b.type = c.type;
        b.slot0Enabled = c.slot0, b.slot1Enabled = c.slot1, b.slot2Enabled = c.slot2;
        b.slot3Enabled = c.slot3, b.slot4Enabled = c.slot4, b.linkEnabled = c.link;
        b.linkLayerSet = c.layerSet ? 0x20000100u : 0u;
        b.flagsA = 0xDEAD, b.flagsB = 0xBEEF;
        UpdateParamBlockFlags(block_);
        EXPECT_EQ(b.flagsA, c.a) << c.type;
        EXPECT_EQ(b.flagsB, c.b) << c.type;
    }
}

TEST_F(ParamBlockTest, EnableSettersNeedAReferenceAndRecomputeOnlyOnAChange) {
    using Setter = void (*)(GuestPtr<ParamBlockObject>, uint32_t);
    struct Case {
        const char* what;
        Setter set;
        uint32_t referenceOffset, enableOffset;
    } cases[] = {
        {"link by entry", &SetMaterialLinkEnabled, 132, 140}, {"link by texture", &SetMaterialLinkEnabled, 136, 140},
        {"slot 0", &SetTextureSlot0Enabled, 224, 254},        {"slot 1", &SetTextureSlot1Enabled, 228, 256},
        {"slot 2", &SetTextureSlot2Enabled, 232, 255},        {"slot 2 override", &SetTextureSlot2Enabled, 240, 255},
        {"slot 3", &SetTextureSlot3Enabled, 236, 257},        {"slot 4", &SetTextureSlot4Enabled, 248, 258},
    };
    for (const Case& c : cases) {
        GuestPtr<ParamBlockObject> b = NewBlock();
        b->type = 6;
        // Without a reference the byte never changes.
        b->flagsB = 0x5555;
        c.set(b, 1);
        EXPECT_EQ(Load8(b.Address() + c.enableOffset), 0) << c.what;
        EXPECT_EQ(b->flagsB, 0x5555u) << c.what;
        // With one it does, and the flags are recomputed.
        Store32(b.Address() + c.referenceOffset, 0x20000200);
        c.set(b, 0x101);  // only the low byte counts
        EXPECT_EQ(Load8(b.Address() + c.enableOffset), 1) << c.what;
        EXPECT_NE(b->flagsB, 0x5555u) << c.what;
        // The same value again recomputes nothing.
        b->flagsB = 0x5555;
        c.set(b, 1);
        EXPECT_EQ(b->flagsB, 0x5555u) << c.what;
        // Cleared only while the reference is still there.
        Store32(b.Address() + c.referenceOffset, 0);
        c.set(b, 0);
        EXPECT_EQ(Load8(b.Address() + c.enableOffset), 1) << c.what;
        Store32(b.Address() + c.referenceOffset, 0x20000200);
        c.set(b, 0);
        EXPECT_EQ(Load8(b.Address() + c.enableOffset), 0) << c.what;
    }
}

TEST_F(ParamBlockTest, TypeChangeRecomputesOnlyWhenTheTypeDiffers) {
    block_->flagsA = 0x77;
    SetParamBlockType(block_, 0);
    EXPECT_EQ(block_->flagsA, 0x77u);
    SetParamBlockType(block_, 2);
    EXPECT_EQ(block_->type, 2);
    EXPECT_EQ(block_->flagsA, 0x10000u);
    EXPECT_EQ(block_->flagsB, 0x4000u);
}

TEST_F(ParamBlockTest, SlotTexturesAnswerTheEntryTextureOrTheDefault) {
    GuestPtr<TextureEntry> withTexture = NewEntry(), without = NewEntry(false);
    ParamBlockObject& b = *block_;
    b.slot0Entry = withTexture;
    b.slot1Entry = without;
    b.slot3Entry = withTexture;
    EXPECT_EQ(GetTextureSlot0(block_), 0u);  // not enabled
    b.slot0Enabled = 1, b.slot1Enabled = 1, b.slot3Enabled = 1, b.slot4Enabled = 1;
    EXPECT_EQ(GetTextureSlot0(block_), withTexture->texture.Address());
    EXPECT_EQ(GetTextureSlot1(block_), DefaultTexture());
    EXPECT_EQ(GetTextureSlot3(block_), withTexture->texture.Address());
    EXPECT_EQ(GetTextureSlot4(block_), 0u);  // enabled without an entry
    // Slot 2: the override first, then the entry.
    b.slot2Enabled = 1;
    EXPECT_EQ(GetTextureSlot2(block_), 0u);
    b.slot2Entry = withTexture;
    EXPECT_EQ(GetTextureSlot2(block_), withTexture->texture.Address());
    b.slot2Override = 0x20000300u;
    EXPECT_EQ(GetTextureSlot2(block_), 0x20000300u);
    b.slot2Enabled = 0;
    EXPECT_EQ(GetTextureSlot2(block_), 0u);
}

TEST_F(ParamBlockTest, LinkTextureCarriesTheLinkEntrysUvTransform) {
    GuestPtr<TextureEntry> entry = NewEntry();
    entry->uvScale[0] = 2.0f, entry->uvScale[1] = 3.0f, entry->uvOffset[0] = 0.5f, entry->uvOffset[1] = -0.5f;
    const GuestAddress bound = NewObject();
    ParamBlockObject& b = *block_;
    b.linkTexture = bound;
    EXPECT_EQ(GetLinkTexture(block_), 0u);  // not enabled
    b.linkEnabled = 1;
    // A link texture without an entry is returned unchanged.
    EXPECT_EQ(GetLinkTexture(block_), bound);
    EXPECT_EQ(static_cast<float>(Object(bound)->pair68[0]), 1.0f);
    // With the entry its transform is copied on every call.
    b.linkEntry = entry;
    EXPECT_EQ(GetLinkTexture(block_), bound);
    EXPECT_EQ(static_cast<float>(Object(bound)->pair68[1]), 3.0f);
    EXPECT_EQ(static_cast<float>(Object(bound)->pair70[1]), -0.5f);
    entry->uvScale[1] = 7.0f;
    GetLinkTexture(block_);
    EXPECT_EQ(static_cast<float>(Object(bound)->pair68[1]), 7.0f);
    // Without the link texture: the entry's.
    b.linkTexture = nullptr;
    EXPECT_EQ(GetLinkTexture(block_), entry->texture.Address());
    // The layer set only while the link is enabled.
    b.linkLayerSet = 0x20000400u;
    EXPECT_EQ(GetLinkLayerSet(block_), 0x20000400u);
    b.linkEnabled = 0;
    EXPECT_EQ(GetLinkLayerSet(block_), 0u);
}

TEST_F(ParamBlockTest, IndexInTheOwnersMaterialList) {
    GuestPtr<ParamBlockObject> other = NewBlock(), third = NewBlock();
    Fill(kMaterialList, {other.Address(), block_.Address(), third.Address()});
    EXPECT_EQ(GetParamBlockIndex(block_), 1);
    EXPECT_EQ(GetParamBlockIndex(third), 2);
    Fill(kMaterialList, {});
    EXPECT_EQ(GetParamBlockIndex(block_), -1);
    block_->owner = nullptr;
    EXPECT_EQ(GetParamBlockIndex(block_), -1);
}

TEST_F(ParamBlockTest, CopyTakesParametersArrayAndFlagsAndReferencesOnlyWhenAsked) {
    GuestPtr<ParamBlockObject> source = NewBlock();
    std::strcpy(source->name, "a-name-of-exactly-thirty-one-ch");
    source->type = 6;
    source->colour2[1] = 9.0f;
    source->vector2[2] = 4.0f;
    source->word144 = 0x144;
    source->slot0Entry = 0x20000500u;
    source->slot0Enabled = 1;
    source->linkTexture = 0x20000600u;
    source->linkEnabled = 1;
    source->flagsA = 8, source->flagsB = 0x2013;
    source->shaderA = 0x20000700u;
    AllocParamBlockArray(source, 2);
    Store32(source->words + 4, 0xAABBCCDD);

    GuestPtr<ParamBlockObject> copy = NewBlock();
    copy->slot3Entry = 0x20000800u;
    copy->slot3Enabled = 1;
    AllocParamBlockArray(copy, 5);        // freed by the copy
    CopyParamBlock(copy, source, 0x100);  // low byte 0: without references
    EXPECT_STREQ(copy->name, source->name);
    EXPECT_EQ(copy->type, 6);
    EXPECT_EQ(static_cast<float>(copy->colour2[1]), 9.0f);
    EXPECT_EQ(static_cast<float>(copy->vector2[2]), 4.0f);
    EXPECT_EQ(copy->word144, 0x144u);
    EXPECT_EQ(copy->slot0Entry.Address(), 0u);
    EXPECT_EQ(copy->slot3Entry.Address(), 0x20000800u);  // its own references stay
    EXPECT_EQ(copy->slot3Enabled, 1);
    EXPECT_EQ(copy->flagsA, 8u);  // but the flag words are the source's
    EXPECT_EQ(copy->flagsB, 0x2013u);
    EXPECT_EQ(copy->shaderA, 0u);
    EXPECT_EQ(copy->owner.Address(), resource_.Address());
    ASSERT_EQ(copy->wordCount, 2u);
    EXPECT_NE(copy->words, source->words);
    EXPECT_EQ(Load32(copy->words + 4), 0xAABBCCDDu);

    GuestPtr<ParamBlockObject> full = NewBlock();
    CopyParamBlock(full, source, 1);
    EXPECT_EQ(full->slot0Entry.Address(), 0x20000500u);
    EXPECT_EQ(full->slot0Enabled, 1);
    EXPECT_EQ(full->linkTexture.Address(), 0x20000600u);
    EXPECT_EQ(full->linkEnabled, 1);

    // A source without words leaves an empty array.
    GuestPtr<ParamBlockObject> empty = NewBlock();
    CopyParamBlock(copy, empty, 0);
    EXPECT_EQ(copy->wordCount, 0u);
    EXPECT_NE(copy->words, 0u);
}

TEST_F(ParamBlockTest, DeleteThroughTheClassSlotFreesTheArrayAndTheBlock) {
    GuestPtr<ParamBlockObject> b(platform::OperatorNew(sizeof(ParamBlockObject)));
    MaterialConstruct(b, resource_);
    AllocParamBlockArray(b, 3);
    Store32(image::kMaterialBaseClass, GUEST_ADDRESS_OF(DeleteParamBlock));
    // The sanitizer reports the array or the block left behind.
    EXPECT_EQ(CallVirtual<GuestAddress>(b.Address(), kParamBlockSlotDelete, 1u), b.Address());
}

TEST_F(ParamBlockTest, ShaderGroupsApplyTheFixedParametersOfBoundTables) {
    // Two tables whose five fixed parameters apply through one handler that
    // records which parameter it was given, with the mesh and material.
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> handler(0x82FF0700);
    Store32(image::kSemanticDelegateClass + 4, GUEST_ADDRESS_OF(InvokeSemanticDelegate));
    std::map<GuestAddress, std::pair<char, uint32_t>> which;  // parameter -> table, slot
    auto table = [&](GuestAddress at, char name) {
        std::memset(HostPtr(at), 0, sizeof(ShaderConstantTable));
        for (uint32_t slot = 0; slot < 5; ++slot) {
            GuestPtr<ShaderConstantParam> param(Alloc(sizeof(ShaderConstantParam)));
            ConstructSemanticBinding(param);
            param->delegate.routine = handler.address();
            GuestPtr<ShaderConstantTable>(at)->fixedParams[slot] = param.Address();
            which[param.Address()] = {name, slot};
        }
    };
    const GuestAddress mesh = 0x20000900;
    for (auto group :
         {&ApplyBlockShaderGroup48, &ApplyBlockShaderGroup56, &ApplyBlockShaderGroup60, &ApplyBlockShaderGroup64})
        group(block_, mesh);
    EXPECT_EQ(handler.callCount(), 0u);
    table(0x20000A00u, 'A');
    table(0x20000B00u, 'B');
    block_->shaderA = 0x20000A00u;
    block_->shaderB = 0x20000B00u;
    for (auto group :
         {&ApplyBlockShaderGroup48, &ApplyBlockShaderGroup56, &ApplyBlockShaderGroup60, &ApplyBlockShaderGroup64})
        group(block_, mesh);
    std::map<uint32_t, uint32_t> perSlot;
    for (const auto& [param, a, b] : handler.calls()) {
        ++perSlot[which.at(param).second];
        EXPECT_EQ(a, mesh);
        EXPECT_EQ(b, block_.Address());
    }
    EXPECT_EQ(which.at(std::get<0>(handler.calls()[0])), std::make_pair('A', 0u));
    EXPECT_EQ(perSlot[0], 1u);
    EXPECT_EQ(perSlot[1], 1u);
    EXPECT_EQ(perSlot[2], 2u);  // both tables
    EXPECT_EQ(perSlot[3], 1u);
    EXPECT_EQ(perSlot[4], 1u);
}

TEST_F(ParamBlockTest, EmptyRoutinesAreReachableAtTheirAddresses) {
    const GuestAddress expected[] = {0x822AB0AC, 0x822AB124, 0x822AB13C, 0x822AB51C, 0x822AB550,
                                     0x822AB57C, 0x822AB5B0, 0x822AB5DC, 0x822AB604, 0x822AB62C};
    const GuestAddress registered[] = {
        GUEST_ADDRESS_OF(EmptyParamBlockRoutine0), GUEST_ADDRESS_OF(EmptyParamBlockRoutine1),
        GUEST_ADDRESS_OF(EmptyParamBlockRoutine2), GUEST_ADDRESS_OF(EmptyParamBlockRoutine3),
        GUEST_ADDRESS_OF(EmptyParamBlockRoutine4), GUEST_ADDRESS_OF(EmptyParamBlockRoutine5),
        GUEST_ADDRESS_OF(EmptyParamBlockRoutine6), GUEST_ADDRESS_OF(EmptyParamBlockRoutine7),
        GUEST_ADDRESS_OF(EmptyParamBlockRoutine8), GUEST_ADDRESS_OF(EmptyParamBlockRoutine9)};
    guest::testing::LogCapture cpu("cpu");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(registered[i], expected[i]);
        CallGuest<void>(expected[i], block_.Address());
    }
    EXPECT_TRUE(cpu.CategoryLines().empty());  // no call reached an unregistered address
}

// ---- the builder ---------------------------------------------------------------------------

// A PMA record as the builder reads it, with its reference records after it.
struct PmaPlan {
    int32_t type = 6;
    int32_t link = -1, slot0 = 0, slot1 = 1, slot2 = -1, slot3 = 2, slot4 = 1, layerSet = 0;
    std::vector<int32_t> references = {1, 0};
    uint32_t referenceStride = 8;
};

class ParamBlockBuildTest : public ParamBlockTest {
protected:
    ParamBlockBuildTest() {
        for (int i = 0; i < 3; ++i) textures_.push_back(NewEntry().Address());
        Fill(kTextureList, textures_);
        layerSet_ = 0x20000C00;
        Fill(kPmuList, {layerSet_});
        earlier_ = {NewBlock().Address(), NewBlock().Address()};
        Fill(kMaterialList, earlier_);
    }
    GuestAddress Record(const PmaPlan& plan) {
        const uint32_t dataOffset = 320, referenceOffset = 16;
        const GuestAddress r = Alloc(dataOffset + referenceOffset + 64);
        Store32(r + 4, dataOffset);
        Store32(r + 8, static_cast<uint32_t>(plan.type));
        std::strcpy(reinterpret_cast<char*>(HostPtr(r + 12)), "built material");
        for (uint32_t i = 0; i < 16; ++i) StoreFloat(r + 116 + 4 * i, 0.5f + static_cast<float>(i));
        StoreFloat(r + 180, 0.25f);
        StoreFloat(r + 184, 2.5f);
        Store32(r + 188, static_cast<uint32_t>(plan.link));
        Store32(r + 192, static_cast<uint32_t>(plan.slot1));
        Store32(r + 200, static_cast<uint32_t>(plan.slot0));
        Store32(r + 204, static_cast<uint32_t>(plan.slot2));
        StoreFloat(r + 208, 3.5f);
        Store32(r + 212, static_cast<uint32_t>(plan.layerSet));
        Store32(r + 216, 0x216);
        Store32(r + 220, static_cast<uint32_t>(plan.slot3));
        for (uint32_t i = 0; i < 8; ++i) StoreFloat(r + 224 + 4 * i, 10.0f + static_cast<float>(i));
        Store32(r + 256, static_cast<uint32_t>(plan.slot4));
        const uint32_t n = static_cast<uint32_t>(plan.references.size());
        Store32(r + 260, n);
        Store32(r + 264, referenceOffset);
        Store32(r + 268, n * plan.referenceStride);
        for (uint32_t i = 0; i < n; ++i)
            Store32(r + dataOffset + referenceOffset + i * plan.referenceStride,
                    static_cast<uint32_t>(plan.references[i]));
        for (uint32_t i = 0; i < 8; ++i) StoreFloat(r + 272 + 4 * i, 20.0f + static_cast<float>(i));
        return r;
    }
    std::vector<GuestAddress> textures_, earlier_;
    GuestAddress layerSet_ = 0;
};

TEST_F(ParamBlockBuildTest, VersionsGateTheRecordsFields) {
    struct Case {
        int8_t major, minor, patch;
        float scalar0;
        bool slot3, vectors5, vectors8, slot4, references, extras;
        float vector1x;
    } cases[] = {
        {2, 0, 0, (1.0f - 0.25f) * kOldScalar0Factor, false, false, false, false, false, false, 0.0f},
        {2, 0, 4, 0.25f, true, true, false, false, false, false, 0.0f},  // type 6 below 2.0.7 clears +176
        {2, 0, 7, 0.25f, true, true, true, true, false, false, 14.0f},
        {2, 1, 0, 0.25f, true, true, true, true, true, true, 14.0f},
        {3, 0, 0, 0.25f, true, true, true, true, true, true, 14.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + "." + std::to_string(c.patch));
        GuestPtr<ParamBlockObject> b = NewBlock();
        BuildParamBlock(b, Header(c.major, c.minor, c.patch), Record(PmaPlan{}));
        EXPECT_STREQ(b->name, "built material");
        EXPECT_EQ(b->type, 6);
        EXPECT_EQ(static_cast<float>(b->colour0[0]), 0.5f);
        EXPECT_EQ(static_cast<float>(b->colour3[2]), 14.5f);
        EXPECT_EQ(static_cast<float>(b->scalar0), c.scalar0);
        EXPECT_EQ(static_cast<float>(b->scalar1), 2.5f);
        EXPECT_EQ(static_cast<float>(b->scalar2), 3.5f);
        EXPECT_EQ(b->word144, 0x216u);
        EXPECT_EQ(b->slot0Entry.Address(), textures_[0]);
        EXPECT_EQ(b->slot1Entry.Address(), textures_[1]);
        EXPECT_EQ(b->slot0Enabled, 1);
        EXPECT_EQ(b->slot2Enabled, 0);
        EXPECT_EQ(b->linkLayerSet.Address(), layerSet_);
        EXPECT_EQ(b->slot3Entry.Address(), c.slot3 ? textures_[2] : 0u);
        EXPECT_EQ(b->slot3Enabled, c.slot3 ? 1 : 0);
        EXPECT_EQ(static_cast<float>(b->vector0[0]), c.vectors5 ? 10.0f : 1.0f);
        EXPECT_EQ(static_cast<float>(b->vector1[0]), c.vector1x);
        EXPECT_EQ(static_cast<float>(b->vector1[1]), c.vectors8 ? 15.0f : 0.0f);
        EXPECT_EQ(b->slot4Entry.Address(), c.slot4 ? textures_[1] : 0u);
        if (c.slot4) {
            EXPECT_EQ(GuestPtr<TextureEntry>(textures_[1])->wrapU, 0);
            EXPECT_EQ(GuestPtr<TextureEntry>(textures_[1])->texture->addressMode[0], 2u);
        }
        EXPECT_EQ(b->wordCount, c.references ? 2u : 0u);
        if (c.references) {
            EXPECT_EQ(Load32(b->words), earlier_[1]);
            EXPECT_EQ(Load32(b->words + 4), earlier_[0]);
        }
        EXPECT_EQ(static_cast<float>(b->scalar3), c.extras ? 20.0f : kScalar34Default);
        EXPECT_EQ(static_cast<float>(b->vector2[3]), c.extras ? 27.0f : 1.0f);
        // Type 6, slots 0, 1 and 3 (when present), no link: the flags.
        EXPECT_EQ(b->flagsA, 8u);
        EXPECT_EQ(b->flagsB, 0x2010u | 2u | 0x800u | (c.slot3 ? 0x1000u : 0u));
        GuestPtr<TextureEntry>(textures_[1])->wrapU = 1;
    }
}

TEST_F(ParamBlockBuildTest, NegativeIndexesLeaveEverythingToTheType) {
    PmaPlan plan;
    plan.type = 3;
    plan.link = plan.slot0 = plan.slot1 = plan.slot2 = plan.slot3 = plan.slot4 = plan.layerSet = -1;
    plan.references.clear();
    GuestPtr<ParamBlockObject> b = NewBlock();
    BuildParamBlock(b, Header(3, 0, 0), Record(plan));
    for (uint32_t at : {132u, 224u, 228u, 232u, 236u, 244u, 248u}) EXPECT_EQ(Load32(b.Address() + at), 0u) << at;
    EXPECT_EQ(b->wordCount, 0u);
    EXPECT_EQ(b->flagsA, 1u);
    EXPECT_EQ(b->flagsB, 0x10u);
}

TEST_F(ParamBlockBuildTest, IndexesPastTheirListsLeaveTheSlotsEmpty) {
    // The console read past the lists; here such a slot stays empty.
    PmaPlan plan;
    plan.link = 3;
    plan.slot0 = 100;
    plan.slot2 = 3;
    plan.slot4 = 0x7FFFFFFF;
    plan.layerSet = 1;
    plan.references = {2, 0};  // only the blocks before this one are listed
    GuestPtr<ParamBlockObject> b = NewBlock();
    BuildParamBlock(b, Header(3, 0, 0), Record(plan));
    EXPECT_EQ(b->linkEntry.Address(), 0u);
    EXPECT_EQ(b->linkEnabled, 0);
    EXPECT_EQ(b->slot0Entry.Address(), 0u);
    EXPECT_EQ(b->slot0Enabled, 0);
    EXPECT_EQ(b->slot2Entry.Address(), 0u);
    EXPECT_EQ(b->slot4Entry.Address(), 0u);
    EXPECT_EQ(b->slot4Enabled, 0);
    EXPECT_EQ(b->linkLayerSet.Address(), 0u);
    ASSERT_EQ(b->wordCount, 2u);
    EXPECT_EQ(Load32(b->words), 0u);
    EXPECT_EQ(Load32(b->words + 4), earlier_[0]);
}

TEST_F(ParamBlockBuildTest, AnEnabledSlotTakesANewReferenceWithoutARecomputeUntilTheEnd) {
    GuestPtr<ParamBlockObject> b = NewBlock();
    b->slot1Entry = textures_[2];
    b->slot1Enabled = 1;
    PmaPlan plan;
    plan.references.clear();
    BuildParamBlock(b, Header(2, 0, 3), Record(plan));
    EXPECT_EQ(b->slot1Entry.Address(), textures_[1]);
    EXPECT_EQ(b->slot1Enabled, 1);
    EXPECT_EQ(b->flagsB & 0x800u, 0x800u);
}

}  // namespace
}  // namespace game::render::testing
