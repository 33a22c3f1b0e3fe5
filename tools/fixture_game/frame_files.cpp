// The frame's passes in the fixture game: the class table of the view
// records' render object, the render set-up list each view embeds, so that
// every view pass resets its list, the view's matrices and the fighters'
// positions are appended to it, the list is walked before the pass draws and
// drawn by the pass.
#include "tools/fixture_game/frame_files.h"

#include <string>

#include "game/records/image_constants.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

const std::vector<RenderObjectSlot>& ViewRenderObjectSlots() {
    // The slots the game's callers fix (1 the set-up, 2 before each pass, 4
    // and 6 a model for the main and the auxiliary pass, 7 a matrix, 10 the
    // viewport, 11 a state block, 12 an intensity, 13 a position, 14 the
    // draw, 17 the float notice, 18 a kind-11 float, 19 a fade value) and
    // the one the image names for the fog (kRenderObjectFogSlot), each
    // holding the list's routine whose entry fits what the caller hands it.
    static const std::vector<RenderObjectSlot> slots = {
        {1, PlaceholderAddress("game::render::InitRenderSetupList"), "the list set up over the view's entry block"},
        {2, PlaceholderAddress("game::render::ClearRenderSetupList"), "the list emptied before each pass"},
        {4, PlaceholderAddress("game::render::AppendDrawModelEntry"), "a model of the pass (kind 0)"},
        {6, PlaceholderAddress("game::render::AppendAuxiliaryModelEntry"), "a model of the auxiliary pass (kind 1)"},
        {7, PlaceholderAddress("game::render::AppendMatrixEntry"), "a matrix by its role (kind 3)"},
        {10, PlaceholderAddress("game::render::AppendKind7Entry"), "the viewport block (kind 7, kept unread)"},
        {11, 0x82208480, "a 192-byte state block (kind 8)"},
        {12, 0x822084B8, "an intensity (kind 9)"},
        {13, PlaceholderAddress("game::render::AppendPointEntry"), "a position (kind 10)"},
        {14, PlaceholderAddress("game::render::DrawRenderSetupList"), "the list drawn by the pass"},
        {kRenderObjectFogSlot, 0x822083D8,
         "the fog: its range record (kind 5, the enable its byte) and colour (kind 6)"},
        {17, PlaceholderAddress("game::render::NoOpRenderCallback"), "the float notice, which does nothing"},
        {18, 0x82208560, "a kind-11 float kept and noticed"},
        {19, 0x82208528, "a fade value (kind 11)"},
    };
    return slots;
}

void AddFrameFiles(FixtureGame& game) {
    std::string roles;
    for (const RenderObjectSlot& s : ViewRenderObjectSlots()) {
        game.Put32(::game::image::kViewRenderObjectClass + 4 * s.slot, s.routine);
        roles += (roles.empty() ? "" : ", ") + std::to_string(s.slot) + " " + s.role;
    }
    game.Note("image: the view records' render object class table (a render set-up list): " + roles +
              "; the other slots empty");
}

}  // namespace fixture
