// Full-screen movie playback as a task: the task owns the movie player while
// the movie runs, pumps it every frame, stops it when the movie ends, when
// its owner asks or when an invitation is accepted, and hands a player still
// winding down to a detached finisher task so the owner can move on at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/render/device/movie_player.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::frontend {

// The current movie player, or 0.
inline constexpr GuestAddress kActiveMoviePlayerAddress = 0x82577880;
inline GuestPtr<GuestPtr<render::MoviePlayer>> ActiveMoviePlayer() {
    return GuestPtr<GuestPtr<render::MoviePlayer>>(kActiveMoviePlayerAddress);
}

// The built-in movie names by index (strings of the game image).
inline constexpr GuestAddress kMovieNames[3] = {image::kMovieName0, image::kMovieName1, image::kMovieName2};

// Movie player status codes.
inline constexpr uint32_t kMovieFinished = 0;
inline constexpr uint32_t kMoviePlaying = 1;

struct MovieTask {
    framework::TaskHeader header;          // +0x000  the TaskNode header (+28: 1)
    be<uint16_t> step;                     // +0x050  0 playing, 1 stopping
    be<int16_t> frame;                     // +0x052  frames of the step; -1 when it begins
    be<uint16_t> half54;                   // +0x054
    be<uint16_t> half56;                   // +0x056
    GuestPtr<render::MoviePlayer> player;  // +0x058  0 once handed over or deleted
    be<uint32_t> doneWord;                 // +0x05C  the owner's movie-done word, or 0
    be<uint32_t> word60;                   // +0x060
    be<uint32_t> stopRequest;              // +0x064
    uint8_t pad_068[0x1A0 - 0x68];         // +0x068
};
static_assert(offsetof(MovieTask, step) == 80);
static_assert(offsetof(MovieTask, frame) == 82);
static_assert(offsetof(MovieTask, half54) == 84);
static_assert(offsetof(MovieTask, player) == 88);
static_assert(offsetof(MovieTask, doneWord) == 92);
static_assert(offsetof(MovieTask, word60) == 96);
static_assert(offsetof(MovieTask, stopRequest) == 100);
static_assert(sizeof(MovieTask) == sizeof(framework::TaskNode));

struct MovieFinisherTask {
    framework::TaskHeader header;          // +0x000  the TaskNode header (+28: 1)
    GuestPtr<render::MoviePlayer> player;  // +0x050
    uint8_t stopPending;                   // +0x054  1 until the stop request was accepted
    uint8_t pad_055[0x1A0 - 0x55];         // +0x055
};
static_assert(offsetof(MovieFinisherTask, player) == 80);
static_assert(offsetof(MovieFinisherTask, stopPending) == 84);
static_assert(sizeof(MovieFinisherTask) == sizeof(framework::TaskNode));

// The movie memory block's record.
struct BumpArena {
    be<uint32_t> start;    // +0x00
    be<uint32_t> end;      // +0x04
    be<uint32_t> current;  // +0x08
};
static_assert(sizeof(BumpArena) == 12);
inline constexpr GuestAddress kMovieBufferRecordAddress = 0x8251C5E0;
inline GuestPtr<BumpArena> MovieBuffer() { return GuestPtr<BumpArena>(kMovieBufferRecordAddress); }

// A movie task under the running task playing built-in movie `index`; the
// node, or 0 when the pool is empty. Also called StartMovie.
GuestAddress SpawnMovieTask(GuestAddress unused, int32_t index, GuestAddress doneWord, uint32_t arg6, uint32_t arg7,
                            uint32_t arg8, uint32_t arg9, uint32_t nodeWord);  // guest 0x82191800
// Makes `node` a movie task playing `name` (0: built-in movie `index`); the
// movie-done word receives the node. The node.
GuestAddress StartMovieTask(GuestAddress node, GuestAddress name, int32_t index,
                            GuestAddress doneWord);          // guest 0x82191640
void UpdateMovieTask(GuestPtr<MovieTask> task);              // guest 0x82191310
void EndMovieTask(GuestPtr<MovieTask> task);                 // guest 0x82191470
void UpdateMovieFinisher(GuestPtr<MovieFinisherTask> task);  // guest 0x821913F0
void EndMovieFinisher(GuestPtr<MovieFinisherTask> task);     // guest 0x82191788
// Asks a movie task to stop its movie. Also called StopMovie. (The movie
// service's stop request of a player is render::RequestMovieStop.)
void RequestMovieStop(GuestPtr<MovieTask> task);  // guest 0x82191550
// Stops and deletes the current player, if any, and ends the playback
// bracket; the game's last step.
void ShutdownMovieService();  // guest 0x82191560
// Holds the screen fade's overlay while a movie plays. Also called MovieLayerOn.
void SetMovieFadeOverlay();  // guest 0x821915C8
// Releases it. Also called MovieLayerOff.
void ClearFadeOverlayMode();  // guest 0x82191628
// Also called SetMovieBuffer.
void InitBumpArena(GuestPtr<BumpArena> arena, GuestAddress start, uint32_t size);  // guest 0x82191610

}  // namespace game::frontend
