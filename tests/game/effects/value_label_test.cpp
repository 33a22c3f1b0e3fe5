// The value label task: what it asks of the debug text layer and how its two
// parameters approach their targets.
#include <gtest/gtest.h>

#include <bit>
#include <tuple>

#include "game/effects/value_label.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::effects {
namespace {

using framework::TaskNode;
using guest::testing::FakeRoutine;

float FromSlot(uint64_t bits) { return static_cast<float>(std::bit_cast<double>(bits)); }

class ValueLabelTest : public guest::testing::GuestTest {
protected:
    ValueLabelTest() {
        g_valueLabelImageData = {0x20AA0000u, PlaceString("<A>"), PlaceString("<B>"), PlaceString("%d"), 7.0f};
        node_ = GuestPtr<TaskNode>(Alloc(sizeof(TaskNode), 16));
        extent_.Invokes([this](GuestAddress width, GuestAddress height, GuestAddress, int32_t) {
            StoreFloat(width, textWidth_);
            StoreFloat(height, 1.0f);
        });
    }
    ~ValueLabelTest() override { g_valueLabelImageData = {}; }

    GuestPtr<TaskNode> node_;
    float textWidth_ = 10.0f;
    FakeRoutine<void(int32_t)> reset_{GUEST_ADDRESS_OF(render::ResetDebugText)};
    FakeRoutine<void(GuestAddress, uint64_t, uint64_t, uint64_t, uint64_t)> print_{
        GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, int32_t)> extent_{
        GUEST_ADDRESS_OF(render::DebugTextExtent)};
    FakeRoutine<void(float, float, GuestAddress, int32_t)> printAt_{GUEST_ADDRESS_OF(render::DebugPrintAt)};
};

TEST_F(ValueLabelTest, InitAndSettersWriteTheirFields) {
    InitValueLabel(node_, 42, 1.5f, 2.5f, 3.5f, 0.0f);
    GuestPtr<ValueLabel> l = ValueLabelOf(node_);
    EXPECT_EQ(node_->descriptor.Address(), 0x20AA0000u);
    EXPECT_EQ(l->value, 42);
    EXPECT_FLOAT_EQ(l->labelX, 1.5f);
    EXPECT_FLOAT_EQ(l->labelY, 2.5f);
    EXPECT_FLOAT_EQ(l->styleValue, 3.5f);
    EXPECT_FLOAT_EQ(l->paramA, 0.0f);  // untouched until a setter runs
    SetValueLabelA(node_, 0.5f, 1.0f, 0.25f);
    SetValueLabelTargetA(node_, 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(l->paramA, 0.5f);  // A moves on from where it is
    EXPECT_FLOAT_EQ(l->targetA, 2.0f);
    EXPECT_FLOAT_EQ(l->rateA, 0.5f);
    SetValueLabelB(node_, 4.0f, 5.0f, 0.125f);
    SetValueLabelTargetB(node_, 6.0f, 1.0f);
    EXPECT_FLOAT_EQ(l->paramB, 4.0f);
    EXPECT_FLOAT_EQ(l->targetB, 6.0f);
    SetValueLabelValue(node_, -3);
    EXPECT_EQ(l->value, -3);
}

TEST_F(ValueLabelTest, WithoutAWidthLimitTheNumberIsNotMeasured) {
    InitValueLabel(node_, 42, 1.5f, 2.5f, 3.5f, 0.0f);
    SetValueLabelA(node_, 0.25f, 0.25f, 0.0f);
    SetValueLabelB(node_, 0.75f, 0.75f, 0.0f);
    UpdateValueLabel(node_);
    ASSERT_EQ(reset_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(reset_.calls()[0]), 0);
    EXPECT_EQ(extent_.callCount(), 0u);
    ASSERT_EQ(print_.callCount(), 1u);
    auto [format, a, b, k, style] = print_.calls()[0];
    EXPECT_EQ(format, g_valueLabelImageData.styleFormatA);
    EXPECT_FLOAT_EQ(FromSlot(a), 0.25f);
    EXPECT_FLOAT_EQ(FromSlot(b), 0.75f);  // paramB as it is
    EXPECT_FLOAT_EQ(FromSlot(k), 7.0f);
    EXPECT_FLOAT_EQ(FromSlot(style), 3.5f);
    ASSERT_EQ(printAt_.callCount(), 1u);
    auto [x, y, numberFormat, value] = printAt_.calls()[0];
    EXPECT_FLOAT_EQ(x, 1.5f);
    EXPECT_FLOAT_EQ(y, 2.5f);
    EXPECT_EQ(numberFormat, g_valueLabelImageData.numberFormat);
    EXPECT_EQ(value, 42);
}

TEST_F(ValueLabelTest, AWideNumberIsFittedToTheLimit) {
    struct Case {
        float textWidth, fit;
    } cases[] = {{10.0f, 1.0f}, {40.0f, 0.5f}, {20.0f, 1.0f}, {0.0f, 1.0f}};
    for (const Case& c : cases) {
        textWidth_ = c.textWidth;
        InitValueLabel(node_, 123, 0.0f, 0.0f, 3.5f, 20.0f);
        SetValueLabelA(node_, 0.25f, 0.25f, 0.0f);
        SetValueLabelB(node_, 2.0f, 2.0f, 0.0f);
        const size_t before = print_.callCount();
        UpdateValueLabel(node_);
        ASSERT_EQ(print_.callCount(), before + 2) << c.textWidth;
        auto [formatA, a, k1, k2, style] = print_.calls()[before];
        EXPECT_EQ(formatA, g_valueLabelImageData.styleFormatA);
        EXPECT_FLOAT_EQ(FromSlot(a), 0.25f);
        EXPECT_FLOAT_EQ(FromSlot(k1), 7.0f);
        EXPECT_FLOAT_EQ(FromSlot(k2), 7.0f);
        EXPECT_FLOAT_EQ(FromSlot(style), 3.5f);
        auto [formatB, fitted, k, unused1, unused2] = print_.calls()[before + 1];
        EXPECT_EQ(formatB, g_valueLabelImageData.styleFormatB);
        EXPECT_FLOAT_EQ(FromSlot(fitted), c.fit * 2.0f) << c.textWidth;
        EXPECT_FLOAT_EQ(FromSlot(k), 7.0f);
        EXPECT_EQ(std::get<3>(extent_.calls().back()), 123);
    }
}

TEST_F(ValueLabelTest, ParametersApproachTheirTargets) {
    InitValueLabel(node_, 1, 0.0f, 0.0f, 0.0f, 0.0f);
    SetValueLabelA(node_, 0.0f, 1.0f, 0.25f);
    SetValueLabelB(node_, 3.0f, 5.0f, 1.0f);
    GuestPtr<ValueLabel> l = ValueLabelOf(node_);
    const float series[] = {0.25f, 0.4375f, 0.578125f};
    for (float expected : series) {
        UpdateValueLabel(node_);
        EXPECT_FLOAT_EQ(l->paramA, expected);
        EXPECT_FLOAT_EQ(l->paramB, 5.0f);  // a rate of 1 jumps there
    }
    SetValueLabelTargetA(node_, 0.0f, 0.0f);
    UpdateValueLabel(node_);
    EXPECT_FLOAT_EQ(l->paramA, 0.578125f);  // a rate of 0 stays
}

}  // namespace
}  // namespace game::effects
