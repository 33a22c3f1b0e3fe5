#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/audio/audio.h"
#include "standins/audio/control.h"
#include "support/guest_fixture.h"
#include "support/wait_until.h"

namespace {

class CountingClient final : public zuk::audio::RenderClient {
public:
    void Render(float* out, uint32_t frames, uint32_t channels) override {
        for (uint32_t i = 0; i < frames * channels; ++i) out[i] += 0.25f;
        this->channels = channels;
        calls.fetch_add(1);
    }
    std::atomic<uint32_t> calls{0};
    std::atomic<uint32_t> channels{0};
};

bool WaitFor(const std::atomic<uint32_t>& value, uint32_t atLeast) {
    return zuk::testing::WaitUntil([&] { return value.load() >= atLeast; });
}

// Every block a client was asked for, by size.
class BlockClient final : public zuk::audio::RenderClient {
public:
    void Render(float*, uint32_t frames, uint32_t channels) override {
        if (frames != 1024 || channels != zuk::audio::kOutputChannels) odd.fetch_add(1);
        calls.fetch_add(1);
    }
    std::atomic<uint32_t> calls{0};
    std::atomic<uint32_t> odd{0};
};

// SDL's audio driver for one test (a name no driver has: no device opens),
// put back as it was afterwards.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        if (const char* previous = std::getenv("SDL_AUDIODRIVER")) previous_ = previous;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (previous_) setenv("SDL_AUDIODRIVER", previous_->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    void Use(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }

private:
    std::optional<std::string> previous_;
};

constexpr const char* kNoDriver = "nosuchdriver";

// Whether the output's own thread (the one that mixes without a device) runs.
bool OutputThreadRuns() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "sound output") return true;
    }
    return false;
}

bool WaitForOutputThread(bool runs) {
    return zuk::testing::WaitUntil([&] { return OutputThreadRuns() == runs; });
}

}  // namespace

// Needs a sound driver (CI uses SDL's dummy driver, SDL_AUDIODRIVER=dummy).
TEST(AudioOutputTest, TheFirstClientOpensTheDeviceAndTheLastClosesIt) {
    auto a = std::make_shared<CountingClient>();
    auto b = std::make_shared<CountingClient>();
    zuk::audio::AddRenderClient(a);
    if (!zuk::audio::IsDeviceOpen()) {
        zuk::audio::RemoveRenderClient(a.get());
        GTEST_SKIP() << "no sound driver here";
    }
    zuk::audio::AddRenderClient(b);
    EXPECT_TRUE(WaitFor(a->calls, 2));
    EXPECT_TRUE(WaitFor(b->calls, 2));
    EXPECT_EQ(a->channels.load(), zuk::audio::kOutputChannels);
    zuk::audio::RemoveRenderClient(a.get());
    uint32_t after = a->calls.load();
    EXPECT_TRUE(zuk::audio::IsDeviceOpen());
    EXPECT_TRUE(WaitFor(b->calls, b->calls.load() + 2));
    EXPECT_EQ(a->calls.load(), after);  // never called again once removed
    zuk::audio::RemoveRenderClient(b.get());
    EXPECT_FALSE(zuk::audio::IsDeviceOpen());
}

TEST(AudioOutputTest, WithoutADeviceClientsAreRenderedInDeviceBlocksUntilTheLastGoes) {
    AudioDriver driver(kNoDriver);
    auto a = std::make_shared<BlockClient>();
    auto b = std::make_shared<BlockClient>();
    zuk::audio::AddRenderClient(a);
    EXPECT_FALSE(zuk::audio::IsDeviceOpen());
    EXPECT_TRUE(OutputThreadRuns());
    zuk::audio::AddRenderClient(b);
    EXPECT_TRUE(WaitFor(a->calls, 3));
    EXPECT_TRUE(WaitFor(b->calls, 3));
    zuk::audio::RemoveRenderClient(a.get());
    uint32_t after = a->calls.load();
    EXPECT_TRUE(OutputThreadRuns());  // b is still there
    EXPECT_TRUE(WaitFor(b->calls, b->calls.load() + 3));
    EXPECT_EQ(a->calls.load(), after);  // never called again once removed
    zuk::audio::RemoveRenderClient(b.get());
    after = b->calls.load();
    EXPECT_TRUE(WaitForOutputThread(false));
    EXPECT_EQ(b->calls.load(), after);
    EXPECT_EQ(a->odd.load(), 0u);
    EXPECT_EQ(b->odd.load(), 0u);
    EXPECT_FALSE(zuk::audio::IsDeviceOpen());

    // A new first client starts it again.
    auto c = std::make_shared<BlockClient>();
    zuk::audio::AddRenderClient(c);
    EXPECT_TRUE(WaitFor(c->calls, 2));
    zuk::audio::RemoveRenderClient(c.get());
    EXPECT_TRUE(WaitForOutputThread(false));
}

TEST(AudioOutputTest, WithoutADeviceBlocksComeNoSoonerThanTheDeviceWouldAskForThem) {
    AudioDriver driver(kNoDriver);
    auto client = std::make_shared<BlockClient>();
    auto before = std::chrono::steady_clock::now();
    zuk::audio::AddRenderClient(client);
    ASSERT_TRUE(WaitFor(client->calls, 6));
    zuk::audio::RemoveRenderClient(client.get());
    auto elapsed = std::chrono::steady_clock::now() - before;
    // The first block at once, then one per 1024 frames of time at most.
    double blockTimes = std::chrono::duration<double>(elapsed).count() * zuk::audio::kOutputRate / 1024.0;
    EXPECT_LE(client->calls.load(), 1 + static_cast<uint32_t>(blockTimes));
}

