// A routine not built yet that a frame reaches for the first time adds nothing
// to the host's heap (its line not logged at the run's level): what marks it
// reached was made when the function table was installed.
#include <gtest/gtest.h>

#include "pending_ledger.h"
#include "runtime/function_table.h"
#include "support/guest_fixture.h"
#include "support/host_allocations.h"
#include "zuk/logging.h"

namespace runtime_pending_test {

using namespace guest;

GUEST_PENDING_AT(0x82100480, CountLedgerRows, (uint32_t ledger), ledger);
GUEST_PENDING(CloseLedger, (uint32_t ledger, float weight), ledger, weight);

namespace {

using PendingReachedTest = guest::testing::GuestTest;

TEST_F(PendingReachedTest, ARoutineFirstReachedAllocatesNothing) {
    ASSERT_TRUE(zuk::runtime::PendingRoutinesReached().empty());
    // What a program's start-up makes: the log's registry with its categories,
    // and the kit's map from routines to their addresses.
    ASSERT_NE(zuk::GetLoggerRaw("cpu"), nullptr);
    (void)AddressOfTarget(nullptr);
    guest::testing::StartCountingHostAllocations();
    EXPECT_EQ(CountLedgerRows(3), 0u);
    CloseLedger(3, 0.5f);
    EXPECT_EQ(CountLedgerRows(4), 0u);
    const long allocations = guest::testing::StopCountingHostAllocations();
    EXPECT_EQ(allocations, 0);
    const auto reached = zuk::runtime::PendingRoutinesReached();
    ASSERT_EQ(reached.size(), 2u);
    EXPECT_EQ(reached[0].address, 0x82100480u);
    EXPECT_STREQ(reached[0].name, "runtime_pending_test::CountLedgerRows");
    EXPECT_STREQ(reached[1].name, "runtime_pending_test::CloseLedger");
}

}  // namespace
}  // namespace runtime_pending_test
