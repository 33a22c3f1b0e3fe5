#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "standins/crt/heap.h"
#include "standins/audio/control.h"
#include "standins/audio/xma2_decoder.h"
#include "support/guest_fixture.h"
#include "support/host_allocations.h"
#include "support/log_capture.h"

using guest::testing::GuestTest;
using namespace guest;
using namespace xaudio;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Zero crossings per second of one channel of interleaved frames, halved: the frequency of a tone.
double Frequency(const std::vector<float>& frames, uint32_t channels, uint32_t channel) {
    uint32_t crossings = 0;
    size_t count = frames.size() / channels;
    for (size_t i = 1; i < count; ++i) {
        float a = frames[(i - 1) * channels + channel], b = frames[i * channels + channel];
        if ((a < 0.0f && b >= 0.0f) || (a >= 0.0f && b < 0.0f)) ++crossings;
    }
    return crossings / 2.0 * kOutputRate / static_cast<double>(count);
}

double Rms(const std::vector<float>& frames, uint32_t channels, uint32_t channel) {
    double sum = 0.0;
    size_t count = frames.size() / channels;
    for (size_t i = 0; i < count; ++i) sum += double(frames[i * channels + channel]) * frames[i * channels + channel];
    return std::sqrt(sum / static_cast<double>(count));
}

}  // namespace

class AudioMixerTest : public GuestTest {
protected:
    AudioMixerTest() {
        ResetLibrary();
        SetLiveOutput(false);
        GuestAddress out = Alloc(4);
        EXPECT_EQ(XAudio2Create(out, 0, 0x30), kOk);
        engine_ = Load32(out);
        EXPECT_EQ(CallVirtual<uint32_t>(engine_, slot::kCreateMasteringVoice, out, 0u, 0u, 0u, 0u, 0u), kOk);
        master_ = Load32(out);
    }
    ~AudioMixerTest() override { ResetLibrary(); }

    // A wave format record in guest memory.
    GuestAddress Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t subFormat = 1) {
        GuestPtr<WAVEFORMATEXTENSIBLE> f(Alloc(sizeof(WAVEFORMATEXTENSIBLE)));
        f->wFormatTag = tag;
        f->nChannels = channels;
        f->nSamplesPerSec = rate;
        f->wBitsPerSample = bits;
        f->nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
        f->nAvgBytesPerSec = rate * channels * bits / 8;
        f->cbSize = tag == kFormatExtensible ? 22 : 0;
        f->SubFormat[0] = subFormat;
        return f.Address();
    }
    uint32_t CreateVoice(GuestAddress format, GuestAddress* voice) {
        GuestAddress out = Alloc(4);
        uint32_t status = CallVirtual<uint32_t>(engine_, slot::kCreateSourceVoice, out, format, 0u, 4.0f, 0u, 0u, 0u);
        *voice = Load32(out);
        return status;
    }
    // Big-endian samples of `bits` from values in -1..1.
    GuestAddress Samples(const std::vector<double>& values, uint16_t bits, bool isFloat = false) {
        uint32_t width = bits / 8;
        GuestAddress at = Alloc(static_cast<uint32_t>(values.size()) * width + 4);
        for (size_t i = 0; i < values.size(); ++i) {
            GuestAddress p = at + static_cast<uint32_t>(i) * width;
            double v = values[i];
            if (isFloat) StoreFloat(p, static_cast<float>(v));
            else if (bits == 8) Store8(p, static_cast<uint8_t>(std::lround(v * 127.0) + 128));
            else if (bits == 16) Store16(p, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
            else if (bits == 24) {
                int32_t s = static_cast<int32_t>(std::lround(v * 8388607.0));
                Store8(p, static_cast<uint8_t>(s >> 16));
                Store8(p + 1, static_cast<uint8_t>(s >> 8));
                Store8(p + 2, static_cast<uint8_t>(s));
            } else Store32(p, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 2147483647.0))));
        }
        return at;
    }
    uint32_t Submit(GuestAddress voice, GuestAddress data, uint32_t bytes, uint32_t loopBegin = 0,
                    uint32_t loopLength = 0, uint32_t loopCount = 0) {
        GuestPtr<XAUDIO2_BUFFER> b(Alloc(sizeof(XAUDIO2_BUFFER)));
        b->Flags = kEndOfStream;
        b->pAudioData = data;
        b->AudioBytes = bytes;
        b->LoopBegin = loopBegin;
        b->LoopLength = loopLength;
        b->LoopCount = loopCount;
        return CallVirtual<uint32_t>(voice, slot::kSubmitSourceBuffer, b.Address(), 0u);
    }
    std::vector<float> Render(uint32_t frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(RenderEngine(engine_, out.data(), frames));
        return out;
    }
    XAUDIO2_VOICE_STATE State(GuestAddress voice) {
        GuestPtr<XAUDIO2_VOICE_STATE> s(Alloc(sizeof(XAUDIO2_VOICE_STATE)));
        CallVirtual<void>(voice, slot::kGetState, s.Address(), 0u);
        return *s;
    }

    GuestAddress engine_ = 0, master_ = 0;
};

