// Fighter sounds, the voice-slot cue runner, sound codes, ground sounds and the stage ambience, on the held engine.
#include "game/effects/fighters/character_effects.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/stage/stage_effects.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_face.h"
#include "game/input/pad_state.h"
#include "game/platform/sound/engine_thread.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/music.h"
#include "game/sound/sound_requests.h"
#include "game/sound/stage_ambience.h"
#include "game/sound/voice_slots.h"
#include "game/text/hud_popup.h"
#include "sound_front_fixture.h"
#include "support/hud_wipe.h"

using namespace game::sound;
using namespace guest;
using guest::testing::FakeRoutine;
namespace platform = game::platform;

class FighterSoundTest : public SoundFrontTest {
protected:
    // Character 6 of player 0: slot k holds sound numbers 0..count-1 from bank 2 (slot 3: bank 3, count 48).
    FighterSoundTest() {
        fighter_ = game::fight::GetFighterRecord(0);
        fighter_->fighterIndex = 0;
        fighter_->bodyNumber = 6;
        GuestAddress slots = Alloc(16 * 50);
        for (uint32_t k = 0; k < 16; ++k) {
            for (uint32_t i = 0; i < 48; ++i) Store8(slots + 50 * k + i, static_cast<uint8_t>(i));
            Store8(slots + 50 * k + 48, k == 3 ? 48 : 3);
            Store8(slots + 50 * k + 49, k == 3 ? 3 : 2);
        }
        GuestAddress table = Alloc(34 * 4);
        for (uint32_t c = 0; c < 34; ++c) Store32(table + 4 * c, slots);
        g_fighterSoundImageData.soundTable = table;
        g_fighterSoundImageData.rateLimit = 4.0f;
        g_fighterSoundImageData.rateScale = 0.5f;
        g_fighterSoundImageData.mouthOpenThreshold = 0.25f;
        SoundState()->registeredCharacter[0][1] = 6;
        EXPECT_GE(Register(1, 2, {{}, {}, {}}), 0);  // pool 1 bank 2: class 1, waits 2 frames
        EXPECT_GE(Register(1, 3, std::vector<Entry>(48)), 0);
        TakeRequests();
    }
    // The requests waiting in the pending slots: (bank index, sound, frequency ratio).
    std::vector<SoundEffectRequest> Waiting() {
        std::vector<SoundEffectRequest> w;
        for (uint32_t i = 0; i < kPendingSlotCount; ++i)
            if (Manager()->pending[i] != 0u)
                w.push_back(
                    GuestPtr<PendingSoundRequest>(Manager()->pending[i] + game::framework::kTaskWorkOffset)->request);
        return w;
    }
    GuestPtr<game::fight::FighterRecord> fighter_;
};

