#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/audio/audio.h"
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
