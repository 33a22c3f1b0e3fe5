// The graphics device on the fixture game: the image's class tables of the
// texture objects, the render targets and the texture resources name the
// device layer's routines, and its format table the device format of each
// texture format code the game creates; with them the game's own start-up
// makes its render targets and textures, its first frame the frame copies and
// the two front buffers, and every frame after is resolved into a front
// buffer and presented.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "game/records/image_constants.h"
#include "game/render/device/device_frame.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/render_target.h"
#include "game/render/device/textures.h"
#include "game/render/frame_globals.h"
#include "game/render/materials/texture_sets.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/road_run.h"
#include "standins/graphics/d3d.h"
#include "support/child_run.h"
#include "tests/determinism/image_file.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/device_files.h"

namespace fixture_device_testing {

namespace render = game::render;
using guest::GuestAddress;
using road_kit::FixtureImage;

// Each class table's slots name the routines registered for their roles:
// the texture objects' and the render targets' (which share the sampler
// settings and the texture creation, and give back their surfaces with their
// resource), the texture resources' and their list nodes' destructors.
TEST(FixtureDeviceData, TheClassTablesNameTheDeviceLayersRoutines) {
    const fixture_image::ImageFile& image = FixtureImage();
    const struct {
        const char* what;
        GuestAddress table;
        std::vector<GuestAddress> slots;
    } classes[] = {
        {"texture object",
         game::image::kTextureObjectClass,
         {GUEST_ADDRESS_OF(render::BindTexture), GUEST_ADDRESS_OF(render::DeleteTextureObject),
          GUEST_ADDRESS_OF(render::CreateTexture), GUEST_ADDRESS_OF(render::TextureDestructBase),
          GUEST_ADDRESS_OF(render::TouchTexture), GUEST_ADDRESS_OF(render::EmptyTextureHook)}},
        {"render target",
         game::image::kRenderTargetClass,
         {GUEST_ADDRESS_OF(render::BindTexture), GUEST_ADDRESS_OF(render::DeleteRenderTarget),
          GUEST_ADDRESS_OF(render::CreateTexture), GUEST_ADDRESS_OF(render::ReleaseRenderTargetSurfaces),
          GUEST_ADDRESS_OF(render::TouchTexture)}},
        {"texture resource", game::image::kTextureResourceClass, {GUEST_ADDRESS_OF(render::TextureResourceDelete)}},
        {"list node", render::kListNodeClassAddress, {GUEST_ADDRESS_OF(render::ListNodeDelete)}},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.what);
        for (size_t k = 0; k < c.slots.size(); ++k) {
            EXPECT_NE(c.slots[k], 0u) << "slot " << k << " names a registered routine";
            EXPECT_EQ(image.Word(c.table + 4 * static_cast<uint32_t>(k)), c.slots[k]) << "slot " << k;
        }
    }
}

// The format table names a device format for every code the game creates
// (the colour and depth codes, the frame copies', the front buffers', the
// shadows' volume and the capture's) and refuses the others.
TEST(FixtureDeviceData, TheFormatTableNamesEveryCodeTheGameCreates) {
    const fixture_image::ImageFile& image = FixtureImage();
    const auto word = [&image](uint32_t code) { return image.Word(game::image::kFormatCodeTable + 4 * code); };
    for (uint32_t code :
         {2u, 3u, 4u, render::kFormatCodeDepth, render::kColourCopyFormatCode, render::kFrontBufferFormatCode})
        EXPECT_NE(word(code), fixture::kFormatCannotBeCreated) << "code " << code;
    EXPECT_EQ(word(render::kFormatCodeDepth), 0x1A220197u) << "depth and stencil, as the present parameters' own";
    // The device layer's map of format words back to codes gives the same
    // codes for the words the table names for 3 and 5.
    EXPECT_EQ(render::MapTextureFormat(word(3)), 3u);
    EXPECT_EQ(render::MapTextureFormat(word(render::kFormatCodeDepth)), render::kFormatCodeDepth);
    for (uint32_t code : {0u, 1u, 9u, 11u, 16u, 21u}) EXPECT_EQ(word(code), fixture::kFormatCannotBeCreated) << code;
}

