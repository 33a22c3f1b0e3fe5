#include "game/sound/sound_packs.h"

#include <cstring>

#include "game/doors/fight.h"
#include "game/framework/offset_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "game/sound/voice_slots.h"
#include "zuk/log.h"

namespace game::sound {

namespace {

void Swap32(GuestAddress a) { Store32(a, __builtin_bswap32(Load32(a))); }
void Swap16(GuestAddress a) { Store16(a, __builtin_bswap16(Load16(a))); }

// The character data file's entry that holds the voice slot's cue file.
constexpr int32_t kCharacterCueFileEntry = 5;

uint32_t BlockCount(GuestAddress pack) { return Load32(pack + 20); }

// Whether [offset, offset + size) lies inside `bytes`.
bool Inside(uint32_t offset, uint32_t size, uint32_t bytes) { return offset <= bytes && size <= bytes - offset; }

GuestPtr<SoundPackBlock> BlockOf(GuestAddress pack, uint32_t i) {
    return GuestPtr<SoundPackBlock>(pack + kSoundPackBlocksOffset + i * sizeof(SoundPackBlock));
}

bool ValidPack(GuestAddress pack, uint32_t bytes) {
    if (!IsSoundPackWhole(pack, bytes)) return false;
    uint32_t n = BlockCount(pack);
    return n >= 1 && n <= kSoundPackMaxBlocks;
}

// Entry 5 of the fighter's character data file, when the file lies in the fighter's arena and holds it.
bool CharacterCueFile(GuestPtr<fight::FighterRecord> f, framework::OffsetTableEntry& cue) {
    GuestPtr<framework::NamedArena> arena = f->characterArena;
    const int32_t size = f->characterLoad.size;
    if (!arena || size <= 0) return false;
    return framework::LocateOffsetTableEntry(arena->base, static_cast<uint32_t>(size), kCharacterCueFileEntry, cue) ==
               framework::OffsetTableStatus::kOk &&
           cue.size > 0;
}

}  // namespace

bool HasAlternateVoices(int32_t character) { return fight::GetCharacterSoundByte(character) != 0; }

uint32_t IsSoundPackHeader(GuestAddress pack) {
    if (pack == 0) return 0;
    if (std::memcmp(HostPtr(pack), g_soundPackImageData.packMagic, 3) != 0) return 0;
    return Load32(pack + 16) == kSoundPackVersion ? 1u : 0u;
}
GUEST_ROUTINE(IsSoundPackHeader);

uint32_t IsSoundPackWhole(GuestAddress pack, uint32_t bytes) {
    if (pack == 0 || bytes < kSoundPackBlocksOffset || !IsSoundPackHeader(pack)) return 0;
    uint32_t n = BlockCount(pack);
    if (n > kSoundPackMaxBlocks || !Inside(kSoundPackBlocksOffset, n * sizeof(SoundPackBlock), bytes)) return 0;
    for (uint32_t i = 0; i < n; ++i) {
        GuestPtr<SoundPackBlock> b = BlockOf(pack, i);
        if (!Inside(b->headerOffset, b->headerBytes, bytes) || !Inside(b->waveOffset, b->waveBytes, bytes)) return 0;
    }
    return 1;
}
GUEST_ROUTINE(IsSoundPackWhole);

int32_t SoundPackSignature(GuestAddress pack) {
    int32_t sum = 0;
    for (uint32_t i = 0; i < 16; ++i) sum += static_cast<int8_t>(Load8(pack + 16 * i));
    return sum;
}
GUEST_ROUTINE(SoundPackSignature);

int32_t RegisterSoundBlocks(GuestAddress entries, int32_t n, GuestAddress pack, int32_t pool, int32_t first, int32_t,
                            uint32_t bytes) {
    if (n < 1 || n > static_cast<int32_t>(kSoundPackMaxBlocks)) return -1;
    // Departure: every block is held to the pack's bytes before anything is registered (the console trusted them).
    if (entries < pack || entries - pack > bytes) return -1;
    uint32_t tableBytes = bytes - (entries - pack);
    if (static_cast<uint32_t>(n) * sizeof(SoundPackBlock) > tableBytes) return -1;
    for (int32_t i = 0; i < n; ++i) {
        GuestPtr<SoundPackBlock> b(entries + static_cast<uint32_t>(i) * sizeof(SoundPackBlock));
        if (!Inside(b->headerOffset, b->headerBytes, bytes) || !Inside(b->waveOffset, b->waveBytes, bytes)) {
            ZUK_LOG_WARN("io", "Sound pack block {} lies outside the pack's {} bytes: not registered", i, bytes);
            return -1;
        }
        if (b->headerBytes >= kSoundEntriesOffset && pool == 2) {
            // The channel offsets below walk the header's entries: its count is held to its bytes first.
            GuestAddress header = pack + b->headerOffset;
            int32_t held = MaxSoundsInHeader(b->headerBytes);
            if (static_cast<int32_t>(Load32(header + 4)) > held || static_cast<int32_t>(Load32(header + 4)) < 0)
                Store32(header + 4, static_cast<uint32_t>(held));
        }
    }
    int32_t result = -1;
    for (int32_t i = 0; i < n; ++i) {
        GuestPtr<SoundPackBlock> b(entries + static_cast<uint32_t>(i) * sizeof(SoundPackBlock));
        GuestAddress header = pack + b->headerOffset;
        if (pool == 2 && b->headerBytes >= kSoundEntriesOffset) {
            OffsetSoundVoiceChannels(header, 1);
            if (first + i > 0) OffsetSoundLevelChannels(header, 1);
        }
        result =
            RegisterSoundBank(TheSoundManager(), pool, first + i, header, static_cast<int32_t>(b->headerBytes.get()),
                              pack + b->waveOffset, static_cast<int32_t>(b->waveBytes.get()));
    }
    return result;
}
GUEST_ROUTINE(RegisterSoundBlocks);

int32_t ParseVoiceLineData(GuestPtr<VoiceLineRecord> record, GuestAddress fighter, GuestAddress file, uint32_t routine,
                           uint32_t bytes) {
    record->file = file;
    record->endRoutine = routine;
    record->characterId = -1;
    record->state = 0;
    record->fileBytes = 0;
    record->frameCount = 0;
    if (file == 0 || bytes < kVoiceLineHeaderBytes) return 0;
    bool foreign = std::memcmp(HostPtr(file), g_soundPackImageData.foreignVoiceMagic, 3) == 0;
    if (!foreign && std::memcmp(HostPtr(file), "pbl", 3) != 0) return 0;
    // Departure: everything the parse and the mouth-shape reader use is checked before anything is converted
    // (the console converted first and trusted the counts and the offset).
    auto word = [&](uint32_t at) { return foreign ? __builtin_bswap32(Load32(file + at)) : Load32(file + at); };
    if (word(16) != kVoiceLineVersion) return 0;
    uint32_t lines = word(28), dataOffset = word(24);
    if (lines > kVoiceLineMaxLines) return 0;
    uint64_t total = 0;
    for (uint32_t k = 0; k < kVoiceLineMaxLines; ++k) {
        if (static_cast<int32_t>(word(32 + 4 * k)) < 0) return 0;
        total += word(32 + 4 * k);
    }
    if (total > (bytes - kVoiceLineHeaderBytes) / kVoiceLineEntryBytes) return 0;
    if (dataOffset > bytes) return 0;
    if (foreign) {
        std::memcpy(HostPtr(file), "pbl", 4);
        Swap32(file + 4);
        Swap16(file + 10);
        for (uint32_t at : {16u, 20u, 24u, 28u}) Swap32(file + at);
        for (uint32_t at = 32; at <= 60; at += 4) Swap32(file + at);
    }
    record->word0C = 0;
    record->entryTable = file + kVoiceLineHeaderBytes;
    int32_t running = 0;
    for (uint32_t k = 0; k < kVoiceLineMaxLines; ++k) {
        record->firstEntry[k] = running;
        running += static_cast<int32_t>(Load32(file + 32 + 4 * k));
    }
    record->frameTable = file + dataOffset;
    if (foreign)
        for (uint64_t e = 0; e < total; ++e) {
            GuestAddress entry = file + kVoiceLineHeaderBytes + static_cast<uint32_t>(e) * kVoiceLineEntryBytes;
            Swap16(entry);
            Swap16(entry + 2);
        }
    record->fileBytes = bytes;
    record->frameCount = (bytes - dataOffset) / kVoiceLineFrameBytes;
    record->state = static_cast<int32_t>(kVoiceLineStateIdle);
    record->characterId = GuestPtr<fight::FighterRecord>(fighter)->bodyNumber;
    return 1;
}
GUEST_ROUTINE(ParseVoiceLineData);

void ParseFighterVoiceLineData(GuestAddress player, GuestAddress file, int32_t part, uint32_t routine, uint32_t bytes) {
    uint8_t p = Load8(player);
    if (p > 1) return;
    ParseVoiceLineData(VoiceLineRecordOf(p, static_cast<uint32_t>(part) & 1), player, file, routine, bytes);
}
GUEST_ROUTINE_AT(0x82129D78, ParseFighterVoiceLineData);

int32_t RegisterCharacterSounds(GuestAddress fighter, GuestAddress pack, int32_t flag, uint32_t bytes) {
    GuestPtr<fight::FighterRecord> f(fighter);
    if (!ValidPack(pack, bytes)) return -1;
    uint8_t p = static_cast<uint8_t>(f->fighterIndex);
    if (p > 1) return 0;
    int32_t k = flag ? f->bodyNumber.get() : f->secondCharacterNumber.get();
    int32_t r = RegisterSoundBlocks(pack + kSoundPackBlocksOffset, static_cast<int32_t>(BlockCount(pack)), pack, p + 1,
                                    flag, 0, bytes);
    GuestPtr<SoundFrontEndState> state = SoundState();
    state->registeredCharacter[p][flag ? 1 : 0] = r < 0 ? -1 : k;
    if (flag) {
        int32_t ch = f->bodyNumber;
        bool alternate = flow::GetGameState()->word15C == 1 && HasAlternateVoices(ch);
        // A character outside the tables has no level of its own: its channel keeps its level.
        if (k >= 0 && k < 34) {
            float level = alternate ? g_soundPackImageData.altVoiceLevel[k] : g_soundPackImageData.voiceLevel[k];
            state->channelBaseLevels[13 + p] = level;
            SetChannelFloat(13 + p, level);
        }
    }
    return r;
}
GUEST_ROUTINE(RegisterCharacterSounds);

int32_t ClearThenForwardA(GuestAddress fighter, GuestAddress pack, uint32_t bytes) {
    return RegisterCharacterSounds(fighter, pack, 0, bytes);
}
GUEST_ROUTINE_AT(0x8212B838, ClearThenForwardA);

int32_t RegisterModeCharacterSounds(GuestAddress fighter, int32_t kind, GuestAddress pack, uint32_t bytes) {
    if (kind != 2) return -1;
    GuestPtr<fight::FighterRecord> f(fighter);
    if (flow::GetGameState()->restartWord != 0 || f->bodyNumber == 24) return 0;
    uint32_t p = static_cast<uint8_t>(f->fighterIndex) & 1u;
    int32_t r = -1;
    if (ValidPack(pack, bytes)) {
        r = RegisterSoundBlocks(pack + kSoundPackBlocksOffset, 1, pack, static_cast<int32_t>(p) + 1, 3, 0, bytes);
        if (BlockCount(pack) >= 2) {
            GuestPtr<SoundPackBlock> voice(pack + kSoundPackBlocksOffset + sizeof(SoundPackBlock));
            ParseFighterVoiceLineData(fighter, pack + voice->waveOffset, 1, 0, voice->waveBytes);
        }
    }
    GuestPtr<SoundFrontEndState> state = SoundState();
    *PendingLoadWord(p) = 0;
    ForgetResidentPack(pack);
    state->packAddress[p] = pack;
    state->setKey[p] = f->bodyNumber * 256 + 2;
    state->packSignature[p] = pack ? SoundPackSignature(pack) : 0;
    return r > 0 ? 0 : -1;
}
GUEST_ROUTINE_AT(0x8212C048, RegisterModeCharacterSounds);

int32_t RegisterStageSounds(GuestAddress stage, GuestAddress pack, uint32_t bytes) {
    GuestPtr<SoundFrontEndState> state = SoundState();
    state->channelBaseLevels[24] = 0.0f;
    SetChannelFloat(24, 0.0f);
    if (!ValidPack(pack, bytes)) return -1;
    int32_t r = RegisterSoundBlocks(pack + kSoundPackBlocksOffset, static_cast<int32_t>(BlockCount(pack)), pack, 3, 0,
                                    0, bytes);
    state->stageSoundId = r < 0 ? -1 : static_cast<int32_t>(Load32(stage + 4) & 31);
    state->specialSetBReady = 0;
    state->specialSetAReady = 0;
    return r;
}
GUEST_ROUTINE(RegisterStageSounds);

int32_t RegisterSpecialSoundsA(GuestAddress pack, uint32_t bytes) {
    if (!ValidPack(pack, bytes)) return -1;
    int32_t r = RegisterSoundBlocks(pack + kSoundPackBlocksOffset, 1, pack, 3, 0, 0, bytes);
    if (r >= 0) SoundState()->specialSetAReady = 1;
    return r;
}
GUEST_ROUTINE(RegisterSpecialSoundsA);

int32_t RegisterSpecialSoundsB(GuestAddress pack, uint32_t bytes) {
    int32_t r = RegisterSpecialSoundsA(pack, bytes);
    if (r >= 0) {
        SoundState()->specialSetBReady = 1;
        SoundState()->specialSetAReady = 0;
    }
    return r;
}
GUEST_ROUTINE_AT(0x8212D3D0, RegisterSpecialSoundsB);

int32_t RegisterModeSoundSet(GuestAddress pack, uint32_t bytes) {
    if (!ValidPack(pack, bytes)) return -1;
    int32_t pool = 0, index = 5;
    if (flow::GetGameState()->sceneState == flow::kSceneStateSpecialBout) {
        StopChannel31();
        pool = 3;
        index = 0;
    }
    return RegisterSoundBlocks(pack + kSoundPackBlocksOffset, 1, pack, pool, index, 0, bytes);
}
GUEST_ROUTINE_AT(0x8212D4D0, RegisterModeSoundSet);

int32_t RegisterPlayerSoundData(GuestAddress fighter, GuestAddress data, int32_t kind, uint32_t bytes) {
    uint32_t p = static_cast<uint8_t>(Load8(fighter)) & 1u;
    if (kind == 12) {
        GuestPtr<fight::FighterRecord> f(fighter);
        if (f->bodyNumber == 24) {
            VoiceSlotOf(p)->active = 0;
            GuestPtr<SoundManager> m = TheSoundManager();
            int32_t serial = m->serial;
            m->serial = serial + 1;
            return serial;
        }
        // The cue file is entry 5 of the character's data file (the block the character load reads into the
        // fighter's arena), not of `data`, which is the character's sound pack.
        framework::OffsetTableEntry cue;
        if (CharacterCueFile(GuestPtr<fight::FighterRecord>(fighter), cue))
            AttachVoiceCueData(VoiceSlotOf(p), cue.address, cue.size);
        else VoiceSlotOf(p)->active = 0;
        return RegisterCharacterSounds(fighter, data, 1, bytes);
    }
    if (kind == 2) {
        if (!ValidPack(data, bytes)) return -1;
        return RegisterSoundBlocks(data + kSoundPackBlocksOffset, 1, data, 0, 6 + static_cast<int32_t>(p), 0, bytes);
    }
    return -1;
}
GUEST_ROUTINE_AT(0x8212B730, RegisterPlayerSoundData);

}  // namespace game::sound