TEST_F(AudioMixerTest, ToneCasesComeOutAtTheirFrequencyAndLevel) {
    struct Case {
        const char* name;
        uint16_t tag, bits;
        uint32_t subFormat;
        std::function<void(GuestAddress voice)> setup;
        double frequencyLeft, frequencyRight, rmsLeft, rmsRight;
    };
    const double level = 0.5 / std::sqrt(2.0);
    auto none = [](GuestAddress) {};
    auto matrix = [this](float left, float right) {
        return [this, left, right](GuestAddress voice) {
            GuestAddress m = Alloc(8);
            StoreFloat(m, left);
            StoreFloat(m + 4, right);
            EXPECT_EQ(CallVirtual<uint32_t>(voice, slot::kSetOutputMatrix, master_, 1u, 2u, m, 0u), kOk);
        };
    };
    const Case cases[] = {
        {"16-bit", kFormatPcm, 16, 1, none, 1000, 1000, level, level},
        {"8-bit", kFormatPcm, 8, 1, none, 1000, 1000, level, level},
        {"24-bit", kFormatPcm, 24, 1, none, 1000, 1000, level, level},
        {"32-bit", kFormatPcm, 32, 1, none, 1000, 1000, level, level},
        {"extensible float", kFormatExtensible, 32, 3, none, 1000, 1000, level, level},
        {"extensible 16-bit", kFormatExtensible, 16, 1, none, 1000, 1000, level, level},
        {"volume 0.5", kFormatPcm, 16, 1,
         [](GuestAddress v) { EXPECT_EQ(CallVirtual<uint32_t>(v, slot::kSetVolume, 0.5f, 0u), kOk); }, 1000, 1000,
         level / 2, level / 2},
        {"left-only matrix", kFormatPcm, 16, 1, matrix(1.0f, 0.0f), 1000, 0, level, 0},
        {"ratio 2", kFormatPcm, 16, 1,
         [](GuestAddress v) { EXPECT_EQ(CallVirtual<uint32_t>(v, slot::kSetFrequencyRatio, 2.0f, 0u), kOk); }, 2000,
         2000, level, level},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> tone(96000);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5 * std::sin(2 * kPi * 1000.0 * (i + 0.25) / 48000.0);
        GuestAddress voice = 0;
        ASSERT_EQ(CreateVoice(Format(c.tag, 1, 48000, c.bits, c.subFormat), &voice), kOk);
        ASSERT_EQ(
            Submit(voice, Samples(tone, c.bits, c.subFormat == 3), static_cast<uint32_t>(tone.size()) * c.bits / 8),
            kOk);
        c.setup(voice);
        ASSERT_EQ(CallVirtual<uint32_t>(voice, slot::kStart, 0u, 0u), kOk);
        std::vector<float> out = Render(24000);
        EXPECT_NEAR(Frequency(out, 2, 0), c.frequencyLeft, 2.0);
        EXPECT_NEAR(Frequency(out, 2, 1), c.frequencyRight, 2.0);
        EXPECT_NEAR(Rms(out, 2, 0), c.rmsLeft, 0.01);
        EXPECT_NEAR(Rms(out, 2, 1), c.rmsRight, 0.01);
        CallVirtual<void>(voice, slot::kDestroyVoice);
    }
}

