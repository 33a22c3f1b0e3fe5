// The frame's passes in the fixture game (frame_files.cpp): the class table
// of the render object each view record embeds, by slot.
#pragma once

#include <cstdint>
#include <vector>

namespace fixture {

class FixtureGame;

struct RenderObjectSlot {
    uint32_t slot;
    uint32_t routine;  // a console address or a routine's placeholder
    const char* role;
};
const std::vector<RenderObjectSlot>& ViewRenderObjectSlots();

void AddFrameFiles(FixtureGame& game);

}  // namespace fixture
