// The sound manager, its channels and the request dispatch, on the real engine (held).
#include "game/platform/sound/engine_thread.h"
#include "game/sound/sound_requests.h"
#include "standins/xapi/kernel.h"
#include "sound_front_fixture.h"
#include "support/log_capture.h"

using namespace game::sound;
using game::framework::TaskNode;
namespace platform = game::platform;
using namespace guest;
using guest::testing::LogCapture;

namespace {

float LevelOf(int32_t channel) { return SoundGlobals()->channelLevels[channel]; }

}  // namespace

// ---- start-up -------------------------------------------------------------------------------

TEST_F(SoundFrontTest, StartUpLaysOutThePoolsAndStartsTheEngine) {
    GuestPtr<SoundManager> m = Manager();
    EXPECT_EQ(m->magic, kSoundManagerMagic);
    EXPECT_EQ(m->serial, 1000);
    EXPECT_EQ(startedWord_, SoundGlobals().Address() + offsetof(SoundManagerGlobals, startedWord));
    EXPECT_EQ(Load32(startedWord_), 1u);
    EXPECT_TRUE(engine_);
    struct Row {
        int32_t idBase, class0, class1, class2, bank;
    } rows[] = {{16, 0, 0, 0, 0}, {32, 10, 0, 0, 10}, {48, 12, 1, 1, 14}, {64, 14, 2, 2, 18}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(pools_[k].idBase, rows[k].idBase) << k;
        EXPECT_EQ(m->classBase[0][k], rows[k].class0) << k;
        EXPECT_EQ(m->classBase[1][k], rows[k].class1) << k;
        EXPECT_EQ(m->classBase[2][k], rows[k].class2) << k;
        EXPECT_EQ(m->bankBase[k], rows[k].bank) << k;
    }
    for (int c = 0; c < 32; ++c) EXPECT_EQ(LevelOf(c), 1.0f) << c;
    // The engine keeps its own copy of the global data.
    EXPECT_EQ(engine_->cueCount, 2u);
    EXPECT_NE(engine_->cueTableData, globalData_);
    EXPECT_EQ(Load8(engine_->cueTableData), 0x5A);
}

TEST_F(SoundFrontTest, WithoutAPoolTableTheManagerStartsWithNoPoolsAndRefusesEveryBank) {
    ShutdownSoundManager();
    engine_ = nullptr;
    LogCapture log("io");
    startedWord_ = InitSoundManager(0, kBankHeaderArea, 2048, GuestPtr<SoundPoolEntry>(), 4, globalData_, 64, 10, 2, 9);
    GuestPtr<SoundManager> m = Manager();
    EXPECT_EQ(m->magic, kSoundManagerMagic);
    EXPECT_EQ(Load32(startedWord_), 1u);
    EXPECT_EQ(m->poolCount, 0);
    for (int32_t pool = 0; pool < 4; ++pool) {
        EXPECT_EQ(MakeBankId(m, pool, 0), -1) << pool;
        EXPECT_EQ(GetBankClassSlot(m, pool, 0), -1) << pool;
    }
    const auto lines = log.CategoryLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("no pool table"), std::string::npos) << lines[0].text;
    engine_ = Manager()->device;
    Hold();
}

TEST_F(SoundFrontTest, PoolCountsOfAnyValueGiveBasesThatWrapInThirtyTwoBits) {
    ShutdownSoundManager();
    engine_ = nullptr;
    const int32_t counts[4][3] = {{0x7FFFFFFF, 0x7FFFFFFF, -2}, {0x7FFFFFFF, 1, -0x7FFFFFFF}, {5, 0, 0}, {0, 0, 0}};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) pools_[k].classCount[c] = counts[k][c];
    startedWord_ = InitSoundManager(0, kBankHeaderArea, 2048, pools_, 4, globalData_, 64, 10, 2, 9);
    GuestPtr<SoundManager> m = Manager();
    EXPECT_EQ(m->classBase[0][2], int32_t(0xFFFFFFFEu));  // 0x7FFFFFFF + 0x7FFFFFFF
    EXPECT_EQ(m->classBase[1][2], int32_t(0x80000000u));
    EXPECT_EQ(m->classBase[2][2], int32_t(0x7FFFFFFFu));  // -2 - 0x7FFFFFFF
    EXPECT_EQ(m->bankBase[2], int32_t(0xFFFFFFFEu + 0x80000000u + 0x7FFFFFFFu));
    engine_ = Manager()->device;
    Hold();
}