// What the device holds after the game's own start-up and its first frames.
struct TextureSeen {
    bool made = false, valid = false;
    uint32_t width = 0, height = 0, formatCode = 0;
};
struct DeviceSeen {
    bool ran = false;
    uint32_t frames = 0;
    uint64_t presented = 0, refused = 0;
    TextureSeen frontBuffers[2];
    TextureSeen colourCopy, depthCopy, mainTarget, mainTargetDepthCopy;
    uint8_t frontBufferIndex = 0xFF;
};

TextureSeen SeeTexture(GuestAddress object) {
    TextureSeen seen;
    if (object == 0) return seen;
    seen.made = true;
    const guest::GuestPtr<render::TextureObject> o(object);
    seen.valid = o->valid != 0;
    if (const GuestAddress resource = o->resource) {
        const guest::GuestPtr<render::TextureResource> r(resource);
        seen.width = r->width;
        seen.height = r->height;
        seen.formatCode = r->formatCode;
    }
    return seen;
}

constexpr uint32_t kFrames = 120;

DeviceSeen RunTheGame() {
    DeviceSeen s;
    matchrun::RunOptions run;
    run.seed = 3;
    run.road = true;
    run.frames = kFrames;
    const uint64_t presented = d3d::PresentedSwaps(), refused = d3d::RefusedSwaps();
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    s.ran = road.ran && road.failure.empty();
    s.frames = static_cast<uint32_t>(road.hashes.size());
    s.presented = d3d::PresentedSwaps() - presented;
    s.refused = d3d::RefusedSwaps() - refused;
    const guest::GuestPtr<render::RenderGlobals> globals = render::RenderGlobalsBlock();
    if (const GuestAddress w = globals->device) {
        const guest::GuestPtr<render::RenderDeviceWrapper> wrapper(w);
        for (int i = 0; i < 2; ++i) s.frontBuffers[i] = SeeTexture(wrapper->frontBuffers[i]);
        s.colourCopy = SeeTexture(wrapper->frameColourCopy);
        s.depthCopy = SeeTexture(wrapper->frameDepthCopy);
        s.frontBufferIndex = wrapper->frontBufferIndex;
    }
    if (const GuestAddress target = globals->mainTarget) {
        s.mainTarget = SeeTexture(target);
        s.mainTargetDepthCopy = SeeTexture(guest::GuestPtr<render::RenderTargetObject>(target)->depthCopy);
    }
    return s;
}

const DeviceSeen& Seen() {
    static const DeviceSeen seen = guest::testing::RunInChildProcess<DeviceSeen>(RunTheGame);
    return seen;
}

void ExpectFrameSized(const TextureSeen& t, uint32_t formatCode, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(t.made);
    EXPECT_TRUE(t.valid);
    EXPECT_EQ(t.width, render::kBackBufferWidth);
    EXPECT_EQ(t.height, render::kBackBufferHeight);
    EXPECT_EQ(t.formatCode, formatCode);
}

// The start-up's main target with its depth copy, the first frame's frame
// copies and the two front buffers: valid textures of the frame's size in
// their format codes.
TEST(FixtureDevice, TheGameMakesItsTargetsFrameCopiesAndFrontBuffers) {
    const DeviceSeen& s = Seen();
    ASSERT_TRUE(s.ran);
    ExpectFrameSized(s.mainTarget, render::kColourCopyFormatCode, "the main target");
    ExpectFrameSized(s.mainTargetDepthCopy, render::kFormatCodeDepth, "the main target's depth copy");
    ExpectFrameSized(s.colourCopy, render::kColourCopyFormatCode, "the frame's colour copy");
    ExpectFrameSized(s.depthCopy, render::kFormatCodeDepth, "the frame's depth copy");
    ExpectFrameSized(s.frontBuffers[0], render::kFrontBufferFormatCode, "front buffer 0");
    ExpectFrameSized(s.frontBuffers[1], render::kFrontBufferFormatCode, "front buffer 1");
}

// Every frame of the run is presented, none refused, and the front buffers
// take turns: the run stops within its last swap, before that swap turns to
// the other buffer, so after an even number of frames the second is current.
TEST(FixtureDevice, EveryFrameIsPresentedFromTheFrontBuffersInTurn) {
    const DeviceSeen& s = Seen();
    ASSERT_TRUE(s.ran);
    EXPECT_EQ(s.frames, kFrames);
    EXPECT_EQ(s.presented, kFrames);
    EXPECT_EQ(s.refused, 0u);
    EXPECT_EQ(s.frontBufferIndex, (kFrames - 1) % 2);
}

}  // namespace fixture_device_testing
