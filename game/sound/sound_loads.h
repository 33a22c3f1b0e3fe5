// Sound loads: a load request describes up to three parts of the game's
// archives, where they go and which routines run when they have arrived; a
// load task carries it through reading, completion and confirmation. On top:
// the initial sound data, a fighter's character sound sets, the voice sets
// and the voice sequence that plays one voice-set sound per state.
#pragma once

#include <cstdint>

#include "game/platform/files/file_read.h"
#include "game/records/read_completion.h"
#include "game/sound/sound_manager.h"
#include "guest/kit.h"
#include "game/sound/sound_requests.h"

namespace game::framework {
struct TaskNode;
}

namespace game::sound {

inline constexpr uint32_t kSoundLoadParts = 3;
inline constexpr uint32_t kMaxSoundLoadTasks = 64;
// The distance between the three parts of a character sound-set load: a part larger than this is refused.
inline constexpr uint32_t kCharacterSetSpacing = 665600;

struct SoundLoadRequest {
    be<uint32_t> destination[kSoundLoadParts];         // +0x00
    platform::ReadCompletion status[kSoundLoadParts];  // +0x0C  `finished` is the part's arrival word
    be<uint32_t> readHandle[kSoundLoadParts][2];       // +0x3C
    be<int32_t> archive[kSoundLoadParts];              // +0x54
    be<uint32_t> fileWord[kSoundLoadParts];            // +0x60
    be<int32_t> kind[kSoundLoadParts];                 // +0x6C  3 initial and voice sets, 5 characters
    be<int32_t> fileId[kSoundLoadParts];               // +0x78
    be<uint32_t> size[kSoundLoadParts];                // +0x84  0: the whole entry
    uint8_t flagBytes[kSoundLoadParts][4];             // +0x90
    be<int32_t> playerOrPool;                          // +0x9C
    be<uint32_t> fighterOrFirst;                       // +0xA0
    be<uint32_t> partSpacing;                          // +0xA4
    be<uint32_t> directRead;                           // +0xA8  never set: parts are read by file-load tasks
    be<int32_t> readState;                             // +0xAC
    char names[2][16];                                 // +0xB0
    uint8_t partCount;                                 // +0xD0
    uint8_t state;                                     // +0xD1
    uint8_t characterLoad;                             // +0xD2  1: a character load (its end clears the pending word)
    uint8_t pad_D3;                                    // +0xD3
    be<int32_t> results[kSoundLoadParts];              // +0xD4
    be<uint32_t> completion[kSoundLoadParts];          // +0xE0  called with the request
    be<uint32_t> confirm[kSoundLoadParts];             // +0xEC  called with the part's result
    char taskName[12];                                 // +0xF8
};
static_assert(offsetof(SoundLoadRequest, status) == 0x0C && offsetof(SoundLoadRequest, archive) == 0x54);
static_assert(offsetof(SoundLoadRequest, playerOrPool) == 0x9C && offsetof(SoundLoadRequest, names) == 0xB0);
static_assert(offsetof(SoundLoadRequest, partCount) == 0xD0 && offsetof(SoundLoadRequest, results) == 0xD4);
static_assert(offsetof(SoundLoadRequest, taskName) == 0xF8);
static_assert(sizeof(SoundLoadRequest) == 0x104);

struct SoundLoadState {
    be<int32_t> inFlight;                // +0x00
    be<uint32_t> lastCharacterLoad;      // +0x04
    be<int32_t> voiceBusy;               // +0x08
    be<int32_t> voiceSequenceState;      // +0x0C  -1 none
    be<int32_t> alternationA;            // +0x10
    be<int32_t> alternationB;            // +0x14
    be<uint32_t> voiceSetBuffer;         // +0x18
    be<int32_t> voiceSetSignature;       // +0x1C
    be<uint32_t> residentVoiceFiles[3];  // +0x20  the voice-line files of the three character sets
    be<uint32_t> residentVoiceBytes[3];  // +0x2C
    be<int32_t> residentFirst;           // +0x38  the resident-data record's first word: -2 when its pack is replaced
    be<uint32_t> residentPack;           // +0x3C
};
static_assert(sizeof(SoundLoadState) == 0x40);

inline constexpr GuestAddress kSoundLoadStateAddress = kSoundDataPage + 0x3100;
inline GuestPtr<SoundLoadState> SoundLoads() { return GuestPtr<SoundLoadState>(kSoundLoadStateAddress); }

// ---- image constants (host memory, filled by the image loader or a test) ----

struct SoundLoadImageData {
    int32_t loadArchive[9] = {};  // the sound load table: entries 0, 1 the players, 8 the voice sets
    uint32_t loadFileWord[9] = {};
    int32_t randomVoiceIds[7] = {};      // voice kinds 0 and 1 outside the character's own set
    int32_t voiceKindIds[8] = {};        // kinds 2, 3 and 7
    int32_t characterVoiceIds[33] = {};  // kinds 4..6, by character
    int32_t initialArchive = 0;          // the two location words of the initial sound data
    int32_t initialFileId = 0;
    GuestAddress overrideByte = 0;  // the game-state byte that makes the voice sequence take mode 3 (0: none)
};
inline SoundLoadImageData g_soundLoadImageData;

// Forgets `pack` wherever the sound state keeps it as resident (a new set is about to lie there).
void ForgetResidentPack(GuestAddress pack);
void InitSoundLoadRequest(GuestPtr<SoundLoadRequest> request);
GuestAddress SpawnSoundLoadTask(GuestPtr<SoundLoadRequest> request);
void SoundLoadTaskStart(GuestPtr<framework::TaskNode> node);
void SoundLoadTaskUpdate(GuestPtr<framework::TaskNode> node);
void SoundLoadTaskEnd(GuestPtr<framework::TaskNode> node);
int32_t OnCharacterSoundsLoaded(GuestPtr<SoundLoadRequest> request);
void LoadCharacterSoundSets(GuestAddress fighter, GuestAddress buffer);
int32_t OnCharacterSoundSetsLoaded(GuestPtr<SoundLoadRequest> request);
int32_t OnInitialSoundDataLoaded(GuestPtr<SoundLoadRequest> request);
// Loads the voice set of kind 0..7 into `buffer` (kinds 0 and 1 a random one of seven outside the arcade; 4..6 the
// character's); 0 started, -1 refused. Also called PlayRandomCharacterVoice.
int32_t LoadVoiceSet(int32_t kind, GuestAddress buffer, int32_t character);  // guest 0x8212EC38
int32_t OnVoiceSetLoaded(GuestPtr<SoundLoadRequest> request);
void VoiceSetWaitUpdate(GuestPtr<framework::TaskNode> node);
int32_t StartVoiceSequence(int32_t state, GuestAddress buffer, int32_t character);  // guest 0x8212EE78
void VoiceSequenceWaitUpdate(GuestPtr<framework::TaskNode> node);
int32_t PlayVoiceSequenceStep();
void StartInitialSoundLoad(uint32_t size);

// Loads the fighter's character sound set `variant` (0..2) into `buffer` unless it is resident.
void LoadSoundBank(GuestAddress fighter, int32_t variant, GuestAddress buffer);  // guest 0x8212E440

}  // namespace game::sound
