// The graphics device's classes in the fixture game: the class tables of the
// texture objects, the render targets, the texture resources and their list
// nodes, and the table of the device format word of each texture format
// code, so that the render start-up makes its render targets and textures,
// the first frame its frame copies and the two front buffers, and each frame
// is resolved into a front buffer and presented.
#include "tools/fixture_game/device_files.h"

#include <string>

#include "game/records/image_constants.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

void PutClass(FixtureGame& game, uint32_t table, const DeviceClassSlot* slots, size_t count) {
    for (size_t k = 0; k < count; ++k) game.Put32(table + 4 * static_cast<uint32_t>(k), slots[k].routine);
}

std::string SlotNames(const DeviceClassSlot* slots, size_t count) {
    std::string names;
    for (size_t k = 0; k < count; ++k) names += (k == 0 ? "" : ", ") + std::to_string(k) + " " + slots[k].role;
    return names;
}

}  // namespace

const std::vector<DeviceClassSlot>& TextureObjectClassSlots() {
    static const std::vector<DeviceClassSlot> slots = {
        {0x8229D6D8, "the sampler settings applied"},
        {0x820E23C8, "the deleting destructor"},
        {0x8229F0A0, "a new texture of a kind, size and format"},
        {0x8229D680, "the resource given back"},
        {0x8229E968, "the sampling upgrade, which changes nothing"},
        {0x8229E984, "an empty hook"},
    };
    return slots;
}

const std::vector<DeviceClassSlot>& RenderTargetClassSlots() {
    static const std::vector<DeviceClassSlot> slots = {
        {0x8229D6D8, "the sampler settings applied"},
        {0x822A3908, "the deleting destructor"},
        {0x8229F0A0, "a new texture of a kind, size and format"},
        {PlaceholderAddress("game::render::ReleaseRenderTargetSurfaces"), "the resource and the surfaces given back"},
        {0x8229E968, "the sampling upgrade, which changes nothing"},
    };
    return slots;
}

const std::vector<DeviceClassSlot>& TextureResourceClassSlots() {
    static const std::vector<DeviceClassSlot> slots = {
        {PlaceholderAddress("game::render::TextureResourceDelete"), "the deleting destructor"},
    };
    return slots;
}

const std::vector<DeviceClassSlot>& ListNodeClassSlots() {
    static const std::vector<DeviceClassSlot> slots = {
        {PlaceholderAddress("game::render::ListNodeDelete"), "the deleting destructor"},
    };
    return slots;
}

const std::vector<DeviceFormat>& DeviceFormats() {
    static const std::vector<DeviceFormat> formats = {
        {2, 0x18280186, "the shadows' volume"},
        {3, 0x18280186, "32-bit colour"},
        {4, 0x18280186, "the frame capture"},
        {5, 0x1A220197, "depth and stencil"},
        {6, 0x1A200152, "compressed, one bit of alpha"},
        {7, 0x1A200153, "compressed, explicit alpha"},
        {8, 0x1A200154, "compressed, interpolated alpha"},
        {17, 0x18280186, "the frame copies and the main target"},
        {18, 0x18280106, "the front buffers"},
    };
    return formats;
}

void AddDeviceFiles(FixtureGame& game) {
    using namespace ::game::image;
    const auto put = [&game](uint32_t table, const std::vector<DeviceClassSlot>& slots, const char* what) {
        PutClass(game, table, slots.data(), slots.size());
        game.Note(std::string("image: the ") + what + " class table: " + SlotNames(slots.data(), slots.size()));
    };
    put(kTextureObjectClass, TextureObjectClassSlots(), "texture objects'");
    put(kRenderTargetClass, RenderTargetClassSlots(), "render targets'");
    put(kTextureResourceClass, TextureResourceClassSlots(), "texture resources'");
    put(kAt820258F0, ListNodeClassSlots(), "list nodes'");
    uint32_t words[kDeviceFormatCodes];
    for (uint32_t& w : words) w = kFormatCannotBeCreated;
    std::string codes;
    for (const DeviceFormat& f : DeviceFormats()) {
        words[f.code] = f.word;
        codes += (codes.empty() ? "" : ", ") + std::to_string(f.code) + " " + f.role;
    }
    for (uint32_t code = 0; code < kDeviceFormatCodes; ++code) game.Put32(kFormatCodeTable + 4 * code, words[code]);
    game.Note("image: the device format word of each texture format code (" + codes +
              "; every other code cannot be created)");
}

}  // namespace fixture
