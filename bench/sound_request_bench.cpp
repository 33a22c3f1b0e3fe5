// A class-0 sound request through the sound manager's dispatch (bank and
// sound checks, the entry's level and channel, the voice's volume and its
// channel record) against the engine's own start of the same bank sound.
// Both loops take the queued requests back and free the voice slot, so only
// the front-end's share differs.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/ratio.h"
#include "game/platform/sound/engine_thread.h"
#include "game/platform/sound/request_queue.h"
#include "game/platform/sound/sound_engine.h"
#include "game/platform/sound/voice_pool.h"
#include "game/sound/sound_banks.h"
#include "game/sound/sound_dispatch.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "standins/audio/control.h"

namespace {

using namespace guest;
using namespace game::platform;

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// One short mono 16-bit sound.
std::vector<uint8_t> Bank() {
    std::vector<uint8_t> b(64 + 16 + 960, 0);
    std::memcpy(b.data(), "PASD", 4);
    Put32(b, 8, 1);
    Put32(b, 32, 64);
    Put32(b, 36, 80);
    Put32(b, 48, 16);
    Put32(b, 52, 960);
    b[65] = 1;
    b[67] = 1;
    Put32(b, 68, 48000);
    Put32(b, 72, 96000);
    b[77] = 2;
    b[79] = 16;
    return b;
}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<game::sound::SoundManager> manager = game::sound::TheSoundManager();
    GuestPtr<SoundEngine> engine;
    GuestPtr<SoundHandle> handle;
    GuestPtr<game::sound::SoundEffectRequest> request;

    World() {
        context.r1 = 0x2FFF0000;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        xaudio::SetLiveOutput(false);
        GuestPtr<game::sound::SoundPoolEntry> pools(0x20000000);
        for (int k = 0; k < 4; ++k) {
            pools[k].classCount[0] = 2;
            pools[k].classCount[1] = 0;
            pools[k].classCount[2] = 0;
        }
        game::sound::InitSoundManager(0, game::sound::kBankHeaderArea, 2048, pools, 4, 0, 0, 10, 2, 9);
        engine = manager->device;
        // The engine thread is stopped: the benchmark takes the requests itself.
        GuestPtr<SoundEngineThread> thread = engine->thread;
        RequestEngineThreadStop(thread);
        auto& word = *reinterpret_cast<uint32_t*>(HostPtr(thread.Address() + offsetof(ThreadObject, handle)));
        while (std::atomic_ref<uint32_t>(word).load(std::memory_order_acquire) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<uint8_t> bank = Bank();
        GuestAddress wave = 0x20001000;
        std::memcpy(HostPtr(wave), bank.data(), bank.size());
        std::vector<uint8_t> header(48, 0);
        Put32(header, 4, 1);
        Put32(header, 20, 127);
        Put32(header, 32, 4);
        Put32(header, 36, 4);
        std::memcpy(HostPtr(0x20002000), header.data(), header.size());
        game::sound::RegisterSoundBank(manager, 0, 0, 0x20002000, 48, wave, static_cast<int32_t>(bank.size()));
        handle = GuestPtr<SoundHandle>(0x20003000);
        request = GuestPtr<game::sound::SoundEffectRequest>(0x20003100);
        std::memset(HostPtr(request.Address()), 0, sizeof(game::sound::SoundEffectRequest));
        request->volume = 1.0f;
        request->frequencyRatio = 1.0f;
    }
    // Takes the queued requests back and frees the voice's slot.
    void Settle() {
        while (!IsSoundRequestQueueEmpty(engine->requests)) PopSoundRequest(engine->requests);
        uint32_t voice = handle->voiceId;
        if (voice != kNoVoice)
            SetVoiceSlotIndex(GuestPtr<VoiceSlot>(GetVoiceSlot(engine->voicePool, kSoundVoiceKind, voice)),
                              kVoiceSlotFree);
        // The channel's record of the voice is dropped too, so every start finds a free place.
        for (auto& v : manager->channels[4].voices) {
            v.owner = nullptr;
            v.voiceId = kNoVoice;
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void SoundRequestClassZero(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        benchmark::DoNotOptimize(game::sound::PlaySoundRequest(w.manager, w.request, w.handle));
        w.Settle();
    }
}
BENCHMARK(SoundRequestClassZero);

void EnginePlayBankSound(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlayBankSound(w.handle, w.engine, 0, 0, 0));
        w.Settle();
    }
}
BENCHMARK(EnginePlayBankSound);

ZUK_BENCH_RATIO(SoundRequestClassZero, EnginePlayBankSound, 2.0);

}  // namespace
