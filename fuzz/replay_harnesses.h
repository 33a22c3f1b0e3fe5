// The harnesses of the replay program (fuzz_replay), by name; the build
// generates the list from fuzz/*_fuzz.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

struct ReplayHarness {
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
};

// Ended by {nullptr, nullptr}.
extern const ReplayHarness kReplayHarnesses[];

}  // namespace fuzz
