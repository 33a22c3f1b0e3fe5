#include <climits>
#include <cmath>
#include <thread>

#include "runtime/guest_thread.h"
#include "runtime/mmio.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"

namespace kit_test {
using namespace guest;
using guest::testing::GuestTest;
using guest::testing::LogCapture;

using MachineTest = GuestTest;

TEST_F(MachineTest, ConditionalStoreFailsAfterAnotherThreadWroteTheWord) {
    GuestAddress word = Alloc(4);
    Store32(word, 10);
    ctx().xerSo = 1;
    EXPECT_EQ(LoadReserved32(ctx(), word), 10u);
    std::thread([&] { Store32(word, 11); }).join();
    EXPECT_FALSE(StoreConditional32(ctx(), word, 12));
    EXPECT_EQ(Load32(word), 11u);
    EXPECT_EQ(ctx().cr[0].eq, 0);
    EXPECT_EQ(ctx().cr[0].so, 1) << "summary overflow is copied from XER";

    EXPECT_EQ(LoadReserved32(ctx(), word), 11u);
    EXPECT_TRUE(StoreConditional32(ctx(), word, 12));
    EXPECT_EQ(Load32(word), 12u);
    EXPECT_EQ(ctx().cr[0].eq, 1);
    EXPECT_EQ(ctx().cr[0].lt, 0);
    EXPECT_EQ(ctx().cr[0].gt, 0);

    GuestAddress dword = Alloc(8, 8);
    Store64(dword, 5);
    EXPECT_EQ(LoadReserved64(ctx(), dword), 5u);
    EXPECT_TRUE(StoreConditional64(ctx(), dword, 0x100000000ull));
    EXPECT_EQ(Load64(dword), 0x100000000ull);
}

TEST_F(MachineTest, ComparesWriteAllFourFlagsAndCarriesAreKept) {
    ctx().xerSo = 1;
    Compare<int32_t>(ctx(), 6, -1, 1);
    EXPECT_EQ(ctx().cr[6].lt, 1);
    EXPECT_EQ(ctx().cr[6].gt, 0);
    EXPECT_EQ(ctx().cr[6].eq, 0);
    EXPECT_EQ(ctx().cr[6].so, 1);
    Compare<uint32_t>(ctx(), 6, 0xFFFFFFFFu, 1u);  // the same bits, compared unsigned
    EXPECT_EQ(ctx().cr[6].gt, 1);
    EXPECT_EQ(ctx().cr[6].lt, 0);

    // A 64-bit addition carried out in two halves.
    uint32_t low = AddCarrying(ctx(), 0xFFFFFFFFu, 2);
    uint32_t high = AddExtended(ctx(), 1, 0);
    EXPECT_EQ(low, 1u);
    EXPECT_EQ(high, 2u);
    EXPECT_EQ(ctx().xerCa, 0);
    EXPECT_EQ(SubtractFromCarrying(ctx(), 5, 3), 0xFFFFFFFEu);
    EXPECT_EQ(ctx().xerCa, 0) << "a borrow clears the carry";
}

TEST_F(MachineTest, InterruptDisableRegionsBalanceTheLockDepth) {
    int32_t start = g_globalLockDepth.load();
    EXPECT_EQ(MsrRead(), 0x8000u);
    ctx().r(13) = 0xFFFFFFFF;
    ctx().msr = 0;
    MsrWriteDisable(ctx());
    EXPECT_EQ(ctx().msr, 0x8020u);
    EXPECT_EQ(MsrRead(), 0u);
    MsrWriteDisable(ctx());  // nested regions are allowed
    MsrWriteRestore(ctx(), 0x8000);
    EXPECT_EQ(MsrRead(), 0u);
    MsrWriteRestore(ctx(), 0);
    EXPECT_EQ(ctx().msr, 0u);
    EXPECT_EQ(g_globalLockDepth.load(), start);
    EXPECT_EQ(MsrRead(), 0x8000u);

    // Another thread's region excludes this one until it is left.
    std::atomic<bool> entered{false}, release{false};
    std::thread other([&] {
        GuestContext c{};
        MsrWriteDisable(c);
        entered = true;
        while (!release) std::this_thread::yield();
        MsrWriteRestore(c, 0);
    });
    while (!entered) std::this_thread::yield();
    EXPECT_EQ(g_globalLockDepth.load(), start + 1);
    release = true;
    other.join();
    EXPECT_EQ(MsrRead(), 0x8000u);
}

TEST_F(MachineTest, FloatingPointModeSwitchesOnlyOnChange) {
    ctx().fpscr = kDefaultFpControl;
    EnterScalarFpMode(ctx());
    EXPECT_EQ(ctx().fpscr, 0x1F80u);
    EnterVectorFpMode(ctx());
    EXPECT_EQ(ctx().fpscr, 0x9FC0u);
    EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);
    volatile float tiny = 1e-39f;  // denormal
    EXPECT_EQ(tiny * 1.0f, 0.0f) << "vector mode flushes denormals";
    EnterVectorFpMode(ctx());
    EXPECT_EQ(ctx().fpscr, 0x9FC0u);
    EnterScalarFpMode(ctx());
    EXPECT_EQ(ctx().fpscr, 0x1F80u);
    EXPECT_NE(tiny * 1.0f, 0.0f) << "scalar mode honours denormals";
}

