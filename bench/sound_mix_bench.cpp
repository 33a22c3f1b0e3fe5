// The audio library's mixer: one second of 144 playing voices (128 bank
// sounds at several rates and 16 stereo music streams) mixed into 48 kHz
// stereo, against one second of sound.
#include <cmath>
#include <vector>

#include "bench/ratio.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "standins/audio/control.h"
#include "standins/crt/heap.h"

namespace sound_mix_bench {
using namespace guest;
using namespace xaudio;

constexpr uint32_t kSounds = 128;
constexpr uint32_t kStreams = 16;
constexpr uint32_t kBlock = 1024;  // frames per mix call, as the output device asks

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestAddress engine = 0;

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000;
        context.fpscr = kDefaultFpControl;
        SetLiveOutput(false);
        GuestAddress out = crt::HeapAlloc(4);
        XAudio2Create(out, 0, 0x30);
        engine = Load32(out);
        CallVirtual<uint32_t>(engine, slot::kCreateMasteringVoice, out, 0u, 0u, 0u, 0u, 0u);
        const uint32_t rates[] = {22050, 24000, 32000, 44100, 48000};
        for (uint32_t v = 0; v < kSounds + kStreams; ++v) {
            bool stream = v >= kSounds;
            uint16_t channels = stream ? 2 : 1;
            uint32_t rate = stream ? 48000 : rates[v % 5];
            GuestPtr<WAVEFORMATEXTENSIBLE> f(crt::HeapAlloc(sizeof(WAVEFORMATEXTENSIBLE)));
            *f = WAVEFORMATEXTENSIBLE{};
            f->wFormatTag = kFormatPcm;
            f->nChannels = channels;
            f->nSamplesPerSec = rate;
            f->wBitsPerSample = 16;
            CallVirtual<uint32_t>(engine, slot::kCreateSourceVoice, out, f.Address(), 0u, 2.0f, 0u, 0u, 0u);
            GuestAddress voice = Load32(out);
            uint32_t samples = rate / 2;  // half a second, looped
            GuestAddress data = crt::HeapAlloc(samples * channels * 2);
            for (uint32_t i = 0; i < samples * channels; ++i)
                Store16(data + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(i * 0.05 + v))));
            GuestPtr<XAUDIO2_BUFFER> b(crt::HeapAlloc(sizeof(XAUDIO2_BUFFER)));
            *b = XAUDIO2_BUFFER{};
            b->pAudioData = data;
            b->AudioBytes = samples * channels * 2;
            b->LoopCount = kLoopInfinite;
            CallVirtual<uint32_t>(voice, slot::kSubmitSourceBuffer, b.Address(), 0u);
            CallVirtual<uint32_t>(voice, slot::kSetVolume, 0.1f, 0u);
            CallVirtual<uint32_t>(voice, slot::kStart, 0u, 0u);
        }
    }
};

World& GetWorld() {
    static World world;
    return world;
}

// The baseline: one second of sound, as time.
void BM_OneSecondOfSound(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(1.0);
}
BENCHMARK(BM_OneSecondOfSound)->UseManualTime();

void BM_Mix144VoicesForOneSecond(benchmark::State& state) {
    World& world = GetWorld();
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        for (uint32_t done = 0; done < kOutputRate; done += kBlock) {
            RenderEngine(world.engine, out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_Mix144VoicesForOneSecond);

// The baseline runs on manual time, which gives it that suffix.
static ::zuk::bench::RatioRegistrar ratio("BM_Mix144VoicesForOneSecond", "BM_OneSecondOfSound/manual_time", 0.05);

}  // namespace sound_mix_bench
