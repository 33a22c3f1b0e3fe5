// Mode control: the mode table, mode requests, the system sub-state, the
// manager's pad pass and the small mode routines.
#include "game/flow/modes/mode_control.h"

#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/game_state_fields.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/modes/attract_modes.h"
#include "game/flow/modes/game_reset.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scenes/side_caption.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/framework/task_end.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/storage_job.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "game/sound/music.h"

namespace game::flow {

using framework::TaskNode;

namespace {

constexpr uint32_t kReturnButton = 0x8000;
constexpr uint32_t kResetPair = 0xC000;
constexpr int32_t kResetHoldFrames = 180;

// The entry for `mode`, or the -1 entry that ends the table.
GuestPtr<ModeTableEntry> FindModeEntry(int32_t mode) {
    GuestPtr<ModeTableEntry> entry(kModeTableAddress);
    while (entry->modeId != mode && entry->modeId != -1) entry = entry + 1;
    return entry;
}

// The fighters' debug labels: game-image floats, strings and formats, and the
// text ids of their captions.
constexpr int32_t kFixedLabelOffsetMode = 10;
constexpr GuestAddress kFixedLabelOffsetAddress = image::kAt82000928;
constexpr GuestAddress kLabelScaleBaseAddress = image::kAt82006934;
constexpr GuestAddress kLabelScaleStepAddress = image::kAt82007E74;
constexpr GuestAddress kLabelCaptionFormatAddress = image::kAt8200A314;
constexpr GuestAddress kLabelMarkAddress = image::kAt82006960;
constexpr uint32_t kLabelCaptionTextId = 0x7000024;
constexpr uint32_t kLabelSideTextId = 0x300000A;
constexpr uint32_t kLabelSlotTextId = 0x3000016;
constexpr uint32_t kCaptionBlinkBit = 0x10;
constexpr uint32_t kMarkBlinkMask = 63;
constexpr uint32_t kMarkBlinkShown = 48;

// How far the labels stand from their fighters' screen positions. In mode 10
// a fixed value.
// Departure: otherwise the arithmetic over the HUD layout record is this
// build's own (the console's is not known): the layout's vertical offset plus
// the layout value, on its base, in label steps.
float FighterLabelOffset() {
    if (GetModeControl()->currentMode == kFixedLabelOffsetMode) return LoadFloat(kFixedLabelOffsetAddress);
    GuestPtr<frontend::HudLayoutRecord> layout = frontend::HudLayout();
    return layout->offsetY +
           (layout->layoutValue + LoadFloat(kLabelScaleBaseAddress)) * LoadFloat(kLabelScaleStepAddress);
}

// The slot words are indexed as the console did: callers pass 0 or 1.
GuestAddress ModeSlotWordAddress(int32_t slot) {
    return GuestAddressOf(&GetModeWorkBlock()->modeSlotWords[0]) + 4 * static_cast<uint32_t>(slot);
}

input::PadInputRecord& PadRecord(int32_t pad) { return input::PadTime()->input.slots[pad]; }

void PlayMenuSound(int32_t flag, int32_t first, int32_t second) {
    sound::PlaySoundEffect(flag != 0 ? second : first, LoadFloat(image::kZero));
}

}  // namespace

int16_t GetModeControlShort60() { return GetModeControl()->short60; }
GUEST_ROUTINE_AT(0x821D0A98, GetModeControlShort60);

void ResetModeCounter() { GetModeControl()->framesInMode = 0; }
GUEST_ROUTINE(ResetModeCounter);

GuestAddress GetModeStartRoutine(int32_t mode) { return FindModeEntry(mode)->start; }
GUEST_ROUTINE_AT(0x821D0AA8, GetModeStartRoutine);

GuestAddress GetModeUpdateRoutine(int32_t mode) { return FindModeEntry(mode)->update; }
GUEST_ROUTINE_AT(0x821D0AD8, GetModeUpdateRoutine);

GuestAddress GetModeEndRoutine(int32_t mode) { return FindModeEntry(mode)->end; }
GUEST_ROUTINE_AT(0x821D0B08, GetModeEndRoutine);

GuestAddress GetModeTaskName() { return image::kModeTaskName; }
GUEST_ROUTINE_AT(0x821D0B38, GetModeTaskName);

void EndSystemJobModeB() {}
GUEST_ROUTINE_AT(0x821D0C64, EndSystemJobModeB);

void EndSystemJobModeC() {}
GUEST_ROUTINE_AT(0x821D0D58, EndSystemJobModeC);

void EndSystemJobModeE() {}
GUEST_ROUTINE_AT(0x821D1468, EndSystemJobModeE);

void EndSystemJobModeF() {}
GUEST_ROUTINE_AT(0x821D14F0, EndSystemJobModeF);

GuestAddress SetFighterRestartFlag() {
    GetModeWorkBlock()->fighterRestart = 1;
    return GuestAddressOf(&GetModeWorkBlock()->fighterRestart);
}
GUEST_ROUTINE_AT(0x821D1720, SetFighterRestartFlag);

void SetModeSlotWord(int32_t slot) { Store32(ModeSlotWordAddress(slot), 1); }
GUEST_ROUTINE_AT(0x821D1730, SetModeSlotWord);

void ClearModeSlotWord(int32_t slot) { Store32(ModeSlotWordAddress(slot), 0); }
GUEST_ROUTINE_AT(0x821D1748, ClearModeSlotWord);

int32_t GetModeSlotWord(int32_t slot) { return static_cast<int32_t>(Load32(ModeSlotWordAddress(slot))); }
GUEST_ROUTINE_AT(0x821D1760, GetModeSlotWord);

void ResetSceneToStart() {
    SetSceneState(kSceneStateIdle, -1);
    SetMatchPhase(0);
}
GUEST_ROUTINE_AT(0x821D1778, ResetSceneToStart);

void ResetPhaseInMatchMode() {
    if (GetModeControl()->currentMode == kFlowModeMatch) SetMatchPhase(2);
}
GUEST_ROUTINE_AT(0x821D17A8, ResetPhaseInMatchMode);

void EmptyModeRoutine() {}
GUEST_ROUTINE_AT(0x821D17C0, EmptyModeRoutine);

int32_t SetTitleReturnFlag(int32_t value) {
    GetModeWorkBlock()->titleReturnFlag = value;
    return value;
}
GUEST_ROUTINE_AT(0x821D17C8, SetTitleReturnFlag);

GuestAddress SetInputReleaseFlag() {
    Store32(kInputReleaseFlagAddress, 1);
    return kInputReleaseFlagAddress;
}
GUEST_ROUTINE_AT(0x821D17D8, SetInputReleaseFlag);

GuestAddress ClearInputReleaseFlag() {
    Store32(kInputReleaseFlagAddress, 0);
    return kInputReleaseFlagAddress;
}
GUEST_ROUTINE_AT(0x821D17E8, ClearInputReleaseFlag);

GuestAddress ClearPadLatchPair() {
    GetModeWorkBlock()->padLatches[0] = 0;
    GetModeWorkBlock()->padLatches[1] = 0;
    return GuestAddressOf(&GetModeWorkBlock()->padLatches[1]);
}
GUEST_ROUTINE_AT(0x821D17F8, ClearPadLatchPair);

void PlayMenuSoundA(int32_t flag) { PlayMenuSound(flag, 2, 5); }
GUEST_ROUTINE_AT(0x821D1D90, PlayMenuSoundA);

void PlayMenuSoundB(int32_t flag) { PlayMenuSound(flag, 3, 6); }
GUEST_ROUTINE_AT(0x821D1DB0, PlayMenuSoundB);

void PlayMenuSoundC(int32_t flag) { PlayMenuSound(flag, 1, 4); }
GUEST_ROUTINE_AT(0x821D1DD0, PlayMenuSoundC);

GuestAddress ClearTitleReturnPress() {
    GetModeWorkBlock()->titleReturnPress = 0;
    return GuestAddressOf(&GetModeWorkBlock()->titleReturnPress);
}
GUEST_ROUTINE_AT(0x821D1EC0, ClearTitleReturnPress);

void ChooseDefaultMode() {
    ModeControl& control = *GetModeControl();
    bool invited = input::PadTime()->invitationPending != 0;
    if (control.defaultModeRuns == 0 && !invited) {
        control.attractEntry = 0;
        control.defaultModeRuns = 1;
    }
    SetSystemSubState(1);
    ResetSessionForMode();
    GetModeWorkBlock()->titleReturnFlag = 1;
    int32_t next;
    if (input::PadTime()->invitationPending != 0) {
        next = 5;
    } else {
        PickAttractEntry(-1);
        next = (control.defaultModeRuns & 1) != 0 ? 11 : 12;
    }
    SetRequestedMode(next);
    // Opaque black for the fade. The fade object always exists once the
    // renderer is up; without one there is nothing to colour.
    if (GuestAddress fade = Load32(framework::kScreenEffectPointerAddress)) {
        StoreFloat(fade + 108, 0.0f);
        StoreFloat(fade + 112, 0.0f);
        StoreFloat(fade + 116, 0.0f);
        StoreFloat(fade + 120, 1.0f);
    }
    control.defaultModeRuns = control.defaultModeRuns + 1;
}
GUEST_ROUTINE_AT(0x821D2F78, ChooseDefaultMode);

void ProcessModePadInput() {
    GameState& game = *GetGameState();
    ModeWorkBlock& work = *GetModeWorkBlock();
    bool playersHoldInput = game.playerCount != 0 && game.attractFlag == 0;
    if (!playersHoldInput) {
        for (int32_t p = 0; p < 4; ++p) {
            input::PadInputRecord& pad = PadRecord(p);
            if ((pad.pressed & 0x40u) != 0) pad.pressed = pad.pressed | kReturnButton;
        }
    }
    if (game.sceneHold == 0) {
        if (Load32(kInputReleaseFlagAddress) == 0) {
            for (int32_t p = 0; p < 4; ++p)
                work.padLatches[p] = work.padLatches[p] | (PadRecord(p).pressed & kReturnButton);
            return;
        }
        for (int32_t p = 0; p < 4; ++p) {
            PadRecord(p).pressed = PadRecord(p).pressed | work.padLatches[p];
            work.padLatches[p] = 0;
        }
    }
    UpdateFighterSideCaption(fight::kFighterRecord0Address);
    UpdateFighterSideCaption(fight::kFighterRecord1Address);
    if (game.playerCount != 0 && game.attractFlag == 0) return;
    uint32_t pad = Load32(progress::kActiveUserIndexAddress);
    // Departure: unlike the console, a controlling pad index outside the eight pad
    // records reads no record.
    if (pad >= input::kPadSlotCount) return;
    if (GetModeControl()->currentMode != kFlowModeTitle && work.titleReturnFlag != 0 &&
        (PadRecord(static_cast<int32_t>(pad)).pressed & kReturnButton) != 0) {
        work.titleReturnPress = 1;
        RequestModeChange(kFlowModeTitle, 30);
    }
}
GUEST_ROUTINE_AT(0x821D4340, ProcessModePadInput);

int32_t SetRequestedMode(int32_t mode) {
    GetModeControl()->requestedMode = mode;
    return mode;
}
GUEST_ROUTINE_AT(0x821D4518, SetRequestedMode);

void EndModeTask(int32_t fadeFrames) {
    if (fadeFrames > 0) framework::DimStart(fadeFrames);
    ModeControl& control = *GetModeControl();
    GuestPtr<TaskNode> running = framework::Scheduler()->current;
    if (running == control.managerTask) {
        // Ends the manager's descendants: the mode task and its children.
        framework::EndCurrentTaskDescendants();
    } else if (running && running->level == control.modeTaskLevel) {
        running->command = framework::kTaskCommandEnd;
    } else if (GuestPtr<TaskNode> mode = control.modeTask) {
        // Departure: unlike the console, no mode task (a failed spawn) means nothing to end.
        mode->command = framework::kTaskCommandEnd;
    }
}
GUEST_ROUTINE_AT(0x821D4528, EndModeTask);

void RequestModeChange(int32_t mode, int32_t fadeFrames) {
    GetModeControl()->requestedMode = mode;
    EndModeTask(fadeFrames);
}
GUEST_ROUTINE_AT(0x821D45B0, RequestModeChange);

void SwitchMode(int32_t mode, int32_t fadeFrames) {
    ModeControl& control = *GetModeControl();
    int32_t old = control.currentMode;
    control.requestedMode = kFlowModeNone;
    control.currentMode = mode;
    control.previousMode = old;
    if (fadeFrames > 0) framework::DimStart(fadeFrames);
    framework::RestartTask(framework::Scheduler()->current, GetModeTaskName(), GetModeStartRoutine(mode),
                           GetModeUpdateRoutine(mode), GetModeEndRoutine(mode));
}
GUEST_ROUTINE_AT(0x821D45C8, SwitchMode);

int32_t StoreModeManagerLevel() {
    int32_t level = framework::Scheduler()->current->level;
    GetModeControl()->managerLevel = level;
    return level;
}
GUEST_ROUTINE_AT(0x821D4658, StoreModeManagerLevel);

void DrawFighterDebugLabels() {
    // The print routines are reached through what stands at their addresses,
    // so that a test or a loader may put others there.
    using render::DebugPrintAtStyledText;
    using render::DebugPrintStyledText;
    using render::ResetDebugText;
    using render::SetDebugItemDepth;
    using text::DrawTextLinesAt;
    using text::LookupText;
    const float offset = FighterLabelOffset();
    CallRegistered<&ResetDebugText>(int32_t{0});
    CallRegistered<&DebugPrintStyledText>(image::kLabelHeader);
    GameState& game = *GetGameState();
    const int32_t language = game.textLanguage;
    // The blinks follow the frames the game steps, like the skip prompt's:
    // the debug text they print is simulation-side state.
    const uint32_t blank = input::PadTime()->frameCounter;
    const bool captions = framework::OrFieldsAt4To12(GuestAddressOf(&game.sceneKind)) != 0;
    for (int32_t i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        const fight::FighterDebugLabel& label = f->debugLabel;
        const float x = label.x, y = label.y + offset;
        if (captions && i == game.opener) {
            if ((blank & kCaptionBlinkBit) == 0) continue;
            const GuestAddress caption = CallRegistered<&LookupText>(kLabelCaptionTextId, language);
            const GuestAddress side =
                CallRegistered<&LookupText>(kLabelSideTextId + static_cast<uint32_t>(f->fighterIndex), language);
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), x, y, kLabelCaptionFormatAddress, caption, side);
        } else if (label.text[0] != 0) {
            // The two formats take no arguments: printed as styled text, an
            // escape that would take one does nothing.
            if (GetModeSlotWord(i) == 0) {
                CallRegistered<&DebugPrintAtStyledText>(x, y, image::kLabelFreeSlotFormat);
            } else if ((blank & kMarkBlinkMask) < kMarkBlinkShown) {
                CallRegistered<&SetDebugItemDepth>(static_cast<float>(label.depth));
                CallRegistered<&DebugPrintStyledText>(kLabelMarkAddress);
                CallRegistered<&DrawTextLinesAt>(x, y, CallRegistered<&LookupText>(kLabelSlotTextId, language));
            }
        }
    }
}
GUEST_ROUTINE_AT(0x821D4678, DrawFighterDebugLabels);

