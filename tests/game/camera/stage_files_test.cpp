// The stage's data file numbers: by stage and variant, and the stage
// cameras' lookup with its offsets.
#include <gtest/gtest.h>

#include "game/camera/stage_files.h"
#include "support/guest_fixture.h"

namespace game::camera {
namespace {

class StageFilesTest : public guest::testing::GuestTest {
protected:
    StageFilesTest() {
        // Stage s has file base 100 + 10 s; stage 2 three variants, stage 4 a count of 0, stage 5 of 1.
        StageFileImageData& k = g_stageFileImageData;
        k.stageFileBaseTable = Alloc(2 * kStageCount, 4);
        k.stageVariantCountTable = Alloc(2 * kStageCount, 4);
        for (int32_t s = 0; s < kStageCount; ++s) {
            Store16(k.stageFileBaseTable + 2 * s, static_cast<uint16_t>(100 + 10 * s));
            Store16(k.stageVariantCountTable + 2 * s, s == 2 ? 3 : s == 5 ? 1 : 0);
        }
    }
    ~StageFilesTest() override { g_stageFileImageData = {}; }
};

TEST_F(StageFilesTest, FileNumbersAndVariants) {
    // Stage s has base 100 + 10 s; counts: stage 2 has 3 variants, stage 4 a count of 0, stage 5 of 1.
    struct Case {
        int32_t code, variant, file, valid;
    };
    const Case cases[] = {
        {0, 0, 100, 1},      {2, 2, 120 + 14, 1}, {2, 3, 0, 0},      {4, 0, 140, 1},
        {4, 1, 0, 0},        {5, 0, 150, 1},      {5, 1, 0, 0},      {17, 0, 0, 1},
        {0x202, -1, 134, 1}, {0x302, -1, 0, 0},   {0x211, -1, 0, 0}, {0x11, -1, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetStageFileId(c.code, c.variant), c.file) << c.code << "/" << c.variant;
        EXPECT_EQ(IsStageVariantValid(c.code, c.variant), c.valid) << c.code << "/" << c.variant;
    }
    EXPECT_EQ(StageFileIdPlus(0x302, 2, 10, 1), 120 + 14 + 11);  // the code's low 8 bits, the variant argument
    EXPECT_EQ(StageFileIdPlus(17, 0, 10, 3), 13);
}

TEST_F(StageFilesTest, AStageBelowZeroHasOneVariantAndNoFile) {
    // Its low byte's row lies past the 17: a count there is not read.
    Store16(g_stageFileImageData.stageVariantCountTable + 2 * 0xFE, 9);
    for (int32_t variant : {0, 1, 5}) EXPECT_EQ(IsStageVariantValid(-2, variant), variant == 0 ? 1 : 0) << variant;
    EXPECT_EQ(GetStageFileId(-2, 0), 0);
}

TEST_F(StageFilesTest, WithoutTheImagesTablesEveryStageHasOneVariantAndNoFile) {
    struct Case {
        const char* what;
        bool baseTable, countTable;
        int32_t code, variant, file, valid;
    } cases[] = {
        {"no count table: variant 0", true, false, 2, 0, 120, 1},
        {"no count table: variant 1", true, false, 2, 1, 0, 0},
        {"no file table", false, true, 2, 2, 0, 1},
        {"neither", false, false, 0x202, -1, 0, 0},
    };
    const StageFileImageData kept = g_stageFileImageData;
    for (const Case& c : cases) {
        g_stageFileImageData.stageFileBaseTable = c.baseTable ? kept.stageFileBaseTable : 0;
        g_stageFileImageData.stageVariantCountTable = c.countTable ? kept.stageVariantCountTable : 0;
        EXPECT_EQ(GetStageFileId(c.code, c.variant), c.file) << c.what;
        EXPECT_EQ(IsStageVariantValid(c.code, c.variant), c.valid) << c.what;
    }
}

}  // namespace
}  // namespace game::camera
