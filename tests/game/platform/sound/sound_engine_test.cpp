// The sound engine: its life cycle, the entry points, banks and the cue table,
// the start and control requests on a held engine, and the running engine
// heard through its mix.
#include <bit>
#include <chrono>
#include <cstring>

#include "game/platform/sound/reverb_settings.h"
#include "game/platform/sound/spatial_audio.h"
#include "game/platform/sound/stream_slot.h"
#include "game/platform/sound/voice_requests.h"
#include "game/platform/thread_object.h"
#include "game/platform/timer.h"
#include "sound_engine_fixture.h"
#include "standins/xapi/kernel.h"
#include "support/log_capture.h"

using namespace guest;
using namespace game::platform;
using game::platform::SharedBuffer;
using game::platform::SharedBufferStorage;
using sound_files::Bytes;
using sound_files::WaveFormat;

namespace {

float AsFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

bool Logged(const guest::testing::LogCapture& log, std::string_view text) {
    for (const auto& line : log.Lines())
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

Bytes StreamFile(uint32_t samples) {
    return sound_files::Stream(
        {WaveFormat(0x0001, 1, 48000, 16, 16), sound_files::PcmLoop(0, 0, 0), sound_files::Ramp16(samples, 1)});
}

}  // namespace

// ---- Life cycle ------------------------------------------------------------------------------

TEST_F(SoundEngineTest, InitBuildsEveryManagerOnceAndShutdownTearsAllDown) {
    Init(false);
    EXPECT_EQ(engine_->initialised, 1);
    EXPECT_FALSE(ThreadEnded());
    EXPECT_TRUE(engine_->voicePool && engine_->bankTable && engine_->reverb && engine_->spatial && engine_->requests);
    GuestPtr<SoundEngineSettings> settings(Alloc(sizeof(SoundEngineSettings)));
    FillDefaultSoundEngineSettings(settings);
    EXPECT_EQ(settings->soundVoices, 128u);
    EXPECT_EQ(settings->streamVoices, 16u);
    EXPECT_EQ(settings->listeners, 1u);
    EXPECT_EQ(settings->calculateFlags, 0x00020021u);
    GuestAddress thread = engine_->thread.Address();
    EXPECT_EQ(InitSoundEngine(engine_, settings), 0u) << "a second init creates nothing";
    EXPECT_EQ(engine_->thread.Address(), thread);

    LoadBank(3, ConstantBank({8000}, 48000));
    Play(3, 0);
    WaitUntil([&] { return xaudio::LiveVoiceCount() == 2; });  // the mastering voice and the sound

    // The stop wakes the engine thread (a stop that did not would leave the join waiting for ever).
    ShutdownSoundEngine(engine_);
    EXPECT_EQ(engine_->initialised, 0);
    EXPECT_EQ(engine_->shuttingDown, 1);
    EXPECT_FALSE(engine_->thread || engine_->voicePool || engine_->bankTable || engine_->reverb || engine_->spatial ||
                 engine_->requests);
    EXPECT_EQ(xaudio::LiveVoiceCount(), 0u);
    EXPECT_EQ(xaudio::LiveEngineCount(), 0u);
    EXPECT_EQ(GetAudioDevice(), 0u);
    EXPECT_EQ(engine_->bankData[3].storage, nullptr) << "the bank's reference goes last";
}

TEST_F(SoundEngineTest, ShutdownOfANeverInitialisedEngineDoesNothing) {
    engine_ = GuestPtr<SoundEngine>(Alloc(sizeof(SoundEngine)));
    ConstructSoundEngine(engine_);
    ShutdownSoundEngine(engine_);
    EXPECT_EQ(engine_->shuttingDown, 0);
}

TEST_F(SoundEngineTest, AnEngineWhoseDeviceFailsStillInitialisesAndShutsDown) {
    xaudio::FailNext(xaudio::Operation::kCreate, xaudio::kOutOfMemory);
    Init(false);
    WaitUntil([&] { return ThreadEnded(); });  // the loop ends at once
    EXPECT_EQ(thread_->voicePool.Address(), engine_->voicePool.Address()) << "the wiring is not cleared";
    ShutdownSoundEngine(engine_);
    EXPECT_EQ(engine_->initialised, 0);
}

TEST_F(SoundEngineTest, AThreadThatCannotBePlacedStillRunsAndStops) {
    guest::testing::LogCapture log("core");
    xapi::FailThreadPlacement(1);
    Init(false);
    xapi::FailThreadPlacement(0);
    EXPECT_TRUE(Logged(log, "could not be placed"));
    LoadBank(0, ConstantBank({8000}, 4800));
    GuestPtr<SoundHandle> handle = Play(0, 0);
    WaitUntil([&] { return SlotWord(handle) >= 0; });  // served: the thread runs
    ShutdownSoundEngine(engine_);
    EXPECT_EQ(engine_->initialised, 0);
}

TEST_F(SoundEngineTest, DestroyDropsEveryReferenceTheEngineHeld) {
    Init(true);
    GuestPtr<SharedBufferStorage> bank = LoadBank(5, ConstantBank({1}, 64));
    GuestPtr<SharedBuffer> cues = Shared(Bytes(64, 0), 2);
    GuestPtr<SharedBufferStorage> cueStorage = cues->storage;
    ASSERT_EQ(SetSoundCueTable(engine_, cues), 1u);
    EXPECT_EQ(bank->refCount, 2);
    EXPECT_EQ(cueStorage->refCount, 2);
    DestroySoundEngine(engine_);
    EXPECT_EQ(bank->refCount, 1);
    EXPECT_EQ(cueStorage->refCount, 1);
}

// ---- Entry points --------------------------------------------------------------------------

TEST_F(SoundEngineTest, EntryPointsDecideAndPostAsATable) {
    Init(true);
    LoadBank(2, ConstantBank({1, 2, 3}, 64));
    GuestPtr<SoundHandle> bad(Alloc(sizeof(SoundHandle)));
    bad->voiceId = kNoVoice;
    GuestPtr<SoundHandle> sound(Alloc(sizeof(SoundHandle)));
    sound->voiceId = 5;  // a free slot
    GuestPtr<SoundHandle> far(Alloc(sizeof(SoundHandle)));
    far->voiceId = 128;
    GuestPtr<SoundHandle> played = Play(2, 2, 3);
    TakeRequests();

    struct Case {
        const char* name;
        std::function<uint32_t()> call;
        uint32_t result;
        int posted;  // kind, or 0 for nothing
        float valueA, valueB;
    } cases[] = {
        {"stop without a voice", [&] { return SoundServiceCall2(engine_, bad, 1.0f); }, 0, 0, 0, 0},
        {"stop of a free slot", [&] { return SoundServiceCall2(engine_, sound, 1.0f); }, 0, 0, 0, 0},
        {"stop past the slots", [&] { return SoundServiceCall2(engine_, far, 1.0f); }, 0, 0, 0, 0},
        {"stop, negative fade", [&] { return SoundServiceCall2(engine_, played, -2.0f); }, 1, 5, 1.0f, 0.0f},
        {"stop, NaN fade", [&] { return SoundServiceCall2(engine_, played, NAN); }, 1, 5, 1.0f, 0.0f},
        {"stop, 0.5 s fade", [&] { return SoundServiceCall2(engine_, played, 0.5f); }, 1, 5, 1.0f, 0.5f},
        {"pause without a voice", [&] { return PauseSound(engine_, bad); }, 0, 0, 0, 0},
        {"pause", [&] { return PauseSound(engine_, sound); }, 1, 6, 1.0f, 0.0f},
        {"resume", [&] { return ResumeSound(engine_, sound); }, 1, 7, 1.0f, 0.0f},
        {"volume 1.5", [&] { return SoundServiceCall4(engine_, played, 1.5f); }, 1, 8, 1.0f, 0.0f},
        {"volume -0.2", [&] { return SoundServiceCall4(engine_, played, -0.2f); }, 1, 8, 0.0f, 0.0f},
        {"volume NaN", [&] { return SoundServiceCall4(engine_, played, NAN); }, 1, 8, 1.0f, 0.0f},
        {"volume 0.25", [&] { return SoundServiceCall4(engine_, played, 0.25f); }, 1, 8, 0.25f, 0.0f},
        {"category 4", [&] { return SetSoundCategoryVolume(engine_, 4, 0.5f); }, 0, 0, 0, 0},
        {"category 3", [&] { return SetSoundCategoryVolume(engine_, 3, 0.5f); }, 1, 11, 0.5f, 0.0f},
        {"category 0x103", [&] { return SetSoundCategoryVolume(engine_, 0x103, 2.0f); }, 1, 11, 1.0f, 0.0f},
        {"master", [&] { return SetSoundMasterVolume(engine_, 0.75f); }, 1, 12, 0.75f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.result);
        std::vector<SoundRequest> posted = TakeRequests();
        if (c.posted == 0) {
            EXPECT_TRUE(posted.empty());
            continue;
        }
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].kind, c.posted);
        EXPECT_EQ(AsFloat(posted[0].valueA), c.valueA);
        EXPECT_EQ(posted[0].valueB, c.valueB);
    }
}

