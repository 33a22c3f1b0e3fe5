// Scene data and mode set-up: the scene data load by scene kind, the ready
// check, the applied data (sounds, opponent part data, camera entry, the
// fighters' words and placement), the defaults at the fighters' task start,
// the mode start rules and game mode 14's opponent set-up.
#include <string>
#include <vector>

#include "../records/fighter_fixture.h"
#include "game/camera/camera_commands.h"
#include "game/camera/camera_tracks.h"
#include "game/camera/camera_work.h"
#include "game/effects/stage/ambient_effects.h"
#include "game/flow/practice/practice_marker.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/framework/accessors.h"
#include "game/framework/file_load_task.h"
#include "game/framework/offset_table.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/settings/item_marks.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/file_read.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/records/player_setup.h"
#include "game/records/read_completion.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"
#include "game/sound/sound_loads.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kArenaBase = 0x41000000;
constexpr int32_t kArenaCapacity = 0x80000;

flow::GameState& Game() { return *flow::GetGameState(); }
GuestPtr<platform::ReadCompletion> SceneLoad() { return GuestPtr<platform::ReadCompletion>(kSceneDataLoadAddress); }

class SceneDataTest : public FighterTest {
protected:
    SceneDataTest() {
        GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(kSceneDataArena);
        arena->base = kArenaBase;
        arena->capacity = kArenaCapacity;
        Game().controllingPlayer = f0.Address();
        Game().opponentFighter = f1.Address();
        Store32(kSceneDataRequestAddress, 0x31);
        Store32(kSceneDataRequestAddress + 4, 0x32);
        memberSize_.Returns(0x1000);
        PlaceSceneData();
    }

    // The scene data block: nine entries of 32 bytes; entry i starts with
    // the word 0x100 + i, entry 6 has `entry6` bytes. The camera entries (2, 4
    // and 5) are camera tracks: the track file's header and a keyed block of
    // no key.
    void PlaceSceneData(uint32_t entry6 = 32) {
        const GuestAddress block = kArenaBase + kSceneDataOffset;
        Store32(block, 9);
        uint32_t offset = 4 + 4 * 10;
        for (uint32_t i = 0; i < 9; ++i) {
            Store32(block + 4 + 4 * i, offset);
            Store32(block + offset, 0x100 + i);
            const bool track = i == 2 || i == 4 || i == 5;
            if (track) Store16(block + offset + kTrackKeyCount, 0);
            offset += i == 6 ? entry6 : track ? kTrackEntryBytes : 32;
        }
        Store32(block + 4 + 4 * 9, offset);
    }
    // A camera entry's bytes, and where its keyed block's key count lies.
    static constexpr uint32_t kTrackEntryBytes = camera::kCameraTrackHeaderSize + camera::kCameraTrackSegmentHeaderSize;
    static constexpr uint32_t kTrackKeyCount = camera::kCameraTrackHeaderSize + 4;
    static GuestAddress Entry(int32_t i) { return framework::GetOffsetTableEntry(kArenaBase + kSceneDataOffset, i); }

    FakeRoutine<decltype(framework::SpawnFileLoadTask)> load_{&framework::SpawnFileLoadTask};
    FakeRoutine<decltype(platform::GetArchiveMemberSize)> memberSize_{&platform::GetArchiveMemberSize};
    FakeRoutine<decltype(sound::LoadSoundBank)> bank_{&sound::LoadSoundBank};
};

