// The value labels and the pulsing badge text.
#include <cstring>

#include "game/framework/debugtext/debug_text.h"
#include "game/input/pad_state.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

class SelectionLabelsTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        SelectionImageData& d = g_selectionImageData;
        format_ = Alloc(8);
        std::memcpy(HostPtr(format_), "<%s>", 5);
        d.labelFormat = format_;
        d.labelPairA = 3.0f;
        d.labelPairB = 4.0f;
        d.labelMaxWidth = 200.0f;
        d.labelBaseScale = 0.8f;
        d.labelRightGap = 6.0f;
        d.labelLeftY = -5.0f;
        d.labelRightY = 7.0f;
        d.labelFadeRate = 0.25f;
        d.labelPulseRate = 0.3f;
        input::PadTime()->frameStep = 1.0f;
        extent_.Invokes([this](GuestAddress w, GuestAddress h, GuestAddress text) {
            texts_.push_back(reinterpret_cast<const char*>(HostPtr(text)));
            StoreFloat(w, width_);
            StoreFloat(h, 12.0f);
        });
        label_ = GuestPtr<ValueLabel>(Alloc(0x1A0));
        StartValueLabel(label_);
        name_ = Alloc(16);
        std::memcpy(HostPtr(name_), "Ayla", 5);
    }
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> extent_{&framework::DebugTextExtentText};
    std::vector<std::string> texts_;
    float width_ = 100.0f;
    GuestAddress format_ = 0, name_ = 0;
    GuestPtr<ValueLabel> label_;
};

TEST_F(SelectionLabelsTest, Start) {
    EXPECT_EQ(label_->value, 0u);
    EXPECT_EQ(label_->runMask, 8);
    EXPECT_EQ(label_->drawEnabled, 1);
    EXPECT_FLOAT_EQ(label_->pairA, 3.0f);
    EXPECT_FLOAT_EQ(label_->pairA2, 3.0f);
    EXPECT_FLOAT_EQ(label_->pairB, 4.0f);
    EXPECT_FLOAT_EQ(label_->pairB2, 4.0f);
}

TEST_F(SelectionLabelsTest, SetFitsAndPlacesBySide) {
    struct Case { int32_t side; float width; float scale, x, y; } cases[] = {
        {0, 100.0f, 0.8f, -100.0f, -5.0f},
        {1, 100.0f, 0.8f, 106.0f, 7.0f},
        {0, 400.0f, 0.4f, -200.0f, -5.0f},  // twice as wide: half the base scale
        {2, 400.0f, 0.4f, 206.0f, 7.0f},
    };
    for (const Case& c : cases) {
        label_->side = c.side;
        width_ = c.width;
        label_->pulse = 1.0f;
        SetValueLabel(label_, name_);
        EXPECT_EQ(label_->value, name_);
        EXPECT_FLOAT_EQ(label_->width, c.width);
        EXPECT_FLOAT_EQ(label_->height, 12.0f);
        EXPECT_FLOAT_EQ(label_->scale, c.scale);
        EXPECT_FLOAT_EQ(label_->offsetX, c.x);
        EXPECT_FLOAT_EQ(label_->offsetY, c.y);
        EXPECT_FLOAT_EQ(label_->pulse, 0.0f);
    }
    EXPECT_EQ(texts_.back(), "<Ayla>");
}

TEST_F(SelectionLabelsTest, ZeroClearsTheValueAndKeepsThePlacement) {
    SetValueLabel(label_, name_);
    label_->fade = 0.5f;
    SetValueLabel(label_, 0);
    EXPECT_EQ(label_->value, 0u);
    EXPECT_FLOAT_EQ(label_->fade, 0.0f);
    EXPECT_FLOAT_EQ(label_->offsetX, -100.0f);
    EXPECT_FLOAT_EQ(label_->width, 100.0f);
    EXPECT_EQ(extent_.callCount(), 1u);
    UpdateValueLabel(label_);  // no value: nothing moves
    EXPECT_FLOAT_EQ(label_->fade, 0.0f);
}

TEST_F(SelectionLabelsTest, FadeRestartsAndSteps) {
    SetValueLabel(label_, name_);
    label_->pulse = 0.5f;
    const float fades[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    const float pulses[] = {0.2f, -0.1f, 0.0f, 0.0f, 0.0f};
    for (int f = 0; f < 5; ++f) {
        UpdateValueLabel(label_);
        EXPECT_FLOAT_EQ(label_->fade, fades[f]);
        EXPECT_NEAR(float(label_->pulse), pulses[f], 1e-6f);
    }
    SetValueLabel(label_, name_);  // the same value: the fade restarts
    EXPECT_FLOAT_EQ(label_->fade, 0.0f);
}

TEST_F(SelectionLabelsTest, PulsingTextRepeatsEvery60Frames) {
    SelectionImageData& d = g_selectionImageData;
    d.pulsePhaseRate = 1.0f / 60.0f;
    d.pulseRed = 0.9f;
    d.pulseAlphaScale = 0.5f;
    d.pulseAlphaOffset = 0.0f;
    for (int k = 0; k < 4; ++k) {
        d.pulseFormats[k] = 0x8200C000u + uint32_t(k) * 8;
        d.pulseOffsets[k][0] = float(k);
        d.pulseOffsets[k][1] = -float(k);
    }
    FakeRoutine<void(int32_t)> reset(&framework::ResetDebugText);
    struct Print { float x, y; GuestAddress format; float r, g, b, a; };
    std::vector<Print> prints;
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> print(&framework::DebugPrintAtCounted);
    print.Invokes([&](float x, float y, GuestAddress format, GuestAddress args, uint32_t count) {
        EXPECT_EQ(count, 1u);
        GuestAddress c = GuestAddress(Load64(args));
        prints.push_back({x, y, format, LoadFloat(c), LoadFloat(c + 4), LoadFloat(c + 8), LoadFloat(c + 12)});
    });
    GuestAddress pos = Alloc(8);
    StoreFloat(pos, 100.0f);
    StoreFloat(pos + 4, 50.0f);
    auto drawAt = [&](uint32_t frame, int32_t flag) {
        input::PadTime()->frameCounter = frame;
        prints.clear();
        DrawPulsingText(pos, 0.5f, 10.0f, flag);
        return prints;
    };
    auto a = drawAt(15, 0);
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(std::get<0>(reset.calls().back()), 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(a[k].x, 100.0f + float(k));
        EXPECT_FLOAT_EQ(a[k].y, 40.0f - float(k));
        EXPECT_EQ(a[k].format, d.pulseFormats[k]);
    }
    EXPECT_FLOAT_EQ(a[0].r, 0.9f);
    EXPECT_FLOAT_EQ(a[0].g, 1.0f);
    EXPECT_FLOAT_EQ(a[0].b, 0.5f);
    EXPECT_NEAR(a[0].a, 0.5f, 1e-5f);  // sine of a quarter turn: 0.5 x (1 + 1) x 0.5
    auto b = drawAt(75, 0);
    EXPECT_FLOAT_EQ(b[0].a, a[0].a);
    auto c = drawAt(45, 1);
    EXPECT_FLOAT_EQ(c[0].g, 0.5f);
    EXPECT_FLOAT_EQ(c[0].b, 1.0f);
    EXPECT_NEAR(c[0].a, 0.0f, 1e-5f);
}

}  // namespace
