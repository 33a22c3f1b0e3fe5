// The game state block every area reads (with its pause fields, the block the
// pause routines are handed), the stage selection below its base, and the
// mode record with the screen fade's fields. Only the fields in use so far
// are declared; fields whose meaning belongs to other parts of the game are
// named by their offset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/game_modes.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

inline constexpr GuestAddress kGameStateAddress = 0x825A01B0;
// Byte of the game state: non-zero picks the primary character availability table.
inline constexpr GuestAddress kAvailabilitySwitchAddress = 0x825A0D4A;

// The block from the base that most code addresses it by (stage fields lie
// below the base and are the stage code's). Fields whose meaning belongs to
// other parts of the game are named by their offset.
inline constexpr int kDefeatCountEntries = 46;  // +0x260 up to word2BC

struct GameState {
    be<int16_t> sceneHold;         // +0x000  while non-zero the state's frame count stands still
    be<int16_t> matchPhase;        // +0x002  1: the set-up speed factor applies; 2: no same-frame flag
    be<int32_t> word04;            // +0x004
    be<int16_t> playerCount;       // +0x008
    be<int16_t> short0A;           // +0x00A
    uint8_t pad_00C[2];            // +0x00C
    uint8_t outcomeCode;           // +0x00E
    uint8_t pad_00F[1];            // +0x00F
    be<int16_t> matchRunning;      // +0x010  the pair task runs
    uint8_t byte12;                // +0x012
    uint8_t byte13;                // +0x013  a copy of byte12 for the next match
    uint8_t byte14;                // +0x014
    uint8_t computerSide;          // +0x015  side of the computer fighter, 0xFF none
    int8_t soloFighter;            // +0x016  the only fighter started in game modes 9 and 15
    uint8_t sceneSide;             // +0x017  side byte of the character scene's fighter
    uint8_t playerSideCopy;        // +0x018  the single player's side, or the joining fighter's index
    uint8_t resultByte;            // +0x019  0xFF undecided; 0, 1 or 2 once the post step decides
    uint8_t byte1A;                // +0x01A  the fighter that may act in scene state 5
    int8_t handOverSide;           // +0x01B  the side a won bout hands to the computer; the skip check's side
    be<int16_t> attractFlag;       // +0x01C  0 in normal play, 1 or 4 in a demo
    be<int16_t> gameMode;          // +0x01E  1..17
    be<int16_t> boutNumber;        // +0x020  the game's sub-mode, with word204
    be<int16_t> short22;           // +0x022  with word1F0
    be<int32_t> word24;            // +0x024
    be<int32_t> sceneState;        // +0x028  0..23
    be<int32_t> stateFrames;       // +0x02C  -1 right after a change
    be<int32_t> sceneLength;       // +0x030  frames of the character scene
    uint8_t pad_034[4];            // +0x034
    be<uint32_t> sideWords[2];     // +0x038  published by the fighter update tasks
    uint8_t pad_040[8];            // +0x040
    be<uint16_t> eventStreamMode;  // +0x048  1 recording, 3 replaying, else off
    be<int16_t> roundResult;       // +0x04A
    be<int32_t> restartWord;       // +0x04C
    be<int32_t> modeSetB;          // +0x050  non-zero: the second per-mode value set
    be<int32_t> sceneKind;         // +0x054  written through SetSceneKindForMode; the pause fields start here
    // The pause fields (+0x054..+0x08F, from the scene-kind word on): the
    // pause routines are handed the scene-kind word's address.
    be<int32_t> hold;                // +0x058  the word a flag index of -1 names; the external hold word
    be<int32_t> sideStates[2];       // +0x05C  per fighter side: 0 running, 1 paused, negative while its pad is lost
    uint8_t pad_064[8];              // +0x064
    be<int32_t> opener;              // +0x06C  the side or pad whose pause opened the pause screen, -1 none; also the
                                     //         fighter the scene's debug label names
    be<int32_t> pauseFrames;         // +0x070  frames since the pause screen was requested
    be<int32_t> pauseWord;           // +0x074  the combined pause word
    be<int32_t> heldFrames;          // +0x078  frames the combined word has been non-zero
    be<int32_t> extraHold;           // +0x07C  ORed into every fighter's held byte
    be<int32_t> padStates[4];        // +0x080  pads that no joined fighter uses
    be<int16_t> profileGroupSelect;  // +0x090  the debug selector; its profile group is highlighted
    uint8_t pad_092[2];              // +0x092
    be<int16_t> short94;             // +0x094
    uint8_t pad_096[6];              // +0x096
    be<int32_t> roundTimer;          // +0x09C  the round timer record: +0x09C..+0x0AF
    be<int32_t> timerWordA0;         // +0x0A0
    be<int32_t> timerWordA4;         // +0x0A4
    be<int32_t> timerSeconds;        // +0x0A8
    be<int32_t> timerWordAC;         // +0x0AC
    be<int32_t> clockWords[6];       // +0x0B0  the second clock; +0x0BC holds the seconds
    uint8_t pad_0C8[0x10];           // +0x0C8
    be<uint32_t> opponentFighter;    // +0x0D8  the computer fighter's (or the match's first) record, or 0
    be<uint32_t> controllingPlayer;  // +0x0DC  the controlling player's fighter record, or 0
    be<uint32_t> fighterE0;          // +0x0E0  a fighter record's address (condition 61)
    be<float> pairAngle;             // +0x0E4  bearing from fighter 0 to fighter 1, turns
    be<float> pairFacing;            // +0x0E8  the pair angle followed at a limited rate
    uint8_t pad_0EC[8];              // +0x0EC
    be<uint32_t> wordF4;             // +0x0F4  condition 45's gate word for control kind 0
    be<float> character19Dealt;      // +0x0F8  scale of damage character 19 deals; negative: from short104 - short102
    be<float> character19Taken;      // +0x0FC  scale of damage character 19 takes
    be<int16_t> short100;            // +0x100
    be<int16_t> short102;            // +0x102
    be<int16_t> short104;            // +0x104
    uint8_t pad_106[0xE];            // +0x106
    be<float> shakeDefaults[3];      // +0x114  default factors of the three camera shake commands
    be<uint32_t> throwAttacker;      // +0x120  the attacker of the last throw set up
    be<int16_t> throwMotion;         // +0x124  the attacker's slot-1 motion then
    uint8_t pad_126[2];              // +0x126
    be<uint32_t> throwFrames;        // +0x128  0 when a throw is set up
    be<int32_t> word12C;             // +0x12C
    uint8_t pad_130[4];              // +0x130
    be<int16_t> short134;            // +0x134
    uint8_t pad_136[2];              // +0x136
    be<uint32_t> lookWord;           // +0x138  its low 16 bits stand for a look default of -1
    // The replay's ring and event-stream area (with eventStreamMode: ReplayControl).
    be<uint32_t> replaySlots;         // +0x13C  slot 0
    be<uint32_t> replayEventArea;     // +0x140  start of the event-stream area
    be<int32_t> replaySlotBytes;      // +0x144  4896 x the slot count
    be<int32_t> replayEventBytes;     // +0x148  the event stream's wrap length
    be<int32_t> replaySlotCount;      // +0x14C  at most 260
    be<int32_t> replayRecorded;       // +0x150  slots recorded
    be<int32_t> replayNextSlot;       // +0x154  the slot recorded next
    be<int32_t> textLanguage;         // +0x158
    be<int32_t> word15C;              // +0x15C  1: alternative voices
    be<int32_t> word160;              // +0x160
    be<int32_t> lastResetMode;        // +0x164  the game mode of the last full match reset
    be<int32_t> word168;              // +0x168
    uint8_t pad_16C[8];               // +0x16C
    be<int32_t> savedStage;           // +0x174  the stage saved with the match selections
    uint8_t pad_178[4];               // +0x178
    be<uint32_t> sceneFighter;        // +0x17C  the character scene's fighter record
    be<float> pairMidpoint[4];        // +0x180  the point between the fighters, kept by the pair step
    be<float> savedCentre[4];         // +0x190  the centre point the placement starts from
    be<float> pairDistance;           // +0x1A0  XZ distance between the fighters
    be<uint32_t> levelWindowTable;    // +0x1A4
    be<int16_t> previousPhase;        // +0x1A8  the match phase before the last change
    uint8_t profileChanged;           // +0x1AA  1: the profile data changed (SetStateFlag1AA)
    uint8_t pad_1AB;                  // +0x1AB
    be<int16_t> playFlag;             // +0x1AC  1 once players started a match of their own (SetPlayFlag)
    be<int16_t> halfRateToggle;       // +0x1AE  the debug half-rate switch, 0 or 1
    uint8_t pad_1B0[0xC];             // +0x1B0
    be<uint32_t> pictureData;         // +0x1BC  the loaded picture data (a texture file in memory)
    be<uint32_t> frontEndSpriteSet;   // +0x1C0  FrontEndSpriteSet: the front end's shared texture set holder
    uint8_t pad_1C4[4];               // +0x1C4
    be<int32_t> sceneBufferTurn;      // +0x1C8  the scene buffer the next request with -1 gets
    uint8_t pad_1CC[4];               // +0x1CC
    be<int32_t> word1D0;              // +0x1D0
    be<int32_t> attractScreen[2];     // +0x1D4  the pair the attract screen mode shows
    be<int32_t> timerSetting;         // +0x1DC  the round's default seconds
    uint8_t pad_1E0[8];               // +0x1E0
    be<int32_t> mode13Seconds;        // +0x1E8  the round timer's seconds kept in game mode 13
    be<int32_t> mode13Level;          // +0x1EC  game mode 13's level, 0..3
    be<int32_t> word1F0;              // +0x1F0  the round number, written with short22
    be<int32_t> previousState;        // +0x1F4
    be<int32_t> stateArgument;        // +0x1F8  -1 when the change carried none
    be<int32_t> stateAtRun;           // +0x1FC  the state at the start of this frame's run
    be<int32_t> restartFrames;        // +0x200  frame counter of the restart sequence
    be<int32_t> word204;              // +0x204  the bout number of the game mode, written with boutNumber
    be<int32_t> boutCount;            // +0x208  bouts of the game mode (modes 1, 2, 4)
    be<int32_t> matchCountSum;        // +0x20C  both fighters' match counts: the progress meter's total
    be<int32_t> lastRoundResult;      // +0x210
    be<int32_t> word214;              // +0x214  1 from the game mode's start
    be<int32_t> boutLimit;            // +0x218  the game mode's second bout limit, beside boutCount
    be<int32_t> word21C;              // +0x21C  the extra-round flag of a drawn match
    be<int32_t> word220;              // +0x220  the loser side of the last lost bout: the counting fighter
    be<int16_t> short224;             // +0x224
    uint8_t pad_226[2];               // +0x226
    be<float> replayPlayed;           // +0x228  slots played back so far
    be<float> replayPosition;         // +0x22C  slot index with its fraction
    be<float> replaySpeed;            // +0x230  slots per frame
    be<int32_t> replayLastSlot;       // +0x234  the slot whose events were replayed last, -1 at the start
    be<int32_t> replayLength;         // +0x238  slots to play back
    be<int32_t> replayStreamStart;    // +0x23C
    be<int32_t> replayStreamEnd;      // +0x240
    be<int32_t> replayStreamCovered;  // +0x244  event-stream bytes the recorded slots cover
    uint8_t pad_248[4];               // +0x248
    be<int32_t> replayFollowSide;     // +0x24C  the fighter the replay camera follows
    be<int32_t> replayIdleFrames;     // +0x250  frames since the winner's pad last steered the camera
    be<float> replayFreeWeight;       // +0x254  blend weight of the free replay camera, 0.0..1.0
    be<int32_t> word258;              // +0x258  drawn matches in game modes 3, 5 and 10
    uint8_t pad_25C[4];               // +0x25C
    be<int16_t> defeatsByCharacter[kDefeatCountEntries];  // +0x260  game mode 6: defeats per opponent character
    be<int32_t> word2BC;                                  // +0x2BC  1 once the next match is prepared
    uint8_t pad_2C0[8];                                   // +0x2C0
    be<int32_t> word2C8;                                  // +0x2C8
    be<int32_t> word2CC;                                  // +0x2CC
    be<int32_t> demoCursorA;  // +0x2D0  0..24 into the character code table: the title's demo
    be<int32_t> demoLapA;     // +0x2D4  raised when cursor A wraps
    be<int32_t> demoCursorB;  // +0x2D8  the showcase's demo
    be<int32_t> demoLapB;     // +0x2DC
    be<int32_t> word2E0;      // +0x2E0  the continuation kind of the next bout
};
static_assert(offsetof(GameState, playerCount) == 0x08 && offsetof(GameState, short0A) == 0x0A);
static_assert(offsetof(GameState, outcomeCode) == 0x0E && offsetof(GameState, byte14) == 0x14);
static_assert(offsetof(GameState, sceneSide) == 0x17 && offsetof(GameState, resultByte) == 0x19);
static_assert(offsetof(GameState, attractFlag) == 0x1C && offsetof(GameState, gameMode) == 0x1E);
static_assert(offsetof(GameState, boutNumber) == 0x20 && offsetof(GameState, word24) == 0x24);
static_assert(offsetof(GameState, sceneState) == 0x28 && offsetof(GameState, stateFrames) == 0x2C);
static_assert(offsetof(GameState, sceneLength) == 0x30 && offsetof(GameState, sideWords) == 0x38);
static_assert(offsetof(GameState, eventStreamMode) == 0x48 && offsetof(GameState, frontEndSpriteSet) == 0x1C0);
static_assert(offsetof(GameState, shakeDefaults) == 0x114 && offsetof(GameState, throwAttacker) == 0x120);
static_assert(offsetof(GameState, throwMotion) == 0x124 && offsetof(GameState, throwFrames) == 0x128);
static_assert(offsetof(GameState, roundResult) == 0x4A && offsetof(GameState, restartWord) == 0x4C);
static_assert(offsetof(GameState, sceneKind) == 0x54 && offsetof(GameState, hold) == 0x58);
static_assert(offsetof(GameState, matchPhase) == 0x02 && offsetof(GameState, matchRunning) == 0x10);
static_assert(offsetof(GameState, modeSetB) == 0x50 && offsetof(GameState, throwFrames) == 0x128);
static_assert(offsetof(GameState, levelWindowTable) == 0x1A4);
static_assert(offsetof(GameState, sideStates) == 0x5C && offsetof(GameState, sideStates[1]) == 0x60);
static_assert(offsetof(GameState, opener) == 0x6C && offsetof(GameState, pauseFrames) == 0x70);
static_assert(offsetof(GameState, pauseWord) == 0x74 && offsetof(GameState, heldFrames) == 0x78);
static_assert(offsetof(GameState, extraHold) == 0x7C && offsetof(GameState, padStates) == 0x80);
// The pause fields as the pause routines reach them from the scene-kind word.
static_assert(offsetof(GameState, hold) - offsetof(GameState, sceneKind) == 4);
static_assert(offsetof(GameState, sideStates) - offsetof(GameState, sceneKind) == 8);
static_assert(offsetof(GameState, opener) - offsetof(GameState, sceneKind) == 24);
static_assert(offsetof(GameState, pauseFrames) - offsetof(GameState, sceneKind) == 28);
static_assert(offsetof(GameState, pauseWord) - offsetof(GameState, sceneKind) == 32);
static_assert(offsetof(GameState, heldFrames) - offsetof(GameState, sceneKind) == 36);
static_assert(offsetof(GameState, extraHold) - offsetof(GameState, sceneKind) == 40);
static_assert(offsetof(GameState, padStates) - offsetof(GameState, sceneKind) == 44);
static_assert(offsetof(GameState, profileGroupSelect) - offsetof(GameState, sceneKind) == 60);
static_assert(offsetof(GameState, profileGroupSelect) == 0x90 && offsetof(GameState, short94) == 0x94);
static_assert(offsetof(GameState, roundTimer) == 0x9C && offsetof(GameState, timerSeconds) == 0xA8);
static_assert(offsetof(GameState, controllingPlayer) == 0xDC);
static_assert(offsetof(GameState, short100) == 0x100 && offsetof(GameState, short104) == 0x104);
static_assert(offsetof(GameState, word12C) == 0x12C && offsetof(GameState, short134) == 0x134);
static_assert(offsetof(GameState, lookWord) == 0x138);
static_assert(offsetof(GameState, textLanguage) == 0x158 && offsetof(GameState, word15C) == 0x15C);
static_assert(offsetof(GameState, word160) == 0x160 && offsetof(GameState, word168) == 0x168);
static_assert(offsetof(GameState, sceneFighter) == 0x17C);
static_assert(offsetof(GameState, sceneBufferTurn) == 0x1C8 && offsetof(GameState, word1D0) == 0x1D0);
static_assert(offsetof(GameState, previousState) == 0x1F4 && offsetof(GameState, stateArgument) == 0x1F8);
static_assert(offsetof(GameState, stateAtRun) == 0x1FC);
static_assert(offsetof(GameState, word1F0) == 0x1F0);
static_assert(offsetof(GameState, word204) == 0x204);
static_assert(offsetof(GameState, savedStage) == 0x174);
static_assert(offsetof(GameState, word04) == 0x04 && offsetof(GameState, soloFighter) == 0x16);
static_assert(offsetof(GameState, word21C) == 0x21C && offsetof(GameState, word220) == 0x220);
static_assert(offsetof(GameState, word258) == 0x258);
static_assert(offsetof(GameState, word2C8) == 0x2C8 && offsetof(GameState, word2CC) == 0x2CC);
static_assert(offsetof(GameState, word2E0) == 0x2E0);
static_assert(offsetof(GameState, profileChanged) == 0x1AA && offsetof(GameState, playFlag) == 0x1AC);
static_assert(offsetof(GameState, halfRateToggle) == 0x1AE && offsetof(GameState, mode13Seconds) == 0x1E8);
static_assert(offsetof(GameState, mode13Level) == 0x1EC && offsetof(GameState, restartFrames) == 0x200);
static_assert(offsetof(GameState, boutCount) == 0x208 && offsetof(GameState, replayFollowSide) == 0x24C);
static_assert(offsetof(GameState, replayIdleFrames) == 0x250 && offsetof(GameState, replayFreeWeight) == 0x254);
static_assert(offsetof(GameState, defeatsByCharacter) == 0x260);
static_assert(offsetof(GameState, byte12) == 0x12 && offsetof(GameState, byte1A) == 0x1A);
static_assert(offsetof(GameState, handOverSide) == 0x1B);
static_assert(offsetof(GameState, short22) == 0x22 && offsetof(GameState, fighterE0) == 0xE0);
static_assert(offsetof(GameState, wordF4) == 0xF4);
// The pair state the pair task keeps (the hold fighter and its frames are
// throwAttacker and throwFrames).
static_assert(offsetof(GameState, pairAngle) == 0xE4 && offsetof(GameState, pairFacing) == 0xE8);
static_assert(offsetof(GameState, pairMidpoint) == 0x180 && offsetof(GameState, pairDistance) == 0x1A0);
static_assert(offsetof(GameState, computerSide) == 0x15 && offsetof(GameState, playerSideCopy) == 0x18);
static_assert(offsetof(GameState, timerSeconds) == 0xA8 && offsetof(GameState, clockWords) == 0xB0);
static_assert(offsetof(GameState, opponentFighter) == 0xD8 && offsetof(GameState, lastResetMode) == 0x164);
static_assert(offsetof(GameState, savedCentre) == 0x190);
static_assert(offsetof(GameState, previousPhase) == 0x1A8 && offsetof(GameState, attractScreen) == 0x1D4);
static_assert(offsetof(GameState, timerSetting) == 0x1DC && offsetof(GameState, restartFrames) == 0x200);
static_assert(offsetof(GameState, lastRoundResult) == 0x210);
static_assert(offsetof(GameState, matchCountSum) == 0x20C && offsetof(GameState, boutLimit) == 0x218);
static_assert(offsetof(GameState, byte13) == 0x13 && offsetof(GameState, short224) == 0x224);
static_assert(offsetof(GameState, word2BC) == 0x2BC);
static_assert(offsetof(GameState, replaySlots) == 0x13C && offsetof(GameState, replayNextSlot) == 0x154);
static_assert(offsetof(GameState, replayPlayed) == 0x228 && offsetof(GameState, replayStreamCovered) == 0x244);
static_assert(offsetof(GameState, demoCursorA) == 0x2D0 && offsetof(GameState, demoLapB) == 0x2DC);
static_assert(sizeof(GameState) == 0x2E4);  // the part declared so far
// The game state's text language word, which the text lookups of every area read.
inline constexpr GuestAddress kLanguageWordAddress = kGameStateAddress + offsetof(GameState, textLanguage);

