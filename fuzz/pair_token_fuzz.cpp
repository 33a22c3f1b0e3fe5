// libFuzzer options: -max_len=4096
// The words one side of a road played by two programs reads from the pipe
// the other writes: whatever the pipe carries (another program's bytes, a
// word cut off, counts no frame sends, a pipe that ends), each word is read
// whole or the read fails and says why, a word is taken only when its check
// finds it the expected frame's, and the reads end when the pipe does.
//
// Input: byte 0 says which frame the first word should be (its low bits; a
// set high bit: the hello's) and whether an end of the pipe is waited
// through (bit 6, as the two-terminal form waits for the other's open); the
// rest is what the pipe carries, written before the reads and then closed.
#include <unistd.h>

#include <cstring>
#include <string>

#include "programs/matchrun/pair_token.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace matchrun;
    if (size < 1 || size > 4096) return 0;
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const uint8_t* carried = data + 1;
    const size_t length = size - 1;
    // The pipe's room (64 KiB) holds the whole input: the write does not wait.
    if (length != 0 && write(fds[1], carried, length) != static_cast<ssize_t>(length)) __builtin_trap();
    close(fds[1]);
    bool hello = (data[0] & 0x80) != 0;
    const bool endIsWait = (data[0] & 0x40) != 0;
    uint32_t frame = hello ? kPairHelloFrame : (data[0] & 0x3F) + 1u;
    size_t words = 0;
    for (;;) {
        PairToken token;
        std::string why;
        // An end waited through would wait the whole time: a short wait then.
        if (!ReadPairToken(fds[0], token, endIsWait ? 5 : 2000, endIsWait, why)) {
            if (why.empty()) __builtin_trap();  // a failure always says why
            break;
        }
        ++words;
        if (words * sizeof(PairToken) > length) __builtin_trap();  // more words than bytes came
        if (std::memcmp(&token, carried + (words - 1) * sizeof(PairToken), sizeof token) != 0)
            __builtin_trap();  // a word is the bytes as they came, in order
        const std::string wrong = CheckPairToken(token, frame);
        const bool isOne =
            token.magic == kPairTokenMagic && token.frame == frame && token.ending <= 3 && token.zero == 0 &&
            token.sent[0] <= kMostSentInAFrame && token.sent[1] <= kMostSentInAFrame &&
            (frame != kPairHelloFrame || (token.ending == 0 && token.sent[0] == 0 && token.sent[1] == 0));
        if (wrong.empty() != isOne) __builtin_trap();
        if (!wrong.empty()) break;
        frame = hello ? 1 : frame + 1;
        hello = false;
    }
    if (words > length / sizeof(PairToken)) __builtin_trap();
    close(fds[0]);
    return 0;
}
