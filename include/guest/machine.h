// Machine-level behaviours translated code relies on: floating-point modes,
// reserved load and conditional store, interrupt-disable regions, device
// registers, the time base, traps, and the integer division and conversion
// rules of the console.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <xmmintrin.h>

#include "guest/context.h"
#include "guest/memory.h"

// The trap service: a translated trap instruction whose condition holds calls
// it with the trap's immediate, then goes on with the next instruction.
void ppc_trap(guest::GuestContext& context, uint8_t* base, uint16_t code);

namespace zuk::runtime {
class MMIOHandler {
public:
    static MMIOHandler* global_handler();
};
// Device-register access; values pass in host order.
bool CheckLoad(MMIOHandler* handler, uint32_t address, uint32_t* value);
bool CheckStore(MMIOHandler* handler, uint32_t address, uint32_t value);
}  // namespace zuk::runtime

namespace zuk::chrono {
struct Clock {
    // The guest's 64-bit time base.
    static uint64_t QueryGuestTickCount();
    // Replaces the host's clock by a count that only the caller moves (the
    // headless match runner: host time must not reach the simulation), or
    // gives the host's clock back.
    static void UseVirtualTicks(uint64_t ticks);
    static void AdvanceVirtualTicks(uint64_t ticks);
    static void UseHostClock();
};
}  // namespace zuk::chrono

namespace guest {

// ---- floating-point modes ---------------------------------------------------
//
// Scalar code honours denormals; vector code flushes them (as the console
// does). The record's control word holds the host image; it is loaded into
// the processor only when the mode actually changes.

inline constexpr uint32_t kFlushDenormalBits = 0x8040;  // flush-to-zero | denormals-are-zero
inline constexpr uint32_t kDefaultFpControl = 0x1F80;   // all exceptions masked

inline void EnterScalarFpMode(GuestContext& context) {
    if (context.fpscr & kFlushDenormalBits) {
        context.fpscr = (context.fpscr & 0xFFFF603Fu) | 0x1F80u;
        _mm_setcsr(context.fpscr);
    }
}

inline void EnterVectorFpMode(GuestContext& context) {
    if ((context.fpscr & kFlushDenormalBits) != kFlushDenormalBits) {
        context.fpscr |= 0x9FC0u;
        _mm_setcsr(context.fpscr);
    }
}

// ---- condition register and carry -------------------------------------------

// A compare writes all four flags of its field; summary overflow is a copy of
// the fixed-point exception register's.
template <class T>
inline void Compare(GuestContext& context, int field, T a, T b) {
    context.cr[field] = ConditionField{static_cast<uint8_t>(a < b), static_cast<uint8_t>(a > b),
                                       static_cast<uint8_t>(a == b), context.xerSo};
}

// Carrying addition and subtraction of the low 32 bits.
inline uint32_t AddCarrying(GuestContext& context, uint32_t a, uint32_t b) {
    uint32_t sum = a + b;
    context.xerCa = sum < a;
    return sum;
}
inline uint32_t AddExtended(GuestContext& context, uint32_t a, uint32_t b) {
    uint64_t sum = uint64_t(a) + b + context.xerCa;
    context.xerCa = static_cast<uint8_t>(sum >> 32);
    return static_cast<uint32_t>(sum);
}
// b - a, as subtract-from-carrying: the carry is set when there is no borrow.
inline uint32_t SubtractFromCarrying(GuestContext& context, uint32_t a, uint32_t b) {
    context.xerCa = b >= a;
    return b - a;
}

// ---- reserved load and conditional store ------------------------------------

inline void SetCr0FromStore(GuestContext& context, bool stored) {
    context.cr[0] = ConditionField{0, 0, static_cast<uint8_t>(stored ? 1 : 0), context.xerSo};
}

inline uint32_t LoadReserved32(GuestContext& context, GuestAddress address) {
    uint32_t raw = std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(HostPtr(address))).load();
    context.reservation = raw;
    return ByteSwap(raw);
}

// One compare-and-exchange against the reservation; CR0.eq tells whether it stored.
inline bool StoreConditional32(GuestContext& context, GuestAddress address, uint32_t value) {
    uint32_t expected = context.reservation;
    bool stored = std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(HostPtr(address)))
                      .compare_exchange_strong(expected, ByteSwap(value));
    SetCr0FromStore(context, stored);
    return stored;
}

inline uint64_t LoadReserved64(GuestContext& context, GuestAddress address) {
    uint64_t raw = std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(HostPtr(address))).load();
    context.reservation64 = raw;
    return ByteSwap(raw);
}

