// The engine step's voice work: fades, stream feeding, releases and the
// periodic 3D recalculation.
#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/bank_table.h"
#include "game/platform/sound/spatial_audio.h"
#include "game/platform/sound/stream_slot.h"
#include "game/platform/sound/voice_pool.h"
#include "game/platform/sound/voice_update.h"
#include "sound_fixture.h"

using namespace guest;
using namespace game::platform;
using sound_files::WaveFormat;

class SoundVoiceUpdateTest : public SoundTest {
protected:
    SoundVoiceUpdateTest() {
        CreateAudioDevice();
        EXPECT_EQ(OpenAudioDevice(GuestPtr<AudioDevice>(GetAudioDevice())), 1u);
        pool_ = GuestPtr<VoicePool>(Alloc(sizeof(VoicePool)));
        ConstructVoicePool(pool_);
        EXPECT_EQ(InitVoicePool(pool_, 4, 2), 1u);
    }
    ~SoundVoiceUpdateTest() override {
        DestroyVoicePool(pool_);
        DestroyAudioDevice();
    }

    GuestAddress CreateVoice(GuestAddress format) {
        GuestAddress out = Alloc(4);
        EXPECT_EQ(CallVirtual<uint32_t>(GetAudioEngine(), xaudio::slot::kCreateSourceVoice, out, format, 0u, 2.0f, 0u,
                                        0u, 0u),
                  0u);
        return Load32(out);
    }
    // A started mono sound voice in record `index` of kind 0 holding one buffer
    // of `samples` samples (looped for ever when `loop`), owned by voice slot `index`.
    GuestPtr<SourceVoiceRecord> PlaySound(uint32_t index, uint32_t samples, bool loop) {
        GuestPtr<xaudio::WAVEFORMATEXTENSIBLE> f(Alloc(sizeof(xaudio::WAVEFORMATEXTENSIBLE)));
        f->wFormatTag = xaudio::kFormatPcm;
        f->nChannels = 1;
        f->nSamplesPerSec = 48000;
        f->wBitsPerSample = 16;
        f->nBlockAlign = 2;
        GuestPtr<SourceVoiceRecord> record(GetSourceVoiceRecord(pool_, kSoundVoiceKind, index));
        record->sourceVoice = CreateVoice(f.Address());
        record->state = 1;
        record->channelCount = 1;
        GuestPtr<VoiceSlot> slot(GetVoiceSlot(pool_, kSoundVoiceKind, index));
        SetVoiceSlot(record, slot);
        SetVoiceSlotIndex(slot, static_cast<int32_t>(index));
        GuestPtr<xaudio::XAUDIO2_BUFFER> buffer(Alloc(sizeof(xaudio::XAUDIO2_BUFFER)));
        buffer->pAudioData = Alloc(samples * 2);
        for (uint32_t i = 0; i < samples; ++i) Store16(buffer->pAudioData + 2 * i, 8000);
        buffer->AudioBytes = samples * 2;
        buffer->LoopCount = loop ? xaudio::kLoopInfinite : 0;
        EXPECT_EQ(CallVirtual<uint32_t>(record->sourceVoice, xaudio::slot::kSubmitSourceBuffer, buffer.Address(), 0u),
                  0u);
        EXPECT_EQ(CallVirtual<uint32_t>(record->sourceVoice, xaudio::slot::kStart, 0u, 0u), 0u);
        return record;
    }
    // A prepared stream voice in stream record 0, as the stream start request leaves it.
    GuestPtr<SourceVoiceRecord> PrepareStream(uint32_t samples, bool startAllowed) {
        table_ = GuestPtr<SoundBankTable>(Alloc(sizeof(SoundBankTable)));
        ConstructSoundBankTable(table_);
        InitSoundBankTable(table_);
        GuestPtr<StreamSlot> stream(GetStreamSlot(table_, AcquireStreamSlot(table_)));
        GuestAddress name = WriteGameFile(
            "Music.bin", sound_files::Stream({WaveFormat(0x0001, 1, 48000, 16, 16), sound_files::PcmLoop(0, 0, 0),
                                              sound_files::Ramp16(samples, 1)}));
        EXPECT_EQ(OpenStreamSlot(stream, name, 0, startAllowed ? 1 : 0), 1u);
        EXPECT_EQ(GetStreamState(stream), kStreamHeaderRead);
        GuestPtr<SourceVoiceRecord> record(GetSourceVoiceRecord(pool_, kStreamVoiceKind, 0));
        record->sourceVoice = CreateVoice(GetStreamFormat(stream));
        record->state = 4;
        record->channelCount = 1;
        SetVoiceStream(record, stream);
        return record;
    }
    uint32_t StreamState(GuestPtr<SourceVoiceRecord> record) { return GetStreamState(record->stream); }
    float VoiceVolume(GuestAddress voice) {
        GuestAddress out = Alloc(4);
        CallVirtual<void>(voice, xaudio::slot::kGetVolume, out);
        return LoadFloat(out);
    }
    void Render(uint32_t frames) {
        std::vector<float> mix(frames * 2);
        ASSERT_TRUE(xaudio::RenderEngine(GetAudioEngine(), mix.data(), frames));
    }
    void StartFade(GuestPtr<SourceVoiceRecord> record, float level, float time) {
        record->fadeTime = time;
        record->fadeLevel = level;
        record->fadeFactor = level != 0.0f ? 1.0f : 0.0f;
        record->fadeActive = 1;
    }

