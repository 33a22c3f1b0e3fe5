// The PowerPC register record every translated routine receives. Its layout
// is shared with the runtime and with translated code, so every offset is
// fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/memory.h"

namespace guest {

struct ConditionField {
    uint8_t lt, gt, eq, so;  // each 0 or 1
};
static_assert(sizeof(ConditionField) == 4);

struct alignas(16) VectorRegister {
    uint8_t bytes[16];  // host order: a guest vector load reverses all sixteen bytes
};

inline constexpr int kVectorRegisterCount = 128;

struct GuestContext {
    uint64_t r3;         // +0   first integer argument, integer result
    uint64_t r0;         // +8
    uint64_t r1;         // +16  guest stack pointer
    uint64_t r2;         // +24
    uint64_t r4_31[28];  // +32  r4..r31
    uint64_t lr;         // +256 guest return address
    uint64_t ctr;        // +264
    uint8_t xerSo;       // +272
    uint8_t xerOv;       // +273
    uint8_t xerCa;       // +274
    uint8_t pad275[5];
    uint32_t reservation;  // +280 raw (guest order) word of the last reserved load
    uint32_t pad284;
    uint32_t msr;          // +288 bits 0x8020 merged by MSR writes
    ConditionField cr[8];  // +292
    uint32_t fpscr;        // +324 host floating-point control image
    uint32_t pad328;
    uint32_t indirectTarget;                 // +332 target of the last call through the resolver
    double f[32];                            // +336
    VectorRegister v[kVectorRegisterCount];  // +592
    uint64_t reservation64;                  // raw doubleword of the last reserved doubleword load

    // r(n) for n = 0..31 regardless of the record's ordering.
    uint64_t& r(int n) {
        switch (n) {
            case 0:
                return r0;
            case 1:
                return r1;
            case 2:
                return r2;
            case 3:
                return r3;
            default:
                return r4_31[n - 4];
        }
    }
    const uint64_t& r(int n) const { return const_cast<GuestContext*>(this)->r(n); }
};

static_assert(offsetof(GuestContext, r3) == 0);
static_assert(offsetof(GuestContext, r0) == 8);
static_assert(offsetof(GuestContext, r1) == 16);
static_assert(offsetof(GuestContext, r2) == 24);
static_assert(offsetof(GuestContext, r4_31) == 32);
static_assert(offsetof(GuestContext, r4_31) + 8 * (12 - 4) == 96);   // r12
static_assert(offsetof(GuestContext, r4_31) + 8 * (13 - 4) == 104);  // r13
static_assert(offsetof(GuestContext, r4_31) + 8 * (31 - 4) == 248);  // r31
static_assert(offsetof(GuestContext, lr) == 256);
static_assert(offsetof(GuestContext, ctr) == 264);
static_assert(offsetof(GuestContext, xerSo) == 272);
static_assert(offsetof(GuestContext, xerOv) == 273);
static_assert(offsetof(GuestContext, xerCa) == 274);
static_assert(offsetof(GuestContext, reservation) == 280);
static_assert(offsetof(GuestContext, msr) == 288);
static_assert(offsetof(GuestContext, cr) == 292);
static_assert(offsetof(GuestContext, fpscr) == 324);
static_assert(offsetof(GuestContext, indirectTarget) == 332);
static_assert(offsetof(GuestContext, f) == 336);
static_assert(offsetof(GuestContext, f) + 8 == 344);  // f1
static_assert(offsetof(GuestContext, v) == 592);

// Every translated routine has this shape.
using GuestRoutine = void (*)(GuestContext& context, uint8_t* base);

// The register record of the guest thread running on this host thread, bound
// by the runtime when a guest thread starts (and by the test fixture).
inline thread_local GuestContext* t_currentContext = nullptr;

inline GuestContext& CurrentContext() { return *t_currentContext; }

// Binds a record to the calling host thread for the scope's length.
class ScopedContextBinding {
public:
    explicit ScopedContextBinding(GuestContext& context) : previous_(t_currentContext) { t_currentContext = &context; }
    ~ScopedContextBinding() { t_currentContext = previous_; }
    ScopedContextBinding(const ScopedContextBinding&) = delete;
    ScopedContextBinding& operator=(const ScopedContextBinding&) = delete;

private:
    GuestContext* previous_;
};

}  // namespace guest