TEST_F(MachineTest, FloatingPointModeBitArithmetic) {
    struct Case {
        uint32_t image, scalar, vector;  // the image after entering each mode from `image`
    };
    const Case cases[] = {
        {0x0000, 0x0000, 0x9FC0},  // neither bit: scalar keeps it, vector sets both and the masks
        {0x0040, 0x1F80, 0x9FC0},
        {0x8000, 0x1F80, 0x9FC0},
        {0x9FC0, 0x1F80, 0x9FC0},  // both bits: vector keeps it
        {0x8040, 0x1F80, 0x8040},
        {0x603F, 0x603F, 0xFFFF},  // rounding and sticky flags survive a switch to vector mode
        {0xFFFF, 0x7FBF, 0xFFFF},  // ... and to scalar mode; both bits and the masks are rewritten
        {0x6000 | 0x8000 | 0x15, 0x6000 | 0x1F80 | 0x15, 0x6000 | 0x9FC0 | 0x15},
    };
    for (const Case& c : cases) {
        ctx().fpscr = c.image;
        EnterScalarFpMode(ctx());
        EXPECT_EQ(ctx().fpscr, c.scalar) << std::hex << c.image;
        ctx().fpscr = c.image;
        EnterVectorFpMode(ctx());
        EXPECT_EQ(ctx().fpscr, c.vector) << std::hex << c.image;
    }
    _mm_setcsr(kDefaultFpControl);
}

