// The character scene table, the start line and the character-19 values,
// over sentinel image data.
#include "../flow_fixture.h"
#include "game/camera/camera_work.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/records/character_info.h"
#include "game/fight/records/fighter_damage.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match/fighter_fields.h"
#include "game/flow/scenes/character_scene.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/music.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "support/character_tables.h"
#include "support/fake_routine.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kFighter0 = fight::kFighterRecord0Address;
constexpr GuestAddress kFighter1 = fight::kFighterRecord1Address;

class CharacterSceneTest : public FlowTest {
protected:
    CharacterSceneTest() {
        for (int32_t id = 0; id < fight::kAvailabilityRows; ++id) fight::testing::SetCharacterAvailability(id, 1);
        // Entry 0 (the default) and entries of characters 3 and 4.
        Entry(0, 100, 11, -2, 0, 1, 2, 3, 4, 5, 6);
        Entry(3, 600, -1, 42, 1, 10, 20, 30, 40, 50, 60);
        Entry(4, 200, 7, -1, 2, 0, 0, 0, 0, 0, 0);
        // Sentinel image floats.
        const std::pair<GuestAddress, float> floats[] = {
            {0x82003F68, 0.25f}, {0x820040F4, 0.5f},  {0x820007E8, 0.75f}, {0x82007034, 3.0f},
            {0x820126A4, 2.0f},  {0x820007D8, 10.0f}, {0x820126B4, 12.0f}, {0x8200ED90, 1.0f},
            {0x820126B0, 80.0f}, {0x820126AC, 90.0f}, {0x82009F70, 0.5f},  {0x820126A8, -0.5f},
        };
        for (auto [at, value] : floats) StoreFloat(at, value);
        input::PadTime()->frameStepFactor = 1.0f;
        Store32(framework::kScreenEffectPointerAddress, Alloc(0x100));
        // The placement resets the fighter, which reads the common layer-motion block.
        GuestAddress motions = Alloc(64);
        Store32(motions + 4, 16);
        Store32(motions + 8, 48);
        Store32(fight::kLayerMotionBlockWordAddress, motions);
    }
    void Entry(int id, int32_t length, int32_t music, int32_t track, int32_t bank, float a, float b, float c, float d,
               float e, float f) {
        GuestPtr<flow::CharacterSceneEntry> entry(flow::kCharacterSceneTableAddress + 40 * id);
        entry->length = length;
        entry->musicChoice = music;
        entry->musicTrack = track;
        entry->soundBank = bank;
        entry->mode9X = a;
        entry->mode9Z = b;
        entry->mode9Facing = c;
        entry->x = d;
        entry->z = e;
        entry->facing = f;
    }
    void SetCharacter(GuestAddress fighter, int16_t id) { Store16(fighter + 88, static_cast<uint16_t>(id)); }

    // Where the placement put the fighter: (fighter, x, y, z, facing).
    static std::tuple<GuestAddress, float, float, float, float> Placed(GuestAddress fighter) {
        GuestPtr<fight::FighterRecord> f(fighter);
        return {fighter, f->position[0], f->rootHeight, f->position[2], f->yaw};
    }
};

TEST_F(CharacterSceneTest, EntriesFallBackToTheDefault) {
    struct Case {
        int32_t id;
        uint32_t available;
        int expected;
    } cases[] = {{3, 1, 3}, {3, 0, 0}, {5, 1, 0}, {4, 1, 4}};
    for (const Case& c : cases) {
        fight::testing::SetCharacterAvailability(c.id, static_cast<int8_t>(c.available));
        EXPECT_EQ(flow::GetCharacterSceneEntry(c.id).Address(), flow::kCharacterSceneTableAddress + 40 * c.expected);
    }
    // The availability asked is column 3's.
    Store8(fight::kAlternateAvailabilityTableAddress + 6 * 4 + 3, 0);
    EXPECT_EQ(flow::GetCharacterSceneEntry(4).Address(), flow::kCharacterSceneTableAddress);
    Store8(fight::kAlternateAvailabilityTableAddress + 6 * 4 + 3, 1);
    Store8(fight::kAlternateAvailabilityTableAddress + 6 * 4 + 2, 0);
    EXPECT_EQ(flow::GetCharacterSceneEntry(4).Address(), flow::kCharacterSceneTableAddress + 40 * 4);
}

