// The practice mode's state record: its resets, the damage readouts and
// their popups, the frame update and the damage panel.
#include "game/flow/practice/practice_mode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "game/flow/move_list/move_list_draw.h"
#include "game/frontend/in_match/mode_choice_notices.h"
#include "game/render/debugtext/debug_print.h"
#include "game/progress/presence.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/accessors.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/in_match/mode_choice.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/camera/view_sides.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/panels.h"
#include "game/text/text_tables.h"

namespace game::flow {

namespace {

using framework::TaskNode;

constexpr GuestAddress kSceneKindWord = flow::kGameStateAddress + offsetof(flow::GameState, sceneKind);
constexpr GuestAddress kPlayerRecordWord = flow::kGameStateAddress + offsetof(flow::GameState, controllingPlayer),
                       kOtherRecordWord = flow::kGameStateAddress + offsetof(flow::GameState, opponentFighter);
constexpr GuestAddress kLanguageWord = flow::kGameStateAddress + offsetof(flow::GameState, textLanguage);
constexpr GuestAddress kActionModeWord = 0x824FA09C, kComputerLevelWord = 0x824FA0BC;
constexpr GuestAddress kLevelTable = 0x824F8A20, kBehaviourTable = 0x824F8A40;
constexpr GuestAddress kPadHeldWords = input::kPadTimeStateAddress + offsetof(input::PadTimeState, input),
                       kPadPressedWords = input::kPadTimeStateAddress + offsetof(input::PadTimeState, input) + 4,
                       kPadPresentBytes = input::kPadTimeStateAddress + offsetof(input::PadTimeState, input) + 121;
constexpr uint32_t kPadStride = 136;
constexpr uint32_t kBlinkOnA = 0xFFFF00FF, kBlinkOffA = 0xFF0000FF;

// Float constants of the image.
constexpr GuestAddress kFactorScale = image::kAt82000928;
constexpr GuestAddress kPopupSpeed = image::kAt82000924, kPopupLeftDirection = image::kMinusOne;
constexpr GuestAddress kPopupLeftX = image::kPopupLeftX, kPopupRightX = image::kAt82006CFC;
constexpr GuestAddress kPopupRowStep = image::kAt82004194, kPopupTop = image::kAt82006CF4;
constexpr GuestAddress kCountPopupStart = image::kAt82006D0C, kCountPopupLeftX = image::kAt82003D10;
constexpr GuestAddress kCountMeasureFormat = image::kCountMeasureFormat,
                       kCountMeasureDouble = image::kCountMeasureDouble;
constexpr int32_t kRedFactor = 120;
constexpr int32_t kDamagePopupFrames = 36;
constexpr int32_t kCountPopupFrames = 60;
constexpr uint32_t kPopupFade = 10;

// A value as a variadic routine takes it: a double in its 8-byte slot.
uint64_t Slot(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

GuestPtr<PracticeModeState> State(GuestAddress s) { return GuestPtr<PracticeModeState>(s); }
GuestPtr<FighterRecord> Fighter(GuestAddress a) { return GuestPtr<FighterRecord>(a); }

// Departure: the move list record of fighter index `index`, or null for an index other
// than 0 and 1 (the console indexed the records with whatever it found).
GuestPtr<MoveListRecord> MoveListOf(GuestPtr<PracticeModeState> s, int32_t index) {
    if (index != 0 && index != 1) return {};
    return GuestPtr<MoveListRecord>(s.Address() + offsetof(PracticeModeState, moveLists) +
                                    kMoveListRecordStride * index);
}

// The watched fighter's move list is in a demonstration with its row overlay
// off: no popups and no markers then.
bool DemonstrationHidesReadouts(GuestPtr<PracticeModeState> s, GuestPtr<FighterRecord> p) {
    GuestPtr<MoveListRecord> r = MoveListOf(s, p->fighterIndex);
    return r && r->rowOverlay == 0 && r->state != 0;
}

void ResetBothMoveLists(GuestPtr<PracticeModeState> s) {
    CallRegistered<&ResetMoveListRecord>(MoveListOf(s, 0), fight::kFighterRecord0Address);
    CallRegistered<&ResetMoveListRecord>(MoveListOf(s, 1), fight::kFighterRecord1Address);
}

int32_t LevelChoice(GuestPtr<PracticeModeState> s) { return std::clamp<int32_t>(s->levelChoice, 0, 5); }

void ClearPadWords(int32_t pad) {
    // Only pads 0..3 have records (a computer's pad byte is -1).
    if (pad < 0 || pad > 3) return;
    Store32(kPadHeldWords + kPadStride * uint32_t(pad), 0);
    Store32(kPadPressedWords + kPadStride * uint32_t(pad), 0);
}

GuestPtr<TaskNode> SpawnPopupTask(GuestAddress update) {
    GuestPtr<TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, update, 0);
    if (node) node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    return node;
}

void StepBlink(be<int32_t>& active, be<int32_t>& timer, be<uint32_t>& colour, uint32_t on, uint32_t off, uint32_t idle,
               bool screenOpen) {
    if (active == 0) {
        colour = idle;
        return;
    }
    colour = (timer & 4) != 0 ? on : off;
    if (!screenOpen) timer = timer - 1;
    if (timer < 1) {
        active = 0;
        colour = idle;
    }
}

}  // namespace

bool AnyByteVariable16To20(GuestPtr<FighterRecord> f) {
    for (int v = 16; v <= 20; ++v)
        if (f->byteVariables[v] != 0) return true;
    return false;
}

int32_t RoundPracticeValue(float value) {
    if (!(value == value)) return 0;  // NaN
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    const int32_t n = static_cast<int32_t>(value);
    return value - static_cast<float>(n) > 0.5f && n < INT_MAX ? n + 1 : n;
}

// ---- the state and its resets ----

void ResetMoveListRecord(GuestPtr<MoveListRecord> r, GuestAddress fighter) {
    if (fighter != 0) r->fighter = fighter;
    for (be<int32_t>& first : r->firstItem) first = 0;
    r->page = 0, r->extraPage = 0;
    for (be<int32_t>& c : r->extraCounters) c = 0;
    r->cursorRow = 0, r->extraScroll = 0, r->placementFlag = 0, r->frameCounter = 0, r->state = 0;
    r->rowOverlay = 1;
}
GUEST_ROUTINE_AT(0x821092C8, ResetMoveListRecord);

void InitPracticeModeState(GuestAddress practiceState) {
    GuestPtr<PracticeModeState> s = State(practiceState);
    s->lastHit = 0.0f, s->dummySetting = 0, s->lastFactor = 1.0f, s->comboShowFrames = 0;
    s->comboDamage = 0.0f, s->hitCount = 0, s->lastCombo = 0.0f, s->moveListActive = 0;
    ResetBothMoveLists(s);
    CallRegistered<&flow::SetSceneKindForMode>(kSceneKindWord, int32_t{3});
    s->controlMode = 0, s->lastHit = 0.0f, s->lastFactor = 1.0f, s->dummyAction = 0, s->framesSinceHit = 0;
    s->blinkTimerB = 0, s->blinkTimerA = 0;
    s->appliedControlMode = GetPracticeModeState()->controlMode;
    s->blinkB = 0, s->blinkA = 0;
    s->colourB = kPracticeIdleColourA, s->colourA = kPracticeIdleColourB;
    s->levelChoice = 1, s->dummySetting = 1, s->dummyStateFlag = 0, s->displayMode = 2, s->freezePhase = 0;
    s->savedStyle = 1, s->freezeCountdown = 0;
}
GUEST_ROUTINE_AT(0x821094B8, InitPracticeModeState);

void SetPracticeFighter(GuestAddress practiceState, GuestAddress fighter) {
    GuestPtr<PracticeModeState> s = State(practiceState);
    s->watchedFighter = fighter;
    s->dummy = fighter != 0 ? Fighter(fighter)->opponent.Address() : 0u;
    s->dummyAction = 0, s->lastHit = 0.0f, s->lastFactor = 1.0f;
    CallRegistered<&frontend::SetOpponentControlMode>(practiceState, int32_t{5});
    ResetBothMoveLists(s);
    s->freezePhase = 0, s->dummyStateFlag = 0, s->freezeCountdown = 0;
}
GUEST_ROUTINE_AT(0x821095D0, SetPracticeFighter);

void ResetPracticeDisplay(GuestAddress practiceState) {
    GuestPtr<PracticeModeState> s = State(practiceState);
    s->lastHit = 0.0f, s->lastFactor = 1.0f;
    ResetBothMoveLists(s);
    GuestPtr<PracticeModeState> g = GetPracticeModeState();
    g->freezePhase = 0, g->dummyStateFlag = 0, g->freezeCountdown = 0;
}
GUEST_ROUTINE_AT(0x82109668, ResetPracticeDisplay);

void ResetPracticeModeSettings() {
    GuestPtr<PracticeModeState> s = GetPracticeModeState();
    s->controlMode = 0, s->appliedControlMode = 0, s->dummyAction = 0;
    CallRegistered<&frontend::SetOpponentControlMode>(kPracticeModeStateAddress, int32_t{5});
    s->levelChoice = 1, s->dummySetting = 1, s->dummyStateFlag = 0, s->displayMode = 2, s->freezePhase = 0;
    s->savedStyle = 1, s->freezeCountdown = 0;
}
GUEST_ROUTINE_AT(0x82108C38, ResetPracticeModeSettings);

void ResetMoveListStates() {
    const int32_t index = int32_t(CallRegistered<&framework::GetWordAt24>(kSceneKindWord));
    // Departure: only fighters 0 and 1 have records (the console used any number it found).
    if (index != 0 && index != 1) return;
    GuestPtr<PracticeModeState> s = GetPracticeModeState();
    s->perFighterWord[index] = 0;
    GuestPtr<FighterRecord> opponent = fight::GetFighterRecord(index)->opponent;
    if (!opponent) return;
    for (MoveListRecord& r : s->moveLists) {
        r.state = 0, r.frameCounter = 0;
        r.savedControlMode = opponent->controlMode;
    }
}
GUEST_ROUTINE_AT(0x82108AC8, ResetMoveListStates);

int32_t IsMoveListBusy(GuestAddress fighter) {
    GuestPtr<MoveListRecord> r = MoveListOf(GetPracticeModeState(), Fighter(fighter)->fighterIndex);
    return r && r->state != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82108B70, IsMoveListBusy);

int32_t AnyMoveListFlag() {
    GuestPtr<PracticeModeState> s = GetPracticeModeState();
    return s->moveLists[0].placementFlag != 0 || s->moveLists[1].placementFlag != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82108B98, AnyMoveListFlag);

// ---- damage readouts ----

void SpawnDamagePopup(GuestAddress practiceState, float amount, float factor) {
    GuestPtr<PracticeModeState> s = State(practiceState);
    // Departure: without a watched fighter there is no side to show it on (the console
    // read the fighter words at small addresses).
    if (s->watchedFighter == 0u) return;
    GuestPtr<FighterRecord> p = Fighter(s->watchedFighter);
    if (DemonstrationHidesReadouts(s, p) || s->displayMode == 0) return;
    GuestPtr<TaskNode> node = SpawnPopupTask(GUEST_ADDRESS_OF(RunDamagePopupTask));
    if (!node) return;
    const GuestAddress n = node.Address();
    Store32(n + 80, uint32_t(RoundPracticeValue(amount)));
    Store32(n + 84, uint32_t(RoundPracticeValue(factor * LoadFloat(kFactorScale))));
    const int32_t left =
        CallRegistered<&camera::IsLeftOfLineFromView>(fight::kFighterRecord0Address, fight::kFighterRecord1Address);
    if (left == p->fighterIndex)
        StoreFloat(n + 100, LoadFloat(kPopupLeftX)), StoreFloat(n + 96, LoadFloat(kPopupLeftDirection));
    else StoreFloat(n + 100, LoadFloat(kPopupRightX)), StoreFloat(n + 96, 1.0f);
    const int32_t row = s->popupRow;
    StoreFloat(n + 104, float(row) * LoadFloat(kPopupRowStep) + LoadFloat(kPopupTop));
    s->popupRow = row + 1 >= 3 ? 0 : row + 1;
    Store8(n + 108, 0xFF);
    Store32(n + 88, 0);
    Store32(n + 92, Load32(kPopupSpeed));
}
GUEST_ROUTINE_AT(0x82108EB0, SpawnDamagePopup);

void RecordPracticeDamage(GuestAddress practiceState, float damage, float factor) {
    GuestPtr<PracticeModeState> s = State(practiceState);
    if (GuestPtr<FighterRecord> p = Fighter(s->watchedFighter)) {
        GuestPtr<FighterRecord> q = p->opponent;
        if ((q && q->byteVariables[20] != 0) || p->byteVariables[28] != 0) factor = 1.0f;
    }
    if (damage < 0.0f) damage = -damage;
    CallRegistered<&SpawnDamagePopup>(practiceState, damage, factor);
    s->lastHit = damage;
    s->lastFactor = factor;
    s->comboDamage = std::min<float>(s->comboDamage + damage, LoadFloat(image::kComboCap));
}
GUEST_ROUTINE_AT(0x821090C0, RecordPracticeDamage);

namespace {

// A popup ends once there is no watched fighter, its demonstration hides the
// readouts, or an input freeze runs; true when it ended.
bool PopupEnds(GuestPtr<TaskNode> node) {
    GuestPtr<PracticeModeState> s = GetPracticeModeState();
    const bool ends =
        s->watchedFighter == 0u || DemonstrationHidesReadouts(s, Fighter(s->watchedFighter)) || s->freezePhase != 0;
    if (ends) node->command = framework::kTaskCommandEnd;
    return ends;
}

constexpr GuestAddress kDamagePopupFormat = image::kDamagePopupFormat, kDamagePopupScale = image::kDamagePopupScale;
constexpr uint32_t kCountPopupText = 0x0700007C;

// White in the frames whose age has bit 2 set, else yellow or, from the red
// factor on, red; the alpha byte last.
uint32_t PopupColour(int32_t age, int32_t factor, uint32_t alpha) {
    if ((age & 4) != 0) return 0xFFFFFF00u | alpha;
    return (factor >= kRedFactor ? 0xFF000000u : 0xFFFF0000u) | alpha;
}

}  // namespace

void RunDamagePopupTask() {
    GuestPtr<TaskNode> node = framework::Scheduler()->current;
    if (PopupEnds(node)) return;
    if (GetPracticeModeState()->displayMode == 0) return;
    const GuestAddress n = node.Address();
    const int32_t age = int32_t(Load32(n + 88));
    const uint32_t colour = PopupColour(age, int32_t(Load32(n + 84)), Load8(n + 108));
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), kDamagePopupFormat, Slot(LoadFloat(n + 100)),
                    Slot(LoadFloat(n + 104)), Load64(kDamagePopupScale), colour, Load32(n + 80));
    if (framework::GameHoldWord() != 0) return;
    const float speed = LoadFloat(n + 92);
    StoreFloat(n + 100, LoadFloat(n + 100) + speed * LoadFloat(n + 96));
    StoreFloat(n + 92, speed - 1.0f);
    Store32(n + 88, uint32_t(age + 1));
    const uint32_t alpha = Load8(n + 108);
    Store8(n + 108, speed - 1.0f < 0.0f ? uint8_t(alpha > kPopupFade ? alpha - kPopupFade : 0) : uint8_t{0xFF});
    if (age + 1 >= kDamagePopupFrames) node->command = framework::kTaskCommandEnd;
}
GUEST_ROUTINE_AT(0x821067F0, RunDamagePopupTask);

