// The menu flow's drawing routines and the screen-object setters.
#include "game/frontend/menus/menu_drawing.h"

#include "game/framework/task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/render/draw/immediate_draw.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/progress/slot_maps.h"
#include "game/text/text_lines.h"
#include "../menu_flow/page_drawing_fixture.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

using framework::Float4;

class MenuDrawingTest : public PageDrawingTest {
protected:
    MenuDrawingTest() {
        // Distinct image floats for the panel colours.
        const std::pair<GuestAddress, float> floats[] = {
            {0x82006938, 7.0f}, {0x82000950, 0.1f}, {0x82003FB4, 0.2f}, {0x82004130, 0.3f}, {0x82009DE0, 0.4f},
            {0x82009DEC, 0.5f}, {0x82009DE8, 0.6f}, {0x82009DE4, 0.7f}, {0x82003F68, 0.8f},
        };
        for (const auto& [a, v] : floats) StoreFloat(a, v);
        object_ = Alloc(320);
    }
    std::vector<float> Colour(GuestAddress colours, int v) {
        std::vector<float> out;
        for (int c = 0; c < 4; ++c) out.push_back(LoadFloat(colours + 16 * v + 4 * c));
        return out;
    }
    GuestAddress object_ = 0;
};

TEST_F(MenuDrawingTest, PanelQuadStyles) {
    FakeRoutine<void(int32_t, GuestAddress, GuestAddress, uint32_t, float)> polygon(
        GUEST_ADDRESS_OF(render::DrawPolygonFloatColours));
    struct Case {
        int32_t style;
        std::vector<std::vector<float>> colours;
    } cases[] = {
        {0, {{0.1f, 0.1f, 0.2f, 0.4f}, {0.1f, 0.1f, 0.3f, 0.4f}, {0.1f, 0.1f, 0.2f, 0.4f}, {0.1f, 0.1f, 0.3f, 0.4f}}},
        {1, {{0.5f, 0.6f, 0.7f, 0.8f}, {0.5f, 0.6f, 0.7f, 0.8f}, {0.5f, 0.6f, 0.7f, 0.8f}, {0.5f, 0.6f, 0.7f, 0.8f}}},
        {2, {{0.5f, 0.6f, 0.7f, 0.8f}, {0.5f, 0.6f, 0.7f, 0.8f}, {0.5f, 0.6f, 0.7f, 0.0f}, {0.5f, 0.6f, 0.7f, 0.0f}}},
        {3, {{0.0f, 0.0f, 0.0f, 0.8f}, {0.0f, 0.0f, 0.0f, 0.8f}, {0.0f, 0.0f, 0.0f, 0.8f}, {0.0f, 0.0f, 0.0f, 0.8f}}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<float>> got, positions;
        polygon.Invokes([&](int32_t count, GuestAddress p, GuestAddress col, uint32_t mode, float) {
            EXPECT_EQ(count, 4);
            EXPECT_EQ(mode, 1u);
            for (int v = 0; v < 4; ++v) got.push_back(Colour(col, v)), positions.push_back(Colour(p, v));
        });
        DrawMenuPanelQuad(10.0f, 20.0f, 30.0f, 40.0f, c.style);
        EXPECT_EQ(got, c.colours) << c.style;
        EXPECT_EQ(positions, (std::vector<std::vector<float>>{{10.0f, 20.0f, 7.0f, 1.0f},
                                                              {10.0f, 60.0f, 7.0f, 1.0f},
                                                              {40.0f, 20.0f, 7.0f, 1.0f},
                                                              {40.0f, 60.0f, 7.0f, 1.0f}}));
    }
    DrawMenuPanelQuad(10.0f, 20.0f, 30.0f, 40.0f, 4);
    DrawMenuPanelQuad(10.0f, 20.0f, 30.0f, 40.0f, -1);
    EXPECT_EQ(polygon.callCount(), 4u) << "styles 4 and -1 draw nothing";
}

TEST_F(MenuDrawingTest, RectOutlineDrawsFourLines) {
    FakeRoutine<void(GuestAddress, GuestAddress, uint32_t, uint32_t)> line(GUEST_ADDRESS_OF(render::DrawLine));
    std::vector<std::vector<float>> ends;
    line.Invokes([&](GuestAddress a, GuestAddress b, uint32_t colour, uint32_t mode) {
        EXPECT_EQ(colour, 0x11223344u);
        EXPECT_EQ(mode, 1u);
        ends.push_back({LoadFloat(a), LoadFloat(a + 4), LoadFloat(b), LoadFloat(b + 4), LoadFloat(a + 8)});
    });
    DrawRectOutline(1.0f, 2.0f, 3.0f, 10.0f, 20.0f, 0x11223344u);
    EXPECT_EQ(ends, (std::vector<std::vector<float>>{
                        {1, 2, 11, 2, 3}, {1, 22, 11, 22, 3}, {1, 2, 1, 22, 3}, {11, 2, 11, 22, 3}}));
}

TEST_F(MenuDrawingTest, SettersAndFades) {
    struct Case {
        float opacity;
        uint32_t byte;
    } cases[] = {{1.7f, 255}, {-0.2f, 0}, {0.5f, 127}, {1.0f, 255}};
    for (const Case& c : cases) {
        SetScreenObjectPlacement(object_, 3.0f, 4.0f, c.opacity);
        EXPECT_EQ(LoadFloat(object_ + kScreenObjectX), 3.0f);
        EXPECT_EQ(LoadFloat(object_ + kScreenObjectY), 4.0f);
        EXPECT_EQ(Load8(object_ + kScreenObjectOpacity), c.byte) << c.opacity;
        Store8(object_ + kScreenObjectOpacity, 9);
        EXPECT_EQ(SetScreenObjectOpacity(object_, c.opacity), object_);
        EXPECT_EQ(Load8(object_ + kScreenObjectOpacity), c.byte);
    }
    SetScreenObjectPlacement(0, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(SetScreenObjectOpacity(0, 1.0f), 0u);
    StartElementFade(0, 0.0f, 1.0f, 30);

    StartElementFade(object_, 0.0f, 1.0f, 30);
    EXPECT_EQ(LoadFloat(object_ + kScreenObjectFadeValue), 0.0f);
    EXPECT_EQ(LoadFloat(object_ + kScreenObjectFadeTarget), 1.0f);
    EXPECT_FLOAT_EQ(LoadFloat(object_ + kScreenObjectFadeStep), 1.0f / 30.0f);
    EXPECT_EQ(Load32(object_ + kScreenObjectFadeActive), 1u);
    EXPECT_EQ(Load8(object_ + kScreenObjectOpacity), 0u);
    StartElementFade(object_, 1.4f, 2.0f, 4);
    EXPECT_EQ(LoadFloat(object_ + kScreenObjectFadeValue), 1.4f) << "the start is not clamped";
    EXPECT_FLOAT_EQ(LoadFloat(object_ + kScreenObjectFadeStep), -0.1f);
    // Over 0 frames the console divided by zero; the target is taken at once.
    for (int32_t frames : {0, -3}) {
        StartElementFade(object_, 0.0f, 0.0f, frames);
        EXPECT_EQ(Load32(object_ + kScreenObjectFadeActive), 0u);
        EXPECT_EQ(LoadFloat(object_ + kScreenObjectFadeStep), 0.0f);
        EXPECT_EQ(LoadFloat(object_ + kScreenObjectFadeValue), 0.0f);
        StartElementFade(object_, 0.0f, 0.6f, frames);
        EXPECT_FLOAT_EQ(LoadFloat(object_ + kScreenObjectFadeValue), 0.6f);
        EXPECT_EQ(Load8(object_ + kScreenObjectOpacity), 153u);
    }
}

TEST_F(MenuDrawingTest, ArrowMarkerDirections) {
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, uint32_t, uint32_t, uint32_t, uint32_t, float)> triangle(
        GUEST_ADDRESS_OF(render::DrawTriangle));
    FakeRoutine<void(GuestAddress, GuestAddress, uint32_t, uint32_t)> line(GUEST_ADDRESS_OF(render::DrawLine));
    StoreFloat(0x82000924, 5.0f);  // phase limit
    StoreFloat(0x8200092C, 1.0f);  // phase restart
    StoreFloat(0x82003FE0, 2.0f);  // radius
    StoreFloat(0x82009E44, 0.0f);  // corner step (also the right angle)
    StoreFloat(0x82009E4C, 0.0f);
    StoreFloat(0x82009E48, 0.0f);
    StoreFloat(0x820007C0, 0.0f);
    GuestAddress node = Alloc(416);
    framework::Scheduler()->current = GuestPtr<framework::TaskNode>(node);
    GuestPtr<ArrowMarkerWork> w(node + 80);
    w->x = 100.0f;
    w->y = 50.0f;
    w->phase = 4.5f;
    struct Case {
        int32_t direction;
        float cx, cy;
    } cases[] = {{0, 100.0f, 45.0f}, {1, 100.0f, 55.0f}, {2, 95.0f, 50.0f}, {3, 105.0f, 50.0f}};
    for (const Case& c : cases) {
        w->direction = c.direction;
        w->phase = 4.5f;
        const size_t before = triangle.callCount();
        triangle.Invokes(
            [&](GuestAddress a, GuestAddress, GuestAddress, uint32_t c1, uint32_t c2, uint32_t, uint32_t, float) {
                EXPECT_EQ(c1, 0x00FFFFFFu);
                EXPECT_EQ(c2, 0x00FFFFFFu);
                EXPECT_FLOAT_EQ(LoadFloat(a), c.cx + 2.0f) << "corner 0 at angle 0, radius 2";
                EXPECT_FLOAT_EQ(LoadFloat(a + 4), c.cy);
            });
        UpdateArrowMarkerTask();
        EXPECT_EQ(w->phase, 5.0f);
        EXPECT_EQ(triangle.callCount(), before + 1);
    }
    EXPECT_EQ(line.callCount(), 12u);
    w->direction = 5;
    UpdateArrowMarkerTask();
    EXPECT_EQ(w->phase, 1.0f) << "past the limit the phase restarts, and direction 5 still advances it";
    EXPECT_EQ(triangle.callCount(), 4u) << "direction 5 draws nothing";
}

TEST_F(MenuDrawingTest, UnlockNoticeKinds) {
    FakeRoutine getEntry(&progress::GetUnlockEntry);
    FakeRoutine entryText(&progress::LookupEntryText);
    FakeRoutine lookup(&text::LookupText);
    FakeRoutine<float(float, float, GuestAddress, GuestAddress, GuestAddress)> drawAt(
        GUEST_ADDRESS_OF(text::DrawTextLinesAt));
    FakeRoutine<void(float, float, float, float, float, uint32_t, GuestAddress)> pulse(
        GUEST_ADDRESS_OF(DrawPulsingScreenQuad));
    FakeRoutine<void(float, float, float, float, float, uint32_t, uint32_t)> rect(
        GUEST_ADDRESS_OF(render::DrawScreenRectAt));
    GuestAddress entry = Alloc(8);
    getEntry.Returns(GuestPtr<progress::UnlockEntry>(entry));
    entryText.Returns(0x1234);
    lookup.Invokes([](uint32_t id, int32_t) { return id; });
    StoreFloat(0x82009E64, 300.0f);
    StoreFloat(0x820075BC, 320.0f);
    struct Case {
        int16_t kind;
        GuestAddress format;
        uint32_t first;
    } cases[] = {{2, 0x82009E74, 0x01000027}, {4, 0x82009E74, 0x08000061}, {7, kMarkupStringFormat, 0x1234}};
    for (const Case& c : cases) {
        drawAt.Invokes([](float, float, GuestAddress, GuestAddress, GuestAddress) { return 0.0f; });
        const size_t before = drawAt.callCount();
        Store16(entry, static_cast<uint16_t>(c.kind));
        DrawUnlockNoticePanel(0.0f, 5);
        ASSERT_EQ(drawAt.callCount(), before + 4);
        EXPECT_EQ(std::get<2>(drawAt.calls()[before]), c.format);
        EXPECT_EQ(std::get<3>(drawAt.calls()[before]), c.first);
        EXPECT_EQ(std::get<3>(drawAt.calls()[before + 1]), 0x08000007u);
        EXPECT_EQ(std::get<3>(drawAt.calls()[before + 2]), 0x0800003Du);
        EXPECT_EQ(std::get<3>(drawAt.calls()[before + 3]), 0x0800003Eu);
    }
    // The selected choice blinks every four frames; the marker beside it.
    State()->pageTurn = 1;
    Store32(kFrameCounterWord, 4);
    events_.clear();
    DrawUnlockNoticePanel(0.0f, 5);
    std::vector<uint32_t> colours;
    for (const PageEvent& e : Of("colour")) colours.push_back(e.word);
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFF9919FFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF00FFu}));
    EXPECT_EQ(std::get<1>(pulse.calls().back()), 320.0f);
    EXPECT_EQ(std::get<5>(pulse.calls().back()), 2u);
    EXPECT_EQ(rect.callCount(), 4u);
}

}  // namespace
}  // namespace game::frontend::testing
