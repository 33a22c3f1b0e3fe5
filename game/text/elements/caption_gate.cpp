// The game-state gate of the captions.
#include "game/text/elements/caption_gate.h"

#include "game/records/game_state.h"

namespace game::text {

uint32_t CheckGameStateForEffects() {
    if (Load32(kCaptionSwitchAddress) == 0) return 0;
    GuestPtr<flow::GameState> g = flow::GetGameState();
    const int16_t mode = g->gameMode;
    if (mode == flow::kGameModeVersus && g->outcomeCode == 14) return 0;
    if (g->attractFlag != 0) return 0;
    if (mode == flow::kGameModeEight || mode == flow::kGameModeMap) return 0;
    switch (static_cast<int32_t>(g->sceneState)) {
        case flow::kSceneStateRoundDecision:
        case flow::kSceneStateFighterEntrance:
        case flow::kSceneStateCharacterScene:
        case flow::kSceneStateFighterChange:
        case flow::kSceneState14:
        case flow::kSceneState15:
        case flow::kSceneStateCharacterViewer:
            return 1;
        default:
            return 0;
    }
}
GUEST_ROUTINE_AT(0x82121C98, CheckGameStateForEffects);

}  // namespace game::text