TEST_F(AudioMixerTest, ALoopRepeatsSampleExactlyItsCountPlusOneTimes) {
    std::vector<double> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[i] = (i + 1) / 128.0;
    GuestAddress voice = 0;
    ASSERT_EQ(CreateVoice(Format(kFormatPcm, 1, 48000, 16), &voice), kOk);
    ASSERT_EQ(Submit(voice, Samples(ramp, 16), 200, 20, 30, 2), kOk);
    CallVirtual<uint32_t>(voice, slot::kStart, 0u, 0u);
    std::vector<int> expected;
    for (int i = 0; i < 50; ++i) expected.push_back(i);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 20; i < 50; ++i) expected.push_back(i);
    for (int i = 50; i < 100; ++i) expected.push_back(i);
    std::vector<float> out = Render(200);
    for (size_t f = 0; f < expected.size(); ++f)
        ASSERT_NEAR(out[f * 2], std::lround(ramp[expected[f]] * 32767.0) / 32768.0, 1e-6) << f;
    for (size_t f = expected.size(); f < 200; ++f) ASSERT_EQ(out[f * 2], 0.0f) << f;
    XAUDIO2_VOICE_STATE state = State(voice);
    EXPECT_EQ(state.BuffersQueued, 0u);
    EXPECT_EQ(state.SamplesPlayed, expected.size());
}

// Buffers play in the order they were queued, however many wait at once:
// more than the voice keeps room for, queued while earlier ones play out.
TEST_F(AudioMixerTest, QueuedBuffersPlayInTheirOrderHoweverManyWait) {
    GuestAddress voice = 0;
    ASSERT_EQ(CreateVoice(Format(kFormatPcm, 1, 48000, 16), &voice), kOk);
    constexpr int kBuffers = 80, kFirst = 5, kLength = 10;
    const auto level = [](int buffer) { return (buffer % 50 + 1) / 64.0; };
    const auto submit = [&](int buffer) {
        return Submit(voice, Samples(std::vector<double>(kLength, level(buffer)), 16), kLength * 2);
    };
    for (int b = 0; b < kFirst; ++b) ASSERT_EQ(submit(b), kOk);
    CallVirtual<uint32_t>(voice, slot::kStart, 0u, 0u);
    std::vector<float> out = Render(25);  // two buffers and half the third
    for (int b = kFirst; b < kBuffers; ++b) ASSERT_EQ(submit(b), kOk);
    EXPECT_EQ(State(voice).BuffersQueued, static_cast<uint32_t>(kBuffers - 2));
    const std::vector<float> rest = Render(900);
    out.insert(out.end(), rest.begin(), rest.end());
    for (size_t f = 0; f < kBuffers * kLength; ++f) {
        const int b = static_cast<int>(f) / kLength;
        ASSERT_NEAR(out[f * 2], std::lround(level(b) * 32767.0) / 32768.0, 1e-6) << "frame " << f;
    }
    for (size_t f = kBuffers * kLength; f < out.size() / 2; ++f) ASSERT_EQ(out[f * 2], 0.0f) << f;
    EXPECT_EQ(State(voice).BuffersQueued, 0u);
    EXPECT_EQ(State(voice).SamplesPlayed, static_cast<uint64_t>(kBuffers * kLength));
}

