// The stage's data file numbers.
#include "game/camera/stage_files.h"

namespace game::camera {

int32_t GetStageFileId(int32_t code, int32_t variant) {
    int32_t stage = code;
    if (variant == -1) {
        variant = code >> 8;
        stage = code & 0xFF;
    }
    if (stage < 0 || stage >= kStageCount || IsStageVariantValid(stage, variant) == 0) return 0;
    int32_t base =
        static_cast<int16_t>(Load16(g_stageFileImageData.stageFileBaseTable + 2 * static_cast<uint32_t>(stage)));
    return base + kStageFileStride * variant;
}
GUEST_ROUTINE(GetStageFileId);

int32_t IsStageVariantValid(int32_t code, int32_t variant) {
    int32_t stage = code;
    if (variant == -1) {
        variant = code >> 8;
        stage = code & 0xFF;
    }
    int32_t count = 1;
    const uint32_t row = static_cast<uint32_t>(stage) & 0xFF;
    if (stage < kStageCount) {
        int32_t entry = static_cast<int16_t>(Load16(g_stageFileImageData.stageVariantCountTable + 2 * row));
        if (entry > 1) count = entry;
    }
    return variant < count ? 1 : 0;
}
GUEST_ROUTINE(IsStageVariantValid);

int32_t StageFileIdPlus(int32_t code, int32_t variant, int32_t offset, int32_t k) {
    return GetStageFileId(code & 0xFF, variant) + offset + k;
}
GUEST_ROUTINE(StageFileIdPlus);

}  // namespace game::camera