TEST_F(SceneDataTest, TheLoadByKind) {
    struct Case {
        int32_t kind;
        int16_t mode;
        int32_t step;
        int32_t file;  // -1: nothing loaded
        bool bank;
    };
    f0->characterId = 12;  // class 3
    for (Case c : {Case{0, 2, 7, -1, false}, Case{0, 1, 6, -1, false}, Case{0, 1, 7, 3 + 7, false},
                   Case{1, 3, 0, 3 + 7, false}, Case{2, 3, 0, 40, true}, Case{3, 3, 0, 41, true},
                   Case{4, 3, 0, -1, true}, Case{5, 3, 0, -1, false}, Case{-1, 3, 0, -1, false}}) {
        const size_t loads = load_.callCount(), banks = bank_.callCount();
        Game().gameMode = c.mode;
        Game().word204 = c.step;
        SceneLoad()->size = 77;
        const int32_t pending = LoadModeResources(c.kind);
        EXPECT_EQ(SceneLoad()->size, 0) << c.kind;
        EXPECT_EQ(pending, c.file >= 0 ? 1 : 0) << c.kind << " mode " << c.mode;
        EXPECT_EQ(SceneLoad()->finished, c.file >= 0 ? 0u : 1u) << c.kind;
        ASSERT_EQ(load_.callCount(), loads + (c.file >= 0 ? 1 : 0)) << c.kind;
        if (c.file >= 0) {
            const auto call = load_.calls().back();
            EXPECT_EQ(std::get<0>(call), 0x31);
            EXPECT_EQ(std::get<1>(call), 5);
            EXPECT_EQ(std::get<2>(call), c.file) << c.kind;
            EXPECT_EQ(std::get<3>(call), kArenaBase + kSceneDataOffset);
            EXPECT_EQ(std::get<4>(call), kSceneDataLoadAddress);
            EXPECT_EQ(std::get<5>(call), 0u);
            EXPECT_EQ(std::get<6>(call), 2);
            EXPECT_EQ(std::get<7>(call), 2u);
            EXPECT_EQ(std::get<10>(call), 0x32u);
        }
        EXPECT_EQ(bank_.callCount(), banks + (c.bank ? 1 : 0)) << c.kind;
    }
}

TEST_F(SceneDataTest, TheIntroClassAndItsAlternativeVoices) {
    f0->characterId = 23;  // class 1
    f1->characterId = 4;
    Game().word15C = 1;
    LoadModeResources(1);
    ASSERT_EQ(load_.callCount(), 1u);
    EXPECT_EQ(std::get<2>(load_.calls()[0]), 1 + 16 + 7);
}

TEST_F(SceneDataTest, TheSoundBankOfTheSoloFighter) {
    Game().soloFighter = 1;
    LoadModeResources(4);
    ASSERT_EQ(bank_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(bank_.calls()[0]), f1.Address());
    EXPECT_EQ(std::get<1>(bank_.calls()[0]), 2);
    EXPECT_EQ(std::get<2>(bank_.calls()[0]), framework::GetAlternatingSceneBuffer(1));
}

TEST_F(SceneDataTest, AFileLargerThanItsPlaceIsNotLoaded) {
    guest::testing::LogCapture log("io");
    memberSize_.Returns(kArenaCapacity - kSceneDataOffset + 1);
    EXPECT_EQ(LoadModeResources(2), 0);
    EXPECT_EQ(load_.callCount(), 0u);
    EXPECT_EQ(SceneLoad()->finished, 1u);
    EXPECT_FALSE(log.Lines().empty());
    memberSize_.Returns(kArenaCapacity - kSceneDataOffset);
    EXPECT_EQ(LoadModeResources(2), 1);
}

TEST_F(SceneDataTest, TheReadyCheck) {
    FakeRoutine<decltype(sound::GetSoundFlagBitIndex)> soundFlag(&sound::GetSoundFlagBitIndex);
    struct Case {
        uint8_t twoHumans;
        uint32_t loadDone;
        int32_t soundBit;
        int32_t ready;
    };
    for (Case c : {Case{1, 0, 0, 1}, Case{0, 0, 32, 0}, Case{0, 1, 0, 0}, Case{0, 1, 31, 1}}) {
        Game().byte12 = c.twoHumans;
        SceneLoad()->finished = c.loadDone;
        soundFlag.Returns(c.soundBit);
        EXPECT_EQ(IsModeSceneReady(), c.ready) << int{c.twoHumans} << c.loadDone << c.soundBit;
    }
}

TEST_F(SceneDataTest, KindZeroOutsideTheIntroIsReadyAtOnce) {
    Game().gameMode = 3;
    EXPECT_EQ(LoadModeResources(0), 0);
    FakeRoutine<decltype(sound::GetSoundFlagBitIndex)> soundFlag(&sound::GetSoundFlagBitIndex);
    soundFlag.Returns(32);
    EXPECT_EQ(IsModeSceneReady(), 1);
    soundFlag.Returns(0);
    EXPECT_EQ(IsModeSceneReady(), 0) << "unless the sound front end says otherwise";
}