int32_t SetSystemSubState(int32_t value) {
    int32_t stored = (value == 2 && GetGameState()->profileGroupSelect == 0) ? 1 : value;
    GetModeControl()->systemSubState = stored;
    return stored;
}
GUEST_ROUTINE_AT(0x821D48F0, SetSystemSubState);

void PushSystemSubState() {
    ModeControl& control = *GetModeControl();
    control.savedSubState = static_cast<int32_t>(control.systemSubState);
    control.systemSubState = 0;
}
GUEST_ROUTINE_AT(0x821D4920, PushSystemSubState);

int32_t PopSystemSubState() {
    ModeControl& control = *GetModeControl();
    control.systemSubState = static_cast<int32_t>(control.savedSubState);
    return control.systemSubState;
}
GUEST_ROUTINE_AT(0x821D4940, PopSystemSubState);

void RaiseModeFlowEvent3() { GetModeFlowEvents()->resetRequest = 1; }
GUEST_ROUTINE_AT(0x821D4958, RaiseModeFlowEvent3);

void RaiseModeFlowEvent2() {
    GetModeFlowEvents()->pendingModeSixteen = 1;
    frontend::SetAllScreensState512();
}
GUEST_ROUTINE_AT(0x821D4968, RaiseModeFlowEvent2);

