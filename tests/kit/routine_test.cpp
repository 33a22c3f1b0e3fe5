#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

#include "kit/neighbours.h"
#include "runtime/function_table.h"
#include "support/guest_fixture.h"

namespace kit_test {
using namespace guest;
using guest::testing::GuestTest;

struct Accumulator {
    be<uint32_t> vtable;
    be<int32_t> total;
    be<float> weight;
};

// A routine with a mixed signature: a float first, then a pointer and an
// integer, so the pointer arrives in r4 and the integer in r5.
float ScaleInto(float factor, GuestPtr<Accumulator> target, int32_t amount) {
    target->total = target->total + amount;
    target->weight = target->weight * factor;
    return target->weight;
}
GUEST_ROUTINE(ScaleInto);

float PassFloat(float value) { return value; }
GUEST_ROUTINE(PassFloat);

uint32_t SumTwelve(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g, uint32_t h,
                   uint32_t i, uint32_t j, uint32_t k, uint32_t l) {
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i + 10 * j + 11 * k + 12 * l;
}
GUEST_ROUTINE(SumTwelve);

double MixedTail(int32_t a, double b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h, int32_t i,
                 double j) {
    return a + b + c + d + e + f + g + h + i + j;
}
GUEST_ROUTINE(MixedTail);

int32_t AddVirtual(GuestPtr<Accumulator> self, int32_t amount) {
    self->total = self->total + amount;
    return self->total;
}
GUEST_ROUTINE(AddVirtual);

int32_t TwiceVirtual(GuestPtr<Accumulator> self) { return CallVirtual<int32_t>(self.Address(), 0, 2 * 1); }
GUEST_ROUTINE(TwiceVirtual);

int64_t NegateWide(int64_t value) { return -value; }
GUEST_ROUTINE(NegateWide);

bool IsOdd(uint8_t value) { return value & 1; }
GUEST_ROUTINE(IsOdd);

using RoutineTest = GuestTest;

TEST_F(RoutineTest, AdapterReadsMixedArgumentsAndLeavesOtherRegistersAlone) {
    GuestPtr<Accumulator> acc(Alloc(sizeof(Accumulator)));
    acc->total = 5;
    acc->weight = 1.5f;
    for (int n = 0; n < 32; ++n) ctx().r(n) = 0xDEAD0000u + n;
    for (int n = 0; n < 32; ++n) ctx().f[n] = 100.0 + n;
    ctx().r1 = GuestTest::kStackTop - kMinimumFrame;
    GuestContext before = ctx();

    ctx().f[1] = 2.0;
    ctx().r(4) = acc.Address();
    ctx().r(5) = static_cast<uint64_t>(-3);
    CallIndirect(ctx(), g_memoryBase, GUEST_ADDRESS_OF(ScaleInto));

    EXPECT_EQ(acc->total, 2);
    EXPECT_EQ(acc->weight, 3.0f);
    EXPECT_EQ(ctx().f[1], 3.0);
    for (int n = 0; n < 32; ++n) {
        if (n != 4 && n != 5) {
            EXPECT_EQ(ctx().r(n), before.r(n)) << "r" << n;
        }
        if (n != 1) {
            EXPECT_EQ(ctx().f[n], before.f[n]) << "f" << n;
        }
    }
}

TEST_F(RoutineTest, SignallingNanSurvivesARoundTripThroughF1) {
    float snan = std::bit_cast<float>(0x7F800001u);
    float back = CallGuest<float>(GUEST_ADDRESS_OF(PassFloat), snan);
    EXPECT_EQ(std::bit_cast<uint32_t>(back), 0x7F800001u);
    float negQuiet = std::bit_cast<float>(0xFFC00123u);
    EXPECT_EQ(std::bit_cast<uint32_t>(CallGuest<float>(GUEST_ADDRESS_OF(PassFloat), negQuiet)), 0xFFC00123u);
    EXPECT_EQ(std::bit_cast<uint64_t>(FloatToRegister(snan)), 0x7FF0000020000000ull);
}

TEST_F(RoutineTest, ArgumentsBeyondTheRegistersTravelOnTheStack) {
    uint32_t expected = SumTwelve(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    uint64_t sp = ctx().r1;
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(SumTwelve), 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u),
              expected);
    EXPECT_EQ(ctx().r1, sp) << "the call's frame is popped";

