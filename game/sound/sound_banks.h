// Sound banks and voice-line records. A bank is a header (its sounds with
// their volumes and channels) plus wave data: registering places the header
// in the manager's header table and hands the wave data, copied into physical
// memory, to the engine under the bank's global number. Each fighter has two
// voice-line records (A and B) that play a line of its voice data: a position
// that advances every frame and drives the fighter's mouth.
#pragma once

#include <cstdint>

#include "game/sound/sound_manager.h"
#include "guest/kit.h"

namespace game::sound {

inline constexpr uint32_t kVoiceLineMaxLines = 8;

struct VoiceLineRecord {
    be<uint32_t> file;                           // +0x00  the voice-line file, 0 none
    be<uint32_t> entryTable;                     // +0x04  file + 64: 84-byte line entries
    be<uint32_t> frameTable;                     // +0x08  file + the data offset: 14-byte frames
    be<uint32_t> word0C;                         // +0x0C
    be<int32_t> firstEntry[kVoiceLineMaxLines];  // +0x10  first entry of each line
    be<int32_t> line;                            // +0x30
    be<int32_t> variant;                         // +0x34
    be<float> position;                          // +0x38
    be<float> step;                              // +0x3C
    be<int32_t> state;                           // +0x40  0 no data, 1 idle, 2 playing
    be<int32_t> characterId;                     // +0x44  -1 none
    be<uint32_t> word48;                         // +0x48
    be<uint32_t> endRoutine;                     // +0x4C  called with the fighter when a line ends, 0 none
    be<uint32_t> fileBytes;                      // +0x50  the bytes the parse checked, 0 for data taken unchecked
    be<uint32_t> frameCount;                     // +0x54  frames the frame table holds
};
static_assert(offsetof(VoiceLineRecord, line) == 0x30 && offsetof(VoiceLineRecord, state) == 0x40);
static_assert(offsetof(VoiceLineRecord, endRoutine) == 0x4C);
static_assert(sizeof(VoiceLineRecord) == 0x58);

inline constexpr uint32_t kVoiceLineStateNone = 0;
inline constexpr uint32_t kVoiceLineStateIdle = 1;
inline constexpr uint32_t kVoiceLineStatePlaying = 2;

// The four records: A of fighters 0 and 1, then B of fighters 0 and 1 (in the sound page).
inline constexpr GuestAddress kVoiceLineRecordsAddress = kSoundDataPage + 0x1000;
inline GuestPtr<VoiceLineRecord> VoiceLineRecordOf(uint32_t fighter, uint32_t part) {
    return GuestPtr<VoiceLineRecord>(kVoiceLineRecordsAddress + (fighter + 2 * part) * sizeof(VoiceLineRecord));
}

// ---- image constants (host memory, filled by the image loader or a test) ----

struct VoiceLineImageData {
    float lineStartPosition = 0.0f;  // where a started line begins
    float byteLevelScale = 0.0f;     // ByteLevelScale: a raw frame level into 0..1
};
inline VoiceLineImageData g_voiceLineImageData;

// ---- banks ----

int32_t RegisterSoundBank(GuestPtr<SoundManager> manager, int32_t pool, int32_t index, GuestAddress header,
                          int32_t headerBytes, GuestAddress wave, int32_t waveBytes);
void OffsetSoundVoiceChannels(GuestAddress header, int32_t delta);
void OffsetSoundLevelChannels(GuestAddress header, int32_t delta);

// ---- voice-line records ----

void StartFighterVoiceLine(GuestAddress fighter, int32_t line, int32_t variant, float rate);
void StartVoiceLine(GuestPtr<VoiceLineRecord> record, GuestAddress fighter, int32_t line, int32_t variant, float rate);
void StopVoiceLine(GuestPtr<VoiceLineRecord> record);
void StopFighterVoiceLines(int32_t fighter);
// Every record: no data, character -1, the word after it 0.
void ResetBankRecordStates();
// The line count of a record's data (0 without data).
int32_t VoiceLineCountOf(GuestPtr<VoiceLineRecord> record);

// The mouth shape and level of whichever of the fighter's records plays; advances it one step.
// Also called GetFighterVoiceLevel.
void ReadFighterMouthShape(GuestAddress fighter, GuestAddress shapeOut, GuestAddress levelOut);
void ReadVoiceLineMouthShape(GuestPtr<VoiceLineRecord> record, GuestAddress fighter, GuestAddress shapeOut,
                             GuestAddress levelOut);

}  // namespace game::sound
