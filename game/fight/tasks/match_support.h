// Match support of the fighter and match tasks that the scene flow calls:
// fighter set-up steps, the bout number, the match tables and the
// per-character availability lookups.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::fight {

struct FighterRecord;
struct FighterListBlock;

// Also called ResetFighterMatchData.
void ResetFighterFloatSlots(GuestAddress fighter);  // guest 0x821C92D0
// The pause control of every frame: the players' pause states, the
// controller-disconnect notices, the fighters' held bytes and the hold word,
// from the pause fields the scene-kind word at `block` starts. Also called
// StepSceneKind.
void UpdatePauseControl(GuestAddress block);  // guest 0x821D6C38
// Zeroes the stage cooldowns. Also called ResetSessionTables.
void ClearStageCooldowns();  // guest 0x821D7860
// Places the fighter at a point: root, reference point and collision centre,
// motion floats cleared, attached objects and stage cells refreshed.
void SetFighterPosition(GuestAddress fighter, float x, float y, float z);  // guest 0x821CA490
void SetFighterFacing(GuestAddress fighter, float angle);                  // guest 0x821CA558
// Sets the fighter's position, then its facing.
void ApplyFighterRoundParams(GuestAddress fighter, float x, float y, float z, float facing);  // guest 0x821CA5A0
// Turns the fighter by `angle` (turns) and refreshes it.
void SetFighterParamFloats(GuestAddress fighter, float angle);  // guest 0x821CD0A0
// Resets: the full reset and its entry points (which clear the pose frame
// counter first).
void ResetFighterShort19Group(GuestAddress fighter);               // guest 0x821CB0D0
void ResetFighterAll(GuestAddress fighter);                        // guest 0x821CB7D0
void ClearFighterWordAndReset(GuestAddress fighter);               // guest 0x821CD298
void ResetFighterMotion(GuestAddress fighter, int32_t startPose);  // guest 0x821CD2A8
// Also called ResetOpponentFighter.
void ResetFighterMotionNoStartPose(GuestAddress fighter);  // guest 0x821CD320
void ResetFighterForReload(GuestAddress fighter);          // guest 0x821CD9A0

// ---- character set-up and availability ----------------------------------------------

// The availability byte (signed) of a character in a column (0..5) of the
// table the game state's switch picks; columns 1..3 also need the character
// unlocked unless `skipUnlock` is set. 0: unavailable.
int32_t IsVariantAvailable(int32_t character, int32_t column, int32_t skipUnlock);  // guest 0x821C7F28
int32_t IsSpecialCharacterA(int32_t character);                                     // guest 0x821C7FE0  15, 20, 24
int32_t IsAtLeast30(int32_t value);                                                 // guest 0x821C8008
// The next character code of the ring after `code` that the selection mode's
// class and the column accept; -1 when none does. Also called PickRelatedCharacter.
int32_t FindNextAvailableCharacter(int32_t code, int32_t mode, int32_t column);  // guest 0x821C8020
int32_t IsSpecialCharacterB(int32_t character);                                  // guest 0x821C8138  19, 24
// One more than the index of the character's highest entry whose status is 2
// or more; 0 when none is. Also called FindLowestEntryWithStatus.
int32_t CountEntriesToLastUnlocked(int32_t character);  // guest 0x821C8D20
// How the next match's set-up treats the fighter: 0 plain, 1 a borrowing
// character, 2 a computer fighter drawn at random, 3 the next team member.
// Also called GetFighterHoldCondition.
int32_t ClassifyFighterForSelect(GuestAddress fighter);  // guest 0x821C8D68
int32_t GetCharacterSoundByte(int32_t character);        // guest 0x821C9150
// Settles the fighter's character (23 when the requested one is unavailable),
// its info record and look defaults, entry number and item.
void SetFighterCharacterEx(GuestAddress fighter, int32_t character, int32_t entry, int32_t item);  // guest 0x821C9D30
// The three option words (-1: the first). Also called SetFighterCharacter.
void SetFighterOptionWords(GuestAddress fighter, int32_t first, int32_t second, int32_t third);  // guest 0x821C9E88
// Puts a character, entry and item (-1: the current one) on the fighter and
// asks for its data, unless that triple is the one applied last.
void SetFighterLook(GuestAddress fighter, int32_t character, int32_t entry, int32_t item);  // guest 0x821CB730
// For the borrowing characters 19 and 24: the borrowed character and its
// reload. Also called ReloadFighterData.
void CommitFighterLook(GuestAddress fighter);  // guest 0x821C5868
// Also called SetFighterLookAndReload.
void SetFighterLookAndCommit(GuestAddress fighter, int32_t character, int32_t entry);  // guest 0x821CCF00
void RunFighterSelectStep(GuestAddress fighter);                                       // guest 0x821CD388

