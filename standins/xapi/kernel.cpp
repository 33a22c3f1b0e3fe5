#include "standins/xapi/kernel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "guest/machine.h"
#include "standins/xapi/objects.h"
#include "runtime/guest_thread.h"
#include "zuk/log.h"

// Under ThreadSanitizer (GCC says so by a macro, clang by a feature).
#if defined(__SANITIZE_THREAD__)
#define ZUK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZUK_THREAD_SANITIZER 1
#endif
#endif
#if defined(ZUK_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace xapi {

using guest::Load32;
using guest::Store32;

namespace detail {

uint32_t Object::Wait(uint32_t) { return kWaitFailed; }

namespace {

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<Handle, std::shared_ptr<Object>> objects;
    Handle next = 0x00001000;
};

HandleTable& Handles() {
    static HandleTable table;
    return table;
}

}  // namespace

Handle InsertObject(std::shared_ptr<Object> object) {
    HandleTable& t = Handles();
    std::lock_guard lock(t.mutex);
    Handle handle = t.next;
    t.next += 4;
    if (t.next >= 0xFFFFF000u) t.next = 0x00001000;  // never 0 or kInvalidHandleValue
    t.objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<Object> LookupObject(Handle handle) {
    HandleTable& t = Handles();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(handle);
    return it == t.objects.end() ? nullptr : it->second;
}

}  // namespace detail

using detail::LookupAs;
using detail::Object;

namespace {

thread_local uint32_t t_lastError = 0;

// ---- events -----------------------------------------------------------------

class Event : public Object {
public:
    Event(bool manualReset, bool initialState) : manualReset_(manualReset), signalled_(initialState) {}

    void Set() {
        std::lock_guard lock(mutex_);
        signalled_ = true;
        if (manualReset_) changed_.notify_all();
        else changed_.notify_one();
    }
    void Reset() {
        std::lock_guard lock(mutex_);
        signalled_ = false;
    }
    uint32_t Wait(uint32_t milliseconds) override {
        std::unique_lock lock(mutex_);
        auto ready = [this] { return signalled_; };
        if (milliseconds == kInfinite) changed_.wait(lock, ready);
        else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) return kWaitTimeout;
        if (!manualReset_) signalled_ = false;
        return kWaitObject0;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool manualReset_;
    bool signalled_;
};

// ---- threads ----------------------------------------------------------------

class Thread : public Object {
public:
    explicit Thread(std::shared_ptr<zuk::GuestThread> thread) : thread_(std::move(thread)) {}

    uint32_t Wait(uint32_t milliseconds) override {
        if (milliseconds == kInfinite) {
            thread_->Wait();
            return kWaitObject0;
        }
        return thread_->Wait(std::chrono::milliseconds(milliseconds)) ? kWaitObject0 : kWaitTimeout;
    }

