// The in-match mode-choice handlers.
#include "game/frontend/in_match/mode_choice.h"

#include "game/camera/camera_controller.h"
#include "game/camera/directed_works.h"
#include "game/camera/fight_camera.h"
#include "game/flow/practice/practice_mode.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/restart_sequence.h"
#include "game/flow/scenes/scene_task.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/opponent/cpu_session.h"
#include "game/opponent/cpu_step.h"
#include "game/records/fighter_record.h"

namespace game::frontend {

namespace {

GuestPtr<fight::FighterRecord> ControllingRecord() {
    return GuestPtr<fight::FighterRecord>(Load32(kModeChoiceControllingRecordWord));
}
bool PadPresent(int32_t pad) { return input::PadTime()->input.slots[pad & 3].connected == 1; }

}  // namespace

void RelinkCameraToPlayer() {
    flow::RunModeSevenHook();
    camera::ClearCameraWorkFlags();
    camera::ControllerPtr controller = camera::ActiveCameraController();
    if (controller) {
        camera::NodePtr child = camera::CameraGetChild(controller, 0);
        camera::SelectCameraChild(controller, 0);
        if (child && ControllingRecord())
            camera::SetCameraLinkTarget(camera::FightCameraPtr(child.Address()), 0, ControllingRecord());
    }
    flow::GetPracticeModeState()->freezePhase = 1;  // an input freeze
}
GUEST_ROUTINE_AT(0x82106650, RelinkCameraToPlayer);

void SetOpponentControlMode(GuestAddress, int32_t mode) {
    GuestPtr<fight::FighterRecord> record = ControllingRecord()->opponent;
    record->controlMode = mode;
    record->rawPadWords[1] = 0;
    record->rawPadWords[0] = 0;
    // Departure: a computer's pad byte (-1) names no pad record: nothing to clear (the
    // console cleared the words 136 bytes before the block).
    if (GuestPtr<input::PadInputRecord> pad = input::BlockPadRecord(record->padNumber)) {
        pad->held = 0;
        pad->pressed = 0;
    }
    if (record->fighterIndex != 0) opponent::LoadCpuPresetsB();
    else opponent::LoadCpuPresetsA();
}
GUEST_ROUTINE_AT(0x82106C48, SetOpponentControlMode);

void ChooseModeEntry(int32_t entry, int32_t mode) {
    const bool padEntry = entry >= 27 && entry <= 30;
    if (padEntry && !PadPresent(entry - 27)) return;
    RelinkCameraToPlayer();
    GuestPtr<flow::PracticeModeState> block = flow::GetPracticeModeState();
    block->dummyAction = entry;
    SetOpponentControlMode(flow::kPracticeModeStateAddress, mode);
    block->blinkTimerB = flow::kPracticeBlinkFrames;
    block->blinkB = 1;
    SetAllScreensState512();
    if (padEntry) {
        GuestAddress record = Load32(kModeChoiceHandedRecordWord);
        Store8(record + 2, uint8_t(entry - 27));
        Store8(record + 3, 1);
    }
}

// The handlers the page's action table names, one per entry.
void ChooseModeEntry0() { ChooseModeEntry(0, 5); }
GUEST_ROUTINE_AT(0x82107068, ChooseModeEntry0);
void ChooseModeEntry1() { ChooseModeEntry(1, 7); }
GUEST_ROUTINE_AT(0x821070C0, ChooseModeEntry1);
void ChooseModeEntry2() { ChooseModeEntry(2, 9); }
GUEST_ROUTINE_AT(0x82107118, ChooseModeEntry2);
void ChooseModeEntry3() { ChooseModeEntry(3, 11); }
GUEST_ROUTINE_AT(0x82107170, ChooseModeEntry3);
void ChooseModeEntry4() { ChooseModeEntry(4, 6); }
GUEST_ROUTINE_AT(0x821071C8, ChooseModeEntry4);
void ChooseModeEntry5() { ChooseModeEntry(5, 8); }
GUEST_ROUTINE_AT(0x82107220, ChooseModeEntry5);
void ChooseModeEntry6() { ChooseModeEntry(6, 10); }
GUEST_ROUTINE_AT(0x82107278, ChooseModeEntry6);
void ChooseModeEntry7() { ChooseModeEntry(7, 12); }
GUEST_ROUTINE_AT(0x821072D0, ChooseModeEntry7);
void ChooseModeEntry8() { ChooseModeEntry(8, 13); }
GUEST_ROUTINE_AT(0x82107328, ChooseModeEntry8);
void ChooseModeEntry9() { ChooseModeEntry(9, 14); }
GUEST_ROUTINE_AT(0x82107380, ChooseModeEntry9);
void ChooseModeEntry10() { ChooseModeEntry(10, 26); }
GUEST_ROUTINE_AT(0x821073D8, ChooseModeEntry10);
void ChooseModeEntry11() { ChooseModeEntry(11, 27); }
GUEST_ROUTINE_AT(0x82107430, ChooseModeEntry11);
void ChooseModeEntry12() { ChooseModeEntry(12, 28); }
GUEST_ROUTINE_AT(0x82107488, ChooseModeEntry12);
void ChooseModeEntry13() { ChooseModeEntry(13, 21); }
GUEST_ROUTINE_AT(0x821074E0, ChooseModeEntry13);
void ChooseModeEntry14() { ChooseModeEntry(14, 22); }
GUEST_ROUTINE_AT(0x82107538, ChooseModeEntry14);
void ChooseModeEntry15() { ChooseModeEntry(15, 23); }
GUEST_ROUTINE_AT(0x82107590, ChooseModeEntry15);
void ChooseModeEntry16() { ChooseModeEntry(16, 24); }
GUEST_ROUTINE_AT(0x821075E8, ChooseModeEntry16);
void ChooseModeEntry17() { ChooseModeEntry(17, 25); }
GUEST_ROUTINE_AT(0x82107640, ChooseModeEntry17);
void ChooseModeEntry18() { ChooseModeEntry(18, 31); }
GUEST_ROUTINE_AT(0x82107698, ChooseModeEntry18);
void ChooseModeEntry19() { ChooseModeEntry(19, 32); }
GUEST_ROUTINE_AT(0x821076F0, ChooseModeEntry19);
void ChooseModeEntry20() { ChooseModeEntry(20, 33); }
GUEST_ROUTINE_AT(0x82107748, ChooseModeEntry20);
void ChooseModeEntry22() { ChooseModeEntry(22, 34); }
GUEST_ROUTINE_AT(0x821077A0, ChooseModeEntry22);
void ChooseModeEntry25() { ChooseModeEntry(25, 37); }
GUEST_ROUTINE_AT(0x821077F8, ChooseModeEntry25);
void ChooseModeEntry26() { ChooseModeEntry(26, 38); }
GUEST_ROUTINE_AT(0x82107850, ChooseModeEntry26);
void ChooseModeEntry27() { ChooseModeEntry(27, 1); }
GUEST_ROUTINE_AT(0x821078A8, ChooseModeEntry27);
void ChooseModeEntry28() { ChooseModeEntry(28, 1); }
GUEST_ROUTINE_AT(0x82107938, ChooseModeEntry28);
void ChooseModeEntry29() { ChooseModeEntry(29, 1); }
GUEST_ROUTINE_AT(0x821079C8, ChooseModeEntry29);
void ChooseModeEntry30() { ChooseModeEntry(30, 1); }
GUEST_ROUTINE_AT(0x82107A58, ChooseModeEntry30);

void EnablePadEntries() {
    for (uint32_t k = 0; k < 4; ++k) Store32(kPadEntryEnableAddress + 32 * k, PadPresent(int32_t(k)) ? 1u : 0u);
    GuestAddress record = flow::GetPracticeModeState()->watchedFighter;
    if (record == 0) return;
    // Departure: only a pad 0..3 has an entry (the console wrote any other index's word).
    const int8_t pad = int8_t(Load8(record + 2));
    if (pad >= 0 && pad < 4) Store32(kPadEntryEnableAddress + 32 * uint32_t(pad), 0);
}
GUEST_ROUTINE_AT(0x82107AE8, EnablePadEntries);

}  // namespace game::frontend
