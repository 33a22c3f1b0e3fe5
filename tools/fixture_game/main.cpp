// fixture_game: writes the fixture game's data folder.
//
//   fixture_game FOLDER
#include <cstdio>
#include <string>

#include "tools/fixture_game/attract_files.h"
#include "tools/fixture_game/debugtext_files.h"
#include "tools/fixture_game/device_files.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/settings_files.h"
#include "tools/fixture_game/fighter_sound_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/model_meshes.h"
#include "tools/fixture_game/unlock_files.h"
#include "tools/fixture_game/pause_files.h"
#include "tools/fixture_game/presentation_files.h"
#include "tools/fixture_game/push_shapes.h"
#include "tools/fixture_game/scene_camera_files.h"
#include "tools/fixture_game/sprite_draws.h"
#include "tools/fixture_game/start_menu_files.h"
#include "tools/fixture_game/text_element_files.h"
#include "tools/fixture_game/frame_files.h"
#include "tools/fixture_game/material_files.h"
#include "tools/fixture_game/viewer_files.h"
#include "tools/fixture_game/gallery_files.h"
#include "tools/fixture_game/leaderboard_files.h"
#include "tools/fixture_game/message_text_files.h"
#include "tools/fixture_game/online_list_files.h"
#include "tools/fixture_game/online_match_files.h"
#include "tools/fixture_game/online_menu_files.h"
#include "tools/fixture_game/peer_icon_files.h"
#include "tools/fixture_game/records_files.h"
#include "tools/fixture_game/grid_files.h"
#include "tools/fixture_game/map_files.h"
#include "tools/fixture_game/wind_fields.h"
#include "tools/fixture_game/save_files.h"
#include "tools/fixture_game/selection_overlay_files.h"
#include "tools/fixture_game/code_mode_files.h"
#include "tools/fixture_game/text_entry_files.h"

namespace fixture {

void AddEverything(FixtureGame& game) {
    AddImageBasics(game);
    AddFightRules(game);
    AddFighters(game);
    AddStage(game);
    AddFightEffects(game);
    AddTrails(game);
    AddFighterCaptions(game);
    AddFightSounds(game);
    AddMusicFiles(game);
    AddHudFiles(game);
    AddHudPopSprite(game);
    AddOpponentData(game);
    AddBootFiles(game);
    AddGameModeMenus(game);
    AddResultFiles(game);
    AddCourseFiles(game);
    AddDeviceFiles(game);
    AddMaterialFiles(game);
    AddFrameFiles(game);
    AddDebugTextFiles(game);
    AddAttractFiles(game);
    AddTeamAndTimeFiles(game);
    AddModeResultFiles(game);
    AddPracticeFiles(game);
    AddViewerFiles(game);
    AddPictureFiles(game);
    AddUnlockFiles(game);
    AddPauseFiles(game);
    AddComputerFiles(game);
    AddModelDrawValues(game);
    AddPresentationFiles(game);
    AddExtrasFiles(game);
    AddSettingsFiles(game);
    AddGalleryFiles(game);
    AddStageParticleEffects(game);
    AddStageAmbientEffects(game);
    AddFlatShapeClasses(game);
    AddFighterSoundFiles(game);
    AddMovieFiles(game);
    AddLightClasses(game);
    AddSceneCameraFiles(game);
    AddCameraShotValues(game);
    AddWindFieldDescriptors(game);
    AddSpriteDrawEntries(game);
    AddTextElementFiles(game);
    AddTextEntryFiles(game);
    AddRecordsFiles(game);
    AddCompressedMembers(game);
    AddOtherOrderPackages(game);
    AddStartMenuFiles(game);
    AddLeaderboardFiles(game);
    AddMessageTextFiles(game);
    AddMapFiles(game);
    AddSaveFiles(game);
    AddGridFiles(game);
    AddSelectionOverlayFiles(game);
    AddOnlineMenuFiles(game);
    AddOnlineListFiles(game);
    AddOnlineMatchFiles(game);
    AddPeerIconFiles(game);
    NoteCodeModeEntry(game);
    game.LayOutArchives();
}

}  // namespace fixture

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fixture_game FOLDER\n");
        return 2;
    }
    fixture::FixtureGame game;
    fixture::AddEverything(game);
    std::string error;
    if (!game.Write(argv[1], &error)) {
        std::fprintf(stderr, "fixture_game: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
