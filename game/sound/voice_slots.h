// The players' voice slots: a schedule of timed voice cues that each player's
// slot task plays out frame by frame as fighter sounds, fed from the voice cue
// file of the player's character.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/sound/fighter_sounds.h"

namespace game::sound {

inline constexpr uint32_t kVoiceSlotEntries = 24;
inline constexpr uint32_t kCuesPerTableEntry = 16;
inline constexpr uint32_t kCueTableEntryBytes = 132;
inline constexpr uint32_t kVoiceCueLineBytes = 8;
inline constexpr uint32_t kVoiceCueHeaderBytes = 32;
inline constexpr uint32_t kVoiceCueVersion = 0x1000;

struct VoiceCueEntry {
    be<int16_t> frames;     // +0x00  -1 free
    be<int16_t> soundId;    // +0x02  bit 0x4000: a special action
    be<int16_t> parameter;  // +0x04
    uint8_t pad_06[2];      // +0x06
    be<uint32_t> owner;     // +0x08  the fighter record that queued the cue
};
static_assert(sizeof(VoiceCueEntry) == 12);

struct VoiceSlot {
    VoiceCueEntry entries[kVoiceSlotEntries];  // +0x000
    be<uint32_t> file;                         // +0x120
    be<uint32_t> lineTable;                    // +0x124  file + 32
    be<uint32_t> cueTable;                     // +0x128
    be<int32_t> active;                        // +0x12C
};
static_assert(offsetof(VoiceSlot, file) == 0x120 && offsetof(VoiceSlot, active) == 300);
static_assert(sizeof(VoiceSlot) == 304);

inline constexpr GuestAddress kVoiceSlotsAddress = 0x8256A380;
inline GuestPtr<VoiceSlot> VoiceSlotOf(uint32_t player) {
    return GuestPtr<VoiceSlot>(kVoiceSlotsAddress + (player & 1) * sizeof(VoiceSlot));
}

// ---- image constants (host memory, filled by the image loader or a test) ----

inline constexpr uint32_t kVoiceTextCharacters = 33;
inline constexpr uint8_t kVoiceTextListEnd = 0xFE;
// A voice-line text list is walked at most this many entries when its end mark is missing.
inline constexpr uint32_t kVoiceTextListLimit = 1024;

struct VoiceSlotImageData {
    char cueMagic[4] = {};  // the cue file's four letters
    // 66 addresses of voice-line text lists: characters 0..32, then the same with the alternate voices. Each
    // list holds 4-byte entries {line code, variant + 1, 16-bit text index} up to a line code of 0xFE.
    GuestAddress voiceTextLists = 0;
    // The game-state timing word and the frame-timing byte whose difference is a subtitle's time (0: none).
    GuestAddress subtitleTimingWord = 0;
    GuestAddress subtitleTimeByte = 0;
};
inline VoiceSlotImageData g_voiceSlotImageData;

void ResetVoiceSlotByIndex(int32_t player);
// 0 attached; -1 no file, a wrong magic or a file its bytes do not hold; -2 wrong version.
int32_t AttachVoiceCueData(GuestPtr<VoiceSlot> slot, GuestAddress file, uint32_t bytes);
// 0 scheduled; -1 inactive or full.
int32_t AddVoiceSlotEntry(GuestPtr<VoiceSlot> slot, GuestAddress owner, GuestAddress cue);
// The variant queued, or -1.
int32_t QueueVoiceLine(GuestPtr<VoiceSlot> slot, GuestAddress owner, int32_t line, int32_t selection, int32_t trim);
void ResetVoiceLineCounters(GuestPtr<VoiceSlot> slot);
// Sets every voice line's rotation of the fighter's slot back to its first variant.
void ResetPlayerVoiceLineCounters(GuestAddress fighter);
// Queues line `line` (selection as QueueVoiceLine, no lead-in trim) and shows its subtitle.
void PlayFighterVoiceLine(GuestAddress fighter, int32_t line, int32_t selection);
// The text index + 1 of (line code, variant) in the fighter's voice-line text list, 0 when absent.
int32_t FindVoiceLineText(GuestAddress fighter, int32_t code, int32_t variant);
// The kind-13 text of entry `entry` of the fighter's voice-line text list (0 past the list's end).
GuestAddress GetVoiceLineText(GuestAddress fighter, int32_t entry);

// Clears the 24 entries of the voice slot of the player byte at `fighter` when it is active.
void ResetVoiceSlot(GuestAddress fighter, int32_t unused);  // guest 0x8212AAA0

}  // namespace game::sound
