#include <pthread.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "standins/xapi/file.h"
#include "standins/xapi/kernel.h"
#include "standins/xapi/multibyte.h"
#include "runtime/vfs.h"
#include "support/child_run.h"
#include "support/guest_fixture.h"
#include "support/host_allocations.h"
#include "support/host_allocations.inc"
#include "support/log_capture.h"

using guest::testing::GuestTest;
using namespace guest;
namespace fs = std::filesystem;

namespace xapi_test {

std::atomic<int> g_ran{0};

uint32_t CountAndReturn(uint32_t value) {
    g_ran++;
    return value * 2;
}
GUEST_ROUTINE(CountAndReturn);

// Copies the host thread's name into the guest buffer it is given.
uint32_t ReadHostThreadName(uint32_t buffer) {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    std::memcpy(HostPtr(buffer), name, sizeof(name));
    return 0;
}
GUEST_ROUTINE(ReadHostThreadName);

// Names itself (thread id -1: the caller) after the text in the buffer, then
// copies its host name there.
uint32_t NameSelfThenReadHostName(uint32_t buffer) {
    const uint32_t arguments[4] = {0x1000, buffer, 0xFFFFFFFF, 0};
    xapi::RaiseException(xapi::kThreadNameException, 0, 4, arguments);
    return ReadHostThreadName(buffer);
}
GUEST_ROUTINE(NameSelfThenReadHostName);

}  // namespace xapi_test

using namespace xapi_test;

class KernelTest : public GuestTest {};

TEST_F(KernelTest, EventsSignalAndReset) {
    uint32_t manual = xapi::CreateEvent(0, true, false, 0);
    uint32_t automatic = xapi::CreateEvent(0, false, true, 0);
    EXPECT_EQ(xapi::WaitForSingleObject(manual, 0), xapi::kWaitTimeout);
    EXPECT_TRUE(xapi::SetEvent(manual));
    EXPECT_EQ(xapi::WaitForSingleObject(manual, 0), xapi::kWaitObject0);
    EXPECT_EQ(xapi::WaitForSingleObject(manual, 0), xapi::kWaitObject0);  // stays set
    EXPECT_TRUE(xapi::ResetEvent(manual));
    EXPECT_EQ(xapi::WaitForSingleObject(manual, 1), xapi::kWaitTimeout);
    EXPECT_EQ(xapi::WaitForSingleObject(automatic, 0), xapi::kWaitObject0);
    EXPECT_EQ(xapi::WaitForSingleObject(automatic, 0), xapi::kWaitTimeout);  // one waiter took it
    std::thread setter([&] { xapi::SetEvent(manual); });
    EXPECT_EQ(xapi::WaitForSingleObject(manual, xapi::kInfinite), xapi::kWaitObject0);
    setter.join();
    EXPECT_TRUE(xapi::CloseHandle(manual));
    EXPECT_TRUE(xapi::CloseHandle(automatic));
}

TEST_F(KernelTest, BadHandlesFail) {
    for (uint32_t handle : {0u, 0xFFFFFFFFu, 0x12345u}) {
        EXPECT_FALSE(xapi::CloseHandle(handle));
        EXPECT_EQ(xapi::GetLastError(), xapi::kErrorInvalidHandle);
        EXPECT_FALSE(xapi::SetEvent(handle));
        EXPECT_EQ(xapi::WaitForSingleObject(handle, 0), xapi::kWaitFailed);
        EXPECT_EQ(xapi::ResumeThread(handle), 0xFFFFFFFFu);
        EXPECT_EQ(xapi::SetThreadProcessor(handle, 0), 0xFFFFFFFFu);
        EXPECT_FALSE(xapi::SetThreadPriority(handle, 0));
    }
    uint32_t event = xapi::CreateEvent(0, true, false, 0);
    EXPECT_EQ(xapi::ResumeThread(event), 0xFFFFFFFFu);  // an event is not a thread
    xapi::CloseHandle(event);
}