// ---- setters for the scene flow and the match HUD ---------------------------------------

// Word k of the four block words at +10052.
void SetFighterWord10052(GuestAddress fighter, int32_t k, uint32_t value);  // guest 0x821C58E8
// Marks the life gauge of a fighter out of play; at life state 3 the gauge and
// the shown life empty. Also called ShowFighterRoundOver.
void MarkFighterLifeGaugeOut(GuestAddress fighter);  // guest 0x821C6FD8
// Moves the progress index and total by `n` and the HUD's progress display with them.
void AddFighterCounter(GuestAddress fighter, int32_t n);  // guest 0x821C7088
void ClearFighterBlock19272(GuestAddress fighter);        // guest 0x821C7108  list A, all of it
void ClearFighterBlock19312(GuestAddress fighter);        // guest 0x821C7140  list B, all of it
// List B's entries and entry count; its push count and the shorts beside it
// stay. Also called ClearFighterStatsPart.
void ClearFighterList19312Entries(GuestAddress fighter);  // guest 0x821C7178
// Shows the newest seven entries of a list on the HUD's history row.
void SendFighterListToHud(GuestAddress fighter, GuestPtr<FighterListBlock> list);  // guest 0x821C71A8
// Also called ShowFighterStatsA and ShowFighterStatsB.
void SendFighterListA(GuestAddress fighter);  // guest 0x821C7240
void SendFighterListB(GuestAddress fighter);  // guest 0x821C7248
// Who controls the fighter (0 a player); the control sides of the game state follow.
void SetFighterControlKind(GuestAddress fighter, int32_t kind);  // guest 0x821C78C0
// Pushes the opponent's character (a borrowing character's borrowed one) onto
// a list and shows the list.
void PushOpponentToFighterList(GuestAddress fighter, GuestPtr<FighterListBlock> list);  // guest 0x821CAC98
// Also called RecordFighterStatsA and RecordFighterStatsB.
void PushOpponentToListA(GuestAddress fighter);  // guest 0x821CAD00
void PushOpponentToListB(GuestAddress fighter);  // guest 0x821CAD08

// ---- neighbours of the fighter and match tasks not built yet ---------------------------

// Task routines of the event and pair tasks.
void UpdateFighterEvents(GuestPtr<framework::TaskNode> task);  // guest 0x821CE320
void UpdateFighterPair(GuestPtr<framework::TaskNode> task);    // guest 0x821CC5C8
void UpdateSingleFighter(GuestPtr<framework::TaskNode> task);  // guest 0x821C9720
// The fighter's per-frame steps run by its update task.
void UpdateFacingFlags(GuestAddress fighter);            // guest 0x821CA5E8
void UpdateMatchProgressVariable(GuestAddress fighter);  // guest 0x821C8460
// The two terms of the progress value, each already times the weight.
float ComputeModeProgress(GuestPtr<FighterRecord> fighter, float weight);    // guest 0x821C8158
float ComputeGapAndTimeTerm(GuestPtr<FighterRecord> fighter, float weight);  // guest 0x821C83B8
void UpdateFighterFacing(GuestAddress fighter);                              // guest 0x821CD410
void UpdateRunMovement(GuestAddress fighter);                                // guest 0x821C7C90
void IntegrateFighterMotion(GuestAddress fighter);                           // guest 0x821C5ED8
void UpdateTimedStatusEffect(GuestAddress fighter);                          // guest 0x821CB288
void UpdatePartLevelChannel(GuestAddress fighter);                           // guest 0x821C8DF0
void UpdateFighterPose(GuestAddress fighter);                                // guest 0x821C98B0
void UpdateStyleSwapScale(GuestAddress fighter);                             // guest 0x821CE0B8
int32_t IsForcedLookSceneState();                                            // guest 0x821D81E8

