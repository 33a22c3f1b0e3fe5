// The computer opponent's records: the control record of each fighter, the
// generated-input latch, the preset blocks and action objects, the directory
// of the opponent data block, and the opponent's data page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/cpu_places.h"
#include "game/records/data_pages.h"
#include "guest/kit.h"
#include "game/opponent/cpu_session.h"

namespace game::opponent {

inline constexpr int32_t kCpuMaxLevel = 13;
inline constexpr int32_t kCpuMaxBehaviourSet = 12;
inline constexpr int32_t kCpuCharacterCount = 33;
inline constexpr int32_t kCpuLevelRows = 16;
inline constexpr int32_t kCpuLevelRowFloats = 7;
inline constexpr int32_t kCpuAttackRowFloats = 18;
inline constexpr int32_t kCpuMoveRowFloats = 9;
inline constexpr int32_t kCpuEaseRows = 20;
inline constexpr int32_t kCpuMaxCandidates = 496;
inline constexpr int32_t kCpuActionObjectCount = 28;
inline constexpr int32_t kCpuMoveWeightRows = 8;
inline constexpr int32_t kCpuMoveWeightSlots = 8;

// The latch of generated buttons: the frame of the last write per fighter
// number and the mask written then.
struct GeneratedInputRecord {
    be<uint32_t> frameStamp[2];  // +0x00  frame counter of the last write, per fighter number
    be<uint32_t> previousMask;   // +0x08
};
static_assert(offsetof(GeneratedInputRecord, previousMask) == 8);
static_assert(sizeof(GeneratedInputRecord) == 12);

// ---- the control record ----------------------------------------------------------------

// Its place and stride, and CpuRecordOf: game/records/cpu_places.h.

struct CpuControlRecord {
    GeneratedInputRecord latch;                        // +0x0000
    be<uint32_t> word000C;                             // +0x000C
    be<uint32_t> ownFighter;                           // +0x0010  the controlled FighterRecord
    be<uint32_t> opponentFighter;                      // +0x0014  copy of its opponent reference
    be<uint32_t> conditionSampling;                    // +0x0018  non-zero: the sequence samples its conditions
    be<uint32_t> sequenceWords;                        // +0x001C  entry 0 of the data file
    be<int32_t> sequenceLength;                        // +0x0020  words of entry 0
    be<uint32_t> actionCount;                          // +0x0024  copy of entry 1's count word
    be<uint32_t> actionTable;                          // +0x0028  the 48-byte action entries of entry 1
    be<uint32_t> actionWeights;                        // +0x002C  entry 4 of the data file
    be<uint32_t> dataReadyFlags[5];                    // +0x0030  1..5: 1 once the data file is bound
    be<uint16_t> candidateActions[kCpuMaxCandidates];  // +0x0044
    be<uint16_t> savedCandidates[kCpuMaxCandidates];   // +0x0424  before the last reach filter
    be<int16_t> candidateCount;                        // +0x0804
    uint8_t pad_0806[2];                               // +0x0806
    uint8_t pad_0808[24];                              // +0x0808
    be<int32_t> windDownCountdown;                     // +0x0820
    be<uint32_t> setupPass;                            // +0x0824  1 while the set-up sequence runs
    uint8_t pad_0828[0x105C - 0x0828];                 // +0x0828
    be<int32_t> sequenceStatus;                        // +0x105C  0 done, 1 holding, 2 run the next word
    be<uint32_t> sequenceEnded;                        // +0x1060
    uint8_t pad_1064[0x10A8 - 0x1064];                 // +0x1064
    be<int32_t> behaviourSelector;                     // +0x10A8  0..12
    uint8_t pad_10AC[0x18CC - 0x10AC];                 // +0x10AC  further data references
    be<int32_t> selectedAction;                        // +0x18CC
    uint8_t pad_18D0[12];                              // +0x18D0
    be<int32_t> sequencePhase;                         // +0x18DC  0 idle, 1 running, 2 wind-down
    uint8_t pad_18E0[28];                              // +0x18E0
    be<uint32_t> sequenceInterrupt;                    // +0x18FC
    uint8_t pad_1900[0x1C58 - 0x1900];                 // +0x1900
    be<uint32_t> sequenceCursor;                       // +0x1C58
    be<float> inputFrames;                             // +0x1C5C
    uint8_t pad_1C60[0x1CDC - 0x1C60];                 // +0x1C60
    be<uint32_t> inputMask;                            // +0x1CDC
    be<uint32_t> sampledFlags[5];                      // +0x1CE0  A..E
    be<int32_t> sampledBand;                           // +0x1CF4
    be<float> sampledDistance;                         // +0x1CF8
    // The think dispatcher's words.
    be<int32_t> tapAge;                // +0x1CFC
    be<int32_t> tapState;              // +0x1D00  0 idle, 1..7 running, -1 declined
    be<int32_t> tapChoice;             // +0x1D04
    be<int32_t> wiggleCounter;         // +0x1D08
    be<int32_t> wiggleState;           // +0x1D0C
    be<int32_t> thinkCountdown;        // +0x1D10
    be<int32_t> moveDirection;         // +0x1D14
    be<uint32_t> commandButtons;       // +0x1D18
    be<int32_t> holdCounter;           // +0x1D1C
    be<int32_t> decisionResult;        // +0x1D20
    be<int32_t> actionButtonsEnabled;  // +0x1D24
    be<float> moveUrge;                // +0x1D28
    be<int32_t> movementHold;          // +0x1D2C
    be<int32_t> reactionCounter;       // +0x1D30
    be<int32_t> wiggleIndex;           // +0x1D34
    be<int32_t> reactionPhase;         // +0x1D38
    // The situation readers' and the stage-edge words.
    be<int32_t> distanceBand;           // +0x1D3C  0 none, 1..5
    be<uint32_t> opponentStateFlags;    // +0x1D40
    be<uint32_t> ownStateFlags;         // +0x1D44
    be<int32_t> opponentMotionChanged;  // +0x1D48
    be<int32_t> opponentMotionNumber;   // +0x1D4C
    be<int32_t> previousMotionNumber;   // +0x1D50
    be<float> previousMotionTime;       // +0x1D54
    be<int32_t> edgeProbeDone;          // +0x1D58
    be<uint32_t> freeDirections;        // +0x1D5C
    be<int32_t> edgeResult[2];          // +0x1D60  the two stage-edge result words
    // The movement choice's words.
    be<int32_t> moveActive;       // +0x1D68
    be<int32_t> moveTimer;        // +0x1D6C
    be<int32_t> escapeMode;       // +0x1D70
    be<int32_t> escapeCounter;    // +0x1D74
    be<int32_t> sidestepPending;  // +0x1D78
    be<int32_t> escapeDirection;  // +0x1D7C
    // The decision routine's words.
    be<float> drawA;                           // +0x1D80
    be<float> drawB;                           // +0x1D84
    be<int32_t> tacticTimer;                   // +0x1D88
    be<int32_t> tactic;                        // +0x1D8C  0 none, 2..20 running
    be<int32_t> tacticVariant;                 // +0x1D90
    be<int32_t> tacticAge;                     // +0x1D94
    be<int32_t> callCounter;                   // +0x1D98
    be<int32_t> waitCounter;                   // +0x1D9C
    be<int32_t> redecideFlag;                  // +0x1DA0
    be<int32_t> responseMark;                  // +0x1DA4
    be<int32_t> chosenDirection;               // +0x1DA8
    be<int32_t> chosenDirectionB;              // +0x1DAC
    be<int32_t> opponentRecoveryFrames;        // +0x1DB0
    be<int32_t> opponentLeadFrames;            // +0x1DB4
    be<int32_t> sequenceStarted;               // +0x1DB8
    be<int32_t> tacticScratch[4];              // +0x1DBC
    be<uint16_t> opponentMotionCounters[2];    // +0x1DCC
    uint8_t pad_1DD0[0x2064 - 0x1DD0];         // +0x1DD0
    be<float> attackChance;                    // +0x2064  the attack roll's sum of this step
    be<int32_t> progressWord;                  // +0x2068  cleared with the wins counter
    uint8_t pad_206C[0x2090 - 0x206C];         // +0x206C
    be<int32_t> level;                         // +0x2090  0..13
    be<int32_t> word2094;                      // +0x2094
    be<int32_t> behaviourSet;                  // +0x2098  0..12
    be<int32_t> styleCopy;                     // +0x209C  the style InitCpuController stored last
    uint8_t pad_20A0[0x246C - 0x20A0];         // +0x20A0
    be<int32_t> modeLevelOffset;               // +0x246C  added to the stage index in game mode 1
    be<int32_t> word2470;                      // +0x2470
    be<int32_t> wins;                          // +0x2474  0..2
    be<int32_t> decisionWords[3];              // +0x2478
    be<int32_t> progressA;                     // +0x2484  game mode 14
    be<int32_t> progressBMinusA;               // +0x2488
    be<int32_t> areaAdjust[3];                 // +0x248C  level adjustments of areas 1, 2 and 3
    be<float> workArea1[kCpuAttackRowFloats];  // +0x2498
    be<float> workArea2[kCpuLevelRowFloats];   // +0x24E0
    uint8_t pad_24FC[0x2520 - 0x24FC];         // +0x24FC
};
static_assert(offsetof(CpuControlRecord, ownFighter) == 16 && offsetof(CpuControlRecord, opponentFighter) == 20);
static_assert(offsetof(CpuControlRecord, conditionSampling) == 24 && offsetof(CpuControlRecord, actionTable) == 40);
static_assert(offsetof(CpuControlRecord, dataReadyFlags) == 48 && offsetof(CpuControlRecord, candidateActions) == 68);
static_assert(offsetof(CpuControlRecord, candidateCount) == 2052 && offsetof(CpuControlRecord, setupPass) == 2084);
static_assert(offsetof(CpuControlRecord, sequenceStatus) == 4188);
static_assert(offsetof(CpuControlRecord, sequenceEnded) == 4192);
static_assert(offsetof(CpuControlRecord, behaviourSelector) == 4264);
static_assert(offsetof(CpuControlRecord, selectedAction) == 6348 && offsetof(CpuControlRecord, sequencePhase) == 6364);
static_assert(offsetof(CpuControlRecord, sequenceInterrupt) == 6396 &&
              offsetof(CpuControlRecord, sequenceCursor) == 7256);
static_assert(offsetof(CpuControlRecord, inputMask) == 7388 && offsetof(CpuControlRecord, sampledFlags) == 7392);
static_assert(offsetof(CpuControlRecord, sampledDistance) == 7416 && offsetof(CpuControlRecord, tapAge) == 7420);
static_assert(offsetof(CpuControlRecord, reactionPhase) == 0x1D38 &&
              offsetof(CpuControlRecord, distanceBand) == 0x1D3C);
static_assert(offsetof(CpuControlRecord, moveActive) == 0x1D68 && offsetof(CpuControlRecord, drawA) == 0x1D80);
static_assert(offsetof(CpuControlRecord, tacticScratch) == 0x1DBC);
static_assert(offsetof(CpuControlRecord, opponentMotionCounters) == 0x1DCC);
static_assert(offsetof(CpuControlRecord, attackChance) == 0x2064);
static_assert(offsetof(CpuControlRecord, progressWord) == 8296 && offsetof(CpuControlRecord, level) == 8336);
static_assert(offsetof(CpuControlRecord, behaviourSet) == 8344 && offsetof(CpuControlRecord, styleCopy) == 8348);
static_assert(offsetof(CpuControlRecord, modeLevelOffset) == 9324 && offsetof(CpuControlRecord, wins) == 9332);
static_assert(offsetof(CpuControlRecord, progressA) == 9348 && offsetof(CpuControlRecord, progressBMinusA) == 9352);
static_assert(offsetof(CpuControlRecord, areaAdjust) == 9356 && offsetof(CpuControlRecord, workArea1) == 9368);
static_assert(offsetof(CpuControlRecord, workArea2) == 9440);
static_assert(sizeof(CpuControlRecord) == kCpuControlRecordStride);

// The level adjustment a style gives area 1, 2 or 3 (areaAdjust[area - 1]):
// styles 48..50 raise area 1 by 3, 5 or 8, styles 51..53 area 2 by 3, 7 or 9
// and styles 54..56 area 3 by 3, 5 or 8; any other style gives 0.
inline int32_t CpuStyleAreaAdjust(int32_t style, int32_t area) {
    constexpr int32_t kAdjust[3][3] = {{3, 5, 8}, {3, 7, 9}, {3, 5, 8}};
    if (area < 1 || area > 3) return 0;
    const int32_t k = style - (45 + 3 * area);
    return k >= 0 && k < 3 ? kAdjust[area - 1][k] : 0;
}

// ---- the directory of the opponent data block ------------------------------------------

// Word 0 is the gate the scene flow sets before ResolveCpuDataDirectory runs;
// words 1..68 refer to the level and behaviour byte tables of the modes, in
// entry 5 of the common data block: the resident data file, which the boot
// load reads into named arena 5.
inline constexpr GuestAddress kCpuDataDirectoryAddress = 0x825594D8;  // also called CpuDataReadyWord
inline constexpr uint32_t kCpuDataDirectoryWords = 72;

// ---- preset blocks and action objects --------------------------------------------------

// The blocks' place and stride, and CpuPresetBlockOf: game/records/cpu_places.h.

struct CpuPresetBlock {
    GeneratedInputRecord latch;                    // +0x00
    be<uint32_t> fighter;                          // +0x0C
    be<int32_t> previousStyle[2];                  // +0x10  per fighter number
    be<int32_t> styleChange[2];                    // +0x18  per fighter number
    be<uint32_t> currentAction;                    // +0x20  the bound CpuActionObject
    uint8_t pad_24[kCpuPresetBlockStride - 0x24];  // +0x24
};
static_assert(offsetof(CpuPresetBlock, fighter) == 0x0C && offsetof(CpuPresetBlock, previousStyle) == 0x10);
static_assert(offsetof(CpuPresetBlock, styleChange) == 0x18 && offsetof(CpuPresetBlock, currentAction) == 0x20);
static_assert(sizeof(CpuPresetBlock) == kCpuPresetBlockStride);

// One per style that has one; slot 0 of its class is Start (object), slot 1
// Update (object, fighter).
struct CpuActionObject {
    be<uint32_t> classWord;      // +0x00
    GeneratedInputRecord latch;  // +0x04
    be<uint32_t> fighter;        // +0x10
    be<uint32_t> opponent;       // +0x14
    be<int32_t> state[3];        // +0x18  the action routines' words, cleared on every bind
    be<uint32_t> word24;         // +0x24
};
static_assert(offsetof(CpuActionObject, latch) == 4 && offsetof(CpuActionObject, fighter) == 0x10);
static_assert(offsetof(CpuActionObject, state) == 0x18);
static_assert(sizeof(CpuActionObject) == 40);
// The style-25 object carries one more word: its walk direction.
inline constexpr uint32_t kCpuWalkObjectSize = 44;
inline constexpr uint32_t kCpuWalkDirectionOffset = 40;
inline constexpr int32_t kCpuWalkObjectStyle = 25;

// ---- the opponent's data page ----------------------------------------------------------
// Words of the opponent without an image address of their own.

// Game-state words the opponent reads whose place in the game state is not
// known yet; the scene flow writes them here.
struct CpuGameWords {
    be<int32_t> modeVariant;     // +0x00
    be<int32_t> altTableFlag;    // +0x04
    be<int16_t> modeChoiceLock;  // +0x08  the per-mode choice runs only while 0
    uint8_t pad_0A[2];           // +0x0A
    be<int32_t> difficulty;      // +0x0C  0..5
    be<int32_t> mode7Level;      // +0x10
    be<int32_t> mode7Behaviour;  // +0x14
    be<int32_t> muteWord;        // +0x18  non-zero: the think step writes empty pads
    be<int32_t> stageKind;       // +0x1C
    be<int32_t> stageVariant;    // +0x20
    uint8_t pad_24[8];           // +0x24
};
static_assert(sizeof(CpuGameWords) == 0x2C);

struct CpuDataPage {
    be<int32_t> roundRobinFloat;     // +0x0000  0..3: the generator of the next RandomRoundRobin
    be<int32_t> roundRobinInt;       // +0x0004  0..3: the same for RandomIntRoundRobin
    uint8_t pad_0008[8];             // +0x0008
    CpuGameWords game;               // +0x0010
    uint8_t pad_003C[0x100 - 0x3C];  // +0x003C
    // CpuCharacterLevelTable: 33 characters x 16 rows x 7 floats.
    be<float> characterLevels[kCpuCharacterCount * kCpuLevelRows * kCpuLevelRowFloats];  // +0x0100
    uint8_t pad_3AC0[0x4000 - 0x3AC0];                                                   // +0x3AC0
    // The 28 action objects, 40 bytes apart (44 for the style-25 object).
    uint8_t actionObjects[27 * 40 + kCpuWalkObjectSize];  // +0x4000
    uint8_t pad_4464[0x4500 - 0x4464];                    // +0x4464
    // The action objects' class tables where the image's are not known:
    // Start and Update, in kCpuActionStyles' order.
    be<uint32_t> actionClassTables[kCpuActionObjectCount][2];  // +0x4500
};
static_assert(offsetof(CpuDataPage, game) == 0x10 && offsetof(CpuDataPage, characterLevels) == 0x100);
static_assert(offsetof(CpuDataPage, actionObjects) == 0x4000);
static_assert(offsetof(CpuDataPage, actionClassTables) == 0x4500);

inline GuestPtr<CpuDataPage> CpuData() { return GuestPtr<CpuDataPage>(kCpuDataPage); }

// The styles with an action object, in the order the objects lie.
inline constexpr int32_t kCpuActionStyles[kCpuActionObjectCount] = {
    5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 31, 32, 33, 34, 37, 38};
// The object of a style, or 0 when the style has none.
GuestAddress CpuActionObjectFor(int32_t style);

// ---- image data (host memory, filled by the image loader or tests) ---------------------

struct CpuImageData {
    float drawScale = 0.0f;              // K1: scales the round-robin draws
    float opponentWindowTime = 0.0f;     // K2: the tap sequence runs while the opponent's time is below
    float reactionThreshold = 0.0f;      // K3
    float characterRuleDistance = 0.0f;  // KD
    float fullChance = 0.0f;             // caps every value of the character level table
    float easeTable[kCpuEaseRows][3] = {};
    float attackParams[kCpuMaxLevel + 1][kCpuAttackRowFloats] = {};
    float moveParams[kCpuMaxLevel + 1][kCpuMoveRowFloats] = {};
    float levelBaseRows[kCpuLevelRows][kCpuLevelRowFloats] = {};
    float characterBias[kCpuCharacterCount] = {};
    // Where the signed 16-bit level adjustment lies in a fighter's loaded
    // character data; -1 while not known (the adjustment counts as 0).
    int32_t characterLevelAdjustOffset = -1;
    // The data set's folder number and archive selector of the opponent data files.
    int32_t dataSetFolder = 0;
    uint32_t dataSetSelector = 0;
    // The fighter fields of the condition tests whose places are not known
    // yet: offsets in FighterRecord (the status word, the current motion
    // record's reference, the band value) and in the current motion record
    // (16-bit motion number, key frame, end frame, kind word); -1 while not
    // known (the status counts as 0, the fighter as without a motion, the
    // band value as 0.0).
    int32_t statusWordOffset = -1;
    int32_t motionRecordOffset = -1;
    int32_t bandValueOffset = -1;
    int32_t motionNumberOffset = -1;
    int32_t keyFrameOffset = -1;
    int32_t endFrameOffset = -1;
    int32_t motionKindOffset = -1;
    int32_t windowStartOffset = -1;  // in the current motion record
    // The band limit table: five floats per character number, its guest
    // address (0 while not known: no band is found).
    GuestAddress bandLimitTable = 0;
    // The global frame-flag byte (0: not known, reads as 0).
    GuestAddress frameFlagAddress = 0;
    float leadMargin = 0.0f;         // M of the motion-window test
    float bandNegativeScale = 0.0f;  // K of the band index
    float bandFirst = 0.0f;          // A
    float bandStep = 0.0f;           // B
    // The reach scale: an action's reach times it is a distance (also the
    // distance branch's scale).
    float reachScale = 0.0f;
    float reachSkipThreshold = 0.0f;  // the fallback search skips the reach test above it
    // The widening reach filter: range step G, near limit L1, and the
    // distance additions for the opponent's short variable 10 at 8 and at 6
    // or 7 (near and far).
    float reachRangeStep = 0.0f;
    float reachNearLimit = 0.0f;
    float reachAdd8 = 0.0f;
    float reachAdd67Near = 0.0f;
    float reachAdd67Far = 0.0f;
    // The per-character action lists (36-byte rows by character number):
    // their guest address, 0 while not known (every row empty).
    GuestAddress characterActionLists = 0;
    float sequenceRandomRange = 0.0f;  // K of the random branch
    float halfFrame = 0.5f;            // an input ends below this many frames left
    // The class words of the 28 action objects, in kCpuActionStyles' order.
    uint32_t actionClassWords[kCpuActionObjectCount] = {};
    // The Update routine each class holds (its guest address), in
    // kCpuActionStyles' order; 0 while not known. Style 25's is known (the
    // random walk) and so are the Start routines: PlaceCpuActionClassTables.
    uint32_t actionUpdateRoutines[kCpuActionObjectCount] = {};
    // (The fighter extent's margin and root floor: camera::g_viewSidesImageData.)
    // The stage-edge probe: the radius of the ring (also the edge query's
    // margin and the attack roll's close range), the angle between two probe
    // directions (game angle units) and the bar of the at-the-edge test.
    float edgeProbeRadius = 0.0f;
    float edgeProbeAngleStep = 0.0f;
    float edgeThreshold = 0.0f;
    // The movement choice: the urge after an escape that ended away from the
    // edge and the urge taken off for byte variable 10; the weights per
    // distance band (rows 0..5, row 7 for the opponent's rule) and the
    // direction word of each weight slot.
    float moveUrgeAfterEscape = 0.0f;
    float moveUrgeStep = 0.0f;
    uint8_t moveWeights[kCpuMoveWeightRows][kCpuMoveWeightSlots] = {};
    int32_t moveDirections[kCpuMoveWeightSlots] = {};
    // The attack roll: the start value after decision 2, the distance of the
    // character-29 rule, the character-13 bonus, the factor for own
    // condition 7 and the veto bars of the character-27 rules per level.
    float attackStartValue = 0.0f;
    float attackRuleDistance29 = 0.0f;
    float attackBonus13 = 0.0f;
    float attackFactor7 = 0.0f;
    float attackVetoBars[kCpuMaxLevel + 1] = {};
    // The tactic decision: the alternative draw scale, the thresholds T1..T18
    // (at 0..17) and the chance per effective level.
    float drawScaleAlt = 0.0f;
    float tacticThresholds[18] = {};
    float levelChances[kCpuMaxLevel + 1] = {};
    // Fighter fields the tactic decision reads whose places are not known
    // yet, as offsets in FighterRecord (-1: the ratio value counts as 0.0,
    // the words as 0, the fighter as without a reference point), the place
    // of the point in the reference point's record, and the window end frame
    // in the current motion record.
    int32_t ratioValueOffset = -1;
    int32_t gateWordOffset = -1;
    int32_t phaseWordOffset = -1;     // signed 16-bit
    int32_t followUpWordOffset = -1;  // signed 16-bit
    int32_t referencePointOffset = -1;
    int32_t referencePointXOffset = 0;  // x, then z 8 bytes on
    int32_t windowEndOffset = -1;
};
inline CpuImageData g_cpuImageData;

}  // namespace game::opponent
