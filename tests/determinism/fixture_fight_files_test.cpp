// The fixture game's fight files (the opponent data, the sounds, the resident
// data file with the HUD's textures, the effect data) where the game looks
// for them: after the headless world's start-up has mounted the data
// folder's archives, each member the game reads holds the bytes the fixture
// builds for it.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/flow/modes/front_modes.h"
#include "game/opponent/cpu_data.h"
#include "game/platform/files/archive.h"
#include "programs/matchrun/match_world.h"
#include "support/child_run.h"
#include "tools/fixture_game/fight_files.h"

namespace fixture_files_testing {

struct MemberSizes {
    bool started = false;
    uint32_t opponent[3] = {};
    uint32_t initialSounds = 0, resident = 0, effects = 0;
};

TEST(FixtureFightFiles, EachFileLiesAtTheMemberTheGameReads) {
    const MemberSizes sizes = guest::testing::RunInChildProcess<MemberSizes>([] {
        MemberSizes out;
        matchrun::MatchWorld world(matchrun::WorldOptions{});
        out.started = world.ok();
        if (!out.started) return out;
        using game::platform::GetArchiveMemberSize;
        for (int k = 0; k < 3; ++k)
            out.opponent[k] = GetArchiveMemberSize(game::opponent::kCpuDataArchive, fixture::kOpponentDataNumbers[k]);
        out.initialSounds = GetArchiveMemberSize(fixture::kFightSoundArchive, fixture::kInitialSoundMember);
        out.resident = GetArchiveMemberSize(game::flow::kBootArchive, game::flow::kResidentDataMember);
        out.effects = GetArchiveMemberSize(fixture::kEffectDataArchive, 0);
        return out;
    });
    ASSERT_TRUE(sizes.started);
    for (uint32_t size : sizes.opponent) EXPECT_EQ(size, fixture::OpponentDataFile().size());
    EXPECT_EQ(sizes.initialSounds, fixture::InitialSoundData().size());
    EXPECT_EQ(sizes.resident, fixture::ResidentDataFile().size());
    EXPECT_EQ(sizes.effects, fixture::EffectTextureSet().size());
}

}  // namespace fixture_files_testing
