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

// The image word that holds how long the decision after a drawn round poses
// (a time in frames at the normal rate); the same word is read as the left
// edge of the fighters' caption band and as the x of an overlay panel's and
// the grid page frame's pieces. Two of the fighters' stand loops of 32
// frames, so that the fighter shot and the orbit shot the stand asks for in
// that decision (camera_shot_rules.cpp) each play in a loop of their own.
inline constexpr uint32_t kDrawnPoseLengthAddress = 0x82008A28;
inline constexpr float kDrawnPoseFrames = 64.0f;

// The camera shots' image values: the drawn round's pose length.
void AddCameraShotValues(FixtureGame& game);

}  // namespace fixture
