// The completion record of a queued file request: the caller keeps it and
// the file-read pump fills it in as the request runs and ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

struct ReadCompletion {
    be<uint32_t> word0;     // +0x00  0 when queued
    be<uint16_t> half4;     // +0x04  0 when queued
    be<uint16_t> phase;     // +0x06  ReadPhase
    be<uint32_t> finished;  // +0x08  +1 when the request ends
    be<int32_t> size;       // +0x0C
};
static_assert(offsetof(ReadCompletion, finished) == 8);
static_assert(sizeof(ReadCompletion) == 0x10);

}  // namespace game::platform
