// Guest memory: one 4 GiB + 4 KiB host reservation holding the console's
// 32-bit, big-endian address space, and the big-endian value types that game
// records are made of.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace guest {

using GuestAddress = uint32_t;

// Host base of the guest reservation; set by zuk::GuestMemory.
inline uint8_t* g_memoryBase = nullptr;

// Addresses at or above 0xE0000000 live 4096 bytes further into the host
// view. The offset comes from a comparison, not a branch.
inline uint8_t* HostPtr(GuestAddress address) {
    return g_memoryBase + address + (static_cast<uint64_t>(address >= 0xE0000000u) << 12);
}

// HostPtr through a base the caller holds in a local. A store through a
// uint8_t pointer may change the global base as far as the compiler knows,
// so a loop that stores through HostPtr reloads it after every write.
inline uint8_t* HostPtrFrom(uint8_t* base, GuestAddress address) {
    return base + address + (static_cast<uint64_t>(address >= 0xE0000000u) << 12);
}

// HostPtr for per-frame paths whose addresses lie below 0xE0000000 (the game
// image, the heaps, the data pages): the same answer, with the top range
// reached through a branch such addresses never take (its step is out of line
// so that the compiler keeps the branch instead of computing both views).
[[gnu::cold, gnu::noinline]] inline uint8_t* HostPtrTopRange(GuestAddress address) {
    return g_memoryBase + address + 0x1000;
}
inline uint8_t* HostPtrLikelyLow(GuestAddress address) {
    if (address >= 0xE0000000u) [[unlikely]]
        return HostPtrTopRange(address);
    return g_memoryBase + address;
}

// The host view of the `bytes` bytes from `first` when they lie in one piece
// of it (below the top of the 32-bit space and on one side of 0xE0000000), so
// that a whole guest array can be walked through one host pointer after this
// one check; nullptr when they do not (such a run is walked address by
// address, in the guest's 32-bit arithmetic).
inline uint8_t* HostRunPtr(GuestAddress first, uint64_t bytes) {
    const uint64_t end = uint64_t{first} + bytes;
    if (end > 0x100000000ull || (first < 0xE0000000u && end > 0xE0000000u)) return nullptr;
    return HostPtr(first);
}

// Whether the `bytes` bytes from `first` are guest memory that holds data: past
// the inaccessible first page, clear of the device registers
// (0x7F000000..0x7FFFFFFF) and within the 32-bit space. A pointer that a data
// file or a game-image value supplies is checked with it before it is read.
inline bool IsGuestDataRange(GuestAddress first, uint64_t bytes) {
    constexpr uint64_t kFirstDataAddress = 0x1000, kDeviceFirst = 0x7F000000, kDeviceEnd = 0x80000000;
    const uint64_t end = uint64_t{first} + bytes;
    if (first < kFirstDataAddress || end > 0x100000000ull) return false;
    return end <= kDeviceFirst || first >= kDeviceEnd;
}

// Inverse of HostPtr for pointers inside the reservation.
inline GuestAddress GuestAddressOf(const void* host) {
    uint64_t offset = static_cast<uint64_t>(static_cast<const uint8_t*>(host) - g_memoryBase);
    return static_cast<GuestAddress>(offset >= 0xE0001000ull ? offset - 0x1000 : offset);
}

// ---- byte order -----------------------------------------------------------

template <class T>
constexpr T ByteSwap(T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (sizeof(T) == 1) {
        return value;
    } else if constexpr (sizeof(T) == 2) {
        return std::bit_cast<T>(__builtin_bswap16(std::bit_cast<uint16_t>(value)));
    } else if constexpr (sizeof(T) == 4) {
        return std::bit_cast<T>(__builtin_bswap32(std::bit_cast<uint32_t>(value)));
    } else if constexpr (sizeof(T) == 8) {
        return std::bit_cast<T>(__builtin_bswap64(std::bit_cast<uint64_t>(value)));
    } else {
        static_assert(sizeof(T) == 0, "no byte swap for this size");
    }
}

// A value stored in guest (big-endian) byte order. Records in guest memory are
// built from these; reading converts to host order, assigning converts back.
// Alignment and size are those of T, matching the console's natural layout.
template <class T>
struct be {
    static_assert(std::is_trivially_copyable_v<T>);
    T raw;  // guest byte order

    be() = default;
    constexpr be(T value) : raw(ByteSwap(value)) {}
    constexpr operator T() const { return ByteSwap(raw); }
    constexpr T get() const { return ByteSwap(raw); }
    constexpr be& operator=(T value) {
        raw = ByteSwap(value);
        return *this;
    }

    template <class U = T, class = std::enable_if_t<std::is_arithmetic_v<U>>>
    be& operator+=(U v) {
        return *this = get() + v;
    }
    template <class U = T, class = std::enable_if_t<std::is_arithmetic_v<U>>>
    be& operator-=(U v) {
        return *this = get() - v;
    }
    template <class U = T, class = std::enable_if_t<std::is_integral_v<U>>>
    be& operator|=(U v) {
        return *this = get() | v;
    }
    template <class U = T, class = std::enable_if_t<std::is_integral_v<U>>>
    be& operator&=(U v) {
        return *this = get() & v;
    }
    template <class U = T, class = std::enable_if_t<std::is_integral_v<U>>>
    be& operator^=(U v) {
        return *this = get() ^ v;
    }
    template <class U = T, class = std::enable_if_t<std::is_integral_v<U>>>
    be& operator++() {
        return *this = get() + 1;
    }
    template <class U = T, class = std::enable_if_t<std::is_integral_v<U>>>
    be& operator--() {
        return *this = get() - 1;
    }
};