// ---- opponent selection ----------------------------------------------------------------

inline constexpr int kSelectableCharacters = 33;  // character ids 0..32
inline constexpr int kCourseSteps = 99;
// A draw loop of the set-up rules stops after this many draws and answers its
// fallback (see each routine).
inline constexpr int kMaxSelectionDraws = 1000;

// The game state's opponent pick tables (beside flow::GameState).
inline constexpr GuestAddress kSelectionTablesAddress = 0x825A10D8;
struct SelectionTables {
    be<int16_t> characterCooldown[kSelectableCharacters];  // 0x825A10D8  10 on a pick, down by 1 per draw call
    uint8_t pad_042[6];                                    // 0x825A111A
    be<int16_t> opponentPickCount[kSelectableCharacters];  // 0x825A1120  picks of each character in this run
    uint8_t pad_08A[6];                                    // 0x825A1162
    be<int16_t> coursePickTable[kCourseSteps];             // 0x825A1168  mode 1's opponent of each step, -1 none
};
static_assert(offsetof(SelectionTables, opponentPickCount) == 0x825A1120 - kSelectionTablesAddress);
static_assert(offsetof(SelectionTables, coursePickTable) == 0x825A1168 - kSelectionTablesAddress);
inline GuestPtr<SelectionTables> GetSelectionTables() { return GuestPtr<SelectionTables>(kSelectionTablesAddress); }

// Image tables and constants of the opponent rules.
inline constexpr GuestAddress kCourseCandidateRowsAddress = 0x8252D520;          // 9 ids per row, basic sets
inline constexpr GuestAddress kCourseCandidateRowsExtendedAddress = 0x8252D558;  // the extended sets
inline constexpr int kCourseCandidateRowLength = 9;
inline constexpr GuestAddress kCourseRecordTableAddress = 0x8252E390;  // 12 bytes per course
inline constexpr GuestAddress kMode6StepTableAddress = 0x8252D590;
inline constexpr GuestAddress kMode6StepTableCourse8Address = 0x8252D728;
inline constexpr GuestAddress kMode6StepTableCourse9Address = 0x8252DEB8;
inline constexpr GuestAddress kMode6StepTableCourse10Address = 0x8252DAF0;
inline constexpr GuestAddress kCharacterDrawRangeAddress = 0x82006E84;      // float
inline constexpr GuestAddress kCooldownDrawRangeAddress = 0x82003F88;       // float
inline constexpr GuestAddress kForcedEntryChanceAddress = 0x820040F4;       // float
inline constexpr GuestAddress kKeepAvoidedEntryChanceAddress = 0x82000934;  // float

// A course of modes 2 and 6: its step count and step list.
struct CourseRecord {
    uint8_t pad_00[4];
    uint8_t stepCount;  // +0x04
    uint8_t pad_05[3];
    be<uint32_t> stepList;  // +0x08  CourseStep[stepCount]
};
static_assert(sizeof(CourseRecord) == 12);
struct CourseStep {
    uint8_t opponent;       // +0x00
    uint8_t item;           // +0x01
    be<int16_t> stageCode;  // +0x02
};
static_assert(sizeof(CourseStep) == 4);
struct Mode6StepEntry {
    be<int16_t> opponent;  // +0x00  -2: drawn at random
    uint8_t pad_02[2];
    be<int16_t> stageCode;  // +0x04
    be<int16_t> lifeBonus;  // +0x06
};
static_assert(sizeof(Mode6StepEntry) == 8);

