#include "game/sound/music.h"

#include <cmath>

#include "game/doors/fight.h"
#include "game/framework/random.h"
#include "game/frontend/menus/screens.h"
#include "game/doors/frontend.h"
#include "game/records/layout_records.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "standins/crt/format.h"

namespace game::sound {

namespace {

GuestPtr<platform::SoundEngine> Device() { return TheSoundManager()->device; }

bool PlaysOnce(int32_t track) {
    return (track >= 4 && track <= 8) || track == 24 || track == 25 || (track >= 62 && track <= 66) || track == 68;
}

// Opens a track into the stream; a track past the table plays nothing.
void OpenTrack(int32_t track, bool loop) {
    if (track < 0 || track >= kMusicTrackCount || g_musicImageData.trackNames == 0) return;
    GuestPtr<platform::SoundEngine> device = Device();
    if (!device) return;
    GuestAddress name = Load32(g_musicImageData.trackNames + 4u * static_cast<uint32_t>(track));
    GuestStackFrame frame(256 + sizeof(VoiceRef));
    GuestAddress path = frame.Take(256);
    GuestPtr<VoiceRef> local(frame.Take(sizeof(VoiceRef)));
    crt::sprintf(path, 256, g_musicImageData.pathFormat, name, g_musicImageData.pathPart);
    ClearVoiceRef(local);
    platform::SoundServiceCall1(local, device, path, loop ? 1 : 0);
    AssignVoiceRef(MusicStreamRef(), local);
}

void StopStream() {
    GuestPtr<VoiceRef> stream = MusicStreamRef();
    if (GuestPtr<platform::SoundEngine> device = stream->owner) platform::SoundServiceCall2(device, stream, 0.0f);
    stream->owner = nullptr;
    stream->voiceId = platform::kNoVoice;
}

float MusicVolume() {
    float setting = g_musicImageData.musicVolumeSetting
                        ? static_cast<float>(static_cast<int32_t>(Load32(g_musicImageData.musicVolumeSetting)))
                        : 0.0f;
    return SoundState()->musicBaseLevel * (g_musicImageData.volumeSettingScale * setting * Music()->levels.level);
}

int32_t CursorChoice() {
    static constexpr int32_t kList[10] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3};
    if (frontend::IsCursorEntryFlagged()) return 0;
    int32_t value = frontend::GetCurrentCellLevel();
    if (value < 0) value = 0;
    if (value > 9) value = 9;
    return kList[value];
}

}  // namespace

void ResetMusicStream() {
    ClearVoiceRef(MusicStreamRef());
    Music()->currentTrack = -1;
}
GUEST_ROUTINE(ResetMusicStream);

void StopMusic() {
    StopStream();
    Music()->currentTrack = -1;
}
GUEST_ROUTINE_AT(0x8212C6A0, StopMusic);

void SetMusicLevelForKind(int32_t kind, float level) {
    if (kind < 0 || kind > 2) return;
    SetEffectLevelClamped(level);
}
GUEST_ROUTINE(SetMusicLevelForKind);

void SetEffectLevelClamped(float level) {
    GuestPtr<MusicGlobals> m = Music();
    float bound = g_musicImageData.levelBound;
    m->levels.level = level < 0.0f ? 0.0f : level > bound ? bound : level;
    m->levels.ramp = 0.0f;
    m->levels.stopWhenDone = 0;
}
GUEST_ROUTINE_AT(0x8212C708, SetEffectLevelClamped);

void PlayMusicTrack(int32_t track, int32_t, int32_t, int32_t) {
    if (track == Music()->currentTrack) return;
    StopMusic();
    OpenTrack(track, !PlaysOnce(track));
    Music()->currentTrack = track;
    SetMusicLevelForKind(2, 1.0f);
}
GUEST_ROUTINE_AT(0x8212EB40, PlayMusicTrack);

int32_t PickMusicVariant(int32_t code) {
    int32_t m = code & 0xFF, b = (code >> 8) & 0xF;
    bool mode14 = flow::GetGameState()->gameMode == flow::kGameModeMap;
    if (m == 15) return mode14 ? (b == 6 ? 4 : CursorChoice()) : 0;
    if (m == 16) return mode14 ? CursorChoice() : 0;
    return 0;
}
GUEST_ROUTINE_AT(0x8212C208, PickMusicVariant);