// The scene-kind word every caller of the scene-kind routines passes.
inline constexpr GuestAddress kSceneKindWordAddress = kGameStateAddress + offsetof(GameState, sceneKind);

inline GuestPtr<GameState> GetGameState() { return GuestPtr<GameState>(kGameStateAddress); }

// The pause routines are handed the address of the scene-kind word and reach
// the pause fields after it from there: the game state that word belongs to.
inline GuestPtr<GameState> GameStateOfSceneKindWord(GuestAddress sceneKindWord) {
    return GuestPtr<GameState>(sceneKindWord - static_cast<GuestAddress>(offsetof(GameState, sceneKind)));
}

// The stage words below the game state's base, written by the stage selection.
// The selected stage (the stage code of game/progress/stage_load.h keeps it;
// its other words lie in the progress data page).
struct StageSelection {
    be<int32_t> stageId;         // +0x00  also called stageCode: number | variant << 8, 12 bits
    be<int32_t> stageKind;       // +0x04  also called stageNumber: 0..16
    be<int32_t> stageVariant;    // +0x08  0..15
    uint8_t pad_0C[8];           // +0x0C
    be<int16_t> stageLoadState;  // +0x14  progress::StageLoadState
    uint8_t pad_16[2];           // +0x16
};
static_assert(offsetof(StageSelection, stageVariant) == 8 && offsetof(StageSelection, stageLoadState) == 0x14);
static_assert(sizeof(StageSelection) == 0x18);