// Every neighbour of the parameters' application faked but the sound front-end's set registrations.
class ApplySceneSoundTest : public SceneDataTest {
protected:
    ApplySceneSoundTest() {
        f0->rootHeight = 0.25f;
        f1->rootHeight = 0.75f;
    }
    std::vector<int32_t> CameraEntries() {
        std::vector<int32_t> entries;
        for (const auto& c : cameraData_.calls())
            for (int32_t i = 0; i < 9; ++i)
                if (std::get<0>(c) == Entry(i)) entries.push_back(i);
        return entries;
    }

    FakeRoutine<decltype(LoadFighterPartData)> part_{&LoadFighterPartData};
    FakeRoutine<decltype(camera::RunCameraCommand)> cameraCommand_{&camera::RunCameraCommand};
    FakeRoutine<decltype(camera::SetCameraWorkDataBuffer)> cameraData_{&camera::SetCameraWorkDataBuffer};
    FakeRoutine<decltype(camera::ResetCameraWorkState)> cameraReset_{&camera::ResetCameraWorkState};
    FakeRoutine<decltype(flow::PositionFightersForStage)> position_{&flow::PositionFightersForStage};
    FakeRoutine<decltype(ClearFighterWordAndReset)> clear_{&ClearFighterWordAndReset};
    FakeRoutine<decltype(ResetFighterMotion)> motion_{&ResetFighterMotion};
    FakeRoutine<decltype(ApplyFighterRoundParams)> round_{&ApplyFighterRoundParams};
    FakeRoutine<decltype(ResetFighterForRound)> reset_{&ResetFighterForRound};
};

class ApplySceneTest : public ApplySceneSoundTest {
protected:
    FakeRoutine<decltype(sound::RegisterModeCharacterSounds)> fighterSound_{&sound::RegisterModeCharacterSounds};
    FakeRoutine<decltype(sound::RegisterModeSoundSet)> sceneSound_{&sound::RegisterModeSoundSet};
};

// The intro's entries 7 and 8 become the mode sets resident for the two fighters' players (the one of the larger
// character id gets entry 8): their loads are no longer pending and the entries are kept under the mode-set key,
// even when an entry is no sound pack (nothing is registered then).
TEST_F(ApplySceneSoundTest, TheIntroEntriesBecomeThePlayersResidentModeSets) {
    f0->characterId = 5;
    f1->characterId = 9;
    *sound::PendingLoadWord(0) = 1;
    *sound::PendingLoadWord(1) = 1;
    ApplyModeParameters(1);
    const uint32_t px = Load8(kFighterRecord1Address) & 1u, py = Load8(kFighterRecord0Address) & 1u;
    ASSERT_NE(px, py);
    GuestPtr<sound::SoundFrontEndState> state = sound::SoundState();
    EXPECT_EQ(state->packAddress[px], Entry(8));
    EXPECT_EQ(state->packAddress[py], Entry(7));
    for (uint32_t p : {px, py}) {
        EXPECT_EQ(*sound::PendingLoadWord(p), 0u) << p;
        EXPECT_EQ(state->setKey[p] & 0xFF, 2) << p;
    }
}

TEST_F(ApplySceneTest, KindZeroOnlyStoresTheKind) {
    Store32(kSceneDataKindAddress, 3);
    ApplyModeParameters(0);
    EXPECT_EQ(Load32(kSceneDataKindAddress), 0u);
    EXPECT_EQ(cameraCommand_.callCount(), 0u);
    EXPECT_EQ(position_.callCount(), 0u);
}

