// The computer opponent's module set-up and session reset.
#pragma once

#include "guest/kit.h"

namespace game::opponent {

void ResetCpuForSession(GuestAddress fighter);  // guest 0x820F5E38
void InitCpuModule(GuestAddress parent);        // guest 0x820FF500

// One step of the computer opponent for the fighter: `controller` is its
// 596-byte controller record (0x825619F8 + 596 x fighter index).
void StepCpuController(GuestAddress controller, GuestAddress fighter);  // guest 0x820FC750

// ---- reached by the match start and the scene task (not built yet) ----
// The computer-opponent record of side i: 9504 bytes at 0x825595F8 + 9504 x i.
inline constexpr GuestAddress kCpuOpponentRecordsAddress = 0x825595F8;
inline constexpr uint32_t kCpuOpponentRecordSize = 9504;
void SetCpuLevel(GuestAddress record, int32_t level);           // guest 0x820F34A8
void SelectCpuBehaviourSet(GuestAddress record, int32_t set);   // guest 0x820F3560
void SetCpuRecordWord(GuestAddress record, int32_t word);       // guest 0x820F5E30
void SetupCpuOpponent(GuestAddress fighter, int32_t argument);  // guest 0x820FBCD8

}  // namespace game::opponent
