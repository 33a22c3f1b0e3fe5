// Routines that are not written yet: a caller reaches a pending neighbour
// through the function table (where a test's fake answers), and reaches the
// written neighbour once it exists, with the same text.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/neighbours.h"
#include "runtime/function_table.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"

namespace kit_test {
namespace {
using namespace guest;
using guest::testing::FakeRoutine;
using guest::testing::GuestTest;
using guest::testing::LogCapture;

class PendingTest : public GuestTest {
protected:
    GuestPtr<SlotPair> Pair(int32_t first, int32_t second) {
        GuestPtr<SlotPair> pair(Alloc(sizeof(SlotPair)));
        pair->slots[0] = first;
        pair->slots[1] = second;
        return pair;
    }
};

TEST_F(PendingTest, ACallerReachesAPendingNeighbourThroughAFake) {
    GuestPtr<SlotPair> pair = Pair(4, 5);
    FakeRoutine fake(&pending_area::ReadSlot);
    fake.ReturnsInOrder({40, 2});

    EXPECT_EQ(pending_area::SumOfSlots(pair), 42);

    ASSERT_EQ(fake.callCount(), 2u);
    EXPECT_EQ(fake.calls()[0], std::make_tuple(pair, 0));
    EXPECT_EQ(fake.calls()[1], std::make_tuple(pair, 1));
}

TEST_F(PendingTest, TheSameCallerReachesTheWrittenNeighbour) {
    GuestPtr<SlotPair> pair = Pair(4, 5);
    EXPECT_EQ(written_area::SumOfSlots(pair), 9);
}

TEST_F(PendingTest, APendingRoutineHasItsAddressButNoTableEntry) {
    GuestAddress placeholder = GUEST_ADDRESS_OF(pending_area::ReadSlot);
    EXPECT_GE(placeholder, kPlaceholderBase);
    EXPECT_LT(placeholder, kPlaceholderEnd);
    EXPECT_NE(placeholder, GUEST_ADDRESS_OF(written_area::ReadSlot));
    EXPECT_EQ(GUEST_ADDRESS_OF(pending_area::OpenSlotFile), 0x82100400u);
    EXPECT_NE(GUEST_ADDRESS_OF(pending_area::ResetSlots), 0u);
    // A pending body in the table would call itself for ever.
    for (GuestAddress address : {placeholder, 0x82100400u, GUEST_ADDRESS_OF(pending_area::ResetSlots)})
        EXPECT_EQ(zuk::runtime::ResolveIndirectFunction(address), &zuk::runtime::UnresolvedRoutine)
            << std::hex << address;
    EXPECT_NE(zuk::runtime::ResolveIndirectFunction(GUEST_ADDRESS_OF(written_area::ReadSlot)),
              &zuk::runtime::UnresolvedRoutine);
}

// A routine not built yet is named once, at debug level, and counted; the calls answer 0.
TEST_F(PendingTest, AnUnfakedPendingCallIsLoggedOnceAtDebugLevelAndCounted) {
    LogCapture log("cpu");
    for (int i = 0; i < 3; ++i) {
        ctx().r3 = 77;
        ctx().f[1] = 7.0;
        EXPECT_EQ(pending_area::OpenSlotFile(1, 0.5f), 0u);
        EXPECT_EQ(ctx().f[1], 0.0);
    }
    EXPECT_EQ(pending_area::ReadSlot(Pair(1, 2), 0), 0);
    EXPECT_EQ(pending_area::ReadSlot(Pair(1, 2), 1), 0);
    pending_area::ResetSlots();

    const auto named = [](const char* name, GuestAddress address) {
        return fmt::format("Call to a routine not built yet: {} ({:08X})", name, address);
    };
    const GuestAddress read = GUEST_ADDRESS_OF(pending_area::ReadSlot);
    const GuestAddress reset = GUEST_ADDRESS_OF(pending_area::ResetSlots);
    std::vector<std::string> texts;
    for (const auto& line : log.CategoryLines()) {
        EXPECT_EQ(line.level, spdlog::level::debug) << line.text;
        texts.push_back(line.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{named("kit_test::pending_area::OpenSlotFile", 0x82100400),
                                               named("kit_test::pending_area::ReadSlot", read),
                                               named("kit_test::pending_area::ResetSlots", reset)}));

    // Counted once each, in address order (the code address comes before the placeholders).
    const auto reached = zuk::runtime::PendingRoutinesReached();
    ASSERT_EQ(reached.size(), 3u);
    EXPECT_EQ(reached[0].address, 0x82100400u);
    EXPECT_STREQ(reached[0].name, "kit_test::pending_area::OpenSlotFile");
    std::vector<std::pair<GuestAddress, std::string>> placeholders;
    for (size_t i = 1; i < reached.size(); ++i) placeholders.emplace_back(reached[i].address, reached[i].name);
    auto want = std::vector<std::pair<GuestAddress, std::string>>{{read, "kit_test::pending_area::ReadSlot"},
                                                                  {reset, "kit_test::pending_area::ResetSlots"}};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(placeholders, want);
}

// An address neither written nor pending is still a fault: an error, once, and not counted
// among the routines not built yet.
TEST_F(PendingTest, ACallToAnAddressNobodyDeclaredStaysAnError) {
    LogCapture log("cpu");
    for (GuestAddress address : {0x82100800u, 0x9ABCDEF0u, 0x82100800u, 0u, 0u}) {
        ctx().r3 = 5;
        CallIndirect(ctx(), g_memoryBase, address);
        EXPECT_EQ(ctx().r3, 0u);
    }
    std::vector<std::pair<spdlog::level::level_enum, std::string>> lines;
    for (const auto& line : log.CategoryLines()) lines.emplace_back(line.level, line.text);
    EXPECT_EQ(lines, (std::vector<std::pair<spdlog::level::level_enum, std::string>>{
                         {spdlog::level::err, "Call to unregistered guest address 82100800"},
                         {spdlog::level::err, "Call to unregistered guest address 9ABCDEF0"},
                         {spdlog::level::err, "Call to unregistered guest address 00000000"}}));
    EXPECT_TRUE(zuk::runtime::PendingRoutinesReached().empty());
}

// The end of a run: one line at info level with the count, then each routine at debug level.
TEST_F(PendingTest, TheRunEndsWithOneLineCountingTheRoutinesNotBuiltYet) {
    {
        LogCapture log("cpu", spdlog::level::info);
        EXPECT_EQ(zuk::runtime::ReportPendingRoutinesReached(), 0u);
        ASSERT_EQ(log.CategoryLines().size(), 1u);
        EXPECT_EQ(log.CategoryLines()[0].text, "Routines not built yet reached: 0");
    }
    pending_area::ResetSlots();
    EXPECT_EQ(pending_area::OpenSlotFile(1, 0.5f), 0u);
    pending_area::ResetSlots();
    CallIndirect(ctx(), g_memoryBase, 0x82100800u);  // an error, not counted
    for (const auto level : {spdlog::level::info, spdlog::level::debug}) {
        SCOPED_TRACE(level);
        LogCapture log("cpu", level);
        EXPECT_EQ(zuk::runtime::ReportPendingRoutinesReached(), 2u);
        std::vector<std::pair<spdlog::level::level_enum, std::string>> lines;
        for (const auto& line : log.CategoryLines()) lines.emplace_back(line.level, line.text);
        std::vector<std::pair<spdlog::level::level_enum, std::string>> want{
            {spdlog::level::info, "Routines not built yet reached: 2 (each named in the log at debug level)"}};
        if (level == spdlog::level::debug) {
            want.emplace_back(spdlog::level::debug, "Not built yet: kit_test::pending_area::OpenSlotFile (82100400)");
            want.emplace_back(spdlog::level::debug,
                              fmt::format("Not built yet: kit_test::pending_area::ResetSlots ({:08X})",
                                          GUEST_ADDRESS_OF(pending_area::ResetSlots)));
        }
        EXPECT_EQ(lines, want);
    }
    // A table installed again starts a new count.
    zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
    EXPECT_TRUE(zuk::runtime::PendingRoutinesReached().empty());
}

TEST_F(PendingTest, ArgumentsOfEveryKindReachTheFakeAndTheResultComesBack) {
    FakeRoutine open(&pending_area::OpenSlotFile);
    open.Returns(0x1234);
    EXPECT_EQ(pending_area::OpenSlotFile(7, 0.25f), 0x1234u);
    EXPECT_EQ(pending_area::OpenSlotFile(8, -1.5f), 0x1234u);
    EXPECT_EQ(open.calls(), (std::vector<std::tuple<uint32_t, float>>{{7, 0.25f}, {8, -1.5f}}));

    FakeRoutine reset(&pending_area::ResetSlots);
    pending_area::ResetSlots();
    EXPECT_EQ(reset.callCount(), 1u);
}

TEST_F(PendingTest, ScriptedResultsThenTheCommonOneThenZero) {
    FakeRoutine fake(&pending_area::ReadSlot);
    GuestPtr<SlotPair> pair = Pair(0, 0);
    EXPECT_EQ(pending_area::ReadSlot(pair, 0), 0) << "no script: 0";
    fake.Returns(9);
    fake.ReturnsInOrder({1, 2});
    EXPECT_EQ(pending_area::ReadSlot(pair, 0), 1);
    EXPECT_EQ(pending_area::ReadSlot(pair, 0), 2);
    EXPECT_EQ(pending_area::ReadSlot(pair, 0), 9);
    fake.Invokes([](GuestPtr<SlotPair> p, int32_t index) { return p->slots[index] + 100; });
    pair->slots[1] = 5;
    EXPECT_EQ(pending_area::ReadSlot(pair, 1), 105);
    EXPECT_EQ(fake.callCount(), 5u);
}

TEST_F(PendingTest, AFakeOfAWrittenRoutineAnswersCallsByAddressUntilItGoes) {
    GuestPtr<SlotPair> pair = Pair(4, 5);
    GuestAddress address = GUEST_ADDRESS_OF(written_area::ReadSlot);
    {
        FakeRoutine fake(&written_area::ReadSlot);
        fake.Returns(-1);
        EXPECT_EQ(CallGuest<int32_t>(address, pair, 1), -1);
        // A direct call of a written routine does not go through the table.
        EXPECT_EQ(written_area::SumOfSlots(pair), 9);
        EXPECT_EQ(fake.callCount(), 1u);
    }
    EXPECT_EQ(CallGuest<int32_t>(address, pair, 1), 5);

    // The same at a code address, in the indirect-call table.
    ASSERT_EQ(GUEST_ADDRESS_OF(written_area::OpenSlotFile), 0x82100408u);
    {
        FakeRoutine fake(&written_area::OpenSlotFile);
        fake.Returns(1);
        EXPECT_EQ(CallGuest<uint32_t>(0x82100408, 2u, 0.5f), 1u);
        EXPECT_EQ(fake.calls(), (std::vector<std::tuple<uint32_t, float>>{{2, 0.5f}}));
    }
    EXPECT_EQ(CallGuest<uint32_t>(0x82100408, 2u, 0.5f), 52u);
}

TEST_F(PendingTest, FakesAtRawAddressesOfEveryRange) {
    // A virtual slot at a code address, a callback at a placeholder address
    // nobody registered, and an address neither table covers.
    for (GuestAddress address : {0x82100800u, 0x9ABCDEF0u, 0x82000100u, 0x00400000u}) {
        SCOPED_TRACE(::testing::Message() << std::hex << address);
        {
            FakeRoutine<int32_t(GuestPtr<void>, int32_t)> slot(address);
            slot.Returns(7);
            GuestAddress object = PlaceObject(PlaceVtable({0, address}), 4);
            EXPECT_EQ(CallVirtual<int32_t>(object, 1, 3), 7);
            ASSERT_EQ(slot.callCount(), 1u);
            EXPECT_EQ(std::get<0>(slot.calls()[0]).Address(), object);
            EXPECT_EQ(std::get<1>(slot.calls()[0]), 3);
        }
        EXPECT_EQ(zuk::runtime::ResolveIndirectFunction(address), &zuk::runtime::UnresolvedRoutine);
        ctx().r3 = 5;
        CallIndirect(ctx(), g_memoryBase, address);
        EXPECT_EQ(ctx().r3, 0u) << "the fake's entry is gone";
    }
}

TEST_F(PendingTest, FakesAtOneAddressGiveBackWhatTheyReplacedInWhateverOrderTheyGo) {
    GuestAddress address = GUEST_ADDRESS_OF(written_area::ReadSlot);
    GuestPtr<SlotPair> pair = Pair(4, 5);
    auto outer = std::make_unique<FakeRoutine<int32_t(GuestPtr<SlotPair>, int32_t)>>(address);
    auto inner = std::make_unique<FakeRoutine<int32_t(GuestPtr<SlotPair>, int32_t)>>(address);
    outer->Returns(1);
    inner->Returns(2);
    EXPECT_EQ(CallGuest<int32_t>(address, pair, 0), 2);
    outer.reset();  // the older one goes first: the newer stays in place
    EXPECT_EQ(CallGuest<int32_t>(address, pair, 0), 2);
    inner.reset();
    EXPECT_EQ(CallGuest<int32_t>(address, pair, 0), 4);
}

TEST_F(PendingTest, FakesLeftInPlaceAreUndoneAndStayHarmless) {
    GuestPtr<SlotPair> pair = Pair(4, 5);
    auto fake =
        std::make_unique<FakeRoutine<int32_t(GuestPtr<SlotPair>, int32_t)>>(GUEST_ADDRESS_OF(written_area::ReadSlot));
    auto pending = std::make_unique<FakeRoutine<int32_t(GuestPtr<SlotPair>, int32_t)>>(&pending_area::ReadSlot);
    EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(written_area::ReadSlot), pair, 1), 0);
    guest::testing::detail::RestoreAllFakes();  // what the fixture does when a test ends
    EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(written_area::ReadSlot), pair, 1), 5);
    FakeRoutine replacement(&written_area::ReadSlot);
    replacement.Returns(3);
    fake.reset();  // undone already: leaves the newer fake alone
    pending.reset();
    EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(written_area::ReadSlot), pair, 1), 3);
    EXPECT_EQ(pending_area::ReadSlot(pair, 1), 0);
}

}  // namespace
}  // namespace kit_test
