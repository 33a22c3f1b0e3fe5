// The headless fight's start-up on the fixture game: the boot load and the
// start-up screen run through to the mode after them before the match's
// memory is laid out (they read the start-up and the resident files), and the
// fight's sound loads are pointed at the fixture's sound archive; the boot's
// start-up screen starts the sound manager, so the fight's sounds are asked
// for and voiced.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/flow/modes/front_modes.h"
#include "game/flow/scene_records.h"
#include "game/render/debugtext/debug_text.h"
#include "game/platform/files/archive.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "game/fight/tasks/scene_data.h"
#include "game/records/fighter_record.h"
#include "programs/matchrun/fight_script.h"
#include "programs/matchrun/fight_summary.h"
#include "programs/matchrun/match_world.h"
#include "support/child_run.h"
#include "tools/fixture_game/boot_files.h"
#include "tools/fixture_game/fight_files.h"

namespace fixture_boot_testing {

struct BootRun {
    bool started = false;
    int32_t mode = -1;
    uint32_t startupBytes = 0, commonBytes = 0;
    uint32_t fontTextures = 0;
    uint32_t memoryMode = 0;
    int32_t initialArchive = -1, initialMember = -1;
    int32_t loadArchives[2] = {-1, -1};
};

// What the world holds once it has started.
BootRun ReadStart() {
    BootRun r;
    r.started = true;
    r.mode = game::flow::GetModeControl()->currentMode;
    r.startupBytes = game::platform::GetArchiveMemberSize(game::flow::kBootArchive, game::flow::kStartupResourceMember);
    r.commonBytes = game::platform::GetArchiveMemberSize(fixture::kCommonDataArchive, fixture::kCommonDataMember);
    r.fontTextures = guest::Load32(game::render::kDebugFontTextureSetAddress);
    r.memoryMode = guest::Load32(game::flow::kMemoryModeAddress);
    const game::sound::SoundLoadImageData& loads = game::sound::g_soundLoadImageData;
    r.initialArchive = loads.initialArchive;
    r.initialMember = loads.initialFileId;
    r.loadArchives[0] = loads.loadArchive[0];
    r.loadArchives[1] = loads.loadArchive[1];
    return r;
}

// What the boot leaves behind, and what the fight's sounds did after it.
struct BootEnd {
    bool started = false;
    int32_t mode = -1;
    uint32_t managerMagic = 0;
    uint32_t soundReady = 0;
    int32_t effectSounds = 0;
    bool mainText = false;
    uint32_t sharedFightDataBytes = 0;
    int32_t patternCounters = -1;
    uint32_t soundStarts = 0, voices = 0;
};

// What the boot left behind, then the fight's sounds over 420 frames.
BootEnd RunOnFromTheBoot(matchrun::MatchWorld& world) {
    BootEnd r;
    r.started = true;
    namespace sound = game::sound;
    r.mode = game::flow::GetModeControl()->currentMode;
    r.managerMagic = sound::TheSoundManager()->magic;
    r.soundReady = sound::IsSoundQueueBusy();
    if (r.managerMagic == sound::kSoundManagerMagic)
        r.effectSounds = sound::BankHeaderOf(sound::TheSoundManager(), 0)->count;
    const std::string text =
        reinterpret_cast<const char*>(guest::HostPtr(game::text::LookupText(0x01000001, fixture::kTextLanguage)));
    r.mainText = text == "text 1 of kind 1";
    r.sharedFightDataBytes = game::fight::SharedFightDataBytes();
    r.patternCounters = game::fight::GetFighterRecord(0)->patternCounterCount;
    matchrun::FightSummary summary;
    matchrun::FightScript script(44);
    for (int frame = 0; frame < 420; ++frame) {
        uint32_t words[2];
        script.Next(words);
        world.Frame(words);
        summary.Observe();
    }
    r.soundStarts = summary.soundStarts();
    r.voices = summary.voicesStarted();
    return r;
}

// One world of the default options for both tests, in a process of its own:
// what it held once started, read before its frames run.
struct BootSeen {
    BootRun start;
    BootEnd end;
};

const BootSeen& Boot() {
    static const BootSeen seen = guest::testing::RunInChildProcess<BootSeen>([] {
        BootSeen r;
        matchrun::MatchWorld world(matchrun::WorldOptions{});
        if (!world.ok()) return r;
        r.start = ReadStart();
        r.end = RunOnFromTheBoot(world);
        return r;
    });
    return seen;
}

TEST(FixtureBoot, TheStartupFileIsInPlaceAndTheSoundLoadsReadTheSoundArchive) {
    const BootRun& run = Boot().start;
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.memoryMode, 4u);
    EXPECT_EQ(run.startupBytes, fixture::StartupResourceFile().size());
    EXPECT_EQ(run.commonBytes, fixture::CommonDataBlock().size());
    EXPECT_EQ(run.initialArchive, fixture::kFightSoundArchive);
    EXPECT_EQ(run.initialMember, fixture::kInitialSoundMember);
    for (int32_t archive : run.loadArchives) EXPECT_EQ(archive, fixture::kFightSoundArchive);
}

TEST(FixtureBoot, TheBootRunsToItsEndAndTheFightsSoundsAreRequestedAndVoiced) {
    const BootEnd& end = Boot().end;
    ASSERT_TRUE(end.started);
    EXPECT_EQ(end.mode, game::flow::kFlowModeAfterStartup) << "the boot asked for the mode after it";
    EXPECT_EQ(end.managerMagic, game::sound::kSoundManagerMagic) << "the start-up screen started the sound manager";
    EXPECT_EQ(end.soundReady, 1u) << "the initial sound data came in";
    EXPECT_EQ(end.effectSounds, static_cast<int32_t>(fixture::FightEffectSounds().size()));
    EXPECT_TRUE(end.mainText) << "the language's main text file is installed";
    EXPECT_GT(end.sharedFightDataBytes, 0u) << "the shared fight data is the common file the boot loaded";
    EXPECT_EQ(end.patternCounters, 7) << "its input patterns, converted by the load";
    EXPECT_GT(end.soundStarts, 0u);
    EXPECT_GT(end.voices, 0u);
}

}  // namespace fixture_boot_testing
