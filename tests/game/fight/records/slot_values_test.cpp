#include <cmath>
#include <limits>

#include "fighter_fixture.h"
#include "game/fight/records/slot_values.h"
#include "game/records/fighter_record.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;

namespace {

class SlotValuesTest : public FighterTest {
protected:
    SlotValuesTest() : table(Alloc(176)) {}
    GuestPtr<SlotValueTable> Table() { return GuestPtr<SlotValueTable>(table); }
    float Value(int i) { return LoadFloat(SlotValueAddress(table, i)); }
    GuestAddress table;
};

TEST_F(SlotValuesTest, SetSlotValueKeepsMaskAndValueTogether) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int32_t slot;
        float value;
        uint64_t maskAfter;
    };
    // The epsilon is 0.001.
    const Case cases[] = {{1, 0.5f, 0x1},  {31, 0.001f, 0x40000001}, {31, 0.0009f, 0x1}, {2, nan, 0x3},
                          {1, -1.0f, 0x2}, {0, 5.0f, 0x2},           {-4, 5.0f, 0x2}};
    for (const Case& c : cases) {
        SetSlotValue(table, c.slot, c.value);
        EXPECT_EQ(Table()->mask, c.maskAfter) << c.slot << " " << c.value;
        if (c.slot >= 1) {
            if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(Value(c.slot)));
            else EXPECT_EQ(Value(c.slot), c.value);
        }
    }
}

TEST_F(SlotValuesTest, FillingWithAnAbsentValueClearsOnlyTheMask) {
    Table()->mask = ~0ull;
    FillSlotValues(table, 0.25f);
    EXPECT_EQ(Table()->mask, 0x7FFFFFFFull);  // bits above 30 cleared
    for (int i = 1; i <= 31; ++i) EXPECT_EQ(Value(i), 0.25f);
    FillSlotValues(table, 0.0f);
    EXPECT_EQ(Table()->mask, 0u);
    EXPECT_EQ(Value(5), 0.25f);
    SetSlotValue(table, 5, 1.0f);
    EXPECT_EQ(Table()->mask, 1ull << 4);
}

TEST_F(SlotValuesTest, TriplesSetThreeValuesAndTheirBits) {
    Table()->mask = 1ull << 20;
    FillSlotTriples(table, 0.5f);
    EXPECT_EQ(Table()->mask, (1ull << 20) | 0x7FFF);
    SetSlotTriple(table, 1, 0.0f);
    EXPECT_EQ(Table()->mask, (1ull << 20) | 0x7FC7);
    EXPECT_EQ(Value(4), 0.0f);
    EXPECT_EQ(Value(6), 0.0f);
    EXPECT_EQ(Value(7), 0.5f);
}

TEST_F(SlotValuesTest, EntryOrDefaultReadsTheBanksOffsetTable) {
    GuestAddress bank = Alloc(64);
    Store32(bank + 8, 0x100);
    Store32(bank + 12, 0x200);
    Table()->reference.motionBank = bank;
    Table()->reference.motion = 1;
    EXPECT_EQ(GetOffsetTableEntryOrDefault(table, 0), bank + 0x100);
    EXPECT_EQ(GetOffsetTableEntryOrDefault(table, -1), bank + 0x200);
    EXPECT_EQ(GetOffsetTableEntryOrDefault(table, 1), bank + 0x200);
}

}  // namespace
