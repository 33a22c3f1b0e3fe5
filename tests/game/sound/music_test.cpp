// Music tracks, the level and its fade, jingles and the pause, on the held engine.
#include "game/fight/tasks/fight_tasks.h"
#include "game/frontend/menus/screens.h"
#include "game/platform/sound/engine_thread.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/music.h"
#include "game/sound/sound_requests.h"
#include "sound_front_fixture.h"
#include "support/layout_builder.h"

using namespace game::sound;
using namespace guest;
using guest::testing::FakeRoutine;
namespace platform = game::platform;

class MusicTest : public SoundFrontTest {
protected:
    MusicTest() {
        GuestAddress names = Alloc(4 * kMusicTrackCount);
        for (int t = 0; t < kMusicTrackCount; ++t) Store32(names + 4 * t, PlaceString("T" + std::to_string(t)));
        g_musicImageData.trackNames = names;
        g_musicImageData.pathFormat = PlaceString("%s%s");
        g_musicImageData.pathPart = PlaceString(".bin");
        g_musicImageData.fadeThreshold = 1e-6f;
        g_musicImageData.levelBound = 1.0f;
        g_musicImageData.volumeSettingScale = 0.5f;
        GuestAddress setting = Alloc(4);
        Store32(setting, 2);
        g_musicImageData.musicVolumeSetting = setting;
        SoundState()->musicBaseLevel = 1.0f;
        ResetMusicStream();
        TakeRequests();
    }
    // The stream starts queued (state 1 while its slot is reserved).
    std::vector<SoundRequest> Opened() { return TakeKind(platform::kRequestPrepareStream); }
    GuestPtr<MusicGlobals> M() { return Music(); }
};

TEST_F(MusicTest, ATrackIsNotRestartedUntilAFadeForgetsIt) {
    PlayMusicTrack(12, 0, 0, 0);
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_EQ(M()->currentTrack, 12);
    EXPECT_EQ(M()->levels.level, 1.0f);
    PlayMusicTrack(12, 0, 0, 0);
    EXPECT_TRUE(Opened().empty());
    SetMusicVolume(0.0f, 1.0f, 10, 0);
    EXPECT_EQ(M()->currentTrack, -1);
    PlayMusicTrack(12, 0, 0, 0);
    EXPECT_EQ(Opened().size(), 1u) << "restarted";
}

TEST_F(MusicTest, PlayOnceTracksAndTheModesLoop) {
    struct Case {
        int track;
        uint8_t arg;                                 // 5 loops, 4 plays once
    } cases[] = {{5, 4}, {68, 4}, {9, 5}, {61, 5}};  // the engine's name ring takes four opens at a time
    for (const Case& c : cases) {
        PlayMusicTrack(c.track, 0, 0, 0);
        std::vector<SoundRequest> opened = Opened();
        ASSERT_EQ(opened.size(), 1u) << c.track;
        EXPECT_EQ(opened[0].arg, c.arg) << c.track;
        StopMusic();
        Drain();  // the engine takes the stop and frees the stream's slot and name
    }
}

TEST_F(MusicTest, AModesTrackLoops) {
    GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(0);
    game::flow::GetGameState()->controllingPlayer = f.Address();
    f->characterId = 5;  // class 5: track 55
    PlayMusicForMode(4, 0, 0);
    EXPECT_EQ(M()->currentTrack, 55);
    EXPECT_EQ(Opened().at(0).arg, 5);
}

TEST_F(MusicTest, TheTrackAModeAsksFor) {
    // The front end's map cursor cell: unmarked, level 5 (read in game mode 14).
    layout_test::BindMapCursorCell([this](uint32_t size) { return Alloc(size, 16); }, 0, 5);
    GuestPtr<game::fight::FighterRecord> f0 = game::fight::GetFighterRecord(0), f1 = game::fight::GetFighterRecord(1);
    game::flow::GetGameState()->controllingPlayer = f0.Address();
    struct Case {
        int32_t code, mode, baseCharacter, track;
    } cases[] = {
        {0x8026, 1, 0, 38},  {4, 2, 2, 55},      {4, 2, 7, 30},  {4, 2, 6, 56},       {1, 2, 0, 27},
        {10, 2, 0, 36},      {11, 2, 0, 40},     {14, 2, 0, 43}, {0x0F0F, 14, 0, 46}, {0x060F, 14, 0, 47},
        {0x0F10, 14, 0, 52}, {0x0F0F, 2, 0, 49}, {4, 9, 2, 55},
    };
    for (const Case& c : cases) {
        game::flow::GetGameState()->gameMode = static_cast<int16_t>(c.mode);
        f0->characterId = static_cast<int16_t>(c.baseCharacter);
        f1->active = 1;
        f1->bodyNumber = 21;  // in mode 9 only a choice of the third rule turns into track 59
        StopMusic();
        PlayMusicForMode(c.code, 0, 0);
        EXPECT_EQ(M()->currentTrack, c.track) << std::hex << c.code << " mode " << std::dec << c.mode;
    }
    game::flow::GetGameState()->gameMode = 9;
    StopMusic();
    PlayMusicForMode(3, 0, 0);
    EXPECT_EQ(M()->currentTrack, 59);
}

