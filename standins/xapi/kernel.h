// The console's XAPI wrappers of the kernel services the game's platform layer
// calls: handles, events, waits, sleeping, threads with their processor and
// priority, the last-error code, critical sections and the performance
// counter. Host-side C++ entry points; the guest-shaped forms the game
// reaches by address are registered next to them where an address is known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "guest/memory.h"

namespace xapi {

using guest::GuestAddress;
using Handle = uint32_t;

inline constexpr Handle kInvalidHandleValue = 0xFFFFFFFF;
inline constexpr uint32_t kInfinite = 0xFFFFFFFF;

// Wait results.
inline constexpr uint32_t kWaitObject0 = 0;
inline constexpr uint32_t kWaitTimeout = 0x102;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFF;

// Error codes (GetLastError).
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorWriteFault = 29;
inline constexpr uint32_t kErrorReadFault = 30;
inline constexpr uint32_t kErrorHandleEof = 38;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorNegativeSeek = 131;
inline constexpr uint32_t kErrorFilenameTooLong = 206;
inline constexpr uint32_t kErrorIoIncomplete = 996;
inline constexpr uint32_t kErrorIoPending = 997;

// Thread creation flag: start suspended.
inline constexpr uint32_t kCreateSuspended = 4;
// Hardware threads of the console.
inline constexpr uint32_t kProcessorCount = 6;

uint32_t GetLastError();
void SetLastError(uint32_t code);

// Closes any handle: files, events, threads. False (error 6) for an unknown one.
bool CloseHandle(Handle handle);

// Events. `name` and `attributes` are accepted and ignored.
Handle CreateEvent(GuestAddress attributes, bool manualReset, bool initialState, GuestAddress name);
bool SetEvent(Handle event);
bool ResetEvent(Handle event);

// Waits for an event or a thread; kWaitObject0, kWaitTimeout or kWaitFailed.
uint32_t WaitForSingleObject(Handle handle, uint32_t milliseconds);
void Sleep(uint32_t milliseconds);

// _beginthreadex: a guest thread calling `start` with `argument`; created
// suspended when `flags` has kCreateSuspended. The thread id goes to
// `threadIdOut` (a guest word) when it is not 0. Returns 0 on failure.
Handle BeginThreadEx(GuestAddress security, uint32_t stackSize, GuestAddress start, uint32_t argument, uint32_t flags,
                     GuestAddress threadIdOut);
// Records the hardware thread (0..5) the thread is meant for; the host
// schedules it freely. Returns the previous processor, or 0xFFFFFFFF for a
// bad handle or processor.
uint32_t SetThreadProcessor(Handle thread, uint32_t processor);
// Tests: the next `count` placements fail as for a bad processor.
void FailThreadPlacement(uint32_t count);
// Records the priority (-2 .. 2, or the time-critical/idle extremes 15/-15).
bool SetThreadPriority(Handle thread, int32_t priority);
// Lowers the suspend count; returns the count before, 0xFFFFFFFF on failure.
uint32_t ResumeThread(Handle thread);
// A host that steps the guest in frames of its own (the headless world) holds
// the threads the guest starts while a frame runs: with the switch on, a
// ResumeThread or BeginThreadEx that would start a thread answers as if it
// had, and the thread starts at ReleaseHeldThreads, once the host's frame is
// done and none of its guest code runs beside the new thread.
void SetHoldThreadStarts(bool hold);
void ReleaseHeldThreads();
// Exit code of a finished thread (259, still active, while it runs).
bool GetExitCodeThread(Handle thread, uint32_t* code);
uint32_t GetCurrentThreadId();

// What was recorded of a thread (for tests and the debug overlay).
struct ThreadRecord {
    uint32_t id;
    uint32_t processor;  // 0 until set
    int32_t priority;
    bool finished;
    std::string name;
};
std::optional<ThreadRecord> QueryThread(Handle thread);
std::optional<ThreadRecord> QueryThreadById(uint32_t threadId);

// The thread-name convention: raising exception 0x406D1388 with
// { 0x1000, name address, thread id (0xFFFFFFFF = caller), flags }. Execution
// always continues; the name is recorded for the thread (and the host thread).
inline constexpr uint32_t kThreadNameException = 0x406D1388;
void RaiseException(uint32_t code, uint32_t flags, uint32_t argumentCount, const uint32_t* arguments);

// The performance counter: a monotonic host clock at 50 MHz.
bool QueryPerformanceCounter(int64_t* counter);
bool QueryPerformanceFrequency(int64_t* frequency);

// Kernel critical sections: recursive locks keyed by their guest record
// (kCriticalSectionRecordSize bytes, owned by these routines). Initialising
// answers false when the table of host locks is full: the failure is logged
// and the section shares one fallback lock (still a lock), nothing aborts.
inline constexpr uint32_t kCriticalSectionRecordSize = 28;
bool RtlInitializeCriticalSection(GuestAddress record);
// Gives the record's host lock back for a later section (the owner of the
// record is going: nobody holds or enters it any more); a record never
// initialised, or released already, is left alone.
void ReleaseCriticalSection(GuestAddress record);
// The sections alive: initialised (or entered first) and not released.
uint32_t LiveCriticalSectionCount();
// Tests: the table holds at most `entries` host locks (0: its full size).
void LimitCriticalSectionTableForTests(uint32_t entries);
void RtlEnterCriticalSection(GuestAddress record);
bool RtlTryEnterCriticalSection(GuestAddress record);
void RtlLeaveCriticalSection(GuestAddress record);

// Number of handles currently open (tests use it to find leaks).
uint32_t OpenHandleCount();

}  // namespace xapi