// The computer side's character of the next match (its entry into the s16 at
// `entryOut`, when non-zero); -1 when the game mode has no rule.
int32_t ResolveRandomSelections(GuestAddress entryOut);  // guest 0x821DC8A0
// A random character that passes availability, cooldown and mode rules,
// not `avoid` (-1 for none), through filter `filter` (0 none). Also called
// PickRandomAvailableVariant. After kMaxSelectionDraws refused draws it answers
// the first id in order that passes every rule but the cooldown, else 0.
int32_t PickRandomCharacter(int32_t avoid, int32_t filter);  // guest 0x821D7468
// Filter 1: info kind 0; 2: kind 1; 3: availability column 4; else every id.
int32_t IsCharacterInFilter(int32_t character, int32_t filter);  // guest 0x821D73E0
// A random entry of `character` that is unlocked and follows the avoid and
// preset rules. After kMaxSelectionDraws refused draws it answers the first
// entry below the drawn range that is unlocked and not `avoid`, else 0.
int32_t PickRandomAllowedEntry(int32_t playerCharacter, int32_t avoid, int32_t character,
                               int32_t preset);  // guest 0x821D7268
// The mode 6 step entry of step `step` for the current course.
GuestPtr<Mode6StepEntry> GetMode6StepEntry(int32_t step);  // guest 0x821D8370

// ---- items and borrowed characters ------------------------------------------------------

// One row of 33 cooldown bytes per fighter index.
inline constexpr GuestAddress kBorrowCooldownAddress = 0x825A1090;
inline constexpr GuestAddress kItemDrawRangeAddress = 0x8200CDA4;  // float
// The mode 14 option mask pairs (words of the front end's option block).
// Pairs 1 to 5 by index 0..4.
inline constexpr GuestAddress kOptionPairAddresses[5][2] = {{0x82575BA8, 0x82575CC4},
                                                            {0x82575BAC, 0x82575CC8},
                                                            {0x82575BB0, 0x82575CCC},
                                                            {0x82575BCC, 0x82575CE8},
                                                            {0x82575BD0, 0x82575CEC}};

// A random item number of `character` (items from 1) outside `exclude`, either
// unlocked or in `allow`; 1 while the extended sets are off. After
// kMaxSelectionDraws refused draws: the lowest item of `allow` outside `exclude`, else 1.
int32_t PickRandomByStatus(int32_t character, uint32_t allow, uint32_t exclude);  // guest 0x821D7648
// The item of the current mode for `character` (-1: the opponent's borrowed one).
int32_t SelectEntriesForMode(int32_t character);  // guest 0x821DAD10
int32_t GetCourseStepItem(int32_t step);          // guest 0x821D8DE8
// Stores the item of a borrowing fighter (characters 19 and 24) by the mode's rules.
void ChooseFighterItem(GuestAddress fighter);  // guest 0x821DAD90
int32_t ChooseItemForCharacter19();            // guest 0x821D94F0
// 3 when the special character's bit of the fighter's unlock mask is set (any
// other character: 3), else 0.
int32_t GetFighterSpecialUnlock(GuestAddress fighter, int32_t character);  // guest 0x821D7728
// Draws or derives the borrowed character of a character 19 or 24 fighter,
// with a cooldown per side. After kMaxSelectionDraws refused draws: the first
// id in order that passes but the cooldown, else 17.
void ChooseBorrowedCharacter(GuestAddress fighter);  // guest 0x821DAE18
// Zeroes the borrow cooldown row of the fighter whose index byte is given.
// Also called ClearFighterSelectionRow.
void ClearBorrowCooldowns(GuestAddress fighterIndexByte);  // guest 0x821D76F0

// ---- teams ---------------------------------------------------------------------------

// The record drawn for each step of game mode 4 (steps 0..5), -1 none.
inline constexpr GuestAddress kTeamPickTableAddress = 0x825A0F20;
inline constexpr int kTeamPickSteps = 6;
inline constexpr GuestAddress kTeamTableAddress = 0x8252E3E8;          // basic sets
inline constexpr GuestAddress kTeamTableExtendedAddress = 0x8252E460;  // extended sets
inline constexpr GuestAddress kTeamTableStepFiveAddress = 0x8252E4B8;
inline constexpr GuestAddress kTeamTableStepFiveExtendedAddress = 0x8252E4D8;
// A team of the image's team tables; a record whose first member is -1 ends a table.
struct TeamRecord {
    be<int16_t> members[3];  // +0x00  characters
    be<int16_t> used;        // +0x06  1 once drawn
};
static_assert(sizeof(TeamRecord) == 8);
// The longest team table read; a table without its end record stops there.
inline constexpr int kMaxTeamRecords = 64;

