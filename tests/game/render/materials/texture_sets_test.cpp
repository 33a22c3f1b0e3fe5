// Texture sets over the real texture objects and resources.
#include "game/render/materials/texture_sets.h"
#include "game/records/image_constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../render/model/par_builder.h"
#include "../../render/device/texture_fixture.h"
#include "standins/crt/heap.h"
#include "support/log_capture.h"

namespace game::render {
namespace {

using render::FindTextureResource;
using render::TextureObject;
using render::TextureResource;
using render::device_testing::BuildParFile;
using render::device_testing::ParEntry;

// A 2D header block of 8 x 8 texels, byte i of the texels `seed + i`.
std::vector<uint8_t> ImageBlock(uint8_t seed) {
    std::vector<uint8_t> b(d3d::kTextureHeaderSize + 8 * 32, 0);
    auto put = [&](uint32_t at, uint32_t v) {
        b[at] = uint8_t(v >> 24), b[at + 1] = uint8_t(v >> 16), b[at + 2] = uint8_t(v >> 8), b[at + 3] = uint8_t(v);
    };
    put(d3d::kHeaderType, d3d::kResourceTexture);
    put(d3d::kTextureFormat, 0x18280186);
    put(d3d::kTextureWidth, 8);
    put(d3d::kTextureHeight, 8);
    put(d3d::kTextureDepth, 1);
    put(d3d::kTextureLevels, 1);
    put(d3d::kTexturePitch, 32);
    put(d3d::kTextureBlockBytes, 4);
    for (uint32_t i = d3d::kTextureHeaderSize; i < b.size(); ++i) b[i] = static_cast<uint8_t>(seed + i);
    return b;
}

class TextureSetTest : public render::device_testing::TextureTest {
protected:
    TextureSetTest() {
        Store32(image::kTextureObjectClass + 4 * render::kTextureSlotDelete, GUEST_ADDRESS_OF(DeleteTextureObject));
        std::memcpy(HostPtr(image::kDefaultTextureDescriptor), "default", 8);
    }
    GuestPtr<TextureSetHolder> Load(const std::vector<uint8_t>& bytes) {
        return LoadTextureSet(PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size())),
                              static_cast<uint32_t>(bytes.size()));
    }
    static GuestPtr<TextureResource> ResourceOf(GuestAddress object) {
        return GuestPtr<TextureResource>(GuestPtr<TextureObject>(object)->resource);
    }
};

TEST_F(TextureSetTest, OneEntryGivesASingleObjectAndSeveralAnArray) {
    auto one = Load(BuildParFile({{"tex\\Logo.dds", 0, ImageBlock(1)}}));
    EXPECT_EQ(one->count, 1u);
    EXPECT_EQ(one->borrowed, 0);
    GuestAddress single = one->textures;
    EXPECT_EQ(Object(single)->valid, 1);
    EXPECT_EQ(FindTextureResource(manager(), Key("logo")), Object(single)->resource);

    auto three = Load(BuildParFile({{"a", 0, ImageBlock(1)}, {"b", 0, ImageBlock(2)}, {"c", 0, ImageBlock(3)}}));
    EXPECT_EQ(three->count, 3u);
    GuestAddress first = three->textures;
    EXPECT_EQ(Load32(first - kTextureArrayPrefix), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        GuestAddress element = first + i * render::kTextureObjectSize;
        EXPECT_EQ(Object(element)->valid, 1) << i;
        EXPECT_EQ(Load8(ResourceOf(element)->memory), static_cast<uint8_t>(i + 1 + d3d::kTextureHeaderSize)) << i;
    }
}

TEST_F(TextureSetTest, EmptyAndRefusedFilesGiveOneObjectWithoutAnImage) {
    auto empty = Load(BuildParFile({}));
    EXPECT_EQ(empty->count, 0u);
    ASSERT_NE(empty->textures, 0u);
    EXPECT_EQ(Object(empty->textures)->valid, 0);
    // A count the file cannot hold (the console asks for 0xFFFFFFFF bytes
    // and stops) is refused by the file reader: no entries.
    auto huge = Load(BuildParFile({{"a", 0, ImageBlock(1)}}, 29826162));
    EXPECT_EQ(huge->count, 0u);
    EXPECT_EQ(Object(huge->textures)->valid, 0);
}

TEST_F(TextureSetTest, ASetWhoseObjectsTheHeapCannotHoldLoadsEmpty) {
    // Three images in a heap held to a few hundred free bytes: the three
    // objects (432 bytes and the array's count) are not asked for.
    const std::vector<uint8_t> file =
        BuildParFile({{"a", 0, ImageBlock(1)}, {"b", 0, ImageBlock(2)}, {"c", 0, ImageBlock(3)}});
    const GuestAddress at = PlaceBytes(file.data(), static_cast<uint32_t>(file.size()));
    guest::testing::LogCapture io("io");
    crt::SetHeapLimitForTesting(crt::GetHeapStats().top + 400);
    GuestPtr<TextureSetHolder> set;
    EXPECT_NO_THROW(set = LoadTextureSet(at, static_cast<uint32_t>(file.size())));
    crt::SetHeapLimitForTesting(0);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->count, 0u);
    ASSERT_NE(set->textures, 0u);
    EXPECT_EQ(Object(set->textures)->valid, 0);
    EXPECT_EQ(io.CategoryLines().size(), 1u);
}