TEST_F(ApplySceneTest, TheIntroSoundsGoToTheLargerIdFirstOrThePlayerOnlyCharacter) {
    struct Case {
        int16_t player, opponent;
        GuestAddress x;  // the fighter given entry 8
    };
    for (Case c : {Case{5, 9, kFighterRecord1Address}, Case{9, 5, kFighterRecord0Address},
                   Case{7, 7, kFighterRecord0Address}, Case{31, 32, kFighterRecord0Address}}) {
        const size_t before = fighterSound_.callCount();
        f0->characterId = c.player;
        f1->characterId = c.opponent;
        ApplyModeParameters(1);
        ASSERT_EQ(fighterSound_.callCount(), before + 2);
        const auto toY = fighterSound_.calls()[before];
        const auto toX = fighterSound_.calls()[before + 1];
        EXPECT_EQ(std::get<2>(toY), Entry(7));
        EXPECT_EQ(std::get<2>(toX), Entry(8));
        EXPECT_EQ(std::get<3>(toY), 32u) << "held to the entry's bytes";
        EXPECT_EQ(std::get<3>(toX), 32u);
        EXPECT_EQ(std::get<1>(toX), 2);
        EXPECT_EQ(std::get<0>(toX), c.x) << c.player << " " << c.opponent;
        EXPECT_NE(std::get<0>(toY), c.x);
    }
    EXPECT_EQ(part_.callCount(), 0u);
    EXPECT_EQ(reset_.callCount(), 0u);
}

TEST_F(ApplySceneTest, KindsTwoAndThreeLoadTheOpponentsPartDataAsCharacterNineteen) {
    for (int32_t kind : {2, 3}) {
        f1->colourA = 8;
        f1->partData = 0x1234;
        part_.Invokes([](GuestPtr<FighterRecord> f, GuestAddress, int32_t, int32_t, GuestAddress) {
            EXPECT_EQ(f->colourA, 19);
            f->partData = 0x9999;
        });
        const size_t parts = part_.callCount();
        ApplyModeParameters(kind);
        ASSERT_EQ(part_.callCount(), parts + 1);
        const auto call = part_.calls().back();
        EXPECT_EQ(std::get<0>(call).Address(), f1.Address());
        EXPECT_EQ(std::get<1>(call), Entry(3));
        EXPECT_EQ(std::get<2>(call), 32);
        EXPECT_EQ(std::get<3>(call), -1);
        EXPECT_EQ(std::get<4>(call), Entry(7));
        EXPECT_EQ(f1->colourA, 8) << kind;
        EXPECT_EQ(f1->partData, 0x1234u) << kind;
        ASSERT_GE(reset_.callCount(), 1u);
        EXPECT_EQ(std::get<0>(reset_.calls().back()).Address(), f1.Address());
        EXPECT_EQ(std::get<1>(reset_.calls().back()).Address(), f0.Address());
    }
    EXPECT_EQ(fighterSound_.callCount(), 0u);
}

TEST_F(ApplySceneTest, TheCameraEntryByKindModeAndCharacter) {
    struct Case {
        int32_t kind;
        int16_t mode;
        int16_t player;
        int32_t entry;
    };
    for (Case c : {Case{1, 3, 5, 2}, Case{2, 3, 11, 2}, Case{3, 3, 3, 2}, Case{4, 3, 11, 5}, Case{4, 3, 3, 5},
                   Case{4, 3, 22, 5}, Case{4, 3, 28, 5}, Case{4, 3, 12, 4}, Case{4, 14, 11, 4}}) {
        Game().gameMode = c.mode;
        f0->characterId = c.player;
        ApplyModeParameters(c.kind);
        EXPECT_EQ(CameraEntries().back(), c.entry) << c.kind << " mode " << c.mode << " character " << c.player;
    }
    ASSERT_FALSE(cameraCommand_.calls().empty());
    const auto command = cameraCommand_.calls().back();
    EXPECT_EQ(std::get<0>(command), kFighterRecord0Address);
    EXPECT_EQ(std::get<1>(command), 14);
    EXPECT_EQ(cameraReset_.callCount(), cameraCommand_.callCount());
}

