// The selector label task (its caption and value placed from the element's
// edges, the blinking markers, its end) and the fade option.
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "../flow_fixture.h"
#include "game/flow/modes/selector_label.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kCaption = 0x82401000, kValue = 0x82401100;

class SelectorLabelTest : public FlowTest {
protected:
    SelectorLabelTest() {
        StoreFloat(flow::kLabelFactorAddress, 0.5f);
        StoreFloat(flow::kLabelEndValueAddress, 1.0f);
        StoreFloat(flow::kLabelGapAddress, 4.0f);
        StoreFloat(flow::kLabelLeftMarkerOffsetAddress, 20.0f);
        StoreFloat(flow::kLabelRightMarkerOffsetAddress, 8.0f);
        StoreFloat(flow::kLabelMarkerHeightAddress, -2.0f);
        element_ = Alloc(80, 16);
        StoreFloat(element_ + flow::kLabelElementLeft, 100.0f);
        StoreFloat(element_ + flow::kLabelElementTop, 50.0f);
        StoreFloat(element_ + flow::kLabelElementWidth, 200.0f);
        StoreFloat(element_ + flow::kLabelElementHeight, 10.0f);
        watched_ = Alloc(4);
        StoreFloat(watched_, 0.25f);
        work_ = GuestPtr<flow::SelectorLabelWork>(Alloc(sizeof(flow::SelectorLabelWork)));
        work_->element = element_;
        work_->watched = watched_;
        text_.Invokes([](uint32_t id, int32_t) { return id == flow::kLabelCaptionTextId ? kCaption : kValue; });
        extent_.Invokes([](GuestAddress width, GuestAddress, GuestAddress text) {
            StoreFloat(width, text == kCaption ? 30.0f : 60.0f);
        });
        task_ = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    }
    void Run() {
        AsRunning(task_, [&] { flow::UpdateSelectorLabelTask(work_); });
    }
    std::vector<std::tuple<float, float, GuestAddress>> Prints() { return printAt_.calls(); }

    GuestAddress element_ = 0, watched_ = 0;
    GuestPtr<flow::SelectorLabelWork> work_;
    GuestPtr<framework::TaskNode> task_;
    FakeRoutine<GuestAddress(uint32_t, int32_t)> text_{&text::LookupText};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> extent_{GUEST_ADDRESS_OF(render::DebugTextExtent)};
    FakeRoutine<void(float, float, GuestAddress)> printAt_{GUEST_ADDRESS_OF(render::DebugPrintAt)};
    FakeRoutine<void(GuestAddress)> print_{GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<void(int32_t)> reset_{&render::ResetDebugText};
};

TEST_F(SelectorLabelTest, TheEndValueEndsTheTaskWithoutDrawing) {
    StoreFloat(watched_, 1.0f);
    Run();
    EXPECT_EQ(task_->command, framework::kTaskCommandEnd);
    EXPECT_EQ(work_->frames, 0u);
    EXPECT_EQ(printAt_.callCount(), 0u);
    EXPECT_EQ(print_.callCount(), 0u);
}

TEST_F(SelectorLabelTest, CaptionLeftOfTheElementValueRightOfIt) {
    Run();
    EXPECT_EQ(task_->command, 0);
    EXPECT_EQ(work_->frames, 1u);
    EXPECT_EQ(LoadFloat(element_ + flow::kLabelElementValue), 0.25f);
    const float y = 10.0f * 0.5f + 50.0f;
    ASSERT_EQ(Prints().size(), 2u);
    EXPECT_EQ(Prints()[0], std::make_tuple(100.0f - 30.0f * 0.5f - 4.0f, y, kCaption));
    EXPECT_EQ(Prints()[1], std::make_tuple(300.0f + 60.0f * 0.5f + 4.0f, y, kValue));
    ASSERT_EQ(print_.callCount(), 2u);
    EXPECT_EQ(print_.calls()[0], std::make_tuple(flow::kLabelStyleFormatAddress));
    // Each text looked up twice: once to measure it, once to draw it.
    EXPECT_EQ(text_.callCount(), 4u);
}

TEST_F(SelectorLabelTest, TheMarkersBlinkWithBitFiveOfTheCounter) {
    struct Case {
        uint32_t markers, framesBefore;
        std::vector<GuestAddress> drawn;
    };
    const float y = 55.0f;
    for (const Case& c :
         {Case{0, 31, {kCaption, kValue}}, Case{1, 31, {kCaption, ::game::image::kLabelLeftMarkerFormat, kValue}},
          Case{2, 31, {kCaption, kValue, ::game::image::kLabelRightMarkerFormat}}, Case{3, 63, {kCaption, kValue}},
          Case{3,
               95,
               {kCaption, ::game::image::kLabelLeftMarkerFormat, kValue, ::game::image::kLabelRightMarkerFormat}}}) {
        SCOPED_TRACE(::testing::Message() << c.markers << " " << c.framesBefore);
        work_->markers = c.markers;
        work_->frames = c.framesBefore;
        const size_t before = Prints().size();
        Run();
        std::vector<GuestAddress> drawn;
        for (size_t i = before; i < Prints().size(); ++i) {
            drawn.push_back(std::get<2>(Prints()[i]));
            if (std::get<2>(Prints()[i]) == ::game::image::kLabelLeftMarkerFormat) {
                EXPECT_EQ(std::get<0>(Prints()[i]), 80.0f);
                EXPECT_EQ(std::get<1>(Prints()[i]), y - 2.0f);
            }
            if (std::get<2>(Prints()[i]) == ::game::image::kLabelRightMarkerFormat) {
                EXPECT_EQ(std::get<0>(Prints()[i]), 308.0f);
            }
        }
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST_F(SelectorLabelTest, TheFadeOptionIsClampedIntoTheFadeObject) {
    const GuestAddress fade = Alloc(0x100, 16);
    Store32(framework::kScreenEffectPointerAddress, fade);
    StoreFloat(flow::kFadeOptionLimitAddress, 0.75f);
    for (auto [value, expected] : {std::pair{0.5f, 0.5f}, std::pair{-1.0f, 0.0f}, std::pair{2.0f, 0.75f}}) {
        StoreFloat(flow::kFadeOptionValueAddress, value);
        EXPECT_EQ(flow::ApplyFadeOption(), 0);
        EXPECT_EQ(LoadFloat(fade + flow::kFadeOptionField), expected) << value;
    }
    Store32(framework::kScreenEffectPointerAddress, 0);
    EXPECT_EQ(flow::ApplyFadeOption(), 0);
}

}  // namespace
