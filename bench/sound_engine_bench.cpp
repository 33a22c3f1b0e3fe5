// The sound engine thread's cost: one engine step with all 144 voices in use
// (128 bank sounds and 16 music streams) against the 1 ms an engine step
// waits at most, and the CPU time the idle engine thread takes in one second.
#include <time.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/ratio.h"
#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/engine_thread.h"
#include "game/platform/sound/music_player_watcher.h"
#include "game/platform/sound/request_queue.h"
#include "game/platform/sound/sound_engine.h"
#include "game/platform/sound/voice_pool.h"
#include "game/platform/sound/voice_update.h"
#include "game/platform/timer.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "runtime/vfs.h"
#include "standins/audio/control.h"
#include "standins/crt/heap.h"

namespace sound_engine_bench {

using namespace guest;
using namespace game::platform;

// The bank data's storage: kept until the program ends.
void KeepData(GuestAddress storage) {}
GUEST_ROUTINE(KeepData);
GuestAddress KeepStorage(GuestAddress storage, uint32_t flags) { return storage; }
GUEST_ROUTINE(KeepStorage);

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

// A 16-byte mono 16-bit PCM format at 48 kHz.
void PutFormat(std::vector<uint8_t>& b, size_t at) {
    Put16(b, at, 1);
    Put16(b, at + 2, 1);
    Put32(b, at + 4, 48000);
    Put32(b, at + 8, 96000);
    Put16(b, at + 12, 2);
    Put16(b, at + 14, 16);
}

// One sound of ten seconds.
std::vector<uint8_t> Bank() {
    uint32_t bytes = 48000 * 2 * 10;
    std::vector<uint8_t> b(64 + 16 + bytes, 0);
    std::memcpy(b.data(), "PASD", 4);
    Put32(b, 8, 1);
    Put32(b, 32, 64);
    Put32(b, 36, 80);
    Put32(b, 48, 16);
    Put32(b, 52, bytes);
    PutFormat(b, 64);
    for (uint32_t i = 0; i < bytes; i += 2) Put16(b, 80 + i, static_cast<uint16_t>(i % 2000));
    return b;
}

// A looping stream of one second.
std::vector<uint8_t> Stream() {
    uint32_t bytes = 48000 * 2;
    std::vector<uint8_t> b(2048 + bytes, 0);
    std::memcpy(b.data(), "PASX", 4);
    Put32(b, 8, 16);
    Put32(b, 12, bytes);
    Put32(b, 16, 64);
    Put32(b, 20, 128);
    Put32(b, 24, 2048);
    PutFormat(b, 64);
    b[128 + 12] = 255;
    Put32(b, 128 + 4, 48000);
    return b;
}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<SoundEngine> engine;
    GuestPtr<SoundEngineThread> thread;
    std::filesystem::path folder;

