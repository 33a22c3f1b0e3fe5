// Sound packs and voice-line files. A pack holds one to ten blocks, each a
// bank header and its wave data, which are registered under a pool and an
// index; a character's pack also carries the character's voice-line file
// (letters "pbl"), parsed into one of the fighters' voice-line records. Packs
// are outside input: every offset and count is held to the pack's bytes.
#pragma once

#include <cstdint>

#include "game/sound/sound_banks.h"
#include "guest/kit.h"

namespace game::sound {

inline constexpr uint32_t kSoundPackVersion = 256;
inline constexpr uint32_t kSoundPackMaxBlocks = 10;
inline constexpr uint32_t kSoundPackBlocksOffset = 24;
inline constexpr uint32_t kVoiceLineVersion = 258;
inline constexpr uint32_t kVoiceLineHeaderBytes = 64;
inline constexpr uint32_t kVoiceLineEntryBytes = 84;
inline constexpr uint32_t kVoiceLineFrameBytes = 14;

struct SoundPackBlock {
    be<uint32_t> headerOffset;  // +0x00  from the pack's start
    be<uint32_t> headerBytes;   // +0x04
    be<uint32_t> waveOffset;    // +0x08  block 1 of a character pack: its voice-line file
    be<uint32_t> waveBytes;     // +0x0C
};
static_assert(sizeof(SoundPackBlock) == 16);

// ---- image constants (host memory, filled by the image loader or a test) ----

struct SoundPackImageData {
    char packMagic[3] = {};          // a pack's first three letters
    char foreignVoiceMagic[3] = {};  // a voice-line file in the opposite byte order
    float voiceLevel[34] = {};       // per character: the voice channel's level
    float altVoiceLevel[34] = {};    // the same with the alternate voices
};
inline SoundPackImageData g_soundPackImageData;

// Whether a character 0..32 has alternate voices (the image's byte per character).
bool HasAlternateVoices(int32_t character);
// 1 when `pack` is non-zero, begins with the pack letters and has version 256.
uint32_t IsSoundPackHeader(GuestAddress pack);
// 1 when the pack's header, block table and every block lie inside its `bytes`.
uint32_t IsSoundPackWhole(GuestAddress pack, uint32_t bytes);
// The sum of the 16 signed bytes at 0, 16, ..., 240.
int32_t SoundPackSignature(GuestAddress pack);
// Registers blocks [0, n) of the entries into `pool` from index `first`; -1 when n is outside 1..10 or a block
// lies outside the pack's `bytes` (nothing is registered then), else the last registration's result.
int32_t RegisterSoundBlocks(GuestAddress entries, int32_t n, GuestAddress pack, int32_t pool, int32_t first,
                            int32_t flag, uint32_t bytes);
// 1 parsed; 0 an unknown magic, a wrong version, more than 8 lines or a file its `bytes` do not hold
// (nothing converted then).
int32_t ParseVoiceLineData(GuestPtr<VoiceLineRecord> record, GuestAddress fighter, GuestAddress file, uint32_t routine,
                           uint32_t bytes);
// Parses the voice-line file into voice-line record (player byte + 2 x part); nothing for a player byte above 1.
// The fighter loading hands it entry 4 of the character data with part 0. Also called RegisterFighterSoundBank.
void ParseFighterVoiceLineData(GuestAddress player, GuestAddress file, int32_t part, uint32_t routine,
                               uint32_t bytes);  // guest 0x82129D78
// The character's pack for its player's pool; `flag` 1: under its character id, from index 1.
int32_t RegisterCharacterSounds(GuestAddress fighter, GuestAddress pack, int32_t flag, uint32_t bytes);
int32_t ClearThenForwardA(GuestAddress fighter, GuestAddress pack, uint32_t bytes);  // guest 0x8212B838
// Kind 2: the mode's character set of the fighter (block 0 into its pool at index 3, the voice lines of block 1),
// resident for the player under key (character id x 256 + 2); 0 registered, -1 not (also for another kind); 0
// without anything while muted or for character 24. The scene data's set-up hands it entries 7 and 8. Also called
// RequestFighterSoundData.
int32_t RegisterModeCharacterSounds(GuestAddress fighter, int32_t kind, GuestAddress pack,
                                    uint32_t bytes);  // guest 0x8212C048
int32_t RegisterStageSounds(GuestAddress stage, GuestAddress pack, uint32_t bytes);
// Block 0 into pool 3 index 0; on success special set A is ready (effect 33 plays). The selection screen's sound
// data. Also called RegisterSoundBlock.
int32_t RegisterSpecialSoundsA(GuestAddress pack, uint32_t bytes);
// The same; on success special set B is ready (its sounds play through PlaySpecialBankSound) and set A is not. The
// audio options screen's sound file. Also called RegisterSoundFile.
int32_t RegisterSpecialSoundsB(GuestAddress pack, uint32_t bytes);  // guest 0x8212D3D0
// Block 0 into pool 0 index 5 (pool 3 index 0 in scene state 13): the mode sound set of the scene data (entry 6).
// Also called RequestSceneSoundData.
int32_t RegisterModeSoundSet(GuestAddress pack, uint32_t bytes);  // guest 0x8212D4D0
// Kind 12: the character's voice cue file (entry 5 of its data block) and its sounds; kind 2: the player's
// pool-0 bank. -1 for other kinds.
// Also called LoadFighterSoundData.
int32_t RegisterPlayerSoundData(GuestAddress fighter, GuestAddress data, int32_t kind, uint32_t bytes);  // 0x8212B730

}  // namespace game::sound
