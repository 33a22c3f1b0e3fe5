// The sound front-end on the real sound engine: a task list the tests run
// frame by frame, the manager started as the game starts it (four pools) and
// its engine held, so a test drains the engine's requests and renders its mix.
#pragma once

#include <cmath>
#include <vector>

#include "../platform/sound/sound_engine_fixture.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/input/pad_state.h"
#include "game/sound/sound_banks.h"
#include "game/sound/sound_dispatch.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_state.h"

class SoundFrontTest : public SoundEngineTest {
protected:
    using SoundManager = game::sound::SoundManager;

    // Pool 0: ten class-0 banks; pools 1 and 2: two class-0, one class-1, one class-2 bank (exclusive
    // channels 5 and 6); pool 3: three class-0 banks.
    SoundFrontTest() {
        using namespace game;
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 64 * sizeof(framework::TaskNode) + 16, 16);
        taskManager_ = framework::InitTaskManager(block, 0, 64);
        framework::Scheduler()->manager = taskManager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        platform::g_soundImageData.soundHandleClass = 0x82001000;
        sound::g_soundManagerImageData.entryVolumeScale = 1.0f / 127.0f;
        input::PadTime()->frameStep = 1.0f;
        pools_ = GuestPtr<sound::SoundPoolEntry>(Alloc(4 * sizeof(sound::SoundPoolEntry)));
        const int32_t counts[4][3] = {{10, 0, 0}, {2, 1, 1}, {2, 1, 1}, {3, 0, 0}};
        for (int k = 0; k < 4; ++k) {
            for (int c = 0; c < 3; ++c) pools_[k].classCount[c] = counts[k][c];
            pools_[k].exclusiveChannel = static_cast<int16_t>(k == 1 ? 5 : k == 2 ? 6 : 0);
        }
        std::vector<uint8_t> global(64, 0x5A);
        globalData_ = PlaceBytes(global.data(), 64);
        startedWord_ = sound::InitSoundManager(0, sound::kBankHeaderArea, 2048, pools_, 4, globalData_, 64, 10, 2, 9);
        engine_ = Manager()->device;
        Hold();
    }

    GuestPtr<SoundManager> Manager() { return game::sound::TheSoundManager(); }

    // Stops the engine thread before it serves anything and puts the wiring back (as SoundEngineTest::Init).
    void Hold() {
        using namespace game::platform;
        thread_ = engine_->thread;
        RequestEngineThreadStop(thread_);
        WaitUntil([&] { return ThreadEnded(); });
        AttachAudioEngine(thread_, GetAudioEngine());
        AttachMasteringVoice(thread_, GetMasteringVoice());
        AttachBankTable(thread_, engine_->bankTable.Address());
        AttachVoicePool(thread_, engine_->voicePool.Address());
        AttachReverbSettings(thread_, engine_->reverb.Address());
        AttachSpatialAudio(thread_, engine_->spatial.Address());
        AttachRequestQueue(thread_, engine_->requests.Address());
    }

    struct Entry {
        int32_t volume = 127, levelChannel = 0, voiceChannel = 0;
    };
    // A header of the entries, as a pack carries it.
    GuestAddress Header(const std::vector<Entry>& entries, uint32_t* bytes = nullptr) {
        sound_files::Bytes h(16 + 32 * entries.size(), 0);
        sound_files::Put32(h, 4, static_cast<uint32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            sound_files::Put32(h, 16 + 32 * i + 4, static_cast<uint32_t>(entries[i].volume));
            sound_files::Put32(h, 16 + 32 * i + 16, static_cast<uint32_t>(entries[i].levelChannel));
            sound_files::Put32(h, 16 + 32 * i + 20, static_cast<uint32_t>(entries[i].voiceChannel));
        }
        if (bytes) *bytes = static_cast<uint32_t>(h.size());
        return PlaceBytes(h.data(), static_cast<uint32_t>(h.size()));
    }
    // Registers (pool, index) with the entries over a bank of constant sounds of `samples` samples.
    int32_t Register(int32_t pool, int32_t index, const std::vector<Entry>& entries, uint32_t samples = 48000,
                     int16_t level = 16384) {
        uint32_t headerBytes = 0;
        GuestAddress header = Header(entries, &headerBytes);
        sound_files::Bytes bank = ConstantBank(std::vector<int16_t>(entries.size(), level), samples);
        GuestAddress wave = PlaceBytes(bank.data(), static_cast<uint32_t>(bank.size()));
        return game::sound::RegisterSoundBank(Manager(), pool, index, header, static_cast<int32_t>(headerBytes), wave,
                                              static_cast<int32_t>(bank.size()));
    }
    // A bank of one 1 kHz sine of `seconds` seconds at `amplitude`.
    static sound_files::Bytes ToneBank(float amplitude, float seconds) {
        uint32_t samples = static_cast<uint32_t>(48000 * seconds);
        sound_files::Bytes data(samples * 2);
        for (uint32_t i = 0; i < samples; ++i) {
            float v = amplitude * std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(i) / 48000.0f);
            sound_files::Put16(data, 2 * i, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0f))));
        }
        return sound_files::Bank({{sound_files::WaveFormat(0x0001, 1, 48000, 16, 16), data}});
    }

    // One frame of the task list.
    void Frame() {
        taskManager_->laterPass = 0;
        game::framework::RunTaskList(taskManager_);
    }
    // The engine's queued requests of one kind.
    std::vector<SoundRequest> TakeKind(uint8_t kind) {
        std::vector<SoundRequest> all = TakeRequests(), some;
        for (const SoundRequest& r : all)
            if (r.kind == kind) some.push_back(r);
        return some;
    }
    // Renders `frames` frames (stereo, 48 kHz): the peak and the sign changes of the left channel.
    std::pair<float, uint32_t> Render(uint32_t frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(xaudio::RenderEngine(game::platform::GetAudioEngine(), out.data(), frames));
        float peak = 0.0f;
        uint32_t crossings = 0;
        for (size_t i = 0; i < out.size(); ++i) peak = std::max(peak, std::fabs(out[i]));
        for (size_t i = 2; i < out.size(); i += 2)
            if ((out[i - 2] < 0.0f) != (out[i] < 0.0f)) ++crossings;
        return {peak, crossings};
    }

    GuestPtr<game::framework::TaskManager> taskManager_;
    GuestPtr<game::sound::SoundPoolEntry> pools_;
    GuestAddress globalData_ = 0;
    GuestAddress startedWord_ = 0;
};
