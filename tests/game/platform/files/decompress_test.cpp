#include "file_read_fixture.h"

#include "support/lzx_writer.h"
#include "standins/lzx/xmem.h"
#include "standins/xapi/kernel.h"
#include "support/wait_until.h"

using namespace files_test;

namespace {

class DecompressTest : public FileReadTest {
protected:
    GuestPtr<DecompressJob> NewJob() {
        GuestPtr<DecompressJob> job(Alloc(sizeof(DecompressJob)));
        InitDecompressJob(job);
        return job;
    }
    GuestAddress Place(const std::vector<uint8_t>& bytes) {
        return PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    // Runs a job to its end on the worker; false when it never finished.
    bool RunJob(GuestPtr<DecompressJob> job, GuestAddress destination, uint32_t capacity) {
        return zuk::testing::WaitUntil([&] { return SubmitDecompressJob(job, destination, capacity) != 0; }) &&
               zuk::testing::WaitUntil([&] { return !IsDecompressJobBusy(job); });
    }
};

// The locked flag accessors of the worker and the job, each reached by its
// address: a getter answers its one byte, a setter writes its one byte, and the
// record's other bytes (the lock's own words among them) are as they were.
TEST_F(DecompressTest, EachFlagAccessorTouchesOnlyItsByte) {
    GuestPtr<DecompressWorker> worker(Alloc(sizeof(DecompressWorker)));
    ConstructDecompressWorker(worker);
    GuestPtr<DecompressJob> job = NewJob();
    struct Flag {
        const char* name;
        GuestAddress record;
        uint32_t size, offset;
        GuestAddress get, set;  // set takes a value unless `fixed` is 0 or 1
        int fixed;
    } flags[] = {
        {"worker busy", worker.Address(), sizeof(DecompressWorker), offsetof(DecompressWorker, busy),
         GUEST_ADDRESS_OF(IsWorkerBusy), GUEST_ADDRESS_OF(SetWorkerBusy), -1},
        {"worker awake", worker.Address(), sizeof(DecompressWorker), offsetof(DecompressWorker, awake),
         GUEST_ADDRESS_OF(IsWorkerAwake), GUEST_ADDRESS_OF(SetWorkerAwake), -1},
        {"job busy, set", job.Address(), sizeof(DecompressJob), offsetof(DecompressJob, busy),
         GUEST_ADDRESS_OF(IsDecompressJobBusy), GUEST_ADDRESS_OF(SetJobBusy), 1},
        {"job busy, clear", job.Address(), sizeof(DecompressJob), offsetof(DecompressJob, busy),
         GUEST_ADDRESS_OF(IsDecompressJobBusy), GUEST_ADDRESS_OF(ClearJobBusy), 0},
    };
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.name);
        for (uint32_t value : {1u, 0u, 1u}) {
            const uint32_t want = f.fixed < 0 ? value : static_cast<uint32_t>(f.fixed);
            Store8(f.record + f.offset, static_cast<uint8_t>(1 - want));
            std::vector<uint8_t> before(HostPtr(f.record), HostPtr(f.record) + f.size);
            EXPECT_EQ(CallGuest<uint32_t>(f.get, f.record), 1 - want);
            if (f.fixed < 0) CallGuest<void>(f.set, f.record, value);
            else CallGuest<void>(f.set, f.record);
            EXPECT_EQ(CallGuest<uint32_t>(f.get, f.record), want);
            before[f.offset] = static_cast<uint8_t>(want);
            EXPECT_EQ(std::vector<uint8_t>(HostPtr(f.record), HostPtr(f.record) + f.size), before);
        }
    }
    ResetDecompressJob(job);
    xapi::CloseHandle(worker->wakeEvent);
}

TEST_F(DecompressTest, TheWorkerRunsOnItsOwnThread) {
    GuestPtr<DecompressWorker> worker = CurrentDecompressWorker();
    ASSERT_TRUE(worker);
    EXPECT_EQ(StartDecompressWorker(), 0u);  // one worker only
    EXPECT_EQ(CurrentDecompressWorker(), worker);
    auto record = xapi::QueryThread(worker->thread);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->processor, 2u);
    EXPECT_EQ(record->priority, 0);
    EXPECT_FALSE(record->name.empty());
    EXPECT_EQ(worker->processor, 2u);
}

TEST_F(DecompressTest, ExpandsBlockByBlockIntoTheDestination) {
    std::vector<uint8_t> plain = Pattern(30000, 4);
    auto file = lzx_writer::MakeCompressedFile(plain, 7000);
    auto job = NewJob();
    GuestAddress data = Place(file);
    ASSERT_EQ(BeginDecompressJob(job, data, static_cast<uint32_t>(file.size())), 1u);
    EXPECT_EQ(job->outputSize, 7000u);
    GuestAddress out = Alloc(30000 + 16);
    std::memset(HostPtr(out + 30000), 0x77, 16);
    uint32_t calls = xmem::GetStats().decompressCalls;
    ASSERT_TRUE(RunJob(job, out, 30000));
    EXPECT_EQ(DecompressJobFailed(job), 0u);
    EXPECT_EQ(Bytes(out, 30000), plain);
    EXPECT_EQ(Bytes(out + 30000, 16), std::vector<uint8_t>(16, 0x77));
    EXPECT_EQ(xmem::GetStats().decompressCalls - calls, 5u);  // 4 x 7000 + 2000
}