// A voice played buffer after buffer, each queued as the one before runs
// out (as the fight's sounds are), plays every one in order, and takes
// nothing from the host heap for its queue however many it has played.
TEST_F(AudioMixerTest, BufferAfterBufferPlaysInOrderWithoutAllocating) {
    GuestAddress voice = 0;
    ASSERT_EQ(CreateVoice(Format(kFormatPcm, 1, 48000, 16), &voice), kOk);
    constexpr int kBuffers = 200;
    constexpr uint32_t kFrames = 10;  // samples of each buffer
    // Buffer n holds the level (n % 50 + 1) / 64 throughout; its record is made before the counting.
    std::vector<GuestAddress> records;
    for (int n = 0; n < kBuffers; ++n) {
        GuestPtr<XAUDIO2_BUFFER> b(Alloc(sizeof(XAUDIO2_BUFFER)));
        b->Flags = 0;
        b->pAudioData = Samples(std::vector<double>(kFrames, (n % 50 + 1) / 64.0), 16);
        b->AudioBytes = 2 * kFrames;
        records.push_back(b.Address());
    }
    CallVirtual<uint32_t>(voice, slot::kStart, 0u, 0u);
    std::vector<float> out(2 * kFrames);
    auto play = [&](int n) {
        ASSERT_EQ(CallVirtual<uint32_t>(voice, slot::kSubmitSourceBuffer, records[n], 0u), kOk);
        ASSERT_TRUE(RenderEngine(engine_, out.data(), kFrames));
        const float level = std::lround((n % 50 + 1) / 64.0 * 32767.0) / 32768.0f;
        ASSERT_NEAR(out[0], level, 1e-6) << "buffer " << n;
        ASSERT_NEAR(out[2 * (kFrames - 1)], level, 1e-6) << "buffer " << n;
    };
    play(0);
    guest::testing::StartCountingHostAllocations();
    for (int n = 1; n < kBuffers; ++n) play(n);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(State(voice).BuffersQueued, 0u);
    EXPECT_EQ(State(voice).SamplesPlayed, uint64_t{kBuffers} * kFrames);
}

TEST_F(AudioMixerTest, AnEndlessLoopKeepsItsBufferQueued) {
    GuestAddress voice = 0;
    ASSERT_EQ(CreateVoice(Format(kFormatPcm, 2, 24000, 16), &voice), kOk);
    ASSERT_EQ(Submit(voice, Samples(std::vector<double>(200, 0.25), 16), 400, 0, 0, kLoopInfinite), kOk);
    CallVirtual<uint32_t>(voice, slot::kStart, 0u, 0u);
    Render(48000);
    EXPECT_EQ(State(voice).BuffersQueued, 1u);
    EXPECT_EQ(State(voice).SamplesPlayed, 24000u);
}

TEST_F(AudioMixerTest, StopKeepsThePositionAndStartResumes) {
    std::vector<double> ramp(64);
    for (int i = 0; i < 64; ++i) ramp[i] = i / 64.0;
    GuestAddress voice = 0;
    ASSERT_EQ(CreateVoice(Format(kFormatPcm, 1, 48000, 16), &voice), kOk);
    ASSERT_EQ(Submit(voice, Samples(ramp, 16), 128), kOk);
    CallVirtual<uint32_t>(voice, slot::kStart, 0u, 0u);
    std::vector<float> first = Render(10);
    CallVirtual<uint32_t>(voice, slot::kStop, 0u, 0u);
    std::vector<float> stopped = Render(10);
    EXPECT_EQ(State(voice).SamplesPlayed, 10u);
    CallVirtual<uint32_t>(voice, slot::kStart, 0u, 0u);
    std::vector<float> resumed = Render(10);
    for (int f = 0; f < 10; ++f) {
        EXPECT_EQ(stopped[f * 2], 0.0f);
        EXPECT_NEAR(resumed[f * 2], std::lround(ramp[10 + f] * 32767.0) / 32768.0, 1e-6);
    }
}