// The count rises from its start like the damage number and fades the same
// way; it ends after 60 frames.
void RunHitCountPopupTask() {
    GuestPtr<TaskNode> node = framework::Scheduler()->current;
    if (PopupEnds(node)) return;
    if (GetPracticeModeState()->displayMode == 0) return;
    const GuestAddress n = node.Address();
    const int32_t age = int32_t(Load32(n + 80));
    const GuestAddress text = CallRegistered<&text::LookupText>(kCountPopupText, int32_t(Load32(kLanguageWord)));
    const uint32_t colour = (Load32(n + 116) & 0xFFFFFF00u) | Load8(n + 108);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kCountPopupFormat, Slot(LoadFloat(n + 96)),
                    Slot(LoadFloat(n + 100)), colour, Load32(n + 84), text);
    if (framework::GameHoldWord() != 0) return;
    const float speed = LoadFloat(n + 88);
    StoreFloat(n + 96, LoadFloat(n + 96) + speed * LoadFloat(n + 92));
    StoreFloat(n + 88, speed - 1.0f);
    Store32(n + 80, uint32_t(age + 1));
    const uint32_t alpha = Load8(n + 108);
    if (speed - 1.0f < 0.0f) Store8(n + 108, uint8_t(alpha > kPopupFade ? alpha - kPopupFade : 0));
    if (age + 1 >= kCountPopupFrames) node->command = framework::kTaskCommandEnd;
}
GUEST_ROUTINE_AT(0x82106980, RunHitCountPopupTask);