    // Floats use up integer slots: nine integers and two floats reach slot 9.
    EXPECT_DOUBLE_EQ(CallGuest<double>(GUEST_ADDRESS_OF(MixedTail), 1, 0.5, 3, 4, 5, 6, 7, 8, 9, 0.25),
                     1 + 0.5 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 0.25);
}

TEST_F(RoutineTest, TwelfthArgumentIsReadFromTheCallersArgumentArea) {
    // What translated code does: r3..r10 and slots 8..11 of its own frame.
    GuestStackFrame frame(0, 12);
    for (int n = 0; n < 8; ++n) ctx().r(3 + n) = n + 1;
    for (uint32_t n = 8; n < 12; ++n) Store32(ArgumentSlot(frame.StackPointer(), n) + 4, n + 1);
    CallIndirect(ctx(), g_memoryBase, GUEST_ADDRESS_OF(SumTwelve));
    EXPECT_EQ(static_cast<uint32_t>(ctx().r3), SumTwelve(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
}

// A callee in the translated shape that spills its register arguments into
// its slots, as variadic routines do, and notes the stack it was given.
uint64_t g_calleeStack;
void SpillEverySlot(GuestContext& c, uint8_t*) {
    g_calleeStack = c.r1;
    for (uint32_t n = 0; n < kArgumentRegisterCount; ++n)
        Store64(ArgumentSlot(static_cast<GuestAddress>(c.r1), n), c.r(3 + static_cast<int>(n)));
}
GUEST_RAW_ROUTINE(SpillEverySlot);

TEST_F(RoutineTest, OnlyCallsWithStackArgumentsPushAFrameAndLocalsSurviveSpills) {
    GuestStackFrame frame(16);
    GuestPtr<be<uint32_t>> local = frame.Alloc<be<uint32_t>>();
    *local = 0x600DF00D;
    uint64_t sp = ctx().r1;

    // Up to eight slots: the callee's save area is the running frame's.
    CallGuest(GUEST_ADDRESS_OF(SpillEverySlot), 1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(g_calleeStack, sp);
    EXPECT_EQ(Load64(ArgumentSlot(static_cast<GuestAddress>(sp), 7)), 8u);
    // More: a frame of its own, chained to the running one and popped after.
    CallGuest(GUEST_ADDRESS_OF(SpillEverySlot), 1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_LT(g_calleeStack, sp);
    EXPECT_EQ(Load32(static_cast<GuestAddress>(g_calleeStack)), sp);
    EXPECT_EQ(Load32(ArgumentSlot(static_cast<GuestAddress>(g_calleeStack), 8) + 4), 9u);
    EXPECT_EQ(ctx().r1, sp);
    EXPECT_EQ(*local, 0x600DF00Du);
}

TEST_F(RoutineTest, ACopyTakenOnTheStackHoldsTheBytesWhereATakeWouldPlaceThem) {
    const uint8_t bytes[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    GuestAddress zeroed[2], copied[2];
    {
        GuestStackFrame frame(64);
        zeroed[0] = frame.Take(4, 4);
        zeroed[1] = frame.Take(24, 16);
    }
    {
        GuestStackFrame frame(64);
        // Stale bytes where the copy lands, which it must overwrite.
        std::memset(HostPtr(zeroed[0]), 0xAA, 64);
        copied[0] = frame.TakeCopy(bytes, 4, 4);
        copied[1] = frame.TakeCopy(bytes, sizeof bytes, 16);
        EXPECT_EQ(std::memcmp(HostPtr(copied[0]), bytes, 4), 0);
        EXPECT_EQ(std::memcmp(HostPtr(copied[1]), bytes, sizeof bytes), 0);
        // The bytes between the two (alignment) are left as they were.
        EXPECT_EQ(Load8(copied[0] + 4), 0xAAu);
    }
    EXPECT_EQ(copied[0], zeroed[0]);
    EXPECT_EQ(copied[1], zeroed[1]);
    EXPECT_EQ(copied[1] % 16, 0u);
}

TEST_F(RoutineTest, VirtualCallsGoThroughTheObjectsTable) {
    GuestAddress vtable = PlaceVtable({GUEST_ADDRESS_OF(AddVirtual), GUEST_ADDRESS_OF(TwiceVirtual)});
    GuestAddress object = PlaceObject(vtable, 8);
    Store32(object + 4, 40);
    EXPECT_EQ(CallVirtual<int32_t>(object, 0, 2), 42);
    EXPECT_EQ(CallVirtual<int32_t>(object, 1), 44);
}

int32_t AddTwiceVirtual(GuestPtr<Accumulator> self, int32_t amount) { return AddVirtual(self, 2 * amount); }
GUEST_ROUTINE(AddTwiceVirtual);

void AnswerSeven(GuestContext& c, uint8_t*) { c.r3 = 7; }

TEST_F(RoutineTest, VirtualCallsReachTheUsualRoutineDirectlyOnlyWhileTheTablesLeadThere) {
    GuestAddress vtable = PlaceVtable({GUEST_ADDRESS_OF(AddVirtual), GUEST_ADDRESS_OF(AddTwiceVirtual)});
    GuestAddress object = PlaceObject(vtable, 8);
    Store32(object + 4, 40);
    constexpr uint64_t kUntouched = 0x5EED;
    // The slot holds the routine: called directly, the register record untouched.
    ctx().r3 = kUntouched;
    EXPECT_EQ(CallVirtualDirect<&AddVirtual>(object, 0, 2), 42);
    EXPECT_EQ(ctx().r3, kUntouched);
    // A replacement at the routine's address is what the call reaches, and
    // putting the routine back makes the call direct again.
    GuestRoutine previous = zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(AddVirtual), &AnswerSeven);
    EXPECT_EQ(CallVirtualDirect<&AddVirtual>(object, 0, 2), 7);
    EXPECT_EQ(Load32(object + 4), 42u);
    zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(AddVirtual), previous);
    ctx().r3 = kUntouched;
    EXPECT_EQ(CallVirtualDirect<&AddVirtual>(object, 0, 3), 45);
    EXPECT_EQ(ctx().r3, kUntouched);
    // Another routine in the slot is called through the tables.
    EXPECT_EQ(CallVirtualDirect<&AddVirtual>(object, 1, 1), 47);
    EXPECT_EQ(ctx().r3, 47u);
    // So is a slot word nobody registered, and an object without a table.
    Store32(vtable, 0x820DFFFC);  // below the code base: nothing is registered there
    EXPECT_EQ(CallVirtualDirect<&AddVirtual>(object, 0, 1), 0);
    EXPECT_EQ(CallVirtualDirect<&AddVirtual>(0, 0, 1), 0);
    EXPECT_EQ(Load32(object + 4), 47u);
}

TEST_F(RoutineTest, ASlotsTargetAndWhetherACallOfItIsDirect) {
    GuestAddress vtable = PlaceVtable({GUEST_ADDRESS_OF(AddVirtual), GUEST_ADDRESS_OF(AddTwiceVirtual)});
    GuestAddress object = PlaceObject(vtable, 8);
    EXPECT_EQ(VirtualSlotTarget(object, 0), GUEST_ADDRESS_OF(AddVirtual));
    EXPECT_EQ(VirtualSlotTarget(object, 1), GUEST_ADDRESS_OF(AddTwiceVirtual));
    EXPECT_EQ(VirtualSlotTarget(0, 1), 0u);
    EXPECT_EQ(VirtualSlotTarget(PlaceObject(0, 8), 1), 0u);
    EXPECT_TRUE(CallReachesDirectly<&AddVirtual>(GUEST_ADDRESS_OF(AddVirtual)));
    EXPECT_FALSE(CallReachesDirectly<&AddVirtual>(GUEST_ADDRESS_OF(AddTwiceVirtual)));
    EXPECT_FALSE(CallReachesDirectly<&AddVirtual>(0));
    // A replacement at the routine's address is not the routine.
    GuestRoutine previous = zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(AddVirtual), &AnswerSeven);
    EXPECT_FALSE(CallReachesDirectly<&AddVirtual>(GUEST_ADDRESS_OF(AddVirtual)));
    zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(AddVirtual), previous);
    EXPECT_TRUE(CallReachesDirectly<&AddVirtual>(GUEST_ADDRESS_OF(AddVirtual)));
}

TEST_F(RoutineTest, ARegisteredCallIsDirectUntilAnotherRoutineStandsAtItsAddress) {
    GuestAddress object = PlaceObject(0, 8);
    Store32(object + 4, 40);
    constexpr uint64_t kUntouched = 0x5EED;
    ctx().r3 = kUntouched;
    EXPECT_EQ(CallRegistered<&AddVirtual>(GuestPtr<Accumulator>(object), 2), 42);
    EXPECT_EQ(ctx().r3, kUntouched);
    GuestRoutine previous = zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(AddVirtual), &AnswerSeven);
    EXPECT_EQ(CallRegistered<&AddVirtual>(GuestPtr<Accumulator>(object), 2), 7);
    EXPECT_EQ(Load32(object + 4), 42u);  // the replacement ran instead
    zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(AddVirtual), previous);
    ctx().r3 = kUntouched;
    EXPECT_EQ(CallRegistered<&AddVirtual>(GuestPtr<Accumulator>(object), 3), 45);
    EXPECT_EQ(ctx().r3, kUntouched);
}

