// The fighters' own sounds in the fixture game: the sound table that gives
// every character its sixteen sound slots (which bank and sounds a fighter's
// sound id plays), the cue file of its voice slot (the voice lines a move
// queues), the pan and pitch values, and the block of the fixture's own
// stretch that holds them for the headless world, which reads it into the
// fighters' sound values before the boot (the music's block names it).
// fighter_sound_files.cpp writes the block and the records it names.
#pragma once

#include <cstdint>
#include <cstring>

#include "game/sound/fighter_sounds.h"
#include "game/sound/voice_slots.h"
#include "guest/kit.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fight_files.h"

namespace fixture {

class FixtureGame;

// The fixture's own stretch of the image, where the block lies (the same as
// fixture_game.h gives).
inline constexpr uint32_t kFighterSoundStretchBase = 0x82600000, kFighterSoundStretchEnd = 0x82670000;

// The word of the music's block that holds the address of the fighters'
// sound block (its last word; 0: no block).
inline constexpr uint32_t kFighterSoundBlockWord = 0x8266C800 + 0x400 - 4;

// The block: the letters 'FSND', the byte count of the host record's words,
// the cue file's four letters, then the record's words (each big-endian).
inline constexpr uint32_t kFighterSoundValuesMagic = 0x46534E44;  // "FSND"
inline constexpr uint32_t kFighterSoundValuesHeader = 12;
inline constexpr uint32_t kFighterSoundValueBytes = sizeof(game::sound::FighterSoundImageData);
static_assert(kFighterSoundValueBytes % 4 == 0);
inline constexpr char kVoiceCueLetters[] = "VCUE";

// The slots of the sound table by role: each names its bank and sounds.
// The fighter's banks by class: bank 1 (class 0, played at once) and bank 2
// (class 1, queued, stopping the player's other queued sounds) are the two
// blocks of the character file's own pack (CharacterVoicePack); bank 3
// (class 2, queued) is the first sound set the match loads, the voices in the
// character pack's order.
struct FighterSoundSlot {
    uint8_t bank;
    std::vector<int8_t> sounds;
    const char* role;
};
inline std::vector<FighterSoundSlot> FighterSoundSlots() {
    return {
        {1, {0, 1}, "attack shouts"},   // 0
        {1, {2, 3}, "hurts"},           // 1
        {2, {0}, "fall"},               // 2
        {1, {5}, "get-up breath"},      // 3
        {1, {6}, "guard breath"},       // 4
        {2, {1}, "jump breath"},        // 5
        {3, {8}, "win"},                // 6
        {3, {9}, "lose"},               // 7
        {3, {0, 1, 2, 3}, "any shout"}  // 8
    };
}

// The character file's own pack (the extra sound entry): its voices, then a
// second block of the fall and a breath, registered as the fighter's banks 1
// and 2.
inline Bytes CharacterVoicePack(int character) {
    const std::vector<FightSound> voices = VoiceSounds(character);
    const std::vector<FightSound> second = {voices[4], voices[7]};
    const uint32_t seed = 100u * static_cast<uint32_t>(character) + 50u;
    return sound_packs::Pack({SoundBlock(voices, seed - 50u), SoundBlock(second, seed)});
}

// The part's own sounds (entry 1 of the part data block): one block of a
// swish and a clank, registered at the part's load as the fighter's bank 0,
// so that the fighter's positional sound codes are heard as its own.
inline Bytes PartSoundPack(int character) {
    const std::vector<FightSound> sounds = {{"swish", 900, 500, 0.06f, 0.6f}, {"clank", 600, 400, 0.05f, 0.4f}};
    return sound_packs::Pack({SoundBlock(sounds, 100u * static_cast<uint32_t>(character) + 70u)});
}

// The cue file of a character's voice slot: three voice lines (the kick's
// shout with two variants, a hurt, a fall that breathes as it lands), each
// variant a cue-table entry of timed cues (a fighter sound id and its
// selection). Already in the console's order, so that a second attach finds
// it as the first left it.
inline constexpr int16_t kVoiceLineShout = 0, kVoiceLineHurt = 1, kVoiceLineFall = 2;
inline Bytes VoiceCueFile() {
    using namespace game::sound;
    struct Cue {
        int16_t time, id, selection;
    };
    const std::vector<std::vector<Cue>> entries = {
        {{0, 0, 0}},                        // the shout, first variant
        {{0, 0, 1}, {4, 5, 0}, {8, 8, 2}},  // second: the other shout, a breath, any shout of the match's set
        {{0, 1, 0}},                        // the hurt
        {{0, 2, 0}, {10, 3, 0}}             // the fall, then the get-up breath
    };
    // Each line: its first cue entry and its variant count.
    const std::vector<std::pair<int16_t, int16_t>> lines = {{0, 2}, {2, 1}, {3, 1}};
    const uint32_t cueOffset = kVoiceCueHeaderBytes + kVoiceCueLineBytes * static_cast<uint32_t>(lines.size());
    Bytes b(cueOffset + kCueTableEntryBytes * entries.size(), 0);
    std::memcpy(b.data(), kVoiceCueLetters, 4);
    SetBe32(b, 16, kVoiceCueVersion);
    SetBe32(b, 20, static_cast<uint32_t>(entries.size()));
    SetBe32(b, 24, cueOffset);
    SetBe32(b, 28, static_cast<uint32_t>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        SetBe16(b, kVoiceCueHeaderBytes + kVoiceCueLineBytes * i, static_cast<uint16_t>(lines[i].first));
        SetBe16(b, kVoiceCueHeaderBytes + kVoiceCueLineBytes * i + 4, static_cast<uint16_t>(lines[i].second));
    }
    for (size_t e = 0; e < entries.size(); ++e) {
        const size_t at = cueOffset + kCueTableEntryBytes * e + 4;
        for (size_t c = 0; c < kCuesPerTableEntry; ++c) {
            const Cue cue = c < entries[e].size() ? entries[e][c] : Cue{-1, 0, 0};
            SetBe16(b, at + 8 * c, static_cast<uint16_t>(cue.time));
            SetBe16(b, at + 8 * c + 2, static_cast<uint16_t>(cue.id));
            SetBe16(b, at + 8 * c + 4, static_cast<uint16_t>(cue.selection));
        }
    }
    return b;
}

// The fighters' sound values, for the headless world to set before the boot:
// copied word by word from the block the music's block names. False (nothing
// set) when the image names no block or a block of another size.
inline bool ApplyFighterSoundValues() {
    const uint32_t block = guest::Load32(kFighterSoundBlockWord);
    if (block < kFighterSoundStretchBase ||
        block + kFighterSoundValuesHeader + kFighterSoundValueBytes > kFighterSoundStretchEnd)
        return false;
    if (guest::Load32(block) != kFighterSoundValuesMagic) return false;
    if (guest::Load32(block + 4) != kFighterSoundValueBytes) return false;
    std::memcpy(game::sound::g_voiceSlotImageData.cueMagic, guest::HostPtr(block + 8), 4);
    auto* bytes = reinterpret_cast<uint8_t*>(&game::sound::g_fighterSoundImageData);
    for (uint32_t at = 0; at < kFighterSoundValueBytes; at += 4) {
        const uint32_t v = guest::Load32(block + kFighterSoundValuesHeader + at);
        std::memcpy(bytes + at, &v, 4);
    }
    return true;
}

void AddFighterSoundFiles(FixtureGame& game);

}  // namespace fixture