TEST_F(FighterSoundTest, SelectionsSlotsAndRefusals) {
    // The puff pool's node: fighter 0's pending puffs are its halfword +196.
    const GuestAddress pool = Alloc(sizeof(game::framework::TaskNode));
    Store32(game::effects::kParticlePoolNodeAddress, pool);
    fighter_->soundPitch = 1.0f;
    EXPECT_EQ(PlayFighterSound(fighter_.Address(), 4, 2, 0), 0);
    std::vector<SoundEffectRequest> w = Waiting();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].pool, 1);
    EXPECT_EQ(w[0].index, 2);
    EXPECT_EQ(w[0].sound, 2);
    EXPECT_EQ(w[0].frequencyRatio, 1.5f) << "pitch 1 + 1.0 x 0.5";
    EXPECT_GE(Load16(pool + 196), 5u) << "the sound asks the pool for five to eight puffs";
    EXPECT_LE(Load16(pool + 196), 8u);
    EXPECT_EQ(Load16(pool + 202), 0u);
    struct Case {
        int32_t id, selection, result;
    } cases[] = {{4, 3, -1}, {4, 192, 1}, {4, -1, 1}, {16, 0, -1}, {4, 50, -1}, {0x100B, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(PlayFighterSound(fighter_.Address(), c.id, c.selection, 0), c.result) << c.id << "," << c.selection;
    fighter_->bodyNumber = 24;
    EXPECT_EQ(PlayFighterSound(fighter_.Address(), 0x4001, 3, 0), 0) << "character 24 makes no sound";
    fighter_->bodyNumber = 7;
    EXPECT_EQ(PlayFighterSound(fighter_.Address(), 4, 0, 0), -1) << "another character than the registered one";
    fighter_->bodyNumber = 6;
    // A bank-3 sound sets the player's voice countdown.
    EXPECT_EQ(PlayFighterSound(fighter_.Address(), 3, 40, 0), 0);
    EXPECT_EQ(SoundState()->voiceCountdown[0], 30);
}

// A fighter-1 sound reaches the puff pool through AddPoolEmissions: its
// pending puffs (+202) grow by 5 to 8 per sound and add up; with no pool the
// sound plays all the same.
TEST_F(FighterSoundTest, AFighterOneSoundAsksThePuffPoolForMore) {
    GuestPtr<game::fight::FighterRecord> second = game::fight::GetFighterRecord(1);
    second->fighterIndex = 1;
    second->bodyNumber = 6;
    SoundState()->registeredCharacter[1][1] = 6;
    ASSERT_GE(Register(2, 2, {{}, {}, {}}), 0);
    TakeRequests();
    EXPECT_EQ(PlayFighterSound(second.Address(), 4, 0, 0), 0) << "no pool: the sound alone";
    TakeRequests();
    const GuestAddress pool = Alloc(sizeof(game::framework::TaskNode));
    Store32(game::effects::kParticlePoolNodeAddress, pool);
    EXPECT_EQ(PlayFighterSound(second.Address(), 4, 1, 0), 0);
    const uint32_t first = Load16(pool + 202);
    EXPECT_GE(first, 5u);
    EXPECT_LE(first, 8u);
    EXPECT_EQ(Load16(pool + 196), 0u) << "fighter 0's record is left alone";
    TakeRequests();
    EXPECT_EQ(PlayFighterSound(second.Address(), 4, 2, 0), 0);
    EXPECT_GE(Load16(pool + 202), first + 5) << "a second sound adds to the first";
    EXPECT_LE(Load16(pool + 202), first + 8);
}

// The character viewer's form of the fighter sound: pitch 1.0, no ownership
// test, ids 2 to 5 set the face's mode 5, the same slots and refusals.
TEST_F(FighterSoundTest, TheViewersFormPlaysAtPitchOneWithoutTheOwnershipTest) {
    GuestPtr<game::fight::FighterAuxController> aux = game::fight::FighterAux(fighter_);
    fighter_->characterEntry3 = Alloc(64);
    game::fight::InitFighterAux(aux, fighter_);
    aux->forcedMode = -1;
    fighter_->soundPitch = 2.0f;
    const GuestAddress mode15 = GUEST_ADDRESS_OF(PlayFighterSoundMode15);
    auto clearWaiting = [&] {
        for (uint32_t i = 0; i < kPendingSlotCount; ++i) {
            if (Manager()->pending[i] == 0u) continue;
            GuestPtr<game::framework::TaskNode>(Manager()->pending[i].get())->command = 1;
            Manager()->pending[i] = 0;
        }
    };
    EXPECT_EQ(CallGuest<int32_t>(mode15, fighter_.Address(), 6, 1, 7), 0);
    std::vector<SoundEffectRequest> w = Waiting();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].pool, 1);
    EXPECT_EQ(w[0].index, 2);
    EXPECT_EQ(w[0].sound, 1);
    EXPECT_EQ(w[0].frequencyRatio, 1.0f) << "the fighter's pitch is not used";
    EXPECT_EQ(aux->forcedMode, -1) << "id 6 leaves the face";
    clearWaiting();
    EXPECT_EQ(CallGuest<int32_t>(mode15, fighter_.Address(), 4, 2, 7), 0);
    EXPECT_EQ(aux->forcedMode, 5) << "ids 2 to 5 set the face's mode 5";
    clearWaiting();
    // Another character than the registered one still plays here.
    fighter_->bodyNumber = 7;
    EXPECT_EQ(CallGuest<int32_t>(mode15, fighter_.Address(), 6, 0, 7), 0);
    EXPECT_EQ(Waiting().size(), 1u);
    clearWaiting();
    fighter_->bodyNumber = 6;
    struct Case {
        int32_t id, selection, result;
    } cases[] = {{4, 3, -1}, {4, 51, -1}, {16, 0, -1}, {4, 48, -1}, {0x200B, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CallGuest<int32_t>(mode15, fighter_.Address(), c.id, c.selection, 7), c.result)
            << c.id << "," << c.selection;
}

