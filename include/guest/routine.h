// Typed game routines in the console calling convention: registration in the
// function table, the adapter that reads arguments from the register record,
// the indirect-call path and the reverse helpers that call a guest address.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "guest/context.h"
#include "guest/memory.h"

namespace guest {

// ---- the game image ---------------------------------------------------------

inline constexpr GuestAddress kImageBase = 0x82000000;
inline constexpr uint32_t kImageSize = 0x00670000;
inline constexpr GuestAddress kCodeBase = 0x820E0000;
inline constexpr uint32_t kCodeSize = 0x003F4C2C;
// One 8-byte host routine address per 4-byte code word, right after the image.
inline constexpr GuestAddress kIndirectCallTableBase = kImageBase + kImageSize;
// Largest code offset (low two bits cleared) that the table covers.
inline constexpr uint32_t kIndirectCallSpan = kCodeSize + 0x10000 - 1;
// Routines whose guest address is unknown are registered in this range.
inline constexpr GuestAddress kPlaceholderBase = 0x90000000;
inline constexpr GuestAddress kPlaceholderEnd = 0xA0000000;
inline constexpr uint32_t kPlaceholderWords = (kPlaceholderEnd - kPlaceholderBase) / 4;

// ---- the function table -----------------------------------------------------

struct FunctionTableEntry {
    uint64_t guest;
    GuestRoutine routine;
};
static_assert(sizeof(FunctionTableEntry) == 16);

// Which typed function a registration exposes, so code can ask for the guest
// address of a routine it knows by name.
struct RoutineTarget {
    uint64_t guest;
    const void* (*target)();
};

// A routine that is declared but not built yet (a pending line), by its guest
// address and qualified name, so a call that reaches it is named as such.
struct PendingRoutine {
    uint64_t guest;
    const char* name;
};

}  // namespace guest

// Generated at build time for each executable from the registrations in its
// sources: sorted by guest address and ended by {0, 0}.
extern const guest::FunctionTableEntry kGuestFunctionTable[];
extern const guest::RoutineTarget kGuestRoutineTargets[];
// The pending routines, sorted by guest address and ended by {0, nullptr}.
extern const guest::PendingRoutine kGuestPendingRoutines[];

namespace zuk::runtime {
// Returns the routine registered at a guest address; for an address nobody
// registered, a routine that logs the failure and returns 0 in r3 and f1.
guest::GuestRoutine ResolveIndirectFunction(guest::GuestAddress target);
}  // namespace zuk::runtime

namespace guest {

// The placeholder table: one host routine address per 4-byte word of the
// placeholder range, so a call to a placeholder address costs what a call
// through the indirect-call table costs. A host array (the range is not guest
// memory), reserved by the runtime when it installs a function table; null
// before that.
inline GuestRoutine* g_placeholderRoutines = nullptr;

// The guest address a typed function is registered under (0 when it is not).
GuestAddress AddressOfTarget(const void* function);

template <class F>
GuestAddress AddressOf(F* function) {
    return AddressOfTarget(reinterpret_cast<const void*>(function));
}

// The guest address `Function` is registered under, looked up once while the
// program starts (the registrations are fixed when it is linked, so the answer
// never changes): GUEST_ADDRESS_OF reads it back. Zero until then, and for a
// function nobody registered.
template <auto Function>
inline const GuestAddress kRegisteredAddress = AddressOf(Function);

// kRegisteredAddress, or the search when it holds no address: a use while the
// program's globals are still being set up (before the look-up ran) gets the
// same answer as one after.
template <auto Function>
inline GuestAddress RegisteredAddressOf() {
    const GuestAddress address = kRegisteredAddress<Function>;
    if (address != 0) [[likely]]
        return address;
    return AddressOf(Function);
}

// ---- floats in registers ----------------------------------------------------

// Floating-point registers hold doubles; a single travels bit-exactly through
// them, signalling NaNs included (the host conversion would quiet them).
inline double FloatToRegister(float value) {
    uint32_t bits = std::bit_cast<uint32_t>(value);
    if ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0) [[unlikely]] {
        uint64_t d = (static_cast<uint64_t>(bits & 0x80000000u) << 32) | 0x7FF0000000000000ull |
                     (static_cast<uint64_t>(bits & 0x007FFFFFu) << 29);
        return std::bit_cast<double>(d);
    }
    return static_cast<double>(value);
}

