// Texture creation, image loads, name keys and pixel writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standins/crt/heap.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/xgraphics.h"
#include "standins/graphics/xmem_alloc.h"
#include "../device/texture_fixture.h"
#include "game/records/image_constants.h"
#include "tools/fixture_game/fight_files.h"

namespace game::render {
namespace {

using device_testing::TextureTest;

constexpr uint32_t kArgb = 0x18280186;  // 8_8_8_8
constexpr uint32_t kDxt1 = 0x1A200152;

std::string KeyText(GuestAddress key) {
    std::string out;
    for (uint32_t i = 0; i < 16; ++i) {
        uint8_t c = Load8(key + i);
        out += c == 0 ? '.' : static_cast<char>(c);
    }
    return out;
}

class TextureLoadTest : public TextureTest {
protected:
    TextureLoadTest() {
        Store32(image::kFormatCodeTable + 4 * 3, kArgb);
        Store32(image::kFormatCodeTable + 4 * 2, kArgb);
        Store32(image::kFormatCodeTable + 4 * 9, 0xFFFFFFFFu);
    }

    // A header block: a 2D header of the size, then its texels, byte i of
    // the texels being `seed + i`; `cut` bytes short of what it needs.
    std::pair<GuestAddress, uint32_t> HeaderBlock(uint32_t width, uint32_t height, uint32_t levels, uint32_t format,
                                                  uint8_t seed = 1, uint32_t cut = 0) {
        GuestAddress scratch = Alloc(d3d::kTextureHeaderSize);
        uint32_t size = xg::XGInitTextureHeader2D(width, height, levels, 0, format, scratch);
        uint32_t total = d3d::kTextureHeaderSize + size - cut;
        GuestAddress block = Alloc(total + 64);
        std::memcpy(HostPtr(block), HostPtr(scratch), d3d::kTextureHeaderSize);
        for (uint32_t i = 0; i + d3d::kTextureHeaderSize < total; ++i)
            Store8(block + d3d::kTextureHeaderSize + i, static_cast<uint8_t>(seed + i));
        return {block, total};
    }

    // An MCT block over the stand-in's test payload.
    std::pair<GuestAddress, uint32_t> MctBlock(uint32_t width, uint32_t height, uint32_t cut = 0) {
        GuestAddress scratch = Alloc(d3d::kTextureHeaderSize);
        uint32_t texels = xg::XGInitTextureHeader2D(width, height, 1, 0, kArgb, scratch);
        uint32_t payload = xg::kMctHeaderSize + texels;
        GuestAddress block = Alloc(16 + payload);
        Store8(block, 'M');
        Store8(block + 1, 'C');
        Store8(block + 2, 'T');
        Store32(block + 8, payload - cut);
        std::memcpy(HostPtr(block + 16), "MCT1", 4);
        Store32(block + 20, width);
        Store32(block + 24, height);
        Store32(block + 28, 1);
        Store32(block + 32, kArgb);
        for (uint32_t i = 0; i < texels; ++i) Store8(block + 16 + xg::kMctHeaderSize + i, static_cast<uint8_t>(i));
        return {block, 16 + payload};
    }

    uint32_t Load(GuestAddress object, std::pair<GuestAddress, uint32_t> block, const char* name, uint8_t noShare = 0) {
        return LoadTextureFromImage(object, block.first, PlaceString(name), noShare, block.second);
    }
    GuestPtr<TextureResource> ResourceOf(GuestAddress object) {
        return GuestPtr<TextureResource>(Object(object)->resource);
    }
};

TEST_F(TextureLoadTest, NameKeys) {
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"game:\\data\\stage\\Stage01_Floor.xpr", "stage01_floor..."},
        {"Noextension", "noextension....."},
        {"a/b/ABCDEFGHIJKLMNOPQRST.dds", "fghijklmnopqrst."},
        {"x/y/Tex.Name.dds", "tex.name........"},
        {"a\\b/c.d", "c..............."},
        {"folder.v2\\Plain", "plain..........."},  // the only '.' is in a folder
        {"", "................"},
    };
    GuestAddress key = Alloc(16);
    for (const auto& c : cases) {
        std::memset(HostPtr(key), 0xAA, 16);
        MakeTextureNameKey(key, PlaceString(c.path));
        EXPECT_EQ(KeyText(key), c.key) << c.path;
    }
}

TEST_F(TextureLoadTest, BlockForms) {
    const struct {
        uint8_t b[3];
        ImageBlockForm form;
    } cases[] = {
        {{'M', 0, 0}, ImageBlockForm::Mct},     {{'X', 'C', 'T'}, ImageBlockForm::Mct},
        {{0, 0, 'T'}, ImageBlockForm::Mct},     {{'X', 'T', 'X'}, ImageBlockForm::Xtx},
        {{'Q', 'T', 'Q'}, ImageBlockForm::Xtx}, {{'A', 'B', 'C'}, ImageBlockForm::Header},
    };
    GuestAddress block = Alloc(4);
    for (const auto& c : cases) {
        for (uint32_t i = 0; i < 3; ++i) Store8(block + i, c.b[i]);
        EXPECT_EQ(ImageBlockFormOf(block), c.form) << c.b[0] << c.b[1] << c.b[2];
    }
}