    explicit World(bool held) {
        context.r1 = 0x2FFF0000;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        xaudio::SetLiveOutput(false);
        folder = std::filesystem::temp_directory_path() / ("sound_engine_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        zuk::vfs::SetDeviceRoot("game", folder);
        engine = GuestPtr<SoundEngine>(crt::HeapAlloc(sizeof(SoundEngine)));
        ConstructSoundEngine(engine);
        GuestPtr<SoundEngineSettings> settings(crt::HeapAlloc(sizeof(SoundEngineSettings)));
        FillDefaultSoundEngineSettings(settings);
        InitSoundEngine(engine, settings);
        thread = engine->thread;
        if (!held) return;
        RequestEngineThreadStop(thread);
        auto& handle = *reinterpret_cast<uint32_t*>(HostPtr(thread.Address() + offsetof(ThreadObject, handle)));
        while (std::atomic_ref<uint32_t>(handle).load(std::memory_order_acquire) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        AttachAudioEngine(thread, GetAudioEngine());
        AttachMasteringVoice(thread, GetMasteringVoice());
        AttachBankTable(thread, engine->bankTable.Address());
        AttachVoicePool(thread, engine->voicePool.Address());
        AttachReverbSettings(thread, engine->reverb.Address());
        AttachSpatialAudio(thread, engine->spatial.Address());
        AttachRequestQueue(thread, engine->requests.Address());
        FillVoices();
    }
    ~World() {
        DestroySoundEngine(engine);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void Drain() {
        GuestPtr<SoundRequest> local(crt::HeapAlloc(sizeof(SoundRequest)));
        while (!IsSoundRequestQueueEmpty(engine->requests)) {
            *local = *GuestPtr<SoundRequest>(PopSoundRequest(engine->requests));
            CallGuest<void>(thread->handlers[local->kind], thread.Address(), local.Address());
        }
        crt::HeapFree(local.Address());
    }

    // Every sound and stream voice plays.
    void FillVoices() {
        std::vector<uint8_t> bank = Bank();
        GuestAddress data = crt::HeapAlloc(static_cast<uint32_t>(bank.size()));
        std::memcpy(HostPtr(data), bank.data(), bank.size());
        GuestAddress storageClass = crt::HeapAlloc(8);
        Store32(storageClass, GUEST_ADDRESS_OF(KeepData));
        Store32(storageClass + 4, GUEST_ADDRESS_OF(KeepStorage));
        GuestPtr<game::platform::SharedBufferStorage> storage(
            crt::HeapAlloc(sizeof(game::platform::SharedBufferStorage)));
        storage->classWord = storageClass;
        storage->elementSize = 1;
        storage->refCount = 2;
        storage->elementCount = static_cast<uint32_t>(bank.size());
        GuestPtr<game::platform::SharedBuffer> ref(crt::HeapAlloc(sizeof(game::platform::SharedBuffer)));
        ref->begin = data;
        ref->data = data;
        ref->end = data + static_cast<uint32_t>(bank.size());
        ref->storage = storage;
        LoadBankIntoSlot(engine, 0, ref);
        GuestPtr<SoundHandle> handle(crt::HeapAlloc(sizeof(SoundHandle)));
        for (int i = 0; i < 128; ++i) PlayBankSound(handle, engine, 0, 0, static_cast<uint32_t>(i % 4));
        Drain();
        std::vector<uint8_t> stream = Stream();
        std::ofstream(folder / "music.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        GuestAddress name = crt::HeapAlloc(16);
        std::memcpy(HostPtr(name), "music.bin", 10);
        std::vector<uint32_t> streams;
        for (int i = 0; i < 16; ++i) {
            SoundServiceCall1(handle, engine, name, 1);
            streams.push_back(handle->voiceId);
            Drain();
        }
        // The first chunks are read and queued; then a resume starts each stream.
        for (int step = 0; step < 50; ++step) Step();
        for (uint32_t id : streams) {
            handle->voiceId = id;
            ResumeSound(engine, handle);
        }
        Drain();
    }

    // One engine step, as the loop takes it (without its wait).
    void Step() {
        uint32_t stop = IsEngineThreadStopRequested(thread);
        Drain();
        uint64_t now = ReadTimerTicks();
        thread->counterPrevious = now;
        SetVoiceTimeStep(engine->voicePool, 0.001f);
        UpdateSourceVoices(engine->voicePool, stop, engine->spatial);
        if (thread->musicWatcher) PollMusicPlayerWatcher(thread->musicWatcher);
    }
};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

}  // namespace

void BM_EngineStepBudget(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(0.001);
}
BENCHMARK(BM_EngineStepBudget)->UseManualTime();

void BM_EngineStepWith144Voices(benchmark::State& state) {
    // A world of its own each time: another benchmark's world (the idle engine
    // thread's, in the same round) takes over the process's guest memory.
    World world(true);
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_EngineStepWith144Voices);

void BM_OneSecond(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(1.0);
}
BENCHMARK(BM_OneSecond)->UseManualTime();

// The idle engine thread's CPU time in one second (this thread sleeps meanwhile).
void BM_IdleEngineThreadPerSecond(benchmark::State& state) {
    World world(false);
    for (auto _ : state) {
        double start = ProcessCpuSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        state.SetIterationTime((ProcessCpuSeconds() - start) * 4.0);
    }
}
BENCHMARK(BM_IdleEngineThreadPerSecond)->UseManualTime()->Iterations(4);

static ::zuk::bench::RatioRegistrar stepRatio("BM_EngineStepWith144Voices", "BM_EngineStepBudget/manual_time", 0.1);
static ::zuk::bench::RatioRegistrar idleRatio("BM_IdleEngineThreadPerSecond/iterations:4/manual_time",
                                              "BM_OneSecond/manual_time", 0.02);

}  // namespace sound_engine_bench