// The end routine the viewer's form gives the voice-line records: the face's
// mode and voice scale from the character's two auxiliary values.
TEST_F(FighterSoundTest, TheAuxiliaryStartTakesTheCharactersTwoValues) {
    GuestPtr<game::fight::FighterAuxController> aux = game::fight::FighterAux(fighter_);
    fighter_->characterEntry3 = Alloc(64);
    game::fight::InitFighterAux(aux, fighter_);
    aux->forcedMode = -1;
    aux->voiceScale = -1.0f;
    // No table: nothing happens.
    CallGuest<void>(GUEST_ADDRESS_OF(StartFighterAuxForKind), fighter_.Address());
    EXPECT_EQ(aux->forcedMode, -1);
    const GuestAddress table = Alloc(34 * 4);
    Store16(table + 4 * 6, 3);
    Store16(table + 4 * 6 + 2, 40);
    g_fighterSoundImageData.auxTable = table;
    g_fighterSoundImageData.auxStepScale = 0.01f;
    CallGuest<void>(GUEST_ADDRESS_OF(StartFighterAuxForKind), fighter_.Address());
    EXPECT_EQ(aux->forcedMode, 3);
    EXPECT_FLOAT_EQ(aux->voiceScale, 0.4f);
    g_fighterSoundImageData.auxTable = 0;
}

TEST_F(FighterSoundTest, SpecialIdsDriveTheFaceInstead) {
    GuestPtr<game::fight::FighterAuxController> aux = game::fight::FighterAux(fighter_);
    fighter_->characterEntry3 = Alloc(64);
    game::fight::InitFighterAux(aux, fighter_);
    aux->blinkPattern = -1;
    aux->forcedMode = -1;
    aux->voiceScale = -1.0f;
    g_voiceLineImageData.byteLevelScale = 1.0f / 100.0f;
    EXPECT_EQ(PlayFighterSound(fighter_.Address(), 0x4001, 7, 0), 0);
    EXPECT_EQ(aux->blinkPattern, 7);
    EXPECT_EQ(aux->forcedMode, -1);
    EXPECT_EQ(PlayFighterSound(fighter_.Address(), 0x4000, 9, 0), 0);
    EXPECT_EQ(aux->forcedMode, 9);
    EXPECT_EQ(PlayFighterSound(fighter_.Address(), 0x4002, 150, 0), 0);
    EXPECT_EQ(aux->voiceScale, 1.0f) << "clamped";
    game::flow::GetGameState()->restartWord = 1;
    EXPECT_EQ(PlayFighterSound(fighter_.Address(), 0x4001, 7, 0), 0);
    EXPECT_EQ(aux->forcedMode, 1) << "muted: mode 1";
    EXPECT_TRUE(Waiting().empty());
}

TEST_F(FighterSoundTest, ARecordedFightReplaysItsSound) {
    RecordedSounds()->selector[0] = 2;
    RecordedSounds()->variant[0] = 1;
    RecordedSounds()->level[0] = 0.75f;
    game::flow::GetGameState()->sceneState = 4;
    EXPECT_EQ(PlayFighterSound(fighter_.Address(), 4, 0, 0), 0);
    std::vector<SoundEffectRequest> w = Waiting();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].sound, 1);
    EXPECT_EQ(w[0].frequencyRatio, 0.75f);
    RecordedSounds()->variant[0] = 9;  // past the bank's sounds
    EXPECT_EQ(PlayFighterSound(fighter_.Address(), 4, 0, 0), -1);
}

TEST_F(FighterSoundTest, TheCueRunnerFiresEachCueOnItsFrame) {
    GuestPtr<VoiceSlot> slot = VoiceSlotOf(0);
    slot->active = 1;
    for (auto& e : slot->entries) e.frames = -1;
    for (int i = 0; i < 2; ++i) {
        slot->entries[i].frames = static_cast<int16_t>(2 * i);
        slot->entries[i].soundId = 4;
        slot->entries[i].parameter = static_cast<int16_t>(i + 1);
        slot->entries[i].owner = fighter_.Address();
    }
    RunVoiceSlot(slot);
    EXPECT_EQ(Waiting().size(), 1u) << "frames 0: on the next run";
    EXPECT_EQ(slot->entries[0].frames, -1);
    RunVoiceSlot(slot);
    EXPECT_EQ(Waiting().size(), 1u);
    RunVoiceSlot(slot);
    EXPECT_EQ(Waiting().size(), 2u) << "frames 2: on the third run";
}