// PickMusicVariant(code), reached at its console address as the bout opening reaches it for the stage's track
// caption: the low byte is the stage kind, bits 8..11 its variant; only kinds 15 and 16 in game mode 14 have one,
// from the map cursor cell's level (levels 0..2: 1, 3..5: 2, 6..9: 3), and kind 15's variant 6 is always 4.
TEST_F(MusicTest, TheStageVariantOfAMusicCode) {
    EXPECT_EQ(GUEST_ADDRESS_OF(PickMusicVariant), 0x8212C208u);
    struct Case {
        int32_t code, mode;
        int8_t level;
        int32_t variant;
    } cases[] = {
        {0x0F0F, 14, 5, 2}, {0x0F0F, 14, 0, 1}, {0x0F10, 14, 9, 3}, {0x060F, 14, 0, 4}, {0x0610, 14, 4, 2},
        {0x0F0F, 2, 5, 0},  {0x0F10, 2, 5, 0},  {0x0F05, 14, 5, 0}, {0x8026, 14, 5, 0},
    };
    for (const Case& c : cases) {
        layout_test::BindMapCursorCell([this](uint32_t size) { return Alloc(size, 16); }, 0, c.level);
        game::flow::GetGameState()->gameMode = static_cast<int16_t>(c.mode);
        EXPECT_EQ(CallGuest<int32_t>(0x8212C208u, c.code), c.variant)
            << std::hex << c.code << std::dec << " mode " << c.mode << " level " << int(c.level);
    }
}

TEST_F(MusicTest, SixtyFourFrameFadeOutStopsTheStream) {
    PlayMusicTrack(3, 0, 0, 0);
    SetMusicVolume(0.0f, 0.0f, 64, 1);
    EXPECT_FLOAT_EQ(M()->levels.ramp, -1.0f / 64.0f);
    int steps = 0;
    while (MusicStreamRef()->owner && steps < 100) {
        StepMusicFade();
        ++steps;
        if (MusicStreamRef()->owner) {
            EXPECT_NEAR(M()->levels.level, 1.0f - steps / 64.0f, 1e-5f) << steps;
        }
    }
    EXPECT_EQ(steps, 64);
    EXPECT_EQ(M()->levels.level, 0.0f);
    EXPECT_EQ(M()->levels.ramp, 0.0f);
    EXPECT_EQ(TakeKind(platform::kRequestStop).size(), 1u) << "the stream was stopped";
}

TEST_F(MusicTest, SixtyFrameFadeEndsWhenTheLevelFirstReachesTheTarget) {
    PlayMusicTrack(3, 0, 0, 0);
    SetMusicVolume(0.0f, 0.0f, 60, 1);
    int steps = 0;
    while (MusicStreamRef()->owner && steps < 100) {
        StepMusicFade();
        ++steps;
    }
    EXPECT_GE(steps, 60);
    EXPECT_LE(steps, 61);
}

TEST_F(MusicTest, LevelsClampAndLongFrameStepsMoveFurther) {
    PlayMusicTrack(3, 0, 0, 0);
    SetMusicVolume(0.5f, 2.0f, 8, 0);
    EXPECT_EQ(M()->levels.level, 0.5f);
    EXPECT_EQ(M()->levels.target, 1.0f);
    game::input::PadTime()->timeCount = 2;
    StepMusicFade();
    EXPECT_FLOAT_EQ(M()->levels.level, 0.5f + 3 * 0.0625f);
    game::input::PadTime()->timeCount = 0;
    for (int i = 0; i < 8; ++i) StepMusicFade();
    EXPECT_EQ(M()->levels.level, 1.0f);
    EXPECT_TRUE(MusicStreamRef()->owner) << "no stop asked";
    // A change within the threshold applies at once and stops nothing.
    SetMusicVolume(0.0f, 1.0f, 10, 1);
    EXPECT_EQ(M()->levels.ramp, 0.0f);
    StepMusicFade();
    EXPECT_TRUE(MusicStreamRef()->owner);
    // The stream's volume is the base level x scale x setting x level.
    TakeRequests();
    SetEffectLevelClamped(0.5f);
    StepMusicFade();
    std::vector<SoundRequest> volumes = TakeKind(platform::kRequestVoiceVolume);
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(volumes[0].valueA.get()), 0.5f);
}

TEST_F(MusicTest, JinglesPlayOnceAndForgetTheTrack) {
    PlayMusicTrack(30, 0, 0, 0);
    Opened();
    EXPECT_EQ(PlayJingle(9), 0);
    std::vector<SoundRequest> opened = Opened();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].arg, 4) << "once";
    EXPECT_EQ(M()->currentTrack, -1);
    EXPECT_EQ(M()->levels.level, 1.0f) << "the level is left alone";
}

TEST_F(MusicTest, ThePauseTogglesWithThePlayState) {
    ToggleMusicPause();  // no stream: nothing
    EXPECT_TRUE(TakeRequests().empty());
    PlayMusicTrack(3, 0, 0, 0);
    TakeRequests();
    ToggleMusicPause();
    EXPECT_EQ(TakeKind(platform::kRequestPause).size(), 1u) << "playing: paused";
}
