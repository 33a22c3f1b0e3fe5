#include "game/sound/stage_ambience.h"

#include <cmath>
#include <cstring>

#include "game/doors/effects.h"
#include "game/doors/fight.h"
#include "game/records/ground_contacts.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/music.h"
#include "game/sound/sound_dispatch.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "game/doors/text.h"

namespace game::sound {

using framework::Float4;

namespace {

bool Silent() { return flow::GetGameState()->restartWord != 0 || text::GetCurrentHudObjectState() != 0; }

GuestPtr<VoiceRef> AmbienceRef(uint32_t i) {
    return GuestPtr<VoiceRef>(kSoundFrontEndStateAddress + offsetof(SoundFrontEndState, stageAmbienceRefs) +
                              i * sizeof(VoiceRef));
}
GuestPtr<VoiceRef> PlayerRef(uint32_t p) {
    return GuestPtr<VoiceRef>(kSoundFrontEndStateAddress + offsetof(SoundFrontEndState, playerVoiceRefs) +
                              (p & 1) * sizeof(VoiceRef));
}

// The (index, sound) entry `entry` of the current stage kind's table; false without a table.
bool StageEntry(int32_t entry, int32_t& index, int32_t& sound) {
    GuestAddress tables = g_stageSoundImageData.stageKindTables;
    if (!tables) return false;
    uint32_t kind = static_cast<uint32_t>(flow::CurrentStage()->stageKind.get()) & 31;
    GuestAddress table = Load32(tables + 4 * kind);
    if (!table) return false;
    GuestAddress at = table + 4u * static_cast<uint32_t>(entry & 255);
    index = static_cast<int8_t>(Load8(at + 1));
    sound = static_cast<int8_t>(Load8(at + 2));
    return true;
}

int32_t Request(int32_t pool, int32_t index, int32_t sound, float volume, int16_t a, int16_t b, uint32_t delay,
                GuestPtr<VoiceRef> ref) {
    GuestStackFrame frame(sizeof(SoundEffectRequest));
    GuestPtr<SoundEffectRequest> r(frame.Take(sizeof(SoundEffectRequest)));
    r->pool = pool;
    r->index = index;
    r->sound = sound;
    r->delay = delay;
    r->volume = volume;
    r->frequencyRatio = 1.0f;
    r->parameterA = a;
    r->parameterB = b;
    r->attachment = nullptr;
    return PlaySoundRequest(TheSoundManager(), r, ref);
}

// Entry (row, column) of a 16-bit code table of `rows` x `columns`; -1 outside it or without a table.
int32_t CodeEntry(GuestAddress table, uint32_t rows, uint32_t columns, int32_t row, int32_t column) {
    if (!table || row < 0 || column < 0 || static_cast<uint32_t>(row) >= rows ||
        static_cast<uint32_t>(column) >= columns)
        return -1;
    return static_cast<int16_t>(
        Load16(table + 2u * (static_cast<uint32_t>(row) * columns + static_cast<uint32_t>(column))));
}

struct MotionWords {
    int32_t category = 0, variant = 0, a = 0, b = 0;
};

// The words of the record's current motion; false when it has none (or their places are not known).
bool CurrentMotionWords(GuestPtr<fight::FighterRecord> o, MotionWords& m) {
    const StageSoundImageData& d = g_stageSoundImageData;
    GuestAddress motion = o->action.Address();
    if (!motion || d.motionCategoryAt < 0 || d.motionVariantAt < 0 || d.motionFieldAAt < 0) return false;
    auto word = [&](int32_t at) {
        return static_cast<int32_t>(static_cast<int16_t>(Load16(motion + static_cast<uint32_t>(at))));
    };
    m.category = word(d.motionCategoryAt);
    m.variant = word(d.motionVariantAt);
    m.a = word(d.motionFieldAAt);
    m.b = word(d.motionFieldAAt + 2);
    return true;
}

GuestPtr<fight::FighterRecord> OwnerOf(GuestPtr<fight::FighterRecord> o) {
    return o->soundOwner ? GuestPtr<fight::FighterRecord>(o->soundOwner) : o;
}

struct SoundChoice {
    int32_t pool = 0, index = 0, sound = 0;
    int16_t parameterB = 0;
};

// Entry s of character k's sound parameter table for player q; false without a table.
bool ChooseSound(int32_t k, int32_t s, uint32_t q, SoundChoice& c) {
    GuestAddress tables = g_stageSoundImageData.parameterTables;
    if (!tables || k < 0 || k > 32) return false;
    GuestAddress table = Load32(tables + 4u * static_cast<uint32_t>(k));
    if (!table) return false;
    GuestAddress entry = table + 4u * static_cast<uint32_t>(s);
    int32_t b0 = static_cast<int8_t>(Load8(entry));
    c.index = static_cast<int8_t>(Load8(entry + 1));
    c.sound = static_cast<int8_t>(Load8(entry + 2));
    c.pool = b0 == 1 ? static_cast<int32_t>(q) + 1 : b0;
    c.parameterB = 0;
    if (GuestAddress pb = g_stageSoundImageData.parameterB)
        if (b0 >= 0 && b0 < 4 && c.index >= 0 && c.index < 4)
            c.parameterB = static_cast<int16_t>(
                Load16(pb + 2u * (q * 16 + static_cast<uint32_t>(b0) * 4 + static_cast<uint32_t>(c.index))));
    return true;
}

}  // namespace

int32_t PlayStageTableSound(int32_t code, int32_t) {
    int32_t index = 0, sound = 0;
    // A stage kind without a table plays nothing.
    if (!StageEntry(code, index, sound)) return -1;
    float volume = code == 0x3010 ? g_stageSoundImageData.code3010Volume : 1.0f;
    return Request(3, index, sound, volume, 0, 0, 0, nullptr);
}
GUEST_ROUTINE(PlayStageTableSound);

int32_t PlayModeSetSound(int32_t sound, int32_t, int32_t player, int32_t flag) {
    bool scene13 = flow::GetGameState()->sceneState == flow::kSceneStateSpecialBout;
    GuestPtr<VoiceRef> ref = flag ? PlayerRef(static_cast<uint32_t>(player)) : GuestPtr<VoiceRef>();
    return PlaySoundRequestAlt(TheSoundManager(), scene13 ? 3 : 0, scene13 ? 0 : 5, sound & 63, 0, ref);
}
GUEST_ROUTINE(PlayModeSetSound);

uint32_t PlayPositionalSound(GuestAddress object, int32_t code, int32_t a, int32_t flag, float level) {
    constexpr uint32_t kRefused = static_cast<uint32_t>(-1);
    if (Silent()) return 0;
    GuestPtr<fight::FighterRecord> o(object);
    uint32_t p = static_cast<uint8_t>(o->fighterIndex) & 1u;
    if (SoundState()->registeredCharacter[p][0] != o->characterNumber) return kRefused;
    int32_t kind = (code >> 12) & 15, n = code & 0xFFF;
    switch (kind) {
        case 1:
            StopPlayerSounds(static_cast<int32_t>(p), a, 0);
            return 0;
        case 2:
            StopAllPlayerSounds(0);
            return 0;
        case 3:
            return static_cast<uint32_t>(PlayStageTableSound(code, a));
        case 4:
            return static_cast<uint32_t>(PlayModeSetSound(code, a, static_cast<int32_t>(p), flag));
        default:
            break;
    }
    const StageSoundImageData& d = g_stageSoundImageData;
    int32_t s = n, k = o->characterNumber;
    uint32_t q = p;
    bool pair = false;
    MotionWords m;
    if (n == 0) {
        if (!CurrentMotionWords(o, m)) {
            s = 9;
        } else {
            int32_t length = m.b - m.a;
            length = length > 3 ? 3 : length <= 0 ? 1 : length;
            s = CodeEntry(d.codeTables[0], 7, 3, m.category % 7, length - 1);
            if (m.category == 5 && o->bodyNumber == 18)
                Request(static_cast<int32_t>(p) + 1, 0, 47, 1.0f, 0, static_cast<int16_t>(p + 1), 0, nullptr);
        }
    } else if (n == 154 || n == 155 || n == 158 || n == 159 || n == 160) {
        s = CodeEntry(d.codeTables[0], 7, 3, n - 154, 1);
    } else if (n == 34 || n == 35 || n == 36) {
        PlayGroundContactSound(object, 0, effects::GetPlayerGroundState(fight::GroundContacts(), o), n + 34);
        return 0;
    } else if (n == 43 || n == 75) {
        GuestPtr<fight::FighterRecord> owner = OwnerOf(o);
        // Departure: an owner without a current motion has no row in the code tables: nothing is played
        // (the console read through the missing motion).
        if (!CurrentMotionWords(owner, m)) return kRefused;
        if (n == 43) {
            s = CodeEntry(d.codeTables[1], d.ownerRows, 6, m.category, m.variant);
            pair = OwnerOf(owner)->pairCount >= 4;
        } else {
            if (d.pickTable && k >= 0 && k <= 32) {
                int32_t i = static_cast<int16_t>(Load16(d.pickTable + 2u * static_cast<uint32_t>(k)));
                int32_t e = CodeEntry(d.routeTable, 1, d.routeCount, 0, 2 * m.category + i);
                SoundChoice lead;
                if (e >= 0 && e <= 223 && ChooseSound(k, e, p, lead))
                    Request(lead.pool, lead.index, lead.sound, 1.0f, 0, lead.parameterB, 0, nullptr);
            }
            s = CodeEntry(d.codeTables[2], d.followRows, 5, m.category, m.variant);
        }
        q = static_cast<uint8_t>(owner->fighterIndex) & 1u;
        k = owner->secondCharacterNumber;
    } else {
        GuestPtr<fight::FighterRecord> owner = OwnerOf(o);
        if ((n >= 161 && n <= 170) || (n >= 47 && n <= 71 && owner->ownerSound != 0)) {
            q = static_cast<uint8_t>(owner->fighterIndex) & 1u;
            k = owner->characterNumber;
        }
    }
    if (s < 0 || s > 223) return kRefused;
    SoundChoice c;
    if (!ChooseSound(k, s, q, c)) return kRefused;
    if (s == 77 && SoundState()->code77Gate) return kRefused;
    if (flag) return static_cast<uint32_t>(Request(c.pool, c.index, c.sound, level, 0, c.parameterB, 0, PlayerRef(q)));
    if (pair) {
        float volume = level * d.pairVolume;
        Request(c.pool, c.index, c.sound, volume, -64, c.parameterB, 0, nullptr);
        return static_cast<uint32_t>(Request(c.pool, c.index, c.sound, volume, 64, c.parameterB, 2, nullptr));
    }
    return static_cast<uint32_t>(Request(c.pool, c.index, c.sound, level, 0, c.parameterB, 0, nullptr));
}
GUEST_ROUTINE_AT(0x8212D7C8, PlayPositionalSound);

void PlayGroundContactSound(GuestAddress object, int32_t v, int32_t g, int32_t x) {
    if (Silent()) return;
    GuestPtr<fight::FighterRecord> o(object);
    uint32_t p = static_cast<uint8_t>(o->fighterIndex) & 1u;
    GuestPtr<SoundFrontEndState> state = SoundState();
    uint32_t now = input::PadTime()->frameCounter;
    bool recent = now - state->groundSoundFrame[p] < 8u;
    state->groundSoundFrame[p] = now;
    if (o->shortVariables[10] == 1) x = 31;
    int32_t ch = o->bodyNumber;
    if (ch == 17 || ch == 18 || ch == 20) {
        PlayPositionalSound(object, 41, 1, 0, 1.0f);
        PlayPositionalSound(object, 40, 1, 0, 1.0f);
    } else if (ch == 11 || ch == 25) {
        PlayPositionalSound(object, 40, 1, 0, 1.0f);
    }
    int32_t u = CallRegistered<&effects::StageSlotDiffers>(g) ? 1 : 0;
    int16_t pan = GetFighterScreenPan(object);
    int32_t sound;
    switch (x) {
        case 30:
            sound = recent ? 1 : 0;
            break;
        case 31:
            sound = v + 1;
            break;
        case 33:
            sound = 3;
            break;
        case 68:
        case 69:
        case 70:
            sound = 75 - x;
            break;
        default:
            return;
    }
    int16_t b = 0;
    if (GuestAddress words = g_stageSoundImageData.groundParameterB)
        b = static_cast<int16_t>(Load32(words + 4 * p) >> 16);
    Request(3, u + 1, sound, 1.0f, pan, b, 0, nullptr);
}
GUEST_ROUTINE(PlayGroundContactSound);

int32_t PlayScreenPannedSound(int32_t code, int32_t, int32_t playerBit) {
    if (Silent()) return 0;
    if (code != 181) return -1;
    bool mode10 = flow::GetModeControl()->currentMode == flow::kFlowModeSelection;
    for (uint32_t i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        if (f->bodyNumber != 24 || (f->sideFlag & 1) != (playerBit & 1)) continue;
        if (!mode10 && !(f->effectFloat > g_stageSoundImageData.effectThreshold)) continue;
        GuestStackFrame frame(sizeof(Float4));
        GuestPtr<Float4> point(frame.Take(sizeof(Float4)));
        std::memcpy(HostPtr(point.Address()), HostPtr(f.Address() + offsetof(fight::FighterRecord, position)),
                    sizeof(Float4));
        return Request(0, 2, 30, 1.0f, ScreenPanOfPoint(point), 0, 0, nullptr);
    }
    return 0;
}
GUEST_ROUTINE(PlayScreenPannedSound);

int32_t StartStageAmbience() {
    StopChannel31();
    GuestPtr<SoundFrontEndState> state = SoundState();
    state->ambienceCount = 0;
    StartChannelTask(11, 0.0f, state->channelBaseLevels[11], 120,
                     kSoundFrontEndStateAddress + offsetof(SoundFrontEndState, channelBaseLevels) + 44);
    GuestAddress records = g_stageSoundImageData.ambienceRecords;
    if (!records) return 0;
    uint32_t w = static_cast<uint32_t>(flow::CurrentStage()->stageKind.get()) & 31;
    GuestPtr<StageAmbienceRecord> record(records + w * sizeof(StageAmbienceRecord));
    for (uint32_t place = 0; place < 4; ++place) {
        int32_t id = record->soundId[place];
        if (id == 0) break;
        int32_t index = 0, sound = 0;
        if (!StageEntry(id, index, sound)) return -1;
        int32_t count = state->ambienceCount;
        int32_t result = Request(3, index, sound, 1.0f, 0, 0, 0, AmbienceRef(static_cast<uint32_t>(count) & 3));
        if (result != 0) return result;
        state->ambienceStarted[count & 3] = 1;
        state->ambienceCount = count + 1;
    }
    return 0;
}
GUEST_ROUTINE(StartStageAmbience);

void UpdateStageAmbienceVolumes() {
    const StageSoundImageData& d = g_stageSoundImageData;
    if (!d.ambienceRecords) return;
    uint32_t w = static_cast<uint32_t>(flow::CurrentStage()->stageKind.get()) & 31;
    GuestPtr<StageAmbienceRecord> record(d.ambienceRecords + w * sizeof(StageAmbienceRecord));
    float px = 0.0f, py = 0.0f, pz = 0.0f;
    if (d.cameraPoint) {
        px = LoadFloat(d.cameraPoint);
        py = LoadFloat(d.cameraPoint + 4);
        pz = LoadFloat(d.cameraPoint + 8);
    }
    GuestPtr<SoundFrontEndState> state = SoundState();
    int32_t scene = flow::GetGameState()->sceneState;
    for (uint32_t k = 0; k < 4; ++k) {
        if (record->soundId[k] == 0 || state->ambienceStarted[k] == 0u) continue;
        float g;
        switch (record->mode[k]) {
            case 0:
                g = (px * record->side[k][0] < 0.0f || pz * record->side[k][2] < 0.0f) ? d.offSideLevel : 1.0f;
                g = g * state->channelBaseLevels[24];
                break;
            case 1: {
                float dx = record->position[k][0] - px, dy = record->position[k][1] - py,
                      dz = record->position[k][2] - pz;
                g = record->referenceDistance[k] / std::sqrt(dx * dx + dy * dy + dz * dz);
                break;
            }
            case 2: {
                uint32_t which = fight::GetFighterRecord(0)->bodyNumber == 19 ? 0 : 1;
                float s = fight::GetCharacter19EffectScale(fight::GetFighterRecord(which).Address());
                s = s < 0.0f ? 0.0f : s > 1.0f ? 1.0f : s;
                g = (1.0f - s * d.fighterScale) * d.fighterLevel;
                if (d.stageFighterPositions)
                    for (uint32_t c = 0; c < 4; ++c)
                        record->position[k][c] = LoadFloat(d.stageFighterPositions + 16 * which + 4 * c);
                break;
            }
            case 3:
                g = 1.0f;
                break;
            default:
                g = 0.0f;
                break;
        }
        if (scene == flow::kSceneStateRoundDecision || scene == flow::kSceneStateCountdown ||
            scene == flow::kSceneStateGameEnd || scene == flow::kSceneStateModeEnd) {
            g = g * d.sceneScale;
            g = g < 0.0f ? 0.0f : g > d.sceneLimit ? d.sceneLimit : g;
        }
        SetStreamVolumeIfPlaying(g, AmbienceRef(k));
    }
}
GUEST_ROUTINE(UpdateStageAmbienceVolumes);

}  // namespace game::sound