inline float RegisterToFloat(double value) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    if ((bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (bits & 0x000FFFFFFFFFFFFFull) != 0) [[unlikely]] {
        uint32_t mantissa = static_cast<uint32_t>(bits >> 29) & 0x007FFFFFu;
        if (mantissa == 0) mantissa = 0x00400000u;  // keep it a NaN
        uint32_t f = (static_cast<uint32_t>(bits >> 32) & 0x80000000u) | 0x7F800000u | mantissa;
        return std::bit_cast<float>(f);
    }
    return static_cast<float>(value);
}

// ---- the stack frame convention ---------------------------------------------
//
// r1 points at the frame's back-chain word (the caller's r1). Every frame
// reserves, at kArgumentSaveArea, one 8-byte slot per argument of the calls
// it makes: slot i holds argument i (0-based); the first eight also travel in
// r3..r10, the rest only in their slot. Integers and addresses occupy a
// slot's low word (offset +4), floats its whole 8 bytes as a double.

inline constexpr uint32_t kArgumentSaveArea = 0x30;
inline constexpr uint32_t kArgumentRegisterCount = 8;
inline constexpr uint32_t kFloatArgumentRegisterCount = 13;
inline constexpr uint32_t kMinimumFrame = kArgumentSaveArea + 8 * kArgumentRegisterCount;  // 0x70

inline GuestAddress ArgumentSlot(GuestAddress stackPointer, uint32_t index) {
    return stackPointer + kArgumentSaveArea + 8 * index;
}

// Scoped space on the guest stack: pushes a frame on construction and pops it
// on destruction. Locals lie above the frame's argument save area.
class GuestStackFrame {
public:
    explicit GuestStackFrame(uint32_t localBytes = 0, uint32_t outgoingArguments = kArgumentRegisterCount)
        : context_(CurrentContext()), saved_(context_.r1) {
        uint32_t area = kArgumentSaveArea +
                        8 * (outgoingArguments < kArgumentRegisterCount ? kArgumentRegisterCount : outgoingArguments);
        uint32_t size = (area + localBytes + 15u) & ~15u;
        GuestAddress sp = (static_cast<GuestAddress>(saved_) - size) & ~15u;
        Store32(sp, static_cast<GuestAddress>(saved_));
        context_.r1 = sp;
        next_ = sp + area;
        end_ = sp + size;
    }
    ~GuestStackFrame() { context_.r1 = saved_; }
    GuestStackFrame(const GuestStackFrame&) = delete;
    GuestStackFrame& operator=(const GuestStackFrame&) = delete;

    GuestAddress StackPointer() const { return static_cast<GuestAddress>(context_.r1); }

    // Takes `bytes` of the frame's locals (zeroed), aligned to `align`.
    GuestAddress Take(uint32_t bytes, uint32_t align = 8) {
        const GuestAddress at = Reserve(bytes, align);
        std::memset(HostPtr(at), 0, bytes);
        return at;
    }
    // Takes `bytes` of the frame's locals holding a copy of the host bytes at
    // `source` (records already in guest byte order), aligned to `align`: the
    // copy fills every byte, so nothing is zeroed first only to be
    // overwritten.
    GuestAddress TakeCopy(const void* source, uint32_t bytes, uint32_t align = 8) {
        const GuestAddress at = Reserve(bytes, align);
        std::memcpy(HostPtr(at), source, bytes);
        return at;
    }
    template <class T>
    GuestPtr<T> Alloc(uint32_t count = 1) {
        return GuestPtr<T>(Take(static_cast<uint32_t>(sizeof(T)) * count, alignof(T) < 4 ? 4 : alignof(T)));
    }

private:
    GuestAddress Reserve(uint32_t bytes, uint32_t align) {
        const GuestAddress at = (next_ + align - 1) & ~(align - 1);
        if (at + bytes > end_ || at + bytes < at) [[unlikely]]
            OverflowLocals();
        next_ = at + bytes;
        return at;
    }
    [[noreturn]] static void OverflowLocals();
    GuestContext& context_;
    uint64_t saved_;
    GuestAddress next_;
    GuestAddress end_;
};

// ---- the indirect call ------------------------------------------------------

