// The fixture game's HUD texture set, read through the texture set loader:
// every texture a HUD piece names is there, each under a name of its own and
// of the size the fixture gives it.
#include <gtest/gtest.h>

#include <set>

#include "../../render/device/texture_fixture.h"
#include "game/framework/offset_table.h"
#include "game/records/image_constants.h"
#include "game/render/materials/texture_sets.h"
#include "tools/fixture_game/fight_files.h"

namespace game::render {
namespace {

class FixtureHudTexturesTest : public render::device_testing::TextureTest {
protected:
    FixtureHudTexturesTest() {
        Store32(image::kTextureObjectClass + 4 * render::kTextureSlotDelete, GUEST_ADDRESS_OF(DeleteTextureObject));
        std::memcpy(HostPtr(image::kDefaultTextureDescriptor), "default", 8);
    }
};

TEST_F(FixtureHudTexturesTest, TheResidentFilesHudSetHoldsEveryTextureAtItsSize) {
    const fixture::Bytes file = fixture::ResidentDataFile();
    const GuestAddress block = PlaceBytes(file.data(), static_cast<uint32_t>(file.size()));
    framework::OffsetTableEntry entry;
    ASSERT_EQ(framework::LocateOffsetTableEntry(block, static_cast<uint32_t>(file.size()), 1, entry),
              framework::OffsetTableStatus::kOk);
    GuestPtr<TextureSetHolder> set = LoadTextureSet(entry.address, entry.size);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->count, fixture::kHudTextureCount);
    GuestPtr<be<uint32_t>> width(Alloc(4)), height(Alloc(4));
    for (uint32_t n : {0u, 2u, 4u, 8u, 9u, 11u, 114u, 115u}) {
        const fixture::HudTexture t = fixture::HudTextureOf(n);
        const GuestAddress object = set->textures + n * kTextureObjectSize;
        EXPECT_EQ(Object(object)->valid, 1) << n;
        GetTextureSize(width, height, set.Address(), n);
        EXPECT_EQ(static_cast<uint32_t>(*width), t.width) << t.role;
        EXPECT_EQ(static_cast<uint32_t>(*height), t.height) << t.role;
    }
    // No two textures share a resource: their names differ.
    std::set<uint32_t> resources;
    for (uint32_t n = 0; n < fixture::kHudTextureCount; ++n)
        resources.insert(Object(set->textures + n * kTextureObjectSize)->resource);
    EXPECT_EQ(resources.size(), fixture::kHudTextureCount);
    // The front end's sprite, the practice marker and the information panel's icons (the entry the selection
    // screen's icon backdrop and panel draw from) load as single textures.
    for (int32_t e : {0, 6, static_cast<int32_t>(fixture::kResidentIconEntry)}) {
        ASSERT_EQ(framework::LocateOffsetTableEntry(block, static_cast<uint32_t>(file.size()), e, entry),
                  framework::OffsetTableStatus::kOk);
        GuestPtr<TextureSetHolder> one = LoadTextureSet(entry.address, entry.size);
        EXPECT_EQ(one->count, 1u) << e;
        EXPECT_EQ(Object(one->textures)->valid, 1) << e;
    }
}

}  // namespace
}  // namespace game::render