// The stop request reaches the worker whether it is just starting, asleep or
// expanding a job: its thread ends and every handle it held is released.
TEST_F(DecompressTest, StoppingEndsTheWorkerThread) {
    StopDecompressWorker();  // the file-read system's own worker
    const uint32_t handles = xapi::OpenHandleCount();
    std::vector<uint8_t> plain = Pattern(20000, 9);
    auto file = lzx_writer::MakeCompressedFile(plain, 5000);
    GuestAddress data = Place(file);
    GuestAddress out = Alloc(20000);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        GuestPtr<DecompressWorker> worker(Alloc(sizeof(DecompressWorker)));
        ConstructDecompressWorker(worker);
        Store32(kDecompressWorkerWord, worker.Address());
        ASSERT_EQ(StartDecompressThread(worker), 1u);
        auto job = NewJob();
        ASSERT_EQ(BeginDecompressJob(job, data, static_cast<uint32_t>(file.size())), 1u);
        if (round % 3 == 1) {
            EXPECT_EQ(SubmitDecompressJob(job, out, 20000), 1u);  // stopped while it expands
        } else if (round % 3 == 2) {
            xapi::Sleep(1);  // stopped while it sleeps
        }
        StopDecompressWorker();
        EXPECT_EQ(worker->thread, 0u);
        EXPECT_EQ(worker->threadId, 0xFFFFFFFFu);
        EXPECT_EQ(worker->wakeEvent, 0u);
        ResetDecompressJob(job);
        EXPECT_EQ(xapi::OpenHandleCount(), handles);
    }
}

TEST_F(DecompressTest, PostingWhileBusyIsRefused) {
    GuestPtr<DecompressWorker> worker = CurrentDecompressWorker();
    // Hold the worker's lock so it cannot take the job yet.
    CriticalSectionEnter(worker.Address() + offsetof(DecompressWorker, lock));
    EXPECT_EQ(PostWorkerJob(worker, 0x1000, 0x2000, 0x2000, 0, 0x3000), 1u);
    EXPECT_EQ(PostWorkerJob(worker, 0x5000, 0x6000, 0x6000, 9, 0x7000), 0u);
    EXPECT_EQ(worker->posted.destination, 0x1000u);
    EXPECT_EQ(worker->posted.context, 0u);
    // Take the job back before the worker runs it.
    worker->busy = 0;
    CriticalSectionLeave(worker.Address() + offsetof(DecompressWorker, lock));
}

TEST_F(DecompressTest, AClosedJobIsNeverSubmitted) {
    auto job = NewJob();
    EXPECT_EQ(SubmitDecompressJob(job, Alloc(16), 16), 0u);
    auto file = lzx_writer::MakeCompressedFile(Pattern(100), 100);
    xmem::FailNextContextCreation();
    EXPECT_EQ(BeginDecompressJob(job, Place(file), static_cast<uint32_t>(file.size())), 0u);
    EXPECT_EQ(job->open, 0u);
    EXPECT_EQ(SubmitDecompressJob(job, Alloc(128), 128), 0u);
    EXPECT_EQ(IsDecompressJobBusy(job), 0u);
    EXPECT_EQ(IsWorkerBusy(CurrentDecompressWorker()), 0u);
}

TEST_F(DecompressTest, BeginningAgainDestroysThePreviousContext) {
    auto job = NewJob();
    auto file = lzx_writer::MakeCompressedFile(Pattern(100), 100);
    GuestAddress data = Place(file);
    uint32_t live = xmem::GetStats().liveContexts;
    ASSERT_EQ(BeginDecompressJob(job, data, static_cast<uint32_t>(file.size())), 1u);
    EXPECT_EQ(xmem::GetStats().liveContexts, live + 1);
    ASSERT_EQ(BeginDecompressJob(job, data, static_cast<uint32_t>(file.size())), 1u);
    EXPECT_EQ(xmem::GetStats().liveContexts, live + 1);
    ResetDecompressJob(job);
    EXPECT_EQ(xmem::GetStats().liveContexts, live);
    EXPECT_EQ(job->open, 0u);
}

