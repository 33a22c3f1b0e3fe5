// The pad and time state record: one global record holding the game's
// per-frame input records (eight pad slots, five players, the players' slot
// masks and the held-button repeat timing), the frame-timing settings, the
// frame counters, a mode word and the game language and region. The framework
// (the task runner, the fade, the system state, the debug text) reads it as
// well as the input and every area above: other areas read it through
// PadTime(). The input's routines over it are in game/input/pad_state.h and
// frame_counters.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::input {

// The one PadTimeState of the game (also called the system state, the pad
// input table: its input records come first).
inline constexpr GuestAddress kPadTimeStateAddress = 0x825B3348;

inline constexpr uint32_t kPadSlotCount = 8;
inline constexpr uint32_t kPadPlayerCount = 5;

// One input record, 136 bytes: a pad slot (sampled from a controller) or a
// player (merged from the slots that feed the player).
struct PadInputRecord {
    be<uint32_t> held;          // +0x00
    be<uint32_t> pressed;       // +0x04
    be<uint32_t> released;      // +0x08
    be<uint32_t> repeat;        // +0x0C
    be<float> axes[4];          // +0x10
    be<float> reservedAxes[4];  // +0x20
    be<float> analog[12];       // +0x30
    be<float> directionX;       // +0x60
    be<float> directionY;       // +0x64
    be<uint32_t> previousHeld;  // +0x68
    be<uint32_t> olderHeld;     // +0x6C
    be<float> repeatTimer;      // +0x70  frames left until the next auto-repeat
    be<uint32_t> word74;        // +0x74
    uint8_t absentFrames;       // +0x78
    uint8_t connected;          // +0x79
    uint8_t statusByte1;        // +0x7A
    int8_t directionXByte;      // +0x7B
    int8_t directionYByte;      // +0x7C
    uint8_t statusByte2;        // +0x7D
    uint8_t byte7E;             // +0x7E
    uint8_t padIndex;           // +0x7F
    be<uint32_t> mergedHeld;    // +0x80
    uint8_t lastHorizontal;     // +0x84  4 or 8
    uint8_t lastVertical;       // +0x85  0x10 or 0x20
    uint8_t byte86[2];          // +0x86
};
static_assert(offsetof(PadInputRecord, pressed) == 0x04);
static_assert(offsetof(PadInputRecord, repeat) == 0x0C);
static_assert(offsetof(PadInputRecord, axes) == 0x10);
static_assert(offsetof(PadInputRecord, reservedAxes) == 0x20);
static_assert(offsetof(PadInputRecord, analog) == 0x30);
static_assert(offsetof(PadInputRecord, directionX) == 0x60);
static_assert(offsetof(PadInputRecord, previousHeld) == 0x68);
static_assert(offsetof(PadInputRecord, repeatTimer) == 0x70);
static_assert(offsetof(PadInputRecord, word74) == 0x74);
static_assert(offsetof(PadInputRecord, absentFrames) == 0x78);
static_assert(offsetof(PadInputRecord, connected) == 0x79);
static_assert(offsetof(PadInputRecord, directionXByte) == 0x7B);
static_assert(offsetof(PadInputRecord, padIndex) == 0x7F);
static_assert(offsetof(PadInputRecord, mergedHeld) == 0x80);
static_assert(offsetof(PadInputRecord, lastHorizontal) == 0x84);
static_assert(offsetof(PadInputRecord, byte86) == 0x86);
static_assert(sizeof(PadInputRecord) == 0x88);

// The input records, read by other code as one table of 13 records: the
// slots are entries 0..7, the players 8..12 (entry 8, the first player's
// merged record, is the default record when no player is in control).
struct PadInputBlock {
    // Bit 0x4 of slots[3].repeat (+0x1A4) also lifts the task runner's pause.
    PadInputRecord slots[kPadSlotCount];      // +0x000
    PadInputRecord players[kPadPlayerCount];  // +0x440
    // Nibble k (from the least significant) non-zero: slot k feeds the player.
    be<uint32_t> slotMasks[kPadPlayerCount];  // +0x6E8
    be<float> repeatDelay;                    // +0x6FC  frames before the first auto-repeat
    be<float> repeatInterval;                 // +0x700  frames between auto-repeats
};
static_assert(offsetof(PadInputBlock, players) == 0x440);
static_assert(offsetof(PadInputBlock, slotMasks) == 0x6E8);
static_assert(offsetof(PadInputBlock, repeatDelay) == 0x6FC);
static_assert(offsetof(PadInputBlock, repeatInterval) == 0x700);
static_assert(sizeof(PadInputBlock) == 0x704);