TEST_F(TextureSetTest, RawImageDataIsNeverShared) {
    std::vector<uint8_t> image = ImageBlock(7);
    auto a = Load(image);
    auto b = Load(image);
    EXPECT_EQ(a->count, 1u);
    EXPECT_EQ(Object(a->textures)->valid, 1);
    EXPECT_NE(Object(a->textures)->resource, Object(b->textures)->resource);
    EXPECT_EQ(mgr()->resources.count, 2u);
}

TEST_F(TextureSetTest, AnEntryCutByTheFilesEndIsRefused) {
    std::vector<uint8_t> file = BuildParFile({{"a", 0, ImageBlock(1)}, {"b", 0, ImageBlock(2)}});
    file.resize(file.size() - 16);  // the last image loses 4 bytes of texels
    auto set = Load(file);
    ASSERT_EQ(set->count, 2u);
    EXPECT_EQ(Object(set->textures)->valid, 1);
    EXPECT_EQ(Object(set->textures + render::kTextureObjectSize)->valid, 0);
}

TEST_F(TextureSetTest, AnImageWhoseNameDoesNotEndInsideTheFileIsLeftOut) {
    for (uint32_t images : {1u, 2u}) {
        std::vector<ParEntry> entries;
        for (uint32_t i = 0; i < images; ++i) entries.push_back({"a", 0, ImageBlock(uint8_t(i + 1))});
        std::vector<uint8_t> file = BuildParFile(entries);
        // The last image's name element and every byte after it hold no NUL: its name runs to the file's end.
        const size_t lastName = 16 + 16 + 32 * (images - 1);
        std::fill(file.begin() + static_cast<std::ptrdiff_t>(lastName), file.end(), uint8_t{'A'});
        guest::testing::LogCapture log("io");
        auto set = Load(file);
        ASSERT_EQ(set->count, images);
        const GuestAddress first = set->textures;
        const GuestAddress last = images == 1 ? first : first + render::kTextureObjectSize;
        EXPECT_EQ(Object(last)->valid, 0) << images;
        EXPECT_EQ(Object(last)->resource, 0u) << images;
        const auto lines = log.CategoryLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& l) {
            return l.text.find("does not end inside it") != std::string::npos;
        })) << images;
    }
}

TEST_F(TextureSetTest, ReleaseDestroysArraysLastFirstAndLeavesBorrowedHolders) {
    auto set = Load(BuildParFile({{"a", 0, ImageBlock(1)}, {"b", 0, ImageBlock(2)}, {"c", 0, ImageBlock(3)}}));
    GuestAddress first = set->textures;
    std::vector<GuestAddress> headers;
    for (uint32_t i = 0; i < 3; ++i) headers.push_back(ResourceOf(first + i * render::kTextureObjectSize)->header);

    set->borrowed = 1;
    ReleaseTextureSet(set);
    EXPECT_EQ(set->textures, first);
    EXPECT_EQ(mgr()->resources.count, 3u);

    set->borrowed = 0;
    uint32_t live = crt::GetHeapStats().blocksInUse;
    ReleaseTextureSet(set);
    EXPECT_EQ(set->textures, 0u);
    EXPECT_EQ(set->count, 3u);
    EXPECT_EQ(mgr()->resources.count, 0u);
    // Headers wait for release in destruction order: the last element first.
    std::vector<GuestAddress> pending;
    GuestAddress sentinel = manager() + offsetof(render::TextureResourceManager, sentinel);
    for (GuestAddress at = mgr()->pendingHead; at != sentinel; at = Load32(at + 8)) pending.push_back(Load32(at));
    EXPECT_EQ(pending, (std::vector<GuestAddress>{headers[2], headers[1], headers[0]}));
    // Three resources with their texel memory, and the array block.
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, live - 7);
    ReleaseTextureSet(set);  // twice is harmless
    EXPECT_EQ(set->textures, 0u);
}

TEST_F(TextureSetTest, AnArrayWithoutCountIsFreedWithoutDestructors) {
    auto set = Load(BuildParFile({{"a", 0, ImageBlock(1)}, {"b", 0, ImageBlock(2)}}));
    GuestAddress first = set->textures;
    Store32(first - kTextureArrayPrefix, 0);
    ReleaseTextureSet(set);
    EXPECT_EQ(set->textures, 0u);
    EXPECT_EQ(mgr()->resources.count, 2u);  // nothing was destroyed
}

TEST_F(TextureSetTest, DeleteAnswersTheBlockItFrees) {
    GuestAddress single = platform::OperatorNew(render::kTextureObjectSize);
    render::TextureConstruct(single);
    EXPECT_EQ(DeleteTextureObject(single, 1), single);
    GuestAddress block = Alloc(kTextureArrayPrefix + 2 * render::kTextureObjectSize);
    Store32(block, 2);
    EXPECT_EQ(DeleteTextureObject(block + kTextureArrayPrefix, 2), block);  // not freed: flag bit 0 clear
    EXPECT_EQ(Load32(block + kTextureArrayPrefix), image::kTextureObjectClass);
}

}  // namespace
}  // namespace game::render