TEST_F(KernelTest, ThreadsStartSuspendedAndRecordProcessorAndPriority) {
    g_ran = 0;
    GuestAddress idOut = Alloc(4);
    uint32_t thread = xapi::BeginThreadEx(0, 0, GUEST_ADDRESS_OF(CountAndReturn), 21, xapi::kCreateSuspended, idOut);
    ASSERT_NE(thread, 0u);
    EXPECT_EQ(xapi::WaitForSingleObject(thread, 5), xapi::kWaitTimeout);
    EXPECT_EQ(g_ran.load(), 0);
    EXPECT_EQ(xapi::SetThreadProcessor(thread, 5), 0u);
    EXPECT_EQ(xapi::SetThreadProcessor(thread, 3), 5u);
    EXPECT_EQ(xapi::SetThreadProcessor(thread, 6), 0xFFFFFFFFu);
    EXPECT_TRUE(xapi::SetThreadPriority(thread, -2));
    auto record = xapi::QueryThread(thread);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id, Load32(idOut));
    EXPECT_EQ(record->processor, 3u);
    EXPECT_EQ(record->priority, -2);
    uint32_t code = 0;
    EXPECT_TRUE(xapi::GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 259u);
    EXPECT_EQ(xapi::ResumeThread(thread), 1u);
    EXPECT_EQ(xapi::WaitForSingleObject(thread, xapi::kInfinite), xapi::kWaitObject0);
    EXPECT_EQ(g_ran.load(), 1);
    EXPECT_TRUE(xapi::GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(xapi::CloseHandle(thread));
}

// A name given by the debugger convention, before the thread runs or by the
// running thread itself, is the host thread's name too (cut to the host's 15
// characters); an unnamed thread is "guest <id>" on the host.
TEST_F(KernelTest, HostThreadsCarryTheGuestThreadName) {
    struct Case {
        GuestAddress entry;
        const char* given;  // nullptr: never named
        const char* host;   // nullptr: "guest <id>"
    };
    const Case cases[] = {
        {GUEST_ADDRESS_OF(ReadHostThreadName), "Sound", "Sound"},
        {GUEST_ADDRESS_OF(ReadHostThreadName), "Decompression Worker", "Decompression W"},
        {GUEST_ADDRESS_OF(ReadHostThreadName), nullptr, nullptr},
        {GUEST_ADDRESS_OF(NameSelfThenReadHostName), "Self-named Thread", "Self-named Thre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given ? c.given : "unnamed");
        GuestAddress buffer = Alloc(32);
        GuestAddress idOut = Alloc(4);
        uint32_t thread = xapi::BeginThreadEx(0, 0, c.entry, buffer, xapi::kCreateSuspended, idOut);
        ASSERT_NE(thread, 0u);
        if (c.entry == GUEST_ADDRESS_OF(NameSelfThenReadHostName)) {
            std::memcpy(HostPtr(buffer), c.given, std::strlen(c.given));
        } else if (c.given) {
            const uint32_t arguments[4] = {0x1000, PlaceString(c.given), Load32(idOut), 0};
            xapi::RaiseException(xapi::kThreadNameException, 0, 4, arguments);
        }
        xapi::ResumeThread(thread);
        ASSERT_EQ(xapi::WaitForSingleObject(thread, xapi::kInfinite), xapi::kWaitObject0);
        std::string expected = c.host ? c.host : "guest " + std::to_string(Load32(idOut));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(buffer))), expected);
        xapi::CloseHandle(thread);
    }
}

TEST_F(KernelTest, CriticalSectionEnteredBeforeInitialisationStillLocks) {
    GuestAddress record = Alloc(xapi::kCriticalSectionRecordSize);
    xapi::RtlEnterCriticalSection(record);
    bool other = true;
    std::thread t([&] { other = xapi::RtlTryEnterCriticalSection(record); });
    t.join();
    EXPECT_FALSE(other);
    xapi::RtlLeaveCriticalSection(record);
}

// Two threads entering one never-initialised record at the same moment must
// end up with one lock between them: their turns inside never overlap.
TEST_F(KernelTest, TwoThreadsEnteringAFreshRecordTogetherShareOneLock) {
    for (int round = 0; round < 100; ++round) {
        GuestAddress record = Alloc(xapi::kCriticalSectionRecordSize);
        std::atomic<int> ready{0};
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        auto enter = [&] {
            ready++;
            while (ready.load() < 2) std::this_thread::yield();
            xapi::RtlEnterCriticalSection(record);
            if (inside.fetch_add(1) != 0) overlaps++;
            std::this_thread::yield();
            inside.fetch_sub(1);
            xapi::RtlLeaveCriticalSection(record);
        };
        std::thread first(enter);
        std::thread second(enter);
        first.join();
        second.join();
        ASSERT_EQ(overlaps.load(), 0) << "round " << round;
    }
}

