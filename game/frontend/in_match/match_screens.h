// Screens around the match: the pause control and the controller-disconnect
// notice, the timed notice line, the front-end host task and the letterbox
// bars.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::fight {
struct FighterRecord;
}

namespace game::frontend {

inline constexpr uint32_t kPauseButton = 0x8000;
inline constexpr uint32_t kPadRecordSize = 136;
inline constexpr uint32_t kPauseTextId = 0x100000C2;

// The pause control of every frame: the players' pause states, the
// controller-disconnect notices, the fighters' held bytes and the hold word,
// from the pause fields the scene-kind word at `block` starts. Also called
// StepSceneKind.
void UpdatePauseControl(GuestAddress block);  // guest 0x821D6C38

// The address of pad `pad`'s input record; 0 for a pad outside 0..3.
GuestAddress PausePadRecord(int32_t pad);

// One notice line for row `row`: a dark bar and "the pad n is unplugged".
void DrawControllerNotice(int32_t kind, int32_t pad, int32_t row);                   // guest 0x821D63E8
void UpdateFighterPauseState(GuestAddress block, GuestPtr<fight::FighterRecord> f);  // guest 0x821D6608
void DrawFighterDisconnectNotice(GuestAddress block, GuestPtr<fight::FighterRecord> f,
                                 int32_t force);                                          // guest 0x821D6910
void EmptyHook();                                                                         // guest 0x821D6968
void UpdatePadPauseState(GuestAddress block, int32_t pad);                                // guest 0x821D6970
void UpdateSinglePlayerPause(GuestAddress block, GuestPtr<fight::FighterRecord> player);  // guest 0x821D6AC8

// The notice line of 61 frames: the spawner's argument in work word +80.
void UpdateTimedNoticeTask(GuestPtr<framework::TaskNode> node);  // guest 0x821D7170
// Two opaque bars at the top and the bottom of the screen.
void DrawLetterboxBars();  // guest 0x821D8648 (also called DrawDebugPoints)
// The front-end host task, under which the menu flow task runs.
void StartMenuHostTask(GuestPtr<framework::TaskNode> node);   // guest 0x821D91D8
void UpdateMenuHostTask(GuestPtr<framework::TaskNode> node);  // guest 0x821D9210
void EndMenuHostTask(GuestPtr<framework::TaskNode> node);     // guest 0x821D9270
// The game mode's title and sub-title, the fighters' name plates and the
// per-fighter values read from the opponent's bone buffer, every frame.
void DrawMatchCaption();  // guest 0x821DA008 (also called PrepareBoutStep)

}  // namespace game::frontend
