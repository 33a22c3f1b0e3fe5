#include <gtest/gtest.h>

#include <bit>

#include "game/flow/move_list/move_list_draw.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/draw/panels.h"
#include "game/render/draw/strip_recorders.h"
#include "game/render/draw/text_layout.h"
#include "../render_fixture.h"
#include "support/guest_snapshot.h"

namespace game::render::testing {
namespace {

using framework::Float4;

class ImmediateDrawTest : public RenderTest {
protected:
    ImmediateDrawTest() {
        StoreFloat(kMarkerStemAddress, 10.0f);
        StoreFloat(kMarkerHalfWidthAddress, 3.0f);
        StoreFloat(kMarkerHeadAddress, 4.0f);
        StoreFloat(kMarkerCrossAddress, 5.0f);
    }
    // The floats of a payload, from `offset` on.
    static std::vector<float> Floats(GuestAddress payload, uint32_t offset, int count) {
        std::vector<float> out;
        for (int i = 0; i < count; ++i) out.push_back(F(payload + offset + 4 * i));
        return out;
    }
    Filed Only() {
        auto filed = Committed();
        EXPECT_EQ(filed.size(), 1u);
        return filed.empty() ? Filed{-1, 0} : filed[0];
    }
};

TEST_F(ImmediateDrawTest, LineKeyIsTheNearerEndAndPointsGetAUnitW) {
    RecordLine(PlaceVec(0, 0, 5, 9), PlaceVec(1, 1, 2, 9), 0x11223344, 7);
    Filed f = Only();
    GuestAddress p = PayloadOf(f.header);
    EXPECT_EQ(KindOf(f.header), 0u);
    EXPECT_EQ(Floats(p, 0, 8), (std::vector<float>{0, 0, 5, 1, 1, 1, 2, 1}));
    EXPECT_EQ(Load32(p + 32), 0x11223344u);
    EXPECT_EQ(Load32(p + 36), 0x11223344u);
    EXPECT_EQ(Load32(p + 40), 7u);
    EXPECT_EQ(f.bucket, DistanceBucket(2.0f));
    ResetCommandList(CommandList());
    DrawLineTwoColours(PlaceVec(0, 0, 8), PlaceVec(1, 1, 4), 1, 2, 3);
    f = Only();
    EXPECT_EQ(Load32(PayloadOf(f.header) + 32), 1u);
    EXPECT_EQ(Load32(PayloadOf(f.header) + 36), 2u);
    EXPECT_EQ(f.bucket, DistanceBucket(4.0f));
}

TEST_F(ImmediateDrawTest, PointMarkerRecordsAnArrowheadThenThreeLines) {
    // The view-projection leaves the point as it is: w = 1.
    DrawWorldPointMarker(PlaceVec(100, 200, 0.3f), 0xAABBCCDD);
    auto filed = Committed();
    ASSERT_EQ(filed.size(), 4u);
    GuestAddress head = PayloadOf(filed[0].header);
    EXPECT_EQ(KindOf(filed[0].header), 3u);
    EXPECT_EQ(Load32(head), 1u);
    EXPECT_EQ(Load32(head + 4), 3u);
    // s = clamp(w x 2, 0, 1) = 1.
    const float vertices[3][3] = {{100, 190, 1}, {97, 186, 1}, {103, 186, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Floats(head, 16 + 16 * i, 3), (std::vector<float>(vertices[i], vertices[i] + 3))) << i;
        EXPECT_EQ(Load32(head + 28 + 16 * i), 0xAABBCCDDu);
    }
    EXPECT_EQ(filed[0].bucket, DistanceBucket(1.0f));
    const float lines[3][4] = {{100, 190, 100, 200}, {95, 195, 105, 205}, {105, 195, 95, 205}};
    for (int i = 0; i < 3; ++i) {
        GuestAddress line = PayloadOf(filed[i + 1].header);
        EXPECT_EQ(KindOf(filed[i + 1].header), 0u);
        EXPECT_EQ(Floats(line, 0, 4), (std::vector<float>{lines[i][0], lines[i][1], 1, 1})) << i;
        EXPECT_EQ(Floats(line, 16, 4), (std::vector<float>{lines[i][2], lines[i][3], 1, 1})) << i;
        EXPECT_EQ(Load32(line + 40), 1u);
        EXPECT_EQ(filed[i + 1].bucket, DistanceBucket(0.5f));  // 0.5 / w
    }
}

TEST_F(ImmediateDrawTest, TriangleDepthScaleCases) {
    const struct {
        float scale;
        float storedZ[3];
        int32_t bucket;
    } cases[] = {
        {1.0f, {2, 4, 6}, DistanceBucket((2.0f + 4.0f + 6.0f) * kTriangleFactor)},
        {2.0f, {1, 2, 3}, DistanceBucket((1.0f + 2.0f + 3.0f) * kTriangleFactor)},
        {-0.25f, {2, 4, 6}, static_cast<int32_t>(kMapOneScale * 0.25f)},  // an order value
        {0.0f, {2, 4, 6}, 0},
    };
    for (const auto& c : cases) {
        ResetCommandList(CommandList());
        DrawTriangle(PlaceVec(0, 0, 2), PlaceVec(1, 0, 4), PlaceVec(0, 1, 6), 1, 2, 3, 9, c.scale);
        Filed f = Only();
        GuestAddress p = PayloadOf(f.header);
        EXPECT_EQ(Load32(p), 9u);
        EXPECT_EQ(Load32(p + 4), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(F(p + 24 + 16 * i), c.storedZ[i]) << c.scale << " vertex " << i;
            EXPECT_EQ(Load32(p + 28 + 16 * i), static_cast<uint32_t>(i + 1));
        }
        EXPECT_EQ(f.bucket, c.bucket) << c.scale;
    }
}

TEST_F(ImmediateDrawTest, PolygonsStoreDividedDepthsAndKeyByTheirMean) {
    GuestPtr<Float4> v(Alloc(16 * 4));
    for (int i = 0; i < 4; ++i) v[i] = Float4{float(i), float(i * 2), 2.0f + 2.0f * i, 0.0f};
    GuestPtr<be<uint32_t>> colours(Alloc(16));
    DrawPolygonPackedColours(2, v, colours, 0, 1.0f);
    EXPECT_TRUE(Walk().empty());
    DrawPolygonPackedColours(3, v, colours, 0, 1.0f);
    EXPECT_EQ(Only().bucket, DistanceBucket(4.0f));  // (2 + 4 + 6) / 3
    ResetCommandList(CommandList());
    DrawPolygonPackedColours(4, v, colours, 5, 2.0f);
    Filed f = Only();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(F(PayloadOf(f.header) + 24 + 16 * i), 1.0f + i);
    EXPECT_EQ(f.bucket, DistanceBucket(2.5f));
    // Float colours: the divisor 1.0 keeps the depths bit for bit.
    ResetCommandList(CommandList());
    GuestPtr<Float4> fc(Alloc(16 * 3));
    fc[0] = Float4{1, 0, 0, 1};
    fc[1] = Float4{0, 1, 0, 1};
    fc[2] = Float4{0, 0, 1, 0.5f};
    v[0].z = 0.1f;
    DrawPolygonFloatColours(3, v, fc, 6, 1.0f);
    f = Only();
    GuestAddress p = PayloadOf(f.header);
    EXPECT_EQ(Load32(p + 24), std::bit_cast<uint32_t>(0.1f));
    EXPECT_EQ(Load32(p + 28), 0xFF0000FFu);
    EXPECT_EQ(Load32(p + 60), 0x0000FF7Fu);
    ResetCommandList(CommandList());
    Store32(CommandList()->bufferStart + 4, 0xDEAD);
    Suppress(true);
    DrawPolygonFloatColours(3, v, fc, 6, 1.0f);
    DrawPolygonPackedColours(3, v, colours, 0, 1.0f);
    Suppress(false);
    EXPECT_TRUE(Walk().empty());
    EXPECT_EQ(Load32(CommandList()->bufferStart + 4), 0xDEADu) << "the suppressed routines write no header";
}

TEST_F(ImmediateDrawTest, ScreenRectanglesAreKeyedByTheirDepth) {
    GuestPtr<Float4> colour = PlaceVec(1, 1, 1, 1);
    DrawScreenRectColour(10, 20, 0.5f, 30, 40, colour, 4);
    Filed f = Only();
    GuestAddress p = PayloadOf(f.header);
    EXPECT_EQ(KindOf(f.header), 2u);
    EXPECT_EQ(Floats(p, 0, 16),
              (std::vector<float>{10, 20, 0.5f, 1, 40, 20, 0.5f, 1, 40, 60, 0.5f, 1, 10, 60, 0.5f, 1}));
    EXPECT_EQ(Load32(p + 64), 0xFFFFFFFFu);
    EXPECT_EQ(Load32(p + 68), 4u);
    EXPECT_EQ(f.bucket, DistanceBucket(0.5f));
    // The corner's w divides only the key.
    ResetCommandList(CommandList());
    RecordScreenRect(PlaceVec(0, 0, 2.0f, 4.0f), 1, 1, 5, 6);
    f = Only();
    EXPECT_EQ(F(PayloadOf(f.header) + 12), 1.0f);
    EXPECT_EQ(f.bucket, DistanceBucket(0.5f));
    ResetCommandList(CommandList());
    DrawScreenRectXY(PlaceVec(1, 2, 3, 99), 4, 5, 6, 7);
    f = Only();
    EXPECT_EQ(f.bucket, DistanceBucket(3.0f));
    ResetCommandList(CommandList());
    DrawScreenRectAt(1, 2, 8, 4, 5, 6, 7);
    EXPECT_EQ(Only().bucket, DistanceBucket(8.0f));
}

TEST_F(ImmediateDrawTest, WorldLinesKeyByTheNearerEndOverTheDivisor) {
    // The view matrix moves everything 2 further away.
    SetMatrix(0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 1});
    DrawWorldLineTwoColours(PlaceVec(1, 2, 8), PlaceVec(3, 4, 2), 0xA, 0xB, 0xC, 2.0f);
    Filed f = Only();
    GuestAddress p = PayloadOf(f.header);
    EXPECT_EQ(KindOf(f.header), 1u);
    EXPECT_EQ(Floats(p, 0, 3), (std::vector<float>{1, 2, 8}));  // untransformed
    EXPECT_EQ(Load32(p + 12), 0xAu);
    EXPECT_EQ(Floats(p, 16, 3), (std::vector<float>{3, 4, 2}));
    EXPECT_EQ(Load32(p + 28), 0xBu);
    EXPECT_EQ(Load32(p + 32), 0xCu);
    EXPECT_EQ(F(p + 36), 2.0f);
    EXPECT_EQ(f.bucket, DistanceBucket(2.0f));  // depths 10 and 4, divisor 2
    ResetCommandList(CommandList());
    Store32(CommandList()->bufferStart + 4, 0xDEAD);
    Suppress(true);
    DrawWorldLine(PlaceVec(1, 2, 8), PlaceVec(3, 4, 2), 1, 2);
    DrawTriangleFloatColours(PlaceVec(0, 0, 1), PlaceVec(0, 0, 1), PlaceVec(0, 0, 1), PlaceVec(1, 1, 1),
                             PlaceVec(1, 1, 1), PlaceVec(1, 1, 1), 0, 1.0f);
    DrawWorldPointMarker(PlaceVec(0, 0, 1), 1);
    Suppress(false);
    EXPECT_EQ(Load32(CommandList()->bufferStart + 4), 0xDEADu);
    EXPECT_EQ(CommandList()->writePointer, CommandList()->bufferStart);
}

TEST_F(ImmediateDrawTest, WorldTrianglesAndSpheresAreRaisedToTheNearLimit) {
    SetMatrix(5, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});  // world matrix
    EXPECT_EQ(DrawWorldTriangle(PlaceVec(0, 0, 0.01f), PlaceVec(1, 0, 0.01f), PlaceVec(0, 1, 0.01f), 0x55, 3, 1.0f),
              0u);
    Filed f = Only();
    GuestAddress p = PayloadOf(f.header);
    EXPECT_EQ(KindOf(f.header), 15u);
    EXPECT_EQ(Load32(p), kSharedIdentityMatrixAddress);
    EXPECT_EQ(Load32(p + 4), Matrix(5).Address());
    EXPECT_EQ(Load32(p + 16), 1u);
    EXPECT_EQ(F(p + 20), 1.0f);
    EXPECT_EQ(Load32(p + 24), 3u);
    EXPECT_EQ(Load8(p + 28), 0);
    EXPECT_EQ(Load8(p + 29), 1);
    EXPECT_EQ(Load8(p + 30), 0);
    EXPECT_EQ(Floats(p, 176 + 28, 3), (std::vector<float>{1, 0, 0.01f}));
    EXPECT_EQ(Load32(p + 176 + 12), 0x55u);
    EXPECT_EQ(Load32(p + 176 + 24), 3u);
    EXPECT_EQ(f.bucket, DistanceBucket(kNear));
    EXPECT_EQ(CommandList()->writePointer, f.header + 16 + 272);