TEST_F(SoundEngineTest, PlayCallsReserveSlotsAndPostTheirStarts) {
    Init(true);
    LoadBank(1, ConstantBank({1, 2}, 64));
    struct Case {
        const char* name;
        uint8_t bank;
        uint32_t sound;
        bool plays;
    } cases[] = {{"unloaded slot", 0, 0, false}, {"index at the count", 1, 2, false}, {"last sound", 1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestPtr<SoundHandle> handle = Play(c.bank, c.sound, 2);
        std::vector<SoundRequest> posted = TakeRequests();
        EXPECT_EQ(handle->classWord, g_soundImageData.soundHandleClass);
        if (!c.plays) {
            EXPECT_EQ(handle->owner, nullptr);
            EXPECT_EQ(handle->voiceId, kNoVoice);
            EXPECT_TRUE(posted.empty());
            continue;
        }
        EXPECT_EQ(handle->owner, engine_);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].kind, kRequestPlayBankSound);
        EXPECT_EQ(posted[0].arg, 1);
        EXPECT_EQ(posted[0].sound, 1);
        EXPECT_EQ(posted[0].voice, handle->voiceId);
        EXPECT_EQ(posted[0].valueA, 2u);
        EXPECT_EQ(PlayState(handle), 1u) << "reserved counts as playing";
    }
    // The remaining 127 sound slots, then none.
    for (int i = 0; i < 127; ++i) ASSERT_NE(Play(1, 0)->voiceId, kNoVoice);
    EXPECT_EQ(Play(1, 0)->voiceId, kNoVoice);
    TakeRequests();

    EXPECT_EQ(PlayStream(0, false)->voiceId, kNoVoice) << "no name";
    GuestPtr<SoundHandle> stream = PlayStream(PlaceString("a"), true);
    EXPECT_EQ(stream->voiceId & kStreamVoiceId, kStreamVoiceId);
    std::vector<SoundRequest> posted = TakeRequests();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, kRequestPrepareStream);
    EXPECT_EQ(posted[0].arg, 5);
    EXPECT_EQ(posted[0].voice, stream->voiceId & 0x7FFFFFFF);
    EXPECT_EQ(PlayStream(PlaceString("b"), false)->voiceId & kStreamVoiceId, kStreamVoiceId);
    EXPECT_EQ(TakeRequests()[0].arg, 4);
}

TEST_F(SoundEngineTest, AStreamPlayRefusedByTheNameRingGivesItsSlotBack) {
    Init(true);
    GuestAddress name = PlaceString("music.bin");
    for (int i = 0; i < 4; ++i) ASSERT_NE(PlayStream(name, false)->voiceId, kNoVoice);
    GuestPtr<SoundHandle> fifth = PlayStream(name, false);
    EXPECT_EQ(fifth->voiceId, kNoVoice);
    EXPECT_EQ(TakeRequests().size(), 4u);
    int32_t free = 0;
    for (uint32_t i = 0; i < 16; ++i)
        free += GuestPtr<VoiceSlot>(GetVoiceSlot(engine_->voicePool, 1, i))->voiceIndex == kVoiceSlotFree;
    EXPECT_EQ(free, 12) << "the refused play's slot is free again";
}