// ---- the frame ----

void ApplyDummyAction(GuestAddress practiceState) {
    static constexpr int8_t kStyles[27] = {5,  7,  9,  11, 6,  8,  10, 12, 13, 14, 26, 27, 28, 21,
                                           22, 23, 24, 25, 31, 32, 33, -1, 34, 37, 37, 37, 38};
    GuestPtr<PracticeModeState> s = State(practiceState);
    const int32_t option = s->dummyAction;
    if (option < 0) return;
    if (option < 27) {
        if (kStyles[option] >= 0)
            CallRegistered<&frontend::SetOpponentControlMode>(practiceState, int32_t{kStyles[option]});
        return;
    }
    if (option > 30) return;  // and 21: no change
    const uint32_t pad = uint32_t(option - 27);
    if (Load8(kPadPresentBytes + kPadStride * pad) != 1) return;
    CallRegistered<&frontend::SetOpponentControlMode>(practiceState, int32_t{1});
    if (const GuestAddress dummy = Load32(kOtherRecordWord)) {
        Store8(dummy + 2, uint8_t(pad));
        Store8(dummy + 3, 1);
    }
}
GUEST_ROUTINE_AT(0x82107B58, ApplyDummyAction);

void SpawnHitCountPopup(GuestAddress practiceState, GuestAddress) {
    GuestPtr<PracticeModeState> s = State(practiceState);
    if (!(s->controlMode != 0 || s->dummyAction == kDummyHitCountAction) || s->displayMode == 0) return;
    if (s->watchedFighter == 0u) return;
    GuestPtr<TaskNode> node = SpawnPopupTask(GUEST_ADDRESS_OF(RunHitCountPopupTask));
    if (!node) return;
    const GuestAddress n = node.Address();
    Store32(n + 84, uint32_t(int32_t(s->hitCount)));
    GuestStackFrame frame(16);
    const GuestAddress w = frame.Take(4, 4), h = frame.Take(4, 4);
    Store32(w, 0);
    Store32(h, 0);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), w, h, kCountMeasureFormat, Load64(kCountMeasureDouble),
                    Load64(kCountMeasureDouble));
    const int32_t left =
        CallRegistered<&camera::IsLeftOfLineFromView>(fight::kFighterRecord0Address, fight::kFighterRecord1Address);
    if (left == Fighter(s->watchedFighter)->fighterIndex)
        StoreFloat(n + 96, LoadFloat(kCountPopupLeftX)), StoreFloat(n + 92, LoadFloat(kPopupLeftDirection));
    else StoreFloat(n + 96, -LoadFloat(w)), StoreFloat(n + 92, 1.0f);
    Store32(n + 80, 0);
    StoreFloat(n + 88, LoadFloat(kCountPopupStart));
    StoreFloat(n + 100, LoadFloat(kFactorScale));
    Store8(n + 108, 0xFF);
    Store32(n + 112, 0);
    Store32(n + 116, 0xFFFFFFFFu);
}
GUEST_ROUTINE_AT(0x82109178, SpawnHitCountPopup);