inline constexpr GuestAddress kStageSelectionAddress = 0x825A0140;
inline GuestPtr<StageSelection> CurrentStage() { return GuestPtr<StageSelection>(kStageSelectionAddress); }

// Byte +2 of the controlling player's fighter record: the player's pad.
inline constexpr uint32_t kFighterPadOffset = 2;

// ---- the mode record ------------------------------------------------------------------

inline constexpr GuestAddress kModeControlAddress = 0x8257E3F8;

// The screen fade's fields inside the mode record (its +0x30..+0x57).
struct FadeBlock {
    be<int32_t> fadeMode;  // +0x00  0 idle, 1 out, 2 in, 3 out from the current level
    be<int32_t> covered;   // +0x04  1 once a fade ended covered
    be<int32_t> fadeHold;  // +0x08
    be<int32_t> dimHold;   // +0x0C
    be<float> fadeRate;    // +0x10
    be<float> fadeLevel;   // +0x14
    uint8_t pad_18[12];    // +0x18
    be<float> dimLevel;    // +0x24  1.0 full brightness
};
static_assert(sizeof(FadeBlock) == 0x28);

struct ModeControl {
    be<int32_t> currentMode;                    // +0x00
    be<int32_t> requestedMode;                  // +0x04
    be<int32_t> previousMode;                   // +0x08
    be<int32_t> framesInMode;                   // +0x0C
    uint8_t pad_10[4];                          // +0x10
    be<int32_t> defaultModeRuns;                // +0x14
    GuestPtr<framework::TaskNode> managerTask;  // +0x18
    GuestPtr<framework::TaskNode> modeTask;     // +0x1C
    be<int32_t> managerLevel;                   // +0x20
    be<int32_t> modeTaskLevel;                  // +0x24
    be<int32_t> systemSubState;                 // +0x28
    be<int32_t> savedSubState;                  // +0x2C
    FadeBlock fade;                             // +0x30
    be<int32_t> popupDone;                      // +0x58  the screen wipe's watched int (0x8257E450)
    uint8_t pad_5C[4];                          // +0x5C
    be<int16_t> short60;                        // +0x60
    be<int16_t> attractEntry;                   // +0x62
};
static_assert(offsetof(ModeControl, requestedMode) == 0x04 && offsetof(ModeControl, previousMode) == 0x08);
static_assert(offsetof(ModeControl, framesInMode) == 0x0C && offsetof(ModeControl, defaultModeRuns) == 0x14);
static_assert(offsetof(ModeControl, managerTask) == 0x18 && offsetof(ModeControl, modeTask) == 0x1C);
static_assert(offsetof(ModeControl, managerLevel) == 0x20 && offsetof(ModeControl, modeTaskLevel) == 0x24);
static_assert(offsetof(ModeControl, systemSubState) == 0x28 && offsetof(ModeControl, savedSubState) == 0x2C);
static_assert(offsetof(ModeControl, short60) == 0x60);
static_assert(offsetof(ModeControl, fade) == 0x30);
static_assert(offsetof(ModeControl, fade) + offsetof(FadeBlock, fadeRate) == 0x40);
static_assert(offsetof(ModeControl, fade) + offsetof(FadeBlock, fadeLevel) == 0x44);
static_assert(offsetof(ModeControl, fade) + offsetof(FadeBlock, dimLevel) == 0x54);
static_assert(offsetof(ModeControl, popupDone) == 0x58 && offsetof(ModeControl, attractEntry) == 0x62);
static_assert(sizeof(ModeControl) == 0x64);

inline GuestPtr<ModeControl> GetModeControl() { return GuestPtr<ModeControl>(kModeControlAddress); }

}  // namespace game::flow

// The pause word's readers, inline beside the game state they read (the
// framework's game-state accessors register GetFieldAt32).
namespace game::framework {

// The pause word of the pause fields the scene-kind word at `block` starts.
// Inline: the camera works read it every frame.
inline int32_t GetFieldAt32(GuestAddress block) {  // 0x821D6398
    return flow::GameStateOfSceneKindWord(block)->pauseWord;
}
// The combined pause word of the game state: what the camera works hold on.
inline int32_t GameHoldWord() { return GetFieldAt32(flow::kSceneKindWordAddress); }

}  // namespace game::framework