// ---- Banks and the cue table ----------------------------------------------------------------

TEST_F(SoundEngineTest, BanksAndTheCueTableKeepOneReferenceEach) {
    Init(true);
    GuestPtr<SharedBuffer> past = Shared(ConstantBank({1}, 64), 2);
    GuestPtr<SharedBufferStorage> pastStorage = past->storage;
    EXPECT_EQ(LoadBankIntoSlot(engine_, 32, past), 0u);
    EXPECT_EQ(pastStorage->refCount, 1) << "the caller's reference is released, none is made";
    EXPECT_EQ(IsBankSlotLoaded(engine_, 32), 0u);
    EXPECT_EQ(GetBankSoundCount(engine_, 40), 0u);

    GuestPtr<SharedBufferStorage> bank = LoadBank(7, ConstantBank({1, 2, 3}, 64));
    EXPECT_EQ(bank->refCount, 2);
    EXPECT_EQ(IsBankSlotLoaded(engine_, 7), 1u);
    EXPECT_EQ(GetBankSoundCount(engine_, 7), 3u);
    EXPECT_EQ(UnloadBankSlot(engine_, 7), 1u);
    EXPECT_EQ(bank->refCount, 1);
    EXPECT_EQ(UnloadBankSlot(engine_, 7), 0u);
    EXPECT_EQ(UnloadBankSlot(engine_, 32), 0u);

    EXPECT_EQ(GetCueBankSlot(thread_, 0), 255) << "no cue table yet";
    Bytes cueBytes(100, 0);
    cueBytes[64] = 9;
    cueBytes[65] = 1;
    cueBytes[67] = 2;
    GuestPtr<SharedBuffer> cues = Shared(cueBytes, 2);
    GuestPtr<SharedBufferStorage> cueStorage = cues->storage;
    ASSERT_EQ(SetSoundCueTable(engine_, cues), 1u);
    EXPECT_EQ(engine_->cueCount, 3u) << "100 bytes hold three records";
    EXPECT_EQ(cueStorage->refCount, 2);
    EXPECT_EQ(GetCueBankSlot(thread_, 2), 9);
    EXPECT_EQ(GetCueSoundIndex(thread_, 2), 1);
    EXPECT_EQ(GetCueCategory(thread_, 2), 2);
    EXPECT_EQ(GetCueBankSlot(thread_, 3), 255) << "past the table";
    EXPECT_EQ(GetCueBankSlot(thread_, -1), 255);
    GuestPtr<SharedBuffer> second = Shared(Bytes(64, 7), 2);
    GuestPtr<SharedBufferStorage> secondStorage = second->storage;
    EXPECT_EQ(SetSoundCueTable(engine_, second), 0u);
    EXPECT_EQ(secondStorage->refCount, 1);
    EXPECT_EQ(GetCueBankSlot(thread_, 2), 9) << "the first table stays";
    EXPECT_EQ(ClearSoundCueTable(engine_), 1u);
    EXPECT_EQ(cueStorage->refCount, 1);
    EXPECT_EQ(ClearSoundCueTable(engine_), 0u);
}

// ---- Start requests ---------------------------------------------------------------------------

TEST_F(SoundEngineTest, ABankSoundStartsAndIsHeard) {
    Init(true);
    LoadBank(4, ConstantBank({16384}, 4800));
    ASSERT_EQ(SetSoundCategoryVolume(engine_, 2, 0.5f), 1u);
    GuestPtr<SoundHandle> handle = Play(4, 0, 2);
    Drain();
    GuestPtr<SourceVoiceRecord> record = RecordOf(handle);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->state, 1u);
    EXPECT_EQ(record->bankSlot, 4);
    EXPECT_EQ(record->category, 2);
    EXPECT_EQ(record->listener, -1);
    EXPECT_EQ(record->channelCount, 1);
    EXPECT_EQ(PlayState(handle), 1u);
    EXPECT_NEAR(RenderPeak(480), 0.25f, 1e-3f) << "0.5 of the sound's level by its category";
}

