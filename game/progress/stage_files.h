// The stage's data files: their archive file numbers.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::progress {

// The stage's file number (from the low 8 bits of `code` and `variant`; a
// variant of -1 takes it from the code's higher bits) plus `offset` plus `k`.
// Also called GetStageCameraFileId (with k the camera file's kind).
int32_t StageFileIdPlus(int32_t code, int32_t variant, int32_t offset, int32_t k);

}  // namespace game::progress