TEST_F(SoundFrontTest, BankIdsAndClassSlots) {
    struct Case {
        int32_t pool, index, id, slot;
    } cases[] = {{0, 0, 16, 0},          {0, 9, 25, 9},          {0, 10, -1, -1},        {1, 0, 32, 10},
                 {1, 2, 0x4000 + 34, 0}, {1, 3, 0x8000 + 35, 0}, {2, 2, 0x4000 + 50, 1}, {2, 3, 0x8000 + 51, 1},
                 {3, 2, 66, 16},         {4, 0, -1, -1},         {-1, 0, -1, -1},        {0, -1, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(MakeBankId(Manager(), c.pool, c.index), c.id) << c.pool << "," << c.index;
        EXPECT_EQ(GetBankClassSlot(Manager(), c.pool, c.index), c.slot) << c.pool << "," << c.index;
    }
}

TEST_F(SoundFrontTest, ShutdownReleasesTheEngineOnce) {
    ShutdownSoundManager();
    EXPECT_FALSE(Manager()->device);
    EXPECT_EQ(Load32(startedWord_), 0u);
    ShutdownSoundManager();  // a second stop finds nothing to release
    engine_ = nullptr;
}

// The main routine stops the sound system after its loop: the routine it calls
// releases the engine and clears the started word, once; a second stop finds
// nothing, and the critical sections of the start are all given back.
TEST_F(SoundFrontTest, TheStopAfterTheMainLoopReleasesTheEngine) {
    const uint32_t sectionsBefore = xapi::LiveCriticalSectionCount();
    ASSERT_TRUE(Manager()->device);
    ASSERT_NE(Load32(startedWord_), 0u);
    CallGuest<void>(GUEST_ADDRESS_OF(StopSoundSystem));
    engine_ = nullptr;
    EXPECT_FALSE(Manager()->device);
    EXPECT_EQ(Load32(startedWord_), 0u);
    EXPECT_LT(xapi::LiveCriticalSectionCount(), sectionsBefore);
    const uint32_t sectionsAfter = xapi::LiveCriticalSectionCount();
    CallGuest<void>(GUEST_ADDRESS_OF(StopSoundSystem));
    EXPECT_FALSE(Manager()->device);
    EXPECT_EQ(xapi::LiveCriticalSectionCount(), sectionsAfter);
}

// ---- channels -----------------------------------------------------------------------------

TEST_F(SoundFrontTest, ChannelLevelsAndTheCategoriesOfTheVolumeChannels) {
    TakeRequests();
    SetChannelFloat(32, 0.3f);
    SetChannelFloat(-1, 0.3f);
    EXPECT_TRUE(TakeRequests().empty());
    SetChannelFloat(4, 0.25f);
    EXPECT_EQ(LevelOf(4), 0.25f);
    EXPECT_TRUE(TakeRequests().empty()) << "other channels act when a voice starts";
    SetChannelFloat(29, 0.5f);
    SetChannelFloat(30, 0.75f);
    SetChannelFloat(31, 0.125f);
    std::vector<SoundRequest> set = TakeKind(platform::kRequestCategoryVolume);
    ASSERT_EQ(set.size(), 3u);
    EXPECT_EQ(set[0].sound, 3);
    EXPECT_EQ(set[1].sound, 2);
    EXPECT_EQ(set[2].sound, 2);
    EXPECT_EQ(std::bit_cast<float>(set[2].valueA.get()), 0.125f) << "the last call wins";
}

TEST_F(SoundFrontTest, AFadeStepsEachUpdateAndSetsTheTargetOnTheNext) {
    GuestAddress mirror = Alloc(4);
    StartChannelTask(7, 0.0f, 1.0f, 10, mirror);
    GuestAddress task = SoundGlobals()->fadeTasks[7];
    ASSERT_NE(task, 0u);
    float expected = 0.0f;
    for (int i = 0; i < 10; ++i) {
        Frame();
        expected += 0.1f;
        EXPECT_FLOAT_EQ(LevelOf(7), expected) << i;
        EXPECT_EQ(LoadFloat(mirror), LevelOf(7)) << i;
    }
    Frame();
    EXPECT_EQ(LevelOf(7), 1.0f);
    EXPECT_EQ(LoadFloat(mirror), 1.0f);
    Frame();
    EXPECT_EQ(SoundGlobals()->fadeTasks[7], 0u) << "the ended task gives its word back";
}

TEST_F(SoundFrontTest, ARestartedFadeReusesItsTask) {
    StartChannelTask(3, 1.0f, 0.0f, 4, 0);
    Frame();
    GuestAddress task = SoundGlobals()->fadeTasks[3];
    StartChannelTask(3, 0.5f, 1.0f, 5, 0);
    EXPECT_EQ(SoundGlobals()->fadeTasks[3], task);
    EXPECT_EQ(LevelOf(3), 0.5f);
    Frame();
    EXPECT_FLOAT_EQ(LevelOf(3), 0.6f);
    StartChannelTask(40, 0.5f, 1.0f, 5, 0);  // outside the channels: nothing
    EXPECT_EQ(SoundGlobals()->fadeTasks[31], 0u);
}

// ---- voices -------------------------------------------------------------------------------

TEST_F(SoundFrontTest, AVoiceTakesItsEntryLevelAndChannel) {
    ASSERT_GE(Register(0, 0, {{127, 4, 4}, {64, 29, 9}}), 0);
    SetChannelFloat(4, 0.5f);
    TakeRequests();
    GuestPtr<VoiceRef> ref(Alloc(sizeof(VoiceRef)));
    PlayBankSound(Manager(), 0, 0, 0, 1.0f, ref);
    ASSERT_TRUE(ref->owner);
    std::vector<SoundRequest> taken = TakeRequests();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].kind, platform::kRequestPlayBankSound);
    EXPECT_EQ(taken[0].valueA, 0u) << "channel 4: category 0";
    EXPECT_EQ(taken[1].kind, platform::kRequestVoiceVolume);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(taken[1].valueA.get()), 0.5f);
    EXPECT_EQ(Manager()->channels[4].voices[0].voiceId, ref->voiceId);
    // Level channel 29 acts through category 3, not by its level.
    SetChannelFloat(29, 0.25f);
    TakeRequests();
    PlayBankSound(Manager(), 0, 0, 1, 1.0f, ref);
    taken = TakeRequests();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].valueA, 3u);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(taken[1].valueA.get()), 64.0f / 127.0f);
}

