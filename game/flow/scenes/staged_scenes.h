// The waits and step words the staged scenes of the modes share: the finale
// and the player spotlight that close a game, the series in which a beaten
// opponent is taken off and the next one presented and set up within the round
// (states 16, 18, 17), the character scene between bouts (10), the fighter
// change (12), the special bout (13) and the preset entrance. Every handler
// (series_scenes.h, change_scenes.h) is reached only through the scene state
// handler table; each answers 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// The opponent series' waits.
inline constexpr int32_t kOpponentWaitFrames = 150;  // the wait ends after frame 150
inline constexpr int32_t kOpponentIntroObjectFrame = 120;
inline constexpr int32_t kOpponentSetupFrames = 50;

// The words the fighter change, the special bout and the preset entrance keep
// (the three share the step word and its counter).
struct SceneStepWords {
    be<int32_t> step;          // +0x00  the handler's phase or step
    be<int32_t> stepFrames;    // +0x04  frames in the showing phase or step
    be<int32_t> fighterIndex;  // +0x08  the fighter change's first fighter still to examine
    be<float> sweep;           // +0x0C  the character-19 camera sweep
    be<int32_t> savedFog;      // +0x10  the light environment's fog switch, saved by the fighter change
};
static_assert(offsetof(SceneStepWords, stepFrames) == 4 && offsetof(SceneStepWords, fighterIndex) == 8);
static_assert(offsetof(SceneStepWords, sweep) == 0x0C && offsetof(SceneStepWords, savedFog) == 0x10);
static_assert(sizeof(SceneStepWords) == 0x14);
inline constexpr GuestAddress kSceneStepWordsAddress = 0x825A051C;
inline GuestPtr<SceneStepWords> GetSceneStepWords() { return GuestPtr<SceneStepWords>(kSceneStepWordsAddress); }

// Departure: the frames the special bout and the preset entrance wait in one step for the
// pop-up, the mode sounds or the other fighter before they log which wait held
// and go on (the console waited for ever).
inline constexpr int32_t kSceneStepWaitLimit = 600;

}  // namespace game::flow