TEST_F(TextureLoadTest, HeaderBlockLoadDescribesTheResourceAndCopiesTheTexels) {
    GuestAddress object = NewObject();
    auto block = HeaderBlock(64, 32, 3, kDxt1, 5);
    ASSERT_EQ(Load(object, block, "data\\Rock.dds"), 1u);
    auto r = ResourceOf(object);
    EXPECT_EQ(Object(object)->valid, 1);
    EXPECT_EQ(Object(object)->minFilter, 6u);
    EXPECT_EQ(r->refCount, 1u);
    EXPECT_EQ(r->kind, 1u);
    EXPECT_EQ(r->width, 64);
    EXPECT_EQ(r->height, 32);
    EXPECT_EQ(r->depth, 1);
    EXPECT_EQ(r->levelField, 4u);
    EXPECT_EQ(r->formatCode, 6u);
    EXPECT_EQ(r->bytesPerTexel, 0);  // four bits a texel
    EXPECT_EQ(r->memoryAttributes, 0xBC000000u);
    EXPECT_EQ(KeyText(r.Address() + offsetof(TextureResource, nameKey)), "rock............");
    EXPECT_EQ(IsTextureResourceRegistered(manager(), r), 1u);
    uint32_t size = block.second - d3d::kTextureHeaderSize;
    EXPECT_EQ(std::memcmp(HostPtr(r->memory), HostPtr(block.first + d3d::kTextureHeaderSize), size), 0);
}

TEST_F(TextureLoadTest, XtxAndMctBlocks) {
    GuestAddress x = NewObject();
    auto inner = HeaderBlock(16, 16, 1, kArgb);
    GuestAddress xtx = Alloc(16 + inner.second);
    Store8(xtx, 'X');
    Store8(xtx + 1, 'T');
    Store8(xtx + 2, 'X');
    std::memcpy(HostPtr(xtx + 16), HostPtr(inner.first), inner.second);
    ASSERT_EQ(Load(x, {xtx, 16 + inner.second}, "x"), 1u);
    EXPECT_EQ(ResourceOf(x)->width, 16);
    EXPECT_EQ(ResourceOf(x)->bytesPerTexel, 4);

    GuestAddress m = NewObject();
    auto mct = MctBlock(8, 4);
    ASSERT_EQ(Load(m, mct, "m"), 1u);
    auto r = ResourceOf(m);
    EXPECT_EQ(r->width, 8);
    EXPECT_EQ(r->height, 4);
    EXPECT_EQ(r->levelField, 2u);
    EXPECT_EQ(Load8(r->memory + 5), 5);
}

// The fixture game's image blocks of one texture, in the header form and in
// the compressed form its body texture uses, load to the same texture.
TEST_F(TextureLoadTest, TheFixturesTwoImageFormsLoadTheSameTexture) {
    const fixture::Bytes forms[2] = {fixture::TextureImage(4, 4, 0xFFC08060),
                                     fixture::MctTextureImage(4, 4, 0xFFC08060)};
    GuestPtr<TextureResource> loaded[2];
    for (uint32_t i = 0; i < 2; ++i) {
        const GuestAddress block = PlaceBytes(forms[i].data(), static_cast<uint32_t>(forms[i].size()));
        GuestAddress object = NewObject();
        ASSERT_EQ(Load(object, {block, static_cast<uint32_t>(forms[i].size())}, i == 0 ? "plain" : "packed"), 1u) << i;
        loaded[i] = ResourceOf(object);
    }
    EXPECT_EQ(ImageBlockFormOf(PlaceBytes(forms[1].data(), 4)), ImageBlockForm::Mct);
    EXPECT_EQ(loaded[1]->width, 4);
    EXPECT_EQ(loaded[1]->height, 4);
    EXPECT_EQ(loaded[1]->kind, loaded[0]->kind);
    EXPECT_EQ(loaded[1]->formatCode, loaded[0]->formatCode);
    EXPECT_EQ(loaded[1]->rowPitch, loaded[0]->rowPitch);
    const uint32_t size = static_cast<uint32_t>(forms[0].size()) - d3d::kTextureHeaderSize;
    EXPECT_EQ(std::memcmp(HostPtr(loaded[1]->memory), HostPtr(loaded[0]->memory), size), 0);
    EXPECT_EQ(Load32(loaded[1]->memory), 0xFFC08060u);
}