// Draws a three-member team for the computer fighter of game mode 4 (a
// replayed step meets the same team). After kMaxSelectionDraws draws of used
// records: the first unused record, else the first record. A table without
// records leaves the team empty (count 0).
void ChooseTeamForMode4(GuestAddress fighter);  // guest 0x821DC6A8
// Redraws the entries of members that look like a member of the other team.
void ResolveTeamDuplicates(GuestAddress fighter);  // guest 0x821DBF00
void ClearTeam(GuestAddress fighter);              // guest 0x821D9038
// Resets the team members' flags of a fighter. Also called RefreshFighterProgress.
void ResetTeamMemberFlags(GuestAddress fighter);  // guest 0x821D9068
void SetTeamMember(GuestAddress fighter, int32_t member, int32_t character, int32_t entry,
                   int32_t item);  // guest 0x821D90D8
// Copies team member `member` (-1: the other fighter's progress index) into
// the fighter's character, entry and item.
void ApplyTeamMember(GuestAddress fighter, int32_t member);  // guest 0x821D9110
// Restarts a team match for a continue. Also called ResetForContinue.
void ResetTeamProgress();  // guest 0x821DC038

// ---- carry-over between matches and course records -------------------------------------

// Image floats of the life carry-over.
inline constexpr GuestAddress kMaxLifeAddress = 0x82007034;
inline constexpr GuestAddress kModeFiveBonusBaseAddress = 0x82003F90;
inline constexpr GuestAddress kModeFiveSideBonusAddress = 0x82004194;
inline constexpr GuestAddress kModeSixBonusBaseAddress = 0x82000934;
inline constexpr GuestAddress kModeSixBonusFixedAddress = 0x820040F4;
inline constexpr GuestAddress kModeFiveLifeBonusAddress = 0x8252E540;  // bytes

// A time of a timed course.
struct RunTimeSlot {
    uint8_t byte0;       // +0x00  0
    uint8_t minutes;     // +0x01
    uint8_t seconds;     // +0x02
    uint8_t hundredths;  // +0x03  99 when the timer overflowed
};
static_assert(sizeof(RunTimeSlot) == 4);
inline constexpr GuestAddress kRunTimesAddress = 0x825A0B38;   // slot n: step n of the current run
inline constexpr GuestAddress kBestTimesAddress = 0x825A0918;  // the best times of every course's steps
inline constexpr int kTimedCourses = 6;

// t = word 0x825A0258 / word 0x825A038C; returns b + t * (a - b). A negative
// or zero denominator gives t = 0.5.
float InterpolateByModeProgress(float a, float b);  // guest 0x821D82D0
// Refills or raises the fighter's life for the next match, never above the maximum.
void CarryOverFighterLife(GuestAddress fighter);  // guest 0x821D8510
// Also called StepFightersAtMatchEnd.
void CarryOverBothFightersLife();  // guest 0x821D8608
// The player's life bonus of a mode 6 step. Also called BookModeSixBoutWin.
void RecoverPlayerLifeForStep();  // guest 0x821D8450
// Also called ClampFighterHealth.
void ClampFighterLife(GuestAddress fighter);  // guest 0x821D82A8
// Keeps both fighters' character, entry and item, the stage and the mode.
// Also called BuildModeTableB.
void SaveMatchSelections();  // guest 0x821DB490
// Puts the saved selections back (non-zero `swap`: each fighter gets the
// other's). Also called SetupBout.
void RestoreMatchSelections(int32_t swap);  // guest 0x821DB528
// Submits the fighter's result to its mode's ranking table and, when it ranks,
// arms the fighter's name entry. Also called BookRecordEntry. Written in
// name_entry.cpp.
void StartNameEntry(GuestAddress fighter);  // guest 0x821DB5B8
// One frame of the fighter's name entry; its entry word, non-zero while the
// entry runs. Also called StepFighterMenu.
int32_t UpdateNameEntry(GuestAddress fighter);  // guest 0x821DB660
// Gives a computer fighter the selections saved in `source`.
void ApplySavedSelection(GuestAddress fighter, GuestAddress source);  // guest 0x821D86D8
// Stores the fighter's timer as the run time of step `step` (-1: the sub-mode).
void CopyRecordBytesToTable(GuestAddress fighter, int32_t step);  // guest 0x821D8EB8
GuestAddress GetRunTimeSlot(int32_t step);                        // guest 0x821D8E90
// The best time of step `step` (-1: the sub-mode) of course `course` (-1: the course word).
GuestAddress GetCourseRecordSlot(int32_t step, int32_t course);  // guest 0x821D8E30
// Keeps the run's times as the course's best when the current step beat it.
// Also called EndSpotlightModeTwo.
void UpdateCourseRecord();  // guest 0x821D8F38
// The default best times of the timed courses. Also called InitMatchTables.
void ResetCourseRecords();  // guest 0x821DBE10
// Clears a 56-byte statistics record (13 counters and a float). Also called ResetFighterSubRecord.
void ClearTimeRecord(GuestAddress record);  // guest 0x821D8B18