// A released section's lock goes back to the table and serves the next
// section; a full table fails the one section that finds it full (logged, a
// shared fallback lock that still excludes), and nothing aborts.
TEST_F(KernelTest, ReleasedSectionsAreReusedAndAFullTableFailsOnlyTheNewSection) {
    const uint32_t live = xapi::LiveCriticalSectionCount();
    std::vector<GuestAddress> records;
    for (int i = 0; i < 8; ++i) records.push_back(Alloc(xapi::kCriticalSectionRecordSize));
    for (GuestAddress r : records) EXPECT_TRUE(xapi::RtlInitializeCriticalSection(r));
    EXPECT_EQ(xapi::LiveCriticalSectionCount(), live + 8);
    for (int round = 0; round < 1000; ++round) {
        xapi::ReleaseCriticalSection(records[round % 8]);
        xapi::ReleaseCriticalSection(records[round % 8]);  // a second release finds nothing
        ASSERT_TRUE(xapi::RtlInitializeCriticalSection(records[round % 8]));
        ASSERT_EQ(xapi::LiveCriticalSectionCount(), live + 8) << "round " << round;
    }

    // The table holds no more than what is alive now, plus one.
    xapi::LimitCriticalSectionTableForTests(xapi::LiveCriticalSectionCount() + 1);
    GuestAddress last = Alloc(xapi::kCriticalSectionRecordSize);
    GuestAddress over = Alloc(xapi::kCriticalSectionRecordSize);
    EXPECT_TRUE(xapi::RtlInitializeCriticalSection(last));
    {
        guest::testing::LogCapture log("xapi");
        EXPECT_FALSE(xapi::RtlInitializeCriticalSection(over));
        bool said = false;
        for (const auto& line : log.CategoryLines()) said |= line.text.find("table is full") != std::string::npos;
        EXPECT_TRUE(said);
    }
    xapi::RtlEnterCriticalSection(over);
    bool other = true;
    std::thread t([&] { other = xapi::RtlTryEnterCriticalSection(over); });
    t.join();
    EXPECT_FALSE(other) << "the fallback is still a lock";
    xapi::RtlLeaveCriticalSection(over);
    xapi::ReleaseCriticalSection(over);
    // Room given back serves the next section again.
    xapi::ReleaseCriticalSection(last);
    EXPECT_TRUE(xapi::RtlInitializeCriticalSection(over));
    xapi::LimitCriticalSectionTableForTests(0);
    xapi::ReleaseCriticalSection(over);
    for (GuestAddress r : records) xapi::ReleaseCriticalSection(r);
    EXPECT_EQ(xapi::LiveCriticalSectionCount(), live);
}

// Sections made and given back in any number take nothing from the host heap
// once the table holds their locks: a release keeps its index in room the
// table already has.
TEST_F(KernelTest, SectionsGivenBackAllocateNothing) {
    constexpr int kSections = 300;
    std::vector<GuestAddress> records;
    for (int i = 0; i < kSections; ++i) records.push_back(Alloc(xapi::kCriticalSectionRecordSize));
    for (GuestAddress r : records) ASSERT_TRUE(xapi::RtlInitializeCriticalSection(r));
    const uint32_t live = xapi::LiveCriticalSectionCount();
    guest::testing::StartCountingHostAllocations();
    for (int round = 0; round < 3; ++round) {
        for (GuestAddress r : records) xapi::ReleaseCriticalSection(r);
        for (GuestAddress r : records) xapi::RtlInitializeCriticalSection(r);
    }
    for (GuestAddress r : records) xapi::ReleaseCriticalSection(r);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(xapi::LiveCriticalSectionCount(), live - kSections);
}

TEST_F(KernelTest, PerformanceCounterMovesForward) {
    int64_t frequency = 0, a = 0, b = 0;
    EXPECT_TRUE(xapi::QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 50'000'000);
    xapi::QueryPerformanceCounter(&a);
    xapi::QueryPerformanceCounter(&b);
    EXPECT_GT(a, 0);
    EXPECT_GE(b, a);
}

