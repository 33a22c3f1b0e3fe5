// The game's static initialisers: the routines the console runtime's start-up
// runs, in list order, before the game's main routine, so that globals whose
// starting state needs code have it. A global that needs tearing down adds
// its exit routine to the runtime's exit list, which runs only on an orderly
// exit (the running game never reaches one).
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::main {

// The panel base class word of the front-end's PlayRecord (flow::kPlayRecordAddress).
inline constexpr uint32_t kPlayRecordBaseClass = image::kAt820264AC;
// The 56-byte model instance that lies in front of the game state.
inline constexpr GuestAddress kGameStateInstanceAddress = 0x825A0178;
// The table that follows the screen text state, cleared at start.
inline constexpr GuestAddress kScreenTextTableAddress = 0x825B0D90;
inline constexpr uint32_t kScreenTextTableWords = 1588;

// Class words and table words of the game image the initialisers copy
// (host memory, filled by the image loader or tests).
struct StaticInitImageData {
    uint32_t viewCameraClass = 0;  // +1700 of a view record: the camera blend set
    uint32_t viewSecondClass = 0;  // +1976
    // +4464: the render object, whose class table lies at a known place.
    uint32_t viewRenderClass = image::kViewRenderObjectClass;
    uint32_t viewCameraBaseClass = 0;
    uint32_t viewSecondBaseClass = 0;
    uint32_t viewRenderBaseClass = 0;
    uint32_t screenTextBaseClass = 0;
    uint32_t fontSlotWord = 0;         // word 0 of every debug font slot
    uint32_t fontLayoutTable[6] = {};  // the layouts the slots take, in the table's order
};
inline StaticInitImageData g_staticInitImageData;

// In the order the start-up runs them.
void InitButtonAssignmentTable();
void InitPlayRecordGlobal();  // guest 0x824D28A0
void ExitPlayRecordGlobal();  // guest 0x824D3858
void InitBufferSlotGlobals();
void ExitBufferSlotGlobals();
void InitFighterRecordGlobals();  // guest 0x824D2990
void ExitFighterRecordGlobals();  // guest 0x824D38E8
void InitGameStateInstance();
void ExitGameStateInstance();
void ClearGameStateWords();
void InitDebugFontSlots();
void InitViewRecordMembers();
void ExitViewRecordMembers();
void InitDeviceObjects();
void ExitDeviceObjects();
void InitScreenTextState();
void ExitScreenTextState();
void ClearScreenTextTable();
// Registers the camera controllers' exit routine; the controllers get their
// starting state from the camera's start-up.
void InitCameraControllerGlobals();
void ExitCameraControllers();
// The sound manager's 32 channel records hold eight voice handles each; all
// 256 start (and end) as empty handles.
void InitSoundChannelHandles();
void ExitSoundChannelHandles();
// The sound front-end's other handles, each family with its exit routine:
// the positional sounds' two, the four stage ambience handles, the music
// stream's and the one for requests whose caller keeps no handle.
void InitPositionalSoundHandles();
void ExitPositionalSoundHandles();
void InitStageAmbienceHandles();
void ExitStageAmbienceHandles();
void InitMusicStreamHandle();
void ExitMusicStreamHandle();
void InitSoundRequestHandle();
void ExitSoundRequestHandle();
// The storage hub's list objects: its four lists and the start menu's two.
void InitMenuHubLists();
void InitStartMenuLists();

// The computer opponent's 28 action objects, one initialiser each (named by
// the object's style).
void InitCpuActionObject05();
void InitCpuActionObject06();
void InitCpuActionObject07();
void InitCpuActionObject08();
void InitCpuActionObject09();
void InitCpuActionObject10();
void InitCpuActionObject11();
void InitCpuActionObject12();
void InitCpuActionObject13();
void InitCpuActionObject14();
void InitCpuActionObject15();
void InitCpuActionObject16();
void InitCpuActionObject19();
void InitCpuActionObject20();
void InitCpuActionObject21();
void InitCpuActionObject22();
void InitCpuActionObject23();
void InitCpuActionObject24();
void InitCpuActionObject25();
void InitCpuActionObject26();
void InitCpuActionObject27();
void InitCpuActionObject28();
void InitCpuActionObject31();
void InitCpuActionObject32();
void InitCpuActionObject33();
void InitCpuActionObject34();
void InitCpuActionObject37();
void InitCpuActionObject38();

}  // namespace game::main
