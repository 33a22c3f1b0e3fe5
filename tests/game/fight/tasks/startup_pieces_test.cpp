#include <cmath>

#include "game/fight/objects/object_control.h"
#include "game/fight/records/cycle_counters.h"
#include "game/fight/skeleton/spline_basis.h"
#include "support/guest_fixture.h"

using guest::testing::GuestTest;
using namespace guest;
using namespace game::fight;

namespace {

class StartupPiecesTest : public GuestTest {};

TEST_F(StartupPiecesTest, SplineBasisTablesCoverOneToSixteenSubdivisions) {
    BuildSplineBasisTables();
    GuestAddress first = Load32(kSplineBasisPointers);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(first % 16, 0u);
    for (uint32_t k = 1; k < 16; ++k)
        EXPECT_EQ(Load32(kSplineBasisPointers + 4 * k), Load32(kSplineBasisPointers + 4 * (k - 1)) + (k + 1) * 16);
    // 152 rows in all; every row sums to 1.
    EXPECT_EQ(Load32(kSplineBasisPointers + 60) + 17 * 16 - first, kSplineBasisBlockSize);
    for (uint32_t row = 0; row < kSplineBasisBlockSize / 16; ++row) {
        float sum = 0;
        for (uint32_t w = 0; w < 4; ++w) sum += LoadFloat(first + row * 16 + 4 * w);
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << "row " << row;
    }
    // Table 0: t = 0 and t = 1.
    const float start[4] = {1.0f / 6, 2.0f / 3, 1.0f / 6, 0.0f};
    const float end[4] = {0.0f, 1.0f / 6, 2.0f / 3, 1.0f / 6};
    for (uint32_t w = 0; w < 4; ++w) {
        EXPECT_NEAR(LoadFloat(first + 4 * w), start[w], 1e-6f);
        EXPECT_NEAR(LoadFloat(first + 16 + 4 * w), end[w], 1e-6f);
    }
    EXPECT_EQ(FillSplineBasisTable(Alloc(16), -2), 0);
}

TEST_F(StartupPiecesTest, CycleCounterResetsClearTheirOwn33Bytes) {
    for (uint32_t i = 0; i < 0x60; ++i) Store8(::game::fight::kObjectControlBlockAddress - 8 + i, 0xCD);
    CallGuest<void>(0x8218DEF8);  // array A
    for (uint32_t i = 0; i < kCycleCounterCount; ++i) EXPECT_EQ(Load8(kCycleCountersA + i), 0u);
    EXPECT_EQ(Load8(kCycleCountersA + kCycleCounterCount), 0xCDu);
    EXPECT_EQ(Load8(::game::fight::kObjectControlBlockAddress), 0xCDu);
    ResetCycleCountersB();
    for (uint32_t i = 0; i < kCycleCounterCount; ++i)
        EXPECT_EQ(Load8(::game::fight::kObjectControlBlockAddress + i), 0u);
    EXPECT_EQ(Load8(::game::fight::kObjectControlBlockAddress - 1), 0xCDu);
}

}  // namespace
