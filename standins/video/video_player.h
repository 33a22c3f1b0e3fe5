// The console's video player library as the game's code sees it. The movies'
// format is not known, so nothing is decoded: a player exists only for a file
// that is there, and by default its movie ends at the first frame (status 7),
// with one log line saying video decoding is unavailable. Tests script the
// frames and statuses instead. Everything asked of it is recorded.
//
// Player object (guest memory, a class word first), virtual slots:
//   2  Release (player)
//   14 SetCallback (player, type, routine, context)
//   20 RenderNextFrame (player, flag, out status word): kRenderAgain = call again
//   24 Stop (player, flags): 0 accepted
//   30 GetStreamInfo (player, out object word)
// Stream-information object, slots: 0 format record (out: the rate at +12),
// 25 length record (out: 16 bytes, the unsigned 64-bit length at +8; flags).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "guest/kit.h"

namespace video {

using guest::GuestAddress;

inline constexpr uint32_t kRenderAgain = 0x166600E8;
inline constexpr uint32_t kRenderDone = 0x16660026;
inline constexpr uint32_t kStatusEnded = 7;

namespace slot {
inline constexpr uint32_t kRelease = 2, kSetCallback = 14, kRenderNextFrame = 20, kStop = 24, kGetStreamInfo = 30;
inline constexpr uint32_t kFormatRecord = 0, kLengthRecord = 25;
}  // namespace slot

// The library's entries. Create: 0 and the player in *out, or a failure code
// (the creation record's kind must be 1 and its path, at +32, an existing file).
uint32_t CreatePlayer(GuestAddress device, GuestAddress audioEngine, GuestAddress parameters, GuestAddress out);
// Status 1..7 and the position count into out[0], out[1]; 0, or nonzero for no status.
uint32_t GetPlayerStatus(GuestAddress player, GuestAddress out);
// The output rectangle (left, top, right, bottom as four 32-bit integers).
void SetPlayerOutputRect(GuestAddress player, GuestAddress rect);

// ---- Host controls (tests) ----------------------------------------------------------------

struct Recorded {
    std::string call;  // "create", "release", "callback", "render", "stop", "info", "status", "rect"
    std::vector<uint32_t> args;
    std::string text;  // create: the path asked for
};
std::vector<Recorded> Calls();
// Results the next renders give, in order (after them: the run-time default).
void ScriptRenders(std::vector<uint32_t> results);
// The status and position the status entry reports (unset: the entry fails).
void ScriptStatus(std::optional<uint32_t> status, uint32_t position = 0);
// The stream information's length and rate.
void ScriptStreamInfo(uint64_t length, uint32_t rate);
// The result the next stop gives.
void ScriptStop(uint32_t result);
// Calls the player's registered callback with its context, as the library would.
void RaiseCallback(GuestAddress player);
uint32_t LivePlayerCount();
void Reset();

}  // namespace video
