// The movie service on the scripted video player.
#include <cstring>
#include <filesystem>
#include <string>

#include "game/records/image_constants.h"
#include "game/render/device/movie_player.h"
#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/music_player_watcher.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/frame_target.h"
#include "../../platform/sound/sound_fixture.h"
#include "standins/graphics/d3d.h"
#include "standins/video/video_player.h"
#include "support/log_capture.h"
#include "tools/fixture_game/movie_files.h"

using namespace guest;
using namespace game::render;
using game::render::RenderDeviceWrapper;

class MovieTest : public SoundTest {
protected:
    MovieTest() {
        video::Reset();
        d3d::Reset();
        wrapper_ = GuestPtr<RenderDeviceWrapper>(Alloc(sizeof(RenderDeviceWrapper)));
        GuestPtr<game::render::GraphicsRoot> root(Alloc(sizeof(game::render::GraphicsRoot)));
        root->wrapper = wrapper_;
        Store32(game::render::kGraphicsRootWordAddress, root.Address());
        EXPECT_EQ(d3d::D3DCreateDevice(0, 1, 0, 1, wrapper_.Address() + 20, wrapper_.Address() + 16), d3d::kOk);
        wrapper_->presentInterval = 1;
        wrapper_->backBufferWidth = 1920;
        wrapper_->backBufferHeight = 1080;
        target_ = GuestPtr<game::render::FrameTarget>(Alloc(sizeof(game::render::FrameTarget)));
        Store32(game::render::kFrameTargetWord, target_.Address());
        for (uint32_t state = 0; state < 8; ++state) Store32(::game::image::kMovieStatusTable + 4 * state, 100 + state);
        g_movieImageData.pathFormat = PlaceString("%s/%s");
        g_movieImageData.positionScale = 0.5f;
        movie_ = GuestPtr<MoviePlayer>(Alloc(sizeof(MoviePlayer)));
        ConstructMoviePlayer(movie_);
    }
    ~MovieTest() override {
        if (movie_->ready) ShutdownMoviePlayer(movie_);
        game::platform::DestroyAudioDevice();
        video::Reset();
        d3d::Reset();
        g_movieImageData = {};
        Store32(game::render::kGraphicsRootWordAddress, 0);
    }
    // The audio device with its watcher, as the sound engine leaves it.
    void OpenSound() {
        game::platform::CreateAudioDevice();
        ASSERT_EQ(OpenAudioDevice(GuestPtr<game::platform::AudioDevice>(game::platform::GetAudioDevice())), 1u);
    }
    GuestPtr<MovieParams> Params(uint32_t flags, const std::string& directory) {
        GuestPtr<MovieParams> p(Alloc(sizeof(MovieParams)));
        p->sourceKind = 1;
        p->flags = flags;
        p->directory = PlaceString(directory);
        return p;
    }
    std::vector<video::Recorded> CallsOf(const std::string& name) {
        std::vector<video::Recorded> out;
        for (auto& c : video::Calls())
            if (c.call == name) out.push_back(c);
        return out;
    }
    // Plays "intro.bin" from the data folder's "movie" folder.
    uint32_t Play(uint32_t flags = 0) {
        WriteGameFile("intro.bin", sound_files::Bytes(64, 1));
        if (!movie_->ready) {
            EXPECT_EQ(InitMoviePlayer(movie_, Params(flags, "game:")), 1u);
        }
        return PlayMovie(movie_, PlaceString("intro.bin"));
    }

    GuestPtr<RenderDeviceWrapper> wrapper_;
    GuestPtr<game::render::FrameTarget> target_;
    GuestPtr<MoviePlayer> movie_;
};

