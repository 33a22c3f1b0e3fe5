// The value labels and the pulsing badge text.
#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/selection/drawing/selection_labels.h"
#include "game/input/pad_state.h"
#include "game/render/draw/immediate_draw.h"
#include "../selection_fixture.h"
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
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> extent_{&render::DebugTextExtentText};
    std::vector<std::string> texts_;
    float width_ = 100.0f;
    GuestAddress format_ = 0, name_ = 0;
    GuestPtr<ValueLabel> label_;
};

TEST_F(SelectionLabelsTest, Start) {
    EXPECT_EQ(label_->value, 0u);
    EXPECT_EQ(label_->header.runMask, 8);
    EXPECT_EQ(label_->header.hookEnabled, 1);
    EXPECT_FLOAT_EQ(label_->pairA, 3.0f);
    EXPECT_FLOAT_EQ(label_->pairA2, 3.0f);
    EXPECT_FLOAT_EQ(label_->pairB, 4.0f);
    EXPECT_FLOAT_EQ(label_->pairB2, 4.0f);
}

TEST_F(SelectionLabelsTest, SetFitsAndPlacesBySide) {
    struct Case {
        int32_t side;
        float width;
        float scale, x, y;
    } cases[] = {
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
    FakeRoutine<void(int32_t)> reset(&render::ResetDebugText);
    struct Print {
        float x, y;
        GuestAddress format;
        float r, g, b, a;
    };
    std::vector<Print> prints;
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> print(&render::DebugPrintAtCounted);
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

// The label's draw: two text passes and the backing, from recorded calls.
class ValueLabelDrawTest : public SelectionLabelsTest {
protected:
    struct Pass {
        std::string text;
        double x, y;
        int64_t number;
        float r, g, b, a;
        double scale, value;
        uint64_t last;
    };
    struct Triangle {
        float x[3], y[3], alpha[3];
    };
    void SetUp() override {
        SelectionLabelsTest::SetUp();
        SelectionImageData& d = g_selectionImageData;
        d.valueColourA = 0.9f;
        d.valueColourB = 0.2f;
        d.valuePulseAngle = 0.25f;
        d.valuePulseScale = 0.5f;
        d.valueShadowAlpha = 0.75f;
        d.valueSizeAngle = 0.0f;
        d.valueSizePhase = 1.0f / 12.0f;  // sine 0.5: the size factor 1.5
        d.valueQuarterTurn = 0.25f;
        d.valueStyleFormat = Text("style");
        d.valueStyleValue = 2.5;
        d.valueNumberFormat = Text("[%s]");
        d.valueMeasureFormat = Text("(%s)");
        d.valueShadowOffset[0] = 2.0f;
        d.valueShadowOffset[1] = 3.0f;
        d.valuePrintValue = 0.125;
        d.valueBackingDepth = 0.5f;
        d.valueBackingLeftWidth = 120.0f;
        d.valueBackingRightInner = 520.0f;
        d.valueBackingTop = 300.0f;
        d.valueBackingMiddle = 340.0f;
        d.bandBottomY = 400.0f;
        d.valueBackingTint = 0.3f;
        d.valueBackingAlpha = 0.8f;
        d.screenWidth = 640.0f;
        print_.Invokes([this](GuestAddress format, GuestAddress args, uint32_t count) {
            const std::string text = reinterpret_cast<const char*>(HostPtr(format));
            if (format == g_selectionImageData.valueStyleFormat) {
                EXPECT_EQ(count, 1u);
                EXPECT_EQ(LoadDouble(args), 2.5);
                ++styles_;
                return;
            }
            ASSERT_EQ(count, 7u);
            const GuestAddress c = GuestAddress(Load64(args + 24));
            passes_.push_back({text, LoadDouble(args), LoadDouble(args + 8), int64_t(Load64(args + 16)), LoadFloat(c),
                               LoadFloat(c + 4), LoadFloat(c + 8), LoadFloat(c + 12), LoadDouble(args + 32),
                               LoadDouble(args + 40), Load64(args + 48)});
        });
        measure_.Invokes([this](GuestAddress w, GuestAddress h, GuestAddress text) {
            measured_.push_back(reinterpret_cast<const char*>(HostPtr(text)));
            StoreFloat(w, 40.0f);
            StoreFloat(h, 10.0f);
        });
        triangle_.Invokes([this](GuestPtr<framework::Float4> p1, GuestPtr<framework::Float4> p2,
                                 GuestPtr<framework::Float4> p3, GuestPtr<framework::Float4> c1,
                                 GuestPtr<framework::Float4> c2, GuestPtr<framework::Float4> c3, uint32_t mode,
                                 float depthScale) {
            EXPECT_EQ(mode, 1u);
            EXPECT_FLOAT_EQ(depthScale, 1.0f);
            EXPECT_FLOAT_EQ(p1->z, 0.5f);
            EXPECT_FLOAT_EQ(p3->w, 1.0f);
            triangles_.push_back({{p1->x, p2->x, p3->x}, {p1->y, p2->y, p3->y}, {c1->w, c2->w, c3->w}});
        });
        std::memcpy(HostPtr(name_), "5%ve", 5);
        label_->value = name_;
        label_->scale = 0.8f;
        SetPositions(label_, {10.0f, 20.0f}, {110.0f, 60.0f});
    }
    GuestAddress Text(const char* t) {
        const GuestAddress a = Alloc(uint32_t(std::strlen(t) + 1));
        std::memcpy(HostPtr(a), t, std::strlen(t) + 1);
        return a;
    }
    static void SetPositions(GuestPtr<ValueLabel> l, std::pair<float, float> from, std::pair<float, float> to) {
        const GuestAddress a = l.Address();
        StoreFloat(a + 80, from.first);
        StoreFloat(a + 84, from.second);
        StoreFloat(a + 96, to.first);
        StoreFloat(a + 100, to.second);
    }
    FakeRoutine<void(GuestAddress, GuestAddress, uint32_t)> print_{&render::DebugPrintCounted};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> measure_{&render::DebugTextExtentStyledText};
    FakeRoutine<void(GuestPtr<framework::Float4>, GuestPtr<framework::Float4>, GuestPtr<framework::Float4>,
                     GuestPtr<framework::Float4>, GuestPtr<framework::Float4>, GuestPtr<framework::Float4>, uint32_t,
                     float)>
        triangle_{&render::DrawTriangleFloatColours};
    std::vector<Pass> passes_;
    std::vector<std::string> measured_;
    std::vector<Triangle> triangles_;
    int styles_ = 0;
};

TEST_F(ValueLabelDrawTest, ZeroValueDrawsNothing) {
    label_->value = 0;
    label_->fade = 0.5f;
    label_->pulse = 1.0f;
    DrawValueLabel(label_);
    EXPECT_EQ(print_.callCount(), 0u);
    EXPECT_EQ(measure_.callCount(), 0u);
    EXPECT_EQ(triangle_.callCount(), 0u);
}

TEST_F(ValueLabelDrawTest, PositionEasesFromStartToEnd) {
    struct Case {
        float fade;
        double x, y;
    } cases[] = {
        {0.0f, 10.0, 20.0},   // the start position
        {0.5f, 60.0, 40.0},   // half way: the ease's middle
        {1.0f, 110.0, 60.0},  // the end position
        {1.5f, 110.0, 60.0},
    };
    for (const Case& c : cases) {
        passes_.clear();
        label_->fade = c.fade;
        DrawValueLabel(label_);
        ASSERT_EQ(passes_.size(), 2u);
        EXPECT_NEAR(passes_[0].x, c.x, 1e-4) << c.fade;
        EXPECT_NEAR(passes_[0].y, c.y, 1e-4) << c.fade;
        EXPECT_NEAR(passes_[1].x, c.x + 2.0, 1e-4) << c.fade;
        EXPECT_NEAR(passes_[1].y, c.y + 3.0, 1e-4) << c.fade;
    }
    EXPECT_EQ(styles_, 4);
}

TEST_F(ValueLabelDrawTest, LeftLabelPassesColoursAndBacking) {
    label_->fade = 1.0f;
    DrawValueLabel(label_);
    EXPECT_EQ(measure_.callCount(), 0u);
    ASSERT_EQ(passes_.size(), 2u);
    for (const Pass& p : passes_) {
        EXPECT_EQ(p.text, "[5%%ve]");  // the name's '%' doubled: it prints as it stands
        EXPECT_NEAR(p.scale, 0.8 * 1.5, 1e-5);
        EXPECT_EQ(p.value, 0.125);
        EXPECT_EQ(p.last, 1u);
    }
    EXPECT_EQ(passes_[0].number, 14);
    EXPECT_FLOAT_EQ(passes_[0].r, 0.9f);
    EXPECT_FLOAT_EQ(passes_[0].g, 0.9f);
    EXPECT_FLOAT_EQ(passes_[0].b, 1.0f);
    EXPECT_FLOAT_EQ(passes_[0].a, 1.0f);  // no pulse: the fade
    EXPECT_EQ(passes_[1].number, 0);
    EXPECT_FLOAT_EQ(passes_[1].r, 0.2f);
    EXPECT_FLOAT_EQ(passes_[1].b, 0.0f);
    EXPECT_FLOAT_EQ(passes_[1].a, 0.75f);
    ASSERT_EQ(triangles_.size(), 4u);
    // Rows 300, 340, 400 from x 0 to 120; alphas top 0, middle fade x 0.8, bottom 1.
    const Triangle want[] = {
        {{0, 120, 0}, {300, 300, 340}, {0, 0.8f, 0}},
        {{120, 0, 120}, {340, 340, 300}, {0.8f, 0.8f, 0}},
        {{0, 120, 0}, {340, 340, 400}, {0.8f, 0.8f, 1}},
        {{120, 0, 120}, {400, 400, 340}, {1, 1, 0.8f}},
    };
    const float wantAlpha[4][3] = {{0, 0, 0.8f}, {0.8f, 0.8f, 0}, {0.8f, 0.8f, 1}, {1, 1, 0.8f}};
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(triangles_[t].x[k], want[t].x[k]) << t << k;
            EXPECT_FLOAT_EQ(triangles_[t].y[k], want[t].y[k]) << t << k;
            EXPECT_FLOAT_EQ(triangles_[t].alpha[k], wantAlpha[t][k]) << t << k;
        }
}

TEST_F(ValueLabelDrawTest, PulseRaisesTheBrightAlpha) {
    label_->fade = 0.5f;
    label_->pulse = 1.0f;  // sine of a quarter turn x 0.5
    DrawValueLabel(label_);
    ASSERT_EQ(passes_.size(), 2u);
    EXPECT_NEAR(passes_[0].a, 1.0f, 1e-5f);
    EXPECT_NEAR(passes_[1].a, 0.375f, 1e-6f);
}

TEST_F(ValueLabelDrawTest, RightLabelEndsAtItsPositionAndBacksTheRightEdge) {
    label_->side = 1;
    label_->fade = 1.0f;
    DrawValueLabel(label_);
    ASSERT_EQ(measured_.size(), 1u);
    EXPECT_EQ(measured_[0], "(5%%ve)");
    ASSERT_EQ(passes_.size(), 2u);
    EXPECT_NEAR(passes_[0].x, 110.0 - 40.0, 1e-4);
    EXPECT_NEAR(passes_[1].x, 110.0 - 40.0 - 2.0, 1e-4);  // the shadow's x offset subtracted
    EXPECT_NEAR(passes_[1].y, 63.0, 1e-4);                // its y offset added
    ASSERT_EQ(triangles_.size(), 4u);
    EXPECT_FLOAT_EQ(triangles_[0].x[0], 640.0f);
    EXPECT_FLOAT_EQ(triangles_[0].x[1], 520.0f);
}

TEST_F(ValueLabelDrawTest, LongNameIsCutToTheLabelText) {
    const GuestAddress longName = Alloc(600);
    std::memset(HostPtr(longName), '%', 599);
    Store8(longName + 599, 0);
    label_->value = longName;
    label_->fade = 1.0f;
    DrawValueLabel(label_);
    ASSERT_EQ(passes_.size(), 2u);
    const std::string& text = passes_[0].text;
    EXPECT_EQ(text, "[" + std::string(126, '%') + "]");  // 63 whole doubled '%', never half of one
}

}  // namespace
