// The title watches the running game from beside it: the scene states its flow enters reach the
// log (and the console), and --frame_limit ends the run.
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

}  // namespace
}  // namespace zuk::testing
