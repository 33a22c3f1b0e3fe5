#include "support/guest_fixture.h"
#include "support/log_capture.h"

namespace kit_test {
using namespace guest;
using guest::testing::GuestTest;
using guest::testing::LogCapture;

using TrapTest = GuestTest;

TEST_F(TrapTest, EachTrapKindLogsItsText) {
    GuestAddress text = PlaceString("hello from the guest");
    struct Case {
        uint16_t code;
        uint32_t length;
        spdlog::level::level_enum level;
        const char* line;  // nullptr: nothing is logged
    };
    const Case cases[] = {
        {0, 0, spdlog::level::warn, "tw/td trap hit (type 0)"},
        {22, 0, spdlog::level::warn, "tw/td trap hit (type 22)"},
        {20, 5, spdlog::level::debug, "(service trap) hello"},
        {26, 0, spdlog::level::debug, "(service trap) "},
        {21, 0, spdlog::level::warn, "Unknown trap type 21"},
        {25, 0, spdlog::level::warn, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture capture("cpu");
        ctx().r3 = text;
        ctx().r(4) = 0xABCD0000u | c.length;  // only the low 16 bits are the length
        GuestContext before = ctx();
        ppc_trap(ctx(), g_memoryBase, c.code);
        auto lines = capture.CategoryLines();
        if (!c.line) {
            EXPECT_TRUE(lines.empty()) << c.code;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.code;
        EXPECT_EQ(lines[0].text, c.line);
        EXPECT_EQ(lines[0].level, c.level);
        EXPECT_EQ(std::memcmp(&before, &ctx(), sizeof(GuestContext)), 0) << "the record is never changed";
    }
}

TEST_F(TrapTest, ServiceTrapsAreSilentAboveDebugLevel) {
    LogCapture capture("cpu", spdlog::level::info);
    ctx().r3 = PlaceString("quiet");
    ctx().r(4) = 5;
    ppc_trap(ctx(), g_memoryBase, 20);
    ppc_trap(ctx(), g_memoryBase, 0);
    ppc_trap(ctx(), g_memoryBase, 22);
    auto lines = capture.CategoryLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "tw/td trap hit (type 0)");
    EXPECT_EQ(lines[1].text, "tw/td trap hit (type 22)");
}

TEST_F(TrapTest, DebugTextIsBoundedToGuestMemory) {
    LogCapture capture("cpu");
    // A text near the top of the address space is cut at its end.
    Store32(0xFFFFFFFCu, 0x41424344);
    ctx().r3 = 0xFFFFFFFCu;
    ctx().r(4) = 0xFFFF;
    ppc_trap(ctx(), g_memoryBase, 20);
    // A text across 0xE0000000 follows the shifted mapping on both sides.
    Store16(0xDFFFFFFEu, 0x4546);
    Store16(0xE0000000u, 0x4748);
    ctx().r3 = 0xDFFFFFFEu;
    ctx().r(4) = 4;
    ppc_trap(ctx(), g_memoryBase, 26);
    // The inaccessible null page yields no text instead of a fault.
    ctx().r3 = 0;
    ctx().r(4) = 16;
    ppc_trap(ctx(), g_memoryBase, 20);
    auto lines = capture.CategoryLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "(service trap) ABCD");
    EXPECT_EQ(lines[1].text, "(service trap) EFGH");
    EXPECT_EQ(lines[2].text, "(service trap) ");
}

}  // namespace kit_test