TEST_F(TextureLoadTest, SharingByNameAndItsExceptions) {
    GuestAddress a = NewObject(), b = NewObject(), c = NewObject();
    ASSERT_EQ(Load(a, HeaderBlock(8, 8, 1, kArgb), "tex/Shared.dds"), 1u);
    ASSERT_EQ(Load(b, HeaderBlock(8, 8, 1, kArgb), "other/SHARED.png"), 1u);
    EXPECT_EQ(Object(a)->resource, Object(b)->resource);
    EXPECT_EQ(ResourceOf(a)->refCount, 2u);
    EXPECT_EQ(mgr()->resources.count, 1u);
    // No-share makes a second resource under the same key.
    ASSERT_EQ(Load(c, HeaderBlock(8, 8, 1, kArgb), "Shared", 1), 1u);
    EXPECT_NE(Object(c)->resource, Object(a)->resource);
    EXPECT_EQ(mgr()->resources.count, 2u);
    // So does the manager's no-sharing byte.
    mgr()->noSharing = 1;
    GuestAddress d = NewObject();
    ASSERT_EQ(Load(d, HeaderBlock(8, 8, 1, kArgb), "Shared"), 1u);
    EXPECT_EQ(mgr()->resources.count, 3u);
}

// The console trusts the sizes inside the block; here a block that is
// shorter than they say is refused and leaves nothing behind.
TEST_F(TextureLoadTest, BlocksShorterThanTheirOwnSizesAreRefused) {
    struct Case {
        const char* what;
        std::pair<GuestAddress, uint32_t> block;
    };
    auto mct = MctBlock(8, 8);
    auto header = HeaderBlock(32, 32, 2, kArgb);
    std::vector<Case> cases = {
        {"header texels one byte short", HeaderBlock(32, 32, 2, kArgb, 1, 1)},
        {"header cut inside the header", {header.first, 40}},
        {"mct payload past the block", {mct.first, mct.second - 1}},
        {"mct payload size larger than the block", {MctBlock(8, 8).first, 12}},
        {"two bytes", {header.first, 2}},
    };
    uint32_t liveBefore = crt::GetHeapStats().blocksInUse;
    for (const Case& c : cases) {
        GuestAddress object = NewObject();
        EXPECT_EQ(Load(object, c.block, c.what), 0u) << c.what;
        EXPECT_EQ(Object(object)->resource, 0u) << c.what;
        EXPECT_EQ(Object(object)->valid, 0) << c.what;
    }
    EXPECT_EQ(mgr()->resources.count, 0u);
    FlushHeaderReleases(manager());
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, liveBefore);
}

TEST_F(TextureLoadTest, ReloadAndAttachGiveTheOldReferenceBack) {
    GuestAddress object = NewObject();
    ASSERT_EQ(Load(object, HeaderBlock(8, 8, 1, kArgb), "first"), 1u);
    auto first = ResourceOf(object);
    ASSERT_EQ(Load(object, HeaderBlock(4, 4, 1, kArgb), "second"), 1u);
    EXPECT_EQ(FindTextureResource(manager(), Key("first")), 0u);  // its only reference went
    auto second = ResourceOf(object);
    EXPECT_NE(second.Address(), first.Address());
    EXPECT_EQ(second->refCount, 1u);

    // Attach to a third, shared with another object.
    GuestAddress other = NewObject();
    ASSERT_EQ(Load(other, HeaderBlock(2, 2, 1, kArgb), "third"), 1u);
    GuestAddress key = Key("third");
    ASSERT_EQ(AttachTextureByName(object, Load64(key), Load64(key + 8)), 1u);
    EXPECT_EQ(ResourceOf(object)->refCount, 2u);
    EXPECT_EQ(Object(object)->minFilter, 3u);
    EXPECT_EQ(FindTextureResource(manager(), Key("second")), 0u);
}

TEST_F(TextureLoadTest, AttachWithoutAMatchOrWithSharingOff) {
    GuestAddress object = NewObject();
    auto held = NewResource("held");
    Hold(object, held);
    GuestAddress key = Key("missing");
    EXPECT_EQ(AttachTextureByName(object, Load64(key), Load64(key + 8)), 0u);
    EXPECT_EQ(Object(object)->resource, 0u);
    EXPECT_EQ(held->refCount, 1u);

    mgr()->noSharing = 1;
    Object(object)->resource = held.Address();
    GuestAddress heldKey = Key("held");
    EXPECT_EQ(AttachTextureByName(object, Load64(heldKey), Load64(heldKey + 8)), 0u);
    EXPECT_EQ(Object(object)->resource, held.Address());
}