void PlayMusicForMode(int32_t code, int32_t, int32_t) {
    GuestPtr<flow::GameState> game = flow::GetGameState();
    int32_t track;
    uint8_t flag = g_musicImageData.modeFlagByte ? Load8(g_musicImageData.modeFlagByte) : 0;
    if (code == 0x8026) {
        track = 38;
    } else if (code == 4 && !fight::IsModeOneSubSeven() && flag == 0) {
        static constexpr int32_t kByClass[15] = {30, 55, 56, 56, 56, 55, 57, 57, 57, 30, 57, 57, 55, 55, 56};
        int32_t character = 0;
        if (GuestPtr<fight::FighterRecord> f{game->controllingPlayer.get()}) character = f->characterId;
        int32_t c = fight::ClassifyCharacterId(0, character);
        track = c >= 0 && c < 15 ? kByClass[c] : 30;
    } else {
        int32_t m = code & 0xFF;
        if (m == 0 || m > 16) m = static_cast<int32_t>(framework::RandomNextA() % 15u) + 1;
        static constexpr int32_t kList15[5] = {49, 45, 46, 48, 47};
        static constexpr int32_t kList16[5] = {54, 51, 52, 53, 54};
        if (m <= 10) track = 26 + m;
        else if (m <= 14) track = 40 + (m - 11);
        else {
            // Departure: a variant past a list takes its last entry (the console read past the four of list 16).
            int32_t v = PickMusicVariant(code);
            v = v < 0 ? 0 : v > 4 ? 4 : v;
            track = m == 15 ? kList15[v] : kList16[v];
        }
        if (game->gameMode == flow::kGameModeShowcase) {
            GuestPtr<fight::FighterRecord> f0 = fight::GetFighterRecord(0), f1 = fight::GetFighterRecord(1);
            if (f0->active != 0u || f1->active != 0u) {
                GuestPtr<fight::FighterRecord> f = f1->active != 0u ? f1 : f0;
                if (f->bodyNumber == 21) track = 59;
            }
        }
    }
    if (track == Music()->currentTrack) return;
    StopStream();
    OpenTrack(track, true);
    Music()->currentTrack = track;
    SetMusicLevelForKind(2, 1.0f);
}
GUEST_ROUTINE_AT(0x8212E800, PlayMusicForMode);

int32_t PlayJingle(int32_t jingle) {
    int32_t track;
    switch (jingle) {
        case 0:
            StopMusic();
            PlaySoundEffect(23, 0.0f);
            return 0;
        case 1:
            PlaySoundEffect(16, 0.0f);
            track = 7;
            break;
        case 2:
            track = 6;
            break;
        case 3:
            track = 8;
            break;
        case 4:
            track = 4;
            break;
        case 5:
            track = 5;
            break;
        default:
            track = 0;
            break;
    }
    StopMusic();
    OpenTrack(track, false);
    Music()->currentTrack = -1;
    return 0;
}
GUEST_ROUTINE(PlayJingle);

void SetMusicVolume(float start, float target, int32_t frames, int32_t flag) {
    GuestPtr<MusicGlobals> m = Music();
    if (start > 0.0f) m->levels.level = start < 1.0f ? start : 1.0f;
    float level = m->levels.level;
    float t = target > 1.0f ? 1.0f : target < 0.0f ? level : target;
    m->levels.target = t;
    float ramp = (t - level) / static_cast<float>(frames);
    m->levels.ramp = ramp;
    if (std::fabs(ramp) <= g_musicImageData.fadeThreshold) {
        m->levels.level = t;
        m->levels.ramp = 0.0f;
        GuestPtr<VoiceRef> stream = MusicStreamRef();
        if (GuestPtr<platform::SoundEngine> device = stream->owner)
            if (platform::SoundServiceCall3(device, stream) == 1)
                platform::SoundServiceCall4(device, stream, MusicVolume());
    }
    m->levels.stopWhenDone = flag;
    m->currentTrack = -1;
}
GUEST_ROUTINE_AT(0x8212F220, SetMusicVolume);

void StepMusicFade() {
    GuestPtr<VoiceRef> stream = MusicStreamRef();
    GuestPtr<platform::SoundEngine> device = stream->owner;
    if (!device) return;
    GuestPtr<MusicGlobals> m = Music();
    uint32_t state = platform::SoundServiceCall3(device, stream);
    float ramp = m->levels.ramp;
    if (state == 1 && std::fabs(ramp) > g_musicImageData.fadeThreshold) {
        float n = static_cast<float>(static_cast<int32_t>(input::PadTime()->timeCount) + 1);
        float level = std::fma(n, ramp, m->levels.level.get());
        float bound = g_musicImageData.levelBound;
        if (level < 0.0f) level = 0.0f;
        if (level > bound) level = bound;
        m->levels.level = level;
        float target = m->levels.target;
        if ((ramp > 0.0f && !(level < target)) || (ramp < 0.0f && !(level > target))) {
            m->levels.ramp = 0.0f;
            m->levels.level = target;
            if (m->levels.stopWhenDone != 0) StopStream();
        }
    }
    if (GuestPtr<platform::SoundEngine> still = stream->owner)
        platform::SoundServiceCall4(still, stream, MusicVolume());
}
GUEST_ROUTINE(StepMusicFade);

void ToggleMusicPause() {
    GuestPtr<VoiceRef> stream = MusicStreamRef();
    GuestPtr<platform::SoundEngine> device = stream->owner;
    if (!device) return;
    uint32_t state = platform::SoundServiceCall3(device, stream);
    if (!stream->owner) return;
    if (state == 2) platform::ResumeSound(device, stream);
    else platform::PauseSound(device, stream);
}
GUEST_ROUTINE_AT(0x8212C7C8, ToggleMusicPause);

uint32_t SetStreamVolumeIfPlaying(float volume, GuestPtr<VoiceRef> ref) {
    GuestPtr<platform::SoundEngine> device = ref->owner;
    if (!device || platform::SoundServiceCall3(device, ref) != 1 || !ref->owner) return 0;
    return platform::SoundServiceCall4(ref->owner, ref, volume) & 0xFF;
}
GUEST_ROUTINE(SetStreamVolumeIfPlaying);

void ApplyMusicVolumeSetting() {
    GuestPtr<VoiceRef> stream = MusicStreamRef();
    if (GuestPtr<platform::SoundEngine> device = stream->owner)
        platform::SoundServiceCall4(device, stream, MusicVolume());
}
GUEST_ROUTINE(ApplyMusicVolumeSetting);

}  // namespace game::sound
