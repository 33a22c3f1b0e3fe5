// Loads, the initial data, the voice sets and the voice sequence; the start-up and the per-frame service.
#include "../fight/ground/stage_fixture.h"
#include "game/fight/ground/stage_contacts.h"
#include "game/framework/file_load_task.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/screens.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/music.h"
#include "game/sound/sound_frontend.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/sound/voice_sequence.h"
#include "game/sound/voice_slots.h"
#include "sound_front_fixture.h"
#include "sound_pack_builder.h"

using namespace game::sound;
using namespace guest;
using guest::testing::FakeRoutine;
namespace sp = sound_packs;

class SoundLoadTest : public SoundFrontTest {
protected:
    SoundLoadTest() {
        std::memcpy(g_soundPackImageData.packMagic, "SPK", 3);
        fighter_ = game::fight::GetFighterRecord(0);
        fighter_->fighterIndex = 0;
        fighter_->bodyNumber = 6;
        SoundState()->soundReadyPointer = startedWord_;
    }
    GuestAddress Pack(size_t sounds, uint32_t* bytes) {
        sp::Bytes p = sp::Pack(
            {{sp::BankHeader(std::vector<sp::Header>(sounds)), ConstantBank(std::vector<int16_t>(sounds, 100), 48)}});
        *bytes = static_cast<uint32_t>(p.size());
        return PlaceBytes(p.data(), static_cast<uint32_t>(p.size()));
    }
    // The front end's start-up as the boot runs it, on a manager of its own.
    void StartUp(uint32_t initialDataSize) {
        ShutdownSoundManager();
        engine_ = nullptr;
        StartSoundFrontEnd(initialDataSize);
        engine_ = Manager()->device;
        Hold();
    }
    GuestPtr<SoundLoadRequest> Request(GuestAddress pack, uint32_t bytes) {
        GuestPtr<SoundLoadRequest> r(Alloc(sizeof(SoundLoadRequest)));
        InitSoundLoadRequest(r);
        r->destination[0] = pack;
        r->status[0].size = static_cast<int32_t>(bytes);
        r->playerOrPool = 0;
        r->fighterOrFirst = fighter_.Address();
        return r;
    }
    GuestPtr<game::fight::FighterRecord> fighter_;
};

TEST_F(SoundLoadTest, CharacterSetLoadsAndTheirKeys) {
    GuestAddress buffer = Alloc(4096);
    fighter_->bodyNumber = 24;
    LoadSoundBank(fighter_.Address(), 0, buffer);
    EXPECT_EQ(SoundLoads()->inFlight, 0) << "character 24 has no set";
    fighter_->bodyNumber = 34;
    LoadSoundBank(fighter_.Address(), 0, buffer);
    EXPECT_EQ(SoundLoads()->inFlight, 0);
    fighter_->bodyNumber = 6;
    LoadSoundBank(fighter_.Address(), 1, buffer);
    EXPECT_EQ(SoundLoads()->inFlight, 1);
    EXPECT_EQ(*PendingLoadWord(0), 1u);
    EXPECT_EQ(SoundState()->setKey[0], 6 * 256 + 1);
    LoadSoundBank(fighter_.Address(), 2, buffer);
    EXPECT_EQ(SoundLoads()->inFlight, 1) << "a second load while one is pending is refused";
    // The load arrives: registered into pool 1 index 3, pending cleared, signature kept.
    uint32_t bytes = 0;
    GuestAddress pack = Pack(2, &bytes);
    std::memcpy(HostPtr(buffer), HostPtr(pack), bytes);
    EXPECT_GE(OnCharacterSoundsLoaded(Request(buffer, bytes)), 1000);
    EXPECT_EQ(BankHeaderOf(Manager(), 13)->count, 2);
    EXPECT_EQ(*PendingLoadWord(0), 0u);
    EXPECT_EQ(SoundState()->packSignature[0], SoundPackSignature(buffer));
    int32_t before = SoundLoads()->inFlight;
    LoadSoundBank(fighter_.Address(), 1, buffer);
    EXPECT_EQ(SoundLoads()->inFlight, before) << "resident with its signature intact";
    Store8(buffer + 32, Load8(buffer + 32) + 1);
    LoadSoundBank(fighter_.Address(), 1, buffer);
    EXPECT_EQ(SoundLoads()->inFlight, before + 1) << "a sampled byte changed: loaded again";
}