static_assert(sizeof(be<uint32_t>) == 4 && alignof(be<uint32_t>) == 4);
static_assert(sizeof(be<uint64_t>) == 8 && sizeof(be<float>) == 4);

// ---- loads and stores at a guest address ------------------------------------

template <class T>
inline T Load(GuestAddress address) {
    T value;
    std::memcpy(&value, HostPtr(address), sizeof(T));
    return ByteSwap(value);
}

template <class T>
inline void Store(GuestAddress address, T value) {
    value = ByteSwap(value);
    std::memcpy(HostPtr(address), &value, sizeof(T));
}

inline uint8_t Load8(GuestAddress a) { return *HostPtr(a); }
inline uint16_t Load16(GuestAddress a) { return Load<uint16_t>(a); }
inline uint32_t Load32(GuestAddress a) { return Load<uint32_t>(a); }
inline uint64_t Load64(GuestAddress a) { return Load<uint64_t>(a); }
inline float LoadFloat(GuestAddress a) { return Load<float>(a); }
inline double LoadDouble(GuestAddress a) { return Load<double>(a); }
inline void Store8(GuestAddress a, uint8_t v) { *HostPtr(a) = v; }
inline void Store16(GuestAddress a, uint16_t v) { Store<uint16_t>(a, v); }
inline void Store32(GuestAddress a, uint32_t v) { Store<uint32_t>(a, v); }
inline void Store64(GuestAddress a, uint64_t v) { Store<uint64_t>(a, v); }
inline void StoreFloat(GuestAddress a, float v) { Store<float>(a, v); }
inline void StoreDouble(GuestAddress a, double v) { Store<double>(a, v); }

// A 16-byte vector in host order: element 0 is the least significant byte.
// A guest vector load or store reverses all sixteen bytes.
struct Vector128 {
    uint8_t bytes[16];
};

inline Vector128 Load128(GuestAddress a) {
    Vector128 v;
    const uint8_t* p = HostPtr(a);
    for (int i = 0; i < 16; ++i) v.bytes[i] = p[15 - i];
    return v;
}

inline void Store128(GuestAddress a, const Vector128& v) {
    uint8_t* p = HostPtr(a);
    for (int i = 0; i < 16; ++i) p[15 - i] = v.bytes[i];
}

// Guest strings are byte strings; copies a terminated one (at most maxLength bytes).
inline size_t GuestStrLen(GuestAddress a, size_t maxLength) {
    const uint8_t* p = HostPtr(a);
    size_t n = 0;
    while (n < maxLength && p[n] != 0) ++n;
    return n;
}

// strncpy for text in guest memory: copies bytes from the front up to the
// terminator or `count`, then fills the rest of the `count` bytes with zeros
// (a text of `count` bytes or more gets no terminator). One byte at a time, so
// it stays defined when the two ranges overlap (a record copied onto itself).
inline void GuestStrNCopy(char* destination, const char* source, size_t count) {
    size_t i = 0;
    for (; i < count && source[i] != 0; ++i) destination[i] = source[i];
    for (; i < count; ++i) destination[i] = 0;
}

// ---- typed guest pointers ---------------------------------------------------

// A guest address of a T, stored big-endian like every pointer in guest
// records; dereferences through the guest base.
template <class T>
class GuestPtr {
public:
    // A local that is never assigned is null, not whatever was on the stack.
    constexpr GuestPtr() : address_(0u) {}
    constexpr GuestPtr(GuestAddress address) : address_(address) {}
    constexpr GuestPtr(std::nullptr_t) : address_(0u) {}
    template <class U, class = std::enable_if_t<std::is_void_v<T> && !std::is_void_v<U>>>
    constexpr GuestPtr(GuestPtr<U> other) : address_(other.Address()) {}

    constexpr GuestAddress Address() const { return address_.get(); }
    T* Get() const { return reinterpret_cast<T*>(HostPtr(Address())); }
    explicit constexpr operator bool() const { return address_.raw != 0; }

    template <class U = T, class = std::enable_if_t<!std::is_void_v<U>>>
    U* operator->() const {
        return Get();
    }
    template <class U = T, class = std::enable_if_t<!std::is_void_v<U>>>
    U& operator*() const {
        return *Get();
    }
    template <class U = T, class = std::enable_if_t<!std::is_void_v<U>>>
    U& operator[](int64_t index) const {
        return *reinterpret_cast<U*>(HostPtr(Address() + static_cast<GuestAddress>(index * sizeof(U))));
    }
    template <class U = T, class = std::enable_if_t<!std::is_void_v<U>>>
    GuestPtr operator+(int64_t n) const {
        return GuestPtr(Address() + static_cast<GuestAddress>(n * sizeof(U)));
    }
    template <class U = T, class = std::enable_if_t<!std::is_void_v<U>>>
    GuestPtr operator-(int64_t n) const {
        return GuestPtr(Address() - static_cast<GuestAddress>(n * sizeof(U)));
    }
    template <class U = T, class = std::enable_if_t<!std::is_void_v<U>>>
    GuestPtr& operator+=(int64_t n) {
        return *this = *this + n;
    }

    template <class U>
    GuestPtr<U> Cast() const {
        return GuestPtr<U>(Address());
    }

    friend constexpr bool operator==(GuestPtr a, GuestPtr b) { return a.address_.raw == b.address_.raw; }
    friend constexpr bool operator==(GuestPtr a, std::nullptr_t) { return a.address_.raw == 0; }

private:
    be<GuestAddress> address_;
};

static_assert(sizeof(GuestPtr<int>) == 4 && alignof(GuestPtr<int>) == 4);

template <class T>
inline GuestPtr<T> ToGuest(T* host) {
    return GuestPtr<T>(GuestAddressOf(host));
}

}  // namespace guest