TEST_F(RoutineTest, ResultsAreWidenedAsTheirTypesSay) {
    EXPECT_EQ(CallGuest<int64_t>(GUEST_ADDRESS_OF(NegateWide), int64_t{5}), -5);
    EXPECT_EQ(ctx().r3, static_cast<uint64_t>(-5));
    ctx().r3 = 0;
    EXPECT_TRUE(CallGuest<bool>(GUEST_ADDRESS_OF(IsOdd), uint8_t{3}));
    EXPECT_EQ(ctx().r3, 1u);
    // Only the low byte of a byte argument counts.
    ctx().r3 = 0x100;
    CallIndirect(ctx(), g_memoryBase, GUEST_ADDRESS_OF(IsOdd));
    EXPECT_EQ(ctx().r3, 0u);
}

TEST_F(RoutineTest, RegisteredRoutinesHavePlaceholderAddressesOutsideTheImage) {
    GuestAddress a = GUEST_ADDRESS_OF(ScaleInto);
    EXPECT_GE(a, kPlaceholderBase);
    EXPECT_LT(a, kPlaceholderEnd);
    EXPECT_EQ(a % 4, 0u);
    EXPECT_NE(a, GUEST_ADDRESS_OF(PassFloat));
    // The table is sorted and ends with {0, 0}.
    const FunctionTableEntry* e = kGuestFunctionTable;
    for (; e[1].guest != 0; ++e) EXPECT_LT(e[0].guest, e[1].guest);
    EXPECT_EQ(e[1].routine, nullptr);
}