// The host routine a call of guest address `target` reaches without the
// resolver: the indirect-call table entry for a code address, the placeholder
// table entry for a placeholder address; null when the call goes to the
// runtime's resolver.
inline GuestRoutine DispatchedRoutine(uint8_t* base, GuestAddress target) {
    uint32_t offset = (target - kCodeBase) & ~3u;
    if (offset <= kIndirectCallSpan) {
        uint64_t entry;
        std::memcpy(&entry, base + kIndirectCallTableBase + 2ull * offset, sizeof(entry));
        return reinterpret_cast<GuestRoutine>(entry);
    }
    if (uint32_t word = (target - kPlaceholderBase) >> 2; word < kPlaceholderWords) {
        // A test's fake may replace an entry while other threads call.
        if (GuestRoutine* table = g_placeholderRoutines) return __atomic_load_n(&table[word], __ATOMIC_RELAXED);
    }
    return nullptr;
}

// Counts the changes to what DispatchedRoutine answers (a function table
// installed, a routine replaced), so that code may remember an answer until
// the next change.
inline std::atomic<uint64_t> g_dispatchGeneration{1};

// Calls guest address `target` as translated code does: the routine
// DispatchedRoutine names, otherwise the runtime's resolver with the target
// recorded.
inline void CallIndirect(GuestContext& context, uint8_t* base, GuestAddress target) {
    if (GuestRoutine routine = DispatchedRoutine(base, target)) {
        routine(context, base);
        return;
    }
    context.indirectTarget = target;
    zuk::runtime::ResolveIndirectFunction(target)(context, base);
}

// ---- argument marshalling ---------------------------------------------------

template <class T>
struct IsGuestPtr : std::false_type {};
template <class T>
struct IsGuestPtr<GuestPtr<T>> : std::true_type {};

template <class T>
inline constexpr bool kIsFloatArg = std::is_floating_point_v<std::remove_cvref_t<T>>;

template <class T>
inline constexpr bool kIsArgType =
    std::is_integral_v<T> || std::is_enum_v<T> || std::is_floating_point_v<T> || IsGuestPtr<T>::value;

// Position of each argument: its slot (and so its integer register) and, for
// floats, its floating-point register.
template <class... A>
struct ArgumentLayout {
    static constexpr size_t kCount = sizeof...(A);
    static constexpr std::array<bool, kCount> kFloat{kIsFloatArg<A>...};
    static constexpr std::array<uint32_t, kCount> FloatRegisters() {
        std::array<uint32_t, kCount> result{};
        uint32_t next = 1;
        for (size_t i = 0; i < kCount; ++i) result[i] = kFloat[i] ? next++ : 0;
        return result;
    }
    static constexpr std::array<uint32_t, kCount> kFpr = FloatRegisters();
};

template <class T>
inline T FromInteger(uint64_t value) {
    if constexpr (std::is_same_v<T, bool>) {
        return static_cast<uint8_t>(value) != 0;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(FromInteger<std::underlying_type_t<T>>(value));
    } else if constexpr (IsGuestPtr<T>::value) {
        return T(static_cast<GuestAddress>(value));
    } else {
        return static_cast<T>(value);
    }
}