TEST_F(CharacterSceneTest, MusicIdTakesTheRecordUnderATemporaryGameModeNine) {
    // Character 3's record answers its mode-9 value only while the game mode
    // reads 9; in mode 4 it would answer its first per-mode value.
    GuestPtr<fight::CharacterInfoRecord> record(fight::kCharacterInfoTableAddress +
                                                sizeof(fight::CharacterInfoRecord) * 3);
    record->present = 1;
    record->modeValue9 = 33;
    record->modeSetA[0] = 55;
    record->modeSetB[0] = 66;
    flow::GetGameState()->gameMode = 4;
    EXPECT_EQ(flow::GetCharacterSceneMusicId(3), 33);
    EXPECT_EQ(flow::GetGameState()->gameMode, 4);
    EXPECT_EQ(flow::GetCharacterSceneMusicId(4), 7);
}

TEST_F(CharacterSceneTest, MusicByTrackWord) {
    // The music's own state tells what was asked (no engine: nothing is opened).
    GuestPtr<sound::MusicGlobals> music = sound::Music();
    flow::GetGameState()->gameMode = 1;
    flow::StartCharacterSceneMusic(3);  // track 42
    EXPECT_EQ(music->currentTrack, 42);
    EXPECT_EQ(music->levels.level, 0.5f);
    flow::StartCharacterSceneMusic(4);  // -1: a 30-frame fade, the effect level left alone
    EXPECT_EQ(music->levels.level, 0.75f);
    EXPECT_EQ(music->levels.target, 0.0f);
    EXPECT_FLOAT_EQ(music->levels.ramp, -0.75f / 30.0f);
    EXPECT_EQ(music->levels.stopWhenDone, 0);
    EXPECT_EQ(music->currentTrack, -1);
    flow::StartCharacterSceneMusic(0);  // -2: the music choice of +4 (11: track 40)
    EXPECT_EQ(music->currentTrack, 40);
    flow::GetGameState()->gameMode = 15;  // the stage's music (8: track 34)
    Store32(0x825A0144, 8);
    flow::StartCharacterSceneMusic(3);
    EXPECT_EQ(music->currentTrack, 34);
    EXPECT_EQ(music->levels.level, 0.25f);
}

TEST_F(CharacterSceneTest, SceneLengthIsScaledAndSaturates) {
    struct Case {
        int32_t length;
        float scale;
        int32_t frames;
    } cases[] = {{600, 2.0f, 300}, {600, 1.0f, 600}, {599, 2.0f, 299}, {600, 1e-30f, 0x7FFFFFFF}};
    SetCharacter(kFighter0, 3);
    for (const Case& c : cases) {
        Entry(3, c.length, -1, 42, 0, 0, 0, 0, 0, 0, 0);
        input::PadTime()->frameStepFactor = c.scale;
        flow::StartCharacterScene(kFighter0);
        EXPECT_EQ(flow::GetGameState()->sceneLength, c.frames) << c.length << " / " << c.scale;
    }
    EXPECT_EQ(flow::GetGameState()->sceneFighter, kFighter0);
}

// The other scene handler starts the scene through the forwarding routine: the
// same scene as the start itself, for the fighter it is given.
TEST_F(CharacterSceneTest, TheForwardStartsTheSceneOfItsFighter) {
    SetCharacter(kFighter1, 3);
    Store8(kFighter1 + flow::kFighterSideOffset, 1);
    flow::GetGameState()->gameMode = 2;
    flow::GetGameState()->stateFrames = 9;
    input::PadTime()->frameStepFactor = 2.0f;
    CallGuest<void>(GUEST_ADDRESS_OF(flow::StartCharacterSceneForward), kFighter1);
    EXPECT_EQ(flow::GetGameState()->sceneFighter, kFighter1);
    EXPECT_EQ(flow::GetGameState()->sceneSide, 1);
    EXPECT_EQ(flow::GetGameState()->sceneLength, 300);
    EXPECT_EQ(sound::Music()->currentTrack, 42);
    EXPECT_EQ(Placed(kFighter1), std::make_tuple(kFighter1, 40.0f, 0.0f, 50.0f, 60.0f));
    EXPECT_EQ(flow::GetGameState()->stateFrames, 0);
}

