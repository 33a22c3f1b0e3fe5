// The pad and time state: one global record holding the game's per-frame
// input records (eight pad slots, five players, the players' slot masks and
// the held-button repeat timing), the frame-timing settings, the frame
// counters, a mode word and the game language and region. Other code calls
// the record the system state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::input {

inline constexpr GuestAddress kPadTimeStateAddress = 0x825B3348;

inline constexpr uint32_t kPadSlotCount = 8;
inline constexpr uint32_t kPadPlayerCount = 5;

// One input record, 136 bytes: a pad slot (sampled from a controller) or a
// player (merged from the slots that feed the player).
struct PadInputRecord {
    be<uint32_t> held;
    be<uint32_t> pressed;
    be<uint32_t> released;
    be<uint32_t> repeat;
    be<float> axes[4];
    be<float> reservedAxes[4];
    be<float> analog[12];
    be<float> directionX;
    be<float> directionY;
    be<uint32_t> previousHeld;
    be<uint32_t> olderHeld;
    be<float> repeatTimer;  // frames left until the next auto-repeat
    be<uint32_t> word74;
    uint8_t absentFrames;
    uint8_t connected;
    uint8_t statusByte1;
    int8_t directionXByte;
    int8_t directionYByte;
    uint8_t statusByte2;
    uint8_t byte7E;
    uint8_t padIndex;
    be<uint32_t> mergedHeld;
    uint8_t lastHorizontal;  // 4 or 8
    uint8_t lastVertical;    // 0x10 or 0x20
    uint8_t byte86[2];
};
static_assert(sizeof(PadInputRecord) == 136);
static_assert(offsetof(PadInputRecord, pressed) == 4);
static_assert(offsetof(PadInputRecord, repeat) == 12);
static_assert(offsetof(PadInputRecord, axes) == 16);
static_assert(offsetof(PadInputRecord, analog) == 48);
static_assert(offsetof(PadInputRecord, directionX) == 96);
static_assert(offsetof(PadInputRecord, previousHeld) == 104);
static_assert(offsetof(PadInputRecord, repeatTimer) == 112);
static_assert(offsetof(PadInputRecord, absentFrames) == 120);
static_assert(offsetof(PadInputRecord, connected) == 121);
static_assert(offsetof(PadInputRecord, padIndex) == 127);
static_assert(offsetof(PadInputRecord, mergedHeld) == 128);
static_assert(offsetof(PadInputRecord, lastHorizontal) == 132);

struct PadInputBlock {
    PadInputRecord slots[kPadSlotCount];
    PadInputRecord players[kPadPlayerCount];
    // Nibble k (from the least significant) non-zero: slot k feeds the player.
    be<uint32_t> slotMasks[kPadPlayerCount];
    be<float> repeatDelay;     // frames before the first auto-repeat
    be<float> repeatInterval;  // frames between auto-repeats
};
static_assert(sizeof(PadInputBlock) == 1796);
static_assert(offsetof(PadInputBlock, players) == 1088);
static_assert(offsetof(PadInputBlock, slotMasks) == 1768);
static_assert(offsetof(PadInputBlock, repeatDelay) == 1788);

