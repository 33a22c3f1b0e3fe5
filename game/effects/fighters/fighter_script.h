// The fighter script interpreter: small compiled programs of the motion data
// that compute with 16-bit integers on one shared operand stack, keep 256
// variables per fighter and call native routines of the game by number.
#pragma once

#include <cstdint>

#include "game/doors/effects.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}

namespace game::effects {

// ---- guest records and globals --------------------------------------------------------

// The operand stack: grows toward lower indices, every index masked.
struct ScriptRing {
    be<uint16_t> framePos;        // +0x00  index of the current frame's first local
    be<uint16_t> stackPos;        // +0x02  index of the top element
    be<uint32_t> indexMask;       // +0x04  capacity - 1 (capacity a power of two)
    GuestPtr<be<int16_t>> slots;  // +0x08
};
static_assert(sizeof(ScriptRing) == 12);
static_assert(offsetof(ScriptRing, stackPos) == 2 && offsetof(ScriptRing, indexMask) == 4);
static_assert(offsetof(ScriptRing, slots) == 8);

inline constexpr int32_t kScriptVariableCount = 256;  // per fighter
inline constexpr int32_t kScriptStackSlots = 1024;    // the game's stack
inline constexpr int32_t kScriptArgCount = 255;       // room of ScriptArgs

// Two rows of 256 signed 16-bit variables, row f for fighter f.
inline constexpr GuestAddress kScriptVariableTableAddress = 0x82579840;
// Guest pointer to the row of the fighter whose script is running.
inline constexpr GuestAddress kCurrentScriptRowAddress = 0x82579C40;
// Non-zero tells the interpreter to end after a native call.
inline constexpr GuestAddress kScriptStopWordAddress = 0x8257A478;
// Two status words cleared at each script start, left to the natives.
inline constexpr GuestAddress kScriptStatusHalfAddress = 0x8257A47C;
inline constexpr GuestAddress kScriptStatusWordAddress = 0x8257A480;

// Instructions one script run may execute before it is ended with result 0.
// Scripts of the motion data finish in a few hundred; a run that reaches the
// budget is looping (a malformed script) and is logged.
inline constexpr uint32_t kScriptStepBudget = 1u << 20;

// ---- host-side: where the image keeps the interpreter's data --------------------------
// Host memory, not guest memory. The guest addresses of the operand stack
// (header with its 1024-slot buffer right after it), of the native argument
// array (room for 255 values) and of the native routine table with its
// length; the image loader or a test fills them. A zero stack address means
// no stack: scripts then end at once with result 0.
struct ScriptImageData {
    GuestAddress scriptStack = 0;
    GuestAddress scriptArgs = 0;
    GuestAddress nativeTable = 0;
    uint32_t nativeCount = 0;
};
inline ScriptImageData g_scriptImageData;

// ---- routines ---------------------------------------------------------------------------

// Sets up a stack ring; a null buffer is allocated (capacity x 2 bytes).
// 0 on success, -1 when the header or the buffer is missing.
int32_t InitScriptRing(GuestPtr<ScriptRing> header, GuestAddress buffer, int32_t capacity);
// Sets up the game's stack with its fixed 1024-slot buffer. Also called
// InitObjectTable.
void InitScriptStack();  // 0x821A4060
// GetScriptVariable, ResetScriptVariables, RunFighterScript, StopScript: in the effects door (game/doors/effects.h),
// which lower rooms call them through.

// Opens a frame of n locals (n <= 0 changes nothing).
void EnterScriptFrame(GuestPtr<ScriptRing> header, int32_t n);
// The interpreter proper, entered through RunFighterScript.
int32_t InterpretScript(GuestPtr<fight::FighterRecord> owner, GuestAddress script);

}  // namespace game::effects
