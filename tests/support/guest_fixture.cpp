#include "support/guest_fixture.h"

#include <xmmintrin.h>

#include "runtime/function_table.h"
#include "runtime/guest_thread.h"
#include "support/fake_routine.h"
#include "support/wait_until.h"
#include "runtime/memory.h"

namespace guest::testing {

GuestTest::GuestTest() : memory_(std::make_unique<zuk::GuestMemory>()), context_(std::make_unique<GuestContext>()) {
    if (!memory_->ok()) throw std::runtime_error("guest memory could not be reserved");
    zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
    *context_ = GuestContext{};
    context_->fpscr = kDefaultFpControl;
    _mm_setcsr(kDefaultFpControl);
    context_->r1 = kStackTop - kMinimumFrame;
    binding_ = std::make_unique<ScopedContextBinding>(*context_);
}

GuestTest::~GuestTest() {
    // Threads a test started may still be on their last steps after the test
    // saw what it waited for (a busy machine may keep them there a while);
    // guest memory goes only once they are done.
    if (!zuk::GuestThread::WaitForRunningThreads(zuk::testing::kHangLimit))
        ADD_FAILURE() << "a guest thread was still running when the test ended";
    // The next test starts from the program's own table, whatever fakes or
    // replaced entries this one left behind.
    detail::RestoreAllFakes();
    zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
    binding_.reset();
    _mm_setcsr(kDefaultFpControl);
}

GuestAddress GuestTest::Alloc(uint32_t size, uint32_t align) {
    GuestAddress at = (heapNext_ + align - 1) & ~(align - 1);
    if (at + size > kHeapEnd || at + size < at) {
        ADD_FAILURE() << "test heap exhausted";
        return 0;
    }
    heapNext_ = at + size;
    std::memset(HostPtr(at), 0, size);
    return at;
}

GuestAddress GuestTest::PlaceString(std::string_view text) {
    GuestAddress at = Alloc(static_cast<uint32_t>(text.size()) + 1, 4);
    std::memcpy(HostPtr(at), text.data(), text.size());
    return at;
}

GuestAddress GuestTest::PlaceBytes(const void* data, uint32_t size, uint32_t align) {
    GuestAddress at = Alloc(size, align);
    std::memcpy(HostPtr(at), data, size);
    return at;
}

GuestAddress GuestTest::PlaceVtable(std::initializer_list<GuestAddress> slots) {
    GuestAddress at = Alloc(static_cast<uint32_t>(slots.size()) * 4, 4);
    GuestAddress p = at;
    for (GuestAddress slot : slots) {
        Store32(p, slot);
        p += 4;
    }
    return at;
}

GuestAddress GuestTest::PlaceObject(GuestAddress vtable, uint32_t extraBytes) {
    GuestAddress at = Alloc(4 + extraBytes, 16);
    Store32(at, vtable);
    return at;
}

}  // namespace guest::testing
