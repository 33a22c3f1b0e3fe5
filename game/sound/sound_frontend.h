// The sound front-end's start-up, run once at boot, and its per-frame
// service, run by the game's main routine after every frame.
#pragma once

#include <cstdint>

#include "game/sound/sound_manager.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::sound {

struct VoiceSlot;

// ---- image constants (host memory, filled by the image loader or a test) ----

struct SoundFrontEndImageData {
    GuestAddress commonDataBlockWord = 0;  // the word holding the resident common data block (0: none)
    GuestAddress poolTable = 0;            // the four SoundPoolEntry records
    GuestAddress parameterTables = 0;      // SoundParameterTables: 33 table addresses
    GuestAddress optionsRecord = 0;        // the three volume settings: music, channel 30, channel 29 (0: none)
    float channelOneLevel = 0.0f;          // ChannelOneLevel's constant
    float channelBaseLevels[32] = {};      // the start values of ChannelBaseLevels
    float musicBaseLevel = 0.0f;           // MusicBaseLevel
};
inline SoundFrontEndImageData g_soundFrontEndImageData;

inline constexpr uint32_t kSoundParameterEntries = 224;

// Starts the manager and the initial load; `size` is the initial sound data's size.
void StartSoundFrontEnd(uint32_t size);
void ApplyChannelOneLevel();
void ApplyChannel30VolumeSetting();
void ApplyChannel29VolumeSetting();
void StartVoiceSlotTask(GuestPtr<VoiceSlot> slot);
void VoiceSlotTaskStart(GuestPtr<framework::TaskNode> node);
void VoiceSlotTaskUpdate(GuestPtr<framework::TaskNode> node);
void VoiceSlotTaskEnd(GuestPtr<framework::TaskNode> node);
// Forgets a resident pack whose sampled bytes changed.
void VerifyResidentBankData();
// Fills tables 1..32 from the master table 0 (entries whose byte 0 is 1 keep their own bytes 1 and 2).
void ApplySoundParameterTables();

// The sound front-end's per-frame service, run after every frame.
void RunSoundFrameService();

}  // namespace game::sound
