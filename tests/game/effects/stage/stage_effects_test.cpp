// Stage effect tables, grid cells, the halfword table and the templates'
// rescale to the frame rate.
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/effect_globals.h"
#include "game/effects/stage/stage_effects.h"
#include "game/fight/ground/ground.h"
#include "game/fight/objects/object_control.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
#include "support/guest_fixture.h"

namespace game::effects {
namespace {

class StageEffectsTest : public guest::testing::GuestTest {
protected:
    StageEffectsTest() {
        StoreFloat(0x820007C8, 1.0f);
        StoreFloat(0x820007CC, 0.0f);
    }
    static void SelectStage(int32_t stage, int32_t variant) {
        flow::CurrentStage()->stageKind = stage;
        flow::CurrentStage()->stageVariant = variant;
    }
    static void SetSlotBytes(int32_t index, int8_t a, int8_t b, int8_t c, int8_t d) {
        const int8_t bytes[4] = {a, b, c, d};
        for (uint32_t j = 0; j < 4; ++j)
            Store8(kStageSlotBytesAddress + 4u * static_cast<uint32_t>(index) + j, static_cast<uint8_t>(bytes[j]));
    }
    static void SetStageWord(int32_t index, uint32_t table, uint32_t word) {
        Store32(kStageWordTablesAddress + kStageWordTableStride * table + 4u * static_cast<uint32_t>(index), word);
    }
};

TEST_F(StageEffectsTest, StageIndexesFollowTheirTable) {
    struct Case {
        int32_t stage, variant, index;
    };
    for (Case c : {Case{11, 5, 11}, Case{0, 3, 0}, Case{-1, 0, -1}, Case{12, 1, 13}, Case{13, 0, 14}, Case{14, 2, 18},
                   Case{15, 9, 29}, Case{16, 4, 34}, Case{17, 1, 0}, Case{100, 0, 0}}) {
        SCOPED_TRACE(c.stage);
        SelectStage(c.stage, c.variant);
        EXPECT_EQ(GetStageTableIndex(), c.index);
    }
}

TEST_F(StageEffectsTest, SlotBytesAndTheStageWords) {
    SelectStage(12, 1);  // index 13
    SetSlotBytes(13, 3, 3, 5, 6);
    for (uint32_t j = 0; j < 4; ++j) SetStageWord(13, j, 0x11223300u + j);
    for (int n = 0; n < 8; ++n) Store32(fight::kSurfaceColourTableAddress + 4 * n, 0xAAAAAAAAu);
    ApplyStageEffectWords();
    // Slot 3 holds table 1's word (written after table 0's), bytes reversed.
    EXPECT_EQ(Load32(fight::kSurfaceColourTableAddress + 12), 0x01332211u);
    EXPECT_EQ(Load32(fight::kSurfaceColourTableAddress + 20), 0x02332211u);
    EXPECT_EQ(Load32(fight::kSurfaceColourTableAddress + 24), 0x03332211u);
    EXPECT_EQ(Load32(fight::kSurfaceColourTableAddress + 16), 0xAAAAAAAAu);
    EXPECT_EQ(StageSlotDiffers(3), 0);
    EXPECT_EQ(StageSlotDiffers(4), 1);
    // A negative slot byte.
    SetSlotBytes(13, -2, 0, 0, 0);
    EXPECT_EQ(StageSlotDiffers(-2), 0);
    EXPECT_EQ(StageSlotDiffers(254), 1);
}

// An index outside the 39 entries writes nothing and differs from every
// value (the console read past the tables).
TEST_F(StageEffectsTest, AnIndexOutsideTheTablesWritesNothing) {
    for (int n = -128; n < 128; ++n) Store32(fight::kSurfaceColourTableAddress + 4 * n, 0x5A5A5A5Au);
    struct Case {
        int32_t stage, variant;
    };
    for (Case c : {Case{16, 9}, Case{16, 200}, Case{-5, 0}, Case{12, -100}}) {
        SCOPED_TRACE(c.variant);
        SelectStage(c.stage, c.variant);
        ApplyStageEffectWords();
        EXPECT_EQ(StageSlotDiffers(0), 1);
    }
    for (int n = -128; n < 128; ++n) EXPECT_EQ(Load32(fight::kSurfaceColourTableAddress + 4 * n), 0x5A5A5A5Au);
}

TEST_F(StageEffectsTest, GridCellCorners) {
    GuestPtr<framework::Matrix44> out(Alloc(64));
    BuildGridCellMatrix(4, 2, 5, out);
    const float expected[4][4] = {{0.25f, 0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}, {0.25f, 1.0f, 1, 0}, {0.5f, 1.0f, 1, 0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(out->m[i][j], expected[i][j]) << i << "," << j;
    // Cells past the grid, negative cells and empty grids write nothing.
    struct Case {
        int32_t columns, rows, cell;
    };
    for (Case c : {Case{4, 2, 8}, Case{4, 2, -1}, Case{0, 2, -1}, Case{3, 0, -4}, Case{-2, -2, 1}}) {
        SCOPED_TRACE(c.cell);
        for (int i = 0; i < 16; ++i) StoreFloat(out.Address() + 4 * i, 9.0f);
        BuildGridCellMatrix(c.columns, c.rows, c.cell, out);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(LoadFloat(out.Address() + 4 * i), 9.0f);
    }
}

TEST_F(StageEffectsTest, TheHalfwordTableIsCleared) {
    for (uint32_t i = 0; i < kEffectHalfwordCount + 1; ++i) Store16(kEffectHalfwordTableAddress + 2 * i, 0x7777);
    ClearEffectHalfwordTable();
    for (uint32_t i = 0; i < kEffectHalfwordCount; ++i) EXPECT_EQ(Load16(kEffectHalfwordTableAddress + 2 * i), 0);
    EXPECT_EQ(Load16(kEffectHalfwordTableAddress + 2 * kEffectHalfwordCount), 0x7777);
}

class TemplateTest : public StageEffectsTest {
protected:
    TemplateTest() {
        Store8(kTemplateRateByteAddress, 60);
        input::PadTime()->framesPerSecond = 60;
        GuestPtr<EffectKindTemplate> t = EffectKindTemplates();
        for (uint32_t k = 0; k < kEffectKindCount; ++k) {
            t[k].velocity = framework::Float4{1.0f, 2.0f, 3.0f, 4.0f};
            for (be<float>* f : {&t[k].float50, &t[k].float5C, &t[k].float6C, &t[k].float88, &t[k].float94,
                                 &t[k].floatAC, &t[k].floatB0})
                *f = 0.5f + static_cast<float>(k);
            t[k].frameCount = static_cast<int16_t>(k % 2 == 0 ? 8 : 7);
        }
    }
};

TEST_F(TemplateTest, SixtyToThirtyAndBack) {
    GuestPtr<EffectKindTemplate> t = EffectKindTemplates();
    input::PadTime()->framesPerSecond = 30;
    RescaleEffectTemplates();
    EXPECT_EQ(Load8(kTemplateRateByteAddress), 30);
    for (uint32_t k = 0; k < kEffectKindCount; ++k) {
        EXPECT_FLOAT_EQ(t[k].velocity.w, 8.0f);
        EXPECT_FLOAT_EQ(t[k].floatB0, 2.0f * (0.5f + static_cast<float>(k)));
        EXPECT_EQ(t[k].frameCount, k % 2 == 0 ? 4 : 3);
    }
    input::PadTime()->framesPerSecond = 60;
    RescaleEffectTemplates();
    for (uint32_t k = 0; k < kEffectKindCount; ++k) {
        EXPECT_FLOAT_EQ(t[k].velocity.x, 1.0f);
        EXPECT_FLOAT_EQ(t[k].float50, 0.5f + static_cast<float>(k));
        EXPECT_EQ(t[k].frameCount, k % 2 == 0 ? 8 : 6);
    }
}

// A rate of 0 (either side) leaves the templates and the recorded rate as
// they are (the console divided by it); an equal rate changes nothing.
TEST_F(TemplateTest, ARateOfZeroOrTheSameRateRescalesNothing) {
    struct Case {
        uint8_t recorded, current;
    };
    for (Case c : {Case{60, 60}, Case{60, 0}, Case{0, 30}}) {
        Store8(kTemplateRateByteAddress, c.recorded);
        input::PadTime()->framesPerSecond = c.current;
        RescaleEffectTemplates();
        EXPECT_EQ(Load8(kTemplateRateByteAddress), c.recorded);
        EXPECT_FLOAT_EQ(EffectKindTemplates()[3].float94, 3.5f);
        EXPECT_EQ(EffectKindTemplates()[3].frameCount, 7);
    }
}

TEST_F(TemplateTest, TheResetClearsStampsAndRefreshesTheTextureSet) {
    input::PadTime()->frameCounter = 1234;
    fight::ObjectControl()->effectTextureSet = 0xCAFE0000u;
    for (uint32_t k = 0; k < kEffectKindCount; ++k) Store32(kEffectKindCountersAddress + 4 * k, 9);
    input::PadTime()->framesPerSecond = 30;
    ResetEffectKindTemplates();
    for (uint32_t k = 0; k < kEffectKindCount; ++k) {
        EXPECT_EQ(Load32(kEffectKindCountersAddress + 4 * k), 0u);
        EXPECT_EQ(Load32(kEffectKindStampsAddress + 4 * k), 1234u);
        EXPECT_EQ(EffectKindTemplates()[k].textureSet, 0xCAFE0000u);
    }
    EXPECT_EQ(Load8(kTemplateRateByteAddress), 30);
}

}  // namespace
}  // namespace game::effects
