#include "zuk/kernel.h"

#include <algorithm>
#include <chrono>

#include "runtime/guest_thread.h"
#include "runtime/memory.h"
#include "zuk/log.h"

namespace zuk::system {

// ---- threads --------------------------------------------------------------------

object_ref<XThread> XThread::Create(KernelState* kernel_state, guest::GuestAddress entry, uint32_t parameter,
                                    uint32_t stack_size, std::string name) {
    if (kernel_state && kernel_state->IsTerminating()) return {};
    auto thread = GuestThread::Create(entry, parameter, stack_size, std::move(name));
    if (!thread) return {};
    object_ref<XThread> object(new XThread());
    object->thread_ = std::move(thread);
    object->entry_ = entry;
    return object;
}

uint32_t XThread::Resume(uint32_t* out_suspend_count) {
    const uint32_t previous = thread_->Resume();
    if (out_suspend_count) *out_suspend_count = previous;
    return kStatusSuccess;
}

uint32_t XThread::Wait(uint32_t, uint32_t, uint32_t, const int64_t* timeout) {
    if (!timeout) {
        thread_->Wait();
        return kStatusSuccess;
    }
    // 100 ns units; negative is relative, positive an absolute time the stand-in treats
    // as relative too (it has no system clock of its own).
    const int64_t units = *timeout < 0 ? -*timeout : *timeout;
    const auto ms = std::chrono::milliseconds(units / 10000);
    return thread_->Wait(ms) ? kStatusSuccess : kStatusTimeout;
}

bool XThread::finished() const { return thread_->finished(); }
uint32_t XThread::exit_code() const { return thread_->exitCode(); }

// ---- achievements -----------------------------------------------------------------

uint64_t AchievementManager::RegisterNotificationCallback(Callback callback) {
    if (!callback) return 0;
    std::lock_guard lock(mutex_);
    const uint64_t id = next_id_++;
    callbacks_.emplace_back(id, std::make_shared<Callback>(std::move(callback)));
    return id;
}

void AchievementManager::UnregisterCallback(uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(callbacks_, [&](const auto& entry) { return entry.first == id; });
}

size_t AchievementManager::callback_count() const {
    std::lock_guard lock(mutex_);
    return callbacks_.size();
}

void AchievementManager::Define(AchievementRecord record) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.id == record.id; });
    if (it == records_.end()) records_.push_back(std::move(record));
}

bool AchievementManager::Unlock(uint32_t user_index, uint32_t id) {
    AchievementEvent event;
    std::vector<std::shared_ptr<Callback>> to_call;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.id == id; });
        if (it == records_.end() || it->unlocked) return false;
        it->unlocked = true;
        event = AchievementEvent{user_index, id, it->title, it->description, it->gamerscore};
        for (const auto& [cb_id, cb] : callbacks_) to_call.push_back(cb);
    }
    for (const auto& cb : to_call) (*cb)(event);
    return true;
}

std::vector<AchievementRecord> AchievementManager::List() const {
    std::lock_guard lock(mutex_);
    return records_;
}

// ---- kernel state ---------------------------------------------------------------

KernelState::KernelState(Runtime* runtime) : runtime_(runtime) {}
KernelState::~KernelState() = default;

void KernelState::TerminateTitle() {
    if (terminating_.exchange(true)) return;
    ZUK_LOG_INFO("kernel", "Terminating title {:08X}", title_id());
}

}  // namespace zuk::system

namespace zuk::kernel {
void InitializeKernel(Runtime*, system::KernelState* kernel_state) {
    ZUK_LOG_DEBUG("kernel", "Kernel services ready (kernel state {})", static_cast<const void*>(kernel_state));
}
}  // namespace zuk::kernel

namespace zuk::kernel::crt {
namespace {
// The guest runtime heap lies in the upper part of the runtime-owned range.
constexpr guest::GuestAddress kHeapBase = 0x1C000000;
constexpr uint32_t kHeapLimitMb = 64;
}  // namespace

bool InitHeap(uint32_t size_mb, GuestMemory* memory) {
    if (!memory || !memory->ok()) return false;
    if (size_mb == 0 || size_mb > kHeapLimitMb) {
        ZUK_LOG_ERROR("kernel", "Guest runtime heap of {} MB does not fit (1 to {} MB)", size_mb, kHeapLimitMb);
        return false;
    }
    // Fresh pages read as zero; make sure no earlier run left data behind.
    memory->Decommit(kHeapBase, size_mb << 20);
    ZUK_LOG_DEBUG("kernel", "Guest runtime heap: {:08X}, {} MB", kHeapBase, size_mb);
    return true;
}
}  // namespace zuk::kernel::crt
