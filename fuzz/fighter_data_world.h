// A shared check for the harnesses of the fighter data conversions: the
// input's first word is the size the loader would pass, the rest is the
// record; whatever the record says, nothing outside [record, record + size)
// may change.
#pragma once

#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "guest/kit.h"

namespace fuzz {

constexpr guest::GuestAddress kDataWindow = 0x20000000;
constexpr uint32_t kDataWindowSize = 0x30000;
constexpr uint32_t kRecordOffset = 0x1000;  // guard bytes before the record

template <class Convert>
int RunBoundedConversion(const uint8_t* data, size_t size, Convert convert) {
    static GuestWorld world;
    static bool quiet = (SilenceLogCategory("io"), true);
    (void)quiet;
    if (size < 4 || size > 0x20000) return 0;
    int32_t given = static_cast<int32_t>(InputWord(data));
    uint32_t length = static_cast<uint32_t>(size - 4);
    // The size a loader passes never exceeds what it loaded; it may be smaller
    // or not positive.
    int32_t recordSize = given > static_cast<int32_t>(length) ? static_cast<int32_t>(length) : given;
    uint8_t* window = guest::HostPtr(kDataWindow);
    std::memset(window, 0xA5, kDataWindowSize);
    std::memcpy(window + kRecordOffset, data + 4, length);
    guest::GuestAddress record = kDataWindow + kRecordOffset;
    guest::GuestAddress result = convert(record, recordSize);
    if (result != 0 && result != record) __builtin_trap();
    // Outside [record, record + size) the window is as it was: the guard
    // bytes before the record, the input's bytes past the size, the guard
    // bytes after them (compared whole, not byte by byte: the harness's own
    // loops are instrumented too).
    static const std::vector<uint8_t> guard(kDataWindowSize, 0xA5);
    const uint32_t changedEnd = kRecordOffset + (recordSize > 0 ? static_cast<uint32_t>(recordSize) : 0);
    const uint32_t inputEnd = kRecordOffset + length;
    if (std::memcmp(window, guard.data(), kRecordOffset) != 0) __builtin_trap();
    if (changedEnd < inputEnd &&
        std::memcmp(window + changedEnd, data + 4 + (changedEnd - kRecordOffset), inputEnd - changedEnd) != 0)
        __builtin_trap();
    if (std::memcmp(window + inputEnd, guard.data(), kDataWindowSize - inputEnd) != 0) __builtin_trap();
    return 0;
}

}  // namespace fuzz