namespace {
void UpdateComboAndHits(GuestPtr<PracticeModeState> s, GuestPtr<FighterRecord> p, GuestPtr<FighterRecord> q);
}  // namespace

void UpdatePracticeMode(GuestAddress practiceState) {
    GuestPtr<PracticeModeState> s = State(practiceState);
    GuestPtr<FighterRecord> f = Fighter(s->watchedFighter);
    GuestPtr<FighterRecord> p = Fighter(Load32(kPlayerRecordWord));
    GuestPtr<FighterRecord> q = p ? p->opponent : GuestPtr<FighterRecord>();
    // 1. The watched fighter's move list.
    GuestPtr<MoveListRecord> list = f ? MoveListOf(s, f->fighterIndex) : GuestPtr<MoveListRecord>();
    s->moveListActive = list && list->state != 0 ? 1 : 0;
    // 2. The input freeze.
    const int32_t pad = p ? p->padNumber : -1;
    switch (s->freezePhase) {
        case 1:
            if (f) s->savedStyle = f->controlMode, f->controlMode = 0;
            ClearPadWords(pad);
            s->freezeCountdown = 3, s->freezePhase = 2;
            break;
        case 2:
            s->freezeCountdown = s->freezeCountdown - 1;
            ClearPadWords(pad);
            if (s->freezeCountdown < 1) s->freezePhase = 3;
            break;
        case 3:
            if (f) f->controlMode = s->savedStyle;
            ClearPadWords(pad);
            s->freezePhase = 0;
            break;
        default:
            break;
    }
    // 3. A control-mode change.
    if (s->controlMode != s->appliedControlMode) {
        if (s->controlMode == 0 || s->controlMode == 1) {
            s->blinkTimerA = kPracticeBlinkFrames, s->blinkA = 1;
            s->blinkTimerB = kPracticeBlinkFrames, s->blinkB = 1;
        }
        if (s->controlMode == 0) {
            CallRegistered<&ApplyDummyAction>(practiceState);
        } else if (s->controlMode == 1) {
            const int32_t n = LevelChoice(s);
            s->appliedLevel = int32_t(Load32(kLevelTable + 4u * uint32_t(n)));
            s->appliedBehaviour = int32_t(Load32(kBehaviourTable + 4u * uint32_t(n)));
            if (q) q->controlMode = 3;
        }
        s->appliedControlMode = s->controlMode;
    }
    // 4. The computer level, kept applied while the move list is in its menu.
    Store32(kActionModeWord, s->appliedControlMode == 0 ? 1u : 0u);
    if (s->moveListActive == 0) {
        if (s->appliedControlMode == 1) {
            Store32(kComputerLevelWord, 1);
            const int32_t n = LevelChoice(s);
            s->appliedLevel = int32_t(Load32(kLevelTable + 4u * uint32_t(n)));
            s->appliedBehaviour = int32_t(Load32(kBehaviourTable + 4u * uint32_t(n)));
            if (q) {
                const GuestAddress control = opponent::kCpuControlRecordAddress +
                                             opponent::kCpuOpponentRecordSize * uint32_t(q->fighterIndex & 1);
                CallRegistered<&opponent::SetCpuLevel>(control, int32_t(s->appliedLevel));
                CallRegistered<&opponent::SelectCpuBehaviourSet>(control, int32_t(s->appliedBehaviour));
                q->controlMode = 3;
            }
        } else {
            Store32(kComputerLevelWord, 0);
        }
    }
    // 5. The panels.
    CallRegistered<&DrawPracticePanels>(practiceState);
    // 6. The blinking colours stop counting while a front-end screen is open.
    const bool screenOpen = frontend::Screens()->openCount != 0;
    StepBlink(s->blinkA, s->blinkTimerA, s->colourA, kBlinkOnA, kBlinkOffA, kPracticeIdleColourA, screenOpen);
    StepBlink(s->blinkB, s->blinkTimerB, s->colourB, kPracticeIdleColourB, kPracticeIdleColourA, kPracticeIdleColourB,
              screenOpen);
    if (p && q) UpdateComboAndHits(s, p, q);
    // 10. The pad-control flag stays only while a pad option is chosen.
    if (!(s->controlMode == 0 && s->dummyAction >= 27 && s->dummyAction <= 30))
        if (const GuestAddress other = Load32(kOtherRecordWord)) Store8(other + 3, 0);
    // 11. The presence.
    CallRegistered<&progress::UpdateUserPresenceContexts>(int32_t{0}, int32_t{0});
}
GUEST_ROUTINE_AT(0x82109DD0, UpdatePracticeMode);

