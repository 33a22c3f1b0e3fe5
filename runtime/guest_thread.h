// Guest threads: host threads that each own a register record and a stack in
// guest memory, run one guest routine and end when it returns.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "guest/context.h"

namespace zuk {

class GuestThread : public std::enable_shared_from_this<GuestThread> {
public:
    static constexpr uint32_t kDefaultStackSize = 256 * 1024;

    // Creates a suspended thread that will call guest routine `entry` with
    // `parameter` in r3. Returns nullptr when no guest stack can be had.
    static std::shared_ptr<GuestThread> Create(guest::GuestAddress entry, uint32_t parameter,
                                               uint32_t stackSize = kDefaultStackSize, std::string name = {});
    ~GuestThread();
    GuestThread(const GuestThread&) = delete;
    GuestThread& operator=(const GuestThread&) = delete;

    // Lowers the suspend count; the thread runs when it reaches zero.
    // Returns the count before the call.
    uint32_t Resume();
    // Waits until the thread has ended; false when the timeout passed first.
    bool Wait(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    bool finished() const;
    // r3 when the entry routine returned.
    uint32_t exitCode() const;
    uint32_t id() const { return id_; }
    // The name the game gave the thread (empty when none).
    std::string name() const;
    // Names the thread; the host thread takes the name too (its first 15
    // characters), so debuggers and sanitizer reports say which thread is
    // which. Unnamed threads are "guest <id>" on the host.
    void set_name(std::string name);
    guest::GuestAddress stackBase() const { return stack_base_; }
    uint32_t stackSize() const { return stack_size_; }
    guest::GuestContext& context() { return *context_; }

    // The guest thread running on the calling host thread, or nullptr.
    static GuestThread* Current();
    // Waits until no guest thread is running (suspended ones do not count);
    // false when the timeout passed first.
    static bool WaitForRunningThreads(std::chrono::milliseconds timeout);

private:
    GuestThread() = default;
    void Run();
    void NameHostThread();  // with mutex_ held

    guest::GuestAddress entry_ = 0;
    uint32_t parameter_ = 0;
    guest::GuestAddress stack_base_ = 0;
    uint32_t stack_size_ = 0;
    uint32_t id_ = 0;
    std::string name_;
    std::unique_ptr<guest::GuestContext> context_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // The host thread, while it can still be named (from its start to the
    // moment it reports finished).
    std::optional<std::thread::native_handle_type> host_;
    uint32_t suspend_count_ = 1;
    bool finished_ = false;
    bool stack_released_ = false;
    uint32_t exit_code_ = 0;
};

// Guest stacks live in the runtime's region of guest memory.
guest::GuestAddress AllocateGuestStack(uint32_t size);
// Fills every guest stack handed out from now on with `value` (0..255), so a
// read of a stack slot nobody wrote shows (the headless match runner's
// fill-pattern flag); -1, the default, leaves stacks as they are.
void SetGuestStackFillByte(int value);
void FreeGuestStack(guest::GuestAddress base, uint32_t size);

}  // namespace zuk