TEST_F(SoundLoadTest, TheSixtyFifthLoadIsRefused) {
    SoundLoads()->inFlight = 64;
    GuestPtr<SoundLoadRequest> r(Alloc(sizeof(SoundLoadRequest)));
    InitSoundLoadRequest(r);
    EXPECT_EQ(SpawnSoundLoadTask(r), 0u);
    SoundLoads()->inFlight = 63;
    EXPECT_NE(SpawnSoundLoadTask(r), 0u);
    EXPECT_EQ(SoundLoads()->inFlight, 64);
}

TEST_F(SoundLoadTest, AVoiceSetWithoutABufferLeavesNothingBusy) {
    EXPECT_EQ(LoadVoiceSet(2, 0, 0), -1);
    EXPECT_EQ(SoundLoads()->voiceBusy, 0) << "later sets still load";
    EXPECT_EQ(LoadVoiceSet(2, Alloc(64), 0), 0);
    EXPECT_EQ(SoundLoads()->voiceBusy, 1);
    EXPECT_EQ(LoadVoiceSet(3, Alloc(64), 0), -1) << "busy";
    EXPECT_EQ(LoadVoiceSet(8, Alloc(64), 0), -1);
}

TEST_F(SoundLoadTest, TheVoiceSequenceAlternatesAndSharesItsSet) {
    ASSERT_GE(Register(0, 4, {{}, {}, {}}), 0);
    ASSERT_GE(Register(2, 0, {{}, {}, {}}), 0);
    TakeRequests();
    SoundLoads()->voiceSequenceState = 3;
    std::vector<uint16_t> sounds;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PlayVoiceSequenceStep(), 0);
        for (const SoundRequest& r : TakeKind(game::platform::kRequestPlayBankSound)) sounds.push_back(r.sound);
    }
    EXPECT_EQ(sounds, (std::vector<uint16_t>{0, 1, 0}));
    EXPECT_EQ(SoundState()->voiceRetryCountdown, 30);
    // States 4 and 5 share one set: 5 after 4 plays at once without loading (in mode 5).
    SoundLoads()->voiceSequenceState = 4;
    game::flow::GetModeControl()->currentMode = 5;
    EXPECT_EQ(StartVoiceSequence(5, 0, 0), 0);
    EXPECT_EQ(SoundLoads()->voiceSequenceState, 5);
    std::vector<SoundRequest> played = TakeKind(game::platform::kRequestPlayBankSound);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].sound, 2);
    SoundLoads()->voiceSequenceState = 6;
    EXPECT_EQ(PlayVoiceSequenceStep(), -1);
    game::flow::GetGameState()->restartWord = 1;
    EXPECT_EQ(StartVoiceSequence(2, Alloc(64), 0), 0) << "muted";
    EXPECT_EQ(SoundLoads()->voiceSequenceState, 6);
}

// A sequence step asked for while a voice set is still loading waits in a task
// of its own: it plays nothing while the load is busy, then plays the step and
// ends in the frame the load is done.
TEST_F(SoundLoadTest, AStepAskedForWhileBusyWaitsForTheLoadThenPlays) {
    ASSERT_GE(Register(0, 4, {{}, {}, {}}), 0);
    TakeRequests();
    SoundLoads()->voiceSequenceState = 3;
    SoundLoads()->voiceBusy = 1;
    EXPECT_EQ(StartVoiceSequence(3, 0, 0), 0) << "the waiting task was spawned";
    auto waiting = [&] {
        uint32_t n = 0;
        for (GuestPtr<game::framework::TaskNode> t = taskManager_->firstActive; t; t = t->next)
            if (t->wordB == GUEST_ADDRESS_OF(VoiceSequenceWaitUpdate)) ++n;
        return n;
    };
    ASSERT_EQ(waiting(), 1u);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(TakeKind(game::platform::kRequestPlayBankSound).empty());
    EXPECT_EQ(waiting(), 1u);
    SoundLoads()->voiceBusy = 0;
    Frame();
    const std::vector<SoundRequest> played = TakeKind(game::platform::kRequestPlayBankSound);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].sound, 0);
    Frame();
    EXPECT_EQ(waiting(), 0u) << "the task ended after its step";
    EXPECT_TRUE(TakeKind(game::platform::kRequestPlayBankSound).empty());
}