struct PadTimeState {
    PadInputBlock input;                     // +0x000
    uint8_t pad_704[4];                      // +0x704
    GuestPtr<framework::TaskNode> rootTask;  // +0x708  the root task node
    uint8_t pad_70C[4];                      // +0x70C
    uint8_t timingLogByte;                   // +0x710  asks the timing log to draw
    uint8_t vblankCount;                     // +0x711  0xFF at every frame start, raised on each vertical blank
    uint8_t byte712;                         // +0x712
    uint8_t frameFlags[3];                   // +0x713  1 after start-up; the frame end copies [2] into the latch
    uint8_t frameFlagLatch;                  // +0x716
    uint8_t passIndex;                       // +0x717  view index 0..4 being considered
    uint8_t textReady;                       // +0x718
    uint8_t frameFlagA;                      // +0x719
    uint8_t viewPrepareByte;                 // +0x71A
    uint8_t hookDisable;                     // +0x71B  the hook gate, 1 after start-up: with drawSuppressFlag, no hooks
    uint8_t byte71C;                         // +0x71C  2 after start-up
    uint8_t padInputSelector;                // +0x71D  the slot that slot 3's input goes to (3: none)
    int8_t timeCount;                        // +0x71E
    uint8_t drawSuppressFlag;                // +0x71F
    uint8_t frameHoldRequest;                // +0x720  drawing held back next frame (set while a dim runs)
    uint8_t frameHoldLatched;                // +0x721  the request latched for the current frame
    uint8_t startOption;                     // +0x722  the start-up option byte
    uint8_t framesPerSecond;                 // +0x723  60 after start-up
    uint8_t byte724;                         // +0x724
    uint8_t frameRateCompensation;           // +0x725
    uint8_t byte726;                         // +0x726
    uint8_t byte727;                         // +0x727
    be<uint16_t> word728;                    // +0x728
    uint8_t language;                        // +0x72A
    uint8_t region;                          // +0x72B
    be<float> frameStep;                     // +0x72C  time step of a frame
    be<float> frameStepFactor;               // +0x730  game time per displayed frame, 1.0
    be<float> scaleB;                        // +0x734  1.0
    uint8_t pad_738[4];                      // +0x738
    be<uint32_t> vblankCounter;              // +0x73C
    be<uint32_t> frameCounter;               // +0x740
    be<uint32_t> every2Frames;               // +0x744
    be<uint32_t> every4Frames;               // +0x748
    be<uint32_t> every8Frames;               // +0x74C
    be<uint32_t> every16Frames;              // +0x750
    be<uint32_t> mode2Frames;                // +0x754
    be<uint32_t> modeWord;                   // +0x758  mode in the top byte
    uint8_t pad_75C[4];                      // +0x75C
    uint8_t invitationPending;               // +0x760
    uint8_t invitationPad;                   // +0x761
    uint8_t pad_762[2];                      // +0x762
};
static_assert(offsetof(PadTimeState, rootTask) == 0x708);
static_assert(offsetof(PadTimeState, timingLogByte) == 0x710);
static_assert(offsetof(PadTimeState, vblankCount) == 0x711);
static_assert(offsetof(PadTimeState, frameFlags) == 0x713);
static_assert(offsetof(PadTimeState, frameFlagLatch) == 0x716);
static_assert(offsetof(PadTimeState, passIndex) == 0x717);
static_assert(offsetof(PadTimeState, hookDisable) == 0x71B);
static_assert(offsetof(PadTimeState, byte71C) == 0x71C);
static_assert(offsetof(PadTimeState, padInputSelector) == 0x71D);
static_assert(offsetof(PadTimeState, drawSuppressFlag) == 0x71F);
static_assert(offsetof(PadTimeState, frameHoldRequest) == 0x720);
static_assert(offsetof(PadTimeState, frameHoldLatched) == 0x721);
static_assert(offsetof(PadTimeState, startOption) == 0x722);
static_assert(offsetof(PadTimeState, framesPerSecond) == 0x723);
static_assert(offsetof(PadTimeState, frameRateCompensation) == 0x725);
static_assert(offsetof(PadTimeState, byte727) == 0x727);
static_assert(offsetof(PadTimeState, word728) == 0x728);
static_assert(offsetof(PadTimeState, language) == 0x72A);
static_assert(offsetof(PadTimeState, region) == 0x72B);
static_assert(offsetof(PadTimeState, frameStep) == 0x72C);
static_assert(offsetof(PadTimeState, frameStepFactor) == 0x730);
static_assert(offsetof(PadTimeState, scaleB) == 0x734);
static_assert(offsetof(PadTimeState, vblankCounter) == 0x73C);
static_assert(offsetof(PadTimeState, frameCounter) == 0x740);
static_assert(offsetof(PadTimeState, modeWord) == 0x758);
static_assert(offsetof(PadTimeState, invitationPending) == 0x760);
static_assert(sizeof(PadTimeState) == 0x764);

inline GuestPtr<PadTimeState> PadTime() { return GuestPtr<PadTimeState>(kPadTimeStateAddress); }

}  // namespace game::input