TEST_F(AudioMixerTest, DestroyVoiceWhileTheMixRunsIsSafeAndNeverReadsTheBuffersAgain) {
    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        std::vector<float> out(512 * 2);
        while (!stop) RenderEngine(engine_, out.data(), 512);
    });
    for (int round = 0; round < 50; ++round) {
        GuestAddress voice = 0;
        ASSERT_EQ(CreateVoice(Format(kFormatPcm, 1, 48000, 16), &voice), kOk);
        GuestAddress data = Samples(std::vector<double>(4800, 0.1), 16);
        ASSERT_EQ(Submit(voice, data, 9600, 0, 0, kLoopInfinite), kOk);
        CallVirtual<uint32_t>(voice, slot::kStart, 0u, 0u);
        std::this_thread::yield();
        CallVirtual<void>(voice, slot::kDestroyVoice);
        // The voice's data may go at once.
        std::memset(HostPtr(data), 0x7F, 9600);
    }
    stop = true;
    mixer.join();
    EXPECT_EQ(LiveVoiceCount(), 1u);  // the mastering voice
    std::vector<float> out = Render(256);
    for (float v : out) EXPECT_EQ(v, 0.0f);
}

TEST_F(AudioMixerTest, UnsupportedFormatsFailCreationWithALine) {
    struct Case {
        uint16_t tag, channels;
        uint32_t rate;
        uint16_t bits;
    } cases[] = {{kFormatPcm, 1, 48000, 12}, {kFormatPcm, 0, 48000, 16}, {kFormatPcm, 9, 48000, 16},
                 {kFormatPcm, 1, 0, 16},     {0x0055, 2, 44100, 16},     {kFormatExtensible, 2, 48000, 20}};
    for (const Case& c : cases) {
        guest::testing::LogCapture log("sound");
        GuestAddress voice = 0;
        EXPECT_EQ(CreateVoice(Format(c.tag, c.channels, c.rate, c.bits), &voice), kUnsupportedFormat) << c.tag;
        EXPECT_EQ(voice, 0u);
        EXPECT_EQ(log.CategoryLines().size(), 1u);
    }
}

TEST_F(AudioMixerTest, ScriptedFailuresAndBadBuffersAreRefused) {
    GuestAddress voice = 0;
    FailNext(Operation::kCreateSourceVoice, kOutOfMemory);
    EXPECT_EQ(CreateVoice(Format(kFormatPcm, 1, 48000, 16), &voice), kOutOfMemory);
    ASSERT_EQ(CreateVoice(Format(kFormatPcm, 1, 48000, 16), &voice), kOk);
    GuestAddress data = Samples(std::vector<double>(100, 0.1), 16);
    FailNext(Operation::kSubmitSourceBuffer, kInvalidCall);
    EXPECT_EQ(Submit(voice, data, 200), kInvalidCall);
    EXPECT_EQ(Submit(voice, 0, 200), kInvalidArgument);                // no data
    EXPECT_EQ(Submit(voice, 0xFFFFFF00u, 512), kInvalidArgument);      // past the end of guest memory
    EXPECT_EQ(Submit(voice, data, 200, 90, 20, 1), kInvalidArgument);  // a loop past the end
    EXPECT_EQ(State(voice).BuffersQueued, 0u);
    EXPECT_EQ(Submit(voice, data, 200), kOk);
    EXPECT_EQ(State(voice).BuffersQueued, 1u);
}

TEST_F(AudioMixerTest, Xma2DecoderOpensForMonoAndStereoAndSurvivesDamagedData) {
    if (!HasXma2Decoder()) GTEST_SKIP() << "this build has no XMA2 decoder";
    for (uint16_t channels : {1, 2}) {
        SCOPED_TRACE(channels);
        GuestPtr<XMA2WAVEFORMATEX> f(Alloc(sizeof(XMA2WAVEFORMATEX)));
        f->wFormatTag = kFormatXma2;
        f->nChannels = channels;
        f->nSamplesPerSec = 48000;
        f->wBitsPerSample = 16;
        f->cbSize = 34;
        f->NumStreams = 1;
        f->ChannelMask = channels == 1 ? 0x4 : 0x3;
        f->BytesPerBlock = 0x10000;
        f->EncoderVersion = 4;
        f->BlockCount = 1;
        EXPECT_NE(Xma2Decoder::Create(*f), nullptr);
        GuestAddress voice = 0;
        ASSERT_EQ(CreateVoice(f.Address(), &voice), kOk);
        // Packets of noise, and of zeros: damaged data.
        GuestAddress data = Alloc(8 * 2048);
        uint32_t x = 12345;
        for (uint32_t i = 0; i < 4 * 2048; ++i)
            Store8(data + i, static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16));
        uint32_t status = Submit(voice, data, 8 * 2048);
        EXPECT_TRUE(status == kOk || status == kInvalidArgument);
        CallVirtual<uint32_t>(voice, slot::kStart, 0u, 0u);
        for (float v : Render(4800)) EXPECT_TRUE(std::isfinite(v));
        CallVirtual<void>(voice, slot::kDestroyVoice);
    }
}

