#include "game/sound/voice_slots.h"

#include <cstring>

#include "game/doors/effects.h"
#include "game/framework/random.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_packs.h"
#include "game/doors/text.h"
#include "zuk/log.h"

namespace game::sound {

namespace {

void Swap32(GuestAddress a) { Store32(a, __builtin_bswap32(Load32(a))); }
void Swap16(GuestAddress a) { Store16(a, __builtin_bswap16(Load16(a))); }

void ClearEntries(GuestPtr<VoiceSlot> slot) {
    for (uint32_t i = 0; i < kVoiceSlotEntries; ++i) {
        slot->entries[i].frames = -1;
        slot->entries[i].soundId = 0;
        slot->entries[i].parameter = 0;
        slot->entries[i].owner = 0;
    }
}

uint32_t LineCount(GuestPtr<VoiceSlot> slot) { return Load32(slot->file + 28); }
uint32_t CueCount(GuestPtr<VoiceSlot> slot) { return Load32(slot->file + 20); }

// The fighter's voice-line text list, 0 when there is none.
GuestAddress VoiceTextList(GuestAddress fighter) {
    GuestAddress lists = g_voiceSlotImageData.voiceTextLists;
    int32_t ch = GuestPtr<fight::FighterRecord>(fighter)->bodyNumber;
    if (!lists || ch < 0 || static_cast<uint32_t>(ch) >= kVoiceTextCharacters) return 0;
    uint32_t row = static_cast<uint32_t>(ch);
    if (flow::GetGameState()->word15C == 1 && HasAlternateVoices(ch)) row += kVoiceTextCharacters;
    return Load32(lists + 4 * row);
}

}  // namespace

void ResetVoiceSlot(GuestAddress fighter, int32_t) { ResetVoiceSlotByIndex(Load8(fighter)); }
GUEST_ROUTINE_AT(0x8212AAA0, ResetVoiceSlot);

void ResetVoiceSlotByIndex(int32_t player) {
    GuestPtr<VoiceSlot> slot = VoiceSlotOf(static_cast<uint32_t>(player));
    if (slot->active != 0) ClearEntries(slot);
}
GUEST_ROUTINE(ResetVoiceSlotByIndex);

int32_t AttachVoiceCueData(GuestPtr<VoiceSlot> slot, GuestAddress file, uint32_t bytes) {
    slot->active = 0;
    if (file == 0) return -1;
    slot->file = file;
    // Departure: the file is tested before anything is converted (the console converted first, so a second
    // attach, or a refused file, was left half converted), and every count is held to its bytes.
    if (bytes < kVoiceCueHeaderBytes) return -1;
    if (std::memcmp(HostPtr(file), g_voiceSlotImageData.cueMagic, 4) != 0) return -1;
    uint32_t version = Load32(file + 16);
    bool converted = version == kVoiceCueVersion;
    if (!converted && __builtin_bswap32(version) != kVoiceCueVersion) return -2;
    auto word = [&](uint32_t at) { return converted ? Load32(file + at) : __builtin_bswap32(Load32(file + at)); };
    uint32_t cues = word(20), cueOffset = word(24), lines = word(28);
    if (lines > (bytes - kVoiceCueHeaderBytes) / kVoiceCueLineBytes) return -1;
    if (cueOffset > bytes || cues > (bytes - cueOffset) / kCueTableEntryBytes) return -1;
    // The cue table lies after the header and the lines: a table over them
    // would be converted twice, turning the counts just checked into others
    // (a line count of millions, whose counters are then reset far past the
    // file).
    const uint32_t linesEnd = kVoiceCueHeaderBytes + lines * kVoiceCueLineBytes;
    if (cues != 0 && cueOffset < linesEnd) {
        ZUK_LOG_WARN("io", "Voice cue file at {:08X}: its cue table (+{}) lies over its header and lines (to +{})",
                     file, cueOffset, linesEnd);
        return -1;
    }
    if (!converted) {
        Swap32(file + 4);
        Swap16(file + 10);
        for (uint32_t at : {16u, 20u, 24u, 28u}) Swap32(file + at);
        for (uint32_t i = 0; i < lines; ++i)
            for (uint32_t f = 0; f < 4; ++f) Swap16(file + kVoiceCueHeaderBytes + i * kVoiceCueLineBytes + 2 * f);
        for (uint32_t i = 0; i < cues; ++i) {
            GuestAddress entry = file + cueOffset + i * kCueTableEntryBytes;
            Swap32(entry);
            for (uint32_t c = 0; c < kCuesPerTableEntry * 4; ++c) Swap16(entry + 4 + 2 * c);
        }
    }
    // Departure: a line whose variants name cue entries the file does not hold is cut to those it holds.
    for (uint32_t i = 0; i < lines; ++i) {
        GuestAddress line = file + kVoiceCueHeaderBytes + i * kVoiceCueLineBytes;
        int32_t first = static_cast<int16_t>(Load16(line));
        int32_t count = static_cast<int16_t>(Load16(line + 4));
        if (first < 0 || static_cast<uint32_t>(first) >= cues) count = 0;
        else if (count < 0) count = 0;
        else if (static_cast<uint32_t>(first + count) > cues) count = static_cast<int32_t>(cues) - first;
        Store16(line + 4, static_cast<uint16_t>(count));
    }
    slot->lineTable = file + kVoiceCueHeaderBytes;
    slot->active = 1;
    slot->cueTable = file + cueOffset;
    ClearEntries(slot);
    return 0;
}
GUEST_ROUTINE(AttachVoiceCueData);

int32_t AddVoiceSlotEntry(GuestPtr<VoiceSlot> slot, GuestAddress owner, GuestAddress cue) {
    if (slot->active == 0) return -1;
    for (uint32_t i = 0; i < kVoiceSlotEntries; ++i) {
        VoiceCueEntry& e = slot->entries[i];
        if (e.frames != -1) continue;
        e.owner = owner;
        e.soundId = static_cast<int16_t>(Load16(cue + 2));
        e.parameter = static_cast<int16_t>(Load16(cue + 4));
        float frames = static_cast<float>(static_cast<int16_t>(Load16(cue))) / input::PadTime()->frameStep;
        e.frames = static_cast<int16_t>(ConvertToS32Saturating(frames) & 0xFFFF);
        return 0;
    }
    return -1;
}
GUEST_ROUTINE(AddVoiceSlotEntry);

int32_t QueueVoiceLine(GuestPtr<VoiceSlot> slot, GuestAddress owner, int32_t line, int32_t selection, int32_t trim) {
    if (slot->active == 0 || line < 0 || static_cast<uint32_t>(line) >= LineCount(slot)) return -1;
    GuestAddress entry = slot->lineTable + static_cast<uint32_t>(line) * kVoiceCueLineBytes;
    int32_t count = static_cast<int16_t>(Load16(entry + 4));
    if (count <= 0) return -1;
    int32_t v;
    if (selection == -2) {
        v = static_cast<int32_t>(framework::RandomNextA() % static_cast<uint32_t>(count));
    } else if (selection == -1) {
        v = static_cast<int16_t>(Load16(entry + 2));
        // Departure: a counter outside the variants starts over (the console used it as it stood).
        if (v < 0 || v >= count) v = 0;
        Store16(entry + 2, static_cast<uint16_t>((v + 1) % count));
    } else {
        v = selection;
    }
    // Departure: a variant outside the line is refused (the console read whatever cue entry it named).
    if (v < 0 || v >= count) return -1;
    uint32_t cueIndex = static_cast<uint32_t>(static_cast<int16_t>(Load16(entry)) + v);
    if (cueIndex >= CueCount(slot)) return -1;
    GuestAddress cues = slot->cueTable + cueIndex * kCueTableEntryBytes + 4;
    int32_t lead = 0;
    if (trim && static_cast<int16_t>(Load16(cues)) != -1) {
        for (uint32_t i = 0; i < kCuesPerTableEntry; ++i) {
            GuestAddress cue = cues + 8 * i;
            int16_t time = static_cast<int16_t>(Load16(cue));
            if (time == -1) break;
            if ((Load16(cue + 2) & 0x4000) == 0) {
                lead = time;
                break;
            }
        }
    }
    GuestStackFrame frame(8);
    GuestAddress copy = frame.Take(8);
    for (uint32_t i = 0; i < kCuesPerTableEntry; ++i) {
        GuestAddress cue = cues + 8 * i;
        int32_t time = static_cast<int16_t>(Load16(cue));
        if (time == -1) break;
        time -= lead;
        if (time < 0) time = 0;
        std::memcpy(HostPtr(copy), HostPtr(cue), 8);
        Store16(copy, static_cast<uint16_t>(time));
        AddVoiceSlotEntry(slot, owner, copy);
    }
    return v;
}
GUEST_ROUTINE(QueueVoiceLine);

void ResetVoiceLineCounters(GuestPtr<VoiceSlot> slot) {
    if (slot->active == 0) return;
    for (uint32_t i = 0; i < LineCount(slot); ++i) Store16(slot->lineTable + i * kVoiceCueLineBytes + 2, 0);
}
GUEST_ROUTINE(ResetVoiceLineCounters);

void ResetPlayerVoiceLineCounters(GuestAddress fighter) { ResetVoiceLineCounters(VoiceSlotOf(Load8(fighter))); }
GUEST_ROUTINE(ResetPlayerVoiceLineCounters);

void PlayFighterVoiceLine(GuestAddress fighter, int32_t line, int32_t selection) {
    int32_t v = QueueVoiceLine(VoiceSlotOf(Load8(fighter)), fighter, line, selection, 0);
    if (v < 0) return;
    int32_t text = FindVoiceLineText(fighter, line, v);
    const VoiceSlotImageData& d = g_voiceSlotImageData;
    int32_t word = d.subtitleTimingWord ? static_cast<int32_t>(Load32(d.subtitleTimingWord)) : 0;
    int32_t time = word - (d.subtitleTimeByte ? static_cast<int32_t>(Load8(d.subtitleTimeByte)) : 0);
    if (flow::GetGameState()->sceneState == flow::kSceneStateFighterEntrance) time /= 2;
    // The voice caption (also called ShowVoiceSubtitle): nothing for a text index below 1.
    CallRegistered<&effects::ShowFighterCaption>(GuestPtr<fight::FighterRecord>(fighter), text, time, int32_t{-1},
                                                 int32_t{-1});
}
GUEST_ROUTINE(PlayFighterVoiceLine);

int32_t FindVoiceLineText(GuestAddress fighter, int32_t code, int32_t variant) {
    GuestAddress list = VoiceTextList(fighter);
    if (!list) return 0;
    for (uint32_t i = 0; i < kVoiceTextListLimit; ++i) {
        GuestAddress e = list + 4 * i;
        uint8_t line = Load8(e);
        if (line == kVoiceTextListEnd) break;
        if (line == static_cast<uint8_t>(code) && Load8(e + 1) == static_cast<uint8_t>(variant + 1))
            return static_cast<int16_t>(Load16(e + 2)) + 1;
    }
    return 0;
}
GUEST_ROUTINE(FindVoiceLineText);

GuestAddress GetVoiceLineText(GuestAddress fighter, int32_t entry) {
    GuestAddress list = VoiceTextList(fighter);
    // Departure: an entry past the list's end names no text (the console read past the list).
    if (!list || entry < 0 || static_cast<uint32_t>(entry) >= kVoiceTextListLimit) return 0;
    for (uint32_t i = 0; i <= static_cast<uint32_t>(entry); ++i)
        if (Load8(list + 4 * i) == kVoiceTextListEnd) return 0;
    int32_t index = static_cast<int16_t>(Load16(list + 4 * static_cast<uint32_t>(entry) + 2));
    return text::GetTextKind13(fighter, static_cast<uint32_t>(index + 1), flow::GetGameState()->textLanguage);
}
GUEST_ROUTINE(GetVoiceLineText);

}  // namespace game::sound