TEST_F(MovieTest, InitBorrowsTheSoundEnginesEngineOrMakesItsOwn) {
    OpenSound();
    ASSERT_EQ(InitMoviePlayer(movie_, Params(0x100, "a")), 1u);
    EXPECT_EQ(movie_->audioEngine, game::platform::GetAudioEngine());
    EXPECT_EQ(movie_->ownVoice, 0u);
    EXPECT_EQ(movie_->musicWatcher, game::platform::GetMusicPlayerWatcher());
    EXPECT_EQ(InitMoviePlayer(movie_, Params(0, "b")), 0u) << "initialising twice is refused";
    EXPECT_EQ(movie_->parameters.flags, 0x100u) << "and keeps the first parameters";
    uint32_t voices = xaudio::LiveVoiceCount();
    ShutdownMoviePlayer(movie_);
    EXPECT_EQ(xaudio::LiveVoiceCount(), voices) << "nothing borrowed is released";
    EXPECT_EQ(movie_->audioEngine, game::platform::GetAudioEngine());
    EXPECT_EQ(movie_->musicWatcher, 0u);
    EXPECT_EQ(movie_->ready, 0);
    game::platform::DestroyAudioDevice();

    GuestPtr<MoviePlayer> own(Alloc(sizeof(MoviePlayer)));
    ConstructMoviePlayer(own);
    EXPECT_EQ(own->savedPresentInterval, 2u);
    xaudio::FailNext(xaudio::Operation::kCreateMasteringVoice, xaudio::kOutOfMemory);
    EXPECT_EQ(InitMoviePlayer(own, GuestPtr<MovieParams>()), 0u);
    uint32_t engine = own->audioEngine;
    EXPECT_NE(engine, 0u) << "the engine made before the failed voice stays";
    ASSERT_EQ(InitMoviePlayer(own, GuestPtr<MovieParams>()), 1u);
    EXPECT_EQ(own->audioEngine, engine) << "and is used again";
    EXPECT_EQ(own->parameters.sourceKind, 1u);
    EXPECT_EQ(own->ownsEngine, 1);
    EXPECT_EQ(xaudio::LiveEngineCount(), 1u);
    ShutdownMoviePlayer(own);
    EXPECT_EQ(xaudio::LiveEngineCount(), 0u);
    EXPECT_EQ(own->audioEngine, 0u);

    Store32(game::render::kGraphicsRootWordAddress, 0);
    GuestPtr<MoviePlayer> none(Alloc(sizeof(MoviePlayer)));
    ConstructMoviePlayer(none);
    EXPECT_EQ(InitMoviePlayer(none, GuestPtr<MovieParams>()), 0u) << "no device wrapper";
    ShutdownMoviePlayer(none);
}

TEST_F(MovieTest, PathsAreJoinedWithinTheBufferAndUseBackslashes) {
    struct Case {
        const char* name;
        std::string directory, file;
        std::string expected;
    } cases[] = {
        {"1000 + 22 + 2 is not below 1024", std::string(1000, 'd'), std::string(22, 'n'), ""},
        {"1000 + 21 fits", std::string(1000, 'd'), std::string(21, 'n'),
         std::string(1000, 'd') + "\\" + std::string(21, 'n')},
        {"slashes in both", "game:/movie", "a/b.bin", "game:\\movie\\a\\b.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestAddress out = Alloc(kMoviePathCapacity);
        BuildMoviePath(movie_, out, kMoviePathCapacity, PlaceString(c.directory), PlaceString(c.file));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(out))), c.expected);
    }
    GuestAddress out = PlaceString("kept");
    BuildMoviePath(movie_, out, 16, 0, PlaceString("x"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(out))), "kept");
}

