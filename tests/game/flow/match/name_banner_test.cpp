// The fighter name banner: the name's lines joined into the banner's buffer
// (at most four, cut to fit), its side's placement and the gradient box.
#include <cstring>
#include <string>
#include <vector>

#include "game/flow/match/fighter_pair.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/menus/screens.h"
#include "game/records/fighter_record.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/render_fixture.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"

using namespace game;
using guest::testing::FakeRoutine;

namespace {

class NameBannerTest : public render::testing::RenderTest {
protected:
    // Joins through the real SplitTextLines.
    std::string Join(const std::string& name) {
        GuestAddress text = PlaceString(name);
        GuestAddress block = Alloc(flow::kBannerBufferSize + 64);
        std::memset(HostPtr(block), 0xA5, flow::kBannerBufferSize + 64);
        GuestAddress buffer = block + 16;
        GuestAddress lines = Alloc(16 + 16);
        std::memset(HostPtr(lines + 16), 0xA5, 16);
        flow::JoinBannerLines(text, buffer, lines);
        for (uint32_t i = 0; i < 16; ++i) {
            EXPECT_EQ(Load8(block + i), 0xA5) << "before the buffer";
            EXPECT_EQ(Load8(lines + 16 + i), 0xA5) << "after the four line pointers";
        }
        for (uint32_t i = flow::kBannerBufferSize; i < flow::kBannerBufferSize + 48; ++i)
            EXPECT_EQ(Load8(buffer + i), 0xA5) << "after the buffer, byte " << i;
        return std::string(reinterpret_cast<const char*>(HostPtr(buffer)));
    }
};

TEST_F(NameBannerTest, LinesAreJoinedAtMostFourAndCutToTheBuffer) {
    struct Case {
        std::string name;
        std::string joined;
    } cases[] = {
        {"Single", "Single"},
        {"Two\nLines", "TwoLines"},
        {"a\nb\nc\nd", "abcd"},
        {"a\nb\nc\nd\ne", "abcd"},                       // five lines: the first four
        {std::string(300, 'x'), std::string(287, 'x')},  // cut at 287 bytes
        {std::string(60, 'a') + "\n" + std::string(60, 'b') + "\n" + std::string(60, 'c') + "\n" +
             std::string(60, 'd') + "\n" + std::string(60, 'e'),
         std::string(60, 'a') + std::string(60, 'b') + std::string(60, 'c') + std::string(60, 'd')},
        {std::string(100, 'a') + "\n" + std::string(100, 'b') + "\n" + std::string(100, 'c'),
         std::string(100, 'a') + std::string(100, 'b') + std::string(87, 'c')},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Join(c.name), c.joined) << c.name.size();
}

TEST_F(NameBannerTest, DrawsAtItsSidesEdgeOverAGradientBox) {
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> extent(GUEST_ADDRESS_OF(render::DebugTextExtent));
    FakeRoutine<void(GuestAddress, uint64_t, uint64_t, int32_t, GuestAddress)> print(
        GUEST_ADDRESS_OF(render::DebugPrint));
    // No variant table is bound: the name is the image's fallback text.
    const std::string name = "Long\nName";
    std::memcpy(HostPtr(0x82009EF8), name.c_str(), name.size() + 1);
    extent.Invokes([](GuestAddress width, GuestAddress, GuestAddress) { StoreFloat(width, 40.0f); });
    // Sentinel image constants.
    StoreFloat(0x82007B98, 600.0f);  // y
    StoreFloat(0x820068A8, 1200.0f);
    StoreFloat(0x8200E38C, 1180.0f);
    StoreFloat(0x82003EA4, 1280.0f);
    StoreFloat(0x8200729C, 0.5f);
    StoreFloat(0x82006E84, 24.0f);
    StoreFloat(0x82004130, 0.75f);
    GuestAddress fighter = fight::kFighterRecord1Address;
    Store8(fighter, 1);
    Store16(fighter + 0x5A, 3);
    Store16(fighter + 0x64, 1);
    Store16(fighter + 0x8C, 2);

    flow::DrawFighterNameBanner(fighter);

    ASSERT_EQ(print.callCount(), 2u);
    auto [format, x, y, minusOne, buffer] = print.calls()[1];
    EXPECT_STREQ(reinterpret_cast<const char*>(HostPtr(buffer)), "LongName");
    EXPECT_EQ(format, 0x82006920u);
    double textX, textY;
    std::memcpy(&textX, &x, 8);
    std::memcpy(&textY, &y, 8);
    EXPECT_EQ(textX, 1160.0);
    EXPECT_EQ(textY, 600.0);
    EXPECT_EQ(minusOne, -1);
    // The box: one polygon of four vertices, recorded by the draw-command list.
    std::vector<render::testing::Filed> filed = Walk();
    ASSERT_EQ(filed.size(), 1u);
    GuestAddress payload = PayloadOf(filed[0].header);
    const float corners[4][2] = {{1280, 600}, {1280, 624}, {1140, 600}, {1140, 624}};
    for (uint32_t v = 0; v < 4; ++v) {
        GuestAddress vertex = payload + 16 + 16 * v;  // x, y, z and the packed colour
        EXPECT_EQ(F(vertex), corners[v][0]) << v;
        EXPECT_EQ(F(vertex + 4), corners[v][1]) << v;
        EXPECT_EQ(F(vertex + 8), 0.5f) << v;
        uint32_t colour = Load32(vertex + 12);
        EXPECT_EQ(colour & 0xFFFFFF00u, 0u) << v;     // black
        EXPECT_EQ((colour & 0xFF) != 0, v < 2) << v;  // opaque at the edge, clear inside
    }
}

}  // namespace
