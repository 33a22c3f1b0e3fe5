// The sound engine as the front-end sets it up: either with its engine thread
// running, or held (the thread stopped at once and the wiring put back) so a
// test drains the requests and steps the voices itself.
#pragma once

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/bank_table.h"
#include "game/platform/sound/engine_thread.h"
#include "game/platform/sound/request_queue.h"
#include "game/platform/sound/sound_engine.h"
#include "game/platform/sound/source_voice.h"
#include "game/platform/sound/voice_pool.h"
#include "game/platform/sound/voice_update.h"
#include "sound_fixture.h"
#include "support/wait_until.h"

class SoundEngineTest : public SoundTest {
protected:
    using SoundEngine = game::platform::SoundEngine;
    using SoundHandle = game::platform::SoundHandle;
    using SoundRequest = game::platform::SoundRequest;
    template <class T>
    using GuestPtr = guest::GuestPtr<T>;

    ~SoundEngineTest() override {
        if (engine_ && engine_->initialised) game::platform::DestroySoundEngine(engine_);
    }

    // Initialises the engine with the default settings; `held`: the engine
    // thread is stopped before it serves anything and the test drives it.
    void Init(bool held) {
        engine_ = GuestPtr<SoundEngine>(Alloc(sizeof(SoundEngine)));
        game::platform::ConstructSoundEngine(engine_);
        GuestPtr<game::platform::SoundEngineSettings> settings(Alloc(sizeof(game::platform::SoundEngineSettings)));
        game::platform::FillDefaultSoundEngineSettings(settings);
        ASSERT_EQ(game::platform::InitSoundEngine(engine_, settings), 1u);
        thread_ = engine_->thread;
        if (!held) return;
        game::platform::RequestEngineThreadStop(thread_);
        WaitUntil([&] { return ThreadEnded(); });
        using namespace game::platform;
        AttachAudioEngine(thread_, GetAudioEngine());
        AttachMasteringVoice(thread_, GetMasteringVoice());
        AttachBankTable(thread_, engine_->bankTable.Address());
        AttachVoicePool(thread_, engine_->voicePool.Address());
        AttachReverbSettings(thread_, engine_->reverb.Address());
        AttachSpatialAudio(thread_, engine_->spatial.Address());
        AttachRequestQueue(thread_, engine_->requests.Address());
    }

    // Held engine: hands every queued request to its handler, as the engine loop does.
    void Drain() {
        using namespace game::platform;
        GuestPtr<SoundRequest> local(Alloc(sizeof(SoundRequest)));
        while (!IsSoundRequestQueueEmpty(engine_->requests)) {
            *local = *GuestPtr<SoundRequest>(PopSoundRequest(engine_->requests));
            if (local->kind >= 1 && local->kind < kSoundRequestKindCount)
                guest::CallGuest<void>(thread_->handlers[local->kind], thread_.Address(), local.Address());
        }
    }
    // Held engine: one voice step of `dt` seconds.
    void Step(float dt, uint32_t stop = 0) {
        game::platform::SetVoiceTimeStep(engine_->voicePool, dt);
        game::platform::UpdateSourceVoices(engine_->voicePool, stop, engine_->spatial);
    }
    // The requests queued, taken out of the queue.
    std::vector<SoundRequest> TakeRequests() {
        std::vector<SoundRequest> taken;
        while (!game::platform::IsSoundRequestQueueEmpty(engine_->requests))
            taken.push_back(*GuestPtr<SoundRequest>(game::platform::PopSoundRequest(engine_->requests)));
        return taken;
    }

    // A bank of mono 16-bit sounds at 48 kHz, sound i holding `samples` samples of value `levels[i]`.
    static sound_files::Bytes ConstantBank(const std::vector<int16_t>& levels, uint32_t samples) {
        std::vector<sound_files::BankSound> sounds;
        for (int16_t level : levels) {
            sound_files::Bytes data(samples * 2);
            for (uint32_t i = 0; i < samples; ++i) sound_files::Put16(data, 2 * i, static_cast<uint16_t>(level));
            sounds.push_back({sound_files::WaveFormat(0x0001, 1, 48000, 16, 16), data});
        }
        return sound_files::Bank(sounds);
    }
    // Loads a bank into a slot; the test keeps one reference besides the engine's.
    GuestPtr<game::platform::SharedBufferStorage> LoadBank(uint32_t slot, const sound_files::Bytes& bank) {
        GuestPtr<game::platform::SharedBuffer> data = Shared(bank, 2);
        GuestPtr<game::platform::SharedBufferStorage> storage = data->storage;
        EXPECT_EQ(game::platform::LoadBankIntoSlot(engine_, slot, data), 1u);
        return storage;
    }

    GuestPtr<SoundHandle> Play(uint8_t bank, uint32_t sound, uint32_t category = 0) {
        GuestPtr<SoundHandle> handle(Alloc(sizeof(SoundHandle)));
        game::platform::PlayBankSound(handle, engine_, bank, sound, category);
        return handle;
    }
    GuestPtr<SoundHandle> PlayStream(GuestAddress name, bool loop) {
        GuestPtr<SoundHandle> handle(Alloc(sizeof(SoundHandle)));
        game::platform::SoundServiceCall1(handle, engine_, name, loop ? 1 : 0);
        return handle;
    }
    GuestPtr<game::platform::SourceVoiceRecord> RecordOf(GuestPtr<SoundHandle> handle) {
        uint32_t id = handle->voiceId;
        uint32_t kind = id >> 31;
        return GuestPtr<game::platform::SourceVoiceRecord>(
            game::platform::FindSourceVoiceRecord(engine_->voicePool, kind, id & 0x7FFFFFFF));
    }
    // The voice slot's word, read under its lock (the engine thread writes it).
    int32_t SlotWord(GuestPtr<SoundHandle> handle) {
        uint32_t id = handle->voiceId;
        return game::platform::GetVoiceSlotIndex(GuestPtr<game::platform::VoiceSlot>(
            game::platform::GetVoiceSlot(engine_->voicePool, id >> 31, id & 0x7FFFFFFF)));
    }
    // Whether the engine thread has ended: its handle word, read as the thread writes it (atomically).
    bool ThreadEnded() {
        auto& word = *reinterpret_cast<uint32_t*>(
            guest::HostPtr(thread_.Address() + offsetof(game::platform::ThreadObject, handle)));
        return std::atomic_ref<uint32_t>(word).load(std::memory_order_acquire) == 0;
    }
    uint32_t PlayState(GuestPtr<SoundHandle> handle) { return game::platform::SoundServiceCall3(engine_, handle); }

    // Renders `frames` frames of the engine's mix (stereo): the peak level over both channels.
    float RenderPeak(uint32_t frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(xaudio::RenderEngine(game::platform::GetAudioEngine(), out.data(), frames));
        float peak = 0.0f;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        return peak;
    }

    static void WaitUntil(const std::function<bool()>& done) {
        ASSERT_TRUE(zuk::testing::WaitUntil(done)) << "never happened";
    }

    GuestPtr<SoundEngine> engine_;
    GuestPtr<game::platform::SoundEngineThread> thread_;
};
