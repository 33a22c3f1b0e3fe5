#include "runtime/guest_thread.h"

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <map>

#include <xmmintrin.h>

#include "guest/machine.h"
#include "guest/routine.h"
#include "zuk/log.h"

namespace zuk {
namespace {

constexpr guest::GuestAddress kStackRegionBase = 0x10000000;
constexpr guest::GuestAddress kStackRegionEnd = 0x18000000;

struct StackRegion {
    std::mutex mutex;
    std::map<guest::GuestAddress, uint32_t> free{{kStackRegionBase, kStackRegionEnd - kStackRegionBase}};
};

StackRegion& Stacks() {
    static StackRegion region;
    return region;
}

thread_local GuestThread* t_currentThread = nullptr;
std::atomic<uint32_t> g_nextThreadId{1};

// Guest threads that have started and not yet finished.
struct RunningThreads {
    std::mutex mutex;
    std::condition_variable changed;
    uint32_t count = 0;
};

RunningThreads& Running() {
    static RunningThreads running;
    return running;
}

uint32_t RoundStack(uint32_t size) { return (size + 0xFFFFu) & ~0xFFFFu; }

}  // namespace

namespace {
std::atomic<int> g_stackFill{-1};
}  // namespace

void SetGuestStackFillByte(int value) { g_stackFill.store(value >= 0 && value <= 255 ? value : -1); }

guest::GuestAddress AllocateGuestStack(uint32_t size) {
    size = RoundStack(size ? size : GuestThread::kDefaultStackSize);
    StackRegion& r = Stacks();
    std::lock_guard lock(r.mutex);
    for (auto it = r.free.begin(); it != r.free.end(); ++it) {
        if (it->second < size) continue;
        guest::GuestAddress base = it->first;
        uint32_t left = it->second - size;
        r.free.erase(it);
        if (left) r.free.emplace(base + size, left);
        if (const int fill = g_stackFill.load(); fill >= 0) std::memset(guest::HostPtr(base), fill, size);
        return base;
    }
    return 0;
}

// The stack's contents are left as they are: nothing may rely on a new
// thread's stack being zero, and a thread's last steps must not touch guest
// memory that its waiter may already be releasing.
void FreeGuestStack(guest::GuestAddress base, uint32_t size) {
    size = RoundStack(size ? size : GuestThread::kDefaultStackSize);
    StackRegion& r = Stacks();
    std::lock_guard lock(r.mutex);
    auto it = r.free.emplace(base, size).first;
    auto next = std::next(it);
    if (next != r.free.end() && it->first + it->second == next->first) {
        it->second += next->second;
        r.free.erase(next);
    }
    if (it != r.free.begin()) {
        auto prev = std::prev(it);
        if (prev->first + prev->second == it->first) {
            prev->second += it->second;
            r.free.erase(it);
        }
    }
}

std::shared_ptr<GuestThread> GuestThread::Create(guest::GuestAddress entry, uint32_t parameter, uint32_t stackSize,
                                                 std::string name) {
    guest::GuestAddress stack = AllocateGuestStack(stackSize);
    if (!stack) {
        ZUK_LOG_ERROR("core", "No guest stack of {} bytes left for a new thread", stackSize);
        return nullptr;
    }
    std::shared_ptr<GuestThread> thread(new GuestThread());
    thread->entry_ = entry;
    thread->parameter_ = parameter;
    thread->stack_base_ = stack;
    thread->stack_size_ = RoundStack(stackSize ? stackSize : kDefaultStackSize);
    thread->id_ = g_nextThreadId.fetch_add(1);
    thread->name_ = std::move(name);
    thread->context_ = std::make_unique<guest::GuestContext>();
    guest::GuestContext& c = *thread->context_;
    c.fpscr = guest::kDefaultFpControl;
    c.r1 = (stack + thread->stack_size_ - guest::kMinimumFrame) & ~15u;
    c.r3 = parameter;

    // The host thread holds a reference until it ends, so the object outlives
    // every access the thread makes to it.
    std::thread([self = thread] { self->Run(); }).detach();
    return thread;
}

GuestThread::~GuestThread() {
    if (!stack_released_) FreeGuestStack(stack_base_, stack_size_);
}

void GuestThread::Run() {
    {
        std::unique_lock lock(mutex_);
        host_ = pthread_self();
        NameHostThread();
        changed_.wait(lock, [this] { return suspend_count_ == 0; });
    }
    {
        std::lock_guard lock(Running().mutex);
        ++Running().count;
    }
    t_currentThread = this;
    _mm_setcsr(context_->fpscr);
    {
        guest::ScopedContextBinding binding(*context_);
        guest::CallIndirect(*context_, guest::g_memoryBase, entry_);
    }
    t_currentThread = nullptr;
    // The stack goes back before anyone can see the thread finished: after
    // that, its waiter may release guest memory itself.
    FreeGuestStack(stack_base_, stack_size_);
    // The running count too: once the thread is seen finished, its waiter
    // may end the process, and the count goes with the other statics.
    {
        std::lock_guard lock(Running().mutex);
        --Running().count;
        Running().changed.notify_all();
    }
    // From here on the thread touches only its own object, which it holds.
    std::lock_guard lock(mutex_);
    stack_released_ = true;
    exit_code_ = static_cast<uint32_t>(context_->r3);
    finished_ = true;
    host_.reset();
    changed_.notify_all();
}

bool GuestThread::WaitForRunningThreads(std::chrono::milliseconds timeout) {
    std::unique_lock lock(Running().mutex);
    return Running().changed.wait_for(lock, timeout, [] { return Running().count == 0; });
}

uint32_t GuestThread::Resume() {
    std::lock_guard lock(mutex_);
    uint32_t previous = suspend_count_;
    if (suspend_count_ > 0 && --suspend_count_ == 0) changed_.notify_all();
    return previous;
}

bool GuestThread::Wait(std::optional<std::chrono::milliseconds> timeout) {
    std::unique_lock lock(mutex_);
    if (!timeout) {
        changed_.wait(lock, [this] { return finished_; });
        return true;
    }
    return changed_.wait_for(lock, *timeout, [this] { return finished_; });
}

bool GuestThread::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

uint32_t GuestThread::exitCode() const {
    std::lock_guard lock(mutex_);
    return exit_code_;
}

std::string GuestThread::name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

void GuestThread::set_name(std::string name) {
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
    NameHostThread();
}

void GuestThread::NameHostThread() {
    if (!host_) return;
    // The host keeps 15 characters and a terminator.
    std::string shown = name_.empty() ? "guest " + std::to_string(id_) : name_.substr(0, 15);
    pthread_setname_np(*host_, shown.c_str());
}

GuestThread* GuestThread::Current() { return t_currentThread; }

}  // namespace zuk