    for (float divisor : {0.0f, -3.0f}) {
        ResetCommandList(CommandList());
        GuestPtr<framework::Matrix44> m(Alloc(64));
        for (int k = 0; k < 16; ++k) m->m[k / 4][k % 4] = k % 5 == 0 ? 1.0f : 0.0f;
        m->m[3][2] = 8.0f;
        DrawWorldSphere(m, 0x77, 2, divisor);
        f = Only();
        p = PayloadOf(f.header);
        EXPECT_EQ(KindOf(f.header), 6u);
        EXPECT_EQ(F(p + 56), 8.0f);
        EXPECT_EQ(Load32(p + 64), 0x77u);
        EXPECT_EQ(Load32(p + 68), 2u);
        EXPECT_EQ(F(p + 72), 1.0f) << divisor;
        EXPECT_EQ(f.bucket, DistanceBucket(8.0f)) << divisor;
    }
}

TEST_F(ImmediateDrawTest, ProjectingAPoint) {
    // w = z: a point at depth 4 in front, one at depth 0.1 behind the limit.
    SetMatrix(6, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0});
    GuestPtr<Float4> out(Alloc(16));
    EXPECT_EQ(ProjectWorldPointToScreen(out, PlaceVec(8, 12, 4)), 0u);
    EXPECT_EQ(Floats(out.Address(), 0, 4), (std::vector<float>{2, 3, 4, 1}));
    EXPECT_EQ(ProjectWorldPointToScreen(out, PlaceVec(8, 12, 0.1f)), 1u);
    EXPECT_EQ(Floats(out.Address(), 0, 4), (std::vector<float>{8, 12, 0.1f, 0.1f}));
}