TEST_F(SoundLoadTest, ResettingTheKeysForgetsTheSetsAndTheSequence) {
    SoundState()->setKey[0] = 0x601;
    SoundState()->voiceCountdown[1] = 9;
    SoundLoads()->voiceSequenceState = 3;
    ResetVoiceSequence();
    EXPECT_EQ(SoundState()->setKey[0], -1);
    EXPECT_EQ(SoundState()->voiceCountdown[1], 0);
    EXPECT_EQ(SoundLoads()->voiceSequenceState, -1);
}

TEST_F(SoundLoadTest, TheInitialDataMakesTheSystemReadyEvenWhenBad) {
    Store32(startedWord_, 0);
    uint32_t bytes = 0;
    GuestAddress pack = Pack(3, &bytes);
    OnInitialSoundDataLoaded(Request(pack, bytes));
    EXPECT_EQ(Load32(startedWord_), 1u);
    EXPECT_EQ(BankHeaderOf(Manager(), 0)->count, 3);
    EXPECT_EQ(IsSoundQueueBusy(), 1u);
    Store32(startedWord_, 0);
    OnInitialSoundDataLoaded(Request(pack, 20));  // cut short: not a pack
    EXPECT_EQ(Load32(startedWord_), 1u) << "the game runs silent rather than wait";
    Store32(startedWord_, 0);
    StartInitialSoundLoad(0);
    EXPECT_EQ(Load32(startedWord_), 1u) << "no initial data: ready at once";
    // Initial data larger than the heap holds is a failed load: ready,
    // silent (256 MB asked the heap for more than it has; a size near 4 GB
    // wrapped to an empty block that the read then overran).
    for (uint32_t size : {0x10000000u, 0xFFFFF000u}) {
        Store32(startedWord_, 0);
        EXPECT_NO_THROW(StartInitialSoundLoad(size)) << size;
        EXPECT_EQ(Load32(startedWord_), 1u) << size;
    }
}

TEST_F(SoundLoadTest, TheFrameServiceWaitsForReadinessThenCountsDown) {
    Store32(startedWord_, 0);
    SoundState()->voiceCountdown[0] = 5;
    SoundState()->voiceRetryCountdown = 1;
    RunSoundFrameService();
    EXPECT_EQ(SoundState()->voiceCountdown[0], 5) << "not ready: nothing";
    Store32(startedWord_, 1);
    for (int i = 0; i < 6; ++i) RunSoundFrameService();
    EXPECT_EQ(SoundState()->voiceCountdown[0], 0);
    EXPECT_EQ(SoundState()->voiceCountdown[1], 0);
    EXPECT_EQ(SoundState()->voiceRetryCountdown, 0);
    // A resident pack whose sampled bytes change loses its key in the same frame.
    uint32_t bytes = 0;
    GuestAddress pack = Pack(1, &bytes);
    SoundState()->packAddress[1] = pack;
    SoundState()->packSignature[1] = SoundPackSignature(pack);
    SoundState()->setKey[1] = 0x700;
    RunSoundFrameService();
    EXPECT_EQ(SoundState()->setKey[1], 0x700);
    Store8(pack + 240, 0x7F);
    RunSoundFrameService();
    EXPECT_EQ(SoundState()->setKey[1], -1);
}

// A load in flight keeps its key whatever its buffer held before: the check
// waits for the load's completion, which stores the new signature, so the set
// is found once it is loaded, on any earlier contents of the buffer.
TEST_F(SoundLoadTest, TheFrameServiceLeavesALoadInFlightAlone) {
    Store32(startedWord_, 1);
    for (uint8_t before : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x5A}}) {
        SCOPED_TRACE(::testing::Message() << "buffer filled with " << int{before});
        *PendingLoadWord(0) = 0;
        SoundState()->setKey[0] = -1;  // nothing resident yet
        GuestAddress buffer = Alloc(4096);
        std::memset(HostPtr(buffer), before, 4096);
        LoadSoundBank(fighter_.Address(), 1, buffer);
        ASSERT_EQ(*PendingLoadWord(0), 1u);
        RunSoundFrameService();
        EXPECT_EQ(SoundState()->setKey[0], 6 * 256 + 1);
        uint32_t bytes = 0;
        GuestAddress pack = Pack(2, &bytes);
        std::memcpy(HostPtr(buffer), HostPtr(pack), bytes);
        EXPECT_GE(OnCharacterSoundsLoaded(Request(buffer, bytes)), 1000);
        RunSoundFrameService();
        EXPECT_EQ(SoundState()->setKey[0], 6 * 256 + 1) << "the loaded set is resident";
        const int32_t inFlight = SoundLoads()->inFlight;
        LoadSoundBank(fighter_.Address(), 1, buffer);
        EXPECT_EQ(SoundLoads()->inFlight, inFlight) << "asked again, it is not loaded again";
    }
}