// The fixture game's movie values, read from its block in the image: the path
// they join names the movie's file in the data folder's movie folder, so the
// player opens it; a block whose format lies outside it sets nothing.
TEST_F(MovieTest, TheFixtureGamesValuesJoinThePathOfItsMovieFiles) {
    g_movieImageData = {};
    const GuestAddress block = fixture::kMovieValuesAddress;
    const GuestAddress format = block + fixture::kMovieFormatOffset;
    Store32(block, fixture::kMovieValuesMagic);
    Store32(block + 4, block + fixture::kMovieValuesSize);
    StoreFloat(block + 8, fixture::kMoviePositionScale);
    std::memcpy(HostPtr(format), fixture::kMoviePathFormat, sizeof(fixture::kMoviePathFormat));
    EXPECT_FALSE(fixture::ApplyMovieValues());
    EXPECT_EQ(g_movieImageData.pathFormat, 0u);
    Store32(block + 4, format);
    ASSERT_TRUE(fixture::ApplyMovieValues());
    EXPECT_EQ(g_movieImageData.pathFormat, format);
    EXPECT_EQ(g_movieImageData.positionScale, fixture::kMoviePositionScale);

    WriteGameFile("unused.bin", sound_files::Bytes(4, 0));
    std::filesystem::create_directories(top_ / fixture::kMovieFolder);
    WriteGameFile(std::string(fixture::kMovieFolder) + "/opening" + fixture::kMoviePart, sound_files::Bytes(16, 1));
    ASSERT_EQ(InitMoviePlayer(movie_, Params(0, "game:")), 1u);
    EXPECT_EQ(PlayMovie(movie_, PlaceString("opening")), 1u);
    const auto created = CallsOf("create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].text, "game:\\movie\\opening.vid");
    Store32(block, 0);
}

TEST_F(MovieTest, TheCreationRecordFollowsTheParameters) {
    GuestPtr<MovieParams> p(Alloc(sizeof(MovieParams)));
    p->sourceKind = 3;
    p->flags = 0x103;  // keep the music player (clears bit 8), extra bytes
    p->sourceValues[0] = 11;
    p->sourceValues[1] = 12;
    p->playerValues[0] = 21;
    p->playerValues[1] = 22;
    for (uint8_t i = 0; i < 4; ++i) p->extraBytes[i] = static_cast<uint8_t>(0xF0 + i);
    ASSERT_EQ(InitMoviePlayer(movie_, p), 1u);
    FillMovieCreateParams(movie_);
    const auto& w = movie_->createParams.words;
    EXPECT_EQ(w[0], 3u);
    EXPECT_EQ(w[1], 3u);
    EXPECT_EQ(movie_->parameters.flags, 3u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(w[2 + i], 0xF0u + i);
    EXPECT_EQ(w[6], 21u);
    EXPECT_EQ(w[7], 22u);
    EXPECT_EQ(w[8], 11u);
    EXPECT_EQ(w[9], 12u);
    EXPECT_EQ(PlayMovie(movie_, PlaceString("x")), 0u) << "a kind-3 source names no file the player finds";
}

TEST_F(MovieTest, AScriptedMoviePlaysReportsAndStops) {
    OpenSound();
    GuestPtr<game::platform::MusicPlayerWatcher> watcher(game::platform::GetMusicPlayerWatcher());
    video::ScriptStreamInfo(900, 30);
    ASSERT_EQ(Play(), 1u);
    EXPECT_EQ(movie_->state, 3u);
    EXPECT_EQ(GetMovieStatusCode(movie_), 103u);
    EXPECT_EQ(wrapper_->presentInterval, 2u);
    EXPECT_EQ(movie_->savedPresentInterval, 1u);
    EXPECT_EQ(IsMusicPlayerHeld(watcher), 1u) << "the movie took the music player";
    ASSERT_EQ(CallsOf("create").size(), 1u);
    EXPECT_EQ(CallsOf("create")[0].text, "game:\\intro.bin");
    ASSERT_EQ(CallsOf("rect").size(), 1u);
    EXPECT_EQ(CallsOf("rect")[0].args, (std::vector<uint32_t>{movie_->player, 160, 90, 1120, 630}));
    ASSERT_EQ(CallsOf("callback").size(), 1u);
    EXPECT_EQ(CallsOf("callback")[0].args[1], 2u);
    EXPECT_EQ(CallsOf("callback")[0].args[3], movie_.Address());

    // Frames: rendered until the player stops asking.
    wrapper_->byteStates[2] = 7;
    wrapper_->cullMode = 3;
    video::ScriptRenders({video::kRenderAgain, video::kRenderAgain, 0});
    UpdateMovieFrame(movie_);
    EXPECT_EQ(CallsOf("render").size(), 3u);
    EXPECT_EQ(wrapper_->byteStates[2], 7);
    EXPECT_EQ(wrapper_->cullMode, 3u);

    // Statuses.
    struct Case {
        std::optional<uint32_t> status;
        uint32_t state;
    } cases[] = {{2, 1}, {8, 1}, {std::nullopt, 1}, {1, 0}, {4, 4}, {3, 3}};
    for (const Case& c : cases) {
        video::ScriptStatus(c.status, 40);
        video::RaiseCallback(movie_->player);
        EXPECT_EQ(movie_->state, c.state) << (c.status ? *c.status : 0);
    }
    EXPECT_FLOAT_EQ(movie_->position, 20.0f);
    EXPECT_FLOAT_EQ(movie_->duration, 30.0f);
    EXPECT_EQ(RequestMovieStop(movie_), 1u);
    video::ScriptStatus(4);
    video::RaiseCallback(movie_->player);
    size_t stops = CallsOf("stop").size();
    EXPECT_EQ(RequestMovieStop(movie_), 0u) << "state 4";
    EXPECT_EQ(CallsOf("stop").size(), stops);

    // Status 7: the next frame closes the movie without rendering.
    video::ScriptStatus(7);
    video::RaiseCallback(movie_->player);
    size_t renders = CallsOf("render").size();
    UpdateMovieFrame(movie_);
    EXPECT_EQ(CallsOf("render").size(), renders);
    EXPECT_EQ(movie_->player, 0u);
    EXPECT_EQ(movie_->state, 0u);
    EXPECT_EQ(wrapper_->presentInterval, 1u);
    EXPECT_EQ(IsMusicPlayerHeld(watcher), 0u);
    EXPECT_EQ(video::LivePlayerCount(), 0u);
}

TEST_F(MovieTest, WidescreenMoviesFillTheDisplay) {
    wrapper_->widescreen = 1;
    ASSERT_EQ(Play(0x100), 1u);
    ASSERT_EQ(CallsOf("rect").size(), 1u);
    EXPECT_EQ(CallsOf("rect")[0].args, (std::vector<uint32_t>{movie_->player, 0, 0, 1920, 1080}));
}

TEST_F(MovieTest, AMovieThatCannotStartChangesNothingVisible) {
    OpenSound();
    ASSERT_EQ(InitMoviePlayer(movie_, Params(0, "game:")), 1u);
    EXPECT_EQ(PlayMovie(movie_, PlaceString("missing.bin")), 0u);
    EXPECT_EQ(PlayMovie(movie_, 0), 0u);
    EXPECT_EQ(movie_->state, 0u);
    EXPECT_EQ(wrapper_->presentInterval, 1u);
    EXPECT_EQ(IsMusicPlayerHeld(GuestPtr<game::platform::MusicPlayerWatcher>(game::platform::GetMusicPlayerWatcher())),
              0u);
}

TEST_F(MovieTest, ASkippedMovieGivesBackTheMusicPlayerAndTheInterval) {
    guest::testing::LogCapture log("video");
    OpenSound();
    GuestPtr<game::platform::MusicPlayerWatcher> watcher(game::platform::GetMusicPlayerWatcher());
    target_->surfaces[0] = 0;
    ASSERT_EQ(Play(), 1u);
    EXPECT_EQ(IsMusicPlayerHeld(watcher), 1u);
    UpdateMovieFrame(movie_);  // nothing can be decoded: the movie ends at its first frame
    EXPECT_EQ(movie_->state, 7u);
    UpdateMovieFrame(movie_);
    EXPECT_EQ(movie_->state, 0u);
    EXPECT_EQ(GetMovieStatusCode(movie_), 100u);
    EXPECT_EQ(wrapper_->presentInterval, 1u);
    EXPECT_EQ(IsMusicPlayerHeld(watcher), 0u);
    ASSERT_EQ(Play(), 1u);
    UpdateMovieFrame(movie_);
    size_t said = 0;
    for (const auto& line : log.Lines()) said += line.text.find("Video decoding is unavailable") != std::string::npos;
    EXPECT_EQ(said, 1u) << "said once";
}
