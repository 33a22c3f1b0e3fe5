// The stage's data files: their archive file numbers, by stage and variant.
// The stage load, the selection screens and the stage cameras look them up.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::camera {

inline constexpr int32_t kStageCount = 17;
inline constexpr int32_t kStageFileStride = 7;  // file numbers per variant

// ---- game-image data named by its role (host memory) -----------------------
struct StageFileImageData {
    GuestAddress stageFileBaseTable = 0;      // 17 signed 16-bit file numbers, by stage
    GuestAddress stageVariantCountTable = 0;  // 17 signed 16-bit variant counts
};
inline StageFileImageData g_stageFileImageData;

// The stage's file number, 0 for a stage of 17 or more or an invalid variant;
// a variant of -1 takes stage and variant from the code.
int32_t GetStageFileId(int32_t code, int32_t variant);
int32_t IsStageVariantValid(int32_t code, int32_t variant);
// The stage's file number (from the low 8 bits of `code` and `variant`; a
// variant of -1 takes it from the code's higher bits) plus `offset` plus `k`.
// Also called GetStageCameraFileId (with k the camera file's kind).
int32_t StageFileIdPlus(int32_t code, int32_t variant, int32_t offset, int32_t k);

}  // namespace game::camera
