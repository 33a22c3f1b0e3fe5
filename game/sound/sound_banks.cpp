#include "game/sound/sound_banks.h"

#include <cmath>
#include <cstring>

#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "standins/xapi/physical_memory.h"

namespace game::sound {

namespace {

constexpr uint32_t kLineCountOffset = 28;
constexpr uint32_t kVariantCountsOffset = 32;
constexpr uint32_t kLineEntryBytes = 84;
constexpr uint32_t kFrameBytes = 14;

int16_t CharacterIdOf(GuestAddress fighter) { return GuestPtr<fight::FighterRecord>(fighter)->bodyNumber; }

}  // namespace

// ---- banks ----------------------------------------------------------------------------------

int32_t RegisterSoundBank(GuestPtr<SoundManager> manager, int32_t pool, int32_t index, GuestAddress header,
                          int32_t headerBytes, GuestAddress wave, int32_t waveBytes) {
    if (headerBytes < 0 || headerBytes > manager->headerStride) return -1;
    if (GetBankClassSlot(manager, pool, index) < 0 || MakeBankId(manager, pool, index) < 0) return -1;
    int32_t n = manager->bankBase[pool] + index;
    if (n < 0 || n >= static_cast<int32_t>(kSoundBankCount)) return -1;
    GuestPtr<platform::SoundEngine> device = manager->device;
    if (!device) return -1;
    // Departure: the console dropped the old bank and registered an empty one when no physical block was
    // to be had; the block is taken first here and, failing that, the old bank stays.
    if (waveBytes < 0) return -1;
    GuestAddress block =
        waveBytes > 0 ? xapi::AllocPhysicalMemory(static_cast<uint32_t>(waveBytes), 0xFFFFFFFF, 2048, 4) : 0;
    if (!block) return -1;
    std::memcpy(HostPtr(block), HostPtr(wave), static_cast<size_t>(waveBytes));

    GuestStackFrame frame(2 * sizeof(platform::SharedBuffer));
    GuestPtr<platform::SharedBuffer> local(frame.Take(sizeof(platform::SharedBuffer)));
    GuestPtr<platform::SharedBuffer> second(frame.Take(sizeof(platform::SharedBuffer)));
    MakeSharedBuffer(local, block, static_cast<uint32_t>(waveBytes), 0);
    if (platform::IsBankSlotLoaded(device, static_cast<uint32_t>(n))) {
        platform::UnloadBankSlot(device, static_cast<uint32_t>(n));
        xapi::FreePhysicalMemory(manager->bankMemory[n]);
        manager->bankMemory[n] = 0;
    }
    CopyArrayHeader(second, local);
    platform::LoadBankIntoSlot(device, static_cast<uint32_t>(n), second);
    if (manager->bankMemory[n] != 0u && manager->bankMemory[n] != block)
        xapi::FreePhysicalMemory(manager->bankMemory[n]);
    manager->bankMemory[n] = block;

    GuestPtr<SoundBankHeader> place = BankHeaderOf(manager, n);
    const int32_t limit = MaxSoundsInHeader(static_cast<uint32_t>(manager->headerStride.get()));
    if (headerBytes == 0) {
        int32_t count = static_cast<int32_t>(platform::GetBankSoundCount(device, static_cast<uint32_t>(n)));
        // Departure: the header place holds at most (stride - 16) / 32 entries (the console wrote on past it).
        if (count > limit) count = limit;
        place->count = count;
        for (int32_t i = 0; i < count; ++i) {
            GuestPtr<SoundEntry> entry = SoundEntryOf(place, i);
            entry->word00 = 0;
            entry->volume = 127;
            entry->word08 = 0;
            entry->word0C = 0;
            entry->levelChannel = 0;
            entry->voiceChannel = 0;
        }
    } else {
        std::memmove(place.Get(), HostPtr(header), static_cast<size_t>(headerBytes));
        // Departure: a count the header's bytes do not hold is cut to what they hold (the console trusted it).
        int32_t held = MaxSoundsInHeader(static_cast<uint32_t>(headerBytes));
        if (headerBytes < static_cast<int32_t>(kSoundEntriesOffset)) place->count = 0;
        else if (place->count > held) place->count = held;
        else if (place->count < 0) place->count = 0;
    }
    int32_t serial = manager->serial;
    manager->serial = serial + 1;
    ReleaseRefCountedA(local);
    return serial;
}
GUEST_ROUTINE(RegisterSoundBank);

namespace {

// Adds `delta` to the channel word at `field` of every entry of the header at
// `header`. The header lies where its pack's block table puts it, on any byte
// (the console's loads did not care): its words are read and written at their
// addresses, not through a record that needs their alignment.
void OffsetSoundEntryWords(GuestAddress header, uint32_t field, int32_t delta) {
    const int32_t count = static_cast<int32_t>(Load32(header + offsetof(SoundBankHeader, count)));
    for (int32_t i = 0; i < count; ++i) {
        const GuestAddress word = SoundEntryOf(GuestPtr<SoundBankHeader>(header), i).Address() + field;
        Store32(word, Load32(word) + static_cast<uint32_t>(delta));
    }
}

}  // namespace

void OffsetSoundVoiceChannels(GuestAddress header, int32_t delta) {
    OffsetSoundEntryWords(header, offsetof(SoundEntry, voiceChannel), delta);
}
GUEST_ROUTINE(OffsetSoundVoiceChannels);

void OffsetSoundLevelChannels(GuestAddress header, int32_t delta) {
    OffsetSoundEntryWords(header, offsetof(SoundEntry, levelChannel), delta);
}
GUEST_ROUTINE(OffsetSoundLevelChannels);

// ---- voice-line records ---------------------------------------------------------------------

int32_t VoiceLineCountOf(GuestPtr<VoiceLineRecord> record) {
    if (record->file == 0u) return 0;
    return static_cast<int32_t>(Load32(record->file + kLineCountOffset));
}

void StartVoiceLine(GuestPtr<VoiceLineRecord> record, GuestAddress fighter, int32_t line, int32_t variant, float rate) {
    if (record->state == 0 || record->file == 0u) return;
    int32_t lines = VoiceLineCountOf(record);
    if (line < 0 || line >= lines || line >= static_cast<int32_t>(kVoiceLineMaxLines)) return;
    int32_t variants =
        static_cast<int32_t>(Load32(record->file + kVariantCountsOffset + 4u * static_cast<uint32_t>(line)));
    if (variant < 0 || variant >= variants) return;
    if (CharacterIdOf(fighter) != record->characterId) return;
    record->position = g_voiceLineImageData.lineStartPosition;
    record->step = input::PadTime()->frameStep * rate;
    record->line = line;
    record->variant = variant;
    record->state = static_cast<int32_t>(kVoiceLineStatePlaying);
}
GUEST_ROUTINE(StartVoiceLine);

void StopVoiceLine(GuestPtr<VoiceLineRecord> record) {
    if (record->state == 0) return;
    record->state = static_cast<int32_t>(kVoiceLineStateIdle);
    record->position = 0.0f;
}
GUEST_ROUTINE(StopVoiceLine);

void StartFighterVoiceLine(GuestAddress fighter, int32_t line, int32_t variant, float rate) {
    uint32_t n = static_cast<uint8_t>(GuestPtr<fight::FighterRecord>(fighter)->fighterIndex) & 1u;
    GuestPtr<VoiceLineRecord> a = VoiceLineRecordOf(n, 0), b = VoiceLineRecordOf(n, 1);
    int32_t m = a->file != 0u ? VoiceLineCountOf(a) : 0;
    if (line < m) {
        StartVoiceLine(a, fighter, line, variant, rate);
        StopVoiceLine(b);
    } else {
        StartVoiceLine(b, fighter, line - m, variant, rate);
        StopVoiceLine(a);
    }
}
GUEST_ROUTINE(StartFighterVoiceLine);

void StopFighterVoiceLines(int32_t fighter) {
    uint32_t n = static_cast<uint32_t>(fighter) & 1u;
    StopVoiceLine(VoiceLineRecordOf(n, 0));
    StopVoiceLine(VoiceLineRecordOf(n, 1));
}
GUEST_ROUTINE(StopFighterVoiceLines);

void ResetBankRecordStates() {
    for (uint32_t i = 0; i < 4; ++i) {
        GuestPtr<VoiceLineRecord> r(kVoiceLineRecordsAddress + i * sizeof(VoiceLineRecord));
        r->state = 0;
        r->characterId = -1;
        r->word48 = 0;
    }
}
GUEST_ROUTINE(ResetBankRecordStates);

// ---- mouth shapes ---------------------------------------------------------------------------

void ReadVoiceLineMouthShape(GuestPtr<VoiceLineRecord> record, GuestAddress fighter, GuestAddress shapeOut,
                             GuestAddress levelOut) {
    if (record->state == 0) return;
    if (record->characterId != CharacterIdOf(fighter) ||
        record->state != static_cast<int32_t>(kVoiceLineStatePlaying)) {
        Store32(shapeOut, 0);
        StoreFloat(levelOut, 0.0f);
        return;
    }
    int32_t i = ConvertToS32Saturating(record->position);
    uint32_t line = static_cast<uint32_t>(record->line.get());
    int32_t entryNumber = (line < kVoiceLineMaxLines ? record->firstEntry[line].get() : 0) + record->variant;
    GuestAddress entry = record->entryTable + kLineEntryBytes * static_cast<uint32_t>(entryNumber);
    int32_t frameNumber = static_cast<int16_t>(Load16(entry)) + i;
    int16_t frameCount = static_cast<int16_t>(Load16(entry + 2));
    // Departure: a frame outside the data the parse checked reads as a closed mouth (the console read it unchecked).
    if (record->fileBytes != 0u && (frameNumber < 0 || static_cast<uint32_t>(frameNumber) >= record->frameCount)) {
        Store32(shapeOut, 0);
        StoreFloat(levelOut, 0.0f);
    } else {
        GuestAddress frame = record->frameTable + kFrameBytes * static_cast<uint32_t>(frameNumber);
        int32_t code = static_cast<int8_t>(Load8(frame));
        uint32_t raw = static_cast<uint32_t>(Load8(frame + 2)) | (static_cast<uint32_t>(Load8(frame + 3)) << 8);
        float level = static_cast<float>(raw) * g_voiceLineImageData.byteLevelScale;
        level = level < 0.0f ? 0.0f : level > 1.0f ? 1.0f : level;
        Store32(shapeOut, static_cast<uint32_t>(code % 5));
        StoreFloat(levelOut, level);
    }
    float position = record->position + record->step;
    record->position = position;
    if (!(position < static_cast<float>(frameCount))) {
        record->state = static_cast<int32_t>(kVoiceLineStateIdle);
        record->position = 0.0f;
        if (uint32_t routine = record->endRoutine) CallGuest<void>(routine, fighter);
    }
}
GUEST_ROUTINE(ReadVoiceLineMouthShape);

void ReadFighterMouthShape(GuestAddress fighter, GuestAddress shapeOut, GuestAddress levelOut) {
    uint32_t n = static_cast<uint8_t>(GuestPtr<fight::FighterRecord>(fighter)->fighterIndex) & 1u;
    GuestPtr<VoiceLineRecord> a = VoiceLineRecordOf(n, 0), b = VoiceLineRecordOf(n, 1);
    if (a->state == static_cast<int32_t>(kVoiceLineStatePlaying))
        return ReadVoiceLineMouthShape(a, fighter, shapeOut, levelOut);
    if (b->state == static_cast<int32_t>(kVoiceLineStatePlaying))
        return ReadVoiceLineMouthShape(b, fighter, shapeOut, levelOut);
    Store32(shapeOut, 0);
    StoreFloat(levelOut, 0.0f);
}
GUEST_ROUTINE(ReadFighterMouthShape);

}  // namespace game::sound
