// The movie service: one full-screen movie at a time through the video player
// library, drawn into the graphics device with its sound through the audio
// engine; it holds the system music player while a movie plays.
#pragma once

#include <cstdint>

#include "game/platform/critical_section.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::render {

// The caller's playback parameters.
struct MovieParams {
    be<uint32_t> sourceKind;       // +0x00  1 a named file, 3 the source values; 0 counts as 1
    be<uint32_t> flags;            // +0x04  bit 0 keep the music player, bit 1 extra bytes, bit 8 leave it alone
    be<uint32_t> directory;        // +0x08  text joined before the name (kind 1)
    be<uint32_t> fileValues[3];    // +0x0C
    be<uint32_t> sourceValues[2];  // +0x18
    uint8_t extraBytes[4];         // +0x20
    be<uint32_t> playerValues[2];  // +0x24
};
static_assert(offsetof(MovieParams, fileValues) == 0x0C);
static_assert(offsetof(MovieParams, extraBytes) == 0x20);
static_assert(sizeof(MovieParams) == 44);

// The video player's creation record.
struct MovieCreateParams {
    be<uint32_t> words[18];  // +0x00  +0 kind, +4 flags, +8..+20 extra bytes, +24/+28 player values, +32.. source
};
static_assert(sizeof(MovieCreateParams) == 72);

inline constexpr uint32_t kMoviePlayerFlagKeepMusic = 1;
inline constexpr uint32_t kMoviePlayerFlagExtra = 2;
inline constexpr uint32_t kMoviePlayerFlagLeaveMusic = 0x100;
inline constexpr uint32_t kMoviePathCapacity = 1024;

struct MoviePlayer {
    be<uint32_t> player;                // +0x000  0 when no movie is open
    MovieCreateParams createParams;     // +0x004
    be<uint32_t> device;                // +0x04C  the render-device wrapper
    be<uint32_t> audioEngine;           // +0x050
    be<uint32_t> ownVoice;              // +0x054  mastering voice made here; 0 when borrowed
    be<uint32_t> streamInfo;            // +0x058
    be<uint32_t> musicWatcher;          // +0x05C
    platform::CriticalSection lock;     // +0x060  never taken
    be<float> duration;                 // +0x084
    be<float> position;                 // +0x088
    uint8_t savedByteState;             // +0x08C
    uint8_t pad_08D[3];                 // +0x08D
    be<uint32_t> savedStateWord;        // +0x090
    be<uint32_t> savedDeviceBit;        // +0x094
    uint8_t pad_098[0xF4 - 0x98];       // +0x098
    be<uint32_t> state;                 // +0x0F4  0..7
    MovieParams parameters;             // +0x0F8
    uint8_t ready;                      // +0x124
    uint8_t ownsEngine;                 // +0x125
    uint8_t pad_126[2];                 // +0x126
    be<uint32_t> frameStatus;           // +0x128
    be<uint32_t> savedPresentInterval;  // +0x12C
};
static_assert(offsetof(MoviePlayer, createParams) == 4);
static_assert(offsetof(MoviePlayer, device) == 0x4C);
static_assert(offsetof(MoviePlayer, lock) == 0x60);
static_assert(offsetof(MoviePlayer, state) == 244);
static_assert(offsetof(MoviePlayer, parameters) == 248);
static_assert(offsetof(MoviePlayer, ready) == 292);
static_assert(offsetof(MoviePlayer, ownsEngine) == 293);
static_assert(offsetof(MoviePlayer, frameStatus) == 296);
static_assert(offsetof(MoviePlayer, savedPresentInterval) == 300);
static_assert(sizeof(MoviePlayer) == 304);

// The status code for each movie state (eight words of the game image).

GuestAddress ConstructMoviePlayer(GuestPtr<MoviePlayer> movie);  // guest 0x822CAD78
// Also called SetUpMoviePlayer.
uint32_t InitMoviePlayer(GuestPtr<MoviePlayer> movie, GuestPtr<MovieParams> params);  // guest 0x822CAE68
// Also called OpenMovie.
uint32_t PlayMovie(GuestPtr<MoviePlayer> movie, GuestAddress name);  // guest 0x822CB688
// Also called StopMovieServiceA.
void UpdateMovieFrame(GuestPtr<MoviePlayer> movie);  // guest 0x822CB488
// Also called GetTableWord244.
uint32_t GetMovieStatusCode(GuestPtr<MoviePlayer> movie);  // guest 0x822CAF80
// Also called StopMovieServiceB.
uint32_t RequestMovieStop(GuestPtr<MoviePlayer> movie);  // guest 0x822CB430
// Also called MovieServiceCall.
void CloseMovie(GuestPtr<MoviePlayer> movie);  // guest 0x822CB390
// Also called MovieServiceCallLocked.
void ShutdownMoviePlayer(GuestPtr<MoviePlayer> movie);  // guest 0x822CB5F0
void BuildMoviePath(GuestPtr<MoviePlayer> movie, GuestAddress destination, uint32_t capacity, GuestAddress directory,
                    GuestAddress name);
void FillMovieCreateParams(GuestPtr<MoviePlayer> movie);
void SaveMovieRenderState(GuestPtr<MoviePlayer> movie);
void RestoreMovieRenderState(GuestPtr<MoviePlayer> movie);
void SetMovieOutputRect(GuestPtr<MoviePlayer> movie);
void UpdateMovieDuration(GuestPtr<MoviePlayer> movie);
void OnMoviePlayerStatus(GuestPtr<MoviePlayer> movie);  // the player's callback

// Image constants of the movie service (host memory): filled by the image loader or a test.
struct MovieImageData {
    GuestAddress pathFormat = 0;  // the text that joins directory and name
    float positionScale = 0.0f;   // scales the player's position count
};
inline MovieImageData g_movieImageData;

}  // namespace game::render