template <class T>
inline uint64_t ToInteger(T value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? 1 : 0;
    } else if constexpr (std::is_enum_v<T>) {
        return ToInteger(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (IsGuestPtr<T>::value) {
        return value.Address();
    } else if constexpr (std::is_signed_v<T>) {
        return static_cast<uint64_t>(static_cast<int64_t>(value));
    } else {
        return static_cast<uint64_t>(value);
    }
}

template <class T>
inline T ReadArgument(const GuestContext& context, uint32_t slot, uint32_t fpr) {
    if constexpr (std::is_floating_point_v<T>) {
        double value = fpr <= kFloatArgumentRegisterCount
                           ? context.f[fpr]
                           : LoadDouble(ArgumentSlot(static_cast<GuestAddress>(context.r1), slot));
        if constexpr (std::is_same_v<T, float>) return RegisterToFloat(value);
        else return value;
    } else {
        uint64_t value = slot < kArgumentRegisterCount
                             ? context.r(3 + static_cast<int>(slot))
                             : (sizeof(T) == 8 ? Load64(ArgumentSlot(static_cast<GuestAddress>(context.r1), slot))
                                               : Load32(ArgumentSlot(static_cast<GuestAddress>(context.r1), slot) + 4));
        return FromInteger<T>(value);
    }
}

template <class T>
inline void WriteArgument(GuestContext& context, uint32_t slot, uint32_t fpr, T value) {
    if constexpr (std::is_floating_point_v<T>) {
        double d = std::is_same_v<T, float> ? FloatToRegister(static_cast<float>(value)) : static_cast<double>(value);
        if (fpr <= kFloatArgumentRegisterCount) context.f[fpr] = d;
        else StoreDouble(ArgumentSlot(static_cast<GuestAddress>(context.r1), slot), d);
    } else {
        uint64_t v = ToInteger(value);
        if (slot < kArgumentRegisterCount) context.r(3 + static_cast<int>(slot)) = v;
        else Store64(ArgumentSlot(static_cast<GuestAddress>(context.r1), slot), v);
    }
}

template <class R>
inline void WriteResult(GuestContext& context, R value) {
    if constexpr (std::is_same_v<R, float>) context.f[1] = FloatToRegister(value);
    else if constexpr (std::is_same_v<R, double>) context.f[1] = value;
    else context.r3 = ToInteger(value);
}

template <class R>
inline R ReadResult(const GuestContext& context) {
    if constexpr (std::is_same_v<R, float>) return RegisterToFloat(context.f[1]);
    else if constexpr (std::is_same_v<R, double>) return context.f[1];
    else return FromInteger<R>(context.r3);
}

// Reads the arguments of a routine of type R(A...) from the register record
// (and the caller's argument area), calls `function` with them and writes its
// result: the adapter's work, for any callable (a typed routine, a test fake).
template <class R, class... A, class F, size_t... I>
inline void CallWithArgumentsImpl(GuestContext& context, F&& function, std::index_sequence<I...>) {
    using Layout = ArgumentLayout<A...>;
    static_assert((kIsArgType<A> && ...), "routine arguments are integers, enums, floats or GuestPtr");
    if constexpr (std::is_void_v<R>) {
        function(ReadArgument<A>(context, static_cast<uint32_t>(I), Layout::kFpr[I])...);
    } else {
        static_assert(kIsArgType<R>, "routine results are integers, enums, floats or GuestPtr");
        WriteResult<R>(context, function(ReadArgument<A>(context, static_cast<uint32_t>(I), Layout::kFpr[I])...));
    }
}

template <class R, class... A, class F>
inline void CallWithArguments(GuestContext& context, F&& function) {
    CallWithArgumentsImpl<R, A...>(context, static_cast<F&&>(function), std::index_sequence_for<A...>{});
}

// What a routine's type says: its result, and a call of a guest address with
// exactly its parameter types.
template <class F>
struct RoutineSignature;
template <class R, class... A>
struct RoutineSignature<R (*)(A...)> {
    using Result = R;
    static R CallAt(GuestAddress target, A... args);
};
template <class R, class... A>
struct RoutineSignature<R (*)(A...) noexcept> : RoutineSignature<R (*)(A...)> {};

template <auto Function, class R, class... A>
inline void AdaptSignature(GuestContext& context, R (*)(A...)) {
    CallWithArguments<R, A...>(context, Function);
}
template <auto Function, class R, class... A>
inline void AdaptSignature(GuestContext& context, R (*)(A...) noexcept) {
    CallWithArguments<R, A...>(context, Function);
}

// Exposes a typed function in the translated-routine shape. Only r3 or f1
// (the result) change; every other register is left as it was.
template <auto Function>
void Adapt(GuestContext& context, uint8_t* /*base*/) {
    AdaptSignature<Function>(context, Function);
}

// ---- calling a guest address ------------------------------------------------

template <class R, class... A>
inline R CallGuestInFrame(GuestContext& context, GuestAddress target, A... args) {
    using Layout = ArgumentLayout<A...>;
    [&]<size_t... I>(std::index_sequence<I...>) {
        (WriteArgument<A>(context, static_cast<uint32_t>(I), Layout::kFpr[I], args), ...);
    }
    (std::index_sequence_for<A...>{});
    CallIndirect(context, g_memoryBase, target);
    if constexpr (!std::is_void_v<R>) return ReadResult<R>(context);
}

// Calls guest address `target` with typed arguments. Up to eight argument
// slots travel in registers; the callee's own save area for them is the one
// the running frame reserves (every frame has eight slots, and they belong to
// the routine running now, which has read its own arguments), so no frame is
// pushed. A call with more slots pushes a frame whose argument area holds
// them, leaving the running frame's locals alone.
template <class R = void, class... A>
inline R CallGuest(GuestAddress target, A... args) {
    GuestContext& context = CurrentContext();
    if constexpr (sizeof...(A) > kArgumentRegisterCount) {
        GuestStackFrame frame(0, static_cast<uint32_t>(sizeof...(A)));
        return CallGuestInFrame<R, A...>(context, target, args...);
    } else {
        return CallGuestInFrame<R, A...>(context, target, args...);
    }
}

// The address in slot `slot` of the virtual table whose address is the
// object's first word; 0 for a null object or an object without a table.
inline GuestAddress VirtualSlotTarget(GuestAddress object, uint32_t slot) {
    const GuestAddress table = object != 0 ? Load32(object) : 0;
    return table != 0 ? Load32(table + 4 * slot) : 0;
}

// Calls slot `slot` of the virtual table whose address is the object's first
// word, with the object as the first argument. A null object or an object
// without a class table (an image that lacks it) calls address 0, which is
// logged as unregistered and answers 0, instead of reading the null page.
template <class R = void, class... A>
inline R CallVirtual(GuestAddress object, uint32_t slot, A... args) {
    return CallGuest<R>(VirtualSlotTarget(object, slot), object, args...);
}

// A typed routine's registered guest address and the routine the program's
// function table registers there (0 and null for a routine it does not
// register).
struct RegisteredEntry {
    GuestAddress address;
    GuestRoutine routine;
};
RegisteredEntry RegisteredEntryOf(const void* function);

// Looked up once, while the program starts (zero before that, which only sends
// a call the long way round).
template <auto Function>
inline const RegisteredEntry kRegisteredEntry = RegisteredEntryOf(reinterpret_cast<const void*>(Function));

// The dispatch generation in which a call of `Function`'s address was last
// seen to reach the routine registered there (0: not yet).
template <auto Function>
inline std::atomic<uint64_t> g_registeredEntrySeen{0};

// Whether a call of `target`, `Function`'s registered address, reaches the
// routine registered there; the dispatch tables are read again only after
// they changed.
template <auto Function>
inline bool ReachesRegisteredEntry(GuestAddress target) {
    const uint64_t now = g_dispatchGeneration.load(std::memory_order_relaxed);
    if (g_registeredEntrySeen<Function>.load(std::memory_order_relaxed) == now) return true;
    // The tables as the change that made this generation (or a later one)
    // left them: an acquire load pairs with the change's increment.
    const uint64_t checked = g_dispatchGeneration.load(std::memory_order_acquire);
    if (DispatchedRoutine(g_memoryBase, target) != kRegisteredEntry<Function>.routine) return false;
    g_registeredEntrySeen<Function>.store(checked, std::memory_order_relaxed);
    return true;
}

// Whether a call of guest address `target` reaches the typed routine
// `Function` itself: `target` is the address `Function` is registered under
// and a call of it reaches the routine registered there (no loader or test put
// another one in its place). Lets a caller that knows what `Function` answers
// skip the call.
template <auto Function>
inline bool CallReachesDirectly(GuestAddress target) {
    const RegisteredEntry& known = kRegisteredEntry<Function>;
    return target == known.address && known.routine != nullptr && ReachesRegisteredEntry<Function>(target);
}

// CallVirtual for a slot whose usual occupant is the typed routine `Function`
// (its first parameter the object): when the slot holds the address
// `Function` is registered under and a call of that address reaches the
// routine registered there (no loader or test put another one in its place),
// `Function` is called directly with the same arguments and the register
// record is left as it was; anything else in the slot is called as
// CallVirtual calls it.
template <auto Function, class... A>
inline auto CallVirtualDirect(GuestAddress object, uint32_t slot, A... args) ->
    typename RoutineSignature<decltype(Function)>::Result {
    using R = typename RoutineSignature<decltype(Function)>::Result;
    const GuestAddress target = VirtualSlotTarget(object, slot);
    if (CallReachesDirectly<Function>(target)) [[likely]]
        return Function(object, args...);
    return CallGuest<R>(target, object, args...);
}

// A per-frame call of the written routine `Function` that still honours what
// stands at its registered address: while a call of that address reaches
// `Function` itself it is called directly; a routine a loader, test or
// benchmark put in its place is called through the table.
template <auto Function, class... A>
inline auto CallRegistered(A... args) -> typename RoutineSignature<decltype(Function)>::Result {
    using R = typename RoutineSignature<decltype(Function)>::Result;
    const GuestAddress target = kRegisteredEntry<Function>.address;
    if (CallReachesDirectly<Function>(target)) [[likely]]
        return Function(args...);
    return CallGuest<R>(target, args...);
}

template <class R, class... A>
R RoutineSignature<R (*)(A...)>::CallAt(GuestAddress target, A... args) {
    return CallGuest<R, A...>(target, args...);
}

}  // namespace guest

