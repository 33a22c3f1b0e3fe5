// The load-screen show, the match music and the fixed-stage load state.
#include "game/flow/match/load_screen.h"
#include "game/flow/match/word_reveal.h"

#include "game/camera/camera_work.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scenes/scene_support.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/accessors.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/fade.h"
#include "game/frontend/settings/item_marks.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/session.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/captions.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"
#include "game/sound/music.h"

namespace game::flow {

namespace {

constexpr int32_t kRewardOutcome = 5;
constexpr uint32_t kRewardTextSize = 128;
constexpr int32_t kFixedStage = 4;
constexpr int32_t kFixedStageResources = 4;
constexpr int32_t kFixedStageFadeFrames = 30;

// The print routines take their values as a variadic call; their addresses
// are found once, not on every frame the reward is drawn.
const GuestAddress& kPrint = kRegisteredEntry<&render::DebugPrint>.address;
const GuestAddress& kDrawLinesAt = kRegisteredEntry<&text::DrawTextLinesAt>.address;

int32_t LoadScreenLength() { return static_cast<int32_t>(Load32(kLoadScreenLengthAddress)); }

int32_t PerStep(int32_t steps, int32_t amount) {
    const int32_t o = steps * amount;
    return o < 100 ? 100 : o;
}

}  // namespace

int32_t ComputeModeReward() {
    if (CallRegistered<&frontend::GetSettingsWord32>() == 0 && CallRegistered<&frontend::GetFunds>() == 0) return 0;
    const GameState& g = *GetGameState();
    const bool won = g.outcomeCode == kRewardOutcome;
    int32_t o = 0;
    switch (static_cast<int32_t>(g.gameMode)) {
        case kGameModeArcade:
            o = !won ? 100 : 1000 + (g.modeSetB != 0 ? 1000 : 0);
            break;
        case kGameModeTimeAttack:
            if (!won) {
                o = 100;
            } else {
                static constexpr int32_t kCourse[6] = {1200, 1600, 2000, 1800, 2400, 3000};
                const int32_t course = g.word24;
                o = course >= 1 && course <= 6 ? kCourse[course - 1] : 0;
            }
            break;
        case kGameModeTeam:
            o = !won ? 100 : 1200 + (g.modeSetB != 0 ? 1400 : 0);
            break;
        case kGameModeSurvival: {
            const int32_t k = g.short22 - 1 > 0 ? g.short22 - 1 : 0;
            switch (static_cast<int32_t>(g.word24)) {
                case 7:
                    o = won ? 5000 : PerStep(k, 50);
                    break;
                case 8:
                    o = PerStep(k, 100);
                    break;
                case 9:
                    o = PerStep(k, 50);
                    break;
                case 10:
                    o = PerStep(k, 100);
                    break;
                default:
                    o = 100;
                    break;
            }
            break;
        }
        default:
            o = 0;
            break;
    }
    return o / 100 * 100;
}
GUEST_ROUTINE_AT(0x821B2098, ComputeModeReward);

void DrawModeReward(float y) {
    if (ComputeModeReward() < 1) return;
    const uint32_t colour = (input::PadTime()->vblankCounter & 4u) != 0 ? 0xFF9919FFu : 0xFFFF00FFu;
    CallGuest<void>(kPrint, image::kRewardFormat, colour, Load64(kRewardFormatValueAddress));
    const int32_t r = ComputeModeReward();
    const GuestAddress text = CallRegistered<&text::LookupText>(kRewardTextId, int32_t{GetGameState()->textLanguage});
    // Departure: the text is formatted with r as its only value by the bounded formatter
    // (the console handed it to the line printer as a format with r), and the
    // result is drawn with its '%' doubled, so nothing in it reads a value.
    GuestStackFrame frame(2 * kRewardTextSize + 16);
    const GuestAddress formatted = frame.Take(kRewardTextSize, 4);
    const GuestAddress line = frame.Take(kRewardTextSize, 4);
    crt::sprintf(formatted, kRewardTextSize, text, r);
    uint32_t n = 0;
    for (uint32_t i = 0; i < kRewardTextSize && n + 1 < kRewardTextSize; ++i) {
        const uint8_t c = Load8(formatted + i);
        if (c == 0) break;
        if (c == '%') {
            if (n + 2 >= kRewardTextSize) break;
            Store8(line + n++, '%');
        }
        Store8(line + n++, c);
    }
    Store8(line + n, 0);
    CallGuest<float>(kDrawLinesAt, LoadFloat(kRewardTextX), y, line);
}
GUEST_ROUTINE_AT(0x821B2238, DrawModeReward);

int32_t GetLoadScreenLength() { return LoadScreenLength(); }
GUEST_ROUTINE_AT(0x821B2300, GetLoadScreenLength);

void StartLoadScreenShow() {
    const GameState& g = *GetGameState();
    const bool longForm = g.outcomeCode == kRewardOutcome || g.gameMode == kGameModeSurvival;
    Store32(kLoadScreenLengthAddress, static_cast<uint32_t>(longForm ? kLongLoadScreenFrames : kShortLoadScreenFrames));
    CallRegistered<&sound::PlayMusicTrack>(int32_t{longForm ? 68 : 8}, int32_t{0}, int32_t{0}, int32_t{0});
    CallRegistered<&frontend::AddFunds>(ComputeModeReward());
    CallRegistered<&sound::LoadVoiceSet>(int32_t{7}, framework::GetAlternatingSceneBuffer(-1), int32_t{0});
    CallRegistered<&SpawnWordReveal>();
}
GUEST_ROUTINE_AT(0x821B2310, StartLoadScreenShow);

int32_t RunLoadScreenScene() {
    GameState& g = *GetGameState();
    const int32_t n = g.stateFrames;
    if (n == 3) {
        StartLoadScreenShow();
        CallRegistered<&progress::ProgressStepA>();
        CallRegistered<&progress::ProgressStepB>(int32_t{0}, int32_t{0});
    }
    // The length as the show's start set it.
    const int32_t t = LoadScreenLength();
    if (n == t - 131) {
        // Held while a progress save runs (its result byte reads 0 then).
        if (CallRegistered<&progress::IsProgressSaveRunning>() != 0) g.stateFrames = n - 1;
    } else if (n == t - 130) {
        framework::FadeStart(1, 120, 0.0f, 0.0f, 0.0f);
    }
    if (g.stateFrames >= t) CallRegistered<&TearDownOnlineMatch>();
    return 0;
}
GUEST_ROUTINE_AT(0x821B2480, RunLoadScreenScene);

void PlayMatchMusic(GuestAddress fighter) {
    if (fighter == 0) return;
    const GameState& g = *GetGameState();
    int32_t track;
    switch (static_cast<int32_t>(g.outcomeCode)) {
        case 11:
            track = 25;
            break;
        case 13:
            track = 24;
            break;
        case 17:
            track = GuestPtr<fight::FighterRecord>(fighter)->controlKind == 0 ? 6 : 5;
            break;
        default:
            track = 6;
            break;
    }
    if (g.short0A != 0) {
        switch (fight::FighterShared()->resultMenuWord) {  // the front end's result word decides the music
            case 0:
                track = 25;
                break;
            case 1:
                track = 24;
                break;
            case 2:
                track = 66;
                break;
            case 4:
                track = 6;
                break;
            default:
                break;  // 3 and others keep the outcome's track
        }
    }
    CallRegistered<&sound::SetEffectLevelClamped>(1.0f);
    CallRegistered<&sound::PlayMusicTrack>(track, int32_t{0}, int32_t{0}, int32_t{0});
}
GUEST_ROUTINE_AT(0x821B1EB8, PlayMatchMusic);

int32_t MapCameraVariant(int32_t code) {
    switch (code) {
        case 3:
            return 16;
        case 11:
            return 15;
        case 13:
            return 13;
        case 21:
            return 2;
        case 22:
        case 23:
            return 14;
        default:
            return 12;
    }
}
GUEST_ROUTINE_AT(0x821B2568, MapCameraVariant);

int32_t SceneStateFixedStageLoad() {
    GameState& g = *GetGameState();
    const int32_t frame = g.stateFrames;
    GuestPtr<fight::FighterRecord> f0 = fight::GetFighterRecord(0), f1 = fight::GetFighterRecord(1);
    if (frame == 0) {
        framework::FadeStart(1, kFixedStageFadeFrames, 1.0f, 1.0f, 1.0f);
    } else if (frame == kFixedStageFadeFrames) {
        CallRegistered<&fight::ResetFighterForRound>(GuestPtr<fight::FighterRecord>(g.opponentFighter),
                                                     GuestPtr<fight::FighterRecord>(nullptr));
        CallRegistered<&sound::StopChannel31>();
        CallRegistered<&sound::StopPlayerSounds>(int32_t{0}, int32_t{2}, int32_t{0});
        CallRegistered<&sound::StopPlayerSounds>(int32_t{1}, int32_t{2}, int32_t{0});
        CallRegistered<&fight::ClearSpawnedObjects>(GuestAddress{0});
        CallRegistered<&fight::ClearSpawnedObjects>(f0.Address());
        CallRegistered<&fight::ClearSpawnedObjects>(f1.Address());
        CallRegistered<&fight::LoadModeResources>(int32_t{kFixedStageResources});
        CallRegistered<&progress::SelectStage>(int32_t{kFixedStage}, int32_t{0});
        CallRegistered<&camera::SetCameraFlag>();
        f0->holdFlag = 1;
        f1->holdFlag = 1;
    } else if (frame > kFixedStageFadeFrames && CallRegistered<&progress::IsStageReady>() != 0) {
        CallRegistered<&fight::SpawnModeObjectSet>(GuestAddress{g.controllingPlayer});
        CallRegistered<&SetSceneState>(int32_t{kSceneState15}, int32_t{-1});
        CallRegistered<&camera::ClearCameraFlag>();
        f0->holdFlag = 0;
        f1->holdFlag = 0;
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821B44F0, SceneStateFixedStageLoad);

}  // namespace game::flow
