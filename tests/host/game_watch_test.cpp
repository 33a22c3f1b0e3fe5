// The title watches the running game from beside it: the scene states its flow enters reach the
// log (and the console), --frame_limit ends the run, and so does the game's launch of another title.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "game/records/game_state.h"
#include "guest/kit.h"
#include "runtime/image_builder.h"
#include "standins/graphics/display_clock.h"
#include "standins/xapi/content.h"
#include "support/log_capture.h"
#include "zuk/log_capture_sink.h"
#include "zuk/logging.h"

namespace zuk::testing {

// Walks the game state's scene state word through a bout's first states, each held for a few
// frames, each frame ended by a swap's wait for its tick, as the scene flow and the frame do,
// and returns.
uint32_t GameWatchTestSceneStates() {
    const guest::GuestAddress word = game::flow::kGameStateAddress + offsetof(game::flow::GameState, sceneState);
    for (uint32_t state : {6u, 7u, 1u, 2u}) {
        guest::Store32(word, state);
        for (int frame = 0; frame < 3; ++frame) d3d::WaitForNextDisplayTick();
    }
    return 0;
}
GUEST_ROUTINE(GameWatchTestSceneStates);

// Ends 30 frames, each on a display tick, and returns.
uint32_t GameWatchTestLongRun() {
    for (int frame = 0; frame < 30; ++frame) d3d::WaitForNextDisplayTick();
    return 0;
}
GUEST_ROUTINE(GameWatchTestLongRun);

// Asks the console to launch another title, as the start menu's LEAVE does, then goes on for
// 300 frames (the console's launch never returns to the title; the stand-in's does) and returns.
uint32_t GameWatchTestLaunchesAnotherTitle() {
    guest::GuestStackFrame frame(32);
    const guest::GuestAddress path = frame.Take(32);
    const std::string text = "game:\\launcher";
    for (size_t i = 0; i <= text.size(); ++i) guest::Store8(path + uint32_t(i), i < text.size() ? text[i] : 0);
    xapi::LaunchTitle(path, 0);
    for (int frame = 0; frame < 300; ++frame) d3d::WaitForNextDisplayTick();
    return 0;
}
GUEST_ROUTINE(GameWatchTestLaunchesAnotherTitle);

namespace {

class GameWatchTest : public AppTest {};

TEST_F(GameWatchTest, EachSceneStateTheFlowEntersIsLoggedOnce) {
    SetFlag("game_data_root", (root_ / "game").string());
    SetFlag("log_file", (root_ / "run.log").string());
    ImageSpec layout;
    layout.entry = GUEST_ADDRESS_OF(GameWatchTestSceneStates);
    WriteFile(root_ / "game" / "default.xex", BuildImage(layout));
    guest::testing::LogCapture capture("core", spdlog::level::info);
    {
        Vostremalin2App app(context_);
        ASSERT_TRUE(app.OnInitialize());
        ASSERT_TRUE(PumpUntil([&] { return context_.HasQuitFromUIThread(); }));
        app.OnDestroy();
        RemoveSink(app.log_capture_sink());
    }
    std::vector<std::string> states;
    for (const auto& line : capture.Lines()) {
        if (line.text.rfind("Scene state ", 0) == 0) states.push_back(line.text);
    }
    const std::vector<std::string> want = {"Scene state 6 starts", "Scene state 7 starts", "Scene state 1 starts",
                                           "Scene state 2 starts"};
    EXPECT_EQ(states, want);
}

// Runs the 30 frames with --frame_limit `limit` until the run ends (the game returns, or the
// window closes, which ends the process): whether a thread watched for the limit, whether the
// window's closing ended the process, and whether the log says the limit was reached.
struct LimitRun {
    bool watched = false;
    bool closed = false;
    bool reached = false;
};

class FrameLimitTest : public AppTest {
protected:
    LimitRun Run(const char* limit) {
        LimitRun run;
        SetFlag("game_data_root", (root_ / "game").string());
        SetFlag("log_file", (root_ / "run.log").string());
        SetFlag("frame_limit", limit);
        ImageSpec layout;
        layout.entry = GUEST_ADDRESS_OF(GameWatchTestLongRun);
        WriteFile(root_ / "game" / "default.xex", BuildImage(layout));
        guest::testing::LogCapture capture("core", spdlog::level::info);
        {
            Vostremalin2App app(context_);
            EXPECT_TRUE(app.OnInitialize());
            // The game launches from the loop.
            try {
                EXPECT_TRUE(PumpUntil([&] {
                    run.watched = run.watched || app.WatchesFrameLimit();
                    return context_.HasQuitFromUIThread();
                }));
            } catch (const ExitCalled& exit) {
                EXPECT_EQ(exit.code, 0);
                run.closed = true;
            }
            app.OnDestroy();
            RemoveSink(app.log_capture_sink());
        }
        for (const auto& line : capture.Lines())
            run.reached = run.reached || line.text == "Frame limit reached: the game ended 3 frames; closing";
        return run;
    }
};

TEST_F(FrameLimitTest, AFrameLimitIsWatchedForAndClosesTheWindowOnceReached) {
    const LimitRun run = Run("3");
    EXPECT_TRUE(run.watched);
    EXPECT_TRUE(run.reached);
    EXPECT_TRUE(run.closed);
}

// Without a limit nothing watches for one (no thread wakes beside the game): the game runs to
// its end.
TEST_F(FrameLimitTest, WithoutAFrameLimitNoThreadWatchesAndTheGameRunsToItsEnd) {
    const LimitRun run = Run("0");
    EXPECT_FALSE(run.watched);
    EXPECT_FALSE(run.reached);
    EXPECT_FALSE(run.closed);
}

// The title ends as it launches another: the window closes (exit code 0) at once, instead of
// staying open on a game that ended.
TEST_F(GameWatchTest, LaunchingAnotherTitleClosesTheWindow) {
    xapi::ResetSystemServices();
    SetFlag("game_data_root", (root_ / "game").string());
    SetFlag("log_file", (root_ / "run.log").string());
    ImageSpec layout;
    layout.entry = GUEST_ADDRESS_OF(GameWatchTestLaunchesAnotherTitle);
    WriteFile(root_ / "game" / "default.xex", BuildImage(layout));
    guest::testing::LogCapture capture("core", spdlog::level::info);
    bool closed = false;
    {
        Vostremalin2App app(context_);
        EXPECT_TRUE(app.OnInitialize());
        try {
            EXPECT_TRUE(PumpUntil([&] { return context_.HasQuitFromUIThread(); }));
        } catch (const ExitCalled& exit) {
            EXPECT_EQ(exit.code, 0);
            closed = true;
        }
        app.OnDestroy();
        RemoveSink(app.log_capture_sink());
    }
    EXPECT_TRUE(closed) << "the game ran on to its end with the window open";
    bool told = false;
    for (const auto& line : capture.Lines())
        told = told || line.text == "the game asked to launch game:\\launcher; nothing is run and the game ends";
    EXPECT_TRUE(told);
    xapi::ResetSystemServices();
}

}  // namespace
}  // namespace zuk::testing
