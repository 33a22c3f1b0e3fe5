// The kernel state of the running title: its id, its guest threads and other
// kernel objects, and the achievement manager.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "guest/memory.h"

namespace zuk {
class GuestMemory;
class GuestThread;
class Runtime;
}  // namespace zuk

namespace zuk::system {

inline constexpr uint32_t kStatusSuccess = 0x00000000;
inline constexpr uint32_t kStatusTimeout = 0x00000102;
inline constexpr uint32_t kStatusUnsuccessful = 0xC0000001;
inline constexpr uint32_t kStatusInvalidParameter = 0xC000000D;
inline constexpr uint32_t kStatusNoMemory = 0xC0000017;
inline constexpr uint32_t kStatusObjectNameNotFound = 0xC0000034;
inline constexpr uint32_t kStatusInvalidImageFormat = 0xC000007B;
inline constexpr uint32_t kStatusNotSupported = 0xC00000BB;
// A status is a failure when its top two bits are not both zero.
constexpr bool StatusFailed(uint32_t status) { return status >= 0x40000000u; }

// A reference-counted kernel object. Created with one reference, held by its creator.
class XObject {
public:
    virtual ~XObject() = default;
    XObject(const XObject&) = delete;
    XObject& operator=(const XObject&) = delete;

    void Retain() { refs_.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    uint32_t ref_count() const { return refs_.load(); }

    // Waits until the object is signalled. `timeout` in 100 ns units, negative relative
    // (the console's convention); none waits for ever. Returns kStatusSuccess or kStatusTimeout.
    virtual uint32_t Wait(uint32_t wait_reason, uint32_t processor_mode, uint32_t alertable,
                          const int64_t* timeout) = 0;

protected:
    XObject() = default;

private:
    std::atomic<uint32_t> refs_{1};
};

// Owns one reference to a kernel object.
template <class T>
class object_ref {
public:
    object_ref() = default;
    explicit object_ref(T* adopted) : p_(adopted) {}
    object_ref(const object_ref& other) : p_(other.p_) {
        if (p_) p_->Retain();
    }
    object_ref(object_ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    object_ref& operator=(object_ref other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~object_ref() {
        if (p_) p_->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Gives up the reference without releasing it.
    T* release() { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

class KernelState;

// A guest thread as a kernel object: a host thread with its own register record and
// guest stack, created suspended.
class XThread final : public XObject {
public:
    static object_ref<XThread> Create(KernelState* kernel_state, guest::GuestAddress entry, uint32_t parameter,
                                      uint32_t stack_size, std::string name);
    // Lowers the suspend count; the thread runs when it reaches zero.
    uint32_t Resume(uint32_t* out_suspend_count = nullptr);
    uint32_t Wait(uint32_t wait_reason, uint32_t processor_mode, uint32_t alertable, const int64_t* timeout) override;
    bool finished() const;
    uint32_t exit_code() const;
    guest::GuestAddress entry() const { return entry_; }
    GuestThread* guest_thread() const { return thread_.get(); }

private:
    XThread() = default;
    std::shared_ptr<GuestThread> thread_;
    guest::GuestAddress entry_ = 0;
};

struct AchievementEvent {
    uint32_t user_index = 0;
    uint32_t achievement_id = 0;
    std::string title;
    std::string description;
    uint32_t gamerscore = 0;
};

struct AchievementRecord {
    uint32_t id = 0;
    std::string title;
    std::string description;
    uint32_t gamerscore = 0;
    bool unlocked = false;
};

class AchievementManager {
public:
    using Callback = std::function<void(const AchievementEvent&)>;

    uint64_t RegisterNotificationCallback(Callback callback);
    void UnregisterCallback(uint64_t id);
    // Declares an achievement of the title (idempotent).
    void Define(AchievementRecord record);
    // Unlocks an achievement; notifies the callbacks the first time. False when it was
    // unknown or already unlocked.
    bool Unlock(uint32_t user_index, uint32_t id);
    std::vector<AchievementRecord> List() const;
    size_t callback_count() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<uint64_t, std::shared_ptr<Callback>>> callbacks_;
    std::vector<AchievementRecord> records_;
    uint64_t next_id_ = 1;
};

class KernelState {
public:
    explicit KernelState(Runtime* runtime);
    ~KernelState();

    Runtime* runtime() const { return runtime_; }
    uint32_t title_id() const { return title_id_.load(); }
    void set_title_id(uint32_t id) { title_id_.store(id); }
    AchievementManager* achievement_manager() { return &achievements_; }

    // Marks the title as ending: guest code that polls IsTerminating stops; no new guest
    // threads start.
    void TerminateTitle();
    bool IsTerminating() const { return terminating_.load(); }

private:
    Runtime* runtime_;
    std::atomic<uint32_t> title_id_{0};
    std::atomic<bool> terminating_{false};
    AchievementManager achievements_;
};

}  // namespace zuk::system

namespace zuk::kernel {
// Prepares the kernel services of a new runtime.
void InitializeKernel(Runtime* runtime, system::KernelState* kernel_state);
}  // namespace zuk::kernel

namespace zuk::kernel::crt {
// Creates the guest runtime heap of `size_mb` megabytes. False when the size does not fit
// the runtime's heap range or there is no memory.
bool InitHeap(uint32_t size_mb, GuestMemory* memory);
}  // namespace zuk::kernel::crt