TEST_F(TextureLoadTest, CreateTextureKinds) {
    struct Case {
        uint32_t kind, code, width, height, depth;
        bool created;
        uint32_t headerType, format;
    };
    for (Case c : {Case{1, 3, 640, 360, 1, true, d3d::kResourceTexture, kArgb},
                   Case{2, 2, 16, 16, 32, true, d3d::kResourceVolume, kArgb & ~0x100u},  // bit 8 cleared
                   Case{3, 3, 64, 64, 1, true, d3d::kResourceCube, kArgb}, Case{1, 9, 8, 8, 1, false, 0, 0},
                   Case{0, 3, 8, 8, 1, false, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " code " << c.code);
        GuestAddress object = NewObject();
        CreateTexture(object, c.kind, c.width | 0x10000u, c.height, c.code, c.depth);
        auto r = ResourceOf(object);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->refCount, 1u);
        EXPECT_EQ(IsTextureResourceRegistered(manager(), r), 1u);
        // The console marks the object valid even when nothing was created.
        EXPECT_EQ(Object(object)->valid, c.created ? 1 : 0);
        if (!c.created) {
            EXPECT_EQ(r->memory, 0u);
            continue;
        }
        EXPECT_EQ(Load32(r->header + d3d::kHeaderType), c.headerType);
        EXPECT_EQ(Load32(r->header + d3d::kTextureFormat), c.format);
        EXPECT_EQ(r->width, c.width);
        EXPECT_EQ(r->height, c.height);
        EXPECT_EQ(r->depth, c.depth);
        EXPECT_EQ(r->kind, c.kind);
        EXPECT_EQ(r->formatCode, c.code);
        EXPECT_EQ(r->levelField, 1u);
        EXPECT_EQ(r->bytesPerTexel, 4);
        EXPECT_EQ(r->rowPitch, (c.width * 4 + 31) & ~31u);
    }
}

TEST_F(TextureLoadTest, FailedCreationOfAGoodFormatKeepsTheHeaderForRelease) {
    GuestAddress object = NewObject();
    xmem::FailNextAlloc();
    CreateTexture(object, 1, 8, 8, 3, 1);
    EXPECT_EQ(Object(object)->valid, 0);
    auto r = ResourceOf(object);
    EXPECT_NE(r->header, 0u);
    EXPECT_EQ(r->memory, 0u);
    // Refilling the resource queues the old header once.
    ASSERT_EQ(CreateTextureResource(r, 1, 8, 8, 3, 1), 1u);
    EXPECT_EQ(PendingCount(), 1u);
}

TEST_F(TextureLoadTest, PixelWritesAreRefusedWhileTheTextureIsInUse) {
    GuestAddress object = NewObject();
    CreateTexture(object, 1, 4, 4, 3, 1);
    auto r = ResourceOf(object);
    GuestAddress texels = Alloc(16);
    for (uint32_t i = 0; i < 16; ++i) Store8(texels + i, static_cast<uint8_t>(0x80 + i));

    d3d::D3DSetTexture(d3d::Device(), 2, r->header);
    EXPECT_EQ(UpdateTexturePixels(object, texels, 1, 1, 2, 2), 0u);
    d3d::D3DSetTexture(d3d::Device(), 2, 0);
    Store32(r->header + d3d::kHeaderFence, 1);
    EXPECT_EQ(UpdateTexturePixels(object, texels, 1, 1, 2, 2), 0u);
    Store32(r->header + d3d::kHeaderFence, 0);
    EXPECT_EQ(UpdateTexturePixels(object, texels, 3, 3, 2, 2), 0u);  // leaves the texture
    EXPECT_EQ(UpdateTexturePixels(NewObject(), texels, 0, 0, 1, 1), 0u);

    ASSERT_EQ(UpdateTexturePixels(object, texels, 1, 1, 2, 2), 1u);
    uint32_t pitch = r->rowPitch;
    EXPECT_EQ(Load32(r->memory + pitch + 4), 0x80818283u);
    EXPECT_EQ(Load32(r->memory + pitch + 8), 0x84858687u);
    EXPECT_EQ(Load32(r->memory + 2 * pitch + 4), 0x88898A8Bu);
    EXPECT_EQ(Load32(r->memory), 0u);
}

TEST_F(TextureLoadTest, VolumePixelWritesFillEverySlice) {
    GuestAddress object = NewObject();
    CreateTexture(object, 2, 2, 2, 2, 3);
    auto r = ResourceOf(object);
    GuestAddress texels = Alloc(2 * 2 * 3 * 4);
    for (uint32_t i = 0; i < 12; ++i) Store32(texels + 4 * i, 100 + i);
    ASSERT_EQ(UpdateTexturePixels(object, texels, 0, 0, 2, 2), 1u);
    for (uint32_t slice = 0; slice < 3; ++slice)
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(Load32(r->memory + slice * r->slicePitch + (i / 2) * r->rowPitch + 4 * (i % 2)),
                      100 + slice * 4 + i);
}

}  // namespace
}  // namespace game::render