    zuk::GuestThread& thread() { return *thread_; }
    std::shared_ptr<zuk::GuestThread> shared() const { return thread_; }
    std::atomic<uint32_t> processor{0};
    std::atomic<int32_t> priority{0};

private:
    std::shared_ptr<zuk::GuestThread> thread_;
};

// Threads by id, for naming by id and for lookups; entries die with the thread object.
struct ThreadRegistry {
    std::mutex mutex;
    std::map<uint32_t, std::weak_ptr<Thread>> byId;
    std::map<uint32_t, std::string> namesOfOtherThreads;
};

ThreadRegistry& Threads() {
    static ThreadRegistry registry;
    return registry;
}

std::shared_ptr<Thread> ThreadById(uint32_t id) {
    ThreadRegistry& r = Threads();
    std::lock_guard lock(r.mutex);
    auto it = r.byId.find(id);
    if (it == r.byId.end()) return nullptr;
    auto thread = it->second.lock();
    if (!thread) r.byId.erase(it);
    return thread;
}

ThreadRecord RecordOf(Thread& t) {
    return ThreadRecord{t.thread().id(), t.processor.load(), t.priority.load(), t.thread().finished(),
                        t.thread().name()};
}

// ---- critical sections ------------------------------------------------------
//
// A record holds a marker and the index of its host lock. The host locks are
// never freed (a thread may still be leaving one as its owner goes), but an
// index given back when its record's owner releases it is handed out again,
// so the table holds the sections alive, not every section ever made. When
// the table is full, a new section fails alone: it is logged and shares one
// fallback lock, still a correct lock, only a coarser one.

constexpr uint32_t kRecordMarker = 0x43534543;  // "CSEC"
constexpr uint32_t kLocksPerChunk = 1024;
constexpr uint32_t kLockChunks = 4096;
constexpr uint32_t kFallbackIndex = 0xFFFFFFFFu;

struct LockTable {
    std::mutex mutex;  // guards growth and the free list
    std::array<std::atomic<std::recursive_mutex*>, kLockChunks> chunks{};
    std::atomic<uint32_t> count{0};
    std::vector<uint32_t> free;  // indices given back
    uint32_t limit = kLockChunks * kLocksPerChunk;
    std::recursive_mutex fallback;
};

LockTable& Locks() {
    static LockTable table;
    return table;
}

std::recursive_mutex* LockAt(uint32_t index) {
    LockTable& t = Locks();
    if (index == kFallbackIndex) return &t.fallback;
    if (index >= t.count.load(std::memory_order_acquire)) return nullptr;
    std::recursive_mutex* chunk = t.chunks[index / kLocksPerChunk].load(std::memory_order_acquire);
    return chunk ? &chunk[index % kLocksPerChunk] : nullptr;
}

// A lock's index for `record`: a given-back one first, else the next new one;
// kFallbackIndex (logged) when the table is full.
uint32_t NewLock(GuestAddress record) {
    LockTable& t = Locks();
    std::lock_guard lock(t.mutex);
    if (!t.free.empty()) {
        uint32_t index = t.free.back();
        t.free.pop_back();
#if defined(ZUK_THREAD_SANITIZER)
        // To the race checker a lock handed out again is a new lock: the lock
        // order it saw under the section that gave it back is not this one's.
        __tsan_mutex_destroy(&t.chunks[index / kLocksPerChunk].load()[index % kLocksPerChunk], 0);
#endif
        return index;
    }
    uint32_t index = t.count.load();
    if (index >= t.limit) {
        ZUK_LOG_ERROR("xapi",
                      "the critical section table is full ({} sections alive): the section at {:08X} shares the "
                      "fallback lock",
                      index, record);
        return kFallbackIndex;
    }
    uint32_t chunk = index / kLocksPerChunk;
    if (!t.chunks[chunk].load()) {
        t.chunks[chunk].store(new std::recursive_mutex[kLocksPerChunk]);
        // Room in the free list for every lock the table holds: giving a
        // section back (a sound bank unloaded in a frame, say) never allocates.
        t.free.reserve(size_t{chunk + 1} * kLocksPerChunk);
    }
    t.count.store(index + 1, std::memory_order_release);
    return index;
}

std::mutex g_recordInit;

// The record's marker word: written last, with release, once the lock's
// index is in place; read first, with acquire, so that a thread that sees
// the marker also sees the index. Big-endian like every guest word.
std::atomic_ref<uint32_t> MarkerWord(GuestAddress record) {
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(guest::HostPtr(record)));
}
constexpr uint32_t kRecordMarkerStored = guest::ByteSwap(kRecordMarker);

void PublishLock(GuestAddress record, uint32_t index) {
    Store32(record + 4, index);
    MarkerWord(record).store(kRecordMarkerStored, std::memory_order_release);
}

std::recursive_mutex* PublishedLock(GuestAddress record) {
    if (MarkerWord(record).load(std::memory_order_acquire) != kRecordMarkerStored) return nullptr;
    return LockAt(Load32(record + 4));
}

std::recursive_mutex& LockOfRecord(GuestAddress record) {
    if (std::recursive_mutex* m = PublishedLock(record)) return *m;
    // A record that was never initialised: give it a lock now, once, even
    // when several threads enter it for the first time together.
    std::lock_guard lock(g_recordInit);
    if (std::recursive_mutex* m = PublishedLock(record)) return *m;
    ZUK_LOG_WARN("xapi", "critical section {:08X} entered before it was initialised", record);
    PublishLock(record, NewLock(record));
    return *PublishedLock(record);
}

std::atomic<uint32_t> g_nextForeignThreadId{0x40000000};
thread_local uint32_t t_foreignThreadId = 0;

}  // namespace

uint32_t GetLastError() { return t_lastError; }
void SetLastError(uint32_t code) { t_lastError = code; }

bool CloseHandle(Handle handle) {
    std::shared_ptr<Object> object;
    {
        auto& t = detail::Handles();
        std::lock_guard lock(t.mutex);
        auto it = t.objects.find(handle);
        if (it != t.objects.end()) {
            object = std::move(it->second);
            t.objects.erase(it);
        }
    }
    if (!object) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return true;
}

