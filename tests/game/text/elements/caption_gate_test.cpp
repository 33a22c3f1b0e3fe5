// The game-state gate of the fighter captions.
#include <gtest/gtest.h>

#include "game/records/game_state.h"
#include "game/text/elements/caption_gate.h"
#include "support/guest_fixture.h"

namespace {

using namespace game;

class CaptionGateTest : public guest::testing::GuestTest {};

TEST_F(CaptionGateTest, GameStateDecidesWhetherCaptionsRun) {
    struct Case {
        const char* what;
        uint32_t captionSwitch;
        int16_t mode;
        uint8_t byte0E;
        int16_t attract;
        int32_t state;
        uint32_t expected;
    };
    const Case cases[] = {
        {"state word 5 with all else met", 1, 1, 0, 0, 5, 1},
        {"state word 6", 1, 1, 0, 0, 6, 0},
        {"states 7, 10, 12, 14, 15, 23", 1, 1, 0, 0, 23, 1},
        {"switch off", 0, 1, 0, 0, 5, 0},
        {"mode 3 with byte 14", 1, 3, 14, 0, 5, 0},
        {"mode 3 with another byte", 1, 3, 13, 0, 5, 1},
        {"a demo", 1, 1, 0, 1, 5, 0},
        {"mode 8", 1, 8, 0, 0, 5, 0},
        {"mode 14", 1, 14, 0, 0, 12, 0},
    };
    for (const Case& c : cases) {
        Store32(text::kCaptionSwitchAddress, c.captionSwitch);
        GuestPtr<flow::GameState> g = flow::GetGameState();
        g->gameMode = c.mode;
        g->outcomeCode = c.byte0E;
        g->attractFlag = c.attract;
        g->sceneState = c.state;
        EXPECT_EQ(text::CheckGameStateForEffects(), c.expected) << c.what;
    }
    for (int32_t s : {7, 10, 12, 14, 15}) {
        flow::GetGameState()->sceneState = s;
        flow::GetGameState()->gameMode = 1;
        EXPECT_EQ(text::CheckGameStateForEffects(), 1u) << s;
    }
}

}  // namespace
