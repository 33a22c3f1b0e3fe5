// The versus road with the user's own music on the fixture game, from the
// image's entry point: the console's music player tells the game that the
// user's music took playback while the hub shows and that it gave it back on
// the selection screen; the sound engine's step reads each notification and
// the music-player watcher follows them. The road runs twice at once, one run
// per heap and stack fill, each in a process of its own, shared by the
// suite's checks.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/music_player_watcher.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"

namespace user_music_road_testing {

using namespace road_kit;

constexpr uint32_t kMaxFrames = 1'500;
constexpr uint32_t kMaxNotes = 8;
constexpr uint32_t kNoteChars = 120;

struct RoadSeen : RunSeen<kMaxFrames>, NotesSeen<kMaxNotes, kNoteChars> {
    // The watcher's "the user's music plays" flag after each frame (-1
    // before the audio device exists).
    int8_t userMusic[kMaxFrames] = {};
    uint32_t boutCount = 0;
};

RoadSeen RunRoad(const char* name, int fill) {
    RoadSeen s;
    matchrun::RunOptions run = RoadOptions(name, fill, kMaxFrames);
    run.afterFrame = [&s](uint32_t frame) {
        if (frame == 0 || frame > kMaxFrames) return;
        if (game::platform::GetAudioDevice() == 0) {
            s.userMusic[frame - 1] = -1;
            return;
        }
        const game::GuestPtr<game::platform::MusicPlayerWatcher> watcher(game::platform::GetMusicPlayerWatcher());
        s.userMusic[frame - 1] = watcher ? static_cast<int8_t>(watcher->userMusicActive) : -1;
    };
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    Keep(road, s);
    s.boutCount = static_cast<uint32_t>(road.bouts.size());
    return s;
}

class UserMusicRoad : public RoadSuite<RoadSeen, RunRoad> {
protected:
    static void SetUpTestSuite() { Run("versus-user-music"); }
};

constexpr const char* kTaken = "user music: the user's music takes playback";
constexpr const char* kGivenBack = "user music: playback is the game's again";

// The flag is clear until the user's music takes playback, set from then
// until it is given back, clear again after; the bout still opens and its
// fight starts, where the road ends.
TEST_F(UserMusicRoad, TheWatcherFollowsTheUsersMusicAndTheBoutGoesOn) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    ASSERT_TRUE(NotedInOrder(a, {kTaken, kGivenBack}));
    const uint32_t taken = NoteFrame(a, kTaken), given = NoteFrame(a, kGivenBack);
    ASSERT_LT(taken, given);
    ASSERT_LE(given, a.frames);
    bool deviceSeen = false;
    for (uint32_t f = 1; f <= a.frames; ++f) {
        const int8_t flag = a.userMusic[f - 1];
        if (flag < 0) {
            ASSERT_FALSE(deviceSeen) << "frame " << f;
            continue;
        }
        deviceSeen = true;
        ASSERT_EQ(flag, f >= taken && f < given ? 1 : 0) << "frame " << f;
    }
    EXPECT_TRUE(deviceSeen);
    EXPECT_EQ(a.boutCount, 1u);
}

TEST_F(UserMusicRoad, TwoFillsHashAlikeEveryFrame) {
    ExpectTheFillsAgree(A(), B(), {.reachedEnd = true, .notes = true});
}

}  // namespace user_music_road_testing
