#include "host/fixture_image_values.h"

#include "game/effects/spawned/spawned_records.h"
#include "game/fight/ground/ground.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_math.h"
#include "game/fight/skeleton/pose_fixture.h"
#include "game/progress/stage_load.h"
#include "game/render/lights/stage_environment.h"
#include "guest/kit.h"
#include "support/ground_data.h"
#include "support/node_image_data.h"
#include "tools/fixture_game/boot_files.h"
#include "tools/fixture_game/debugtext_files.h"
#include "tools/fixture_game/mode_result_files.h"
#include "tools/fixture_game/model_draw_values.h"
#include "tools/fixture_game/particle_data.h"
#include "tools/fixture_game/picture_files.h"
#include "tools/fixture_game/presentation_files.h"
#include "tools/fixture_game/opponent_values.h"
#include "tools/fixture_game/result_files.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/select_files.h"
#include "tools/fixture_game/settings_files.h"
#include "tools/fixture_game/spawned_data.h"
#include "tools/fixture_game/stage_data.h"
#include "tools/fixture_game/text_element_files.h"
#include "tools/fixture_game/text_entry_files.h"
#include "tools/fixture_game/trail_data.h"
#include "tools/fixture_game/viewer_files.h"
#include "tools/fixture_game/gallery_files.h"
#include "tools/fixture_game/records_files.h"
#include "zuk/log.h"
#include "game/camera/stage_files.h"

namespace zuk {

void FillFixtureScreenAndFightValues() {
    // The selection screen's values (its pickers, the dim, the pads' button
    // mapping that turns a pad's buttons into the game's bits) and the result
    // screens' (their band, icons and palette).
    if (!fixture::ApplySelectionValues())
        ZUK_LOG_WARN("io", "The selection screen's values are not in place: the image holds no selection block");
    if (!fixture::ApplySettingsValues())
        ZUK_LOG_WARN("io", "The volume settings' values are not in place: the image is not the fixture's");
    if (!fixture::ApplyResultValues())
        ZUK_LOG_WARN("io", "The result screens' values are not in place: the image holds no result block");
    if (!fixture::ApplyModeResultValues())
        ZUK_LOG_WARN("io", "The course and team modes' result screens' values are not in place: the image holds none");
    if (!fixture::ApplyPictureValues())
        ZUK_LOG_WARN("io", "The records roll's values are not in place: the image holds no roll block");
    if (!fixture::ApplyPresentationValues())
        ZUK_LOG_WARN("io", "The character presentation's values are not in place: the image holds none");
    if (!fixture::ApplyViewerValues())
        ZUK_LOG_WARN("io", "The character viewer's values are not in place: the image holds no viewer block");
    if (!fixture::ApplyGalleryValues())
        ZUK_LOG_WARN("io", "The unlock gallery's values are not in place: the image holds no gallery block");
    if (!fixture::ApplyRecordsValues())
        ZUK_LOG_WARN("io", "The records browser's values are not in place: the image holds no records block");
    if (!fixture::ApplyOpponentValues())
        ZUK_LOG_WARN("io", "The computer opponent's values are not in place: the image holds no opponent block");
    if (!fixture::ApplyModelDrawValues())
        ZUK_LOG_WARN("io", "The model draw's values are not in place: the image holds no model draw block");
    if (!fixture::ApplyDebugTextValues())
        ZUK_LOG_WARN("io", "The debug text's values are not in place: the image holds no debug text block");
    if (!fixture::ApplyTextElementValues())
        ZUK_LOG_WARN("io", "The match text elements' values are not in place: the image holds no element block");
    if (!fixture::ApplyTextEntryValues())
        ZUK_LOG_WARN("io", "The text entry's values are not in place: the image holds no text entry block");
    pose_testing::FillPoseImageData();
    guest::testing::FillNodeImageData();
    ground_testing::FillGroundImageData();
    if (std::string missing; !FillSpawnedObjectValues(&missing))
        ZUK_LOG_WARN("io", "The spawned effect objects have no tables ({}): the effects spawn none", missing);
    if (std::string missing; !FillTrailValues(&missing))
        ZUK_LOG_WARN("io", "The fighter trails have no tables ({}): the trails draw none", missing);
}

bool FillFixtureImageValues(std::string* problem) {
    // The boot's values mark the fixture's image: without them the image is
    // another title's, whose named places this program does not know.
    if (!fixture::ApplyBootValues()) {
        if (problem) *problem = "the image holds no boot values of the fixture game";
        return false;
    }
    FillFixtureScreenAndFightValues();
    if (std::string missing; !FillStageValues(&missing))
        ZUK_LOG_WARN("io", "The stage's values are not in place ({}): no stage loads", missing);
    return true;
}

bool FillStageValues(std::string* problem) {
    fixture::stage::StageHostValues values;
    const auto refused = fixture::stage::ReadStageValuesBlock(guest::HostPtr(fixture::stage::kStageValuesAddress),
                                                              fixture::stage::kStageValuesSize, values);
    if (refused) {
        if (problem) *problem = "the game image holds no stage values: " + *refused;
        return false;
    }
    game::fight::g_groundImageData = values.ground;
    game::progress::g_stageImageData = values.stage;
    game::camera::g_stageFileImageData = values.files;
    game::render::g_environmentImageData = values.environment;
    // The sound's host-side values, beside the stage's: the fight's sound
    // loads read the fixture's sound archive.
    fixture::ApplyFightSoundValues();
    // The stage's particle effects' values, which the stage model's effect
    // sets spawn with (after the spawned objects' values, whose record the
    // block completes).
    if (!fixture::particles::ApplyParticleValues())
        ZUK_LOG_WARN("io", "The particle tasks' values are not in place: the image holds no particle block");
    return true;
}

bool FillSpawnedObjectValues(std::string* problem) {
    namespace spawned = fixture::spawned;
    spawned::SpawnedHostValues values;
    const auto refused = spawned::ReadSpawnedValuesBlock(guest::HostPtr(spawned::kSpawnedValuesAddress),
                                                         spawned::kSpawnedValuesSize, values);
    if (refused) {
        if (problem) *problem = "the game image holds no spawned objects' values: " + *refused;
        return false;
    }
    game::effects::g_spawnedImageData = values.objects;
    game::fight::g_objectImageData = values.control;
    game::fight::g_objectMathImageData = values.math;
    return true;
}

bool FillTrailValues(std::string* problem) {
    namespace trails = fixture::trails;
    game::effects::TrailImageData values;
    const auto refused = trails::ReadTrailValuesBlock(guest::HostPtr(trails::kTrailValuesAddress),
                                                      trails::kTrailValuesSize, trails::kTrailValuesAddress, values);
    if (refused) {
        if (problem) *problem = "the game image holds no trails' values: " + *refused;
        return false;
    }
    game::effects::g_trailImageData = values;
    return true;
}

}  // namespace zuk
