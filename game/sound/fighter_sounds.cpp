#include "game/sound/fighter_sounds.h"

#include <algorithm>
#include <cmath>

#include "game/doors/effects.h"
#include "game/records/deferred_events.h"
#include "game/doors/fight.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/offset_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/view_records.h"
#include "game/sound/sound_banks.h"
#include "game/sound/sound_dispatch.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "game/sound/voice_slots.h"

namespace game::sound {

using framework::Float4;

namespace {

constexpr uint32_t kSlotBytes = 50;

bool Muted() { return flow::GetGameState()->restartWord != 0; }

// Slot k of the character's sound table, or 0 without a table.
GuestAddress SlotOf(int32_t character, int32_t k) {
    const FighterSoundImageData& d = g_fighterSoundImageData;
    if (!d.soundTable || character < 0 || character > 33) return 0;
    GuestAddress table = Load32(d.soundTable + 4u * static_cast<uint32_t>(character));
    return table ? table + kSlotBytes * static_cast<uint32_t>(k) : 0;
}

// Requests (pool, bank, sound) with the fighter's pan and the pitch, and the matching voice line.
int32_t RequestFighterSound(GuestAddress fighter, int32_t pool, int32_t bank, int32_t sound, float pitch) {
    GuestStackFrame frame(sizeof(SoundEffectRequest) + sizeof(VoiceLineAttachment));
    GuestPtr<SoundEffectRequest> r(frame.Take(sizeof(SoundEffectRequest)));
    GuestPtr<VoiceLineAttachment> a(frame.Take(sizeof(VoiceLineAttachment)));
    a->fighter = fighter;
    a->line = bank - 1;
    a->variant = sound;
    a->rate = pitch;
    r->pool = pool;
    r->index = bank;
    r->sound = sound;
    r->delay = 0;
    r->volume = 1.0f;
    r->frequencyRatio = pitch;
    r->parameterA = GetFighterScreenPan(fighter);
    r->parameterB = 0;
    r->attachment = a;
    return PlaySoundRequest(TheSoundManager(), r, nullptr);
}

}  // namespace

int16_t ScreenPanOfPoint(GuestPtr<Float4> point) {
    GuestStackFrame frame(sizeof(Float4));
    GuestPtr<Float4> screen(frame.Take(sizeof(Float4)));
    const FighterSoundImageData& d = g_fighterSoundImageData;
    float x = d.panCentre;
    // Departure: a point that cannot be projected, or no view to project it in, pans to the centre (the console
    // read an unwritten position).
    if (render::CurrentViewRecord() && render::ProjectWorldPointToScreen(screen, point) == 0) x = screen->x;
    x = x < 0.0f ? 0.0f : x > d.panScreenWidth ? d.panScreenWidth : x;
    return static_cast<int16_t>(ConvertToS32Saturating(d.panScale * ((x - d.panCentre) * d.panUnit)) & 0xFFFF);
}
GUEST_ROUTINE(ScreenPanOfPoint);

int16_t GetFighterScreenPan(GuestAddress fighter) {
    GuestStackFrame frame(sizeof(Float4));
    GuestPtr<Float4> point(frame.Take(sizeof(Float4)));
    effects::GetFighterPointPosition(GuestPtr<fight::FighterRecord>(fighter), 43, point);
    return ScreenPanOfPoint(point);
}
GUEST_ROUTINE(GetFighterScreenPan);

int32_t GetBankSoundCount(int32_t pool, int32_t bank) {
    GuestPtr<SoundManager> m = TheSoundManager();
    // Departure: a pair outside the pools has no header: no sounds (the console read whatever lay there).
    if (MakeBankId(m, pool, bank) < 0) return 0;
    return BankHeaderOf(m, GetGlobalBankNumber(m, pool, bank))->count;
}
GUEST_ROUTINE(GetBankSoundCount);

int32_t PlayFighterSound(GuestAddress fighter, int32_t id, int32_t selection, int32_t extra) {
    GuestPtr<fight::FighterRecord> f(fighter);
    int32_t ch = f->bodyNumber;
    if (ch == 24) return 0;
    int8_t index = f->fighterIndex;
    if (index != 0 && index != 1) return -1;
    uint32_t n = static_cast<uint32_t>(index);
    if (selection < 0 || selection > 191) return 1;
    const FighterSoundImageData& d = g_fighterSoundImageData;
    if (id & 0x4000) {
        if (Muted()) fight::SetFighterAuxMode(f, 1, 1);
        else if (id == 0x4000) fight::SetFighterAuxMode(f, selection, 1);
        else if (id == 0x4001) fight::SetFighterAuxPattern(f, selection);
        else if (id == 0x4002)
            fight::SetFighterAuxScale(
                f, std::clamp(static_cast<float>(selection) * g_voiceLineImageData.byteLevelScale, 0.0f, 1.0f));
        return 0;
    }
    if (Muted()) return 0;
    GuestPtr<flow::GameState> game = flow::GetGameState();
    if (game->gameMode == flow::kGameModeViewer) return PlayFighterSoundMode15(fighter, id, selection, extra);
    GuestPtr<SoundFrontEndState> state = SoundState();
    if (id < 0x100B) {
        if (state->registeredCharacter[n][1] != ch) {
            if (state->missingSoundCue) PlaySoundEffect(8, 0.0f);
            return -1;
        }
    } else {
        int32_t key = (id - 0x200B) | (ch * 256);
        GuestAddress pack = state->packAddress[n];
        if (state->setKey[n] != key || !pack || SoundPackSignature(pack) != state->packSignature[n]) return -1;
    }
    GuestPtr<RecordedSoundChoices> replay = RecordedSounds();
    if (game->sceneState == flow::kSceneStateReplay) {
        int32_t b = replay->selector[n], s = replay->variant[n];
        float r = replay->level[n];
        if (b < 0 || s < 0 || s >= GetBankSoundCount(static_cast<int32_t>(n) + 1, b)) return -1;
        int32_t result = RequestFighterSound(fighter, static_cast<int32_t>(n) + 1, b, s, r);
        if (result == 0) effects::AddPoolEmissions(static_cast<int32_t>(n));
        return result;
    }
    if (d.overrideShort && static_cast<int16_t>(Load16(d.overrideShort)) == 1 &&
        (game->sceneState == flow::kSceneStateFight || game->sceneState == flow::kSceneStateRoundResult)) {
        int32_t override = f->soundOverride;
        if (override == 1 || override == 2) {
            id = 0x100A;
            selection = 0;
        } else if (override == 3) {
            if (f->soundOverrideLevel < d.overrideLevelLimit) return 0;
            id = 0x100A;
            selection = 0;
        }
    }
    if (id == 2 || id == 3 || id == 5) {
        GuestStackFrame frame(8);
        GuestAddress shape = frame.Take(4), level = frame.Take(4);
        ReadFighterMouthShape(fighter, shape, level);
        if (LoadFloat(level) > d.mouthOpenThreshold)
            return PlayFighterSound(fighter, 15, static_cast<int32_t>(Load32(shape)), extra);
    }
    int32_t k = id & 0xFFF;
    if (k >= 16) return -1;
    GuestAddress slot = SlotOf(ch, k);
    if (!slot) return -1;
    float pitch = 1.0f + f->soundPitch * d.rateScale;
    if (pitch > d.rateLimit) pitch = d.rateLimit;
    int32_t bank = Load8(slot + 49), offset = 0;
    uint8_t count = Load8(slot + 48);
    if (bank == 32) {
        bank = 2;
        if (game->word15C == 1 && HasAlternateVoices(ch)) {
            bank = 1;
            offset = count;
        }
    }
    int32_t sound;
    if (selection % 48 >= count) return -1;
    if (selection < 48) {
        // Departure: an offset past the slot's 48 numbers reads nothing (the console read the next slot).
        if (id >= 0x100B) sound = selection;
        else if (offset + selection >= 48) return -1;
        else sound = static_cast<int8_t>(Load8(slot + static_cast<uint32_t>(offset + selection)));
    } else {
        sound = -1;
        if (d.remapTable) {
            GuestAddress list = Load32(d.remapTable + 4u * static_cast<uint32_t>(ch));
            // The list ends at a first byte of 0; it is walked at most 256 triples.
            for (uint32_t t = 0; list && t < 256 && Load8(list + 3 * t) != 0; ++t)
                if (Load8(list + 3 * t) == selection && Load8(list + 3 * t + 1) == k) {
                    uint8_t at = Load8(list + 3 * t + 2);
                    sound = at < 48 ? static_cast<int8_t>(Load8(slot + at)) : -1;
                }
        }
        if (sound < 0) return -1;
    }
    if (sound < 0 || sound >= GetBankSoundCount(static_cast<int32_t>(n) + 1, bank)) return -1;
    if (id >= 0x100B && *PendingLoadWord(n) != 0u) return -1;
    int32_t result = RequestFighterSound(fighter, static_cast<int32_t>(n) + 1, bank, sound, pitch);
    if (result == 0) {
        if (bank == 3) state->voiceCountdown[n] = 30;
        effects::AddPoolEmissions(static_cast<int32_t>(n));
    }
    if (game->eventStreamMode == 1) {
        replay->selector[n] = bank;
        replay->variant[n] = sound;
        replay->level[n] = pitch;
        fight::RecordSoundStateEvent(f);
    }
    if (id == 0x100A && d.stageFlagWords) Store32(d.stageFlagWords + 4 * n, 1);
    return result;
}
GUEST_ROUTINE_AT(0x8212DD18, PlayFighterSound);

int32_t PlayFighterSoundMode15(GuestAddress fighter, int32_t id, int32_t selection, int32_t) {
    GuestPtr<fight::FighterRecord> f(fighter);
    uint32_t n = static_cast<uint32_t>(f->fighterIndex) & 1u;
    int32_t ch = f->bodyNumber;
    if ((id >= 2 && id <= 5) || id == 0x100A) fight::SetFighterAuxMode(fighter, 5, 1);
    int32_t k = id & 0xFFF;
    if (k >= 16) return -1;
    GuestAddress slot = SlotOf(ch, k);
    if (!slot) return -1;
    int32_t bank = Load8(slot + 49), offset = 0;
    uint8_t count = Load8(slot + 48);
    if (bank == 32) {
        bank = 2;
        if (flow::GetGameState()->word15C == 1 && HasAlternateVoices(ch)) {
            bank = 1;
            offset = count;
        }
    }
    if (GuestAddress data = f->characterSoundData) {
        // The character data's size is not known here: the entry is taken as its table gives it.
        GuestAddress file = framework::GetOffsetTableEntry(data, 4);
        ParseFighterVoiceLineData(fighter, file, 0, GUEST_ADDRESS_OF(StartFighterAuxForKind),
                                  framework::GetOffsetTableEntrySize(data, 4));
    }
    int32_t pool = static_cast<int32_t>(n) + 1, sound;
    if (selection % 48 >= count) return -1;
    if (id >= 0x100B) {
        int32_t set = id - 0x200B;
        if (selection >= 48 || set < 0 || set > 2) return -1;
        GuestPtr<SoundLoadState> loads = SoundLoads();
        for (uint32_t i = 0; i < 3; ++i)
            if (loads->residentVoiceFiles[i] == 0u) return -1;
        static constexpr int32_t kSets[3][2] = {{-1, 3}, {0, 8}, {0, 9}};
        pool = kSets[set][0] < 0 ? static_cast<int32_t>(n) + 1 : kSets[set][0];
        bank = kSets[set][1];
        ParseFighterVoiceLineData(fighter, loads->residentVoiceFiles[set], 1, GUEST_ADDRESS_OF(StartFighterAuxForKind),
                                  loads->residentVoiceBytes[set]);
        sound = selection;
    } else if (selection < 48) {
        if (offset + selection >= 48) return -1;
        sound = static_cast<int8_t>(Load8(slot + static_cast<uint32_t>(offset + selection)));
    } else {
        return -1;
    }
    if (sound < 0 || sound >= GetBankSoundCount(pool, bank)) return -1;
    StopSoundChannel(5);
    StopSoundChannel(6);
    int32_t result = RequestFighterSound(fighter, pool, bank, sound, 1.0f);
    if (result == 0) effects::AddPoolEmissions(static_cast<int32_t>(n));
    return result;
}
GUEST_ROUTINE_AT(0x8212CF78, PlayFighterSoundMode15);

void StartFighterAuxForKind(GuestAddress fighter) {
    const FighterSoundImageData& d = g_fighterSoundImageData;
    GuestPtr<fight::FighterRecord> f(fighter);
    int32_t ch = f->bodyNumber;
    if (!d.auxTable || ch < 0 || ch > 33) return;
    GuestAddress row = d.auxTable + 4u * static_cast<uint32_t>(ch);
    fight::SetFighterAuxMode(f, static_cast<int16_t>(Load16(row)), 1);
    fight::SetFighterAuxScale(f, static_cast<float>(static_cast<int16_t>(Load16(row + 2))) * d.auxStepScale);
}
GUEST_ROUTINE(StartFighterAuxForKind);

int32_t QueueFighterVoice(GuestAddress fighter, int32_t voice, int32_t variant, int32_t) {
    return QueueVoiceLine(VoiceSlotOf(Load8(fighter)), fighter, voice, variant, 1);
}
GUEST_ROUTINE(QueueFighterVoice);

void RunVoiceSlot(GuestPtr<VoiceSlot> slot) {
    // The game's hold word: the pause word of the game state's pause fields.
    if (slot->active == 0 || framework::GameHoldWord() != 0) return;
    for (uint32_t i = 0; i < kVoiceSlotEntries; ++i) {
        VoiceCueEntry& e = slot->entries[i];
        int16_t frames = e.frames;
        if (frames == -1) continue;
        e.frames = static_cast<int16_t>(frames - 1);
        if (frames != 0) continue;
        GuestAddress owner = e.owner;
        int32_t id = e.soundId, value = e.parameter;
        PlayFighterSound(owner, id, value, 7);
        if (flow::GetGameState()->eventStreamMode == 1 && owner) {
            GuestStackFrame frame(12);
            GuestAddress words = frame.Take(12);
            Store32(words, 2001);
            Store32(words + 4, static_cast<uint32_t>(id));
            Store32(words + 8, static_cast<uint32_t>(value));
            effects::RecordCommandEvent(effects::GetDeferredEventStream(), GuestPtr<fight::FighterRecord>(owner), 3,
                                        words);
        }
        e.frames = -1;
    }
}
GUEST_ROUTINE(RunVoiceSlot);

void CancelFighterVoice(GuestAddress fighter, int32_t) {
    // The cues still waiting in the player's slot are dropped; one already played stays played.
    GuestPtr<VoiceSlot> slot = VoiceSlotOf(Load8(fighter));
    if (slot->active == 0) return;
    for (uint32_t i = 0; i < kVoiceSlotEntries; ++i)
        if (slot->entries[i].frames != -1) slot->entries[i].frames = -1;
}
GUEST_ROUTINE(CancelFighterVoice);

}  // namespace game::sound