TEST_F(SoundEngineTest, StartsThatCannotBeServedFreeTheirSlots) {
    Init(true);
    LoadBank(0, ConstantBank({100}, 64));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        uint8_t bank;
    } cases[] = {
        {"unloaded bank", [] {}, 9},
        {"creation refused", [] { xaudio::FailNext(xaudio::Operation::kCreateSourceVoice, xaudio::kOutOfMemory); }, 0},
        {"submission refused", [] { xaudio::FailNext(xaudio::Operation::kSubmitSourceBuffer, xaudio::kInvalidCall); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestPtr<SoundHandle> handle(Alloc(sizeof(SoundHandle)));
        int32_t slot = AllocVoiceSlot(engine_->voicePool, 0);
        handle->voiceId = static_cast<uint32_t>(slot);
        GuestPtr<SoundRequest> request(Alloc(sizeof(SoundRequest)));
        request->kind = kRequestPlayBankSound;
        request->arg = c.bank;
        request->sound = 0;
        request->voice = static_cast<uint32_t>(slot);
        c.arrange();
        PostSoundRequest(engine_->requests, request);
        Drain();
        EXPECT_EQ(SlotWord(handle), kVoiceSlotFree);
        EXPECT_EQ(PlayState(handle), 0u);
        EXPECT_EQ(xaudio::LiveVoiceCount(), 1u) << "only the mastering voice";
        EXPECT_EQ(AreAllVoicesIdle(engine_->voicePool), 1u);
    }
    uint32_t free = 0;
    for (uint32_t i = 0; i < 128; ++i)
        free += GuestPtr<VoiceSlot>(GetVoiceSlot(engine_->voicePool, 0, i))->voiceIndex == kVoiceSlotFree;
    EXPECT_EQ(free, 128u) << "no slot stays reserved for a start that failed";
}

TEST_F(SoundEngineTest, TheWholeSixteenBitSoundIndexIsPlayed) {
    Init(true);
    std::vector<int16_t> levels(257, 1000);
    levels[256] = 20000;
    LoadBank(1, ConstantBank(levels, 480));
    Play(1, 256);
    Drain();
    EXPECT_NEAR(RenderPeak(240), 20000 / 32768.0f, 1e-3f);
}

TEST_F(SoundEngineTest, CueRequestsPlayTheCuesSoundAndTakeTheirPosition) {
    SpatialImageData saved = g_spatialImageData;
    g_spatialImageData.curveDistanceScaler = 100.0f;
    g_spatialImageData.zAxisFactor = 1.0f;
    g_spatialImageData.speedOfSound = 343.0f;
    Init(true);
    g_spatialImageData = saved;
    LoadBank(6, ConstantBank({3000, 6000}, 4800));
    Bytes cueBytes(64, 0);
    cueBytes[32] = 6;
    cueBytes[33] = 1;
    cueBytes[35] = 2;
    GuestPtr<SoundRequest> request(Alloc(2 * sizeof(SoundRequest)));
    auto post = [&](uint8_t kind, int16_t cue) {
        int32_t slot = AllocVoiceSlot(engine_->voicePool, 0);
        request->kind = kind;
        request->arg = 0;
        request->sound = static_cast<uint16_t>(cue);
        request->voice = static_cast<uint32_t>(slot);
        PostSoundRequest(engine_->requests, request);
        if (kind == kRequestPlayCue3D) {
            GuestPtr<SoundRequest> position = request + 1;
            StoreFloat(position.Address(), 1.0f);
            StoreFloat(position.Address() + 4, 0.0f);
            StoreFloat(position.Address() + 8, 2.0f);
            PostSoundRequest(engine_->requests, position);
        }
        return slot;
    };
    int32_t before = post(kRequestPlayCue, 1);
    Drain();
    EXPECT_EQ(GuestPtr<VoiceSlot>(GetVoiceSlot(engine_->voicePool, 0, before))->voiceIndex, kVoiceSlotFree)
        << "no cue table: bank 255 is never loaded";

    ASSERT_EQ(SetSoundCueTable(engine_, Shared(cueBytes, 2)), 1u);
    int32_t past = post(kRequestPlayCue3D, 2);
    Drain();
    EXPECT_EQ(GuestPtr<VoiceSlot>(GetVoiceSlot(engine_->voicePool, 0, past))->voiceIndex, kVoiceSlotFree);
    EXPECT_TRUE(IsSoundRequestQueueEmpty(engine_->requests)) << "the position went with its request";

    int32_t slot = post(kRequestPlayCue3D, 1);
    Drain();
    GuestPtr<SourceVoiceRecord> record(FindSourceVoiceRecord(engine_->voicePool, 0, slot));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->bankSlot, 6);
    EXPECT_EQ(record->category, 2);
    EXPECT_EQ(record->listener, 0) << "positioned for listener 0";
    EXPECT_GT(RenderPeak(480), 0.0f) << "heard on the right, where it stands";
}

TEST_F(SoundEngineTest, StreamRequestsOpenTheirOwnFileOrGiveEverythingBack) {
    guest::testing::LogCapture log("sound");
    Init(true);
    GuestAddress good = WriteGameFile("good.bin", StreamFile(4800));
    GuestAddress damaged = WriteGameFile("damaged.bin", Bytes(4096, 0x55));
    GuestAddress missing = PlaceString("missing.bin");

    GuestPtr<SoundHandle> a = PlayStream(damaged, false);
    GuestPtr<SoundHandle> b = PlayStream(missing, false);
    GuestPtr<SoundHandle> c = PlayStream(good, false);
    Drain();
    EXPECT_EQ(SlotWord(a), kVoiceSlotFree);
    EXPECT_EQ(SlotWord(b), kVoiceSlotFree);
    EXPECT_TRUE(Logged(log, "damaged.bin is not played"));
    EXPECT_TRUE(Logged(log, "missing.bin is not played"));
    for (uint32_t i = 0; i < kStreamSlotCount; ++i) {
        GuestPtr<StreamSlot> stream(GetStreamSlot(engine_->bankTable, i));
        EXPECT_TRUE(GetStreamState(stream) == kStreamClosed || GetStreamState(stream) == kStreamHeaderRead);
    }
    GuestPtr<SourceVoiceRecord> record = RecordOf(c);
    ASSERT_TRUE(record) << "the third request played its own file";
    EXPECT_EQ(record->state, 4u);
    EXPECT_EQ(record->category, 1);
    EXPECT_EQ(record->outputVolume, 1.0f);

    // A voice creation that fails gives the stream slot back too.
    xaudio::FailNext(xaudio::Operation::kCreateSourceVoice, xaudio::kOutOfMemory);
    GuestPtr<SoundHandle> d = PlayStream(good, false);
    Drain();
    EXPECT_EQ(SlotWord(d), kVoiceSlotFree);
    uint32_t open = 0;
    for (uint32_t i = 0; i < kStreamSlotCount; ++i)
        open += GetStreamState(GuestPtr<StreamSlot>(GetStreamSlot(engine_->bankTable, i))) != kStreamClosed;
    EXPECT_EQ(open, 1u);
}

// ---- Control requests ------------------------------------------------------------------------

