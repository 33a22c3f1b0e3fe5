// The character scene (one fighter shown alone, with music, a length and a
// placement from a per-character table), the fighters' start line, and the
// checks and values for character 19.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// Game-image table of 40-byte entries indexed by character id; entry 0 is the default.
inline constexpr GuestAddress kCharacterSceneTableAddress = 0x82528820;
struct CharacterSceneEntry {
    be<int32_t> length;       // +0x00  frames; 0: no entry of its own
    be<int32_t> musicChoice;  // +0x04  -1: the character record's value
    be<int32_t> musicTrack;   // +0x08  -1 fades out, -2 uses the music choice
    be<int32_t> soundBank;    // +0x0C  game mode 9: 1 or 2
    be<float> mode9X;         // +0x10
    be<float> mode9Z;         // +0x14
    be<float> mode9Facing;    // +0x18
    be<float> x;              // +0x1C
    be<float> z;              // +0x20
    be<float> facing;         // +0x24
};
static_assert(offsetof(CharacterSceneEntry, musicTrack) == 8 && offsetof(CharacterSceneEntry, soundBank) == 12);
static_assert(offsetof(CharacterSceneEntry, mode9X) == 16 && offsetof(CharacterSceneEntry, mode9Facing) == 24);
static_assert(offsetof(CharacterSceneEntry, x) == 28 && offsetof(CharacterSceneEntry, facing) == 36);
static_assert(sizeof(CharacterSceneEntry) == 40);

GuestPtr<CharacterSceneEntry> GetCharacterSceneEntry(int32_t character);  // guest 0x821B09F0
// Also called StageForCharacter.
int32_t GetCharacterSceneMusicId(int32_t character);       // guest 0x821B0A58
void StartCharacterSceneMusic(int32_t character);          // guest 0x821B0AC0
void PlaceFighterForCharacterScene(GuestAddress fighter);  // guest 0x821B0B88
void StartCharacterScene(GuestAddress fighter);            // guest 0x821B0C90
void StartCharacterSceneForward(GuestAddress fighter);     // guest 0x821B0D30
// 1 when either fighter record is active and has character id 19.
uint32_t IsCharacter19Active();                      // guest 0x821B0D38
void UpdateCharacter19Offset(GuestAddress fighter);  // guest 0x821B1628
void PlaceFighterAtStartLine(GuestAddress fighter);  // guest 0x821B1708

}  // namespace game::flow