uint32_t OpenHandleCount() {
    auto& t = detail::Handles();
    std::lock_guard lock(t.mutex);
    return static_cast<uint32_t>(t.objects.size());
}

Handle CreateEvent(GuestAddress, bool manualReset, bool initialState, GuestAddress) {
    return detail::InsertObject(std::make_shared<Event>(manualReset, initialState));
}

bool SetEvent(Handle event) {
    auto e = LookupAs<Event>(event);
    if (!e) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    e->Set();
    return true;
}

bool ResetEvent(Handle event) {
    auto e = LookupAs<Event>(event);
    if (!e) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    e->Reset();
    return true;
}

uint32_t WaitForSingleObject(Handle handle, uint32_t milliseconds) {
    auto object = detail::LookupObject(handle);
    if (!object) {
        SetLastError(kErrorInvalidHandle);
        return kWaitFailed;
    }
    uint32_t result = object->Wait(milliseconds);
    if (result == kWaitFailed) SetLastError(kErrorInvalidHandle);
    return result;
}

void Sleep(uint32_t milliseconds) {
    if (milliseconds == 0) std::this_thread::yield();
    else std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {

struct HeldStarts {
    std::mutex mutex;
    bool hold = false;
    // Each held thread with the starts (resumes) it waits for.
    std::vector<std::pair<std::shared_ptr<zuk::GuestThread>, uint32_t>> threads;
};

HeldStarts& Held() {
    static HeldStarts held;
    return held;
}

// Resumes `thread`, or keeps the resume for ReleaseHeldThreads while starts
// are held (answering the count a new thread has, 1); the count before.
uint32_t StartOrHold(const std::shared_ptr<zuk::GuestThread>& thread) {
    HeldStarts& h = Held();
    {
        std::lock_guard lock(h.mutex);
        if (h.hold) {
            for (auto& [held, resumes] : h.threads)
                if (held == thread) {
                    ++resumes;
                    return 1;
                }
            h.threads.emplace_back(thread, 1);
            return 1;
        }
    }
    return thread->Resume();
}

}  // namespace

void SetHoldThreadStarts(bool hold) {
    HeldStarts& h = Held();
    std::lock_guard lock(h.mutex);
    h.hold = hold;
}

void ReleaseHeldThreads() {
    std::vector<std::pair<std::shared_ptr<zuk::GuestThread>, uint32_t>> threads;
    {
        HeldStarts& h = Held();
        std::lock_guard lock(h.mutex);
        threads.swap(h.threads);
    }
    for (const auto& [thread, resumes] : threads)
        for (uint32_t n = 0; n < resumes; ++n) thread->Resume();
}

Handle BeginThreadEx(GuestAddress, uint32_t stackSize, GuestAddress start, uint32_t argument, uint32_t flags,
                     GuestAddress threadIdOut) {
    auto guestThread = zuk::GuestThread::Create(start, argument, stackSize);
    if (!guestThread) {
        SetLastError(kErrorNotEnoughMemory);
        return 0;
    }
    auto thread = std::make_shared<Thread>(guestThread);
    {
        ThreadRegistry& r = Threads();
        std::lock_guard lock(r.mutex);
        r.byId[guestThread->id()] = thread;
    }
    if (threadIdOut != 0) Store32(threadIdOut, guestThread->id());
    Handle handle = detail::InsertObject(thread);
    if ((flags & kCreateSuspended) == 0) StartOrHold(guestThread);
    return handle;
}

namespace {
std::atomic<uint32_t> g_failPlacements{0};
}  // namespace

void FailThreadPlacement(uint32_t count) { g_failPlacements.store(count); }

uint32_t SetThreadProcessor(Handle thread, uint32_t processor) {
    auto t = LookupAs<Thread>(thread);
    uint32_t failing = g_failPlacements.load();
    while (failing != 0 && !g_failPlacements.compare_exchange_weak(failing, failing - 1)) {}
    if (!t || processor >= kProcessorCount || failing != 0) {
        SetLastError(t ? kErrorInvalidParameter : kErrorInvalidHandle);
        return 0xFFFFFFFF;
    }
    // Recorded only: the host decides where the thread runs.
    return t->processor.exchange(processor);
}

bool SetThreadPriority(Handle thread, int32_t priority) {
    auto t = LookupAs<Thread>(thread);
    if (!t) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    t->priority.store(priority);
    return true;
}

uint32_t ResumeThread(Handle thread) {
    auto t = LookupAs<Thread>(thread);
    if (!t) {
        SetLastError(kErrorInvalidHandle);
        return 0xFFFFFFFF;
    }
    return StartOrHold(t->shared());
}

bool GetExitCodeThread(Handle thread, uint32_t* code) {
    auto t = LookupAs<Thread>(thread);
    if (!t) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    *code = t->thread().finished() ? t->thread().exitCode() : 259;
    return true;
}

uint32_t GetCurrentThreadId() {
    if (zuk::GuestThread* current = zuk::GuestThread::Current()) return current->id();
    if (t_foreignThreadId == 0) t_foreignThreadId = g_nextForeignThreadId.fetch_add(1);
    return t_foreignThreadId;
}

std::optional<ThreadRecord> QueryThread(Handle thread) {
    auto t = LookupAs<Thread>(thread);
    if (!t) return std::nullopt;
    return RecordOf(*t);
}

std::optional<ThreadRecord> QueryThreadById(uint32_t threadId) {
    if (auto t = ThreadById(threadId)) return RecordOf(*t);
    ThreadRegistry& r = Threads();
    std::lock_guard lock(r.mutex);
    auto it = r.namesOfOtherThreads.find(threadId);
    if (it == r.namesOfOtherThreads.end()) return std::nullopt;
    return ThreadRecord{threadId, 0, 0, false, it->second};
}

void RaiseException(uint32_t code, uint32_t, uint32_t argumentCount, const uint32_t* arguments) {
    if (code != kThreadNameException) {
        ZUK_LOG_WARN("xapi", "exception {:08X} raised; continuing", code);
        return;
    }
    if (argumentCount < 3 || arguments == nullptr || arguments[0] != 0x1000 || arguments[1] == 0) return;
    // The name may fill its field without a terminator: read a bounded run.
    constexpr size_t kMaxName = 32;
    std::string name(reinterpret_cast<const char*>(guest::HostPtr(arguments[1])),
                     guest::GuestStrLen(arguments[1], kMaxName));
    uint32_t id = arguments[2] == 0xFFFFFFFF ? GetCurrentThreadId() : arguments[2];
    if (auto t = ThreadById(id)) {
        t->thread().set_name(name);
        return;
    }
    ThreadRegistry& r = Threads();
    std::lock_guard lock(r.mutex);
    r.namesOfOtherThreads[id] = name;
}

bool QueryPerformanceCounter(int64_t* counter) {
    *counter = static_cast<int64_t>(zuk::chrono::Clock::QueryGuestTickCount());
    return true;
}

bool QueryPerformanceFrequency(int64_t* frequency) {
    *frequency = 50'000'000;  // the time base's rate
    return true;
}

bool RtlInitializeCriticalSection(GuestAddress record) {
    std::lock_guard lock(g_recordInit);
    std::memset(guest::HostPtr(record), 0, kCriticalSectionRecordSize);
    uint32_t index = NewLock(record);
    PublishLock(record, index);
    return index != kFallbackIndex;
}

void ReleaseCriticalSection(GuestAddress record) {
    std::lock_guard lock(g_recordInit);
    if (MarkerWord(record).load(std::memory_order_acquire) != kRecordMarkerStored) return;  // never made, or gone
    uint32_t index = Load32(record + 4);
    MarkerWord(record).store(0, std::memory_order_release);
    LockTable& t = Locks();
    std::lock_guard table(t.mutex);
    if (index != kFallbackIndex && index < t.count.load()) t.free.push_back(index);
}

uint32_t LiveCriticalSectionCount() {
    LockTable& t = Locks();
    std::lock_guard table(t.mutex);
    return t.count.load() - static_cast<uint32_t>(t.free.size());
}

void LimitCriticalSectionTableForTests(uint32_t entries) {
    LockTable& t = Locks();
    std::lock_guard table(t.mutex);
    t.limit = entries == 0 ? kLockChunks * kLocksPerChunk : std::min(entries, kLockChunks * kLocksPerChunk);
}

void RtlEnterCriticalSection(GuestAddress record) { LockOfRecord(record).lock(); }

bool RtlTryEnterCriticalSection(GuestAddress record) { return LockOfRecord(record).try_lock(); }

void RtlLeaveCriticalSection(GuestAddress record) { LockOfRecord(record).unlock(); }

}  // namespace xapi
