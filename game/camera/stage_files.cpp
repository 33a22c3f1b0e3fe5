// The stage's data file numbers.
#include "game/camera/stage_files.h"

#include <atomic>

#include "zuk/log.h"

namespace game::camera {

namespace {

// Logs, once per run of the program, that a stage table of the game image was
// not there. The flag only governs the log line.
void LogNoStageTable(const char* which) {
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        ZUK_LOG_WARN("io",
                     "The stage file tables: no {} table in the game image; every stage has one variant and no "
                     "file",
                     which);
}

}  // namespace

int32_t GetStageFileId(int32_t code, int32_t variant) {
    int32_t stage = code;
    if (variant == -1) {
        variant = code >> 8;
        stage = code & 0xFF;
    }
    if (stage < 0 || stage >= kStageCount || IsStageVariantValid(stage, variant) == 0) return 0;
    // Departure: without the image's table of file numbers there is no file (the
    // console read the table through address 0).
    if (g_stageFileImageData.stageFileBaseTable == 0) {
        LogNoStageTable("file number");
        return 0;
    }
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
    // Departure: a stage below 0 has no row of the 17 (the console read the row of
    // its low byte, past the table), and without the image's table every stage
    // has one variant (the console read the table through address 0).
    const GuestAddress table = g_stageFileImageData.stageVariantCountTable;
    if (stage >= 0 && stage < kStageCount && table == 0) LogNoStageTable("variant count");
    if (stage >= 0 && stage < kStageCount && table != 0) {
        int32_t entry = static_cast<int16_t>(Load16(table + 2 * row));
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
