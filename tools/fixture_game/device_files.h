// The graphics device's classes in the fixture game (device_files.cpp): the
// class tables of the texture objects, the render targets, the texture
// resources and their list nodes, by slot, and the device format word of
// each texture format code the game creates.
#pragma once

#include <cstdint>
#include <vector>

namespace fixture {

class FixtureGame;

struct DeviceClassSlot {
    uint32_t routine;  // a console address or a routine's placeholder
    const char* role;
};
const std::vector<DeviceClassSlot>& TextureObjectClassSlots();
const std::vector<DeviceClassSlot>& RenderTargetClassSlots();
const std::vector<DeviceClassSlot>& TextureResourceClassSlots();
const std::vector<DeviceClassSlot>& ListNodeClassSlots();

// The codes the format table holds (up to the filter tables after it), and
// the word of a code that cannot be created.
inline constexpr uint32_t kDeviceFormatCodes = 22;
inline constexpr uint32_t kFormatCannotBeCreated = 0xFFFFFFFFu;
struct DeviceFormat {
    uint32_t code;
    uint32_t word;
    const char* role;
};
const std::vector<DeviceFormat>& DeviceFormats();

void AddDeviceFiles(FixtureGame& game);

}  // namespace fixture
