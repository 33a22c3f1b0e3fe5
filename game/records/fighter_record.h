// The two fighter records of a match and the records they hold: the motion
// slots with their timed entries, the motion tracks, the motion banks with
// their entries and action records, the per-character info records and the
// globals the fighter code shares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/fighter_pose.h"
#include "game/records/game_modes.h"
#include "game/records/player_card.h"
#include "game/records/read_completion.h"
#include "game/records/vectors.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
struct NamedArena;
}  // namespace game::framework

namespace game::fight {

inline constexpr GuestAddress kFighterRecord0Address = 0x8257E460;
inline constexpr GuestAddress kFighterRecord1Address = 0x8258F2D0;

// ---- command records and timed entries -------------------------------------------------

// Up to eight big-endian signed words: the command number, then its parameters
// (float parameters are half floats).
struct CommandRecord {
    be<int16_t> words[8];  // +0x00
};
static_assert(sizeof(CommandRecord) == 16);

struct MotionEvent {
    be<int16_t> frame;      // +0x00  frame at which the entry fires; -1 free
    uint8_t wordCount;      // +0x02  words passed on (the command number counts as one)
    uint8_t fired;          // +0x03  1 once fired
    CommandRecord command;  // +0x04
};
static_assert(offsetof(MotionEvent, wordCount) == 2 && offsetof(MotionEvent, fired) == 3);
static_assert(offsetof(MotionEvent, command) == 4);
static_assert(sizeof(MotionEvent) == 20);

// ---- motion tracks ----------------------------------------------------------------------

struct MotionTrack {
    be<int16_t> index;        // +0x00  track number 0..4, also its clip source
    be<int16_t> clipId;       // +0x02  -1 none; bits 12..15 the clip bank, 0..11 the clip
    be<int32_t> ticks;        // +0x04
    be<int16_t> wrap;         // +0x08  non-zero: the clock wraps by the length at the end frame
    be<int16_t> endReached;   // +0x0A
    be<int16_t> mode;         // +0x0C  0..15
    be<int16_t> weightRow;    // +0x0E  bone weight row
    be<float> blend;          // +0x10
    be<int16_t> trackFlag;    // +0x14  bit 7 of the track entry flags
    be<int16_t> ownerSlot;    // +0x16  -1 none
    be<int16_t> rampFrames;   // +0x18  blend ramp frames left
    uint8_t pad_1A[2];        // +0x1A
    be<float> blendStep;      // +0x1C
    be<float> clock;          // +0x20  frame within the clip
    be<float> clipFrames;     // +0x24
    be<float> startFrame;     // +0x28
    be<float> endFrame;       // +0x2C
    be<float> length;         // +0x30
    be<float> float34;        // +0x34
    be<float> previousClock;  // +0x38
    be<float> latchedClock;   // +0x3C
    be<float> rate;           // +0x40
    be<float> rateTarget;     // +0x44
    be<float> rateStep;       // +0x48
    be<float> approach;       // +0x4C
    be<float> rampLeft;       // +0x50
    be<int16_t> short54;      // +0x54
    be<int16_t> short56;      // +0x56
    be<float> rootOffset[4];  // +0x58
    be<float> rootDelta[4];   // +0x68
    be<float> group78[4];     // +0x78
    be<int16_t> short88;      // +0x88
    be<int16_t> channelMode;  // +0x8A  value channel: 0 off, 1 set, 2 linear, 3 approach
    be<float> channelValue;   // +0x8C
    be<int32_t> channelLeft;  // +0x90  frames left of a linear change
    be<float> channelStep;    // +0x94  change per frame (linear)
    be<float> channelRatio;   // +0x98  approach fraction
    be<float> channelTarget;  // +0x9C
    be<float> channelClock;   // +0xA0  the slot clock when the channel was set
};
static_assert(offsetof(MotionTrack, clipId) == 2 && offsetof(MotionTrack, ticks) == 4);
static_assert(offsetof(MotionTrack, wrap) == 8 && offsetof(MotionTrack, endReached) == 10);
static_assert(offsetof(MotionTrack, mode) == 12 && offsetof(MotionTrack, weightRow) == 14);
static_assert(offsetof(MotionTrack, blend) == 16 && offsetof(MotionTrack, trackFlag) == 20);
static_assert(offsetof(MotionTrack, ownerSlot) == 22 && offsetof(MotionTrack, rampFrames) == 24);
static_assert(offsetof(MotionTrack, blendStep) == 28 && offsetof(MotionTrack, clock) == 32);
static_assert(offsetof(MotionTrack, clipFrames) == 36 && offsetof(MotionTrack, startFrame) == 40);
static_assert(offsetof(MotionTrack, endFrame) == 44 && offsetof(MotionTrack, length) == 48);
static_assert(offsetof(MotionTrack, previousClock) == 56 && offsetof(MotionTrack, latchedClock) == 60);
static_assert(offsetof(MotionTrack, rate) == 64 && offsetof(MotionTrack, rateTarget) == 68);
static_assert(offsetof(MotionTrack, rateStep) == 72 && offsetof(MotionTrack, approach) == 76);
static_assert(offsetof(MotionTrack, rampLeft) == 80 && offsetof(MotionTrack, short54) == 84);
static_assert(offsetof(MotionTrack, rootOffset) == 88 && offsetof(MotionTrack, rootDelta) == 104);
static_assert(offsetof(MotionTrack, group78) == 120 && offsetof(MotionTrack, channelMode) == 138);
static_assert(offsetof(MotionTrack, channelValue) == 140 && offsetof(MotionTrack, channelLeft) == 144);
static_assert(offsetof(MotionTrack, channelStep) == 148 && offsetof(MotionTrack, channelRatio) == 152);
static_assert(offsetof(MotionTrack, channelTarget) == 156 && offsetof(MotionTrack, channelClock) == 160);
static_assert(sizeof(MotionTrack) == 164);

// ---- motion slots ------------------------------------------------------------------------

inline constexpr int kMotionHistorySize = 64;
inline constexpr int kMotionEventCount = 16;

struct MotionSlot {
    be<int16_t> index;                              // +0x000  0 or 1
    be<int16_t> motionId;                           // +0x002  -1 none
    be<int32_t> ticks;                              // +0x004
    be<float> clock;                                // +0x008  frames
    be<float> previousClock;                        // +0x00C
    be<float> endFrame;                             // +0x010
    be<float> startTime;                            // +0x014
    be<int16_t> short18;                            // +0x018
    be<int16_t> holdFlag;                           // +0x01A  same-frame flag of the clock step
    be<int16_t> framesPassed;                       // +0x01C
    be<int16_t> restarted;                          // +0x01E
    be<float> latchedClock;                         // +0x020
    be<int16_t> endReached;                         // +0x024
    be<int16_t> startScriptRunning;                 // +0x026
    be<int16_t> exitScriptRunning;                  // +0x028
    uint8_t pad_2A[2];                              // +0x02A
    be<int32_t> chained;                            // +0x02C  1 after a follow-up or queued start
    be<float> rate;                                 // +0x030  the slot value: rate and its ramp
    be<float> rateTarget;                           // +0x034
    be<float> rateStep;                             // +0x038
    be<float> approach;                             // +0x03C
    be<float> rampTicks;                            // +0x040
    uint8_t pad_44[4];                              // +0x044
    be<int16_t> scriptRan;                          // +0x048
    be<int16_t> trackMode;                          // +0x04A
    be<int16_t> passCount;                          // +0x04C
    be<int16_t> referenceSlot;                      // +0x04E
    be<int16_t> short50;                            // +0x050
    be<int16_t> followUp;                           // +0x052  -1 none, -3 end the slot
    be<int16_t> altFollowUp[3];                     // +0x054
    uint8_t pad_5A[2];                              // +0x05A
    be<float> followUpStart;                        // +0x05C
    be<float> followUpAt;                           // +0x060  reference clock of the follow-up
    be<int16_t> queuedMotion;                       // +0x064  -1 none
    be<int16_t> queuedSlot;                         // +0x066
    be<int16_t> keepQueue;                          // +0x068
    uint8_t pad_6A[2];                              // +0x06A
    be<float> queuedStart;                          // +0x06C
    be<float> queuedRaw;                            // +0x070
    be<int16_t> savedQueuedMotion;                  // +0x074
    be<int16_t> savedQueuedSlot;                    // +0x076
    be<int16_t> savedKeepQueue;                     // +0x078
    uint8_t pad_7A[2];                              // +0x07A
    be<float> savedQueuedStart;                     // +0x07C
    uint8_t pad_80[4];                              // +0x080
    be<int16_t> mark;                               // +0x084
    uint8_t pad_86[2];                              // +0x086
    GuestPtr<MotionTrack> tracks[2];                // +0x088
    be<uint32_t> historyTotal;                      // +0x090
    be<uint32_t> historyNext;                       // +0x094  0..63
    be<uint32_t> history98;                         // +0x098
    be<int16_t> historyMotion[kMotionHistorySize];  // +0x09C
    be<int16_t> historyClock[kMotionHistorySize];   // +0x11C
    be<int16_t> historyAngle[kMotionHistorySize];   // +0x19C
    MotionEvent events[kMotionEventCount];          // +0x21C
    uint8_t pad_35C[4];                             // +0x35C
    be<uint64_t> savedVariables;                    // +0x360  byte variables 0..63 before the override
    be<uint64_t> overrideMask;                      // +0x368
    be<uint64_t> setMask;                           // +0x370
    be<uint64_t> clearMask;                         // +0x378
};
static_assert(offsetof(MotionSlot, motionId) == 2 && offsetof(MotionSlot, ticks) == 4);
static_assert(offsetof(MotionSlot, clock) == 8 && offsetof(MotionSlot, previousClock) == 12);
static_assert(offsetof(MotionSlot, endFrame) == 16 && offsetof(MotionSlot, startTime) == 20);
static_assert(offsetof(MotionSlot, short18) == 24 && offsetof(MotionSlot, holdFlag) == 26);
static_assert(offsetof(MotionSlot, framesPassed) == 28 && offsetof(MotionSlot, restarted) == 30);
static_assert(offsetof(MotionSlot, latchedClock) == 32 && offsetof(MotionSlot, endReached) == 36);
static_assert(offsetof(MotionSlot, startScriptRunning) == 38 && offsetof(MotionSlot, exitScriptRunning) == 40);
static_assert(offsetof(MotionSlot, chained) == 44 && offsetof(MotionSlot, rate) == 48);
static_assert(offsetof(MotionSlot, rateTarget) == 52 && offsetof(MotionSlot, rateStep) == 56);
static_assert(offsetof(MotionSlot, approach) == 60 && offsetof(MotionSlot, rampTicks) == 64);
static_assert(offsetof(MotionSlot, scriptRan) == 72 && offsetof(MotionSlot, trackMode) == 74);
static_assert(offsetof(MotionSlot, passCount) == 76 && offsetof(MotionSlot, referenceSlot) == 78);
static_assert(offsetof(MotionSlot, short50) == 80 && offsetof(MotionSlot, followUp) == 82);
static_assert(offsetof(MotionSlot, altFollowUp) == 84);
static_assert(offsetof(MotionSlot, followUpStart) == 92 && offsetof(MotionSlot, followUpAt) == 96);
static_assert(offsetof(MotionSlot, queuedMotion) == 100 && offsetof(MotionSlot, queuedSlot) == 102);
static_assert(offsetof(MotionSlot, keepQueue) == 104 && offsetof(MotionSlot, queuedStart) == 108);
static_assert(offsetof(MotionSlot, queuedRaw) == 112 && offsetof(MotionSlot, savedQueuedMotion) == 116);
static_assert(offsetof(MotionSlot, savedQueuedSlot) == 118 && offsetof(MotionSlot, savedKeepQueue) == 120);
static_assert(offsetof(MotionSlot, savedQueuedStart) == 124 && offsetof(MotionSlot, mark) == 132);
static_assert(offsetof(MotionSlot, tracks) == 136);
static_assert(offsetof(MotionSlot, historyTotal) == 144 && offsetof(MotionSlot, historyNext) == 148);
static_assert(offsetof(MotionSlot, history98) == 152 && offsetof(MotionSlot, historyMotion) == 156);
static_assert(offsetof(MotionSlot, historyClock) == 284 && offsetof(MotionSlot, historyAngle) == 412);
static_assert(offsetof(MotionSlot, events) == 540);
static_assert(offsetof(MotionSlot, savedVariables) == 864 && offsetof(MotionSlot, overrideMask) == 872);
static_assert(offsetof(MotionSlot, setMask) == 880 && offsetof(MotionSlot, clearMask) == 888);
static_assert(sizeof(MotionSlot) == 896);

// ---- motion banks, entries and action records (read-only game data) ---------------------

struct TrackEntry {
    be<int16_t> clipId;      // +0x00  used when the start asks for none
    be<int16_t> startFrame;  // +0x02
    be<int16_t> endFrame;    // +0x04  outside (0, clip length): the clip length
    uint8_t weightRow;       // +0x06
    uint8_t flags;           // +0x07  bits 0..3 track mode, bit 7 track flag
    be<float> blend;         // +0x08  before scaling
    be<float> rate;          // +0x0C  before scaling
};
static_assert(offsetof(TrackEntry, weightRow) == 6 && offsetof(TrackEntry, flags) == 7);
static_assert(offsetof(TrackEntry, blend) == 8 && offsetof(TrackEntry, rate) == 12);
static_assert(sizeof(TrackEntry) == 16);

struct MotionEntry {
    TrackEntry tracks[2];      // +0x00
    be<uint64_t> setMask;      // +0x20  byte variables 0..63 set to 1
    be<uint64_t> clearMask;    // +0x28  byte variables 0..63 set to 0
    be<float> rate;            // +0x30  before scaling; negative keeps the slot's rate
    be<int32_t> endFrame;      // +0x34  -2: from the tracks
    be<uint32_t> word38;       // +0x38
    uint8_t pad_3C[20];        // +0x3C
    be<int32_t> scriptOffset;  // +0x50  from the bank's script base; -1 none
    be<uint32_t> word54;       // +0x54
    be<int16_t> actionRef;     // +0x58  -1 none
    be<int16_t> short5A;       // +0x5A
    uint8_t pad_5C[4];         // +0x5C
};
static_assert(offsetof(MotionEntry, setMask) == 32 && offsetof(MotionEntry, clearMask) == 40);
static_assert(offsetof(MotionEntry, rate) == 48 && offsetof(MotionEntry, endFrame) == 52);
static_assert(offsetof(MotionEntry, scriptOffset) == 80 && offsetof(MotionEntry, actionRef) == 88);
static_assert(sizeof(MotionEntry) == 96);

struct ActionRecord {
    be<uint64_t> partMask;    // +0x00  collision parts on while the action is current
    be<int16_t> short08;      // +0x08
    be<int16_t> short0A;      // +0x0A  tested for 0 by the level rule
    be<int16_t> short0C;      // +0x0C  magnitude compared with 20 by the level rule
    uint8_t pad_0E[36];       // +0x0E
    be<uint16_t> short32;     // +0x32  bits tested by conditions 50 and 51
    uint8_t flags;            // +0x34  0x10 enables the level-4 rule
    uint8_t byte35;           // +0x35
    be<int16_t> windowStart;  // +0x36
    be<int16_t> windowEnd;    // +0x38
    be<int16_t> refresh;      // +0x3A  positive: parameters refreshed when the window opens
    uint8_t pad_3C[18];       // +0x3C
    be<int16_t> attackLevel;  // +0x4E  bits 0..14 the level, bit 15 a flag; -1 none
    uint8_t pad_50[16];       // +0x50
};
static_assert(offsetof(ActionRecord, short0A) == 10 && offsetof(ActionRecord, short0C) == 12);
static_assert(offsetof(ActionRecord, flags) == 52 && offsetof(ActionRecord, windowStart) == 54);
static_assert(offsetof(ActionRecord, windowEnd) == 56 && offsetof(ActionRecord, refresh) == 58);
static_assert(offsetof(ActionRecord, attackLevel) == 78 && offsetof(ActionRecord, short32) == 50);
static_assert(sizeof(ActionRecord) == 96);

// Bank b of a motion-bank block lies at block + 164 x b. Its first 40 bytes
// are the block header in bank 0 and the last rows of the previous bank's
// block in banks 1..3; the bank's own fields start at +40 and its sixteen rows
// run on into the next bank.
struct MotionBank {
    be<int16_t> preparedFlag;        // +0x00  bank 0: 0 until the block is prepared
    be<int16_t> entryCount;          // +0x02  bank 0: number of entries of bank 0
    uint8_t pad_04[32];              // +0x04
    be<uint32_t> word24;             // +0x24
    be<int16_t> shorts28[4];         // +0x28
    GuestPtr<MotionEntry> entries;   // +0x30  an offset from the block until prepared
    be<uint32_t> scriptBase;         // +0x34
    GuestPtr<ActionRecord> actions;  // +0x38
    be<uint32_t> actionEntries;      // +0x3C  16-bit action entries
    be<uint32_t> words40[3];         // +0x40
    be<int16_t> rows[11][4];         // +0x4C  rows 0..10 of the bank's sixteen
};
static_assert(offsetof(MotionBank, entryCount) == 2 && offsetof(MotionBank, word24) == 36);
static_assert(offsetof(MotionBank, shorts28) == 40 && offsetof(MotionBank, entries) == 48);
static_assert(offsetof(MotionBank, scriptBase) == 52 && offsetof(MotionBank, actions) == 56);
static_assert(offsetof(MotionBank, actionEntries) == 60 && offsetof(MotionBank, words40) == 64);
static_assert(offsetof(MotionBank, rows) == 76);
static_assert(sizeof(MotionBank) == 164);

inline constexpr int kMotionBankCount = 4;

// The whole motion-bank block as a data file carries it.
struct MotionBankBlock {
    MotionBank banks[kMotionBankCount];  // +0x000
    uint8_t pad_290[40];                 // +0x290  rows 11..15 of bank 3
    be<uint32_t> word2B8;                // +0x2B8
    be<uint32_t> actionCount;            // +0x2BC  action records of bank 0
    be<uint32_t> actionEntryCount;       // +0x2C0  16-bit action entries of bank 0
    be<uint32_t> word2C4;                // +0x2C4
    be<uint32_t> word2C8;                // +0x2C8
};
static_assert(offsetof(MotionBankBlock, word2B8) == 696 && offsetof(MotionBankBlock, actionCount) == 700);
static_assert(offsetof(MotionBankBlock, actionEntryCount) == 704 && offsetof(MotionBankBlock, word2C8) == 712);
static_assert(sizeof(MotionBankBlock) == 716);

// ---- slot value tables -------------------------------------------------------------------

// A motion reference followed by a presence mask and float values 1..N; value
// i lies at +20 + 4i, its mask bit is i - 1. The fighter's motion layers
// (MotionLayer) are slot value tables of 31 bone weights.
struct SlotValueTable {
    MotionReference reference;  // +0x00  its motion: the default entry of the bank
    be<uint64_t> mask;          // +0x10  bit j: value j + 1 present
};
static_assert(offsetof(SlotValueTable, mask) == 16);
static_assert(offsetof(MotionLayer, boneMask) == offsetof(SlotValueTable, mask));
static_assert(sizeof(SlotValueTable) == 24);

inline GuestAddress SlotValueAddress(GuestAddress table, int32_t i) { return table + 20 + 4 * i; }

// ---- per-character info ------------------------------------------------------------------

inline constexpr GuestAddress kCharacterInfoTableAddress = 0x82529B98;        // element for id i at + 248 i
inline constexpr GuestAddress kCharacterBaseNumberTableAddress = 0x8252BB90;  // s16, ids 0..33
inline constexpr GuestAddress kCharacterAltVoiceTableAddress = 0x8252BBD4;    // bytes, ids 0..33; also the sound bytes
// Availability of the characters: 33 rows (ids 0..32) of 6 signed bytes (the
// columns), the primary table while the game state's availability switch is
// set, the alternate one (just before it) while it is 0.
inline constexpr GuestAddress kAvailabilityTableAddress = 0x8252D018;
inline constexpr GuestAddress kAlternateAvailabilityTableAddress = 0x8252CF50;
inline constexpr int kAvailabilityRows = 33;
inline constexpr int kAvailabilityColumns = 6;

struct CharacterInfoRecord {
    be<uint32_t> present;              // +0x00  0: no record for the id
    uint8_t pad_04[120];               // +0x04
    be<int16_t> strength;              // +0x7C  the fighter's share of float variable 7
    be<int16_t> alternateFlag;         // +0x7E  1: the front end's second texts and names; the selection class
    be<int16_t> courseStep7Character;  // +0x80  the character met at step 7 of game mode 1
    be<int16_t> lookDefaultD;          // +0x82  fighter +96; -1: the game state's look word, 0: the character
    be<int16_t> lookDefaultC;          // +0x84  fighter +94
    be<int16_t> lookDefaultB;          // +0x86  the colour pair (fighter +90/+92)
    be<int16_t> lookDefaultA;          // +0x88  the data character (fighter +98)
    be<int16_t> entryCount;            // +0x8A
    be<int16_t> modeSetA[4];           // +0x8C
    be<int16_t> modeSetB[4];           // +0x94  while the game state's set-B flag is set
    be<int16_t> short9C;               // +0x9C
    be<int16_t> modeValue9;            // +0x9E  game modes 9 and 15
    uint8_t pad_A0[88];                // +0xA0
};
static_assert(offsetof(CharacterInfoRecord, modeSetA) == 140 && offsetof(CharacterInfoRecord, modeSetB) == 148);
static_assert(offsetof(CharacterInfoRecord, modeValue9) == 158 && offsetof(CharacterInfoRecord, alternateFlag) == 126);
static_assert(offsetof(CharacterInfoRecord, strength) == 124 && offsetof(CharacterInfoRecord, entryCount) == 138);
static_assert(offsetof(CharacterInfoRecord, lookDefaultD) == 130 && offsetof(CharacterInfoRecord, lookDefaultA) == 136);
static_assert(sizeof(CharacterInfoRecord) == 248);

// The record fighter +872 points to (the scene flow points it at the
// fighter's own appearance block, +876): flag bits and speed values.
struct FighterParamRecord {
    be<uint32_t> word00;         // +0x00
    be<uint32_t> flags;          // +0x04
    be<float> attackScale;       // +0x08  scales the damage of the fighter's throws
    be<float> defenceScale;      // +0x0C  scales the damage of throws the fighter takes
    be<float> lifeDrain;         // +0x10  share of damage the opponent takes that heals the fighter
    be<float> damageReflect;     // +0x14  share of damage the fighter takes that goes to the opponent
    be<float> code1Dealt;        // +0x18  the scale of a code-1 hit the fighter deals
    be<float> code1Taken;        // +0x1C  the scale of a code-1 hit the fighter takes
    uint8_t pad_20[8];           // +0x20
    be<float> contactValue6;     // +0x28  the contact value of a sixth contact
    be<float> baseSpeed;         // +0x2C
    be<float> lifeRegeneration;  // +0x30  life per frame in damage units, while the fight runs
    be<float> refreshScale;      // +0x34
    uint8_t pad_38[2];           // +0x38
    int8_t byte3A;               // +0x3A  compared by condition 121
    int8_t chainLimit;           // +0x3B  the hit-chain limit that takes the extra chain bits
};
static_assert(offsetof(FighterParamRecord, flags) == 4 && offsetof(FighterParamRecord, baseSpeed) == 44);
static_assert(offsetof(FighterParamRecord, refreshScale) == 52 && offsetof(FighterParamRecord, contactValue6) == 40);
static_assert(offsetof(FighterParamRecord, attackScale) == 8 && offsetof(FighterParamRecord, defenceScale) == 12);
static_assert(offsetof(FighterParamRecord, byte3A) == 58);
static_assert(offsetof(FighterParamRecord, lifeRegeneration) == 48 && offsetof(FighterParamRecord, chainLimit) == 59);
static_assert(offsetof(FighterParamRecord, lifeDrain) == 16 && offsetof(FighterParamRecord, damageReflect) == 20);
static_assert(offsetof(FighterParamRecord, code1Dealt) == 24 && offsetof(FighterParamRecord, code1Taken) == 28);
static_assert(sizeof(FighterParamRecord) == 60);  // the part declared so far

// The record fighter +124 points to, as far as the conditions read it.
struct FighterLinkRecord {
    uint8_t pad_00[124];   // +0x00
    be<int16_t> weight;    // +0x7C  the character's weight (the push apart of a launch)
    be<uint16_t> short7E;  // +0x7E  compared by conditions 89 and 90
};
static_assert(offsetof(FighterLinkRecord, short7E) == 126 && offsetof(FighterLinkRecord, weight) == 124);
static_assert(sizeof(FighterLinkRecord) == 128);  // the part declared so far

// The character's data record (fighter +19432).
struct CharacterDataRecord {
    uint8_t pad_00[36];      // +0x00
    be<uint32_t> dataBlock;  // +0x24  offset-table block; entry 0 the motion-bank block
};
static_assert(offsetof(CharacterDataRecord, dataBlock) == 36);
static_assert(sizeof(CharacterDataRecord) == 40);  // the part declared so far

// ---- hit data and reactions (read-only game data) ---------------------------------------

// Speed, yaw and pitch of a launch; -32768 in a field: row 0's value.
struct ReactionVector {
    be<int16_t> speed;  // +0x00
    be<int16_t> yaw;    // +0x02  offset from the opponent's root yaw
    be<int16_t> pitch;  // +0x04
};
static_assert(sizeof(ReactionVector) == 6);

inline constexpr int kReactionVectorCount = 7;

// The record of the hit a fighter receives (fighter +5768).
struct HitDataRecord {
    uint8_t pad_00[4];                             // +0x00
    be<uint32_t> contactFlags;                     // +0x04  which part of the body was struck
    ReactionVector vectors[kReactionVectorCount];  // +0x08
    uint8_t pad_32[2];                             // +0x32
    // 0x0008 picks the contact effects' part lists; the low four bits also
    // pick the row of the spin and effect direction tables.
    be<uint16_t> flags;              // +0x34
    uint8_t pad_36[4];               // +0x36
    be<int16_t> baseDamage;          // +0x3A  in damage units
    be<int16_t> recovery[5];         // +0x3C  recovery values by reaction
    uint8_t pad_46[2];               // +0x46
    be<int16_t> reactionEntry;       // +0x48  entry of the reaction table
    be<int16_t> chainReactionEntry;  // +0x4A  from the fourth hit of a chain on
    be<int16_t> recoveryCopy;        // +0x4C
    uint8_t pad_4E[18];              // +0x4E
};
static_assert(offsetof(HitDataRecord, vectors) == 8 && offsetof(HitDataRecord, flags) == 52);
static_assert(offsetof(HitDataRecord, contactFlags) == 4);
static_assert(offsetof(HitDataRecord, baseDamage) == 58 && offsetof(HitDataRecord, recovery) == 60);
static_assert(offsetof(HitDataRecord, reactionEntry) == 72 && offsetof(HitDataRecord, chainReactionEntry) == 74);
static_assert(offsetof(HitDataRecord, recoveryCopy) == 76);
static_assert(sizeof(HitDataRecord) == 96);

// The hit data the event step reads while a fighter has none: 96 zero bytes
// in the pose globals' page (pose_data.h), which nothing writes.
inline constexpr GuestAddress kZeroHitDataAddress = 0x1BFD0800;

// An entry of the reaction table (fighter +5916, entry 3 of the shared fight
// data after its first word): three groups of eight motion numbers by
// column; bit 15 in the first or last group marks a special reaction.
struct ReactionEntry {
    be<uint32_t> word00;       // +0x00
    be<int16_t> motions04[8];  // +0x04
    be<int16_t> motions14[8];  // +0x14  upside down (byte variable 7) in columns 4..7
    be<int16_t> motions24[8];  // +0x24
};
static_assert(offsetof(ReactionEntry, motions04) == 4 && offsetof(ReactionEntry, motions14) == 20);
static_assert(offsetof(ReactionEntry, motions24) == 36);
static_assert(sizeof(ReactionEntry) == 52);

// ---- the collision part block -------------------------------------------------------------

struct CollisionShape;

inline constexpr int kContactMaskCount = 64;

// At +6272 of every fighter record.
struct PartListOwner {
    be<uint64_t> contactMasks[kContactMaskCount];  // +0x000  word i: the other's ids that touched id i
    GuestPtr<CollisionShape> pushFirst;            // +0x200
    be<uint32_t> pushBytes;                        // +0x204  rounded up to 16
    be<int32_t> pushCount;                         // +0x208  id count
    be<int32_t> contactCount;                      // +0x20C  id count
    GuestPtr<CollisionShape> contactFirst;         // +0x210
    be<uint32_t> contactBytes;                     // +0x214  rounded up to 16
    be<uint32_t> heightMode;                       // +0x218  0..3 choose the body's height bones
    be<float> bodyRadius;                          // +0x21C  in the ground plane
    be<float> pushWeight;                          // +0x220  0.0..1.0
    be<float> pushShare;                           // +0x224
};
static_assert(offsetof(PartListOwner, pushFirst) == 512 && offsetof(PartListOwner, pushBytes) == 516);
static_assert(offsetof(PartListOwner, pushCount) == 520 && offsetof(PartListOwner, contactCount) == 524);
static_assert(offsetof(PartListOwner, contactFirst) == 528 && offsetof(PartListOwner, contactBytes) == 532);
static_assert(offsetof(PartListOwner, heightMode) == 536 && offsetof(PartListOwner, bodyRadius) == 540);
static_assert(offsetof(PartListOwner, pushWeight) == 544 && offsetof(PartListOwner, pushShare) == 548);
static_assert(sizeof(PartListOwner) == 552);

// ---- the fighter record ------------------------------------------------------------------

// A load state of 5: the fighter's character data is ready.
inline constexpr int32_t kLoadStateReady = 5;
// The flow mode in which both fighters share one data block: the selection.
inline constexpr int32_t kSharedDataFlowMode = flow::kFlowModeSelection;

inline constexpr int kByteVariableCount = 71;
inline constexpr int kShortVariableCount = 31;
inline constexpr int kFloatPairCount = 13;
inline constexpr int kHistorySize = 320;
inline constexpr int kPatternCounterCount = 100;
inline constexpr int kBoneGroundCacheSize = 32;
inline constexpr int kTrackCount = 5;
inline constexpr int kClipBankCount = 16;

struct InputHistoryEntry {
    be<int16_t> buttonsA;        // +0x00
    be<int16_t> buttonsB;        // +0x02
    be<int16_t> directionA;      // +0x04
    be<int16_t> directionMaskA;  // +0x06
    be<int16_t> directionB;      // +0x08
    be<int16_t> directionMaskB;  // +0x0A
};
static_assert(sizeof(InputHistoryEntry) == 12);

struct BoneGroundCacheEntry {
    be<uint32_t> valid;      // +0x00
    be<float> height;        // +0x04  of the bone above the ground
    be<float> groundHeight;  // +0x08
};
static_assert(sizeof(BoneGroundCacheEntry) == 12);

// A layer of two looping tracks, each playing one motion by a small motion id.
struct LayerTrack {
    be<int16_t> trackNumber;  // +0x00
    be<int16_t> motionId;     // +0x02  -1 none
    be<int16_t> motion;       // +0x04  -1 none
    uint8_t pad_06[2];        // +0x06
    be<float> clock;          // +0x08
    be<float> loopLength;     // +0x0C  frames of the motion
    be<float> step;           // +0x10  per frame (the frame step when it started)
    be<float> weight;         // +0x14
};
static_assert(offsetof(LayerTrack, clock) == 8 && offsetof(LayerTrack, loopLength) == 12);
static_assert(offsetof(LayerTrack, step) == 16 && offsetof(LayerTrack, weight) == 20);
static_assert(sizeof(LayerTrack) == 24);

struct LayerMotionRecord {
    be<int16_t> layerNumber;  // +0x00
    uint8_t pad_02[2];        // +0x02
    LayerTrack tracks[2];     // +0x04
};
static_assert(offsetof(LayerMotionRecord, tracks) == 4);
static_assert(sizeof(LayerMotionRecord) == 52);

// The motion layers of the pose state are the clip sources of the five
// motion tracks: track k samples layer k.
inline constexpr uint32_t kFighterClipSourceOffset = kFighterPoseStateOffset + offsetof(FighterPoseState, layers);

// A foot's position taken by the planting pass before any nudge, and its lock.
struct FootPassRecord {
    be<float> x;     // +0x00
    be<float> y;     // +0x04
    be<float> z;     // +0x08
    be<float> lock;  // +0x0C  decays each pass; the planted foot's is reset
};
static_assert(sizeof(FootPassRecord) == 16);

struct FighterRecord;

// One slot of a fighter's trail table: the slot's trail-history task and its
// current trail object task. ResetScriptVariables clears all three words of
// every slot without ending a task; a task whose word no longer names it
// leaves the slot alone when it ends.
struct TrailSlotEntry {
    GuestPtr<framework::TaskNode> history;  // +0x00
    GuestPtr<framework::TaskNode> object;   // +0x04
    be<uint32_t> spare;                     // +0x08  not used by the trails
};
static_assert(offsetof(TrailSlotEntry, object) == 4 && sizeof(TrailSlotEntry) == 12);
inline constexpr int32_t kTrailSlotCount = 15;

// The fighter's face controller: expression mode, blink oscillator, voice
// scale and override of the five face channel blocks (the pose block's blend
// layers).
struct FighterAuxController {
    GuestPtr<FighterRecord> owner;  // +0x00
    be<int32_t> expressionClip;     // +0x04  last applied
    be<int32_t> blinkPattern;       // +0x08  0 none, 1 blinking, 2/3 single blinks, 4+ held
    be<float> blinkValue;           // +0x0C  eyelid closure before clamping
    be<float> blinkRate;            // +0x10
    be<int32_t> blinkRepeats;       // +0x14  0 or 1
    be<float> blinkLowerTurn;       // +0x18  0 or negative
    be<int32_t> faceState;          // +0x1C  0 on, 1 off, -1 undecided after a reset
    be<int32_t> disabled;           // +0x20  1: the fighter has no face clips
    be<int32_t> forcedMode;         // +0x24  0 automatic
    be<int32_t> automaticMode;      // +0x28
    be<float> voiceScale;           // +0x2C
    be<int32_t> overrideClip;       // +0x30
    be<float> overrideWeight;       // +0x34
    be<float> appliedOverride;      // +0x38
};
static_assert(offsetof(FighterAuxController, blinkPattern) == 8 && offsetof(FighterAuxController, blinkRepeats) == 20);
static_assert(offsetof(FighterAuxController, faceState) == 28 && offsetof(FighterAuxController, forcedMode) == 36);
static_assert(offsetof(FighterAuxController, voiceScale) == 44 && offsetof(FighterAuxController, overrideClip) == 48);
static_assert(offsetof(FighterAuxController, appliedOverride) == 56);
static_assert(sizeof(FighterAuxController) == 60);

// A fighter's debug label: shown while its first byte is non-zero, at a
// screen position.
// A list of character ids of beaten opponents, newest first, that the match
// HUD shows (two per fighter).
inline constexpr int kFighterListEntries = 32;
struct FighterListBlock {
    be<int16_t> pushCount;                 // +0x00
    be<int16_t> short02;                   // +0x02  cleared with the block
    be<int16_t> short04;                   // +0x04  cleared with the block
    be<int16_t> entryCount;                // +0x06  counts past the 32 entries kept
    uint8_t entries[kFighterListEntries];  // +0x08
};
static_assert(offsetof(FighterListBlock, entryCount) == 6 && offsetof(FighterListBlock, entries) == 8);
static_assert(sizeof(FighterListBlock) == 40);

// The side's caption block: its text (shown while the first byte is not 0),
// then the screen position; the third float is also the caption's colour word.
struct FighterDebugLabel {
    char text[32];    // +0x00  NUL-terminated
    be<float> x;      // +0x20
    be<float> y;      // +0x24
    be<float> depth;  // +0x28
};
static_assert(offsetof(FighterDebugLabel, x) == 0x20 && offsetof(FighterDebugLabel, depth) == 0x28);
static_assert(sizeof(FighterDebugLabel) == 44 && sizeof(FighterDebugLabel::text) == 32);

// One member of a fighter's team (game modes 4 and 5).
inline constexpr int kTeamMembers = 8;
struct TeamMember {
    be<int16_t> character;  // +0x00  -1 empty
    be<int16_t> entry;      // +0x02  -1 empty
    be<int16_t> item;       // +0x04  -1 empty, 0 not yet chosen
    uint8_t unplayed;       // +0x06  0xFF: not yet played
    uint8_t byte7;          // +0x07
};
static_assert(sizeof(TeamMember) == 8);

struct FighterRecord {
    int8_t fighterIndex;               // +0x0000  0 or 1
    uint8_t playerNumber;              // +0x0001
    int8_t padNumber;                  // +0x0002
    uint8_t humanControlled;           // +0x0003  1: padNumber names the player's pad
    uint8_t holdFlag;                  // +0x0004
    uint8_t holdRequest;               // +0x0005  the fighter's own hold request
    uint8_t controlKind;               // +0x0006  0 human, non-zero computer; 0 or 3 choose condition 45's gate word
    uint8_t sideFlag;                  // +0x0007  1 on the reference side
    GuestPtr<FighterRecord> opponent;  // +0x0008
    GuestPtr<framework::TaskNode> mainDisplayTask;    // +0x000C
    GuestPtr<framework::TaskNode> secondDisplayTask;  // +0x0010
    be<uint32_t> rawPadWords[3];                      // +0x0014  the pad words of the frame
    be<uint32_t> buttonsA;                            // +0x0020  action bits
    be<uint32_t> buttonsB;                            // +0x0024  action bits
    be<uint32_t> directionB;                          // +0x0028
    be<uint32_t> word2C;                              // +0x002C  compared with directionB by condition 82
    be<uint32_t> directionMaskB;                      // +0x0030
    be<uint32_t> altDirectionB;                       // +0x0034  the second input set's code and mask words
    be<uint32_t> altDirectionMaskB;                   // +0x0038
    be<uint32_t> directionA;                          // +0x003C
    be<uint32_t> word40;                              // +0x0040  compared with directionA by condition 83
    be<uint32_t> directionMaskA;                      // +0x0044
    be<uint32_t> altDirectionA;                       // +0x0048
    be<uint32_t> altDirectionMaskA;                   // +0x004C
    be<int32_t> controlMode;                          // +0x0050
    be<int32_t> lookApplied;                          // +0x0054  1 once a new look was put on the fighter
    be<int16_t> characterId;                          // +0x0058
    be<int16_t> colourA;                              // +0x005A  the character kind
    be<int16_t> colourB;                              // +0x005C  the colour number
    be<int16_t> characterNumber;                      // +0x005E  the sound codes' parameter table (the sound's choice)
    be<int16_t> secondCharacterNumber;                // +0x0060  the character sounds registered without the flag
    be<int16_t> bodyNumber;                           // +0x0062  contact heights and sounds
    be<int16_t> appearanceSelector;                   // +0x0064
    uint8_t pad_0066[2];                              // +0x0066
    be<uint32_t> displayEnableMain;                   // +0x0068
    be<uint32_t> displayEnableSecond;                 // +0x006C
    be<uint32_t> sharedViewFlag;                      // +0x0070
    be<uint32_t> active;                              // +0x0074  1 while the fighter takes part
    be<int32_t> nameEntryState;                       // +0x0078  positive while a name entry runs
    GuestPtr<FighterLinkRecord> link7C;               // +0x007C  the character's info record
    union {                                           // +0x0080
        be<float> sideAnchorX;                        //         where the side's caption stands
        be<float> hintX;                              //         where the selection's information panel prints its hint
    };
    union {                        // +0x0084
        be<uint32_t> sideAnchorY;  //         (the caption copies it unchanged)
        be<float> hintY;
    };
    int8_t pauseGateSide;            // +0x0088  the side whose pause state must be 0 before this fighter's pause counts
    uint8_t pad_0089[1];             // +0x0089
    be<int16_t> short8A;             // +0x008A  cleared when a character file is requested
    be<int16_t> short8C;             // +0x008C  11 changes the kind rule
    be<int16_t> itemKind;            // +0x008E
    be<int16_t> gridRowShown;        // +0x0090  the selection screen: the character shown
    be<int16_t> variantShown;        // +0x0092  the selection screen: its variant
    be<int16_t> savedCharacter;      // +0x0094  the selections saved before a scene
    be<int16_t> savedEntry;          // +0x0096
    be<int16_t> savedItem;           // +0x0098
    be<int16_t> requestedCharacter;  // +0x009A  -1 once the update task has ended
    be<int16_t> requestedEntry;      // +0x009C
    be<int16_t> requestedItem;       // +0x009E
    uint8_t byteVariables[kByteVariableCount];          // +0x00A0
    uint8_t variableBytesA[kByteVariableCount];         // +0x00E7
    uint8_t variableBytesB[kByteVariableCount];         // +0x012E
    uint8_t variableBytesC[kByteVariableCount];         // +0x0175
    uint8_t pendingFlags[kByteVariableCount];           // +0x01BC  queued by the opponent
    uint8_t pendingValues[kByteVariableCount];          // +0x0203
    be<int16_t> shortVariables[kShortVariableCount];    // +0x024A
    be<float> floatCurrent[kFloatPairCount];            // +0x0288
    be<float> floatRate[kFloatPairCount];               // +0x02BC  negative: set directly
    be<float> floatTarget[kFloatPairCount];             // +0x02F0
    be<uint32_t> slotWords[6];                          // +0x0324  cleared with the float slots
    be<float> float33C;                                 // +0x033C  the hit-chain (status) time left
    be<uint32_t> slotWords340[2];                       // +0x0340
    be<float> chainTimeTotal;                           // +0x0348  the hit-chain (status) whole time
    be<int32_t> combinedFlagFrames;                     // +0x034C  frames with byte variable 14 set, less one
    be<int32_t> fighterIndexCopy;                       // +0x0350
    uint8_t pad_0354[4];                                // +0x0354
    be<uint32_t> word358;                               // +0x0358
    be<uint32_t> secondDataEnd;                         // +0x035C  the 128-byte boundary after the second data
    be<uint32_t> partData;                              // +0x0360  where the part data lies
    be<int32_t> partDataSize;                           // +0x0364
    GuestPtr<FighterParamRecord> params;                // +0x0368
    be<uint32_t> appearance;                            // +0x036C  the appearance block starts here
    be<uint32_t> appearanceFlags;                       // +0x0370
    uint8_t pad_0374[8];                                // +0x0374
    be<float> appearance37C;                            // +0x037C
    be<float> appearance380;                            // +0x0380
    uint8_t pad_0384[24];                               // +0x0384
    be<float> appearance39C;                            // +0x039C
    be<float> appearance3A0;                            // +0x03A0
    uint8_t pad_03A4[24];                               // +0x03A4
    uint8_t patternResults[200];                        // +0x03BC
    uint8_t pad_0484[200];                              // +0x0484
    be<int16_t> patternCounters[kPatternCounterCount];  // +0x054C
    be<uint32_t> historyNewest;                         // +0x0614  0..319
    be<uint32_t> historyCount;                          // +0x0618
    InputHistoryEntry history[kHistorySize];            // +0x061C
    be<int32_t> patternCounterCount;                    // +0x151C  valid entries of patternCounters
    be<uint32_t> patternTable;                          // +0x1520  8-byte input patterns
    be<uint32_t> patternSteps;                          // +0x1524  8-byte pattern steps
    be<uint32_t> patternWord1528;                       // +0x1528
    be<uint32_t> patternWord152C;                       // +0x152C
    be<int32_t> word1530;                               // +0x1530  match count; cleared when the life is reset
    uint8_t pad_1534[4];                                // +0x1534
    be<int32_t> word1538;                               // +0x1538  set on the controlling player by a match restart
    be<int32_t> word153C;  // +0x153C  non-zero: the face controller's mode 5; the countdown flag
    be<int32_t>
        word1540;  // +0x1540  cleared when a won bout hands the fighter over; 0: the finale books its name entry, and backing out of a choice resets the selection history
    be<int32_t> countdownCount;           // +0x1544  the continue countdown's count, from 10
    be<int32_t> countdownFrames;          // +0x1548  frames left in the current count
    be<int16_t> progressIndex;            // +0x154C  the match reached in the run
    be<int16_t> gridSlot;                 // +0x154E  the grid slot of the current fight (the menus' slot texts)
    be<int32_t> progressCount;            // +0x1550  matches of the run
    be<int32_t> progressTotal1554;        // +0x1554  the progress total the round counter moves with progressIndex
    be<int32_t> knockOutState;            // +0x1558  the round end code (non-zero: lost); queued motions are dropped
    be<float> health;                     // +0x155C
    be<float> damageUnit;                 // +0x1560
    be<float> character19Offset;          // +0x1564  character 19's limit is health less this
    be<float> startLife;                  // +0x1568  the life the gauge starts from
    be<float> shownLife;                  // +0x156C  follows the life; the gauge shows it
    be<float> pendingDamage;              // +0x1570
    be<float> hitDamage;                  // +0x1574
    be<float> baseDamage;                 // +0x1578
    be<float> damageApplied;              // +0x157C  of a continuous damage, so far
    be<float> damageFraction;             // +0x1580  of a continuous damage, so far
    be<float> blendAmount;                // +0x1584
    be<float> timeScale;                  // +0x1588
    uint8_t pad_158C[4];                  // +0x158C
    be<int16_t> short1590;                // +0x1590
    be<int16_t> short1592;                // +0x1592
    be<float> float1594;                  // +0x1594  the gauge command 18 lowers
    be<float> float1598;                  // +0x1598  the gauge before the last change
    uint8_t pad_159C[8];                  // +0x159C
    be<int16_t> short15A4;                // +0x15A4
    uint8_t pad_15A6[2];                  // +0x15A6
    be<int32_t> comboWord15A8;            // +0x15A8
    be<int32_t> contactRow;               // +0x15AC  row of the contact multipliers, 0 or less none
    be<int32_t> throwCount;               // +0x15B0  throws set up on the fighter
    be<int32_t> stateCode;                // +0x15B4
    be<int32_t> count15B8;                // +0x15B8
    be<int32_t> word15BC;                 // +0x15BC
    be<float> matchRecordFactor;          // +0x15C0  handed to the match record with a damage
    be<int32_t> word15C4;                 // +0x15C4
    be<int32_t> word15C8;                 // +0x15C8
    be<int32_t> attackBonus;              // +0x15CC  low 16 bits used
    be<float> speedModifier;              // +0x15D0
    be<float> attackContactValue;         // +0x15D4  contact value handed to the opponent
    be<float> levelFactor;                // +0x15D8  the factor of levelSetting
    be<int32_t> levelSetting;             // +0x15DC  0..9, 4 by default
    be<int32_t> clashMark;                // +0x15E0  16: fighter 0's contact step found a clash
    be<float> launchCopyX;                // +0x15E4  the last launch velocity, x
    be<float> runThresholdBase;           // +0x15E8  times the start factor, against the vertical term
                                          //          (the last launch velocity's y)
    be<float> launchCopyZ;                // +0x15EC
    be<float> launchCopyW;                // +0x15F0
    be<int32_t> runFrames;                // +0x15F4
    be<int32_t> runFrames2;               // +0x15F8
    be<int32_t> hitResultCode;            // +0x15FC  the contact step's result of the frame
    be<int32_t> hitResultWork;            // +0x1600  the event step's working copy of hitResultCode
    be<int32_t> word1604;                 // +0x1604  -1 when the combined flag clears
    be<uint32_t> reactionVector;          // +0x1608  the ReactionVector of the last reaction
    be<int32_t> runKind;                  // +0x160C  0 none
    be<int32_t> runDirection;             // +0x1610  remembered direction code
    be<float> runVelocityX;               // +0x1614
    be<float> runVelocityY;               // +0x1618
    be<float> runVelocityZ;               // +0x161C
    uint8_t pad_1620[4];                  // +0x1620
    be<float> runAccelRate;               // +0x1624
    be<float> runDecay;                   // +0x1628
    be<float> runSpeedLimit;              // +0x162C
    be<float> spinSpeed;                  // +0x1630  decays geometrically
    be<float> spinAxis[4];                // +0x1634
    be<uint32_t> actionPosition[4];       // +0x1644
    be<float> vector1654[4];              // +0x1654
    be<float> fighterDistance;            // +0x1664  to the opponent, kept by the pair update
    be<float> angle1668;                  // +0x1668  turns
    be<float> angle166C;                  // +0x166C
    be<float> turnTarget;                 // +0x1670  target angle of the turn step
    be<float> turnApplied;                // +0x1674  turn applied by the last turn step
    uint8_t pad_1678[4];                  // +0x1678
    be<int32_t> opponentMotionKind;       // +0x167C  the opponent's motion as this fighter sees it
    uint8_t pad_1680[4];                  // +0x1680
    be<int32_t> contactTableIndex;        // +0x1684  second contact multiplier
    be<uint32_t> contactRecord;           // +0x1688  current contact record, 0 none
    be<uint32_t> opponentMotionWord;      // +0x168C  the opponent's second motion word
    GuestPtr<ActionRecord> actionCopy;    // +0x1690
    GuestPtr<ActionRecord> action;        // +0x1694  0 none
    be<uint32_t> actionEntry;             // +0x1698  16-bit action entry, 0 none
    GuestPtr<MotionSlot> actionOwner;     // +0x169C
    be<int32_t> actionClass;              // +0x16A0  1..4
    be<int32_t> actionKind;               // +0x16A4
    be<int32_t> word16A8;                 // +0x16A8
    be<int32_t> word16AC;                 // +0x16AC
    be<int32_t> wallHitId;                // +0x16B0  hit that struck through the wall bits, -1 none
    be<uint32_t> opponentReactionVector;  // +0x16B4  the opponent's last ReactionVector
    be<int16_t> effectiveAttackLevel;     // +0x16B8
    be<int16_t> attackValues[13];         // +0x16BA
    be<int16_t> attackFlag;               // +0x16D4
    uint8_t pad_16D6[2];                  // +0x16D6
    be<float> hitSlotClock;               // +0x16D8  the action owner slot's clock when a hit landed
    be<int32_t> actionStarts;             // +0x16DC
    uint8_t partEffectKinds[40];          // +0x16E0  contact effect kind by part id
    be<int32_t> actionEndRequest;         // +0x1708  0 none, 1 clear, 2 replaced, 3 open at start
    be<int32_t> savedActionClass;         // +0x170C
    GuestPtr<ActionRecord> savedAction;   // +0x1710
    be<uint32_t> savedActionEntry;        // +0x1714
    be<uint32_t> word1718;                // +0x1718
    be<uint32_t> word171C;                // +0x171C
    uint8_t pad_1720[12];                 // +0x1720
    TrailSlotEntry trailSlots[kTrailSlotCount];  // +0x172C  the fighter trails, by slot number
    be<uint16_t> trailState;                     // +0x17E0  the trails' state (bit 15 special); place chosen
    uint8_t pad_17E2[46];                        // +0x17E2
    be<float> followPoint[3];                    // +0x1810  trails the position
    uint8_t pad_181C[20];                        // +0x181C
    be<int32_t> footPlanting;                    // +0x1830  1: the feet are planted
    uint8_t pad_1834[20];                        // +0x1834
    be<int32_t> word1848;                        // +0x1848
    be<uint32_t> fadeEnable;                     // +0x184C  with footPlanting: the parts fade out
    be<uint32_t> lookEnable;                     // +0x1850  with footPlanting: the look-at controller runs
    uint8_t pad_1854[28];                        // +0x1854
    be<uint32_t> cameraTrackBlock;               // +0x1870  the camera's track block (an offset-table block)
    uint8_t pad_1874[4];                         // +0x1874
    be<uint32_t> word1878;                       // +0x1878
    uint8_t pad_187C[4];                         // +0x187C
    PartListOwner partBlock;                     // +0x1880  the collision part block
    BoneGroundCacheEntry boneGroundCache[kBoneGroundCacheSize];  // +0x1AA8
    be<float> groundBlend;                                       // +0x1C28
    be<float> groundBlendScaled;                                 // +0x1C2C  handed to the pose modifiers
    be<float> optionReactionGauge;                               // +0x1C30  fills while idle on the option's ground
    be<float> slotFrameStep;                                     // +0x1C34
    MotionSlot slots[2];                                         // +0x1C38
    LayerMotionRecord layerMotions[2];                           // +0x2338
    MotionTrack tracks[kTrackCount];                             // +0x23A0
    Matrix44 bodyTiltMatrix;                                     // +0x26D4  written by the wall tilt
    be<int32_t> wallPoseWord;                                    // +0x2714
    GuestPtr<MotionSlot> currentSlot;                            // +0x2718  the command context
    GuestPtr<MotionSlot> otherSlot;                              // +0x271C
    be<int32_t> currentSlotIndex;                                // +0x2720
    be<int32_t> otherSlotIndex;                                  // +0x2724
    be<uint32_t> currentSlotBit;                                 // +0x2728
    uint8_t pad_272C[4];                                         // +0x272C
    be<int16_t> runningMotion;                                   // +0x2730
    be<int16_t> commandNumber;                                   // +0x2732
    be<int32_t> word2734;                                        // +0x2734
    be<uint32_t> motionBanks;                                    // +0x2738  the motion-bank block
    uint8_t pad_273C[8];                                         // +0x273C
    be<uint32_t> clipBanks[kClipBankCount];                      // +0x2744
    uint8_t pad_2784[8];                                         // +0x2784
    be<uint32_t> characterEntry3;                                // +0x278C  entry 3 of the character data, 0 none
    uint8_t pad_2790[4];                                         // +0x2790
    be<uint32_t> secondDataBase;                                 // +0x2794  the second data file
    uint8_t pad_2798[4];                                         // +0x2798
    be<int32_t> boneSetIndex;                                    // +0x279C
    be<int32_t> partBone;                                        // +0x27A0  bone the part model follows
    be<uint32_t> boneMatrices;                                   // +0x27A4
    be<uint32_t> previousBoneMatrices;                           // +0x27A8
    be<int32_t> turnWord;                                        // +0x27AC
    be<float> turnFloats[3];                                     // +0x27B0
    be<float> fadeStep;                                          // +0x27BC  of the part fade, per frame
    uint8_t pad_27C0[8];                                         // +0x27C0
    be<float> rootScale;           // +0x27C8  of every track's root motion (the distance factor)
    be<float> slotFloats[2];       // +0x27CC  per-slot float, 1.0 at a start
    be<float> verticalStep;        // +0x27D4  as the body step applied it
    be<int32_t> pulseState;        // +0x27D8  0 fading, 1 positive, 2 negative, else idle
    be<int32_t> pulseCounter;      // +0x27DC
    be<float> pulseBaseAngle;      // +0x27E0
    be<float> pulseValue;          // +0x27E4
    uint8_t pad_27E8[12];          // +0x27E8
    be<float> groundProbeHeight;   // +0x27F4
    be<float> groundLevel;         // +0x27F8  ground height under the fighter
    be<float> latchedSlot1Clock;   // +0x27FC
    be<float> float2800;           // +0x2800
    be<int32_t> rootMotionEnable;  // +0x2804  positive: root motion moves the body
    be<float> impactAmount;        // +0x2808
    be<float> followLead[2];       // +0x280C  x, z
    be<uint32_t> sectorTable;      // +0x2814  the direction-sector table in use
    uint8_t pad_2818[4];           // +0x2818
    be<float> facingYaw;           // +0x281C  turns: root yaw + pose yaw
    be<float> throwTurn;           // +0x2820  taken from the clip of a throw
    be<float> reactionYaw;         // +0x2824  the root yaw when the last reaction motion started
    be<uint16_t> rollSector;       // +0x2828  0x000..0x300
    be<uint16_t> pitchSector;      // +0x282A  0x400..0x700
    be<float> roll;                // +0x282C
    be<float> pitch;               // +0x2830
    be<float> previousRoll;        // +0x2834
    be<float> previousPitch;       // +0x2838
    be<float> rollDirection;       // +0x283C
    be<float> pitchDirection;      // +0x2840
    be<float> angleX;              // +0x2844  turns
    be<float> yaw;                 // +0x2848  turns
    be<float> angleZ;              // +0x284C  turns
    uint8_t pad_2850[4];           // +0x2850
    Matrix44 orientation;          // +0x2854
    uint8_t pad_2894[96];          // +0x2894
    be<float> bodyX;               // +0x28F4
    be<float> rootHeight;          // +0x28F8  y of the root bone
    be<float> bodyZ;               // +0x28FC
    be<float> bodyW;               // +0x2900  copied with the root position
    uint8_t pad_2904[16];          // +0x2904
    be<float> approachTarget[3];   // +0x2914  the root approaches this point
    be<float> approachFraction;    // +0x2920  of the root toward its target
    be<float> position[4];         // +0x2924
    be<float> savedPosition[4];    // +0x2934  handed to the view
    be<float> vectorB[3];          // +0x2944  motion vector B (x, y, z): the launch velocity
    be<float> vectorBW;            // +0x2950
    be<float> vectorA[3];          // +0x2954  motion vector A (x, y, z)
    uint8_t pad_2960[4];           // +0x2960
    be<float> drift[3];            // +0x2964  drift velocity x, y, z
    uint8_t pad_2970[4];           // +0x2970
    be<float> directionX;          // +0x2974
    be<float> directionY;          // +0x2978
    be<float> directionZ;          // +0x297C
    uint8_t pad_2980[4];           // +0x2980
    be<float> rootDelta[3];        // +0x2984  bone 1's travel since the previous pose
    uint8_t pad_2990[4];           // +0x2990
    Float4 secondaryLook;          // +0x2994  smoothed look point of the linked look objects
    Float4 secondaryLookTarget;    // +0x29A4
    Float4 primaryLook;            // +0x29B4  smoothed look point of the pose object
    Float4 primaryLookTarget;      // +0x29C4
    be<float> blockedSumX;         // +0x29D4  root motion held back by the step flag
    uint8_t pad_29D8[4];           // +0x29D8
    be<float> blockedSumZ;         // +0x29DC
    uint8_t pad_29E0[100];         // +0x29E0
    Float4 footLast[2];            // +0x2A44  foot bones after the last planting pass
    uint8_t pad_2A64[96];          // +0x2A64
    FootPassRecord footPass[2];    // +0x2AC4  foot bones this pass, and the lock
    uint8_t pad_2AE4[4];           // +0x2AE4
    FighterPoseBlock poseBlock;    // +0x2AE8  the secondary pose step's block
    FighterPoseState poseState;    // +0x3020
    FighterAuxController aux;      // +0x4018  the face controller
    be<int32_t>
        progressTotal;  // +0x4054  the fighter's own progress total: its team member count 0..8 (game modes 4 and 5)
    TeamMember teamMembers[kTeamMembers];  // +0x4058  also the history entries of the earlier picks
    be<int32_t> word4098;                  // +0x4098  cleared outside scene state 2 in game mode 7
    // MatchStatBlocks: block A (cleared when a match is set up) and block B,
    // each 13 counters and the damage total.
    be<int32_t> matchStatsA[13];   // +0x409C
    be<float> statDamageA;         // +0x40D0  damage total of the statistics block A
    be<int32_t> matchStatsB[13];   // +0x40D4
    be<float> statDamageB;         // +0x4108  damage total of the statistics block B
    uint8_t pad_410C[152];         // +0x410C
    FighterDebugLabel debugLabel;  // +0x41A4  the fighter's debug label on the screen
    uint8_t pad_41D0[0x180];       // +0x41D0
    be<uint32_t> word4350;         // +0x4350  cleared when the match phase starts running
    uint8_t pad_4354[0x218];       // +0x4354
    // The match timer of a timed course.
    be<int32_t> timerFramesPerSecond;  // +0x456C
    be<int32_t> word4570;              // +0x4570
    be<int32_t> timerMinutes;          // +0x4574
    be<int32_t> timerSeconds;          // +0x4578
    be<int32_t> timerFrames;           // +0x457C
    be<int32_t> timerOverflow;         // +0x4580  non-zero: the hundredths show 99
    uint8_t pad_4584[28];              // +0x4584
    // The camera's fighter fields (their places are the camera's choice).
    // The camera's point of a fighter is its `position` (+0x2924), the point
    // the camera and the placement share.
    uint8_t pad_45A0[12];      // +0x45A0
    be<float> bodyBottom;      // +0x45AC  lowest bone height less a margin
    be<float> bodyTop;         // +0x45B0  highest bone height plus a margin
    be<float> framingSize;     // +0x45B4  sets the fight camera's framing distance
    be<float> framingExtent;   // +0x45B8
    be<float> frameMotion[2];  // +0x45BC  x and z moved in the current frame
    // The sound front-end's fighter fields (their places are the sound's choice).
    be<uint32_t> voiceData;              // +0x45C4  the fighter's voice data, 0 none: no voice line starts
    be<float> soundPitch;                // +0x45C8  scales the rate of the fighter's sounds
    be<int32_t> soundOverride;           // +0x45CC  1..3: the override rule of the fighter sounds
    be<float> soundOverrideLevel;        // +0x45D0
    be<uint32_t> characterSoundData;     // +0x45D4  offset table: entry 4 voice lines, entry 5 voice cues
    GuestPtr<FighterRecord> soundOwner;  // +0x45D8  the owner of the sound codes, 0: the fighter itself
    be<int32_t> pairCount;               // +0x45DC  4 or more: code 43 sounds as a pair
    be<float> effectFloat;               // +0x45E0  the screen-panned sound's fighter counts above a limit
    uint8_t ownerSound;                  // +0x45E4  non-zero: codes 47..71 sound as the owner's
    uint8_t pad_45E5[3];                 // +0x45E5
    // The computer opponent's fighter fields (their places are the opponent's choice).
    be<int16_t> cpuDataNumber;    // +0x45E8  file number of the opponent data, negative none
    uint8_t pad_45EA[2];          // +0x45EA
    be<uint32_t> cpuLoadRequest;  // +0x45EC  1 once the scene flow asked for the load
    be<uint32_t> cpuDataBuffer;   // +0x45F0  where the opponent data is read to
    be<uint32_t> cpuDataLoaded;   // +0x45F4  1 once the opponent data is bound
    be<uint32_t> cpuDataArena;    // +0x45F8  the arena that keeps the opponent data
    uint8_t pad_45FC[1356];       // +0x45FC
    FighterListBlock listA;       // +0x4B48  the opponents beaten
    FighterListBlock listB;       // +0x4B70  its push count compared between the fighters
    uint8_t pad_4B98[4];          // +0x4B98
    be<int32_t> shownRank;        // +0x4B9C  -1 none
    uint8_t pad_4BA0[60];         // +0x4BA0
    be<int32_t> word4BDC;         // +0x4BDC  the presentation state word (selection: 3 running, 2 released)
    be<int32_t> soundHandle;      // +0x4BE0  0 none; -1, -2 nothing to wait for
    GuestPtr<framework::NamedArena> characterArena;  // +0x4BE4  its name records which data it holds
    GuestPtr<CharacterDataRecord> characterData;     // +0x4BE8  the second data file's arena
    GuestPtr<framework::NamedArena> sharedArena;     // +0x4BEC  descriptor 6
    uint8_t pad_4BF0[24];                            // +0x4BF0
    be<uint32_t> fighterBlock;                       // +0x4C08  the fighter's 56-byte record at 0x8257E2E0
    uint8_t pad_4C0C[28];                            // +0x4C0C
    uint8_t bodyModel[56];                           // +0x4C28  the body model instance
    uint8_t partModels[2][56];                       // +0x4C60  the part model instances
    uint8_t partModelChoice;                         // +0x4CD0  character 25: which part instance is used next
    uint8_t pad_4CD1[3];                             // +0x4CD1
    be<int32_t> loadState1;                          // +0x4CD4  5 ready
    be<int32_t> loadState2;                          // +0x4CD8
    be<int32_t> loadState3;                          // +0x4CDC
    uint8_t pad_4CE0[28];                            // +0x4CE0
    be<int32_t> thirdLoadWord;                       // +0x4CFC  cleared when the update task ends
    uint8_t pad_4D00[28];                            // +0x4D00
    platform::ReadCompletion characterLoad;          // +0x4D1C  the character file's load record
    platform::ReadCompletion partLoad;               // +0x4D2C  the part file's load record
    platform::ReadCompletion secondLoad;             // +0x4D3C  the second data file's load record
    be<float> gustWeight;                            // +0x4D4C  weight of the gusts the fighter's motion starts
    uint8_t pad_4D50[236];                           // +0x4D50
    FighterBoneSet boneSets[kBoneSetRingSize];       // +0x4E3C  the bone-set ring
    online::PlayerCardInfo card;  // +0x10E3C  the player's card data; its +0x18 word holds the special unlocks
    uint8_t keyConfig[8];         // +0x10E5C  button function number per physical button
    uint8_t pad_10E64[4];         // +0x10E64
    be<uint32_t> word10E68;       // +0x10E68  condition 45's gate word for control kind 3
    uint8_t pad_10E6C[4];         // +0x10E6C
};
static_assert(offsetof(FighterRecord, fighterIndex) == 0 && offsetof(FighterRecord, playerNumber) == 1);
static_assert(offsetof(FighterRecord, padNumber) == 2 && offsetof(FighterRecord, holdFlag) == 4);
static_assert(offsetof(FighterRecord, opponent) == 8 && offsetof(FighterRecord, mainDisplayTask) == 12);
static_assert(offsetof(FighterRecord, secondDisplayTask) == 16 && offsetof(FighterRecord, buttonsA) == 32);
static_assert(offsetof(FighterRecord, rawPadWords) == 20);
static_assert(offsetof(FighterRecord, buttonsB) == 36 && offsetof(FighterRecord, directionB) == 40);
static_assert(offsetof(FighterRecord, directionMaskB) == 48 && offsetof(FighterRecord, directionA) == 60);
static_assert(offsetof(FighterRecord, directionMaskA) == 68 && offsetof(FighterRecord, controlMode) == 80);
static_assert(offsetof(FighterRecord, characterId) == 88 && offsetof(FighterRecord, colourA) == 90);
static_assert(offsetof(FighterRecord, gridRowShown) == 144 && offsetof(FighterRecord, variantShown) == 146);
static_assert(offsetof(FighterRecord, levelFactor) == 5592 && offsetof(FighterRecord, levelSetting) == 5596);
static_assert(offsetof(FighterRecord, characterNumber) == 0x5E &&
              offsetof(FighterRecord, secondCharacterNumber) == 0x60);
static_assert(offsetof(FighterRecord, voiceData) == 0x45C4 && offsetof(FighterRecord, characterSoundData) == 0x45D4);
static_assert(offsetof(FighterRecord, soundOwner) == 0x45D8 && offsetof(FighterRecord, ownerSound) == 0x45E4);
static_assert(offsetof(FighterRecord, cpuDataNumber) == 0x45E8 && offsetof(FighterRecord, cpuDataArena) == 0x45F8);
static_assert(offsetof(FighterRecord, colourB) == 92 && offsetof(FighterRecord, appearanceSelector) == 100);
static_assert(offsetof(FighterRecord, displayEnableMain) == 104 && offsetof(FighterRecord, displayEnableSecond) == 108);
static_assert(offsetof(FighterRecord, sharedViewFlag) == 112 && offsetof(FighterRecord, active) == 116);
static_assert(offsetof(FighterRecord, short8C) == 140 && offsetof(FighterRecord, byteVariables) == 160);
static_assert(offsetof(FighterRecord, variableBytesA) == 231 && offsetof(FighterRecord, variableBytesB) == 302);
static_assert(offsetof(FighterRecord, variableBytesC) == 373 && offsetof(FighterRecord, pendingFlags) == 444);
static_assert(offsetof(FighterRecord, pendingValues) == 515 && offsetof(FighterRecord, shortVariables) == 586);
static_assert(offsetof(FighterRecord, floatCurrent) == 648 && offsetof(FighterRecord, floatRate) == 700);
static_assert(offsetof(FighterRecord, floatTarget) == 752 && offsetof(FighterRecord, params) == 872);
static_assert(offsetof(FighterRecord, appearance) == 876 && offsetof(FighterRecord, appearanceFlags) == 880);
static_assert(offsetof(FighterRecord, appearance37C) == 892 && offsetof(FighterRecord, appearance380) == 896);
static_assert(offsetof(FighterRecord, appearance39C) == 924 && offsetof(FighterRecord, appearance3A0) == 928);
static_assert(offsetof(FighterRecord, patternResults) == 956 && offsetof(FighterRecord, patternCounters) == 1356);
static_assert(offsetof(FighterRecord, historyNewest) == 1556 && offsetof(FighterRecord, historyCount) == 1560);
static_assert(offsetof(FighterRecord, history) == 1564 && offsetof(FighterRecord, knockOutState) == 5464);
static_assert(offsetof(FighterRecord, patternTable) == 5408 && offsetof(FighterRecord, patternSteps) == 5412);
static_assert(offsetof(FighterRecord, damageUnit) == 5472 && offsetof(FighterRecord, pendingDamage) == 5488);
static_assert(offsetof(FighterRecord, hitDamage) == 5492 && offsetof(FighterRecord, blendAmount) == 5508);
static_assert(offsetof(FighterRecord, health) == 5468 && offsetof(FighterRecord, character19Offset) == 5476);
static_assert(offsetof(FighterRecord, baseDamage) == 5496 && offsetof(FighterRecord, damageApplied) == 5500);
static_assert(offsetof(FighterRecord, damageFraction) == 5504);
static_assert(offsetof(FighterRecord, timeScale) == 5512 && offsetof(FighterRecord, float1594) == 5524);
static_assert(offsetof(FighterRecord, stateCode) == 5556 && offsetof(FighterRecord, count15B8) == 5560);
static_assert(offsetof(FighterRecord, word15C4) == 5572 && offsetof(FighterRecord, word15C8) == 5576);
static_assert(offsetof(FighterRecord, attackBonus) == 5580 && offsetof(FighterRecord, speedModifier) == 5584);
static_assert(offsetof(FighterRecord, word1604) == 5636 && offsetof(FighterRecord, actionPosition) == 5700);
static_assert(offsetof(FighterRecord, angle1668) == 5736 && offsetof(FighterRecord, angle166C) == 5740);
static_assert(offsetof(FighterRecord, actionCopy) == 5776 && offsetof(FighterRecord, action) == 5780);
static_assert(offsetof(FighterRecord, actionEntry) == 5784 && offsetof(FighterRecord, actionOwner) == 5788);
static_assert(offsetof(FighterRecord, actionClass) == 5792 && offsetof(FighterRecord, actionKind) == 5796);
static_assert(offsetof(FighterRecord, word16A8) == 5800 && offsetof(FighterRecord, word16AC) == 5804);
static_assert(offsetof(FighterRecord, effectiveAttackLevel) == 5816 && offsetof(FighterRecord, attackValues) == 5818);
static_assert(offsetof(FighterRecord, attackFlag) == 5844 && offsetof(FighterRecord, actionStarts) == 5852);
static_assert(offsetof(FighterRecord, actionEndRequest) == 5896 && offsetof(FighterRecord, savedActionClass) == 5900);
static_assert(offsetof(FighterRecord, savedAction) == 5904 && offsetof(FighterRecord, savedActionEntry) == 5908);
static_assert(offsetof(FighterRecord, word1848) == 6216 && offsetof(FighterRecord, partBlock) == 6272);
static_assert(offsetof(FighterRecord, boneGroundCache) == 6824 && offsetof(FighterRecord, groundBlend) == 7208);
static_assert(offsetof(FighterRecord, slotFrameStep) == 7220 && offsetof(FighterRecord, slots) == 7224);
static_assert(offsetof(FighterRecord, tracks) == 9120 && offsetof(FighterRecord, currentSlot) == 10008);
static_assert(offsetof(FighterRecord, otherSlot) == 10012 && offsetof(FighterRecord, currentSlotIndex) == 10016);
static_assert(offsetof(FighterRecord, otherSlotIndex) == 10020 && offsetof(FighterRecord, currentSlotBit) == 10024);
static_assert(offsetof(FighterRecord, runningMotion) == 10032 && offsetof(FighterRecord, commandNumber) == 10034);
static_assert(offsetof(FighterRecord, word2734) == 10036 && offsetof(FighterRecord, motionBanks) == 10040);
static_assert(offsetof(FighterRecord, clipBanks) == 10052 && offsetof(FighterRecord, boneSetIndex) == 10140);
static_assert(offsetof(FighterRecord, boneMatrices) == 10148 && offsetof(FighterRecord, slotFloats) == 10188);
static_assert(offsetof(FighterRecord, latchedSlot1Clock) == 10236 && offsetof(FighterRecord, position) == 10532);
static_assert(offsetof(FighterRecord, poseState) == 12320 && offsetof(FighterRecord, soundHandle) == 19424);
static_assert(offsetof(FighterRecord, characterData) == 19432 && offsetof(FighterRecord, loadState1) == 19668);
static_assert(offsetof(FighterRecord, loadState2) == 19672 && offsetof(FighterRecord, loadState3) == 19676);
static_assert(offsetof(FighterRecord, boneSets) == 20028);
static_assert(offsetof(FighterRecord, groundLevel) == 10232 && offsetof(FighterRecord, facingYaw) == 10268);
static_assert(offsetof(FighterRecord, bodyBottom) == 17836);
static_assert(offsetof(FighterRecord, bodyTop) == 17840 && offsetof(FighterRecord, framingSize) == 17844);
static_assert(offsetof(FighterRecord, framingExtent) == 17848);
static_assert(offsetof(FighterRecord, cameraTrackBlock) == 6256 && offsetof(FighterRecord, frameMotion) == 0x45BC);
static_assert(offsetof(FighterRecord, bodyNumber) == 98 && offsetof(FighterRecord, bodyTiltMatrix) == 9940);
static_assert(offsetof(FighterRecord, wallPoseWord) == 10004 && offsetof(FighterRecord, groundProbeHeight) == 10228);
static_assert(offsetof(FighterRecord, impactAmount) == 10248);
static_assert(offsetof(FighterRecord, patternCounterCount) == 5404 && offsetof(FighterRecord, float1598) == 5528);
static_assert(offsetof(FighterRecord, short15A4) == 5540);
static_assert(offsetof(FighterRecord, float2800) == 10240);
static_assert(offsetof(FighterRecord, yaw) == 10312 && offsetof(FighterRecord, rootHeight) == 10488);
static_assert(offsetof(FighterRecord, throwCount) == 5552 && offsetof(FighterRecord, throwTurn) == 10272);
static_assert(offsetof(FighterRecord, bodyX) == 10484 && offsetof(FighterRecord, bodyZ) == 10492);
static_assert(offsetof(FighterRecord, vectorB) == 10564 && offsetof(FighterRecord, vectorA) == 10580);
static_assert(offsetof(FighterRecord, directionX) == 10612 && offsetof(FighterRecord, directionZ) == 10620);
static_assert(offsetof(FighterRecord, controlKind) == 6 && offsetof(FighterRecord, word2C) == 44);
static_assert(offsetof(FighterRecord, altDirectionB) == 52 && offsetof(FighterRecord, altDirectionMaskB) == 56);
static_assert(offsetof(FighterRecord, word40) == 64 && offsetof(FighterRecord, altDirectionA) == 72);
static_assert(offsetof(FighterRecord, altDirectionMaskA) == 76 && offsetof(FighterRecord, link7C) == 124);
static_assert(offsetof(FighterRecord, short1590) == 5520 && offsetof(FighterRecord, short1592) == 5522);
static_assert(offsetof(FighterRecord, word15BC) == 5564);
static_assert(offsetof(FighterRecord, word4BDC) == 19420 && offsetof(FighterRecord, word10E68) == 69224);
static_assert(offsetof(FighterRecord, contactRow) == 5548);
static_assert(offsetof(FighterRecord, attackContactValue) == 5588);
static_assert(offsetof(FighterRecord, fighterDistance) == 5732);
static_assert(offsetof(FighterRecord, contactTableIndex) == 5764);
static_assert(offsetof(FighterRecord, contactRecord) == 5768);
static_assert(offsetof(FighterRecord, partEffectKinds) == 5856);
static_assert(offsetof(FighterRecord, followPoint) == 6160);
static_assert(offsetof(FighterRecord, trailSlots) == 5932 && offsetof(FighterRecord, trailState) == 6112);
static_assert(offsetof(FighterRecord, footPlanting) == 6192);
static_assert(offsetof(FighterRecord, groundBlendScaled) == 7212);
static_assert(offsetof(FighterRecord, rootScale) == 10184);
static_assert(offsetof(FighterRecord, verticalStep) == 10196);
static_assert(offsetof(FighterRecord, pulseState) == 10200);
static_assert(offsetof(FighterRecord, pulseCounter) == 10204);
static_assert(offsetof(FighterRecord, pulseBaseAngle) == 10208);
static_assert(offsetof(FighterRecord, pulseValue) == 10212);
static_assert(offsetof(FighterRecord, rootMotionEnable) == 10244);
static_assert(offsetof(FighterRecord, followLead) == 10252);
static_assert(offsetof(FighterRecord, rollSector) == 10280);
static_assert(offsetof(FighterRecord, pitchSector) == 10282);
static_assert(offsetof(FighterRecord, roll) == 10284);
static_assert(offsetof(FighterRecord, pitch) == 10288);
static_assert(offsetof(FighterRecord, previousRoll) == 10292);
static_assert(offsetof(FighterRecord, previousPitch) == 10296);
static_assert(offsetof(FighterRecord, rollDirection) == 10300);
static_assert(offsetof(FighterRecord, pitchDirection) == 10304);
static_assert(offsetof(FighterRecord, angleX) == 10308);
static_assert(offsetof(FighterRecord, angleZ) == 10316);
static_assert(offsetof(FighterRecord, savedPosition) == 10548);
static_assert(offsetof(FighterRecord, drift) == 10596);
static_assert(offsetof(FighterRecord, turnTarget) == 5744 && offsetof(FighterRecord, turnApplied) == 5748);
static_assert(offsetof(FighterRecord, lookEnable) == 6224 && offsetof(FighterRecord, sectorTable) == 10260);
static_assert(offsetof(FighterRecord, secondaryLook) == 10644 && offsetof(FighterRecord, secondaryLookTarget) == 10660);
static_assert(offsetof(FighterRecord, primaryLook) == 10676 && offsetof(FighterRecord, primaryLookTarget) == 10692);
static_assert(offsetof(FighterRecord, blockedSumX) == 10708);
static_assert(offsetof(FighterRecord, blockedSumZ) == 10716);
static_assert(offsetof(FighterRecord, footLast) == 10820);
static_assert(offsetof(FighterRecord, footPass) == 10948);
static_assert(offsetof(FighterRecord, holdRequest) == 5 && offsetof(FighterRecord, nameEntryState) == 120);
static_assert(offsetof(FighterRecord, pauseGateSide) == 0x88 && offsetof(FighterRecord, short8A) == 0x8A);
static_assert(offsetof(FighterRecord, progressIndex) == 5452 && offsetof(FighterRecord, progressCount) == 5456);
static_assert(offsetof(FighterRecord, shownRank) == 19356);
static_assert(offsetof(FighterRecord, short8A) == 138);
static_assert(offsetof(FighterRecord, itemKind) == 142 && offsetof(FighterRecord, requestedCharacter) == 154);
static_assert(offsetof(FighterRecord, requestedEntry) == 156 && offsetof(FighterRecord, requestedItem) == 158);
static_assert(offsetof(FighterRecord, slotWords) == 804 && offsetof(FighterRecord, float33C) == 828);
static_assert(offsetof(FighterRecord, slotWords340) == 832 && offsetof(FighterRecord, fighterIndexCopy) == 848);
static_assert(offsetof(FighterRecord, chainTimeTotal) == 840);
static_assert(offsetof(FighterRecord, word358) == 856 && offsetof(FighterRecord, secondDataEnd) == 860);
static_assert(offsetof(FighterRecord, partData) == 864 && offsetof(FighterRecord, partDataSize) == 868);
static_assert(offsetof(FighterRecord, patternWord1528) == 5416 && offsetof(FighterRecord, patternWord152C) == 5420);
static_assert(offsetof(FighterRecord, comboWord15A8) == 5544);
static_assert(offsetof(FighterRecord, vector1654) == 5716);
static_assert(offsetof(FighterRecord, word1718) == 5912);
static_assert(offsetof(FighterRecord, word171C) == 5916);
static_assert(offsetof(FighterRecord, word1878) == 6264);
static_assert(offsetof(FighterRecord, characterEntry3) == 10124 && offsetof(FighterRecord, secondDataBase) == 10132);
static_assert(offsetof(FighterRecord, gustWeight) == 19788);
static_assert(offsetof(FighterRecord, partBone) == 10144 && offsetof(FighterRecord, previousBoneMatrices) == 10152);
static_assert(offsetof(FighterRecord, turnWord) == 10156 && offsetof(FighterRecord, turnFloats) == 10160);
static_assert(offsetof(FighterRecord, characterArena) == 19428 && offsetof(FighterRecord, sharedArena) == 19436);
static_assert(offsetof(FighterRecord, layerMotions) == 9016);
static_assert(offsetof(FighterRecord, approachFraction) == 10528);
static_assert(offsetof(FighterRecord, controlKind) == 6 && offsetof(FighterRecord, sideFlag) == 7);
static_assert(offsetof(FighterRecord, keyConfig) == 69212);
static_assert(offsetof(FighterRecord, fighterBlock) == 19464 && offsetof(FighterRecord, word4098) == 16536);
static_assert(offsetof(FighterRecord, bodyModel) == 19496 && offsetof(FighterRecord, partModels) == 19552);
static_assert(offsetof(FighterRecord, partModels[1]) == 19608 && offsetof(FighterRecord, partModelChoice) == 19664);
static_assert(offsetof(FighterRecord, thirdLoadWord) == 19708 && offsetof(FighterRecord, characterLoad) == 19740);
static_assert(offsetof(FighterRecord, partLoad) == 19756 && offsetof(FighterRecord, secondLoad) == 19772);
static_assert(offsetof(FighterRecord, aux) == 16408);
static_assert(sizeof(FighterRecord) == 69232);
static_assert(offsetof(FighterRecord, matchRecordFactor) == 5568 && offsetof(FighterRecord, clashMark) == 5600);
static_assert(offsetof(FighterRecord, runThresholdBase) == 5608 && offsetof(FighterRecord, runFrames) == 5620);
static_assert(offsetof(FighterRecord, runFrames2) == 5624 && offsetof(FighterRecord, hitResultCode) == 5628);
static_assert(offsetof(FighterRecord, runKind) == 5644 && offsetof(FighterRecord, runDirection) == 5648);
static_assert(offsetof(FighterRecord, runVelocityX) == 5652 && offsetof(FighterRecord, runVelocityZ) == 5660);
static_assert(offsetof(FighterRecord, runAccelRate) == 5668 && offsetof(FighterRecord, runDecay) == 5672);
static_assert(offsetof(FighterRecord, runSpeedLimit) == 5676 && offsetof(FighterRecord, spinSpeed) == 5680);
static_assert(offsetof(FighterRecord, spinAxis) == 5684 && offsetof(FighterRecord, actionPosition) == 5700);
static_assert(offsetof(FighterRecord, opponentMotionKind) == 5756 && offsetof(FighterRecord, contactRecord) == 5768);
static_assert(offsetof(FighterRecord, opponentMotionWord) == 5772 && offsetof(FighterRecord, wallHitId) == 5808);
static_assert(offsetof(FighterRecord, fadeEnable) == 6220 && offsetof(FighterRecord, footPlanting) == 6192);
static_assert(offsetof(FighterRecord, fadeStep) == 10172 && offsetof(FighterRecord, rootScale) == 10184);
static_assert(offsetof(FighterRecord, orientation) == 10324 && offsetof(FighterRecord, bodyX) == 10484);
static_assert(offsetof(FighterRecord, approachTarget) == 10516 && offsetof(FighterRecord, rootDelta) == 10628);
static_assert(offsetof(FighterRecord, statDamageA) == 16592 && offsetof(FighterRecord, statDamageB) == 16648);
static_assert(offsetof(FighterRecord, matchStatsA) == 16540 && offsetof(FighterRecord, matchStatsB) == 16596);
static_assert(offsetof(FighterRecord, shownLife) == 5484);
static_assert(offsetof(FighterRecord, savedCharacter) == 148 && offsetof(FighterRecord, savedItem) == 152);
static_assert(offsetof(FighterRecord, word1530) == 5424 && offsetof(FighterRecord, startLife) == 5480);
static_assert(offsetof(FighterRecord, word1538) == 0x1538 && offsetof(FighterRecord, word153C) == 0x153C);
static_assert(offsetof(FighterRecord, countdownCount) == 0x1544 && offsetof(FighterRecord, countdownFrames) == 0x1548);
static_assert(offsetof(FighterRecord, knockOutState) == 0x1558 && offsetof(FighterRecord, health) == 0x155C);
static_assert(offsetof(FighterRecord, progressTotal1554) == 0x1554 && offsetof(FighterRecord, word4350) == 0x4350);
static_assert(offsetof(FighterRecord, timerFramesPerSecond) == 17772 &&
              offsetof(FighterRecord, timerOverflow) == 17792);
static_assert(offsetof(FighterRecord, launchCopyX) == 5604 && offsetof(FighterRecord, launchCopyW) == 5616);
static_assert(offsetof(FighterRecord, bodyW) == 10496 && offsetof(FighterRecord, vectorBW) == 10576);
static_assert(offsetof(FighterRecord, debugLabel) == 0x41A4);
static_assert(offsetof(FighterRecord, combinedFlagFrames) == 844 && offsetof(FighterRecord, hitResultWork) == 5632);
static_assert(offsetof(FighterRecord, reactionVector) == 5640 && offsetof(FighterRecord, runVelocityY) == 5656);
static_assert(offsetof(FighterRecord, opponentReactionVector) == 5812);
static_assert(offsetof(FighterRecord, hitSlotClock) == 5848);
static_assert(offsetof(FighterRecord, reactionYaw) == 10276 && offsetof(FighterRecord, bodyW) == 10496);
static_assert(offsetof(FighterRecord, optionReactionGauge) == 7216);
static_assert(offsetof(FighterRecord, teamMembers) == 16472 && offsetof(FighterRecord, card) == 69180);
static_assert(offsetof(FighterRecord, card) + offsetof(online::PlayerCardInfo, specialUnlockMask) == 69204);
static_assert(offsetof(FighterRecord, progressTotal) == 16468 && offsetof(FighterRecord, listB) == 19312);
static_assert(offsetof(FighterRecord, listA) == 19272 && offsetof(FighterRecord, word153C) == 5436);
static_assert(offsetof(FighterRecord, shownLife) == 5484 && offsetof(FighterRecord, lookApplied) == 84);
static_assert(offsetof(FighterRecord, slots) + offsetof(MotionSlot, overrideMask) == 8096);
static_assert(offsetof(FighterRecord, slots) + sizeof(MotionSlot) == 8120);
static_assert(offsetof(FighterRecord, slots) + sizeof(MotionSlot) + offsetof(MotionSlot, clock) == 8128);
static_assert(offsetof(FighterRecord, slots) + sizeof(MotionSlot) + offsetof(MotionSlot, overrideMask) == 8992);
static_assert(offsetof(FighterRecord, tracks) + 4 * sizeof(MotionTrack) == 9776);
static_assert(offsetof(FighterRecord, poseState) == kFighterPoseStateOffset);
static_assert(offsetof(FighterRecord, poseBlock) == kFighterPoseBlockOffset);
static_assert(offsetof(FighterRecord, boneSets) == kFighterBoneSetRingOffset);
static_assert(kFighterClipSourceOffset == 14152);

inline GuestPtr<FighterRecord> GetFighterRecord(int32_t index) {
    return GuestPtr<FighterRecord>(index == 0 ? kFighterRecord0Address : kFighterRecord1Address);
}
inline GuestPtr<MotionSlot> FighterSlot(GuestPtr<FighterRecord> f, int32_t index) {
    return GuestPtr<MotionSlot>(f.Address() + offsetof(FighterRecord, slots) + sizeof(MotionSlot) * index);
}
inline GuestPtr<MotionTrack> FighterTrack(GuestPtr<FighterRecord> f, int32_t index) {
    return GuestPtr<MotionTrack>(f.Address() + offsetof(FighterRecord, tracks) + sizeof(MotionTrack) * index);
}
// Bone `bone` of the bone set the fighter's set index names (+20028 + 16384 x
// the index).
inline GuestPtr<Matrix44> FighterBone(GuestPtr<FighterRecord> f, int32_t bone) {
    const GuestAddress set =
        f.Address() + kFighterBoneSetRingOffset + 16384u * static_cast<uint32_t>(static_cast<int32_t>(f->boneSetIndex));
    return GuestPtr<Matrix44>(set + 64u * static_cast<uint32_t>(bone));
}
inline GuestPtr<MotionLayer> FighterClipSource(GuestPtr<FighterRecord> f, int32_t index) {
    return GuestPtr<MotionLayer>(f.Address() + kFighterClipSourceOffset + sizeof(MotionLayer) * index);
}

// ---- globals of the fighter code -------------------------------------------------------

inline constexpr GuestAddress kMotionSwitchStateAddress = 0x8257D9D8;

struct MotionSwitchState {
    GuestPtr<FighterRecord> throwAttacker;  // +0x00  attacker of a pending throw, 0 none
    be<int32_t> switchRequest;              // +0x04  set by a switch due at once
    be<int32_t> switchKeep;                 // +0x08  keep flag handed to queued motions
    be<float> switchTime;                   // +0x0C
    be<int32_t> switchOpen;                 // +0x10  non-zero while a switch context is open
};
static_assert(sizeof(MotionSwitchState) == 20);

inline GuestPtr<MotionSwitchState> MotionSwitch() { return GuestPtr<MotionSwitchState>(kMotionSwitchStateAddress); }

// The reaction a pending throw asks of the opponent, right before the
// attacker word of the motion switch state.
inline constexpr GuestAddress kThrowRequestAddress = 0x8257D9D0;

struct ThrowRequest {
    be<int32_t> clip;    // +0x00  clip of the reaction's first track
    be<int32_t> motion;  // +0x04  the opponent's reaction motion
};
static_assert(sizeof(ThrowRequest) == 8);
static_assert(kThrowRequestAddress + sizeof(ThrowRequest) == kMotionSwitchStateAddress);

inline GuestPtr<ThrowRequest> PendingThrow() { return GuestPtr<ThrowRequest>(kThrowRequestAddress); }

inline constexpr GuestAddress kFighterSharedStateAddress = 0x8257DA6C;

}  // namespace game::fight