namespace {

void UpdateComboAndHits(GuestPtr<PracticeModeState> s, GuestPtr<FighterRecord> p, GuestPtr<FighterRecord> q) {
    const GuestAddress practiceState = s.Address();
    // 7. The combo's end.
    const bool dummyHit = AnyByteVariable16To20(q);
    const bool playerRecovered = p->shortVariables[1] == 1;
    if (!dummyHit && playerRecovered) {
        if (s->comboDamage > 0.0f) {
            s->lastCombo = s->comboDamage, s->comboShowFrames = kPracticeComboShowFrames, s->comboDamage = 0.0f;
            if (s->dummySetting != 0) s->dummyStateFlag = 0;
        }
    } else if (dummyHit && !playerRecovered && s->dummySetting != 0) {
        s->dummyStateFlag = 1;
    }
    if (s->comboShowFrames > 0) s->comboShowFrames = s->comboShowFrames - 1;
    // 8. The dummy setting.
    if (s->dummySetting != 0 && (s->dummyStateFlag == 0 || s->dummyStateFlag == 1))
        q->word1848 = s->dummyStateFlag == 0 ? int32_t(s->dummySetting) : 1;
    // 9. The hit counter.
    if (s->dummyAction == kDummyHitCountAction && s->controlMode == 0) {
        const int32_t h = q->byteVariables[45];
        if (h != 0 && h != s->lastHitId) {
            s->hitCount = std::min<int32_t>(s->hitCount + 1, kPracticeHitCountCap);
            s->framesSinceHit = 0;
            CallRegistered<&SpawnHitCountPopup>(practiceState, p.Address());
        }
        if (dummyHit || AnyByteVariable16To20(p)) s->hitCount = 0;
        s->framesSinceHit = s->framesSinceHit + 1;
        if (s->framesSinceHit > kPracticeHitCountTimeout) s->hitCount = 0;
        s->lastHitId = h;
    } else {
        s->hitCount = 0;
    }
}

}  // namespace