TEST_F(SoundFrontTest, ANinthVoiceOnAFullChannelStopsTheOneItReplaces) {
    ASSERT_GE(Register(0, 1, {{127, 2, 2}}), 0);
    GuestPtr<VoiceRef> refs(Alloc(9 * sizeof(VoiceRef)));
    for (int i = 0; i < 8; ++i) PlayBankSound(Manager(), 0, 1, 0, 1.0f, refs + i);
    Drain();
    for (int i = 0; i < 8; ++i) ASSERT_EQ(PlayState(refs + i), 1u) << i;
    PlayBankSound(Manager(), 0, 1, 0, 1.0f, refs + 8);
    Drain();
    EXPECT_EQ(Manager()->channels[2].voices[0].voiceId, refs[8].voiceId);
    EXPECT_NE(PlayState(refs + 0), 1u) << "the replaced voice no longer plays untracked";
    StopSoundChannel(2);
    Drain();
    for (int i = 1; i < 9; ++i) EXPECT_NE(PlayState(refs + i), 1u) << i;
}

// The channel stops of the request layer, each reached by address: channels 0
// and 1 together, channel 29 alone; the voices of other channels play on. The
// player voice query answers 0 whatever plays.
TEST_F(SoundFrontTest, TheChannelStopsStopOnlyTheirChannels) {
    ASSERT_GE(Register(0, 3, {{127, 0, 0}, {127, 1, 1}, {127, 29, 29}, {127, 5, 5}}), 0);
    GuestPtr<VoiceRef> refs(Alloc(4 * sizeof(VoiceRef)));
    for (int i = 0; i < 4; ++i) PlayBankSound(Manager(), 0, 3, i, 1.0f, refs + i);
    Drain();
    for (int i = 0; i < 4; ++i) ASSERT_EQ(PlayState(refs + i), 1u) << i;
    const GuestAddress player = Alloc(4);
    EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(IsPlayerVoicePlaying), player), 0);
    CallGuest<void>(GUEST_ADDRESS_OF(StopChannels0And1));
    Drain();
    EXPECT_NE(PlayState(refs + 0), 1u);
    EXPECT_NE(PlayState(refs + 1), 1u);
    EXPECT_EQ(PlayState(refs + 2), 1u);
    EXPECT_EQ(PlayState(refs + 3), 1u);
    CallGuest<void>(GUEST_ADDRESS_OF(StopChannel29));
    Drain();
    EXPECT_NE(PlayState(refs + 2), 1u);
    EXPECT_EQ(PlayState(refs + 3), 1u);
}