// The context number a job keeps in guest memory depends only on the contexts
// open at the time, never on how many the process made before: a second run
// in the same process that opens the same jobs gets the same numbers, and a
// number freed is the next one given.
TEST_F(DecompressTest, ContextNumbersDependOnlyOnTheContextsStillOpen) {
    auto file = lzx_writer::MakeCompressedFile(Pattern(100), 100);
    GuestAddress data = Place(file);
    const uint32_t size = static_cast<uint32_t>(file.size());
    auto numbers = [&] {
        GuestPtr<DecompressJob> jobs[3] = {NewJob(), NewJob(), NewJob()};
        std::vector<uint32_t> seen;
        for (auto& job : jobs) {
            EXPECT_EQ(BeginDecompressJob(job, data, size), 1u);
            seen.push_back(job->context);
        }
        // The middle one ends and a fourth begins: it takes the freed number.
        ResetDecompressJob(jobs[1]);
        GuestPtr<DecompressJob> fourth = NewJob();
        EXPECT_EQ(BeginDecompressJob(fourth, data, size), 1u);
        seen.push_back(fourth->context);
        for (auto* job : {&jobs[0], &jobs[2], &fourth}) ResetDecompressJob(*job);
        return seen;
    };
    const std::vector<uint32_t> first = numbers();
    EXPECT_EQ(first[3], first[1]);
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[1], first[2]);
    EXPECT_EQ(numbers(), first);
}

TEST_F(DecompressTest, HighSizeWordsLeaveTheJobClosed) {
    auto job = NewJob();
    auto file = lzx_writer::MakeCompressedFile(Pattern(100), 100);
    file[27] = 1;  // output size high word
    EXPECT_EQ(BeginDecompressJob(job, Place(file), static_cast<uint32_t>(file.size())), 0u);
    EXPECT_EQ(job->open, 0u);
}

// Many short jobs one after another: every post wakes the worker, however the
// post meets the worker going to sleep, and a finished job never stops it.
TEST_F(DecompressTest, NoPostIsLostAcrossManyJobs) {
    auto file = lzx_writer::MakeCompressedFile(Pattern(64, 2), 64);
    auto job = NewJob();
    GuestAddress data = Place(file);
    GuestAddress out = Alloc(64);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(BeginDecompressJob(job, data, static_cast<uint32_t>(file.size())), 1u);
        xapi::SetLastError(5);  // a stale error value of this thread
        ASSERT_TRUE(RunJob(job, out, 64)) << "job " << i;
        ASSERT_EQ(DecompressJobFailed(job), 0u);
        if (i % 50 == 0) xapi::Sleep(2);  // let the worker fall asleep now and then
    }
    EXPECT_EQ(Bytes(out, 64), Pattern(64, 2));
    EXPECT_NE(CurrentDecompressWorker()->thread, 0u);
}

TEST_F(DecompressTest, AFailedJobIsReportedAndTheWorkerCarriesOn) {
    auto bad = lzx_writer::MakeCompressedFile(Pattern(5000), 5000);
    for (size_t i = 60; i < bad.size(); i += 5) bad[i] ^= 0xFF;
    auto job = NewJob();
    ASSERT_EQ(BeginDecompressJob(job, Place(bad), static_cast<uint32_t>(bad.size())), 1u);
    GuestAddress out = Alloc(5000);
    ASSERT_TRUE(RunJob(job, out, 5000));
    EXPECT_EQ(DecompressJobFailed(job), 1u);
    auto good = lzx_writer::MakeCompressedFile(Pattern(5000), 5000);
    ASSERT_EQ(BeginDecompressJob(job, Place(good), static_cast<uint32_t>(good.size())), 1u);
    ASSERT_TRUE(RunJob(job, out, 5000));
    EXPECT_EQ(DecompressJobFailed(job), 0u);
    EXPECT_EQ(Bytes(out, 5000), Pattern(5000));
}

TEST_F(DecompressTest, OutputThatDoesNotFitIsNotWritten) {
    auto file = lzx_writer::MakeCompressedFile(Pattern(5000), 5000);
    auto job = NewJob();
    ASSERT_EQ(BeginDecompressJob(job, Place(file), static_cast<uint32_t>(file.size())), 1u);
    GuestAddress out = Alloc(4096 + 2048);
    std::memset(HostPtr(out), 0x11, 4096 + 2048);
    ASSERT_TRUE(RunJob(job, out, 4096));
    EXPECT_EQ(DecompressJobFailed(job), 1u);
    EXPECT_EQ(Bytes(out, 4096 + 2048), std::vector<uint8_t>(4096 + 2048, 0x11));
}

TEST_F(DecompressTest, SettingTheArchiveSystemUpAgainKeepsEachSlotsJobAndItsLock) {
    std::vector<GuestAddress> jobs;
    for (uint32_t i = 0; i < kFileSlotCount; ++i) jobs.push_back(FileSlotAt(static_cast<int32_t>(i))->job);
    const uint32_t live = xapi::LiveCriticalSectionCount();
    for (int again = 0; again < 3; ++again) {
        InitArchiveSystem();
        EXPECT_EQ(xapi::LiveCriticalSectionCount(), live) << "set-up " << again + 2;
    }
    for (uint32_t i = 0; i < kFileSlotCount; ++i) EXPECT_EQ(FileSlotAt(static_cast<int32_t>(i))->job, jobs[i]) << i;
}

}  // namespace