// Registers a typed routine in the function table under a guest address (or,
// with GUEST_ROUTINE, under a deterministic placeholder address). Write it at
// namespace scope right after the routine's definition; the build scans for
// these lines to generate the table.
#define GUEST_ROUTINE_AT(address, Name)                                                                               \
    void GuestRoutine_##Name(::guest::GuestContext& context, uint8_t* base) { ::guest::Adapt<&Name>(context, base); } \
    const void* GuestRoutineTarget_##Name() { return reinterpret_cast<const void*>(&Name); }                          \
    static_assert((address) == 0 || ((address)&3) == 0, "guest routines start on a code word")

#define GUEST_ROUTINE(Name) GUEST_ROUTINE_AT(0, Name)

// Registers a routine already written in the translated shape.
#define GUEST_RAW_ROUTINE_AT(address, Name)                                                          \
    void GuestRoutine_##Name(::guest::GuestContext& context, uint8_t* base) { Name(context, base); } \
    const void* GuestRoutineTarget_##Name() { return reinterpret_cast<const void*>(&Name); }         \
    static_assert((address) == 0 || ((address)&3) == 0, "guest routines start on a code word")

#define GUEST_RAW_ROUTINE(Name) GUEST_RAW_ROUTINE_AT(0, Name)

// A routine that is declared (typed, in its owner's header) but not written
// yet. The pending line defines the declared function with a body that only
// forwards the call through the function table to the routine's guest
// address: the console address given, or with GUEST_PENDING the placeholder
// address the routine's name gets (the same once it is written). Nothing is
// registered at that address, so the call reaches a test's fake there, or the
// runtime's answer for an address nobody registered. Write it at namespace
// scope in the owner's source, with the parameter list in parentheses and then
// the parameters' names:
//   GUEST_PENDING_AT(0x821F7908, RequestFileLoadEnd, (GuestPtr<FileLoadTask> task, int32_t mode), task, mode);
//   GUEST_PENDING(InitFrameInputGlobals, ());
// The result type comes from the declaration; parameters that differ from it
// do not compile. Writing the routine replaces the pending line by its
// definition and GUEST_ROUTINE[_AT] line; callers do not change.
// clang-format off
#define GUEST_PENDING_AT(address, Name, Parameters, ...)                                                        \
    const void* GuestRoutineTarget_##Name();                                                                    \
    static constexpr auto GuestPendingDeclaration_##Name = &Name;                                               \
    auto Name Parameters -> ::guest::RoutineSignature<decltype(&Name)>::Result {                                \
        return ::guest::RoutineSignature<decltype(&Name)>::CallAt(address __VA_OPT__(, ) __VA_ARGS__);          \
    }                                                                                                           \
    const void* GuestRoutineTarget_##Name() { return reinterpret_cast<const void*>(&Name); }                    \
    static_assert(GuestPendingDeclaration_##Name == &Name, "a pending line stands in its routine's namespace"); \
    static_assert((address) != 0 && ((address)&3) == 0, "a pending routine's console address is a code word")

#define GUEST_PENDING(Name, Parameters, ...)                                                                    \
    const void* GuestRoutineTarget_##Name();                                                                    \
    static constexpr auto GuestPendingDeclaration_##Name = &Name;                                               \
    auto Name Parameters -> ::guest::RoutineSignature<decltype(&Name)>::Result {                                \
        static const ::guest::GuestAddress placeholder = ::guest::AddressOfTarget(GuestRoutineTarget_##Name()); \
        return ::guest::RoutineSignature<decltype(&Name)>::CallAt(placeholder __VA_OPT__(, ) __VA_ARGS__);      \
    }                                                                                                           \
    const void* GuestRoutineTarget_##Name() { return reinterpret_cast<const void*>(&Name); }                    \
    static_assert(GuestPendingDeclaration_##Name == &Name, "a pending line stands in its routine's namespace")
// clang-format on

// The guest address a routine is registered under (or, for a pending routine,
// the address it forwards to).
#define GUEST_ADDRESS_OF(Name) ::guest::RegisteredAddressOf<&Name>()