// The cues wait while the game is held (the pause word of the game state's pause fields), and only then: a word
// the pause fields do not hold (the game state's word 32 bytes past its base) holds nothing.
TEST_F(FighterSoundTest, TheCueRunnerWaitsWhileTheGameIsHeld) {
    GuestPtr<VoiceSlot> slot = VoiceSlotOf(0);
    slot->active = 1;
    for (auto& e : slot->entries) e.frames = -1;
    slot->entries[0].frames = 0;
    slot->entries[0].soundId = 4;
    slot->entries[0].parameter = 1;
    slot->entries[0].owner = fighter_.Address();
    GuestPtr<game::flow::GameState> game = game::flow::GetGameState();
    const uint32_t before = Load32(game::flow::kGameStateAddress + 32);
    Store32(game::flow::kGameStateAddress + 32, 0x00010001);
    game->pauseWord = 1;
    for (int i = 0; i < 3; ++i) RunVoiceSlot(slot);
    EXPECT_TRUE(Waiting().empty()) << "held";
    EXPECT_EQ(slot->entries[0].frames, 0);
    game->pauseWord = 0;
    RunVoiceSlot(slot);
    EXPECT_EQ(Waiting().size(), 1u) << "the hold ends: the cue fires";
    Store32(game::flow::kGameStateAddress + 32, before);
}

TEST_F(FighterSoundTest, CancellingAVoiceDropsTheCuesStillWaiting) {
    GuestPtr<VoiceSlot> slot = VoiceSlotOf(0);
    for (int active : {0, 1}) {
        slot->active = active;
        for (auto& e : slot->entries) e.frames = -1;
        slot->entries[3].frames = 5;
        slot->entries[3].soundId = 4;
        slot->entries[3].owner = fighter_.Address();
        slot->entries[7].frames = 0;
        CancelFighterVoice(fighter_.Address(), 0);
        if (active == 0) {
            EXPECT_EQ(slot->entries[3].frames, 5) << "an inactive slot is left alone";
            EXPECT_EQ(slot->entries[7].frames, 0);
            continue;
        }
        for (auto& e : slot->entries) EXPECT_EQ(e.frames, -1);
        for (int i = 0; i < 8; ++i) RunVoiceSlot(slot);
        EXPECT_TRUE(Waiting().empty()) << "nothing cancelled plays later";
    }
}

TEST_F(FighterSoundTest, SoundCodesStopsAndTheGate) {
    guest::testing::HeldHudWipe wipe(Alloc(sizeof(game::framework::TaskNode)), Alloc(4));
    // Parameter table: entry s -> (pool selector 1: the player's pool, index 2, sound s % 3).
    GuestAddress table = Alloc(224 * 4), tables = Alloc(33 * 4);
    for (uint32_t s = 0; s < 224; ++s) {
        Store8(table + 4 * s, 1);
        Store8(table + 4 * s + 1, 2);
        Store8(table + 4 * s + 2, static_cast<uint8_t>(s % 3));
    }
    for (uint32_t c = 0; c < 33; ++c) Store32(tables + 4 * c, table);
    g_stageSoundImageData.parameterTables = tables;
    fighter_->characterNumber = 4;
    SoundState()->registeredCharacter[0][0] = 4;
    SoundState()->code77Gate = 1;
    EXPECT_EQ(static_cast<int32_t>(PlayPositionalSound(fighter_.Address(), 5, 0, 0, 1.0f)), 0);
    ASSERT_EQ(Waiting().size(), 1u);
    EXPECT_EQ(Waiting()[0].sound, 2);
    EXPECT_EQ(static_cast<int32_t>(PlayPositionalSound(fighter_.Address(), 77, 0, 0, 1.0f)), -1) << "the gate";
    EXPECT_EQ(static_cast<int32_t>(PlayPositionalSound(fighter_.Address(), 224, 0, 0, 1.0f)), -1);
    EXPECT_EQ(static_cast<int32_t>(PlayPositionalSound(fighter_.Address(), 0x1000, 0, 0, 1.0f)), 0) << "stop";
    fighter_->characterNumber = 5;
    EXPECT_EQ(static_cast<int32_t>(PlayPositionalSound(fighter_.Address(), 0x1000, 0, 0, 1.0f)), -1);
    wipe.Set(2);
    EXPECT_EQ(static_cast<int32_t>(PlayPositionalSound(fighter_.Address(), 5, 0, 0, 1.0f)), 0) << "a pop-up";
}