TEST_F(MachineTest, DivisionByZeroTrapsAndGivesZero) {
    LogCapture capture("cpu");
    struct Case {
        int32_t a, b, quotient, remainder;
    };
    const Case cases[] = {{7, 2, 3, 1}, {-7, 2, -3, -1}, {7, 0, 0, 7}, {INT_MIN, -1, 0, INT_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(DivS32(c.a, c.b), c.quotient) << c.a << "/" << c.b;
        EXPECT_EQ(RemS32(c.a, c.b), c.remainder) << c.a << "%" << c.b;
    }
    EXPECT_EQ(DivU32(9, 0), 0u);
    EXPECT_EQ(RemU32(9, 0), 9u);
    EXPECT_EQ(DivS64(INT64_MIN, -1), 0);
    EXPECT_EQ(DivU64(1, 0), 0u);
    auto lines = capture.CategoryLines();
    ASSERT_EQ(lines.size(), 8u);  // two per trapping case above
    for (auto& line : lines) EXPECT_EQ(line.text, "tw/td trap hit (type 0)");
}

TEST_F(MachineTest, FloatToIntegerSaturates) {
    struct Case {
        double in;
        int32_t out;
    };
    const Case cases[] = {{1.9, 1},
                          {-1.9, -1},
                          {NAN, INT_MIN},
                          {-1e10, INT_MIN},
                          {1e10, INT_MAX},
                          {2147483647.5, INT_MAX},
                          {-2147483648.9, INT_MIN},
                          {INFINITY, INT_MAX}};
    for (const Case& c : cases) EXPECT_EQ(ConvertToS32Saturating(c.in), c.out) << c.in;
    EXPECT_EQ(ConvertToS64Saturating(NAN), INT64_MIN);
    EXPECT_EQ(ConvertToS64Saturating(1e30), INT64_MAX);
}

TEST_F(MachineTest, StoresThatMayReachTheWindowCompareTheAddressAsSigned) {
    struct Case {
        GuestAddress address;
        bool device;
    };
    // Addresses from 0x80000000 on are negative as signed values: ordinary memory.
    const Case cases[] = {{0x20000100, false}, {0x7EFFFFFC, false}, {0x7F000000, true},
                          {0x7FFFFFFC, true},  {0x82000010, false}, {0xE0000010, false}};
    for (const Case& c : cases) {
        zuk::runtime::ResetDeviceRegisters();
        Store32(c.address, 0);
        StoreMaybeDevice32(c.address, 0xA1B2C3D4);
        auto accesses = zuk::runtime::RecordedDeviceAccesses();
        EXPECT_EQ(accesses.size(), c.device ? 1u : 0u) << std::hex << c.address;
        if (!c.device) {
            EXPECT_EQ(Load32(c.address), 0xA1B2C3D4u) << std::hex << c.address;
        } else if (!accesses.empty()) {
            EXPECT_EQ(accesses[0].value, 0xA1B2C3D4u) << "device values pass in host order";
        }
    }
}

TEST_F(MachineTest, StoresIntoTheDeviceWindowReachTheHandler) {
    zuk::runtime::ResetDeviceRegisters();
    GuestAddress word = Alloc(4);
    StoreMaybeDevice32(word, 0x1234);
    StoreMaybeDevice32(0x7FC80010, 0x55);
    EXPECT_EQ(Load32(word), 0x1234u);
    zuk::runtime::SetDeviceRegister(0x7FC80020, 9);
    EXPECT_EQ(DeviceLoad32(0x7FC80020), 9u);
    auto accesses = zuk::runtime::RecordedDeviceAccesses();
    ASSERT_EQ(accesses.size(), 2u);
    EXPECT_TRUE(accesses[0].store);
    EXPECT_EQ(accesses[0].address, 0x7FC80010u);
    EXPECT_EQ(accesses[0].value, 0x55u);
    EXPECT_FALSE(accesses[1].store);
}

TEST_F(MachineTest, TimeBaseAdvances) {
    uint64_t a = ReadTimeBase();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(ReadTimeBase(), a);
}

TEST_F(MachineTest, AVirtualTimeBaseMovesOnlyWhenTold) {
    zuk::chrono::Clock::UseVirtualTicks(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(ReadTimeBase(), 1000u);
    zuk::chrono::Clock::AdvanceVirtualTicks(250);
    EXPECT_EQ(ReadTimeBase(), 1250u);
    zuk::chrono::Clock::UseHostClock();
    const uint64_t host = ReadTimeBase();
    EXPECT_GT(host, 1250u);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(ReadTimeBase(), host);
}

TEST_F(MachineTest, GuestStacksAreFilledWhenAsked) {
    zuk::SetGuestStackFillByte(0xA5);
    const GuestAddress filled = zuk::AllocateGuestStack(64 * 1024);
    zuk::SetGuestStackFillByte(-1);
    ASSERT_NE(filled, 0u);
    for (uint32_t at : {0u, 4096u, 64u * 1024 - 1}) EXPECT_EQ(Load8(filled + at), 0xA5) << at;
    // Without the fill a stack keeps what its memory held.
    Store8(filled + 8, 0x11);
    zuk::FreeGuestStack(filled, 64 * 1024);
    const GuestAddress again = zuk::AllocateGuestStack(64 * 1024);
    EXPECT_EQ(again, filled);
    EXPECT_EQ(Load8(again + 8), 0x11);
    zuk::FreeGuestStack(again, 64 * 1024);
}

// ---- guest threads ----

uint32_t ThreadEntry(GuestPtr<be<uint32_t>> cell) {
    GuestStackFrame frame(16);
    GuestPtr<be<uint32_t>> local = frame.Alloc<be<uint32_t>>();
    *local = *cell + 1;
    *cell = *local;
    return 0xC0DE;
}
GUEST_ROUTINE(ThreadEntry);

TEST_F(MachineTest, GuestThreadRunsItsEntryOnItsOwnStack) {
    GuestAddress cell = Place<uint32_t>(41);
    auto thread = zuk::GuestThread::Create(GUEST_ADDRESS_OF(ThreadEntry), cell, 64 * 1024, "worker");
    ASSERT_TRUE(thread);
    EXPECT_FALSE(thread->Wait(std::chrono::milliseconds(20))) << "created suspended";
    EXPECT_EQ(Load32(cell), 41u);
    EXPECT_EQ(thread->Resume(), 1u);
    EXPECT_TRUE(thread->Wait());
    EXPECT_EQ(Load32(cell), 42u);
    EXPECT_EQ(thread->exitCode(), 0xC0DEu);
    EXPECT_GE(thread->stackBase(), 0x10000000u);
    EXPECT_LT(thread->stackBase(), 0x20000000u);
}

}  // namespace kit_test