// ---- the damage panel ----

namespace {

constexpr GuestAddress kPanelColours = 0x82565990;
constexpr GuestAddress kPanelGrey = image::kAt82003FB4, kPanelAlpha = image::kAt820040F4;
constexpr GuestAddress kPanelBox[4] = {image::kAt820068D0, image::kAt82006800, image::kPracticePanelWidth,
                                       image::kAt82006DAC};

struct PanelLine {
    GuestAddress format, x, y;
};
constexpr PanelLine kTitleLine{image::kAt82006B78, image::kPracticeLabelX, image::kPracticeTitleY};
constexpr PanelLine kLabelLines[2] = {
    {image::kPracticeLabelFormat, image::kPracticeLabelX, image::kPracticeUpperLineY},
    {image::kPracticeLabelFormat, image::kPracticeLabelX, image::kPracticeLowerLineY}};
constexpr PanelLine kHitLine{image::kPracticeHitFormat, image::kPracticeValueX, image::kPracticeUpperLineY};
constexpr PanelLine kSumLine{image::kPracticeCountFormat, image::kPracticeValueX, image::kPracticeLowerLineY};
constexpr PanelLine kComboLine{image::kPracticeCountFormat, image::kPracticeComboX, image::kPracticeLowerLineY};
constexpr uint32_t kTitleText = 0x04000050, kLabelTexts[2] = {0x04000051, 0x04000052};
constexpr uint32_t kYellow = 0xFFFF00FF, kLabelColour = 0x50FFFFFF, kWhite = 0xFFFFFFFF, kRed = 0xFF0000FF;

template <typename... Values>
void PrintLine(const PanelLine& l, uint32_t colour, Values... values) {
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), l.format, Load64(l.x), Load64(l.y),
                    Load64(image::kPanelScale), colour, values...);
}

}  // namespace