TEST_F(SoundLoadTest, StartUpGivesEveryWordItsFirstValue) {
    game::fight::Stage()->trackedPointCount = 9;  // what an earlier run left
    for (int c = 0; c < 32; ++c) g_soundFrontEndImageData.channelBaseLevels[c] = 0.5f + c / 100.0f;
    g_soundFrontEndImageData.poolTable = pools_.Address();
    g_musicImageData.volumeSettingScale = 0.5f;
    GuestAddress options = Alloc(12);
    Store32(options + 4, 1);
    Store32(options + 8, 2);
    g_soundFrontEndImageData.optionsRecord = options;
    // Parameter tables: the master and one other; entries whose first byte is 1 keep their bytes.
    GuestAddress master = Alloc(224 * 4), other = Alloc(224 * 4), tablesAt = Alloc(33 * 4);
    for (uint32_t i = 0; i < 224; ++i) {
        Store32(master + 4 * i, 0x00AABB00 | i);
        Store32(other + 4 * i, (i % 3 == 1 ? 0x01000000u : i % 3 == 2 ? 0x02000000u : 0u) | 0x001122CC);
    }
    Store32(tablesAt, master);
    Store32(tablesAt + 4 * 7, other);
    g_soundFrontEndImageData.parameterTables = tablesAt;
    StartUp(0);
    // The stage record was set up: its lists hold the start-up's points and segments.
    EXPECT_EQ(game::fight::Stage()->trackedPointCount, 15);
    EXPECT_EQ(game::fight::Stage()->pointSegmentCounts[1], 3);
    // The front end's tables are bound (no resident block here: the records stay unbound).
    EXPECT_EQ(game::frontend::FrontEndStateBlock()->settings, game::frontend::kSettingsBlockAddress);
    EXPECT_EQ(GuestPtr<game::frontend::ListLayoutRecord>(game::frontend::kListLayoutRecordsAddress)->file, 0u);
    EXPECT_EQ(IsSoundQueueBusy(), 1u) << "no initial data: ready (logged)";
    for (int c = 0; c < 29; ++c) EXPECT_FLOAT_EQ(SoundGlobals()->channelLevels[c], 0.5f + c / 100.0f) << c;
    EXPECT_FLOAT_EQ(SoundGlobals()->channelLevels[29], 0.5f * 2 * 0.79f);
    EXPECT_FLOAT_EQ(SoundGlobals()->channelLevels[30], 0.5f * 1 * 0.80f);
    EXPECT_FLOAT_EQ(SoundState()->channelBaseLevels[31], 0.80f);
    EXPECT_FLOAT_EQ(SoundGlobals()->channelLevels[31], 0.5f * 1 * 0.80f);
    for (uint32_t i = 0; i < 224; ++i) {
        uint32_t kind = i % 3;
        uint32_t expect = kind == 1 ? 0x011122CCu : (kind == 2 ? 0x02000000u : 0u) | 0x00AABBCC;
        ASSERT_EQ(Load32(other + 4 * i), expect) << i;
    }
    EXPECT_EQ(SoundLoads()->voiceSequenceState, -1);
    EXPECT_EQ(SoundState()->setKey[0], -1);
    EXPECT_EQ(SoundState()->stageSoundId, -1);
    EXPECT_EQ(SoundState()->code77Gate, 1);
    EXPECT_EQ(Music()->levels.level, 0.0f);
    EXPECT_EQ(VoiceSlotOf(0)->active, 0);
}

