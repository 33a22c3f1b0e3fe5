// The fixture game's scene data of the course's closing scenes (the special
// bout's and the preset entrance's) where the game reads them, and read back
// through the game's own readers: every entry inside the block, the still
// clip bank in entry 0, and in each camera entry a keyed track whose keys all
// lie in the entry, as the scene's set-up requires before it hands the track
// to the camera; and in entry 6 a sound pack of one block, the mode's sound
// set the scene registers. The fighters' own camera data (their second data
// file's camera entry) passes the game's shot check, and its shot fits the
// fight camera's link either way and plays past the shot's start.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/camera/camera_shots.h"
#include "game/camera/camera_tracks.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/framework/offset_table.h"
#include "game/platform/files/archive.h"
#include "game/sound/sound_packs.h"
#include "programs/matchrun/match_world.h"
#include "support/child_run.h"
#include "support/guest_fixture.h"
#include "tools/fixture_game/camera_shot_rules.h"
#include "tools/fixture_game/fighter_motions.h"
#include "tools/fixture_game/scene_camera_files.h"

namespace fixture_scene_camera_testing {

using guest::GuestAddress;

struct MemberSizes {
    bool started = false;
    uint32_t special = 0, entrance = 0;
};

TEST(FixtureSceneCamera, BothScenesDataLieAtTheMembersTheScenesRead) {
    const MemberSizes sizes = guest::testing::RunInChildProcess<MemberSizes>([] {
        MemberSizes out;
        matchrun::MatchWorld world(matchrun::WorldOptions{});
        out.started = world.ok();
        if (!out.started) return out;
        using game::platform::GetArchiveMemberSize;
        out.special = GetArchiveMemberSize(game::fight::kFighterFileArchive, fixture::kSpecialBoutSceneMember);
        out.entrance = GetArchiveMemberSize(game::fight::kFighterFileArchive, fixture::kPresetEntranceSceneMember);
        return out;
    });
    ASSERT_TRUE(sizes.started);
    EXPECT_EQ(sizes.special, fixture::SceneDataBlock().size());
    EXPECT_EQ(sizes.entrance, fixture::SceneDataBlock().size());
}

class FixtureSceneBlock : public guest::testing::GuestTest {};

TEST_F(FixtureSceneBlock, ItsEntriesReadBackThroughTheGamesReaders) {
    const fixture::Bytes bytes = fixture::SceneDataBlock();
    const GuestAddress block = PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    game::framework::OffsetTableEntry entry[9];
    for (int32_t i = 0; i < 9; ++i)
        ASSERT_EQ(game::framework::LocateOffsetTableEntry(block, static_cast<uint32_t>(bytes.size()), i, entry[i]),
                  game::framework::OffsetTableStatus::kOk)
            << i;
    const fixture::Bytes still = fixture::StillClipBank();
    ASSERT_EQ(entry[0].size, (still.size() + 15) / 16 * 16);
    for (uint32_t k = 0; k < still.size(); ++k) EXPECT_EQ(guest::Load8(entry[0].address + k), still[k]) << k;
    EXPECT_EQ(guest::Load32(entry[1].address), 0u) << "the first word";
    for (int32_t i : {2, 4, 5}) {
        const uint32_t size = entry[i].size;
        ASSERT_GE(size, game::camera::kCameraTrackHeaderSize) << i;
        const GuestAddress track = entry[i].address + game::camera::kCameraTrackHeaderSize;
        EXPECT_TRUE(game::camera::CheckCameraTrackBlock(track, size - game::camera::kCameraTrackHeaderSize)) << i;
        EXPECT_EQ(guest::Load16(track + 4), fixture::kSceneTrackKeys) << i;
        // The first key looks at the stage's middle from the start of the eye's slide.
        const GuestAddress key = track + game::camera::kCameraTrackSegmentHeaderSize;
        EXPECT_EQ(guest::LoadFloat(key + 4), fixture::kSceneTrackTarget[1]) << i;
        EXPECT_EQ(guest::LoadFloat(key + 12), fixture::kSceneTrackEyeStart[0]) << i;
        EXPECT_EQ(guest::LoadFloat(key + 24), fixture::kSceneTrackFovAngle) << i;
    }
    ASSERT_GE(entry[6].size, game::sound::kSoundPackBlocksOffset + sizeof(game::sound::SoundPackBlock));
    EXPECT_EQ(guest::Load32(entry[6].address + 16), game::sound::kSoundPackVersion) << "the mode's sound set";
    EXPECT_EQ(guest::Load32(entry[6].address + 20), 1u) << "its block count";
    for (int32_t i : {3, 7, 8}) EXPECT_EQ(entry[i].size, 0u) << i;
}

class FixtureFighterShots : public guest::testing::GuestTest {};

TEST_F(FixtureFighterShots, TheCameraDataPassesTheShotCheckAndItsShotOutlastsItsStart) {
    const fixture::Bytes bytes = fixture::FighterShotData();
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    const GuestAddress block = PlaceBytes(bytes.data(), size);
    ASSERT_TRUE(game::camera::CheckFighterShotBlock(block, size));
    game::framework::OffsetTableEntry shots, groups, keys;
    ASSERT_EQ(game::framework::LocateOffsetTableEntry(block, size, 0, shots), game::framework::OffsetTableStatus::kOk);
    ASSERT_EQ(game::framework::LocateOffsetTableEntry(block, size, 1, groups), game::framework::OffsetTableStatus::kOk);
    ASSERT_EQ(game::framework::LocateOffsetTableEntry(block, size, 2, keys), game::framework::OffsetTableStatus::kOk);
    EXPECT_EQ(guest::Load16(groups.address + 2), 0u) << "group 0 is the only group";
    ASSERT_EQ(guest::Load16(groups.address + 24), 1u) << "of one choice";
    EXPECT_EQ(guest::Load16(groups.address + 32), 0u) << "shot 0";
    // A same-link flag of 0 with an other-link flag of 1: the shot fits a
    // linked subject (side 0) and an unlinked one (side 1).
    EXPECT_EQ(guest::Load16(shots.address + 52), 0u);
    EXPECT_EQ(guest::Load16(shots.address + 54), 1u);
    // The shot starts 15 frames after its request; its keys last past that
    // with its fade-out after the start.
    const uint32_t frames = guest::Load16(keys.address + 4), fadeOut = guest::Load16(shots.address + 58);
    EXPECT_GT(frames, 15u);
    EXPECT_GT(frames - fadeOut, 15u);
    EXPECT_GT(guest::Load16(shots.address + 56), 0u) << "a fade-in";
}

}  // namespace fixture_scene_camera_testing