TEST_F(SoundEngineTest, StopsEndVoicesAtOnceOrAfterTheirFade) {
    Init(true);
    LoadBank(0, ConstantBank({16384}, 48000));
    // At once: stopped and released in the same drain.
    GuestPtr<SoundHandle> now = Play(0, 0);
    Drain();
    ASSERT_EQ(SoundServiceCall2(engine_, now, 0.0f), 1u);
    Drain();
    EXPECT_EQ(SlotWord(now), kVoiceSlotFree);
    EXPECT_EQ(PlayState(now), 0u);

    // Paused: released at once whatever the fade.
    GuestPtr<SoundHandle> paused = Play(0, 0);
    Drain();
    PauseSound(engine_, paused);
    Drain();
    EXPECT_EQ(PlayState(paused), 2u);
    SoundServiceCall2(engine_, paused, 3.0f);
    Drain();
    EXPECT_EQ(SlotWord(paused), kVoiceSlotFree);

    // A 1 s fade in steps of 0.25 s: 0.75, 0.5, 0.25, then released.
    GuestPtr<SoundHandle> faded = Play(0, 0);
    Drain();
    GuestPtr<SourceVoiceRecord> record = RecordOf(faded);
    SoundServiceCall2(engine_, faded, 1.0f);
    Drain();
    EXPECT_EQ(record->fadeActive, 1);
    EXPECT_EQ(record->fadeLevel, 1.0f);
    EXPECT_EQ(record->fadeTime, 1.0f);
    for (float expected : {0.75f, 0.5f, 0.25f}) {
        Step(0.25f);
        EXPECT_NEAR(RenderPeak(48), 0.5f * expected, 1e-4f);
    }
    Step(0.25f);
    EXPECT_EQ(PlayState(faded), 0u);
    EXPECT_EQ(SlotWord(faded), kVoiceSlotFree);
    EXPECT_EQ(RenderPeak(48), 0.0f) << "silence";

    // A voice at volume 0 has nothing to fade: stopped and released at once.
    GuestPtr<SoundHandle> silent = Play(0, 0);
    Drain();
    SoundServiceCall4(engine_, silent, 0.0f);
    SoundServiceCall2(engine_, silent, 2.0f);
    Drain();
    EXPECT_EQ(SlotWord(silent), kVoiceSlotFree);
}

TEST_F(SoundEngineTest, PauseAndResumeContinueFromTheSameSample) {
    Init(true);
    LoadBank(0, ConstantBank({16384}, 48000));
    GuestPtr<SoundHandle> handle = Play(0, 0);
    Drain();
    GuestPtr<SourceVoiceRecord> record = RecordOf(handle);
    auto played = [&] {
        GetQueuedBufferCount(record);
        return static_cast<uint64_t>(record->voiceState[2]) << 32 | record->voiceState[3];
    };
    RenderPeak(1000);
    uint64_t before = played();
    EXPECT_EQ(before, 1000u);
    PauseSound(engine_, handle);
    PauseSound(engine_, handle);  // not playing any more: nothing
    Drain();
    EXPECT_EQ(RenderPeak(500), 0.0f);
    EXPECT_EQ(played(), before);
    ResumeSound(engine_, handle);
    Drain();
    EXPECT_EQ(PlayState(handle), 1u);
    EXPECT_GT(RenderPeak(500), 0.0f);
    EXPECT_EQ(played(), before + 500);
}

// A music stream as the play-stream call prepares it (start not allowed) waits
// with its first chunk queued; the resume request starts it, and from then on
// the stream reads and queues its next chunks in file order to its end. Each
// chunk of the file holds its own level, so a chunk skipped, repeated or not
// read shows in what is heard.
TEST_F(SoundEngineTest, AResumedStreamReadsItsNextChunksToTheEnd) {
    Init(true);
    constexpr uint32_t kChunkSamples = kStreamChunkSize / 2;  // mono 16-bit
    constexpr uint32_t kChunks = 5;
    Bytes data(static_cast<size_t>(kChunks) * kStreamChunkSize);
    for (uint32_t i = 0; i < kChunks * kChunkSamples; ++i)
        sound_files::Put16(data, 2 * i, static_cast<uint16_t>(4096 * (i / kChunkSamples + 1)));
    GuestAddress name = WriteGameFile(
        "levels.bin", sound_files::Stream({WaveFormat(0x0001, 1, 48000, 16, 16), sound_files::PcmLoop(0, 0, 0), data}));
    GuestPtr<SoundHandle> handle = PlayStream(name, false);
    Drain();
    GuestPtr<SourceVoiceRecord> record = RecordOf(handle);
    ASSERT_TRUE(record);
    GuestPtr<StreamSlot> stream = record->stream;
    for (int i = 0; i < 20 && PlayState(handle) != 2; ++i) Step(0.005f);
    ASSERT_EQ(PlayState(handle), 2u) << "first chunk queued, waiting to start";
    // Waiting: nothing more is read, nothing is heard.
    for (int i = 0; i < 20; ++i) Step(0.005f);
    EXPECT_EQ(GetStreamState(stream), kStreamWaitingToStart);
    EXPECT_EQ(GetQueuedBufferCount(record), 1);
    EXPECT_EQ(RenderPeak(4096), 0.0f);

    ASSERT_EQ(ResumeSound(engine_, handle), 1u);
    Drain();
    EXPECT_EQ(PlayState(handle), 1u);
    EXPECT_EQ(GetVoiceState(record), 1u);
    EXPECT_EQ(GetStreamState(stream), kStreamPlaying) << "the resume moves the stream on";

    // Blocks of 4096 frames, one engine step after each: every block holds
    // its chunk's level, chunk after chunk, and the voice ends after the last.
    constexpr uint32_t kBlock = 4096;
    int maxQueued = 0;
    for (uint32_t block = 0; block < kChunks * kChunkSamples / kBlock; ++block) {
        ASSERT_NEAR(RenderPeak(kBlock), 0.125f * static_cast<float>(block * kBlock / kChunkSamples + 1), 1e-4f)
            << "block " << block;
        Step(0.005f);
        if (record->sourceVoice != 0) maxQueued = std::max(maxQueued, GetQueuedBufferCount(record));
    }
    EXPECT_EQ(maxQueued, static_cast<int>(kStreamChunkCount)) << "the ring was kept full";
    for (int i = 0; i < 10 && SlotWord(handle) != kVoiceSlotFree; ++i) Step(0.005f);
    EXPECT_EQ(PlayState(handle), 0u);
    EXPECT_EQ(SlotWord(handle), kVoiceSlotFree);
    EXPECT_EQ(GetStreamState(stream), kStreamClosed);
    EXPECT_EQ(RenderPeak(kBlock), 0.0f);
}