// ---- stages ----------------------------------------------------------------------------

// A stage code: the stage id (0..16) in the low 8 bits, its variant in bits 8..11.
inline constexpr int kStageIds = 17;
inline constexpr int kStagePickSteps = 99;
// The game state's stage tables (beside flow::GameState).
inline constexpr GuestAddress kStageTablesAddress = 0x825A0F88;
struct StageTables {
    uint8_t cooldown[kStageIds];             // 0x825A0F88  8 on a random pick, down by 1 per pick
    uint8_t pad_011[7];                      // 0x825A0F99
    be<int16_t> pickTable[kStagePickSteps];  // 0x825A0FA0  the code chosen for each step, -1 none
    uint8_t pad_0DE[2];                      // 0x825A1066
    be<int16_t> useCount[kStageIds];         // 0x825A1068  mode 1's picks of each stage
};
static_assert(offsetof(StageTables, pickTable) == 0x825A0FA0 - kStageTablesAddress);
static_assert(offsetof(StageTables, useCount) == 0x825A1068 - kStageTablesAddress);
inline GuestPtr<StageTables> GetStageTables() { return GuestPtr<StageTables>(kStageTablesAddress); }

// Image floats of the stage draws.
inline constexpr GuestAddress kStageDrawRangeAddress = 0x82009EE0;
inline constexpr GuestAddress kStageCooldownDrawRangeAddress = 0x82003F3C;
inline constexpr GuestAddress kStageVariantRange12Address = 0x820007D8;  // stages 12 and 13
inline constexpr GuestAddress kStageVariantRange14Address = 0x82003F64;
inline constexpr GuestAddress kStageVariantRange15Address = 0x82003F44;
inline constexpr GuestAddress kStageVariantRange16Address = 0x82003F2C;

// The stage of the next match (-1: chosen by the mode's rules). Also called
// UpdateModeRecordFields. When mode 1's draw finds no stage left after
// kMaxSelectionDraws draws it answers the first available stage other than 4
// and 11, use counts ignored, else stage 0.
int32_t ChooseMatchStage(int32_t requested);  // guest 0x821DB218
// A random stage code spread by the cooldowns, with a variant. After
// kMaxSelectionDraws refused draws: the first available and allowed stage in
// order, cooldowns ignored, else stage 0; a variant refused that often gives
// variant 0.
int32_t PickRandomStage();  // guest 0x821D7888
// 1 when the stage code may be played in the current game mode.
int32_t IsStageAllowedForMode(int32_t code);  // guest 0x821D77E0

// ---- presence ----------------------------------------------------------------------------

inline constexpr GuestAddress kPresenceValuesAddress = 0x825A1234;  // the value last set for each user slot
inline constexpr uint32_t kPresenceContextId = 0x8001;
inline constexpr int kUserSlots = 4;
// Hands each signed-in user's presence to the user-context service: non-zero
// `activeOnly` skips the mode rules and sets the active user only; the other
// signed-in users get 1 when `othersShown` is non-zero, else 0. Only the user
// slots 0..3 are ever set. Returns the active user index.
int32_t UpdateUserPresenceContexts(int32_t activeOnly, int32_t othersShown);  // guest 0x821D9620

// ---- scene data and mode set-up ----------------------------------------------------------

