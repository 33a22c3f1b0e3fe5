// Mode control: the mode manager runs one mode task at a time from the mode
// table; routines anywhere ask for the next mode, which starts once the old
// mode task and the archive reads are done. Also the system sub-state, the
// manager's pad pass and the small mode routines (the manager's update and the
// game-flow root are in mode_manager.h, the reset and return requests in
// game_reset.h).
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

// ---- the mode table and mode requests ----------------------------------------------

int16_t GetModeControlShort60();                           // guest 0x821D0A98
GuestAddress GetModeStartRoutine(int32_t mode);            // guest 0x821D0AA8
GuestAddress GetModeUpdateRoutine(int32_t mode);           // guest 0x821D0AD8
GuestAddress GetModeEndRoutine(int32_t mode);              // guest 0x821D0B08
GuestAddress GetModeTaskName();                            // guest 0x821D0B38
int32_t SetRequestedMode(int32_t mode);                    // guest 0x821D4518
void EndModeTask(int32_t fadeFrames);                      // guest 0x821D4528
void RequestModeChange(int32_t mode, int32_t fadeFrames);  // guest 0x821D45B0
void SwitchMode(int32_t mode, int32_t fadeFrames);         // guest 0x821D45C8
// Picks and stores the next mode when none was requested; ends nothing.
void ChooseDefaultMode();  // guest 0x821D2F78
// Clears the mode record's frame counter (framesInMode).
void ResetModeCounter();  // address unknown

// ---- the manager ----------------------------------------------------------------------

void ProcessModePadInput();                    // guest 0x821D4340
int32_t StoreModeManagerLevel();               // guest 0x821D4658
void DrawFighterDebugLabels();                 // guest 0x821D4678
int32_t SetSystemSubState(int32_t value);      // guest 0x821D48F0
void PushSystemSubState();                     // guest 0x821D4920
int32_t PopSystemSubState();                   // guest 0x821D4940
void RaiseModeFlowEvent3();                    // guest 0x821D4958 (also called RaiseSystemFlowRequest)
void RaiseModeFlowEvent2();                    // guest 0x821D4968 (also called RequestFrontEndExit)
void ResetModeFlowEvents();                    // guest 0x821D4978
uint32_t CheckResetHoldCombo(int32_t pad);     // guest 0x821D49C0
uint32_t SetupTextLanguage(int32_t language);  // guest 0x821D4A70
void StopSoundsIfActive();                     // guest 0x821D4B18

// ---- the fighter records' members ----------------------------------------------------

// The element vtable of the sub-record's five elements, the base vtable the
// teardown writes back, and the game-image float 0.0 (game-image data).
inline constexpr uint32_t kBaseObjectVtable = image::kAt8200D1D8;
// Each fighter record's 768 matrices of 64 bytes, set to identity at start.
inline constexpr uint32_t kFighterMatrixOffset = 0x4E3C;
inline constexpr uint32_t kFighterMatrixCount = 768;

// ---- small mode routines ----------------------------------------------------------------

GuestAddress SetFighterRestartFlag();       // guest 0x821D1720
void SetModeSlotWord(int32_t slot);         // guest 0x821D1730
void ClearModeSlotWord(int32_t slot);       // guest 0x821D1748
int32_t GetModeSlotWord(int32_t slot);      // guest 0x821D1760
void ResetSceneToStart();                   // guest 0x821D1778
void ResetPhaseInMatchMode();               // guest 0x821D17A8
void EmptyModeRoutine();                    // guest 0x821D17C0
int32_t SetTitleReturnFlag(int32_t value);  // guest 0x821D17C8
GuestAddress SetInputReleaseFlag();         // guest 0x821D17D8
GuestAddress ClearInputReleaseFlag();       // guest 0x821D17E8
GuestAddress ClearPadLatchPair();           // guest 0x821D17F8
void PlayMenuSoundA(int32_t flag);          // guest 0x821D1D90
void PlayMenuSoundB(int32_t flag);          // guest 0x821D1DB0
void PlayMenuSoundC(int32_t flag);          // guest 0x821D1DD0
GuestAddress ClearTitleReturnPress();       // guest 0x821D1EC0
void EndSystemJobModeB();                   // guest 0x821D0C64
void EndSystemJobModeC();                   // guest 0x821D0D58
void EndSystemJobModeE();                   // guest 0x821D1468
void EndSystemJobModeF();                   // guest 0x821D14F0

}  // namespace game::flow