TEST_F(ImmediateDrawTest, SmallRoutines) {
    g_frameRenderImageData.styleTable[5][1] = 0x1234;
    EXPECT_EQ(GetStyleTableWord(5), 0x1234u);
    EXPECT_EQ(GetStyleTableWord(6), 0u);
    EXPECT_EQ(GetStyleTableWord(static_cast<uint32_t>(-1)), 0u);
    // A set of three entries.
    GuestAddress header = Alloc(4), table = Alloc(12), set = Alloc(8);
    Store8(header + 1, 3);
    Store32(table + 8, 0xBEEF);
    Store32(set, header);
    Store32(set + 4, table);
    GuestAddress object = Alloc(112);
    Store32(object + 100, 0xFFFF);
    AssignSetEntry(object, set, 2);
    EXPECT_EQ(Load32(object + 100), 0xBEEFu);
    AssignSetEntry(object, set, 3);
    EXPECT_EQ(Load32(object + 100), 0u);
    EXPECT_EQ(Load8(object + 108), 1);
    EXPECT_EQ(GetSetEntry(set, -1), 0u);
    Store32(set + 4, 0);
    EXPECT_EQ(GetSetEntry(set, 0), 0u);
}

// The two discarding debug-print entry points and the routine reached only by
// address: nothing recorded, nothing changed, whatever they are handed.
TEST_F(ImmediateDrawTest, TheDiscardingPrintsAndTheEmptyRoutineChangeNothing) {
    const GuestAddress format = PlaceString("%d #X%s");
    const GuestAddress text = PlaceString("text");
    const guest::testing::GuestSnapshot before(Alloc(4));
    CallGuest<void>(GUEST_ADDRESS_OF(FormatDebugTextAtDiscard), 10.0f, 20.0f, 3u, 4u, format, 7, text);
    EXPECT_EQ(before.Changes(), "");
    CallGuest<void>(GUEST_ADDRESS_OF(FormatDebugTextDiscard), 1u, format, 7, text);
    EXPECT_EQ(before.Changes(), "");
    CallGuest<void>(GUEST_ADDRESS_OF(EmptyDrawRoutine));
    EXPECT_EQ(before.Changes(), "");
    EXPECT_TRUE(Committed().empty());
}

