// The fighters' own sounds in the fixture game: the sound table, its slots,
// the pan and pitch values and the block that names them.
#include <string>

#include <fmt/format.h>

#include "tools/fixture_game/fighter_sound_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/music_files.h"

namespace fixture {

static_assert(kFighterSoundStretchBase == kOwnStretchBase && kFighterSoundStretchEnd <= kOwnStretchEnd);
static_assert(kFighterSoundBlockWord == kMusicValuesAddress + kMusicValuesSize - 4);

namespace {

// The sound table's characters (ids 0..33) and the bytes of a slot.
constexpr uint32_t kSoundTableCharacters = 34;
constexpr uint32_t kSlotCount = 16;
constexpr uint32_t kSlotBytes = 50;

// Sixteen slots of 50 bytes: the sound numbers, their count, the bank. The
// slots no role names hold no sounds.
Bytes SlotTable() {
    Bytes b(kSlotCount * kSlotBytes, 0);
    const std::vector<FighterSoundSlot> slots = FighterSoundSlots();
    for (size_t k = 0; k < slots.size() && k < kSlotCount; ++k) {
        const size_t at = kSlotBytes * k;
        for (size_t n = 0; n < slots[k].sounds.size() && n < 48; ++n)
            b[at + n] = static_cast<uint8_t>(slots[k].sounds[n]);
        b[at + 48] = static_cast<uint8_t>(slots[k].sounds.size());
        b[at + 49] = slots[k].bank;
    }
    return b;
}

}  // namespace

void AddFighterSoundFiles(FixtureGame& game) {
    // Every character shares one slot table.
    const uint32_t slots = game.Place(SlotTable(), 4);
    Bytes table;
    for (uint32_t ch = 0; ch < kSoundTableCharacters; ++ch) SetBe32(table, table.size(), slots);

    game::sound::FighterSoundImageData d;
    d.soundTable = game.Place(table, 4);
    // The pitch: the fighter's pitch variable a tenth, at most one and a half.
    d.rateScale = 0.1f;
    d.rateLimit = 1.5f;
    // A mouth opened past a quarter speaks the voice line's own sound.
    d.mouthOpenThreshold = 0.25f;
    // The pan: the screen's 1280 columns, the centre column 640, a column a
    // 640th of the half width, and the pan's full scale 127.
    d.panScreenWidth = 1280.0f;
    d.panCentre = 640.0f;
    d.panUnit = 1.0f / 640.0f;
    d.panScale = 127.0f;

    Bytes block;
    SetBe32(block, 0, kFighterSoundValuesMagic);
    SetBe32(block, 4, kFighterSoundValueBytes);
    block.insert(block.end(), kVoiceCueLetters, kVoiceCueLetters + 4);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&d);
    for (uint32_t at = 0; at < kFighterSoundValueBytes; at += 4) {
        uint32_t v;
        std::memcpy(&v, bytes + at, 4);
        SetBe32(block, block.size(), v);
    }
    const uint32_t blockAt = game.Place(block, 4);
    game.Put32(kFighterSoundBlockWord, blockAt);

    std::string roles;
    const std::vector<FighterSoundSlot> list = FighterSoundSlots();
    for (size_t k = 0; k < list.size(); ++k)
        roles += fmt::format("{}{} {} (bank {})", k ? ", " : "", k, list[k].role, list[k].bank);
    game.Note(fmt::format(
        "image {:08X}: the fighters' sound values (the letters 'FSND', the voice cue files' letters 'VCUE', the "
        "sound table, pitch and pan values; the music's block names it, ApplyFighterSoundValues); every character "
        "shares one table of sixteen sound slots at {:08X}: {}",
        blockAt, slots, roles));
    game.Note(
        "  every character's data file: entry 5 the voice slot's cue file (three voice lines: the kick's shout of "
        "two variants, a hurt, a fall and its breath) and entry 12 the character's own sound pack (its voices, then "
        "the fall and a breath again), registered at its load as the fighter's banks 1 and 2");
}

}  // namespace fixture