inline bool StoreConditional64(GuestContext& context, GuestAddress address, uint64_t value) {
    uint64_t expected = context.reservation64;
    bool stored = std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(HostPtr(address)))
                      .compare_exchange_strong(expected, ByteSwap(value));
    SetCr0FromStore(context, stored);
    return stored;
}

inline void MemoryBarrier() { std::atomic_thread_fence(std::memory_order_seq_cst); }

// ---- interrupt-disable regions ----------------------------------------------

// How deep the guest threads are inside interrupt-disable regions.
extern std::atomic<int32_t> g_globalLockDepth;

// The disable form (mtmsrd from r13): enters the region.
void MsrWriteDisable(GuestContext& context);
// The restore form (mtmsrd from any other register): leaves it.
void MsrWriteRestore(GuestContext& context, uint64_t source);
// 0x8000 (interrupts enabled) when no thread is inside a region, else 0.
uint64_t MsrRead();

// ---- device registers -------------------------------------------------------

inline constexpr GuestAddress kDeviceRegisterBase = 0x7F000000;

inline uint32_t DeviceLoad32(GuestAddress address) {
    uint32_t value = 0;
    zuk::runtime::CheckLoad(zuk::runtime::MMIOHandler::global_handler(), address, &value);
    return value;
}

inline void DeviceStore32(GuestAddress address, uint32_t value) {
    zuk::runtime::CheckStore(zuk::runtime::MMIOHandler::global_handler(), address, value);
}

// A store whose computed address may reach the device window.
inline void StoreMaybeDevice32(GuestAddress address, uint32_t value) {
    if (static_cast<int32_t>(address) < static_cast<int32_t>(kDeviceRegisterBase)) Store32(address, value);
    else DeviceStore32(address, value);
}

inline uint64_t ReadTimeBase() { return zuk::chrono::Clock::QueryGuestTickCount(); }

// ---- integer division -------------------------------------------------------
//
// The console code guards divisions with a trap: dividing by zero (or the
// smallest integer by -1) reports trap 0 and yields quotient 0, so the
// remainder is the dividend.

[[gnu::cold]] void TrapDivide();

inline int32_t DivS32(int32_t a, int32_t b) {
    if (b == 0 || (a == INT32_MIN && b == -1)) [[unlikely]] {
        TrapDivide();
        return 0;
    }
    return a / b;
}
inline uint32_t DivU32(uint32_t a, uint32_t b) {
    if (b == 0) [[unlikely]] {
        TrapDivide();
        return 0;
    }
    return a / b;
}
inline int32_t RemS32(int32_t a, int32_t b) {
    if (b == 0 || (a == INT32_MIN && b == -1)) [[unlikely]] {
        TrapDivide();
        return a;
    }
    return a % b;
}
inline uint32_t RemU32(uint32_t a, uint32_t b) {
    if (b == 0) [[unlikely]] {
        TrapDivide();
        return a;
    }
    return a % b;
}
inline int64_t DivS64(int64_t a, int64_t b) {
    if (b == 0 || (a == INT64_MIN && b == -1)) [[unlikely]] {
        TrapDivide();
        return 0;
    }
    return a / b;
}
inline uint64_t DivU64(uint64_t a, uint64_t b) {
    if (b == 0) [[unlikely]] {
        TrapDivide();
        return 0;
    }
    return a / b;
}
inline int64_t RemS64(int64_t a, int64_t b) {
    if (b == 0 || (a == INT64_MIN && b == -1)) [[unlikely]] {
        TrapDivide();
        return a;
    }
    return a % b;
}
inline uint64_t RemU64(uint64_t a, uint64_t b) {
    if (b == 0) [[unlikely]] {
        TrapDivide();
        return a;
    }
    return a % b;
}

// ---- float to integer -------------------------------------------------------
//
// Truncating conversions that saturate as the console does: NaN and values
// below the range give the smallest integer, values above it the largest.

inline int32_t ConvertToS32Saturating(double value) {
    if (!(value > -2147483649.0)) return INT32_MIN;
    if (value >= 2147483648.0) return INT32_MAX;
    return static_cast<int32_t>(value);
}

inline int64_t ConvertToS64Saturating(double value) {
    if (!(value >= -9223372036854775808.0)) return INT64_MIN;
    if (value >= 9223372036854775808.0) return INT64_MAX;
    return static_cast<int64_t>(value);
}

inline uint32_t ConvertToU32Saturating(double value) {
    if (!(value > -1.0)) return 0;
    if (value >= 4294967296.0) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

}  // namespace guest