// The boot's sound set-up starts the front-end with the size of the initial
// sound data's archive entry, whatever the arenas it is handed (arena 11 has
// no memory in any layout): an entry of some bytes is loaded (the system
// ready once it is in), none leaves the system ready without data.
TEST_F(SoundLoadTest, TheBootsSoundSetUpStartsTheFrontEndWithTheInitialDataSize) {
    struct Case {
        const char* name;
        uint32_t entryBytes;
        int32_t loadsInFlight;
        uint32_t readyAtOnce;
    };
    const Case cases[] = {{"an initial data entry", 3000, 1, 0}, {"no such entry", 0, 0, 1}};
    const SoundFrontEndImageData saved = g_soundFrontEndImageData;
    const SoundLoadImageData savedLoads = g_soundLoadImageData;
    g_soundFrontEndImageData.poolTable = pools_.Address();
    g_soundLoadImageData.initialArchive = 4;
    g_soundLoadImageData.initialFileId = 17;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRoutine<uint32_t(int32_t, int32_t)> entrySize{&game::framework::GetLoadEntrySize};
        entrySize.Returns(c.entryBytes);
        SoundLoads()->inFlight = 0;
        ShutdownSoundManager();
        engine_ = nullptr;
        SetupSoundBuffers(0, 0x40000000);
        engine_ = Manager()->device;
        Hold();
        ASSERT_EQ(entrySize.callCount(), 1u);
        EXPECT_EQ(entrySize.calls()[0], std::make_tuple(4, 17));
        EXPECT_EQ(Manager()->magic, kSoundManagerMagic);
        EXPECT_NE(SoundState()->soundReadyPointer, 0u);
        EXPECT_EQ(SoundLoads()->inFlight, c.loadsInFlight);
        EXPECT_EQ(IsSoundQueueBusy(), c.readyAtOnce);
    }
    g_soundFrontEndImageData = saved;
    g_soundLoadImageData = savedLoads;
}

// The stage record's lists come from the start-up: every tracked point and
// segment of both fighters, so the wall pass of a match moves a fighter whose
// points went through a wall.
TEST_F(SoundLoadTest, StartUpSetsTheStageRecordUpForTheWallPass) {
    using namespace stage_testing;
    SetUpStageFighters(Alloc(sizeof(game::render::LightEnvironment)));
    GuestPtr<StageRecord> stage = Stage();
    stage->trackedPointCount = 4;  // left by an earlier run: the start-up starts the lists again
    stage->pointSegmentCounts[0] = 8;
    const SoundFrontEndImageData saved = g_soundFrontEndImageData;
    g_soundFrontEndImageData.poolTable = pools_.Address();
    StartUp(0);
    g_soundFrontEndImageData = saved;
    const uint32_t tracked[] = {32, 3, 38, 37, 20, 16, 35, 36, 33, 34, 45, 48, 47, 46, 2};
    ASSERT_EQ(stage->trackedPointCount, 15);
    for (int k = 0; k < 15; ++k) EXPECT_EQ(stage->trackedPointIds[k], tracked[k]) << k;
    const uint32_t segments[3][2] = {{44, 268}, {21, 17}, {3, 15}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(stage->pointSegmentCounts[i], 3) << i;
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(stage->pointSegments[i][n][0], segments[n][0]) << i << " " << n;
            EXPECT_EQ(stage->pointSegments[i][n][1], segments[n][1]) << i << " " << n;
        }
    }
    EXPECT_FLOAT_EQ(stage->kind12PushThreshold, kProbeDistance);
    EXPECT_FLOAT_EQ(stage->otherPushThreshold, kKind13Deep);

    ground_testing::GroundScope ground(FloorAndWall());
    GuestPtr<FighterRecord> f0 = GetFighterRecord(0), f1 = GetFighterRecord(1);
    HookUpStageForMatch(f0, f1);
    PlaceAllBones(f0, 6.0f, 1.0f, 0.0f);
    PlaceAllBones(f1, -6.0f, 1.0f, 0.0f);
    game::input::PadTime()->frameCounter = 10;
    EXPECT_EQ(UpdateFighterStageContacts(f0, 0, 0), 0);  // the first update records the points
    PlaceBone(f0, 20, 4.0f, 1.0f, 0.0f);                 // one tracked point through the wall at x = 5
    game::input::PadTime()->frameCounter = 11;
    EXPECT_EQ(UpdateFighterStageContacts(f0, 0, 0), 1);
    // Pushed out to the margin, and the whole fighter with it.
    EXPECT_NEAR(game::effects::FighterPointPosition(f0, 20).x, 5.0f + kWallMargin, 1e-5f);
    EXPECT_NEAR(game::effects::FighterPointPosition(f0, 7).x, 6.0f + 1.0f + kWallMargin, 1e-5f);
    EXPECT_EQ(game::effects::FighterPointPosition(f1, 20).x, -6.0f);
}