TEST_F(SoundFrontTest, ChannelsOutsideTheThirtyTwoRecordNothing) {
    ASSERT_GE(Register(0, 2, {{127, 40, 40}, {127, -3, 33}}), 0);
    GuestPtr<VoiceRef> ref(Alloc(sizeof(VoiceRef)));
    PlayBankSound(Manager(), 0, 2, 0, 1.0f, ref);
    PlayBankSound(Manager(), 0, 2, 1, 1.0f, ref);
    std::vector<SoundRequest> volumes = TakeKind(platform::kRequestVoiceVolume);
    ASSERT_EQ(volumes.size(), 2u);
    for (const SoundRequest& r : volumes) EXPECT_FLOAT_EQ(std::bit_cast<float>(r.valueA.get()), 1.0f);
    for (int c = 0; c < 32; ++c)
        for (int i = 0; i < 8; ++i) EXPECT_FALSE(Manager()->channels[c].voices[i].owner) << c;
}

// ---- banks --------------------------------------------------------------------------------

TEST_F(SoundFrontTest, ADefaultHeaderGivesEverySoundVolume127OnChannelZero) {
    sound_files::Bytes bank = ConstantBank({100, 200, 300}, 480);
    GuestAddress wave = PlaceBytes(bank.data(), static_cast<uint32_t>(bank.size()));
    EXPECT_EQ(RegisterSoundBank(Manager(), 3, 1, 0, 0, wave, static_cast<int32_t>(bank.size())), 1000);
    GuestPtr<SoundBankHeader> h = BankHeaderOf(Manager(), 19);
    ASSERT_EQ(h->count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SoundEntryOf(h, i)->volume, 127);
        EXPECT_EQ(SoundEntryOf(h, i)->levelChannel, 0);
        EXPECT_EQ(SoundEntryOf(h, i)->voiceChannel, 0);
    }
}

TEST_F(SoundFrontTest, RegisteringTwiceFreesTheFirstBlockAndCountsOn) {
    EXPECT_EQ(Register(1, 0, {{}}), 1000);
    GuestAddress first = Manager()->bankMemory[10];
    EXPECT_NE(first, 0u);
    EXPECT_EQ(Register(1, 0, {{}, {}}), 1001);
    EXPECT_NE(Manager()->bankMemory[10], 0u);
    EXPECT_EQ(BankHeaderOf(Manager(), 10)->count, 2);
    EXPECT_EQ(platform::GetBankSoundCount(engine_, 10), 2u);
}

TEST_F(SoundFrontTest, RefusedBanksLeaveTheOldOneInPlace) {
    ASSERT_EQ(Register(0, 3, {{}}), 1000);
    GuestAddress kept = Manager()->bankMemory[3];
    uint32_t headerBytes = 0;
    GuestAddress header = Header({{}}, &headerBytes);
    struct Case {
        int32_t pool, index, headerBytes, waveBytes;
    } cases[] = {
        {0, 3, 2049, 64}, {0, 3, -1, 64}, {4, 0, 48, 64},
        {0, 10, 48, 64},  {0, 3, 48, 0},  // no wave data to copy: no block, refused (the console registered an empty bank)
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegisterSoundBank(Manager(), c.pool, c.index, header, c.headerBytes, header, c.waveBytes), -1)
            << c.pool << "," << c.index << "," << c.headerBytes << "," << c.waveBytes;
    EXPECT_EQ(Manager()->bankMemory[3], kept);
    EXPECT_EQ(platform::IsBankSlotLoaded(engine_, 3), 1u);
    EXPECT_EQ(Manager()->serial, 1001);
}