TEST_F(CharacterSceneTest, PlacementByGameMode) {
    SetCharacter(kFighter1, 3);
    flow::GetGameState()->gameMode = 9;
    GuestPtr<fight::FighterRecord>(kFighter1)->fighterIndex = 1;
    GuestPtr<fight::FighterRecord>(kFighter1)->bodyNumber = 3;
    flow::GetNamedArena(14)->base = 0x20800000;
    flow::PlaceFighterForCharacterScene(kFighter1);
    EXPECT_EQ(Placed(kFighter1), std::make_tuple(kFighter1, 10.0f, 0.0f, 20.0f, 30.0f));
    EXPECT_EQ(sound::SoundState()->setKey[1], 3 * 256 + 1) << "the character's sound set 1 was asked for";
    flow::GetGameState()->gameMode = 2;
    flow::PlaceFighterForCharacterScene(kFighter1);
    EXPECT_EQ(Placed(kFighter1), std::make_tuple(kFighter1, 40.0f, 0.0f, 50.0f, 60.0f));
    EXPECT_EQ(flow::GetGameState()->stateFrames, 0);
}

TEST_F(CharacterSceneTest, StartLineBySideHeightAndRule) {
    // Both fighters' data is ready, so the readiness rule holds.
    for (GuestAddress f : {kFighter0, kFighter1}) {
        GuestPtr<fight::FighterRecord> record(f);
        record->loadState1 = fight::kLoadStateReady;
        record->loadState2 = fight::kLoadStateReady;
        record->loadState3 = fight::kLoadStateReady;
    }
    struct Case {
        GuestAddress fighter;
        int16_t character;
        uint32_t word104;
        float first, height, facing;
    } cases[] = {
        {kFighter0, 3, 1, -80.0f, 10.0f, 0.5f},
        {kFighter1, 3, 1, 80.0f, 10.0f, -0.5f},
        {kFighter0, 18, 1, -80.0f, 12.0f, 0.5f},
        {kFighter1, 32, 0, 80.0f, 11.0f, -0.5f},  // word +104 is 0: lowered
    };
    Store8(kFighter1, 1);
    for (const Case& c : cases) {
        SetCharacter(c.fighter, c.character);
        Store32(c.fighter + 104, c.word104);
        flow::PlaceFighterAtStartLine(c.fighter);
        EXPECT_EQ(Placed(c.fighter), std::make_tuple(c.fighter, c.first, c.height, 0.0f, c.facing));
    }
    // Without the rule the record is written directly and the fighter moved:
    // the turn-speed ramp and the root approach stop.
    GuestPtr<fight::FighterRecord> f1(kFighter1);
    f1->turnWord = 5;
    for (int i = 0; i < 3; ++i) f1->turnFloats[i] = 0.5f;
    f1->approachFraction = 0.25f;
    f1->loadState1 = 0;
    SetCharacter(kFighter1, 3);
    Store32(kFighter1 + 104, 1);
    flow::PlaceFighterAtStartLine(kFighter1);
    EXPECT_EQ(LoadFloat(kFighter1 + 0x2924), 80.0f);
    EXPECT_EQ(LoadFloat(kFighter1 + 0x28F8), 10.0f);
    EXPECT_EQ(LoadFloat(kFighter1 + 0x2848), -0.5f);
    EXPECT_EQ(f1->turnWord, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f1->turnFloats[i], 0.0f) << i;
    EXPECT_EQ(f1->approachFraction, 0.0f);
}

TEST_F(CharacterSceneTest, CharacterNineteenValues) {
    flow::GameState& game = *flow::GetGameState();
    SetCharacter(kFighter0, 19);
    EXPECT_EQ(flow::IsCharacter19Active(), 0u);  // not active
    Store32(kFighter0 + 116, 1);
    EXPECT_EQ(flow::IsCharacter19Active(), 1u);
    game.short100 = 1;
    game.short102 = 3;
    game.short104 = 4;
    flow::UpdateCharacter19Offset(kFighter0);
    EXPECT_EQ(LoadFloat(kFighter0 + 5476), (3.0f * 2.0f) / 4.0f);
    StoreFloat(kFighter0 + 5468, 9.0f);
    EXPECT_EQ(fight::GetCharacter19EffectScale(kFighter0), (9.0f - 1.5f) / (3.0f / 4.0f));
    game.short100 = 0;
    flow::UpdateCharacter19Offset(kFighter0);
    EXPECT_EQ(LoadFloat(kFighter0 + 5476), 0.0f);
    EXPECT_EQ(fight::GetCharacter19EffectScale(kFighter0), 18.0f);
}

}  // namespace
