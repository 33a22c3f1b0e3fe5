// The per-frame rules of game modes 7 (life gauges) and 14 (option score, hit
// counter and the reaction countdown), and the cue marker they start.
#include "game/flow/practice/practice_mode.h"
#include "game/render/debugtext/debug_print.h"
#include "game/records/player_setup.h"
#include "game/flow/match/mode_rules.h"

#include "game/flow/match/mode_internal.h"
#include "game/records/fighter_record.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/frontend/pages/page_layer.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/storage_job.h"
#include "standins/xapi/online.h"
#include "game/flow/scene_records.h"
#include "guest/machine.h"
#include "game/camera/camera_controller.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/flow/practice/practice_marker.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"
#include "game/camera/camera_commands.h"
#include "game/camera/camera_work.h"
#include "game/effects/stage/ambient_effects.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/sound/stage_ambience.h"

namespace game::flow {

namespace {

constexpr GuestAddress kModeHoldShort = kGameStateAddress + offsetof(GameState, sceneHold);
constexpr GuestAddress kSceneStateWord = kGameStateAddress + offsetof(GameState, sceneState);
constexpr GuestAddress kLifeGaugeSwitch = kGameStateAddress + offsetof(GameState, short134);
constexpr GuestAddress kCountdownPhase =
    fight::kFighterSharedStateAddress + offsetof(fight::FighterSharedState, cameraHoldShort);
constexpr GuestAddress kFramesSinceCue =
    fight::kFighterSharedStateAddress + offsetof(fight::FighterSharedState, framesSinceCue);
constexpr GuestAddress kSecondFrames =
    fight::kFighterSharedStateAddress + offsetof(fight::FighterSharedState, secondFrames);
constexpr GuestAddress kSecondsLeft =
    fight::kFighterSharedStateAddress + offsetof(fight::FighterSharedState, secondsLeft);
constexpr GuestAddress kOptionScore =
    fight::kFighterSharedStateAddress + offsetof(fight::FighterSharedState, optionScore);
constexpr GuestAddress kShownScore =
    fight::kFighterSharedStateAddress + offsetof(fight::FighterSharedState, shownScore);
constexpr GuestAddress kOptionHits =
    fight::kFighterSharedStateAddress + offsetof(fight::FighterSharedState, optionHitCount);
constexpr GuestAddress kOptionHitsOver =
    fight::kFighterSharedStateAddress + offsetof(fight::FighterSharedState, optionHitsOver);
constexpr GuestAddress kHitLevelScale =
    fight::kFighterSharedStateAddress + offsetof(fight::FighterSharedState, hitLevelScale);
constexpr GuestAddress kFrameCounter = input::kPadTimeStateAddress + offsetof(input::PadTimeState, frameCounter);
constexpr GuestAddress kFrameWord = input::kPadTimeStateAddress + offsetof(input::PadTimeState, vblankCounter);
constexpr GuestAddress kCueTaskName = image::kCueTaskName;
constexpr GuestAddress kTextScale = image::kAt82006828;

// The print routines take their format's arguments as a variadic call; their
// addresses are found once, not on every frame.
const GuestAddress& kRulesPrint = guest::kRegisteredEntry<&render::DebugPrint>.address;
const GuestAddress& kPrintAt = guest::kRegisteredEntry<&render::DebugPrintAt>.address;

void SetS16(GuestAddress a, int32_t v) { Store16(a, static_cast<uint16_t>(static_cast<int16_t>(v))); }

// The player-wide option test with mask offset m: either fighter has the option.
bool EitherPlayerHasOption(uint32_t m) {
    const uint32_t w = Load32(fight::kPlayerSetupTableAddress);
    return (w & Load32(fight::kPlayerSetupTableAddress + m)) != 0 ||
           ((w >> 16) & Load32(fight::kPlayerSetupTableAddress + sizeof(fight::PlayerSetupEntry) + m)) != 0;
}

GuestAddress RuleText(uint32_t id) { return CallRegistered<&text::LookupText>(id, Load<int32_t>(kLanguageWord)); }

void PrintStyle(GuestAddress format, uint32_t colour) {
    const uint64_t scale = Load64(kTextScale);
    CallGuest<void>(kRulesPrint, format, colour, scale, scale);
}

struct HitLevel {
    uint32_t text;  // 0: the empty text
    uint32_t colour;
    GuestAddress scale;  // 0: 1.0
};

HitLevel HitLevelFor(int32_t d) {
    if (d < 10) return {0x0700007E, 0xFCFCFFFFu, 0};
    if (d < 20) return {0x07000080, 0xFCFCFFFFu, image::kAt82003FD0};
    if (d < 30) return {0x07000081, 0xFFCE3FFFu, image::kSpriteLargestScale};
    return {0x07000082, 0xFFCE3FFFu, image::kTwo};
}

void ShowOptionScore() {
    const int32_t a = Load<int32_t>(kOptionScore);
    int32_t s = Load<int32_t>(kShownScore);
    if (a > s) {
        const float gap = static_cast<float>(static_cast<int64_t>(a) - s);
        int32_t step = ConvertToS32Saturating(static_cast<double>(gap * LoadFloat(image::kAt82000950)));
        if (step < 1) step = 1;
        const int64_t next = static_cast<int64_t>(s) + step;
        s = next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
        SetWord(kShownScore, s);
        if ((Load8(kFrameCounter + 3) & 7) == 0) CallRegistered<&sound::PlaySoundEffect>(int32_t{29}, 0.0f);
    }
    // The readouts are placed by the HUD layout's y offset (across) and its
    // layout value (down), as the console reads them.
    const float x = LoadFloat(image::kAt82006934) + frontend::HudLayout()->offsetY;
    const float y = LoadFloat(image::kOptionReadoutY) + frontend::HudLayout()->layoutValue;
    PrintStyle(image::kOptionLabelStyleFormat, 0xFFCE3FFFu);
    CallGuest<void>(kPrintAt, x, y, RuleText(0x0700008E));
    CallGuest<void>(kPrintAt, x + LoadFloat(image::kAt8200A16C), y + LoadFloat(image::kAt8200A3DC),
                    GuestAddress{s > 0 ? image::kOptionScoreGainFormat : image::kOptionScoreFormat},
                    RuleText(0x08000030), s);
}

void ShowOptionHits() {
    const int32_t h = Load<int16_t>(kOptionHits);
    const int32_t d = h - 20;
    SetS16(kOptionHitsOver, d);
    HitLevel level = d < 0 ? HitLevel{0, 0xFFC0D0FFu, 0} : HitLevelFor(d);
    const float scale = d < 0 ? 0.0f : (level.scale != 0 ? LoadFloat(level.scale) : 1.0f);
    StoreFloat(kHitLevelScale, scale);
    if (d >= 0 && (Load8(kFrameWord + 3) & 2) != 0) level.colour = 0xFF0000FFu;
    const float x = LoadFloat(image::kAt82003D10) + frontend::HudLayout()->offsetY;
    const float y = LoadFloat(image::kPanelHomeX) + frontend::HudLayout()->layoutValue;
    PrintStyle(image::kOptionLevelStyleFormat, level.colour);
    CallGuest<void>(kPrintAt, x, y, RuleText(0x0700007D));
    PrintStyle(image::kOptionLabelStyleFormat, 0xFFFFFFFFu);
    CallGuest<void>(kPrintAt, x + LoadFloat(image::kAt82003F38), y, image::kOptionHitsFormat, h, int32_t{20});
    PrintStyle(image::kOptionLevelStyleFormat, level.colour);
    CallGuest<void>(kPrintAt, x, y + LoadFloat(image::kModelY) * scale,
                    level.text != 0 ? RuleText(level.text) : image::kAt82003E5C);
}

GuestAddress ActiveCamera() { return Load32(camera::kActiveCameraControllerAddress); }

void StepOptionCountdown() {
    SetS16(kSecondFrames, Load<int16_t>(kSecondFrames) + 1);
    if (Load<int16_t>(kSecondFrames) >= 60) {
        SetS16(kSecondFrames, 0);
        const int32_t n = Load<int16_t>(kSecondsLeft) - 1;
        SetS16(kSecondsLeft, n);
        switch (n) {
            case 4:
                SetS16(kCountdownPhase, 0);
                break;
            case 3:
                CallRegistered<&camera::StartShake>(camera::ControllerPtr(ActiveCamera()),
                                                    LoadFloat(image::kAt82003F84), 1.0f);
                SetS16(kCountdownPhase, 1);
                SetS16(kFramesSinceCue, -1);
                StartCueMarkerTask(3);
                break;
            case 2:
                StartCueMarkerTask(2);
                break;
            case 1:
                StartCueMarkerTask(1);
                break;
            case 0:
                CallRegistered<&camera::StartShake>(camera::ControllerPtr(ActiveCamera()),
                                                    LoadFloat(image::kAt82003FB4), LoadFloat(image::kLeadFactor));
                SetS16(kCountdownPhase, 2);
                SetS16(kSecondsLeft, 6);
                SetS16(kFramesSinceCue, -1);
                CallRegistered<&sound::PlayPositionalSound>(fight::kFighterRecord0Address, int32_t{111}, int32_t{0},
                                                            int32_t{0}, 1.0f);
                break;
            default:
                break;
        }
    }
    SetS16(kFramesSinceCue, Load<int16_t>(kFramesSinceCue) + 1);
    if (Load<int16_t>(kCountdownPhase) == 1 && Load<int16_t>(kFramesSinceCue) % 8 == 0)
        CallRegistered<&sound::PlayPositionalSound>(fight::kFighterRecord0Address, int32_t{108}, int32_t{0}, int32_t{0},
                                                    1.0f);
}

}  // namespace

void StartCueMarkerTask(int32_t n) {
    CallRegistered<&sound::PlayCategory3Sound>(n + 1, int32_t{0});
    GuestPtr<framework::TaskNode> node = CallRegistered<&framework::SpawnTask>(
        GuestPtr<framework::TaskNode>(Load32(framework::kSchedulerContextAddress)), uint32_t{0}, int32_t{0},
        kCueTaskName, uint32_t{0}, GUEST_ADDRESS_OF(frontend::UpdateTimedNoticeTask), uint32_t{0});
    if (!node) return;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    Store32(node.Address() + framework::kTaskWorkOffset, static_cast<uint32_t>(n));
}
GUEST_ROUTINE_AT(0x821D9978, StartCueMarkerTask);

void UpdateGameModeRules() {
    const int16_t mode = CurrentGameMode();
    const int32_t state = Load<int32_t>(kSceneStateWord);
    if (mode == kGameModePractice) {
        CallRegistered<&flow::UpdatePracticeMode>(flow::kPracticeModeStateAddress);
        const GuestPtr<flow::PracticeModeState> practice = flow::GetPracticeModeState();
        const bool shown = practice->displayMode != 2 && practice->moveListActive == 0 && state >= 1 && state <= 3;
        SetS16(kLifeGaugeSwitch, shown ? 1 : 0);
        return;
    }
    if (mode != kGameModeMap || Load<int16_t>(kModeHoldShort) != 0) return;
    if (state == 2 || state == 3) {
        if (EitherPlayerHasOption(76)) ShowOptionScore();
        if (EitherPlayerHasOption(116)) ShowOptionHits();
    }
    if (state == 2 && EitherPlayerHasOption(204)) StepOptionCountdown();
}
GUEST_ROUTINE_AT(0x821D9A00, UpdateGameModeRules);

}  // namespace game::flow