TEST_F(SoundFrontTest, AHeaderCountIsHeldToTheHeadersBytes) {
    uint32_t bytes = 0;
    GuestAddress header = Header({{}, {}}, &bytes);
    Store32(header + 4, 1000000);  // claims far more sounds than its 80 bytes hold
    sound_files::Bytes bank = ConstantBank({1, 2, 3}, 48);
    GuestAddress wave = PlaceBytes(bank.data(), static_cast<uint32_t>(bank.size()));
    ASSERT_GE(RegisterSoundBank(Manager(), 0, 4, header, static_cast<int32_t>(bytes), wave,
                                static_cast<int32_t>(bank.size())),
              0);
    EXPECT_EQ(BankHeaderOf(Manager(), 4)->count, 2);
    Store32(header + 4, 0xFFFFFFFF);
    ASSERT_GE(RegisterSoundBank(Manager(), 0, 4, header, static_cast<int32_t>(bytes), wave,
                                static_cast<int32_t>(bank.size())),
              0);
    EXPECT_EQ(BankHeaderOf(Manager(), 4)->count, 0);
    EXPECT_EQ(PlaySoundRequestAlt(Manager(), 0, 4, 0, 0, nullptr), -1);
}

TEST_F(SoundFrontTest, ChannelOffsetsAddUp) {
    GuestAddress header = Header({{127, 1, 1}, {127, 2, 5}});
    OffsetSoundVoiceChannels(header, 2);
    OffsetSoundVoiceChannels(header, 1);
    OffsetSoundLevelChannels(header, 1);
    EXPECT_EQ(Load32(header + 16 + 20), 4u);
    EXPECT_EQ(Load32(header + 48 + 20), 8u);
    EXPECT_EQ(Load32(header + 16 + 16), 2u);
    EXPECT_EQ(Load32(header + 48 + 16), 3u);
}

// A pack's block table may put a header on any byte: its channel words are
// offset where they lie, one byte past a word boundary or three.
TEST_F(SoundFrontTest, ChannelOffsetsOfAHeaderOffItsWordBoundary) {
    uint32_t bytes = 0;
    const GuestAddress aligned = Header({{127, 1, 1}, {127, 2, 5}}, &bytes);
    for (uint32_t shift : {1u, 2u, 3u}) {
        const GuestAddress header = Alloc(bytes + 4) + shift;
        std::memcpy(HostPtr(header), HostPtr(aligned), bytes);
        OffsetSoundVoiceChannels(header, 2);
        OffsetSoundLevelChannels(header, -1);
        EXPECT_EQ(Load32(header + 16 + 20), 3u) << shift;
        EXPECT_EQ(Load32(header + 48 + 20), 7u) << shift;
        EXPECT_EQ(Load32(header + 16 + 16), 0u) << shift;
        EXPECT_EQ(Load32(header + 48 + 16), 1u) << shift;
        EXPECT_EQ(Load32(header + 16 + 4), 127u) << shift << ": the rest as it was";
    }
}

// ---- the dispatch -------------------------------------------------------------------------

