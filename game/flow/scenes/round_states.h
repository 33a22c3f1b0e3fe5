// What the round loop's scene states share: the round end codes, the
// game-image tables they read by role, and the words and limits of the opening
// of a bout, the fighters' entrance, the round start, the fight with its
// referee, the round result, the replay of the finishing blow, the decision
// after a round, the continue countdown and the transition that reloads data
// between states; the countdown, start prompt and notice box; the lessons.
// Every handler (declared in the header of its own source) is reached only
// through the scene state handler table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/flow/scenes/staged_scenes.h"
#include "game/records/image_constants.h"
#include "game/progress/transition.h"
#include "game/records/fighter_record.h"

namespace game::flow {

// ---- round end codes and round results ----
// A fighter's round end code (FighterRecord::knockOutState): non-zero once the
// fighter has lost the round.
inline constexpr int32_t kEndCodeTimeUp = 4;
inline constexpr int32_t kEndCodeForcedFirst = 5;
inline constexpr int32_t kEndCodeForcedSecond = 6;
inline constexpr int32_t kEndCodeSpecial = 7;  // enters state 16
// The end frame of a state that ends only by its own test.
inline constexpr int32_t kNoEndFrame = 9999999;

// Game-image data the round loop reads by role (the loader or a test fills them).
inline constexpr GuestAddress kAnnouncerTableAddress = 0x82528E68;       // u16 per round result 0..10
inline constexpr GuestAddress kWinPoseLengthTableAddress = 0x82528CD0;   // u16 per character id
inline constexpr GuestAddress kEntranceDelayTableAddress = 0x82528E28;   // s16 per character id
inline constexpr GuestAddress kStageCaptionTableAddress = 0x82528D48;    // string address per stage kind
inline constexpr GuestAddress kTrackCaptionTableAddress = 0x82528DA0;    // string address per track
inline constexpr GuestAddress kTrackCaptionTable15Address = 0x82528DB0;  // the same for stage kind 15
inline constexpr GuestAddress kNoticeTextTableAddress = 0x8252D498;      // two text ids per lesson
inline constexpr GuestAddress kNoticeTextAllDone = 0x8252D4E0;           // text id of notice kind 3
inline constexpr GuestAddress kNoticeTextRoundEnded = 0x8252D4E4;        // text id of notice kind 4

// ---- the countdown, the start prompt and the notice box ----
// The fighter-change state's fighter index (0 or 1).
inline constexpr GuestAddress kFighterChangeIndexAddress =
    kSceneStepWordsAddress + offsetof(SceneStepWords, fighterIndex);
// Frames before the countdown reads its fighter's pad again; counted down in
// scene state 8, set to 10 after every count.
inline constexpr GuestAddress kCountdownPadDelayAddress = 0x8257D950;
inline constexpr int32_t kCountdownStart = 10;
inline constexpr int32_t kCountdownCountFrames = 90;
inline constexpr int32_t kCountdownPadDelay = 10;

// The lesson controller's notice (its record is the fighters' shared state's).
inline GuestPtr<NoticeState> GetNoticeState() {
    return GuestPtr<NoticeState>(fight::kFighterSharedStateAddress + offsetof(fight::FighterSharedState, notice));
}
inline constexpr int kNoticeLessons = 9;

// ---- the round result (state 3) and the next bout ----
// The decision state's auxiliary task (the front end's result menu words are the
// fighters' shared state's: resultMenuWord, optionScore, resultChoice).
inline constexpr GuestAddress kDecisionTaskWordAddress = 0x8257D9A4;
inline constexpr int32_t kWinPoseEntries = 60;  // up to the stage caption table

// ---- the round start (state 1) and the match phase ----
// The frames the match preparation and the transition wait for an online
// peer before the match goes on without it.
inline constexpr int32_t kPeerReadyWaitLimit = 600;
// The frame step counter the match phase keeps (the debug half rate).
inline constexpr GuestAddress kFrameStepCounterAddress = 0x825291AC;
// The transition screen's state word: 1 and 2 hold the match preparation.
inline constexpr GuestAddress kStageLoadStateAddress = progress::kTransitionStateAddress;
// Byte +0x4C of the online match object: non-zero once the peer is ready.
inline constexpr uint32_t kPeerReadyByteOffset = 0x4C;

// ---- the transition (state 11), the bout opening (6) and the entrance (7) ----
// The transition's sub-state: 0 release and load, 1 wait for the sound banks,
// 2 wait for the peer, 3 leave.
inline constexpr GuestAddress kTransitionSubStateAddress = 0x8257D954;
// The frame count the transition writes once the screen is covered, so that
// the release runs on the next frame.
inline constexpr int32_t kTransitionCovered = 9998;
inline constexpr int32_t kTransitionRelease = 9999;
// The frames the transition waits for the fade or the pop-up to cover the
// screen before it goes on as if covered.
inline constexpr int32_t kTransitionCoverLimit = 60;
// Entries of the image tables the opening and the entrance read (their
// neighbours' addresses bound them).
inline constexpr int32_t kStageCaptionEntries = 22;
inline constexpr int32_t kTrackCaptionEntries = 4;
inline constexpr int32_t kTrackCaption15Entries = 6;
inline constexpr int32_t kEntranceDelayEntries = 32;

// ---- the replay of the finishing blow (state 4) ----
inline constexpr int32_t kReplayEndFrame = 599940;
inline constexpr int32_t kReplayIdleFrames = 60;

// ---- the lesson controller ----
// The frames a lesson notice waits for the start prompt.
inline constexpr int32_t kLessonNoticeFrames = 600;

}  // namespace game::flow