TEST_F(AudioMixerTest, DevicesAreScriptedAndReleaseTakesEveryVoice) {
    SetDevices({{u"A", 0, 0}, {u"B", 6, 0x3F}});
    GuestAddress count = Alloc(4);
    EXPECT_EQ(CallVirtual<uint32_t>(engine_, slot::kGetDeviceCount, count), kOk);
    EXPECT_EQ(Load32(count), 2u);
    GuestPtr<XAUDIO2_DEVICE_DETAILS> details(Alloc(sizeof(XAUDIO2_DEVICE_DETAILS)));
    EXPECT_EQ(CallVirtual<uint32_t>(engine_, slot::kGetDeviceDetails, 1u, details.Address()), kOk);
    EXPECT_EQ(details->OutputFormat.nChannels, 6u);
    EXPECT_EQ(details->OutputFormat.dwChannelMask, 0x3Fu);
    EXPECT_EQ(details->DisplayName[0], u'B');
    GuestAddress voice = 0;
    ASSERT_EQ(CreateVoice(Format(kFormatPcm, 1, 48000, 16), &voice), kOk);
    EXPECT_EQ(LiveVoiceCount(), 2u);
    EXPECT_EQ(CallVirtual<uint32_t>(engine_, slot::kRelease), 0u);
    EXPECT_EQ(LiveVoiceCount(), 0u);
    EXPECT_EQ(LiveEngineCount(), 0u);
}

// With pooled source voices the voices' objects come from the block the
// library took with its engine: making and destroying voices takes no block
// of the guest heap, a destroyed voice's object serves the next, and the
// block goes back with the last engine.
TEST_F(AudioMixerTest, PooledSourceVoicesTakeNothingOfTheHeapWhileTheyComeAndGo) {
    SetPooledSourceVoices(true);
    GuestAddress out = Alloc(4);
    ASSERT_EQ(XAudio2Create(out, 0, 0x30), kOk);
    const GuestAddress pooled = Load32(out);
    ASSERT_EQ(CallVirtual<uint32_t>(pooled, slot::kCreateMasteringVoice, out, 0u, 0u, 0u, 0u, 0u), kOk);
    const GuestAddress format = Format(1, 1, 48000, 16);
    const uint32_t blocks = crt::GetHeapStats().blocksInUse;
    GuestAddress first = 0, second = 0, again = 0;
    for (GuestAddress* voice : {&first, &second}) {
        ASSERT_EQ(CallVirtual<uint32_t>(pooled, slot::kCreateSourceVoice, out, format, 0u, 4.0f, 0u, 0u, 0u), kOk);
        *voice = Load32(out);
    }
    EXPECT_NE(first, second);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, blocks);
    CallVirtual<void>(second, slot::kDestroyVoice);
    ASSERT_EQ(CallVirtual<uint32_t>(pooled, slot::kCreateSourceVoice, out, format, 0u, 4.0f, 0u, 0u, 0u), kOk);
    again = Load32(out);
    EXPECT_EQ(again, second) << "the destroyed voice's object serves the next";
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, blocks);
    EXPECT_EQ(LiveVoiceCount(), 4u);  // two masters, two source voices
    EXPECT_EQ(CallVirtual<uint32_t>(pooled, slot::kRelease), 0u);
    EXPECT_EQ(CallVirtual<uint32_t>(engine_, slot::kRelease), 0u);
    EXPECT_EQ(LiveEngineCount(), 0u);
    EXPECT_LT(crt::GetHeapStats().blocksInUse, blocks) << "the voices' block went back with the last engine";
}
