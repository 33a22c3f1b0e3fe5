// What the sound harnesses need: a started sound manager over an engine
// whose thread has stopped (registering and unloading banks then runs on the
// fuzzing thread), with pools laid out as the harness asks.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/platform/memory.h"
#include "game/platform/sound/engine_thread.h"
#include "game/platform/sound/sound_engine.h"
#include "game/sound/sound_packs.h"
#include "guest/kit.h"
#include "standins/audio/control.h"

namespace fuzz {

// Pool k has classes[k] banks of class 0, its first bank at bankBase[k].
inline void StartSoundManager(const int32_t (&classes)[4], const int32_t (&bankBase)[4]) {
    using namespace game;
    using namespace guest;
    xaudio::SetLiveOutput(false);
    SilenceLogCategory("io");
    SilenceLogCategory("audio");
    sound::PlaceSoundStorageClasses();
    GuestPtr<sound::SoundManager> m = sound::TheSoundManager();
    GuestPtr<sound::SoundPoolEntry> pools(platform::OperatorNew(4 * sizeof(sound::SoundPoolEntry)));
    for (int k = 0; k < 4; ++k) {
        pools[k].classCount[0] = classes[k];
        pools[k].classCount[1] = 0;
        pools[k].classCount[2] = 0;
    }
    m->magic = sound::kSoundManagerMagic;
    m->bankHeaderBase = sound::kBankHeaderArea;
    m->headerStride = sound::kBankHeaderStride;
    m->poolCount = 4;
    m->poolTable = pools;
    for (int k = 0; k < 4; ++k) {
        m->classBase[0][k] = bankBase[k];
        m->bankBase[k] = bankBase[k];
    }
    GuestPtr<platform::SoundEngine> engine(platform::OperatorNew(sizeof(platform::SoundEngine)));
    platform::ConstructSoundEngine(engine);
    GuestPtr<platform::SoundEngineSettings> settings(platform::OperatorNew(sizeof(platform::SoundEngineSettings)));
    platform::FillDefaultSoundEngineSettings(settings);
    platform::InitSoundEngine(engine, settings);
    if (GuestPtr<platform::SoundEngineThread> thread = engine->thread) {
        platform::RequestEngineThreadStop(thread);
        auto& word = *reinterpret_cast<uint32_t*>(HostPtr(thread.Address() + offsetof(platform::ThreadObject, handle)));
        while (std::atomic_ref<uint32_t>(word).load(std::memory_order_acquire) != 0) {}
        engine->thread = nullptr;  // unloads release their voices here
    }
    m->device = engine;
    std::memcpy(sound::g_soundPackImageData.packMagic, "SPK", 3);
}

}  // namespace fuzz