TEST_F(ApplySceneTest, TheFightersWordsAndPlacement) {
    PlaceSceneData(0);
    const GuestAddress display = Alloc(0x80);
    Store32(effects::kThirdDisplayObjectWord, display);
    const GuestAddress hud = Alloc(0x200);
    Store8(hud + 0x150, 1);
    Store32(frontend::kHudTaskPointerAddress, hud);
    Game().matchRunning = 1;
    ApplyModeParameters(4);
    EXPECT_EQ(Load32(kSceneDataKindAddress), 4u);
    EXPECT_EQ(sceneSound_.callCount(), 0u) << "entry 6 has no bytes";
    EXPECT_EQ(Game().matchRunning, 0);
    EXPECT_EQ(Load32(display + 0x68), 8u);
    EXPECT_EQ(Load8(hud + 0x150), 0u);
    std::vector<int32_t> selectors;
    for (const auto& c : position_.calls()) selectors.push_back(std::get<0>(c));
    EXPECT_EQ(selectors, (std::vector<int32_t>{-1, 0, 1}));
    for (GuestPtr<FighterRecord> f : {f0, f1}) {
        EXPECT_EQ(f->clipBanks[3], Entry(0));
        EXPECT_EQ(f->clipBanks[11], 0x101u) << "the first word of entry 1";
    }
    ASSERT_EQ(round_.callCount(), 2u);
    EXPECT_EQ(std::get<2>(round_.calls()[0]), 0.25f);
    EXPECT_EQ(std::get<2>(round_.calls()[1]), 0.75f);
    EXPECT_EQ(std::get<1>(round_.calls()[1]), 0.0f);
    EXPECT_EQ(std::get<1>(motion_.calls()[0]), 0);
    EXPECT_EQ(clear_.callCount(), 2u);
    EXPECT_EQ(reset_.callCount(), 0u);
    // With scene sound data and without the two objects.
    PlaceSceneData(16);
    Store32(effects::kThirdDisplayObjectWord, 0);
    Store32(frontend::kHudTaskPointerAddress, 0);
    ApplyModeParameters(4);
    ASSERT_EQ(sceneSound_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(sceneSound_.calls()[0]), Entry(6));
    EXPECT_EQ(std::get<1>(sceneSound_.calls()[0]), 16u);
}

TEST_F(ApplySceneTest, EntriesOutsideTheBlocksPlaceAreNotUsed) {
    guest::testing::LogCapture log("io");
    // Entry 3 claims a megabyte (past arena 10's end); entry 1 starts past
    // the arena, so entry 0, which ends there, is refused too.
    const GuestAddress block = kArenaBase + kSceneDataOffset;
    Store32(block + 4 + 4 * 4, Load32(block + 4 + 4 * 3) + 0x100000);
    Store32(block + 4 + 4 * 1, 0x7FFFFFF0);
    ApplyModeParameters(2);
    EXPECT_EQ(part_.callCount(), 0u) << "the opponent's part data is not read past the arena";
    for (GuestPtr<FighterRecord> f : {f0, f1}) {
        EXPECT_EQ(f->clipBanks[3], 0u);
        EXPECT_EQ(f->clipBanks[11], 0u);
    }
    EXPECT_EQ(CameraEntries(), (std::vector<int32_t>{2})) << "the entries inside are used";
    EXPECT_FALSE(log.Lines().empty());
}

// A camera entry too short for the track file's header, or whose keyed block
// counts more keys than the entry holds, is not handed to the camera: the
// scene's track is left with no data (nothing is read past the entry), and
// the log says why.
TEST_F(ApplySceneTest, ACameraEntryWithoutAWholeTrackIsNotUsed) {
    struct Case {
        const char* what;
        uint16_t keys;
        bool shorten;  // entry 2 ends 40 bytes into the track file's header
        bool used;
    };
    for (Case c : {Case{"no key", 0, false, true}, Case{"a key past the entry", 1, false, false},
                   Case{"many keys", 0xFFFF, false, false}, Case{"a cut header", 0, true, false}}) {
        PlaceSceneData();
        const GuestAddress block = kArenaBase + kSceneDataOffset;
        Store16(Entry(2) + kTrackKeyCount, c.keys);
        if (c.shorten) Store32(block + 4 + 4 * 3, Load32(block + 4 + 4 * 2) + 40);
        GuestPtr<camera::PermanentCameraWork> permanent = camera::PermanentCameraWorkBody();
        permanent->trackHeader = 0x1230;
        permanent->trackData = 0x1230 + camera::kCameraTrackHeaderSize;
        guest::testing::LogCapture log("io");
        const size_t before = cameraData_.callCount();
        Game().gameMode = 3;
        ApplyModeParameters(2);
        EXPECT_EQ(cameraData_.callCount(), before + (c.used ? 1 : 0)) << c.what;
        if (c.used) continue;
        EXPECT_EQ(permanent->trackHeader, 0u) << c.what;
        EXPECT_EQ(permanent->trackData, 0u) << c.what;
        bool said = false;
        for (const auto& line : log.CategoryLines())
            said = said || line.text.find("camera entry 2") != std::string::npos;
        EXPECT_TRUE(said) << c.what;
    }
}