    GuestPtr<VoicePool> pool_;
    GuestPtr<SoundBankTable> table_;
};

TEST_F(SoundVoiceUpdateTest, FadesStepToTheirEnds) {
    struct Case {
        const char* name;
        float level, time, dt;
        std::vector<float> volumes;  // after each step; a missing last step means released
        bool released;
    } cases[] = {
        {"down from 0.5 over 2 s", 0.5f, 2.0f, 0.5f, {0.375f, 0.25f, 0.125f}, true},
        {"up over 1 s", 0.0f, 1.0f, 0.25f, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f}, false},
        {"down from 2.0 stays at full volume first", 2.0f, 1.0f, 0.25f, {1.0f, 1.0f, 0.5f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestPtr<SourceVoiceRecord> record = PlaySound(0, 4800, true);
        GuestAddress voice = record->sourceVoice;
        StartFade(record, c.level, c.time);
        for (float expected : c.volumes) {
            UpdateSourceVoice(record, 0, c.dt, 1.0f);
            ASSERT_EQ(record->sourceVoice, voice);
            EXPECT_FLOAT_EQ(GetVoiceOutputVolume(record), expected);
            EXPECT_FLOAT_EQ(VoiceVolume(voice), expected);
        }
        UpdateSourceVoice(record, 0, c.dt, 1.0f);
        EXPECT_EQ(record->sourceVoice == 0, c.released);
        if (c.released) {
            EXPECT_EQ(GetVoiceSlotIndex(GuestPtr<VoiceSlot>(GetVoiceSlot(pool_, kSoundVoiceKind, 0))), kVoiceSlotFree);
            EXPECT_FLOAT_EQ(record->outputVolume, 1.0f);
        } else {
            EXPECT_EQ(record->fadeActive, 1u);
            ReleaseSourceVoice(record);
        }
    }
    EXPECT_EQ(xaudio::LiveVoiceCount(), 1u);  // the mastering voice
}

TEST_F(SoundVoiceUpdateTest, SoundVoicesEndWithTheirQueueOrAStop) {
    GuestPtr<SourceVoiceRecord> shortSound = PlaySound(0, 480, false);
    GuestPtr<SourceVoiceRecord> looped = PlaySound(1, 480, true);
    EXPECT_EQ(GetQueuedBufferCount(shortSound), 1);
    UpdateSourceVoice(shortSound, 0, 0.01f, 1.0f);
    EXPECT_NE(shortSound->sourceVoice, 0u);  // still queued: left alone
    Render(480);
    EXPECT_EQ(GetQueuedBufferCount(shortSound), 0);
    UpdateSourceVoice(shortSound, 0, 0.01f, 1.0f);
    EXPECT_EQ(shortSound->sourceVoice, 0u);
    EXPECT_EQ(GetQueuedBufferCount(shortSound), -1);
    UpdateSourceVoice(looped, 0, 0.01f, 1.0f);
    EXPECT_NE(looped->sourceVoice, 0u);
    UpdateSourceVoice(looped, 1, 0.0f, 0.0f);  // the release request's call
    EXPECT_EQ(looped->sourceVoice, 0u);
    EXPECT_EQ(xaudio::LiveVoiceCount(), 1u);   // the mastering voice
    UpdateSourceVoice(looped, 1, 0.0f, 0.0f);  // a free record is left alone
}

TEST_F(SoundVoiceUpdateTest, StreamVoiceIsFedStartedAndEnds) {
    GuestPtr<SourceVoiceRecord> record = PrepareStream(48000 * 3, true);  // three chunks' worth and more
    SetVoiceOutputVolume(record, 0.5f);
    for (int i = 0; i < 20 && StreamState(record) != kStreamWaitingToStart; ++i)
        UpdateSourceVoice(record, 0, 0.01f, 0.5f);
    ASSERT_EQ(StreamState(record), kStreamWaitingToStart);
    EXPECT_EQ(GetVoiceState(record), 3u);
    EXPECT_FLOAT_EQ(VoiceVolume(record->sourceVoice), 0.25f);  // own volume x category volume
    UpdateSourceVoice(record, 0, 0.01f, 0.5f);
    EXPECT_EQ(GetVoiceState(record), 1u);
    EXPECT_EQ(StreamState(record), kStreamPlaying);
    // Queue below the ring's size while data remains: the next chunk is read.
    UpdateSourceVoice(record, 0, 0.01f, 0.5f);
    EXPECT_EQ(StreamState(record), kStreamReadingNext);
    for (int i = 0; i < 20 && GetQueuedBufferCount(record) < 2; ++i) UpdateSourceVoice(record, 0, 0.01f, 0.5f);
    EXPECT_EQ(GetQueuedBufferCount(record), 2);
    // Play and feed to the end: the voice is released after its last buffer.
    for (int i = 0; i < 2000 && record->sourceVoice != 0; ++i) {
        Render(4800);
        UpdateSourceVoice(record, 0, 0.1f, 0.5f);
    }
    EXPECT_EQ(record->sourceVoice, 0u);
    EXPECT_EQ(xaudio::LiveVoiceCount(), 1u);  // the mastering voice
}

TEST_F(SoundVoiceUpdateTest, StreamWithoutStartPermissionWaitsForTheResume) {
    GuestPtr<SourceVoiceRecord> record = PrepareStream(4800, false);
    for (int i = 0; i < 50; ++i) UpdateSourceVoice(record, 0, 0.01f, 1.0f);
    EXPECT_EQ(StreamState(record), kStreamWaitingToStart);
    EXPECT_EQ(GetVoiceState(record), 3u);
    SetVoiceState(record, 1);  // what the resume request does
    EXPECT_EQ(StreamState(record), kStreamPlaying);
}

TEST_F(SoundVoiceUpdateTest, PlayingStreamRunDryWithDataLeftReadsOn) {
    GuestPtr<SourceVoiceRecord> record = PrepareStream(48000 * 4, true);
    for (int i = 0; i < 50 && StreamState(record) != kStreamPlaying; ++i) UpdateSourceVoice(record, 0, 0.01f, 1.0f);
    ASSERT_EQ(StreamState(record), kStreamPlaying);
    CallVirtual<uint32_t>(record->sourceVoice, xaudio::slot::kFlushSourceBuffers);
    UpdateSourceVoice(record, 0, 0.01f, 1.0f);
    EXPECT_EQ(StreamState(record), kStreamReadingNext);
}

TEST_F(SoundVoiceUpdateTest, StoppedStreamEndsAndIsReleased) {
    GuestPtr<SourceVoiceRecord> record = PrepareStream(48000 * 4, true);
    for (int i = 0; i < 50 && StreamState(record) != kStreamPlaying; ++i) UpdateSourceVoice(record, 0, 0.01f, 1.0f);
    ASSERT_EQ(StreamState(record), kStreamPlaying);
    // No read outstanding: released in the same update.
    UpdateSourceVoice(record, 1, 0.0f, 0.0f);
    EXPECT_EQ(record->sourceVoice, 0u);

    GuestPtr<SourceVoiceRecord> second = PrepareStream(48000 * 4, true);
    xapi::SetOverlappedReadPolls(3);
    UpdateSourceVoice(second, 0, 0.01f, 1.0f);  // the first read goes out
    ASSERT_EQ(second->stream->readPhase, 2u);
    UpdateSourceVoice(second, 1, 0.0f, 0.0f);
    EXPECT_NE(second->sourceVoice, 0u);  // waits for the read in flight
    for (int i = 0; i < 10 && second->sourceVoice != 0; ++i) UpdateSourceVoice(second, 0, 0.01f, 1.0f);
    EXPECT_EQ(second->sourceVoice, 0u);
    EXPECT_EQ(xaudio::LiveVoiceCount(), 1u);  // the mastering voice
}

TEST_F(SoundVoiceUpdateTest, FadedOutStreamEndsThroughItsStream) {
    GuestPtr<SourceVoiceRecord> record = PrepareStream(48000 * 4, true);
    for (int i = 0; i < 50 && StreamState(record) != kStreamPlaying; ++i) UpdateSourceVoice(record, 0, 0.01f, 1.0f);
    ASSERT_EQ(StreamState(record), kStreamPlaying);
    StartFade(record, 1.0f, 0.5f);
    for (int i = 0; i < 20 && record->sourceVoice != 0; ++i) UpdateSourceVoice(record, 0, 0.25f, 1.0f);
    EXPECT_EQ(record->sourceVoice, 0u);
    EXPECT_EQ(record->fadeActive, 0u);
}

TEST_F(SoundVoiceUpdateTest, PositionedVoicesAreRecalculatedEveryFourthStep) {
    pool_->update3DInterval = 0.1f;
    SetVoiceTimeStep(pool_, 0.03f);
    g_spatialImageData = SpatialImageData{};
    g_spatialImageData.curveDistanceScaler = 100.0f;
    g_spatialImageData.zAxisFactor = 1.0f;
    GuestPtr<SpatialAudio> spatial(Alloc(sizeof(SpatialAudio)));
    ConstructSpatialAudio(spatial);
    ASSERT_EQ(InitSpatialAudio(spatial, 1, 4, 340.0f, 0x00020021), 1u);
    // Emitter 2, straight to the right, moving away: its pitch drops.
    GuestAddress position = Alloc(12);
    StoreFloat(position, 10.0f);
    ASSERT_EQ(SetEmitterPosition(spatial, 2, position), 1u);
    spatial->emitters[2].Velocity.x = 34.0f;
    GuestPtr<SourceVoiceRecord> positioned = PlaySound(2, 4800, true);
    SetVoiceListener(positioned, 0);
    GuestPtr<SourceVoiceRecord> flat = PlaySound(0, 4800, true);
    GuestAddress ratio = Alloc(4);
    auto ratioOf = [&](GuestPtr<SourceVoiceRecord> record) {
        CallVirtual<void>(record->sourceVoice, xaudio::slot::kGetFrequencyRatio, ratio);
        return LoadFloat(ratio);
    };
    std::vector<int> due;
    for (int step = 1; step <= 12; ++step) {
        CallVirtual<uint32_t>(positioned->sourceVoice, xaudio::slot::kSetFrequencyRatio, 1.0f, 0u);
        UpdateSourceVoices(pool_, 0, spatial);
        if (ratioOf(positioned) != 1.0f) {
            due.push_back(step);
            EXPECT_NEAR(ratioOf(positioned), 340.0f / 374.0f, 1e-5f);
        }
        EXPECT_EQ(ratioOf(flat), 1.0f);
    }
    EXPECT_EQ(due, (std::vector<int>{4, 8, 12}));
    // Everything to the right speaker of a stereo output.
    GuestAddress matrix = Alloc(8);
    CallVirtual<void>(positioned->sourceVoice, xaudio::slot::kGetOutputMatrix, GetMasteringVoice(), 1u, 2u, matrix);
    EXPECT_NEAR(LoadFloat(matrix), 0.0f, 1e-6f);
    EXPECT_GT(LoadFloat(matrix + 4), 0.5f);
    DestroySpatialAudio(spatial);
}