class PanelTest : public ImmediateDrawTest {};

TEST_F(PanelTest, GradientPanelFansFourTrianglesAndRestoresTheMode) {
    GuestPtr<PanelDescription> panel(Alloc(sizeof(PanelDescription)));
    panel->x = 10;
    panel->y = 20;
    panel->z = 4;
    panel->width = 100;
    panel->height = 50;
    panel->centreColour = Float4{1, 1, 1, 1};
    SetCommandListMode(2);
    DrawGradientPanel(panel, 9, 1);
    EXPECT_EQ(GetCommandDepthMode(), 2u);
    auto filed = Committed();
    ASSERT_EQ(filed.size(), 4u);
    const float expected[4][6] = {
        {60, 45, 10, 20, 110, 20}, {60, 45, 110, 20, 110, 70}, {60, 45, 110, 70, 10, 70}, {60, 45, 10, 70, 10, 20}};
    for (int t = 0; t < 4; ++t) {
        GuestAddress p = PayloadOf(filed[t].header);
        EXPECT_EQ(KindOf(filed[t].header), 3u);
        EXPECT_EQ(Load32(p), 9u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(F(p + 16 + 16 * i), expected[t][2 * i]) << t;
            EXPECT_EQ(F(p + 20 + 16 * i), expected[t][2 * i + 1]) << t;
        }
        EXPECT_EQ(Load32(p + 28), 0xFFFFFFFFu) << "the centre takes the centre colour";
        // Mode 1 was in force while the panel drew.
        EXPECT_EQ(filed[t].bucket, DistanceBucket(3 * 4.0f * kTriangleFactor));
    }
    ResetCommandList(CommandList());
    panel->sideBorder = 2;
    panel->topBottomBorder = 3;
    g_frameRenderImageData.panelBorderLift = 1.0f;
    DrawGradientPanel(panel, 9, 1);
    filed = Committed();
    ASSERT_EQ(filed.size(), 8u);
    const float rects[4][4] = {{10, 20, 100, 3}, {10, 67, 100, 3}, {10, 20, 2, 50}, {108, 20, 2, 50}};
    for (int r = 0; r < 4; ++r) {
        GuestAddress p = PayloadOf(filed[r].header);
        EXPECT_EQ(KindOf(filed[r].header), 2u);
        EXPECT_EQ(Floats(p, 0, 3), (std::vector<float>{rects[r][0], rects[r][1], 3.0f})) << r;
        EXPECT_EQ(F(p + 32), rects[r][0] + rects[r][2]) << r;
        EXPECT_EQ(F(p + 36), rects[r][1] + rects[r][3]) << r;
    }
}

