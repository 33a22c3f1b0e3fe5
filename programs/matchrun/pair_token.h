// The word each side of a road played by two programs tells the other after
// each of its frames, over a pipe: how it stands after the frame, how many
// datagrams it sent the other in the frame on each of the two ports, its
// state hash and its hash of what both share. The word is read whole, then
// checked: whatever the pipe carries (another program's bytes, a cut-off
// word, counts no frame sends), a word that is not one fails clearly and
// says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace matchrun {

struct PairToken {
    uint32_t magic = 0;
    uint32_t frame = 0;
    uint32_t ending = 0;    // a RoadEnding
    uint32_t sent[2] = {};  // datagrams sent to the other in the frame, by port
    uint32_t zero = 0;
    uint64_t hash = 0;
    uint64_t shared = 0;
};
static_assert(sizeof(PairToken) == 40);

inline constexpr uint32_t kPairTokenMagic = 0x50415231;  // "PAR1"
// The frame word of the two-terminal form's hello.
inline constexpr uint32_t kPairHelloFrame = 0xFFFFFFFF;
// The most datagrams a side says it sent the other in a frame on a port: far
// more than a frame of the game sends (its receive loops take 64 a frame),
// few enough that waiting for them stays bounded.
inline constexpr uint32_t kMostSentInAFrame = 4096;

// Why `token` is not the word for frame `frame` (the hello's when `frame` is
// kPairHelloFrame); empty when it is.
std::string CheckPairToken(const PairToken& token, uint32_t frame);

// Reads one word from `fd` (a pipe, non-blocking or not), waiting up to
// `waitMs` in all; with `endIsWait` an end of the pipe (no writer yet) is
// waited through too. False with `why` said when the wait ran out, the pipe
// failed or ended, or it ended inside a word.
bool ReadPairToken(int fd, PairToken& token, int waitMs, bool endIsWait, std::string& why);

}  // namespace matchrun