namespace game::flow {

// The lesson controller's notice: its kind, the frames in that kind, the
// lesson and the player's successes in it.
struct NoticeState {
    be<int16_t> kind;       // +0x00  0 notice, 1 running, 2 cleared, 3 all done, 4 round ended
    be<int16_t> frames;     // +0x02
    be<int16_t> lesson;     // +0x04  0..8, 9 after the last
    be<int16_t> successes;  // +0x06  of the current lesson
};
static_assert(offsetof(NoticeState, frames) == 2 && offsetof(NoticeState, lesson) == 4);
static_assert(offsetof(NoticeState, successes) == 6);
static_assert(sizeof(NoticeState) == 8);

}  // namespace game::flow

namespace game::fight {

struct FighterSharedState {
    char dataNames[2][16];                 // +0x00  per fighter index
    be<int32_t> partWaitCounters[2];       // +0x20  frames of the part-load wait
    be<uint32_t> sharedMotionBlock;        // +0x28  the shared motion-bank data block
    be<uint32_t> partLoadHandles[4];       // +0x2C  per fighter a 64-bit handle of the pending part load, 0 none
    be<int32_t> characterWaitCounters[2];  // +0x3C  frames of the character-load wait
    be<uint32_t> characterLoadHandles[4];  // +0x44  per fighter a 64-bit handle of the pending character load
    be<uint32_t> trackBound[2];            // +0x54  1 once a track was bound this frame
    be<uint32_t> soundWords[2];            // +0x5C
    be<uint32_t> sideFixed[2];             // +0x64  0: the pad input recomputes a human fighter's side flag
    be<int32_t> partFileIds[2];            // +0x6C  file id of the part data in place, -1 none
    be<uint32_t> stepFlagWords[2];         // +0x74
    be<int32_t> resultMenuWord;            // +0x7C  the front end's result menu word (0..4), handed to it by address
    be<int16_t> cameraHoldShort;           // +0x80  with the game state's short +0x0A: shake commands leave the camera
    be<int16_t> framesSinceCue;            // +0x82  the option countdown's frames since its last cue
    be<int16_t> secondFrames;              // +0x84  frames of the option countdown's current second
    be<int16_t> secondsLeft;               // +0x86  the option countdown's seconds
    be<int32_t> optionScore;               // +0x88  the option score: the sum of the weighted damage
    be<int32_t> shownScore;                // +0x8C  the score shown, counting up to the option score
    be<int16_t> optionHitCount;            // +0x90  damaging hits counted by the option
    be<int16_t> optionHitsOver;            // +0x92  the hit count less 20; below 0 the round's page rule loses
    be<float> hitLevelScale;               // +0x94  text scale of the hit level (the result menu reads the word)
    be<int32_t> resultChoice;              // +0x98  the front end's result choice: 1 ends the wait, 2 reopens the menu
    flow::NoticeState notice;              // +0x9C  the lesson controller's notice
    be<uint32_t> sharedFightData;          // +0xA4  the shared fight data block
};
static_assert(offsetof(FighterSharedState, sharedMotionBlock) == 0x28);
static_assert(offsetof(FighterSharedState, partWaitCounters) == 0x20);
static_assert(offsetof(FighterSharedState, partLoadHandles) == 0x2C);
static_assert(offsetof(FighterSharedState, characterWaitCounters) == 0x3C);
static_assert(offsetof(FighterSharedState, characterLoadHandles) == 0x44);
static_assert(offsetof(FighterSharedState, sideFixed) == 0x64);
static_assert(offsetof(FighterSharedState, partFileIds) == 0x6C);
static_assert(offsetof(FighterSharedState, trackBound) == 0x54);
static_assert(offsetof(FighterSharedState, soundWords) == 0x5C);
static_assert(offsetof(FighterSharedState, stepFlagWords) == 0x74);
static_assert(offsetof(FighterSharedState, sharedFightData) == 0xA4);
static_assert(offsetof(FighterSharedState, cameraHoldShort) == 0x80);
static_assert(offsetof(FighterSharedState, optionHitCount) == 0x90);
static_assert(offsetof(FighterSharedState, resultMenuWord) == 0x7C &&
              offsetof(FighterSharedState, framesSinceCue) == 0x82);
static_assert(offsetof(FighterSharedState, optionScore) == 0x88 &&
              offsetof(FighterSharedState, optionHitsOver) == 0x92);
static_assert(offsetof(FighterSharedState, hitLevelScale) == 0x94 && offsetof(FighterSharedState, notice) == 0x9C);
static_assert(sizeof(FighterSharedState) == 0xA8);

inline GuestPtr<FighterSharedState> FighterShared() { return GuestPtr<FighterSharedState>(kFighterSharedStateAddress); }

inline constexpr GuestAddress kBoneWeightRowsAddress = 0x825291B0;  // 23 floats per row

}  // namespace game::fight
