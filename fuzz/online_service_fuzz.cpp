// libFuzzer options: -max_len=4096
// A file of the online service's folder may hold anything (another program,
// a half-written or damaged file): the reader takes exactly what the writer
// writes and refuses the rest, and what it takes writes back the same bytes.
#include <cstring>
#include <vector>

#include "runtime/online/online_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    zuk::online::ServiceSession session;
    if (!zuk::online::DecodeSession(data, size, &session)) return 0;
    if (session.contexts.size() > zuk::online::kMaxSessionValues ||
        session.properties.size() > zuk::online::kMaxSessionValues ||
        session.members.size() > zuk::online::kMaxSessionMembers ||
        session.registrants.size() > zuk::online::kMaxSessionMembers)
        __builtin_trap();
    if (std::memchr(session.hostName, 0, sizeof(session.hostName)) == nullptr) __builtin_trap();
    std::vector<uint8_t> again = zuk::online::EncodeSession(session);
    // The name's bytes after its terminator are the one thing the writer does not keep.
    zuk::online::ServiceSession back;
    if (!zuk::online::DecodeSession(again.data(), again.size(), &back)) __builtin_trap();
    if (again.size() != size) __builtin_trap();
    std::vector<uint8_t> third = zuk::online::EncodeSession(back);
    if (third != again) __builtin_trap();
    return 0;
}