struct PadTimeState {
    PadInputBlock input;
    uint8_t pad_0704[4];
    be<uint32_t> rootTask;  // the root task node
    uint8_t pad_070C[4];
    uint8_t timingLogByte;
    uint8_t vblankCount;  // 0xFF at every frame start, raised on each vertical blank
    uint8_t byte712;
    uint8_t frameFlags[3];  // 1 after start-up
    uint8_t frameFlagLatch;
    uint8_t passIndex;  // view index 0..4 being considered
    uint8_t textReady;
    uint8_t frameFlagA;
    uint8_t viewPrepareByte;
    uint8_t hookDisable;       // 1 after start-up
    uint8_t byte71C;           // 2 after start-up
    uint8_t padInputSelector;  // the slot that slot 3's input goes to (3: none)
    int8_t timeCount;
    uint8_t drawSuppressFlag;
    uint8_t frameHoldRequest;
    uint8_t frameHoldLatched;
    uint8_t startOption;      // the start-up option byte
    uint8_t framesPerSecond;  // 60 after start-up
    uint8_t byte724;
    uint8_t frameRateCompensation;
    uint8_t byte726;
    uint8_t byte727;
    be<uint16_t> word728;
    uint8_t language;
    uint8_t region;
    be<float> frameStep;        // time step of a frame
    be<float> frameStepFactor;  // game time per displayed frame, 1.0
    be<float> scaleB;           // 1.0
    uint8_t pad_0738[4];
    be<uint32_t> vblankCounter;
    be<uint32_t> frameCounter;
    be<uint32_t> every2Frames;
    be<uint32_t> every4Frames;
    be<uint32_t> every8Frames;
    be<uint32_t> every16Frames;
    be<uint32_t> mode2Frames;
    be<uint32_t> modeWord;  // mode in the top byte
    uint8_t pad_075C[4];
    uint8_t invitationPending;
    uint8_t invitationPad;
    uint8_t pad_0762[2];
};
static_assert(offsetof(PadTimeState, rootTask) == 1800);
static_assert(offsetof(PadTimeState, vblankCount) == 1809);
static_assert(offsetof(PadTimeState, frameFlags) == 1811);
static_assert(offsetof(PadTimeState, passIndex) == 1815);
static_assert(offsetof(PadTimeState, hookDisable) == 1819);
static_assert(offsetof(PadTimeState, padInputSelector) == 1821);
static_assert(offsetof(PadTimeState, drawSuppressFlag) == 1823);
static_assert(offsetof(PadTimeState, startOption) == 1826);
static_assert(offsetof(PadTimeState, frameHoldLatched) == 1825);
static_assert(offsetof(PadTimeState, framesPerSecond) == 1827);
static_assert(offsetof(PadTimeState, frameRateCompensation) == 1829);
static_assert(offsetof(PadTimeState, word728) == 1832);
static_assert(offsetof(PadTimeState, language) == 1834);
static_assert(offsetof(PadTimeState, region) == 1835);
static_assert(offsetof(PadTimeState, frameStep) == 1836);
static_assert(offsetof(PadTimeState, frameStepFactor) == 1840);
static_assert(offsetof(PadTimeState, vblankCounter) == 1852);
static_assert(offsetof(PadTimeState, frameCounter) == 1856);
static_assert(offsetof(PadTimeState, modeWord) == 1880);
static_assert(offsetof(PadTimeState, invitationPending) == 1888);
static_assert(sizeof(PadTimeState) == 1892);

using SystemState = PadTimeState;

inline GuestPtr<PadTimeState> PadTime() { return GuestPtr<PadTimeState>(kPadTimeStateAddress); }

// Data of the game image whose addresses are not known: this build's values,
// overwritable by the image loader or a test.
struct PadTimeImageData {
    // Held-button repeat timing in frames when 0.0 is asked for.
    float defaultRepeatDelay = 24.0f;
    float defaultRepeatInterval = 6.0f;
    // Low 24 bits of the mode word, by mode.
    uint32_t modeTable[256] = {};
    // Sixteen pairs of signed bytes, indexed by bits 10..13 of a button word:
    // the digital direction (x +1 for bit 10, -1 for bit 11; y +1 for bit 12,
    // -1 for bit 13).
    int8_t pairTable[16][2] = {{0, 0},  {1, 0},  {-1, 0},  {0, 0},  {0, 1}, {1, 1}, {-1, 1}, {0, 1},
                               {0, -1}, {1, -1}, {-1, -1}, {0, -1}, {0, 0}, {1, 0}, {-1, 0}, {0, 0}};
};
inline PadTimeImageData g_padTimeImageData;

// Clears the record, writes its start-up values and keeps the low byte of
// `option`. Runs once before the first frame.
void InitPadTimeState(uint32_t option);  // also called InitSystemState
// 0.0 (either sign) selects the default; anything else, NaN too, is stored.
void SetInputRepeatTiming(float delay, float interval);  // also called SetTimeScale, SetPadRepeatTiming
// The console's language and game region into the record.
void InitRegionSettings();
// Second, minute, hour, 0, day, month, year modulo 100.
void GetPackedDateTime(GuestAddress out);
int32_t GetPairTableFirst(uint32_t word);                                       // also called ReadIndexedStateByte
int32_t GetPairTableSecond(uint32_t word);                                      // also called PadCapsByte
void GetPairTableBoth(uint32_t word, GuestAddress first, GuestAddress second);  // also called DirectionBitsToAxes
// Per-frame step of the counters; runs the frame's pad input first.
void AdvanceFrameCounters();
// Zeroes the four words at `record` and polls every pad (null: nothing).
void ClearAndPollPads(GuestAddress record);  // also called ClearPadRecordInput, ReplayPadInput
void CopyIfPositive(GuestAddress destination, GuestAddress source, int32_t count);
void PadTimeNoOpA();
void PadTimeNoOpB();

}  // namespace game::input