class FileServiceTest : public GuestTest {
protected:
    FileServiceTest() {
        std::string pattern = (fs::temp_directory_path() / "xapi_file_test_XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::ofstream(root_ / "a.bin") << "0123456789";
        fs::create_directory(root_ / "dir");
        zuk::vfs::SetDeviceRoot("game", root_);
    }
    ~FileServiceTest() override {
        xapi::SetOverlappedReadPolls(1);
        zuk::vfs::ClearDevices();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path root_;
};

TEST_F(FileServiceTest, CreateFileRefusals) {
    struct Case {
        const char* path;
        uint32_t access;
        uint32_t disposition;
        uint32_t error;
    };
    const Case cases[] = {
        {"game:\\missing.bin", xapi::kGenericRead, xapi::kOpenExisting, xapi::kErrorFileNotFound},
        {"game:\\a.bin", xapi::kGenericWrite, xapi::kCreateNew, xapi::kErrorFileExists},
        {"game:\\a.bin", xapi::kGenericRead, 0, xapi::kErrorInvalidParameter},
        {"game:\\a.bin", xapi::kGenericRead, 9, xapi::kErrorInvalidParameter},
        {"game:\\missing.bin", xapi::kGenericWrite, xapi::kTruncateExisting, xapi::kErrorFileNotFound},
        {"game:\\dir", xapi::kGenericRead, xapi::kOpenExisting, xapi::kErrorAccessDenied},
        {"game:\\..\\x.bin", xapi::kGenericWrite, xapi::kCreateAlways, xapi::kErrorAccessDenied},
        {"nodevice:\\a.bin", xapi::kGenericRead, xapi::kOpenExisting, xapi::kErrorPathNotFound},
        {"a.bin", xapi::kGenericRead, xapi::kOpenExisting, xapi::kErrorPathNotFound},
        {"game:\\no\\a.bin", xapi::kGenericRead, xapi::kOpenExisting, xapi::kErrorPathNotFound},
    };
    uint32_t handles = xapi::OpenHandleCount();
    for (const Case& c : cases) {
        EXPECT_EQ(xapi::CreateFile(c.path, c.access, 1, 0, c.disposition, 0, 0), xapi::kInvalidHandleValue) << c.path;
        EXPECT_EQ(xapi::GetLastError(), c.error) << c.path;
    }
    EXPECT_EQ(xapi::OpenHandleCount(), handles);
    EXPECT_FALSE(fs::exists(root_.parent_path() / "x.bin"));
}

// Whatever stands at a game file's name that is not a regular file is
// refused at once, its cause said with the file's name: a pipe (an open of it
// for reading would wait for a writer for ever), a device, a folder, a link
// leading out of the folder or to nothing, a folder missing on the way or a
// file where a folder should be. Each open runs in a child process whose
// alarm ends it, so that an open that waited would fail this test, not hang
// the suite.
TEST_F(FileServiceTest, OnlyARegularFileOpensAndNothingIsWaitedOn) {
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "folder" / "main.arc");
    ASSERT_EQ(::mkfifo((root_ / "data" / "pipe.arc").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root_ / "data" / "device.arc");
    fs::create_symlink(fs::temp_directory_path(), root_ / "data" / "outside.arc");
    fs::create_symlink("nothing.arc", root_ / "data" / "dangling.arc");
    std::ofstream(root_ / "plain") << "x";
    struct Case {
        const char* device;  // the device the path is on ("dev" is the host's device folder)
        const char* path;
        uint32_t access;
        uint32_t disposition;
        uint32_t error;
        const char* cause;
    };
    const Case cases[] = {
        {"game", "game:\\data\\pipe.arc", xapi::kGenericRead, xapi::kOpenExisting, xapi::kErrorAccessDenied,
         "\"game:\\data\\pipe.arc\" is a named pipe, not a file"},
        {"game", "game:\\DATA\\PIPE.ARC", xapi::kGenericRead | xapi::kGenericWrite, xapi::kOpenAlways,
         xapi::kErrorAccessDenied, "is a named pipe, not a file"},
        {"game", "game:\\data\\pipe.arc", xapi::kGenericWrite, xapi::kCreateAlways, xapi::kErrorAccessDenied,
         "is a named pipe, not a file"},
        {"dev", "dev:\\null", xapi::kGenericRead, xapi::kOpenExisting, xapi::kErrorAccessDenied,
         "\"dev:\\null\" is a character device, not a file"},
        {"dev", "dev:\\zero", xapi::kGenericWrite, xapi::kOpenAlways, xapi::kErrorAccessDenied,
         "is a character device, not a file"},
        {"game", "game:\\data\\device.arc", xapi::kGenericRead, xapi::kOpenExisting, xapi::kErrorAccessDenied,
         "\"data/device.arc\" is a link to \"/dev/zero\", outside the device's folder"},
        {"game", "game:\\folder\\main.arc", xapi::kGenericRead, xapi::kOpenExisting, xapi::kErrorAccessDenied,
         "\"game:\\folder\\main.arc\" is a folder, not a file"},
        {"game", "game:\\folder\\main.arc", xapi::kGenericWrite, xapi::kCreateAlways, xapi::kErrorAccessDenied,
         "is a folder, not a file"},
        {"game", "game:\\data\\outside.arc", xapi::kGenericRead, xapi::kOpenExisting, xapi::kErrorAccessDenied,
         "outside the device's folder"},
        {"game", "game:\\data\\dangling.arc", xapi::kGenericRead, xapi::kOpenExisting, xapi::kErrorAccessDenied,
         "\"data/dangling.arc\" is a link to \"nothing.arc\", which is missing"},
        {"game", "game:\\data\\missing.arc", xapi::kGenericRead, xapi::kOpenExisting, xapi::kErrorFileNotFound,
         "\"game:\\data\\missing.arc\" is missing"},
        {"game", "game:\\nowhere\\main.arc", xapi::kGenericRead, xapi::kOpenExisting, xapi::kErrorPathNotFound,
         "the folder \"nowhere\" is missing"},
        {"game", "game:\\plain\\main.arc", xapi::kGenericRead, xapi::kOpenExisting, xapi::kErrorPathNotFound,
         "\"plain\" is a file, not a folder"},
    };
    struct Outcome {
        bool refused = false;
        uint32_t error = 0;
        bool logged = false;  // the log line names the file and its cause
        bool handlesKept = false;
        char why[240] = {};
    };
    std::vector<std::function<Outcome()>> runs;
    for (const Case& c : cases) {
        runs.push_back([&c, this] {
            zuk::vfs::SetDeviceRoot(c.device, std::string(c.device) == "dev" ? fs::path("/dev") : root_);
            guest::testing::LogCapture log("xapi");
            Outcome o;
            const uint32_t handles = xapi::OpenHandleCount();
            o.refused = xapi::CreateFile(c.path, c.access, 1, 0, c.disposition, 0, 0) == xapi::kInvalidHandleValue;
            o.error = xapi::GetLastError();
            o.handlesKept = xapi::OpenHandleCount() == handles;
            std::snprintf(o.why, sizeof o.why, "%s", xapi::LastOpenFailure().c_str());
            for (const auto& line : log.CategoryLines())
                o.logged = o.logged || (line.text.find(c.path) != std::string::npos &&
                                        line.text.find(c.cause) != std::string::npos);
            return o;
        });
    }
    const std::vector<Outcome> outcomes = guest::testing::RunInChildProcessesAtOnce<Outcome>(runs, 30);
    ASSERT_EQ(outcomes.size(), std::size(cases));
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(outcomes[i].refused);
        EXPECT_EQ(outcomes[i].error, c.error);
        EXPECT_TRUE(outcomes[i].handlesKept);
        EXPECT_NE(std::string(outcomes[i].why).find(c.cause), std::string::npos) << outcomes[i].why;
        EXPECT_TRUE(outcomes[i].logged);
    }
    // Nothing was made where a refused name stood.
    EXPECT_EQ(fs::symlink_status(root_ / "data" / "pipe.arc").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_directory(root_ / "folder" / "main.arc"));
    // A file that opens leaves no cause behind. Every ask to open is counted,
    // opened or refused, and clearing the paths asked for keeps the count.
    const uint64_t asked = xapi::FileOpenRequests();
    EXPECT_EQ(xapi::CreateFile("game:\\data\\missing.arc", xapi::kGenericRead, 1, 0, xapi::kOpenExisting, 0, 0),
              xapi::kInvalidHandleValue);
    xapi::ClearRequestedFilePaths();
    const uint32_t file = xapi::CreateFile("game:\\A.BIN", xapi::kGenericRead, 1, 0, xapi::kOpenExisting, 0, 0);
    ASSERT_NE(file, xapi::kInvalidHandleValue);
    EXPECT_EQ(xapi::LastOpenFailure(), "");
    EXPECT_EQ(xapi::FileOpenRequests(), asked + 2);
    xapi::CloseHandle(file);
}

TEST_F(FileServiceTest, TransferRefusals) {
    uint32_t file = xapi::CreateFile("game:\\a.bin", xapi::kGenericRead, 1, 0, xapi::kOpenExisting, 0, 0);
    ASSERT_NE(file, xapi::kInvalidHandleValue);
    GuestAddress buffer = Alloc(16);
    uint32_t count = 99;
    struct Case {
        const char* what;
        GuestAddress buffer;
        uint32_t length;
        uint32_t error;
    };
    const Case cases[] = {
        {"null buffer", 0, 4, xapi::kErrorInvalidParameter},
        {"past the end of guest memory", 0xFFFFFFF0u, 0x20, xapi::kErrorInvalidParameter},
        {"inaccessible page", 0x00000010, 4, xapi::kErrorReadFault},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(xapi::ReadFile(file, c.buffer, c.length, &count, 0)) << c.what;
        EXPECT_EQ(xapi::GetLastError(), c.error) << c.what;
        EXPECT_EQ(count, 0u);
    }
    EXPECT_FALSE(xapi::WriteFile(file, buffer, 4, &count, 0));  // opened for reading
    EXPECT_EQ(xapi::GetLastError(), xapi::kErrorAccessDenied);
    EXPECT_EQ(xapi::SetFilePointer(file, -1, 0, xapi::kFileBegin), xapi::kInvalidSetFilePointer);
    EXPECT_EQ(xapi::GetLastError(), xapi::kErrorNegativeSeek);
    EXPECT_EQ(xapi::SetFilePointer(file, 4, 0, 7), xapi::kInvalidSetFilePointer);
    EXPECT_FALSE(xapi::GetOverlappedResult(file, 0, &count, true));
    // Plain reads follow the file position.
    EXPECT_EQ(xapi::SetFilePointer(file, 6, 0, xapi::kFileBegin), 6u);
    EXPECT_TRUE(xapi::ReadFile(file, buffer, 16, &count, 0));
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(Load8(buffer), '6');
    EXPECT_EQ(xapi::SetFilePointer(file, -2, 0, xapi::kFileEnd), 8u);
    uint32_t high = 7;
    EXPECT_EQ(xapi::GetFileSize(file, &high), 10u);
    EXPECT_EQ(high, 0u);
    xapi::CloseHandle(file);
    EXPECT_FALSE(xapi::ReadFile(file, buffer, 4, &count, 0));
    EXPECT_EQ(xapi::GetLastError(), xapi::kErrorInvalidHandle);
}

// Overlapped reads of one file at once, each with its own record: each is
// pending until its polls run out, then finishes with its own bytes; a record
// read again while pending starts over at its new offset. Once a file has
// had reads pending, more of them take nothing from the host heap.
TEST_F(FileServiceTest, PendingReadsFinishEachWithItsOwnRecordAndAllocateNothingOnceUnderWay) {
    uint32_t file =
        xapi::CreateFile("game:\\a.bin", xapi::kGenericRead, 1, 0, xapi::kOpenExisting, xapi::kFileFlagOverlapped, 0);
    ASSERT_NE(file, xapi::kInvalidHandleValue);
    xapi::SetOverlappedReadPolls(2);
    constexpr int kReads = 3;
    GuestAddress records[kReads], buffers[kReads];
    for (int i = 0; i < kReads; ++i) records[i] = Alloc(20), buffers[i] = Alloc(8);
    auto round = [&](uint32_t firstOffset) {
        uint32_t count = 99;
        for (int i = 0; i < kReads; ++i) {
            Store32(records[i] + 8, firstOffset + i);
            EXPECT_FALSE(xapi::ReadFile(file, buffers[i], 2, &count, records[i])) << i;
            EXPECT_EQ(xapi::GetLastError(), xapi::kErrorIoPending) << i;
        }
        // Read 1 again while pending: it starts over at offset 7.
        Store32(records[1] + 8, 7);
        EXPECT_FALSE(xapi::ReadFile(file, buffers[1], 2, &count, records[1]));
        for (int poll = 0; poll < 2; ++poll)
            for (int i = kReads - 1; i >= 0; --i) {
                EXPECT_FALSE(xapi::GetOverlappedResult(file, records[i], &count, false)) << i << " poll " << poll;
                EXPECT_EQ(xapi::GetLastError(), xapi::kErrorIoIncomplete);
            }
        for (int i = kReads - 1; i >= 0; --i) {
            EXPECT_TRUE(xapi::GetOverlappedResult(file, records[i], &count, false)) << i;
            EXPECT_EQ(count, 2u);
            const uint32_t offset = i == 1 ? 7 : firstOffset + i;
            EXPECT_EQ(Load8(buffers[i]), '0' + offset) << i;
            // Finished: asked again, it answers the same at once.
            EXPECT_TRUE(xapi::GetOverlappedResult(file, records[i], &count, false)) << i;
        }
    };
    round(0);
    guest::testing::StartCountingHostAllocations();
    for (uint32_t n = 0; n < 20; ++n) round(n % 4);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    xapi::CloseHandle(file);
}

TEST_F(FileServiceTest, GuestEntryPoints) {
    GuestAddress path = PlaceString("game:\\A.BIN");
    uint32_t file = CallGuest<uint32_t>(0x822099F8, path, xapi::kGenericRead, 1u, 0u, xapi::kOpenExisting,
                                        xapi::kFileFlagOverlapped, 0u);
    ASSERT_NE(file, xapi::kInvalidHandleValue);
    xapi::SetOverlappedReadPolls(0);
    GuestAddress buffer = Alloc(16), count = Alloc(4), record = Alloc(20);
    Store32(record + 8, 2);                                                           // offset 2
    EXPECT_EQ(CallGuest<uint32_t>(0x82209BF0, file, buffer, 4u, count, record), 1u);  // read
    EXPECT_EQ(Load32(count), 4u);
    EXPECT_EQ(Load8(buffer), '2');
    xapi::CloseHandle(file);

    uint32_t out = CallGuest<uint32_t>(0x822099F8, PlaceString("game:\\OUT.BIN"), xapi::kGenericWrite, 0u, 0u,
                                       xapi::kCreateAlways, 0u, 0u);
    ASSERT_NE(out, xapi::kInvalidHandleValue);
    GuestAddress text = PlaceString("wxyz");
    EXPECT_EQ(CallGuest<uint32_t>(0x822098D0, out, text, 4u, count, 0u), 1u);  // write
    EXPECT_EQ(Load32(count), 4u);
    xapi::CloseHandle(out);
    uint32_t back = CallGuest<uint32_t>(0x822099F8, PlaceString("game:\\out.bin"), xapi::kGenericRead, 1u, 0u,
                                        xapi::kOpenExisting, 0u, 0u);
    ASSERT_NE(back, xapi::kInvalidHandleValue);
    EXPECT_EQ(CallGuest<uint32_t>(0x82209BF0, back, buffer, 4u, count, 0u), 1u);
    EXPECT_EQ(Load32(buffer), Load32(text));
    xapi::CloseHandle(back);
    std::string tooLong(2000, 'a');
    EXPECT_EQ(CallGuest<uint32_t>(0x822099F8, PlaceString("game:\\" + tooLong), xapi::kGenericRead, 1u, 0u,
                                  xapi::kOpenExisting, 0u, 0u),
              xapi::kInvalidHandleValue);
    EXPECT_EQ(xapi::GetLastError(), xapi::kErrorFilenameTooLong);
}

// A device held in memory (an opened save): its files open, read, seek and
// size as on disk, each handle on a copy of its own; a write changes only
// that copy; a missing name, a sub-folder or ".." finds nothing.
TEST_F(FileServiceTest, FilesOfADeviceInMemoryReadAsOnDiskAndWriteNowhere) {
    const uint32_t handles = xapi::OpenHandleCount();
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    zuk::vfs::SetDeviceFiles("mem", {{"Progress.bin", std::make_shared<const std::vector<uint8_t>>(bytes)}});
    xapi::Handle h = xapi::CreateFile("MEM:\\progress.BIN", xapi::kGenericRead, 0, 0, xapi::kOpenExisting, 0, 0);
    ASSERT_NE(h, xapi::kInvalidHandleValue);
    EXPECT_EQ(xapi::GetFileSize(h, nullptr), 10u);
    GuestAddress buffer = Alloc(16);
    uint32_t count = 0;
    ASSERT_TRUE(xapi::ReadFile(h, buffer, 4, &count, 0));
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(Load32(buffer), 0x01020304u);
    EXPECT_EQ(xapi::SetFilePointer(h, -2, 0, xapi::kFileEnd), 8u);
    ASSERT_TRUE(xapi::ReadFile(h, buffer, 16, &count, 0));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(Load8(buffer), 9u);
    xapi::CloseHandle(h);

    xapi::Handle w =
        xapi::CreateFile("mem:progress.bin", xapi::kGenericRead | xapi::kGenericWrite, 0, 0, xapi::kOpenExisting, 0, 0);
    ASSERT_NE(w, xapi::kInvalidHandleValue);
    Store32(buffer, 0xAABBCCDD);
    ASSERT_TRUE(xapi::WriteFile(w, buffer, 4, &count, 0));
    xapi::CloseHandle(w);
    xapi::Handle again = xapi::CreateFile("mem:progress.bin", xapi::kGenericRead, 0, 0, xapi::kOpenExisting, 0, 0);
    ASSERT_TRUE(xapi::ReadFile(again, buffer, 4, &count, 0));
    EXPECT_EQ(Load32(buffer), 0x01020304u) << "the write changed only its handle's copy";
    xapi::CloseHandle(again);

    for (const char* missing : {"mem:other.bin", "mem:\\sub\\progress.bin", "mem:..", "mem:"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(xapi::CreateFile(missing, xapi::kGenericRead, 0, 0, xapi::kOpenExisting, 0, 0),
                  xapi::kInvalidHandleValue);
    }
    EXPECT_EQ(xapi::CreateFile("mem:progress.bin", xapi::kGenericRead, 0, 0, xapi::kCreateNew, 0, 0),
              xapi::kInvalidHandleValue);
    zuk::vfs::SetDeviceRoot("mem", {});
    EXPECT_EQ(xapi::CreateFile("mem:progress.bin", xapi::kGenericRead, 0, 0, xapi::kOpenExisting, 0, 0),
              xapi::kInvalidHandleValue)
        << "the device is gone";
    EXPECT_EQ(xapi::OpenHandleCount(), handles);
}

// The conversion is reached by address as the game calls it: (page, flags,
// text, -1, buffer, units). It writes big-endian UTF-16, counts the
// terminator, never writes past the buffer and always ends what it wrote.
class MultiByteTest : public GuestTest {};

TEST_F(MultiByteTest, ConvertsThroughItsGuestAddress) {
    struct Case {
        const char* what;
        uint32_t page;
        std::vector<uint8_t> text;
        int32_t units;
        int32_t answer;
        std::vector<uint16_t> wide;
    };
    const Case cases[] = {
        {"default page", 0, {'A', 'b', 0}, 128, 3, {'A', 'b', 0}},
        {"the page's own letter", 1252, {0x80, 0}, 16, 2, {0x20AC, 0}},
        {"UTF-8", 65001, {0xC3, 0xA9, 'x', 0}, 16, 3, {0xE9, 'x', 0}},
        {"cut to the room", 0, {'a', 'b', 'c', 'd', 0}, 3, 3, {'a', 'b', 0}},
        {"cut at a whole character", 65001, {'a', 0xC3, 0xA9, 0}, 2, 2, {'a', 0}},
        {"no room", 0, {'a', 0}, 0, 0, {}},
        {"unknown page", 932, {'a', 0}, 16, 0, {}},
        {"byte the page lacks", 20127, {0xFF, 0}, 16, 2, {0xFFFD, 0}},
    };
    for (const Case& c : cases) {
        const GuestAddress text = PlaceBytes(c.text.data(), static_cast<uint32_t>(c.text.size()));
        const uint32_t end = 2 * static_cast<uint32_t>(c.units > 0 ? c.units : 0);
        const GuestAddress buffer = Alloc(end + 16);
        std::memset(HostPtr(buffer), 0xEE, end + 16);
        EXPECT_EQ(CallGuest<int32_t>(0x82208750, c.page, 0u, text, -1, buffer, c.units), c.answer) << c.what;
        for (size_t i = 0; i < c.wide.size(); ++i) EXPECT_EQ(Load16(buffer + 2 * i), c.wide[i]) << c.what << " " << i;
        EXPECT_EQ(Load16(buffer + end), 0xEEEEu) << c.what << ": nothing past the buffer";
    }
    EXPECT_EQ(GUEST_ADDRESS_OF(xapi::MultiByteToWideChar), 0x82208750u);
}
