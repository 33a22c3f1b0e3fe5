// The front modes the mode manager runs between the start-up and the menus
// (the boot load and the start-up screen, the system job waits, the title and
// the attract showcase, the movie mode, the element screens and the load
// screens): their work records and game-image data, and the routines of the
// title, the showcase and the demo cursors; the other modes' routines are
// declared in the header of their source (boot_modes.h, job_modes.h, ...).
// All are reached through the mode table.
//
// A mode task keeps its frame counter in node +68 (TaskNode::word44), the
// step of a stepped update in node +92, the result block of its file load in
// node +96 (done word +104, bytes read +108) and its main arena in node +112.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/arena.h"
#include "game/platform/files/file_read.h"
#include "game/records/file_name_words.h"
#include "game/records/image_constants.h"
#include "game/records/named_arenas.h"
#include "game/records/read_completion.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

// ---- guest records ------------------------------------------------------------

// The work area of a front mode's task (from node +80).
struct FrontModeWork {
    uint8_t pad_00[12];                     // +0x00  node +80
    be<int32_t> step;                       // +0x0C  node +92
    platform::ReadCompletion load;          // +0x10  node +96: finished +104, size +108
    GuestPtr<framework::NamedArena> arena;  // +0x20  node +112
};
static_assert(offsetof(FrontModeWork, step) == 92 - 80);
static_assert(offsetof(FrontModeWork, load) == 96 - 80);
static_assert(offsetof(FrontModeWork, load) + offsetof(platform::ReadCompletion, finished) == 104 - 80);
static_assert(offsetof(FrontModeWork, load) + offsetof(platform::ReadCompletion, size) == 108 - 80);
static_assert(offsetof(FrontModeWork, arena) == 112 - 80);
static_assert(sizeof(FrontModeWork) == 0x24);

// The front modes' own words (no place in the image is known for them): in
// the scene flow's data page.
struct FrontModeGlobals {
    uint8_t frontEndFileInArena0;  // +0x00  1 while arena 0 holds the front-end file (its voice bank)
    uint8_t cursorWalkLogged;      // +0x01  a demo cursor found no available character (said once)
    uint8_t pad_02[14];            // +0x02
};
static_assert(sizeof(FrontModeGlobals) == 16);
inline constexpr GuestAddress kFrontModeGlobalsAddress = 0x1BFA8000;  // kSceneFlowDataPage + 0x8000
inline GuestPtr<FrontModeGlobals> FrontModes() { return GuestPtr<FrontModeGlobals>(kFrontModeGlobalsAddress); }

// ---- game-image data, by role --------------------------------------------------

// The name words of the data files the boot reads: game/records/file_name_words.h.

// The archive of the boot's files and the members it reads.
inline constexpr int32_t kBootArchive = 3;
inline constexpr int32_t kStartupResourceMember = 591;
inline constexpr int32_t kResidentDataMember = 5;
inline constexpr uint32_t kBootBufferSize = 0x2100000;
// The two game-state areas the start-up screen copies (272 bytes).
inline constexpr GuestAddress kGameStateCopySource = 0x825A091C;
inline constexpr GuestAddress kGameStateCopyDestination = 0x825A0A2C;
inline constexpr uint32_t kGameStateCopyBytes = 272;
// Game-image floats 0.0 and 1.0.
inline constexpr GuestAddress kZeroFloatAddress = image::kZero;
// Fields of the fade object (FadeState, its address in
// framework::kScreenEffectPointerAddress): the preset colour and alpha.
inline constexpr uint32_t kFadePresetColour = 0x6C;
inline constexpr uint32_t kFadePresetAlpha = 0x78;
// The start-up screen lasts this many frames at the least, then hands over to
// kFlowModeAfterStartup.
inline constexpr int32_t kStartupScreenMinimumFrames = 120;

// ---- system job waits ----------------------------------------------------------------

// Game-image strings: the job tasks' names.
// Mode D's notice: its text id, format and two doubles of the image.
inline constexpr uint32_t kJobNoticeTextId = 0x10000006;
inline constexpr GuestAddress kJobNoticeFormatAddress = image::kAt82006DC4;
inline constexpr GuestAddress kJobNoticeFirstDoubleAddress = image::kAt82011D20;

// ---- picture runs ---------------------------------------------------------------------

inline constexpr int32_t kPictureRunFrameLimit = 10800;

// ---- title, attract showcase, demo set-ups -----------------------------------------------

// Game-image data of the title and the showcase.
inline constexpr uint32_t kTitlePromptTextId = 0x07000095;
inline constexpr GuestAddress kTitlePromptXAddress = image::kAt8200DECC;
inline constexpr GuestAddress kTitlePromptYAddress = image::kAt8200E440;
inline constexpr GuestAddress kTitleFadeColourAddress = image::kMinusOne;
inline constexpr GuestAddress kShowcaseCaptionXAddress = image::kAt82003D10;
inline constexpr GuestAddress kShowcaseCaptionExtraAddress = image::kAt82007548;
inline constexpr GuestAddress kDemoDrawScaleAddress = image::kAt82004D50;
inline constexpr GuestAddress kAttractHalfAddress = image::kAt82003F68;
// The voice bank of the front-end file, in arena 0.
inline constexpr uint32_t kVoiceBankOffset = 0x1D0000;
inline constexpr int32_t kTitleVoiceFrame = 60;
inline constexpr int32_t kTitleDemoFrame = 420;
inline constexpr int32_t kShowcaseVoiceFrame = 30;
inline constexpr int32_t kShowcaseDemoFrame = 240;
inline constexpr uint32_t kTitlePressButton = 0x4000;
// A demo's opponent is drawn at most this often, then taken in order.
inline constexpr int32_t kDemoOpponentDraws = 64;

// ---- load screens -----------------------------------------------------------------------------

inline constexpr GuestAddress kFrontEndFileNameWordsAddress = 0x82557B30;
inline constexpr GuestAddress kLoadScreenFileNameWordsAddress = 0x82557B58;
inline constexpr int32_t kFrontEndFileMember = 20;
inline constexpr int32_t kLoadScreenFileMember = 6;

// ---- the movie mode --------------------------------------------------------------------------

// The movie mode's work area (from node +80).
struct MovieModeWork {
    be<int32_t> word00;   // +0x00  cleared by the start
    be<int32_t> movie;    // +0x04  the movie number: GameState +0x24 after mode 6, else 0
    be<uint32_t> handle;  // +0x08  the playing movie's task, 0 once it has ended
};
static_assert(offsetof(MovieModeWork, movie) == 4 && offsetof(MovieModeWork, handle) == 8);
static_assert(sizeof(MovieModeWork) == 12);

// The effect level of the movie mode (game-image data); the movie's buffer
// record is frontend::MovieBuffer().
inline constexpr GuestAddress kMovieEffectLevelAddress = image::kAt82003FD0;
inline constexpr int32_t kMovieStartFrame = 3;
inline constexpr uint32_t kMovieWidth = 640, kMovieHeight = 448;

// ---- element screens ----------------------------------------------------------------------

// Game-image strings: the elements' names; the music fade's constants.
inline constexpr GuestAddress kMusicFadeFromAddress = image::kMinusOne;
inline constexpr GuestAddress kMusicFadeToAddress = image::kAt82004194;
inline constexpr int32_t kElementScreenMusic = 60;
inline constexpr int32_t kElementScreenFront = 6;  // the front end's entry value

}  // namespace game::flow
