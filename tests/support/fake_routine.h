// A recording fake at a guest address for the length of a scope (one test):
// it takes the place of whatever the function table reaches there (a pending
// routine's address, a written routine's address, a virtual slot's or a
// callback's target), records each call's arguments in order and answers
// scripted results.
//
//   guest::testing::FakeRoutine fake(&game::files::RequestFileLoadEnd);  // signature and address from the declaration
//   guest::testing::FakeRoutine<uint32_t(GuestPtr<Task>, int32_t)> slot(address);  // any address
//   fake.ReturnsInOrder({1, 0});
//   ... run the code under test ...
//   EXPECT_EQ(fake.callCount(), 2u);
//   EXPECT_EQ(std::get<1>(fake.calls()[0]), 3);
//
// The fake replaces the table entry, so it answers calls that go through the
// table: calls by address (CallGuest, CallVirtual, translated code) and calls
// of pending routines, whose bodies forward through it. A direct C++ call of a
// written routine does not consult the table and still runs the routine.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "guest/kit.h"

namespace guest::testing {
namespace detail {

// A fake's place in the function table: a trampoline from a small pool leads
// the table entry to the fake's Answer.
class FakeSlot {
public:
    FakeSlot(const FakeSlot&) = delete;
    FakeSlot& operator=(const FakeSlot&) = delete;

    GuestAddress address() const { return address_; }

protected:
    FakeSlot() = default;
    virtual ~FakeSlot();

    // Puts the fake at `address`; a test failure when the address is 0 or the
    // pool is used up.
    void Install(GuestAddress address);
    // Gives back the entry the fake replaced (done by the destructor too).
    void Uninstall();
    virtual void Answer(GuestContext& context) = 0;

private:
    friend struct FakeRegistry;
    GuestAddress address_ = 0;
    GuestRoutine previous_ = nullptr;
    int slot_ = -1;
};

// Undoes every fake still in place, newest first (the fixture's end of a
// test; a fake that outlives it no longer touches the table).
void RestoreAllFakes();

struct NoResult {};

}  // namespace detail

template <class Signature>
class FakeRoutine;

template <class R, class... A>
class FakeRoutine<R(A...)> : public detail::FakeSlot {
public:
    using Call = std::tuple<A...>;
    using Result = std::conditional_t<std::is_void_v<R>, detail::NoResult, R>;

    // A fake at a guest address.
    explicit FakeRoutine(GuestAddress address) { Install(address); }
    // A fake at the address of a declared routine (GUEST_ADDRESS_OF: its
    // registration or pending line).
    explicit FakeRoutine(R (*routine)(A...)) { Install(AddressOf(routine)); }
    ~FakeRoutine() override { Uninstall(); }

    // The arguments of each call so far, in order.
    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    size_t callCount() const {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }

    // The result of every call (without a script, calls answer 0).
    void Returns(Result value) requires(!std::is_void_v<R>) {
        std::lock_guard lock(mutex_);
        result_ = value;
    }
    // The results of the next calls, in order; then Returns' value.
    void ReturnsInOrder(std::initializer_list<Result> values) requires(!std::is_void_v<R>) {
        std::lock_guard lock(mutex_);
        script_.assign(values.begin(), values.end());
        next_ = 0;
    }
    // Runs `behaviour` for each call (after recording it), for a fake that
    // must write through its arguments; its result is the call's result.
    void Invokes(std::function<R(A...)> behaviour) {
        std::lock_guard lock(mutex_);
        behaviour_ = std::move(behaviour);
    }

private:
    void Answer(GuestContext& context) override {
        CallWithArguments<R, A...>(context, [this](A... args) -> R { return Record(args...); });
    }

    R Record(A... args) {
        std::function<R(A...)> behaviour;
        {
            std::lock_guard lock(mutex_);
            calls_.emplace_back(args...);
            behaviour = behaviour_;
            if constexpr (!std::is_void_v<R>) {
                if (!behaviour) return next_ < script_.size() ? script_[next_++] : result_;
            }
        }
        if (behaviour) return behaviour(args...);
        if constexpr (!std::is_void_v<R>) return R{};
    }

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    Result result_{};
    std::vector<Result> script_;
    size_t next_ = 0;
    std::function<R(A...)> behaviour_;
};

template <class R, class... A>
FakeRoutine(R (*)(A...)) -> FakeRoutine<R(A...)>;

}  // namespace guest::testing