// The scene data block lies this far into named arena 10.
inline constexpr uint32_t kSceneDataOffset = 0x31000;
inline constexpr int kSceneDataArena = 10;
// The scene kind applied last (0 none, 1..4).
inline constexpr GuestAddress kSceneDataKindAddress = 0x825A0F2C;
// The scene data's file-load record (platform::ReadCompletion): its +8 is 1
// while no load is pending, 0 while one is.
inline constexpr GuestAddress kSceneDataLoadAddress = 0x825A0F78;
// The file-load words of the scene data (label, extra word).
inline constexpr GuestAddress kSceneDataRequestAddress = 0x82557B18;

// The game mode's start rules: mode 7 puts the player on the practice mode
// state, mode 10 sets both fighters' control mode 3. Also called
// SetupFightersForGameMode.
void ApplyModeStartRules();  // guest 0x821D6FA0
// The computer opponent's round reset; in game mode 14, for the opponent
// fighter, its level, behaviour, style and range from the mode 14 options.
// Also called StartFighterRound.
void SetUpMode14Opponent(GuestAddress fighter);  // guest 0x821D6FF0
// Starts loading the scene data of scene kind `kind` (0..4; 0 is kind 1 in
// game mode 1 at step 7); 1 while that load is pending, else 0. A file that
// would not fit behind the block's place in arena 10 is not loaded (logged).
int32_t LoadModeResources(int32_t kind);  // guest 0x821D7B50
// 1 when the scene may start: two human players, or the scene data loaded and
// the player's sounds ready. Also called IsModeSoundReady.
int32_t IsModeSceneReady();  // guest 0x821D7D10
// Applies the loaded scene data of scene kind `kind`: fighter data, sounds,
// camera work and the fighters' placement.
void ApplyModeParameters(int32_t kind);  // guest 0x821D7D78
// Forwards to the camera works' block reset.
void ForwardToParamReset();  // guest 0x821D80D8
// Both fighters' word +10064 from the common fighter data; in scene kinds 2
// and 3 the opponent's second controller set is cleared.
void LoadModeDefaultsFromTable();  // guest 0x821D80E0

// The per-frame rules of game modes 7 (life gauges) and 14 (option score,
// hit counter and the reaction countdown). Also called StepMatchFrame.
void UpdateGameModeRules();  // guest 0x821D9A00
// Plays cue n's sound and starts a timed notice task showing n.
void StartCueMarkerTask(int32_t n);  // guest 0x821D9978

// ---- game-mode start and mode rules ------------------------------------------------------

inline constexpr GuestAddress kModeNameTextAddress = 0x825A049C;     // 64 bytes
inline constexpr GuestAddress kModeSubNameTextAddress = 0x825A04DC;  // 64 bytes
// Stores the game mode (0 does nothing) and its flag, clears the per-mode
// counters, computes the mode's parameters and limits, lays out the match
// rules and writes the mode's name texts. Also called StartGameMode and SetGameMode.
void BeginGameMode(int32_t mode, int32_t flag);  // guest 0x821DC148
// Recomputes the mode parameters A, B and the short parameter. Also called RunMatchRule.
void RefreshModeParameters();  // guest 0x821DC0F0
float GetModeFloatParamA();    // guest 0x821D92A0
float GetModeFloatParamB();    // guest 0x821D9370
int32_t GetModeShortParam();   // guest 0x821D9440
// The two limit words by game mode; 9999 while the unlimited byte is set.
void SetModeLimitWords();  // guest 0x821D98A0
// The match-rule words L1..L5 and both fighters' counts and count scales.
void BuildModeTable();           // guest 0x821DA948
void ResetModeProgressTables();  // guest 0x821DACA0
// Sets the six counter shorts to -1 and clears the counters of the 8-byte
// entries of `table` up to the one before an id of -1.
void ResetCounterTable(GuestAddress table);  // guest 0x821D9090

// ---- reached by the selection screen (not built yet) ----
// Stores the option page as the fighter's look value (+140) and refreshes its preview data.
void SetFighterLookValue(GuestAddress fighter, int32_t page, int32_t flag);
// Clears the selection history of the game state (33 shorts, then 99 shorts
// of -1) and sets up its two tables again.
void ResetSelectionHistory();

}  // namespace game::fight
