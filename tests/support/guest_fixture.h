// A fresh guest world per test: guest memory, a register record with a guest
// stack bound to the test's thread, a small bump heap outside the image, and
// the test program's function table installed. When the test ends, fakes
// (support/fake_routine.h) still in place are undone and the table is
// installed again.
#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "guest/kit.h"

namespace zuk {
class GuestMemory;
}

namespace guest::testing {

class GuestTest : public ::testing::Test {
public:
    static constexpr GuestAddress kHeapBase = 0x20000000;
    static constexpr GuestAddress kHeapEnd = 0x21000000;
    static constexpr GuestAddress kStackTop = 0x2FFF0000;
    static constexpr uint32_t kStackSize = 0x00100000;

protected:
    GuestTest();
    ~GuestTest() override;

    GuestContext& ctx() { return *context_; }

    // Zeroed space on the test heap.
    GuestAddress Alloc(uint32_t size, uint32_t align = 16);
    // A terminated byte string; returns its address.
    GuestAddress PlaceString(std::string_view text);
    GuestAddress PlaceBytes(const void* data, uint32_t size, uint32_t align = 16);
    // A value stored big-endian (be<> and record types are stored as they are).
    template <class T>
    GuestAddress Place(const T& value) {
        GuestAddress at = Alloc(sizeof(T), alignof(T) < 4 ? 4 : alignof(T));
        if constexpr (std::is_arithmetic_v<T>) Store<T>(at, value);
        else std::memcpy(HostPtr(at), &value, sizeof(T));
        return at;
    }
    // A table of 32-bit guest addresses (a virtual table: pass routine
    // addresses, e.g. GUEST_ADDRESS_OF(Name)); returns its address.
    GuestAddress PlaceVtable(std::initializer_list<GuestAddress> slots);
    // An object whose first word is `vtable`, followed by `extraBytes` zeroes.
    GuestAddress PlaceObject(GuestAddress vtable, uint32_t extraBytes = 0);

private:
    std::unique_ptr<zuk::GuestMemory> memory_;
    std::unique_ptr<GuestContext> context_;
    std::unique_ptr<ScopedContextBinding> binding_;
    GuestAddress heapNext_ = kHeapBase;
};

}  // namespace guest::testing
