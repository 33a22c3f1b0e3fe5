// The course's closing scenes' data files: see scene_camera_files.h.
#include "tools/fixture_game/scene_camera_files.h"

#include <string>
#include <vector>

#include "game/fight/tasks/fighter_loading.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fighter_motions.h"

namespace fixture {

namespace {

// The camera entry: the track file's header (no segment of its own: the
// scene's track is one keyed block), then the block: its header with the key
// count, then a key a frame, the eye sliding from one side of the stage to
// the other while it looks at the middle.
// The track file's header and the keyed block's header, in bytes.
constexpr size_t kTrackFileHeader = 72;
constexpr size_t kTrackBlockHeader = 32;

Bytes SceneTrack() {
    Writer w;
    w.Zeros(kTrackFileHeader);
    const size_t block = w.size();
    w.Zeros(kTrackBlockHeader);
    SetBe16(w.bytes(), block + 4, kSceneTrackKeys);
    for (uint16_t k = 0; k < kSceneTrackKeys; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(kSceneTrackKeys - 1);
        for (float v : kSceneTrackTarget) w.F32(v);
        for (int c = 0; c < 3; ++c) w.F32(kSceneTrackEyeStart[c] + (kSceneTrackEyeEnd[c] - kSceneTrackEyeStart[c]) * t);
        w.F32(kSceneTrackFovAngle);
    }
    return w.Take();
}

// The mode's sound set (entry 6): one block of a fanfare and a gong, which the
// scene registers as the mode's sounds (the special bout's in pool 3, bank 0).
Bytes ModeSoundSet() {
    const std::vector<FightSound> sounds = {{"fanfare", 520, 780, 0.08f, 0.1f}, {"gong", 180, 160, 0.12f, 0.3f}};
    return sound_packs::Pack({SoundBlock(sounds, kModeSoundSetSeed)});
}

}  // namespace

Bytes SceneDataBlock() {
    const Bytes track = SceneTrack();
    Writer first;
    first.U32(0);
    return OffsetTableBlock(
        {StillClipBank(), first.Take(), track, Bytes{}, track, track, ModeSoundSet(), Bytes{}, Bytes{}});
}

void AddSceneCameraFiles(FixtureGame& game) {
    for (int member : {kSpecialBoutSceneMember, kPresetEntranceSceneMember})
        game.PutMember(game::fight::kFighterFileArchive, member, SceneDataBlock());
    game.Note("archive 5, members " + std::to_string(kSpecialBoutSceneMember) + " and " +
              std::to_string(kPresetEntranceSceneMember) +
              ": the special bout's and the preset entrance's scene data (scene kinds 2 and 3): the still clip bank, "
              "a first word of 0, and a camera track of one keyed block (" +
              std::to_string(kSceneTrackKeys) +
              " keys, the eye sliding across the stage's front while it looks at its middle) in each camera entry "
              "(2, 4 and 5), which the scene's reset track plays on the shot camera; the mode's sound set (entry 6, "
              "two sounds the scene registers); the part data and the character sound entries empty");
}

void AddCameraShotValues(FixtureGame& game) {
    game.PutFloat(kDrawnPoseLengthAddress, kDrawnPoseFrames);
    game.Note(
        "image word 0x82008A28: the decision after a drawn round poses for 64 frames (two of the stand's "
        "loops, in which the stand's camera shots play)");
}

}  // namespace fixture
