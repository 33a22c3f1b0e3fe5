#include "support/fake_routine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>

#include "runtime/function_table.h"

namespace guest::testing::detail {
namespace {

constexpr size_t kSlots = 64;

// A host routine address carries no state: each trampoline finds its fake in
// its own place of this array.
std::array<std::atomic<FakeSlot*>, kSlots> g_slots{};

}  // namespace

// The pool's bookkeeping, a friend of FakeSlot.
struct FakeRegistry {
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    // Fakes in place, oldest first.
    static std::vector<FakeSlot*>& Live() {
        static std::vector<FakeSlot*> live;
        return live;
    }

    static void Answer(FakeSlot* fake, GuestContext& context) { fake->Answer(context); }

    // Takes `fake` out of the table; the caller holds the mutex.
    static void Remove(FakeSlot* fake) {
        auto& live = Live();
        auto it = std::find(live.begin(), live.end(), fake);
        if (it == live.end()) return;
        // A newer fake at the same address stays there and restores, when it
        // goes, what this one replaced.
        auto newer = std::find_if(it + 1, live.end(), [&](FakeSlot* f) { return f->address_ == fake->address_; });
        if (newer != live.end()) (*newer)->previous_ = fake->previous_;
        else zuk::runtime::ReplaceRoutine(fake->address_, fake->previous_);
        g_slots[fake->slot_].store(nullptr, std::memory_order_release);
        fake->slot_ = -1;
        live.erase(it);
    }
};

namespace {

template <size_t I>
void Trampoline(GuestContext& context, uint8_t* /*base*/) {
    if (FakeSlot* fake = g_slots[I].load(std::memory_order_acquire)) {
        FakeRegistry::Answer(fake, context);
    } else {  // the fake went away while a call was on its way
        context.r3 = 0;
        context.f[1] = 0.0;
    }
}

template <size_t... I>
constexpr std::array<GuestRoutine, kSlots> MakeTrampolines(std::index_sequence<I...>) {
    return {&Trampoline<I>...};
}
constexpr std::array<GuestRoutine, kSlots> kTrampolines = MakeTrampolines(std::make_index_sequence<kSlots>{});

}  // namespace

FakeSlot::~FakeSlot() = default;

void FakeSlot::Install(GuestAddress address) {
    address_ = address;
    if (address == 0) {
        ADD_FAILURE() << "a fake needs a guest address: the routine is neither registered nor pending";
        return;
    }
    std::lock_guard lock(FakeRegistry::Mutex());
    for (size_t i = 0; i < kSlots; ++i) {
        FakeSlot* empty = nullptr;
        if (g_slots[i].compare_exchange_strong(empty, this)) {
            slot_ = static_cast<int>(i);
            previous_ = zuk::runtime::ReplaceRoutine(address, kTrampolines[i]);
            FakeRegistry::Live().push_back(this);
            return;
        }
    }
    ADD_FAILURE() << "more than " << kSlots << " fakes at once";
}

void FakeSlot::Uninstall() {
    std::lock_guard lock(FakeRegistry::Mutex());
    if (slot_ >= 0) FakeRegistry::Remove(this);
}

void RestoreAllFakes() {
    std::lock_guard lock(FakeRegistry::Mutex());
    auto& live = FakeRegistry::Live();
    while (!live.empty()) FakeRegistry::Remove(live.back());
}

}  // namespace guest::testing::detail