void DrawDamagePanel(GuestAddress practiceState) {
    GuestPtr<PracticeModeState> s = State(practiceState);
    const float grey = LoadFloat(kPanelGrey), alpha = LoadFloat(kPanelAlpha);
    GuestPtr<framework::Float4> colours(kPanelColours);
    colours[0] = framework::Float4{grey, grey, grey, alpha};
    colours[1] = framework::Float4{0.0f, 0.0f, 0.0f, alpha};
    GuestStackFrame frame(112);
    const GuestAddress d = frame.Take(112, 16);
    for (int i = 0; i < 4; ++i) StoreFloat(d + 4 * i, LoadFloat(kPanelBox[i]));
    StoreFloat(d + 16, LoadFloat(kPanelBox[0]));
    StoreFloat(d + 24, 1.0f), StoreFloat(d + 28, 1.0f);
    for (uint32_t at : {32u, 48u}) *GuestPtr<framework::Float4>(d + at) = colours[1];
    for (uint32_t at : {64u, 80u}) *GuestPtr<framework::Float4>(d + at) = colours[0];
    *GuestPtr<framework::Float4>(d + 96) = framework::Float4{1.0f, 1.0f, 1.0f, 1.0f};
    CallRegistered<&render::DrawFramedPanel>(GuestPtr<render::FramedPanelStyle>(d), uint32_t{1}, int32_t{1});
    const int32_t language = int32_t(Load32(kLanguageWord));
    const auto text = [&](uint32_t id) { return CallRegistered<&text::LookupText>(id, language); };
    PrintLine(kTitleLine, kYellow, text(kTitleText));
    for (int i = 0; i < 2; ++i) PrintLine(kLabelLines[i], kLabelColour, text(kLabelTexts[i]));
    const int32_t hit = RoundPracticeValue(s->lastHit), sum = RoundPracticeValue(s->comboDamage);
    int32_t factor = RoundPracticeValue(s->lastFactor * LoadFloat(kFactorScale));
    if (factor == 0) factor = 100;
    PrintLine(kHitLine, factor >= kRedFactor ? kRed : kWhite, uint32_t(hit), uint32_t(factor));
    PrintLine(kSumLine, kWhite, uint32_t(sum));
    if (s->lastCombo > 0.0f && s->comboShowFrames > 0) {
        const int32_t combo = RoundPracticeValue(s->lastCombo);
        PrintLine(kComboLine, combo > 100 ? kRed : kYellow, uint32_t(combo));
    }
}
GUEST_ROUTINE_AT(0x821098E8, DrawDamagePanel);

void DrawPracticePanels(GuestAddress practiceState) {
    GuestPtr<PracticeModeState> s = State(practiceState);
    if (frontend::Screens()->openCount != 0) return;
    if (flow::GetGameState()->sceneState != flow::kSceneStateFight || s->displayMode != 2) return;
    CallRegistered<&DrawDamagePanel>(practiceState);
    CallRegistered<&frontend::DrawModeChoiceStatus>(practiceState);
}
GUEST_ROUTINE_AT(0x82109D68, DrawPracticePanels);

}  // namespace game::flow