// Defined here but registered nowhere.
int32_t Unregistered(int32_t value) { return value; }

// Asked for while the program's globals are set up, maybe before the start-up
// look-up of the routine ran.
const GuestAddress g_addressWhileStarting = GUEST_ADDRESS_OF(NegateWide);

// The placeholder address a routine registered without one gets from its
// qualified name (the table generator's rule).
GuestAddress PlaceholderOf(std::string_view qualified) {
    uint32_t h = 0x811C9DC5u;
    for (unsigned char c : qualified) h = (h ^ c) * 0x01000193u;
    return kPlaceholderBase + 4 * (h % kPlaceholderWords);
}

// What the registrations list for a typed function, searched the long way.
GuestAddress ListedAddressOf(const void* function) {
    for (const RoutineTarget* t = kGuestRoutineTargets; t->target != nullptr; ++t)
        if (t->target() == function) return static_cast<GuestAddress>(t->guest);
    return 0;
}

TEST_F(RoutineTest, AnAddressLookUpAnswersTheRegisteredAddressOnEveryUse) {
    struct Case {
        const char* name;
        GuestAddress (*lookUp)();
        const void* function;
        GuestAddress expected;
    };
    const Case cases[] = {
        {"written, placeholder", [] { return GUEST_ADDRESS_OF(ScaleInto); }, reinterpret_cast<const void*>(&ScaleInto),
         PlaceholderOf("kit_test::ScaleInto")},
        {"written, placeholder, another", [] { return GUEST_ADDRESS_OF(AddTwiceVirtual); },
         reinterpret_cast<const void*>(&AddTwiceVirtual), PlaceholderOf("kit_test::AddTwiceVirtual")},
        {"written, console address", [] { return GUEST_ADDRESS_OF(written_area::OpenSlotFile); },
         reinterpret_cast<const void*>(&written_area::OpenSlotFile), 0x82100408},
        {"pending, console address", [] { return GUEST_ADDRESS_OF(pending_area::OpenSlotFile); },
         reinterpret_cast<const void*>(&pending_area::OpenSlotFile), 0x82100400},
        {"pending, placeholder", [] { return GUEST_ADDRESS_OF(pending_area::ReadSlot); },
         reinterpret_cast<const void*>(&pending_area::ReadSlot), PlaceholderOf("kit_test::pending_area::ReadSlot")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GuestAddress first = c.lookUp();
        EXPECT_EQ(first, c.expected);
        EXPECT_EQ(first, ListedAddressOf(c.function));
        EXPECT_EQ(first, AddressOfTarget(c.function));
        for (int use = 0; use < 3; ++use) EXPECT_EQ(c.lookUp(), first);
    }
    EXPECT_EQ(g_addressWhileStarting, PlaceholderOf("kit_test::NegateWide"));
    EXPECT_EQ(g_addressWhileStarting, GUEST_ADDRESS_OF(NegateWide));
    // A function nobody registered has no address, on every use.
    for (int use = 0; use < 2; ++use) EXPECT_EQ(GUEST_ADDRESS_OF(Unregistered), 0u);
}

TEST_F(RoutineTest, PlaceholderAddressesAreReachedWithoutTheResolver) {
    GuestAddress address = GUEST_ADDRESS_OF(PassFloat);
    ctx().indirectTarget = 0;
    EXPECT_EQ(CallGuest<float>(address, 2.5f), 2.5f);
    // The low two bits are ignored, as for code addresses.
    ctx().f[1] = 0;
    CallGuest<float>(address + 3, 1.5f);
    EXPECT_EQ(ctx().f[1], 1.5);
    EXPECT_EQ(ctx().indirectTarget, 0u) << "the fast path leaves the target word alone";
    // A placeholder nobody registered goes to the resolver.
    CallIndirect(ctx(), g_memoryBase, address + 4);
    EXPECT_EQ(ctx().indirectTarget, address + 4);
}

// ---- the indirect-call table ----

int g_hits[2];
void FirstRoutine(GuestContext& c, uint8_t*) {
    ++g_hits[0];
    c.r3 = 1;
}
void LastRoutine(GuestContext& c, uint8_t*) {
    ++g_hits[1];
    c.r3 = 2;
}

const FunctionTableEntry kImageTable[] = {
    {0x820E0000, &FirstRoutine},
    {0x824D4C20, &LastRoutine},
    {0, nullptr},
};

class IndirectCallTest : public GuestTest {
protected:
    IndirectCallTest() {
        g_hits[0] = g_hits[1] = 0;
        zuk::runtime::InstallFunctionTable(kImageTable);
    }
    ~IndirectCallTest() override { zuk::runtime::InstallFunctionTable(kGuestFunctionTable); }
    uint64_t Entry(GuestAddress address) {
        uint64_t e;
        std::memcpy(&e, HostPtr(address), 8);
        return e;
    }
};

TEST_F(IndirectCallTest, TableEntriesOfTheCodeBaseAndTheLastRoutine) {
    EXPECT_EQ(Entry(0x82670000), reinterpret_cast<uint64_t>(&FirstRoutine));
    EXPECT_EQ(Entry(0x82670000 + 2 * (0x824D4C20 - 0x820E0000)), reinterpret_cast<uint64_t>(&LastRoutine));

    ctx().indirectTarget = 0;
    CallIndirect(ctx(), g_memoryBase, 0x820E0000);
    CallIndirect(ctx(), g_memoryBase, 0x824D4C20);
    EXPECT_EQ(g_hits[0], 1);
    EXPECT_EQ(g_hits[1], 1);
    EXPECT_EQ(ctx().indirectTarget, 0u) << "the fast path leaves the target word alone";
    // The low two bits of the offset are ignored.
    CallIndirect(ctx(), g_memoryBase, 0x820E0003);
    EXPECT_EQ(g_hits[0], 2);
}

TEST_F(IndirectCallTest, TheTableCoversOffsetsUpTo404C2BWithTheLowBitsCleared) {
    // The last covered word: an entry placed there is taken on the fast path.
    uint64_t first = reinterpret_cast<uint64_t>(&FirstRoutine);
    std::memcpy(HostPtr(0x82670000 + 2 * 0x404C28), &first, 8);
    for (uint32_t offset : {0x404C28u, 0x404C2Bu}) {
        ctx().indirectTarget = 0;
        CallIndirect(ctx(), g_memoryBase, 0x820E0000 + offset);
        EXPECT_EQ(ctx().indirectTarget, 0u) << std::hex << offset;
    }
    EXPECT_EQ(g_hits[0], 2);
    // One word further the resolver answers, and records the target.
    CallIndirect(ctx(), g_memoryBase, 0x820E0000 + 0x404C2C);
    EXPECT_EQ(ctx().indirectTarget, 0x820E0000u + 0x404C2C);
    EXPECT_EQ(g_hits[0], 2);
}

TEST_F(IndirectCallTest, TargetsOutsideTheTableGoThroughTheResolver) {
    struct Case {
        GuestAddress target;
        bool reachesFirst;
    };
    // Below the code base, and beyond the covered span, the resolver answers;
    // an unregistered target is logged and returns 0.
    for (Case c : {Case{0x820DFFFC, false}, Case{0x820E0000 + 0x404C2C, false}, Case{0x824D4C24, false}}) {
        ctx().r3 = 77;
        CallIndirect(ctx(), g_memoryBase, c.target);
        EXPECT_EQ(ctx().indirectTarget, c.target);
        EXPECT_EQ(ctx().r3, 0u) << std::hex << c.target;
    }
    // A registered routine whose table entry is blank is still found by the resolver.
    uint64_t zero = 0;
    std::memcpy(HostPtr(0x82670000), &zero, 8);
    CallIndirect(ctx(), g_memoryBase, 0x820E0000);
    EXPECT_EQ(ctx().indirectTarget, 0x820E0000u);
    EXPECT_EQ(g_hits[0], 1);
}

TEST_F(IndirectCallTest, InstallingATableDropsThePlaceholderEntriesOfTheLastOne) {
    // kImageTable has no placeholders: the test program's are gone.
    GuestAddress address = GUEST_ADDRESS_OF(ScaleInto);
    EXPECT_EQ(zuk::runtime::ResolveIndirectFunction(address), &zuk::runtime::UnresolvedRoutine);
    ctx().indirectTarget = 0;
    ctx().r3 = 9;
    CallIndirect(ctx(), g_memoryBase, address);
    EXPECT_EQ(ctx().indirectTarget, address);
    EXPECT_EQ(ctx().r3, 0u);
}

TEST_F(IndirectCallTest, TheInstalledTableIsTheLastOneInstalled) {
    EXPECT_EQ(zuk::runtime::InstalledFunctionTable(), kImageTable);
    zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
    EXPECT_EQ(zuk::runtime::InstalledFunctionTable(), kGuestFunctionTable);
}

TEST_F(IndirectCallTest, ResolverReturnsTheRegisteredRoutine) {
    EXPECT_EQ(zuk::runtime::ResolveIndirectFunction(0x824D4C20), &LastRoutine);
    EXPECT_EQ(zuk::runtime::ResolveIndirectFunction(0x824D4C1C), &zuk::runtime::UnresolvedRoutine);
}

}  // namespace kit_test