TEST_F(SceneDataTest, TheDefaultsAtTheFightersTaskStart) {
    const GuestAddress shared = Alloc(64);
    Store32(shared, 2);
    Store32(shared + 4, 16);
    Store32(shared + 8, 24);
    Store32(shared + 12, 40);
    FighterShared()->sharedFightData = shared;
    for (int32_t kind : {1, 2, 3, 4}) {
        Store32(kSceneDataKindAddress, static_cast<uint32_t>(kind));
        FighterPoseBlock& block = f1->poseBlock;
        block.mainCountB = 3;
        block.chainCountB = 4;
        block.slotListB = 0x500;
        block.chainList2 = 0x600;
        block.mainCountA = 9;
        LoadModeDefaultsFromTable();
        EXPECT_EQ(f0->clipBanks[3], shared + 24);
        EXPECT_EQ(f1->clipBanks[3], shared + 24);
        const bool cleared = kind == 2 || kind == 3;
        EXPECT_EQ(block.mainCountB, cleared ? 0 : 3) << kind;
        EXPECT_EQ(block.chainCountB, cleared ? 0 : 4) << kind;
        EXPECT_EQ(block.slotListB, cleared ? 0u : 0x500u) << kind;
        EXPECT_EQ(block.chainList2, cleared ? 0u : 0x600u) << kind;
        EXPECT_EQ(block.mainCountA, 9) << kind;
    }
    Game().opponentFighter = 0;  // without an opponent nothing is cleared
    Store32(kSceneDataKindAddress, 2);
    LoadModeDefaultsFromTable();
}

TEST_F(SceneDataTest, TheParameterResetForwardsToTheCameraWorks) {
    FakeRoutine<decltype(camera::ResetCameraWorkBlocks)> blocks(&camera::ResetCameraWorkBlocks);
    ForwardToParamReset();
    EXPECT_EQ(blocks.callCount(), 1u);
}

TEST_F(SceneDataTest, TheModeStartRules) {
    FakeRoutine<decltype(game::flow::SetPracticeFighter)> practice(&game::flow::SetPracticeFighter);
    for (int16_t mode : {1, 7, 10, 14}) {
        Game().gameMode = mode;
        f0->controlMode = 1;
        f1->controlMode = 2;
        ApplyModeStartRules();
        EXPECT_EQ(f0->controlMode, mode == 10 ? 3 : 1) << mode;
        EXPECT_EQ(f1->controlMode, mode == 10 ? 3 : 2) << mode;
    }
    ASSERT_EQ(practice.callCount(), 1u);
    EXPECT_EQ(std::get<0>(practice.calls()[0]), game::flow::kPracticeModeStateAddress);
    EXPECT_EQ(std::get<1>(practice.calls()[0]), f0.Address());
}

class Mode14OpponentTest : public FighterTest {
protected:
    Mode14OpponentTest() {
        Game().gameMode = 14;
        Game().controllingPlayer = f0.Address();
        Game().opponentFighter = f1.Address();
        f0->progressIndex = 5;
        info_ = GuestPtr<CharacterInfoRecord>(Alloc(sizeof(CharacterInfoRecord)));
        f0->link7C = GuestPtr<FighterLinkRecord>(info_.Address());
        triple_.Invokes([](int32_t, GuestPtr<be<int32_t>> a, GuestPtr<be<int32_t>> b, GuestPtr<be<int32_t>> c) {
            *a = 7;
            *b = 10;
            *c = 3;
            return 0;
        });
        range_.Invokes([](GuestPtr<be<uint32_t>> a, GuestPtr<be<uint32_t>> b) {
            *a = 40;
            *b = 90;
        });
    }
    // Sets pair p (index 0..4) to fire through the low half of the mask word.
    static void FirePair(int p) {
        Store32(game::fight::kPlayerSetupTableAddress, 1);
        GetPlayerSetupTable()->entries[0].*game::flow::kOptionPairWords[p] = 1u;
    }