TEST_F(SoundFrontTest, ClassesWaitTheirFramesAndDelaysTheirOwn) {
    ASSERT_GE(Register(0, 0, {{}, {}}), 0);
    ASSERT_GE(Register(1, 2, {{127, 9, 9}}), 0);  // class 1
    ASSERT_GE(Register(1, 3, {{127, 9, 9}}), 0);  // class 2
    GuestPtr<SoundEffectRequest> r(Alloc(sizeof(SoundEffectRequest)));
    auto Request = [&](int32_t pool, int32_t index, int32_t sound, uint32_t delay) {
        r->pool = pool;
        r->index = index;
        r->sound = sound;
        r->delay = delay;
        r->volume = 1.0f;
        r->attachment = nullptr;
        return PlaySoundRequest(Manager(), r, nullptr);
    };
    struct Case {
        int32_t pool, index, sound;
        uint32_t delay;
        int framesBeforePlay;  // the frame whose task run plays it (0: at once); -1: refused
    } cases[] = {
        // A waiting task skips its wait's frames and plays on the run after them; a delayed class-1
        // request then waits its class's frames again in a second task.
        {0, 0, 1, 0, 0}, {1, 2, 0, 0, 3},  {1, 3, 0, 0, 5},   {0, 0, 0, 0x00010000, 1}, {0, 0, 0, 3, 4},
        {1, 2, 0, 2, 5}, {0, 0, 2, 0, -1}, {0, 0, -1, 0, -1}, {0, 11, 0, 0, -1},        {5, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        TakeRequests();
        int32_t result = Request(c.pool, c.index, c.sound, c.delay);
        if (c.framesBeforePlay < 0) {
            EXPECT_EQ(result, -1) << c.pool << "," << c.index << "," << c.sound;
            continue;
        }
        ASSERT_EQ(result, 0) << c.pool << "," << c.index << "," << c.delay;
        int frames = 0;
        while (TakeKind(platform::kRequestPlayBankSound).empty()) {
            ASSERT_LT(frames, 10) << c.pool << "," << c.index << "," << c.delay;
            Frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesBeforePlay) << c.pool << "," << c.index << "," << c.delay;
        for (int i = 0; i < 6; ++i) Frame();
    }
    for (uint32_t i = 0; i < kPendingSlotCount; ++i) EXPECT_EQ(Manager()->pending[i], 0u) << i;
}

TEST_F(SoundFrontTest, SixteenRequestsWaitAndTheSeventeenthIsDropped) {
    ASSERT_GE(Register(0, 0, {{}}), 0);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(PlaySoundRequestAlt(Manager(), 0, 0, 0, 5, nullptr), 0) << i;
    EXPECT_EQ(PlaySoundRequestAlt(Manager(), 0, 0, 0, 5, nullptr), 1);
    CancelPendingSoundRequests();
    TakeRequests();
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_TRUE(TakeKind(platform::kRequestPlayBankSound).empty()) << "cancelled requests end without sound";
    for (uint32_t i = 0; i < kPendingSlotCount; ++i) EXPECT_EQ(Manager()->pending[i], 0u) << i;
}

TEST_F(SoundFrontTest, AClassOneRequestStopsItsPoolsExclusiveChannelWhenQueued) {
    ASSERT_GE(Register(0, 0, {{127, 6, 6}}), 0);
    ASSERT_GE(Register(2, 2, {{127, 9, 9}}), 0);
    GuestPtr<VoiceRef> ref(Alloc(sizeof(VoiceRef)));
    PlayBankSound(Manager(), 0, 0, 0, 1.0f, ref);
    Drain();
    ASSERT_EQ(PlayState(ref), 1u);
    ASSERT_EQ(PlaySoundRequestAlt(Manager(), 2, 2, 0, 3, nullptr), 0);
    Drain();
    EXPECT_EQ(PlayState(ref), 1u) << "a delayed request stops nothing before its delay";
    for (int i = 0; i < 4; ++i) Frame();
    Drain();
    EXPECT_NE(PlayState(ref), 1u);
}

TEST_F(SoundFrontTest, NotStartedManagerRefusesEverything) {
    Manager()->magic = 0;
    EXPECT_EQ(PlaySoundRequestAlt(Manager(), 0, 0, 0, 0, nullptr), -1);
    Manager()->magic = kSoundManagerMagic;
    EXPECT_EQ(PlaySoundRequest(Manager(), nullptr, nullptr), -1);
}

// ---- the critical sections of a start ------------------------------------------------------

TEST_F(SoundFrontTest, EveryStopGivesBackTheCriticalSectionsItsStartTook) {
    ShutdownSoundManager();
    engine_ = nullptr;
    const uint32_t before = xapi::LiveCriticalSectionCount();
    // Far fewer than the table holds, but a section kept by each start shows at once.
    for (int i = 0; i < 40; ++i) {
        InitSoundManager(0, kBankHeaderArea, 2048, pools_, 4, globalData_, 64, 10, 2, 9);
        ASSERT_TRUE(Manager()->device);
        if (i == 0) {
            EXPECT_GT(xapi::LiveCriticalSectionCount(), before + 100) << "a start makes its sections";
        }
        ShutdownSoundManager();
        ASSERT_EQ(xapi::LiveCriticalSectionCount(), before) << "after start " << i + 1;
    }
}