TEST_F(FighterSoundTest, GroundSoundsWithinEightFrames) {
    FakeRoutine offBase(&game::effects::StageSlotDiffers);
    ASSERT_GE(Register(3, 1, {{}, {}, {}, {}, {}, {}, {}, {}}), 0);
    SoundState()->groundSoundFrame[0] = 1000;
    struct Case {
        uint32_t frame;
        int32_t code, sound;
    } cases[] = {{2000, 30, 0}, {2007, 30, 1}, {2015, 30, 0}, {2020, 33, 3}, {2030, 68, 7}, {2040, 70, 5}};
    for (const Case& c : cases) {
        game::input::PadTime()->frameCounter = c.frame;
        TakeRequests();
        PlayGroundContactSound(fighter_.Address(), 0, 2, c.code);
        std::vector<SoundRequest> played = TakeKind(platform::kRequestPlayBankSound);
        ASSERT_EQ(played.size(), 1u) << c.frame;
        EXPECT_EQ(played[0].sound, c.sound) << c.frame;
        EXPECT_EQ(played[0].arg, 19) << "pool 3 index 1";
    }
    TakeRequests();
    PlayGroundContactSound(fighter_.Address(), 0, 2, 40);
    EXPECT_TRUE(TakeKind(platform::kRequestPlayBankSound).empty()) << "an unlisted code";
}

TEST_F(FighterSoundTest, AmbienceLoopsFollowTheirRules) {
    // Stage kind 2: emitters 0 (side rule), 1 (distance rule) and 2 (full); the table gives index 0 sounds 0..2.
    GuestAddress records = Alloc(32 * sizeof(StageAmbienceRecord));
    GuestPtr<StageAmbienceRecord> r(records + 2 * sizeof(StageAmbienceRecord));
    r->soundId[0] = 1;
    r->soundId[1] = 2;
    r->soundId[2] = 3;
    r->mode[0] = 0;
    r->mode[1] = 1;
    r->mode[2] = 3;
    r->side[0][0] = 1.0f;
    r->side[0][2] = 1.0f;
    r->referenceDistance[1] = 5.0f;
    r->position[1][0] = 10.0f;
    g_stageSoundImageData.ambienceRecords = records;
    GuestAddress table = Alloc(16), tables = Alloc(32 * 4);
    for (uint32_t i = 0; i < 4; ++i) Store8(table + 4 * i + 2, static_cast<uint8_t>(i - 1));
    Store32(tables + 8, table);
    g_stageSoundImageData.stageKindTables = tables;
    g_stageSoundImageData.offSideLevel = 0.25f;
    GuestAddress camera = Alloc(16);
    g_stageSoundImageData.cameraPoint = camera;
    game::flow::CurrentStage()->stageKind = 2;
    ASSERT_GE(Register(3, 0, {{}, {}, {}}, 480000), 0);
    SoundState()->channelBaseLevels[24] = 0.5f;
    EXPECT_EQ(StartStageAmbience(), 0);
    EXPECT_EQ(SoundState()->ambienceCount, 3);
    Drain();
    TakeRequests();
    UpdateStageAmbienceVolumes();
    std::vector<SoundRequest> volumes = TakeKind(platform::kRequestVoiceVolume);
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(volumes[0].valueA.get()), 0.5f) << "side rule: channel 24's level";
    EXPECT_FLOAT_EQ(std::bit_cast<float>(volumes[1].valueA.get()), 0.5f) << "twice its reference distance";
    EXPECT_FLOAT_EQ(std::bit_cast<float>(volumes[2].valueA.get()), 1.0f);
    StoreFloat(camera, -1.0f);
    UpdateStageAmbienceVolumes();
    volumes = TakeKind(platform::kRequestVoiceVolume);
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(volumes[0].valueA.get()), 0.125f) << "the far side";
    StopChannel31();
    UpdateStageAmbienceVolumes();
    EXPECT_TRUE(TakeKind(platform::kRequestVoiceVolume).empty()) << "not started any more";
}