    GuestPtr<CharacterInfoRecord> info_;
    FakeRoutine<decltype(opponent::ResetCpuControlForRound)> resetA_{&opponent::ResetCpuControlForRound};
    FakeRoutine<decltype(opponent::ClearCpuDecisionWords)> resetB_{&opponent::ClearCpuDecisionWords};
    FakeRoutine<decltype(frontend::GetCurrentOptionTriple)> triple_{&frontend::GetCurrentOptionTriple};
    FakeRoutine<decltype(frontend::GetItemMarkCounters)> range_{&frontend::GetItemMarkCounters};
    FakeRoutine<decltype(opponent::SetCpuLevel)> level_{&opponent::SetCpuLevel};
    FakeRoutine<decltype(opponent::SelectCpuBehaviourSet)> behaviour_{&opponent::SelectCpuBehaviourSet};
    FakeRoutine<decltype(opponent::InitCpuController)> style_{&opponent::InitCpuController};
    FakeRoutine<decltype(opponent::SetCpuProgressCounters)> setRange_{&opponent::SetCpuProgressCounters};
    FakeRoutine<decltype(opponent::ResetCpuWorkAreas)> work_{&opponent::ResetCpuWorkAreas};
};

TEST_F(Mode14OpponentTest, TheOpponentOfModeFourteenGetsTheOptionsLevelBehaviourStyleAndRange) {
    SetUpMode14Opponent(f1.Address());
    const GuestAddress record = ::game::opponent::kCpuControlRecordAddress + opponent::kCpuOpponentRecordSize;
    EXPECT_EQ(std::get<0>(resetA_.calls().at(0)), record);
    EXPECT_EQ(std::get<0>(resetB_.calls().at(0)), record);
    EXPECT_EQ(std::get<0>(triple_.calls().at(0)), 5) << "the player's progress index";
    EXPECT_EQ(std::get<1>(level_.calls().at(0)), 10);
    EXPECT_EQ(std::get<1>(behaviour_.calls().at(0)), 3);
    EXPECT_EQ(std::get<1>(style_.calls().at(0)), 7);
    EXPECT_EQ(setRange_.calls().at(0), std::make_tuple(record, 40, 90));
    EXPECT_EQ(std::get<0>(work_.calls().at(0)), record);
}

TEST_F(Mode14OpponentTest, TheLevelAdjustmentsOfPairsFourAndFive) {
    struct Case {
        int pair;  // -1 none
        int16_t alternate;
        int32_t level;
    };
    for (Case c : {Case{-1, 0, 10}, Case{3, 0, 8}, Case{3, 1, 10}, Case{4, 1, 8}, Case{4, 0, 10}}) {
        PlayerSetupEntry& entry = GetPlayerSetupTable()->entries[0];
        entry.mask = 0u, entry.*game::flow::kOptionPairWords[3] = 0u, entry.*game::flow::kOptionPairWords[4] = 0u;
        if (c.pair >= 0) FirePair(c.pair);
        info_->alternateFlag = c.alternate;
        SetUpMode14Opponent(f1.Address());
        EXPECT_EQ(std::get<1>(level_.calls().back()), c.level) << c.pair << " " << c.alternate;
    }
}

TEST_F(Mode14OpponentTest, OtherModesAndThePlayerOnlyGetTheResets) {
    SetUpMode14Opponent(f0.Address());
    Game().gameMode = 3;
    SetUpMode14Opponent(f1.Address());
    EXPECT_EQ(resetA_.callCount(), 2u);
    EXPECT_EQ(resetB_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(resetA_.calls()[0]), ::game::opponent::kCpuControlRecordAddress);
    EXPECT_EQ(triple_.callCount(), 0u);
    EXPECT_EQ(level_.callCount(), 0u);
    EXPECT_EQ(work_.callCount(), 0u);
}

}  // namespace
