// The frame's passes in the fixture game (frame_files.cpp): the class table
// of the render object each view record embeds, by slot.
#pragma once

#include <cstdint>
#include <vector>

namespace fixture {

class FixtureGame;

// The render object's slot that takes the view's fog (its range record, its
// colour and whether it is on), which the model draw's block names for the
// light environment's step (ApplyModelDrawValues).
inline constexpr uint32_t kRenderObjectFogSlot = 15;

struct RenderObjectSlot {
    uint32_t slot;
    uint32_t routine;  // a console address or a routine's placeholder
    const char* role;
};
const std::vector<RenderObjectSlot>& ViewRenderObjectSlots();

void AddFrameFiles(FixtureGame& game);

}  // namespace fixture