TEST_F(PanelTest, FramedPanelFillsItsRectangleAndRestoresTheMode) {
    StoreFloat(kPanelDepthLiftAddress, 0.5f);
    StoreFloat(kPanelLineInsetAddress, 2.0f);
    StoreFloat(kPanelLineSpanAddress, 3.0f);
    StoreFloat(kPanelShadeAddress, 0.5f);
    GuestPtr<FramedPanelStyle> style(Alloc(sizeof(FramedPanelStyle)));
    style->x = 100;
    style->y = 50;
    style->z = 6;
    style->w = 40;
    style->h = 20;
    style->frameColour = Float4{1, 1, 1, 1};
    DrawFramedPanel(style, 3, 1);
    EXPECT_EQ(GetCommandDepthMode(), 1u);
    auto filed = Committed();
    ASSERT_EQ(filed.size(), 13u);
    GuestAddress fill = PayloadOf(filed[12].header);
    EXPECT_EQ(KindOf(filed[12].header), 3u);
    EXPECT_EQ(Load32(fill + 4), 4u);
    // With no reductions the fill covers x - w .. x + w and y - h .. y + h.
    const float corners[4][2] = {{140, 70}, {60, 70}, {140, 30}, {60, 30}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Floats(fill, 16 + 16 * i, 3), (std::vector<float>{corners[i][0], corners[i][1], 6}));
    // The frame lies in front of the fill, the thin lines are the darker shade.
    EXPECT_EQ(F(PayloadOf(filed[0].header) + 8), 5.5f);
    EXPECT_EQ(Load32(PayloadOf(filed[0].header) + 64), 0xFFFFFFFFu);
    EXPECT_EQ(Load32(PayloadOf(filed[4].header) + 64), 0x7F7F7F7Fu);
    SetCommandListMode(0);
    DrawFramedPanel(style, 3, 2);
    EXPECT_EQ(GetCommandDepthMode(), 0u);
}

}  // namespace
}  // namespace game::render::testing