void ResetModeFlowEvents() {
    ModeFlowEvents& events = *GetModeFlowEvents();
    events.heldReset = 0;
    events.pendingModeSixteen = 0;
    events.resetRequest = 0;
    for (auto& counter : events.holdCounters) counter = -1;
}
GUEST_ROUTINE_AT(0x821D4978, ResetModeFlowEvents);

uint32_t CheckResetHoldCombo(int32_t pad) {
    // Departure: unlike the console, a pad without a hold counter (outside 0..3) never holds.
    if (pad < 0 || pad > 3) return 0;
    ModeFlowEvents& events = *GetModeFlowEvents();
    input::PadInputRecord& record = PadRecord(pad);
    int32_t counter = events.holdCounters[pad];
    if ((record.held & kResetPair) == kResetPair) {
        if (counter >= 0) ++counter;
        else if ((record.pressed & kResetPair) != 0) counter = 0;
        // The rest of the game does not see the pair.
        record.held = record.held & ~kResetPair;
        record.pressed = record.pressed & ~kResetPair;
    } else {
        counter = -1;
    }
    events.holdCounters[pad] = counter;
    return counter > kResetHoldFrames ? 1u : 0u;
}
GUEST_ROUTINE_AT(0x821D49C0, CheckResetHoldCombo);

uint32_t SetupTextLanguage(int32_t language) {
    if (language == -1) language = input::PadTime()->language;
    bool known = language >= 2 && language <= 6;
    int32_t mapped = (language >= 3 && language <= 6) ? language : 1;
    GameState& game = *GetGameState();
    game.textLanguage = mapped;
    game.word15C = 1;
    text::InitTextTables();
    return known ? 1u : 0u;
}
GUEST_ROUTINE_AT(0x821D4A70, SetupTextLanguage);

void StopSoundsIfActive() {
    if (sound::IsSoundQueueBusy() == 0) return;
    sound::StopMusic();
    sound::SetEffectLevelClamped(1.0f);
    sound::RestartCategory3Sound51();
    sound::StopAllPlayerSounds(0);
}
GUEST_ROUTINE_AT(0x821D4B18, StopSoundsIfActive);

}  // namespace game::flow