// Paused and resumed while it plays, with a chunk read still in flight at
// the resume: the stream goes on where it was, no chunk lost or doubled.
TEST_F(SoundEngineTest, AStreamPausedAndResumedMidReadLosesNoChunk) {
    Init(true);
    constexpr uint32_t kChunkSamples = kStreamChunkSize / 2;
    constexpr uint32_t kChunks = 5;
    Bytes data(static_cast<size_t>(kChunks) * kStreamChunkSize);
    for (uint32_t i = 0; i < kChunks * kChunkSamples; ++i)
        sound_files::Put16(data, 2 * i, static_cast<uint16_t>(4096 * (i / kChunkSamples + 1)));
    GuestAddress name = WriteGameFile(
        "levels.bin", sound_files::Stream({WaveFormat(0x0001, 1, 48000, 16, 16), sound_files::PcmLoop(0, 0, 0), data}));
    GuestPtr<SoundHandle> handle = PlayStream(name, false);
    Drain();
    GuestPtr<SourceVoiceRecord> record = RecordOf(handle);
    ASSERT_TRUE(record);
    GuestPtr<StreamSlot> stream = record->stream;
    for (int i = 0; i < 20 && PlayState(handle) != 2; ++i) Step(0.005f);
    ResumeSound(engine_, handle);
    Drain();
    ASSERT_EQ(PlayState(handle), 1u);
    // The ring fills (three chunks queued), then the first chunk is played
    // through, so one more is wanted.
    for (int i = 0; i < 20 && GetQueuedBufferCount(record) < 3; ++i) Step(0.005f);
    ASSERT_EQ(GetQueuedBufferCount(record), 3);
    constexpr uint32_t kBlock = 4096;
    uint32_t block = 0;
    for (; block < kChunkSamples / kBlock; ++block) ASSERT_NEAR(RenderPeak(kBlock), 0.125f, 1e-4f) << "block " << block;
    // The next read goes out and stays in flight over the pause and the resume.
    xapi::SetOverlappedReadPolls(4);
    for (int i = 0; i < 5 && stream->readPhase != 2; ++i) Step(0.005f);
    ASSERT_EQ(stream->readPhase, 2u);
    PauseSound(engine_, handle);
    Drain();
    EXPECT_EQ(PlayState(handle), 2u);
    EXPECT_EQ(RenderPeak(kBlock), 0.0f) << "paused";
    ResumeSound(engine_, handle);
    Drain();
    EXPECT_EQ(PlayState(handle), 1u);
    xapi::SetOverlappedReadPolls(1);
    for (; block < kChunks * kChunkSamples / kBlock; ++block) {
        ASSERT_NEAR(RenderPeak(kBlock), 0.125f * static_cast<float>(block * kBlock / kChunkSamples + 1), 1e-4f)
            << "block " << block;
        Step(0.005f);
    }
    for (int i = 0; i < 10 && SlotWord(handle) != kVoiceSlotFree; ++i) Step(0.005f);
    EXPECT_EQ(SlotWord(handle), kVoiceSlotFree);
}

TEST_F(SoundEngineTest, VolumesScaleTheirVoicesOnly) {
    Init(true);
    LoadBank(0, ConstantBank({16384}, 48000));
    GuestPtr<SoundHandle> music = Play(0, 0, 1);
    GuestPtr<SoundHandle> effect = Play(0, 0, 2);
    Drain();
    auto volume = [&](GuestPtr<SoundHandle> h) {
        GuestAddress out = Alloc(4);
        CallVirtual<void>(RecordOf(h)->sourceVoice, xaudio::slot::kGetVolume, out);
        return LoadFloat(out);
    };
    SoundServiceCall4(engine_, effect, 0.5f);
    SetSoundCategoryVolume(engine_, 2, 0.5f);
    Drain();
    EXPECT_FLOAT_EQ(volume(effect), 0.25f) << "category 0.5 x the voice's own 0.5";
    EXPECT_FLOAT_EQ(volume(music), 1.0f);
    EXPECT_FLOAT_EQ(RecordOf(effect)->outputVolume, 0.5f);
    EXPECT_NEAR(RenderPeak(48), 0.5f + 0.125f, 1e-4f);

    SetSoundCategoryVolume(engine_, 1, 0.0f);
    Drain();
    EXPECT_NEAR(RenderPeak(48), 0.125f, 1e-4f) << "only category 1 fell silent";

    SetSoundMasterVolume(engine_, 0.5f);
    Drain();
    EXPECT_NEAR(RenderPeak(48), 0.0625f, 1e-4f);
    EXPECT_FLOAT_EQ(GetCategoryVolume(engine_->voicePool, 2), 0.5f) << "the master leaves the categories";

    GuestPtr<SoundRequest> ratio(Alloc(sizeof(SoundRequest)));
    ratio->kind = kRequestFrequencyRatio;
    ratio->voice = music->voiceId;
    ratio->valueA = std::bit_cast<uint32_t>(1.5f);
    PostSoundRequest(engine_->requests, ratio);
    Drain();
    GuestAddress ratioOut = Alloc(4);
    CallVirtual<void>(RecordOf(music)->sourceVoice, xaudio::slot::kGetFrequencyRatio, ratioOut);
    EXPECT_FLOAT_EQ(LoadFloat(ratioOut), 1.5f);

    // A fade-in from silence.
    GuestPtr<SoundRequest> fade(Alloc(sizeof(SoundRequest)));
    fade->kind = kRequestFade;
    fade->voice = music->voiceId;
    fade->valueA = 0;
    fade->valueB = 2.0f;
    PostSoundRequest(engine_->requests, fade);
    Drain();
    EXPECT_EQ(RecordOf(music)->fadeFactor, 0.0f);
    EXPECT_EQ(RecordOf(music)->fadeActive, 1);
}

