#include "programs/matchrun/pair_token.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fmt/format.h>

namespace matchrun {

std::string CheckPairToken(const PairToken& token, uint32_t frame) {
    if (token.magic != kPairTokenMagic) return fmt::format("it does not begin as one (0x{:08X})", token.magic);
    if (token.frame != frame) return fmt::format("it is the word of frame {}", token.frame);
    if (token.ending > 3) return fmt::format("its ending {} is none", token.ending);
    if (token.zero != 0) return "its spare word is not zero";
    for (int c = 0; c < 2; ++c)
        if (token.sent[c] > kMostSentInAFrame)
            return fmt::format("it says {} datagrams were sent on port {} in one frame", token.sent[c], c);
    if (frame == kPairHelloFrame && (token.ending != 0 || token.sent[0] != 0 || token.sent[1] != 0))
        return "the hello says more than hello";
    return {};
}

bool ReadPairToken(int fd, PairToken& token, int waitMs, bool endIsWait, std::string& why) {
    unsigned char bytes[sizeof(PairToken)];
    size_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (got != sizeof bytes) {
        const auto now = std::chrono::steady_clock::now();
        if (now > deadline) {
            why = got == 0 ? fmt::format("the other side was silent for {} s", waitMs / 1000)
                           : fmt::format("the other side stopped inside a word ({} of {} bytes)", got, sizeof bytes);
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd pfd{fd, POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(std::min<long long>(left + 1, endIsWait ? 10 : 1000)));
        if (ready < 0 && errno != EINTR) {
            why = "the pipe from the other side failed";
            return false;
        }
        if (ready <= 0) continue;
        const ssize_t n = read(fd, bytes + got, sizeof bytes - got);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n == 0 && endIsWait && got == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (n <= 0) {
            why = got == 0
                      ? std::string("the other side's program ended")
                      : fmt::format("the other side's program ended inside a word ({} of {} bytes)", got, sizeof bytes);
            return false;
        }
        got += static_cast<size_t>(n);
    }
    static_assert(sizeof bytes == sizeof token);
    std::memcpy(&token, bytes, sizeof token);
    return true;
}

}  // namespace matchrun
