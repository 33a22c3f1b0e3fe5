// The console runtime library's standard exceptions as the game throws them.
#pragma once

#include <new>

namespace crt {

// The runtime's bad-allocation exception: what operator new throws when no
// block can be had. Nothing in the game catches it.
class BadAllocation : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

[[noreturn]] void ThrowBadAllocation();

}  // namespace crt
