// The headless fight's start-up on the fixture game: the boot load and the
// start-up screen run through to the mode after them before the match's
// memory is laid out (they read the start-up and the resident files), and the
// fight's sound loads are pointed at the fixture's sound archive.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/flow/modes/front_modes.h"
#include "game/flow/scene_records.h"
#include "game/framework/debugtext/debug_text.h"
#include "game/platform/files/archive.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/sound/sound_loads.h"
#include "programs/matchrun/match_world.h"
#include "support/child_run.h"
#include "tools/fixture_game/fight_files.h"

namespace fixture_boot_testing {

struct BootRun {
    bool started = false;
    int32_t mode = -1;
    uint32_t startupBytes = 0;
    uint32_t fontTextures = 0;
    uint32_t memoryMode = 0;
    int32_t initialArchive = -1, initialMember = -1;
    int32_t loadArchives[2] = {-1, -1};
};

TEST(FixtureBoot, TheStartupFileIsInPlaceAndTheSoundLoadsReadTheSoundArchive) {
    const BootRun run = guest::testing::RunInChildProcess<BootRun>([] {
        BootRun r;
        matchrun::MatchWorld world(matchrun::WorldOptions{});
        r.started = world.ok();
        if (!r.started) return r;
        r.mode = game::flow::GetModeControl()->currentMode;
        r.startupBytes =
            game::platform::GetArchiveMemberSize(game::flow::kBootArchive, game::flow::kStartupResourceMember);
        r.fontTextures = guest::Load32(game::framework::kDebugFontTextureSetAddress);
        r.memoryMode = guest::Load32(game::flow::kMemoryModeAddress);
        const game::sound::SoundLoadImageData& loads = game::sound::g_soundLoadImageData;
        r.initialArchive = loads.initialArchive;
        r.initialMember = loads.initialFileId;
        r.loadArchives[0] = loads.loadArchive[0];
        r.loadArchives[1] = loads.loadArchive[1];
        return r;
    });
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.memoryMode, 4u);
    EXPECT_EQ(run.startupBytes, fixture::StartupResourceFile().size());
    EXPECT_EQ(run.initialArchive, fixture::kFightSoundArchive);
    EXPECT_EQ(run.initialMember, fixture::kInitialSoundMember);
    for (int32_t archive : run.loadArchives) EXPECT_EQ(archive, fixture::kFightSoundArchive);
}

}  // namespace fixture_boot_testing