TEST(AudioOutputTest, ADeviceOpeningLaterTakesOverFromTheOutputsOwnThread) {
    AudioDriver driver(kNoDriver);
    auto a = std::make_shared<CountingClient>();
    auto b = std::make_shared<CountingClient>();
    zuk::audio::AddRenderClient(a);
    ASSERT_FALSE(zuk::audio::IsDeviceOpen());
    EXPECT_TRUE(WaitFor(a->calls, 2));
    driver.Use("dummy");
    zuk::audio::AddRenderClient(b);
    if (!zuk::audio::IsDeviceOpen()) {
        zuk::audio::RemoveRenderClient(a.get());
        zuk::audio::RemoveRenderClient(b.get());
        GTEST_SKIP() << "no dummy sound driver here";
    }
    EXPECT_TRUE(WaitForOutputThread(false));
    EXPECT_TRUE(WaitFor(a->calls, a->calls.load() + 2));  // now from the device
    EXPECT_TRUE(WaitFor(b->calls, 2));
    zuk::audio::RemoveRenderClient(a.get());
    zuk::audio::RemoveRenderClient(b.get());
    EXPECT_FALSE(zuk::audio::IsDeviceOpen());
}

TEST(AudioOutputTest, WithADeviceTheOutputStartsNoThreadOfItsOwn) {
    AudioDriver driver("dummy");
    auto client = std::make_shared<CountingClient>();
    zuk::audio::AddRenderClient(client);
    if (!zuk::audio::IsDeviceOpen()) {
        zuk::audio::RemoveRenderClient(client.get());
        GTEST_SKIP() << "no dummy sound driver here";
    }
    EXPECT_TRUE(WaitFor(client->calls, 3));
    EXPECT_FALSE(OutputThreadRuns());
    zuk::audio::RemoveRenderClient(client.get());
    EXPECT_FALSE(zuk::audio::IsDeviceOpen());
}

// The audio library stand-in's engines play on the runtime's output: without a
// device, a voice's short buffer is played to its end all the same, with a
// device as before.
class AudioOutputVoiceTest : public guest::testing::GuestTest, public ::testing::WithParamInterface<const char*> {
protected:
    AudioOutputVoiceTest() { xaudio::ResetLibrary(); }
    ~AudioOutputVoiceTest() override { xaudio::ResetLibrary(); }
};

TEST_P(AudioOutputVoiceTest, AStartedVoicePlaysItsBufferToTheEnd) {
    using namespace xaudio;
    AudioDriver driver(GetParam());
    constexpr uint32_t kSamples = 4800;  // a tenth of a second
    GuestAddress out = Alloc(4);
    ASSERT_EQ(XAudio2Create(out, 0, 0x30), kOk);
    GuestAddress engine = guest::Load32(out);
    bool withoutDevice = std::string_view(GetParam()) == kNoDriver;
    if (!withoutDevice && !zuk::audio::IsDeviceOpen()) GTEST_SKIP() << "no dummy sound driver here";
    EXPECT_EQ(zuk::audio::IsDeviceOpen(), !withoutDevice);
    EXPECT_EQ(OutputThreadRuns(), withoutDevice);
    ASSERT_EQ(guest::CallVirtual<uint32_t>(engine, slot::kCreateMasteringVoice, out, 0u, 0u, 0u, 0u, 0u), kOk);
    guest::GuestPtr<WAVEFORMATEXTENSIBLE> format(Alloc(sizeof(WAVEFORMATEXTENSIBLE)));
    format->wFormatTag = kFormatPcm;
    format->nChannels = 1;
    format->nSamplesPerSec = zuk::audio::kOutputRate;
    format->wBitsPerSample = 16;
    format->nBlockAlign = 2;
    format->nAvgBytesPerSec = zuk::audio::kOutputRate * 2;
    ASSERT_EQ(
        guest::CallVirtual<uint32_t>(engine, slot::kCreateSourceVoice, out, format.Address(), 0u, 4.0f, 0u, 0u, 0u),
        kOk);
    GuestAddress voice = guest::Load32(out);
    guest::GuestPtr<XAUDIO2_BUFFER> buffer(Alloc(sizeof(XAUDIO2_BUFFER)));
    buffer->Flags = kEndOfStream;
    buffer->pAudioData = Alloc(kSamples * 2);
    buffer->AudioBytes = kSamples * 2;
    ASSERT_EQ(guest::CallVirtual<uint32_t>(voice, slot::kSubmitSourceBuffer, buffer.Address(), 0u), kOk);
    guest::GuestPtr<XAUDIO2_VOICE_STATE> state(Alloc(sizeof(XAUDIO2_VOICE_STATE)));
    guest::CallVirtual<void>(voice, slot::kGetState, state.Address(), 0u);
    EXPECT_EQ(state->BuffersQueued, 1u);
    ASSERT_EQ(guest::CallVirtual<uint32_t>(voice, slot::kStart, 0u, 0u), kOk);
    EXPECT_TRUE(zuk::testing::WaitUntil([&] {
        guest::CallVirtual<void>(voice, slot::kGetState, state.Address(), 0u);
        return state->BuffersQueued == 0u;
    }));
    EXPECT_EQ(state->SamplesPlayed, uint64_t{kSamples});
    guest::CallVirtual<void>(voice, slot::kDestroyVoice);
    EXPECT_EQ(guest::CallVirtual<uint32_t>(engine, slot::kRelease), 0u);
    EXPECT_TRUE(WaitForOutputThread(false));
    EXPECT_FALSE(zuk::audio::IsDeviceOpen());
}

INSTANTIATE_TEST_SUITE_P(Drivers, AudioOutputVoiceTest, ::testing::Values(kNoDriver, "dummy"), [](const auto& info) {
    return std::string(std::string_view(info.param) == kNoDriver ? "NoDevice" : "Dummy");
});