// ---- The running engine ------------------------------------------------------------------------

TEST_F(SoundEngineTest, TheRunningEngineServesEveryRequest) {
    Init(false);
    LoadBank(0, ConstantBank({16384}, 96000));
    GuestPtr<SoundHandle> handle = Play(0, 0);
    WaitUntil([&] { return SlotWord(handle) >= 0; });
    EXPECT_EQ(PlayState(handle), 1u);
    EXPECT_NEAR(RenderPeak(480), 0.5f, 1e-3f);

    PauseSound(engine_, handle);
    WaitUntil([&] { return PlayState(handle) == 2; });
    ResumeSound(engine_, handle);
    WaitUntil([&] { return PlayState(handle) == 1; });

    // A 1 s fade-out reaches silence and ends the voice.
    auto start = std::chrono::steady_clock::now();
    SoundServiceCall2(engine_, handle, 1.0f);
    float peak = 1.0f;
    WaitUntil([&] {
        peak = RenderPeak(48);
        return PlayState(handle) == 0;
    });
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    // What the device still held of the fade's last block may come first; then silence.
    WaitUntil([&] { return RenderPeak(48) == 0.0f; });

    // A stream: prepared, started by a resume, looping past its length, stopped.
    GuestAddress name = WriteGameFile("loop.bin", StreamFile(2400));
    GuestPtr<SoundHandle> stream = PlayStream(name, true);
    WaitUntil([&] { return PlayState(stream) == 2; });  // first chunk queued, waiting to start
    ResumeSound(engine_, stream);
    WaitUntil([&] { return PlayState(stream) == 1; });
    float heard = 0.0f;
    for (int i = 0; i < 10; ++i) {
        heard = std::max(heard, RenderPeak(2400));  // 0.5 s: ten times its length
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(heard, 0.0f);
    EXPECT_EQ(PlayState(stream), 1u) << "still looping";
    SoundServiceCall2(engine_, stream, 0.0f);
    WaitUntil([&] { return PlayState(stream) == 0; });
}

TEST_F(SoundEngineTest, BanksComeAndGoWhileTheEngineRuns) {
    Init(false);
    Bytes bank = ConstantBank({4000, 8000, 12000}, 2400);
    for (int round = 0; round < 40; ++round) {
        uint32_t slot = static_cast<uint32_t>(round % 3);
        GuestPtr<SharedBufferStorage> storage = LoadBank(slot, bank);
        std::vector<GuestPtr<SoundHandle>> handles;
        for (int i = 0; i < 6; ++i) handles.push_back(Play(static_cast<uint8_t>(slot), static_cast<uint32_t>(i % 3)));
        SoundServiceCall2(engine_, handles[0], 0.0f);
        SoundServiceCall2(engine_, handles[1], 0.05f);
        if (round % 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        RenderPeak(64);
        ASSERT_EQ(UnloadBankSlot(engine_, slot), 1u);
        EXPECT_EQ(storage->refCount, 1) << "the engine let go of the data";
        for (auto& h : handles) {
            int32_t word = SlotWord(h);
            if (word >= 0) {
                GuestPtr<SourceVoiceRecord> record(GetSourceVoiceRecord(engine_->voicePool, 0, word));
                EXPECT_EQ(IsVoiceOfBank(record, static_cast<int32_t>(slot)), 0u) << "no voice of the bank survives";
            }
        }
    }
    ShutdownSoundEngine(engine_);
    EXPECT_EQ(xaudio::LiveVoiceCount(), 0u);
}

// ---- The engine thread --------------------------------------------------------------------

TEST_F(SoundEngineTest, TheLoopDropsUnknownKinds) {
    Init(false);
    LoadBank(0, ConstantBank({100}, 480));
    GuestPtr<SoundRequest> request(Alloc(sizeof(SoundRequest)));
    for (uint8_t kind : {0, 14, 200}) {
        request->kind = kind;
        request->voice = 0;
        PostSoundRequest(engine_->requests, request);
    }
    GuestPtr<SoundHandle> handle = Play(0, 0);
    WaitUntil([&] { return SlotWord(handle) >= 0; });
    EXPECT_EQ(xaudio::LiveVoiceCount(), 2u) << "the mastering voice and the one sound";
}

// The held engine's loop started again on a thread of its own. The held wiring
// has no music-player watcher, so the idle loop sleeps without a time-out:
// only a request, a stop or a bank release can wake it.
class IdleEngineTest : public SoundEngineTest {
protected:
    void StartLoop() {
        MarkEngineThreadStarting(thread_, true);
        ASSERT_EQ(StartThreadObject(GuestPtr<ThreadObject>(thread_.Address())), 1u);
        // Long enough for the loop to find nothing in use and go to sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    GuestAddress ThreadLock() { return thread_.Address() + offsetof(SoundEngineThread, lock); }
};

TEST_F(IdleEngineTest, ARequestAStopOrABankUnloadWakesTheSleepingLoop) {
    Init(true);
    LoadBank(0, ConstantBank({16384}, 480));
    StartLoop();
    GuestPtr<SoundHandle> handle = Play(0, 0);
    WaitUntil([&] { return SlotWord(handle) >= 0; });  // served
    EXPECT_EQ(PlayState(handle), 1u);
    EXPECT_NEAR(RenderPeak(480), 0.5f, 1e-3f) << "started and heard";
    // Played out: released by the loop's steps, which then sleep again.
    WaitUntil([&] { return AreAllVoicesIdle(engine_->voicePool) == 1u; });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));

    // 1: the loop served the release (an unload whose wait ran out withdraws it and answers 0).
    EXPECT_EQ(UnloadBankSlot(engine_, 0), 1u) << "the loop served the release instead of letting its wait run out";
    std::this_thread::sleep_for(std::chrono::milliseconds(30));

    RequestEngineThreadStop(thread_);
    WaitUntil([&] { return ThreadEnded(); });
    EXPECT_EQ(thread_->voicePool, nullptr) << "the loop ended as after any stop";
}

TEST_F(IdleEngineTest, TheStepAfterTheSleepMeasuresItsTimeFromTheWake) {
    Init(true);
    LoadBank(0, ConstantBank({16384}, 96000));  // 2 s: it plays on through the fade (nothing renders it)
    StartLoop();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // The play and a 2 s fade-out reach the loop's first step together: it
    // takes the thread's lock before it drains, so holding it keeps the woken
    // loop from serving the play alone.
    auto posted = std::chrono::steady_clock::now();
    EnterLock(ThreadLock());
    GuestPtr<SoundHandle> handle = Play(0, 0);
    ASSERT_EQ(SoundServiceCall2(engine_, handle, 2.0f), 1u);
    LeaveLock(ThreadLock());
    float volume = 1.0f;
    WaitUntil([&] {
        int32_t slot = SlotWord(handle);
        if (slot < 0) return false;
        volume = GetVoiceOutputVolume(GuestPtr<SourceVoiceRecord>(GetSourceVoiceRecord(engine_->voicePool, 0, slot)));
        return volume < 1.0f;  // the fade has stepped
    });
    // The fade has run for no longer than since the requests were posted; the
    // 600 ms of sleep before them would have taken it to 0.7 at once.
    float elapsed = std::chrono::duration<float>(std::chrono::steady_clock::now() - posted).count();
    EXPECT_GE(volume, 1.0f - elapsed / 2.0f - 0.01f) << "after " << elapsed << " s";
}

TEST_F(SoundEngineTest, TheLoopClearsItsWiringWhenItEnds) {
    Init(true);
    RequestEngineThreadStop(thread_);
    EXPECT_EQ(AttachMusicPlayerWatcher(thread_, 0), 0u) << "refused: stays 0, and the loop runs without it";
    RunSoundEngineThread(thread_);  // on this thread: every voice is idle, so it ends at once
    EXPECT_EQ(thread_->voicePool, nullptr);
    EXPECT_EQ(thread_->requests, nullptr);
    EXPECT_EQ(thread_->audioEngine, 0u);
    EXPECT_EQ(thread_->stopRequested, 0);

    // Without an audio engine the loop returns at once and keeps its wiring.
    AttachVoicePool(thread_, engine_->voicePool.Address());
    RequestEngineThreadStop(thread_);
    RunSoundEngineThread(thread_);
    EXPECT_EQ(thread_->voicePool, engine_->voicePool);
    EXPECT_EQ(thread_->stopRequested, 1);
}

TEST_F(SoundEngineTest, AStopKeepsTheLoopRunningWhileAVoicePlays) {
    Init(true);
    LoadBank(0, ConstantBank({100}, 480));
    Play(0, 0);
    Drain();
    EXPECT_EQ(AreAllVoicesIdle(engine_->voicePool), 0u);
    RequestEngineThreadStop(thread_);
    RunSoundEngineThread(thread_);  // the first step's stop releases the voice, the next leaves
    EXPECT_EQ(AreAllVoicesIdle(engine_->voicePool), 1u);
}

// ---- Reverb --------------------------------------------------------------------------------

TEST_F(SoundEngineTest, EffectsAttachOnlyWhenEnabledAndForCategoryThree) {
    Init(true);
    GuestPtr<ReverbSettings> reverb = engine_->reverb;
    EXPECT_EQ(reverb->effectKinds[0], -1);
    EXPECT_EQ(reverb->reverbParameters.ReflectionsDelay, 5u);
    EXPECT_EQ(reverb->reverbParameters.PositionMatrixLeft, 27);
    EXPECT_EQ(reverb->reverbParameters.HighEQCutoff, 4);
    EXPECT_EQ(InitReverbSettings(reverb), 0u);
    LoadBank(0, ConstantBank({100}, 480));
    Play(0, 0, 3);
    Drain();
    EXPECT_TRUE(xaudio::EffectCalls().empty()) << "nothing enables effects";

    GuestPtr<SoundHandle> handle = Play(0, 0, 3);
    Drain();
    GuestAddress voice = RecordOf(handle)->sourceVoice;
    ASSERT_NE(voice, 0u);
    reverb->enabled = 1;
    AttachVoiceEffects(reverb, voice, 2, 2);
    EXPECT_TRUE(xaudio::EffectCalls().empty()) << "category 2";
    AttachVoiceEffects(reverb, voice, 2, 3);
    std::vector<xaudio::EffectCall> calls = xaudio::EffectCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].chain);
    EXPECT_TRUE(calls[0].effects.empty()) << "no slot holds an effect";

    reverb->effectKinds[1] = 0;
    EXPECT_EQ(FindEffectSlot(reverb, 0), 1);
    reverb->effectKinds[0] = 0;
    EXPECT_EQ(FindEffectSlot(reverb, 0), 0) << "slot 0 first";
    reverb->effectKinds[1] = -1;
    AttachVoiceEffects(reverb, voice, 0x10002, 3);
    calls = xaudio::EffectCalls();
    ASSERT_EQ(calls.size(), 3u);
    ASSERT_EQ(calls[1].effects.size(), 1u);
    EXPECT_NE(calls[1].effects[0], 0u);
    EXPECT_EQ(calls[1].initialStates[0], 1u);
    EXPECT_EQ(calls[1].outputChannels[0], 2u);
    EXPECT_FALSE(calls[2].chain);
    EXPECT_EQ(calls[2].index, 0u);
    EXPECT_EQ(calls[2].parameters, reverb.Address() + offsetof(ReverbSettings, reverbParameters));
    EXPECT_EQ(calls[2].bytes, 56u);
    EXPECT_EQ(xaudio::LiveEffectCount(), 1u) << "the voice keeps its reference, the local one is released";
    ReleaseVoicesOfBank(engine_->voicePool, 0);
    EXPECT_EQ(xaudio::LiveEffectCount(), 0u);
}
