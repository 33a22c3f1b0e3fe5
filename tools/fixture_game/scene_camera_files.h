// The scene data files of the course's closing scenes in the fixture game:
// the special bout's and the preset entrance's (scene kinds 2 and 3), each a
// block of nine entries whose camera entries hold a keyed camera track that
// the scene's reset track plays on the shot camera. scene_camera_files.cpp
// writes them.
#pragma once

#include <cstdint>

#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The members of the fighter file archive the two scene kinds read.
inline constexpr int kSpecialBoutSceneMember = 40;
inline constexpr int kPresetEntranceSceneMember = 41;

// The scene track: its keys (one a frame), and where its eye starts and ends
// and what it looks at, in the track's file units (a hundredth of the world's).
inline constexpr uint16_t kSceneTrackKeys = 90;
inline constexpr float kSceneTrackEyeStart[3] = {-300.0f, 160.0f, -420.0f};
inline constexpr float kSceneTrackEyeEnd[3] = {300.0f, 140.0f, -420.0f};
inline constexpr float kSceneTrackTarget[3] = {0.0f, 100.0f, 0.0f};
inline constexpr float kSceneTrackFovAngle = 0.125f;

// The seed of the mode's sound set's tones (entry 6).
inline constexpr uint32_t kModeSoundSetSeed = 400;

// One scene data block: the still clip bank (entry 0), a first word of 0
// (entry 1), the camera track (entries 2, 4 and 5, one for each camera entry a
// scene kind takes), the mode's sound set (entry 6), and entries 3, 7 and 8
// empty.
Bytes SceneDataBlock();

void AddSceneCameraFiles(FixtureGame& game);

}  // namespace fixture
