#include "host/fixture_image_values.h"

#include "game/fight/skeleton/pose_fixture.h"
#include "programs/matchrun/spawned_values.h"
#include "programs/matchrun/stage_setup.h"
#include "support/ground_data.h"
#include "support/node_image_data.h"
#include "tools/fixture_game/boot_files.h"
#include "tools/fixture_game/result_files.h"
#include "tools/fixture_game/select_files.h"
#include "tools/fixture_game/viewer_files.h"
#include "zuk/log.h"

namespace zuk {

void FillFixtureScreenAndFightValues() {
    // The selection screen's values (its pickers, the dim, the pads' button
    // mapping that turns a pad's buttons into the game's bits) and the result
    // screens' (their band, icons and palette).
    if (!fixture::ApplySelectionValues())
        ZUK_LOG_WARN("io", "The selection screen's values are not in place: the image holds no selection block");
    if (!fixture::ApplyResultValues())
        ZUK_LOG_WARN("io", "The result screens' values are not in place: the image holds no result block");
    if (!fixture::ApplyViewerValues())
        ZUK_LOG_WARN("io", "The character viewer's values are not in place: the image holds no viewer block");
    pose_testing::FillPoseImageData();
    guest::testing::FillNodeImageData();
    ground_testing::FillGroundImageData();
    if (std::string missing; !matchrun::FillSpawnedObjectValues(&missing))
        ZUK_LOG_WARN("io", "The spawned effect objects have no tables ({}): the effects spawn none", missing);
}

bool FillFixtureImageValues(std::string* problem) {
    // The boot's values mark the fixture's image: without them the image is
    // another title's, whose named places this program does not know.
    if (!fixture::ApplyBootValues()) {
        if (problem) *problem = "the image holds no boot values of the fixture game";
        return false;
    }
    FillFixtureScreenAndFightValues();
    if (std::string missing; !matchrun::FillStageValues(&missing))
        ZUK_LOG_WARN("io", "The stage's values are not in place ({}): no stage loads", missing);
    return true;
}

}  // namespace zuk
