#include "case_names.h"
#include "file_read_fixture.h"

#include "game/platform/files/game_file.h"
#include "game/records/read_completion.h"
#include "standins/lzx/xmem.h"
#include "support/log_capture.h"
#include "support/lzx_writer.h"
#include "support/lzx_writer.h"

using namespace files_test;

namespace {

TEST_F(FileReadTest, WholeFileReadEndsAsACloseAndReleasesItsRecord) {
    auto data = Pattern(5000);
    MakeFile("DATA/ONE.BIN", data);
    GuestAddress buffer = Alloc(8192);
    auto c = NewCompletion();
    c->finished = 7;  // not reset by queuing
    GuestAddress handleWord = NewHandleWord();
    EXPECT_EQ(QueueFileRead(Str("data"), 0, Str("one.bin"), 0, 0, buffer, c.Address(), 5, 2, handleWord, 1, 2, 3),
              buffer);
    EXPECT_NE(Load64(handleWord), 0u);
    EXPECT_EQ(static_cast<uint32_t>(Load64(handleWord)), RequestPool()->firstActive.Address());
    GuestPtr<ReadRequest> r(RequestPool()->firstActive.Address());
    EXPECT_EQ(r->tag1, 2u);
    EXPECT_EQ(c->size, 0);
    EXPECT_EQ(IsArchiveReadBusy(), 1u);

    int calls = PumpUntil([&] { return c->finished != 7u; });
    ASSERT_GT(calls, 0);
    EXPECT_EQ(c->finished, 8u);
    EXPECT_EQ(c->phase, kPhaseClosing);
    EXPECT_EQ(c->size, 6144);  // the size found for the read; the close keeps it
    EXPECT_EQ(Bytes(buffer, 5000), data);
    EXPECT_EQ(IsArchiveReadBusy(), 0u);
    EXPECT_EQ(SlotsInUse(), 0u);
    EXPECT_EQ(FileRecordPool()->firstActive.Address(), 0u);
    EXPECT_EQ(Load32(kCurrentRequest), 0u);
}

TEST_F(FileReadTest, ReadOfAKnownSizeTakesThreePumpCallsWhenTheTransferFinishesAtOnce) {
    MakeFile("A.BIN", Pattern(4096));
    GuestPtr<FileRecord> record(MakeFileRecord(0, 0, Str("a.bin"), 0));
    auto open = NewCompletion();
    QueueFileRequest(record, kRequestOpen, 0, 0, 0, open.Address(), 0, 2, 0, -1, -1, -1);
    PumpArchiveRequests();
    EXPECT_EQ(open->finished, 1u);
    EXPECT_NE(record->slot, kNoSlot);

    GuestAddress buffer = Alloc(4096);
    auto c = NewCompletion();
    xapi::SetOverlappedReadPolls(0);  // the transfer finishes as soon as it starts
    QueueFileRequest(record, kRequestRead, 2048, 2048, buffer, c.Address(), 0, 2, 0, -1, -1, -1);
    int calls = PumpUntil([&] { return c->finished != 0u; });
    EXPECT_EQ(calls, 3);  // seek step; settle it and transfer; settle the transfer
    EXPECT_EQ(c->size, 2048);
    std::vector<uint8_t> whole = Pattern(4096);
    EXPECT_EQ(Bytes(buffer, 2048), std::vector<uint8_t>(whole.begin() + 2048, whole.end()));
    // The permanent record keeps its file open for the next request.
    EXPECT_NE(record->slot, kNoSlot);
    EXPECT_EQ(SlotsInUse(), 1u);
}

// Requests queued before the pump runs are served by priority, then by the tie mode.
TEST_F(FileReadTest, PrioritiesAndTieModesDecideTheOrderOfService) {
    MakeFile("X.BIN", Pattern(2048));
    struct Q {
        int32_t priority;
        uint32_t tie;
    };
    const Q queued[] = {{5, 2}, {5, 2}, {1, 2}, {5, 0}, {5, 1}, {9, 2}};
    // Expected service order by index into `queued`.
    const std::vector<int> expected = {2, 3, 4, 0, 1, 5};
    std::vector<GuestPtr<ReadCompletion>> done;
    for (const Q& q : queued) {
        done.push_back(NewCompletion());
        QueueFileRead(0, 0, Str("x.bin"), 0, 2048, Alloc(2048), done.back().Address(), q.priority, q.tie, 0, -1, -1,
                      -1);
    }
    std::vector<int> order;
    PumpUntil([&] {
        for (size_t i = 0; i < done.size(); ++i)
            if (done[i]->finished != 0u && std::find(order.begin(), order.end(), static_cast<int>(i)) == order.end())
                order.push_back(static_cast<int>(i));
        return order.size() == done.size();
    });
    EXPECT_EQ(order, expected);
}

TEST_F(FileReadTest, AHigherPriorityRequestOvertakesAReadBetweenItsSteps) {
    MakeFile("SLOW.BIN", Pattern(4096));
    MakeFile("FAST.BIN", Pattern(2048, 9));
    auto slow = NewCompletion(), fast = NewCompletion();
    QueueFileRead(0, 0, Str("slow.bin"), 0, 4096, Alloc(4096), slow.Address(), 10, 2, 0, -1, -1, -1);
    PumpArchiveRequests();  // opens and starts the seek step of the slow read
    EXPECT_EQ(slow->phase, kPhaseSeeking);
    QueueFileRead(0, 0, Str("fast.bin"), 0, 2048, Alloc(2048), fast.Address(), 1, 2, 0, -1, -1, -1);
    PumpUntil([&] { return fast->finished != 0u; });
    EXPECT_EQ(slow->finished, 0u);
    PumpAll();
    EXPECT_EQ(slow->finished, 1u);
}

TEST_F(FileReadTest, CancelOfAQueuedRequestFreesItWithoutReporting) {
    MakeFile("C.BIN", Pattern(2048));
    auto c = NewCompletion();
    GuestAddress handleWord = NewHandleWord();
    QueueFileRead(0, 0, Str("c.bin"), 0, 2048, Alloc(2048), c.Address(), 0, 2, handleWord, -1, -1, -1);
    uint64_t handle = Load64(handleWord);
    CancelFileRequest(handle);
    EXPECT_EQ(c->finished, 0u);
    EXPECT_EQ(ActiveRequests(), 0u);
    EXPECT_EQ(FileRecordPool()->firstActive.Address(), 0u);
    // The node is reused by the next request; the old handle no longer names it.
    auto d = NewCompletion();
    GuestAddress second = NewHandleWord();
    QueueFileRead(0, 0, Str("c.bin"), 2048, 2048, Alloc(2048), d.Address(), 0, 2, second, -1, -1, -1);
    EXPECT_EQ(static_cast<uint32_t>(Load64(second)), static_cast<uint32_t>(handle));
    EXPECT_NE(Load64(second), handle);
    CancelFileRequest(handle);
    EXPECT_EQ(ActiveRequests(), 1u);
    // Malformed handles are ignored.
    for (uint64_t bad :
         std::initializer_list<uint64_t>{uint64_t{0}, Load64(second) + 4, Load64(second) & 0xFFFFFFFF00000000ull,
                                         (Load64(second) & 0xFFFFFFFF00000000ull) | 0x00001000u})
        CancelFileRequest(bad);
    EXPECT_EQ(ActiveRequests(), 1u);
    PumpAll();
    EXPECT_EQ(d->finished, 1u);
}

TEST_F(FileReadTest, CancelInFlightEndsAfterTheTransferWithoutTouchingTheCompletion) {
    MakeFile("LONG.BIN", Pattern(8192));
    GuestPtr<FileRecord> record(MakeFileRecord(0, 0, Str("long.bin"), 0));
    auto c = NewCompletion();
    GuestAddress handleWord = NewHandleWord();
    GuestAddress buffer = Alloc(8192 + 64);
    std::memset(HostPtr(buffer), 0xAB, 8192 + 64);
    QueueFileRequest(record, kRequestRead, 0, 8192, buffer, c.Address(), 0, 2, handleWord, -1, -1, -1);
    PumpArchiveRequests();  // open, seek step in flight
    CancelFileRequest(Load64(handleWord));
    GuestPtr<ReadRequest> r(static_cast<uint32_t>(Load64(handleWord)));
    EXPECT_EQ(r->flags & kRequestKindMask, kRequestSeek);
    PumpAll();
    EXPECT_EQ(c->finished, 0u);
    EXPECT_EQ(Bytes(buffer + 8192, 64), std::vector<uint8_t>(64, 0xAB));
    EXPECT_EQ(ActiveRequests(), 0u);
}

TEST_F(FileReadTest, CancelDuringATransferNeverEnlargesIt) {
    MakeFile("LONG.BIN", Pattern(8192));
    GuestPtr<FileRecord> record(MakeFileRecord(0, 0, Str("long.bin"), 0));
    GuestAddress handleWord = NewHandleWord();
    auto c = NewCompletion();
    QueueFileRequest(record, kRequestRead, 0, 8192, Alloc(8192), c.Address(), 0, 2, handleWord, -1, -1, -1);
    PumpArchiveRequests();  // seek step
    PumpArchiveRequests();  // settles it, starts the transfer
    GuestPtr<ReadRequest> r(static_cast<uint32_t>(Load64(handleWord)));
    EXPECT_EQ(r->chunk, 8192);
    CancelFileRequest(Load64(handleWord));
    EXPECT_EQ(r->remaining, 8192);
    PumpAll();
    EXPECT_EQ(c->finished, 0u);
    EXPECT_EQ(ActiveRequests(), 0u);
}

TEST_F(FileReadTest, SizeQueries) {
    MakeFile("S.BIN", Pattern(5000));
    EXPECT_EQ(QueueFileSizeQuery(0, 0, Str("s.bin"), 0, 0, 2, 0), 6144);
    EXPECT_EQ(QueueFileSizeQuery(0, 0, Str("missing.bin"), 0, 0, 2, 0), -1);
    auto c = NewCompletion();
    QueueFileSizeQuery(0, 0, Str("s.bin"), c.Address(), 0, 2, 0);
    PumpArchiveRequests();
    EXPECT_EQ(c->finished, 1u);
    EXPECT_EQ(c->size, 6144);
    EXPECT_EQ(SlotsInUse(), 0u);
    EXPECT_EQ(FileRecordPool()->firstActive.Address(), 0u);
    // From an offset the answer is what is left, never below 0.
    GuestPtr<FileRecord> record(MakeFileRecord(0, 0, Str("s.bin"), 0));
    EXPECT_EQ(static_cast<int32_t>(QueueFileRequest(record, kRequestSize, 2048, 0, 0, 0, 0, 2, 0, -1, -1, -1)), 4096);
    EXPECT_EQ(static_cast<int32_t>(QueueFileRequest(record, kRequestSize, 10000, 0, 0, 0, 0, 2, 0, -1, -1, -1)), 0);
    EXPECT_EQ(SlotsInUse(), 0u);
}

TEST_F(FileReadTest, AWaitingReadOfAMissingFileReturns) {
    MakeFile("HERE.BIN", Pattern(2048));
    EXPECT_EQ(QueueFileRead(0, 0, Str("missing.bin"), 0, 2048, Alloc(2048), 0, 0, 2, 0, -1, -1, -1), 0u);
    EXPECT_EQ(ActiveRequests(), 0u);
    EXPECT_EQ(FileRecordPool()->firstActive.Address(), 0u);
    GuestAddress buffer = Alloc(2048);
    EXPECT_EQ(QueueFileRead(0, 0, Str("here.bin"), 0, 2048, buffer, 0, 0, 2, 0, -1, -1, -1), buffer);
    EXPECT_EQ(Bytes(buffer, 2048), Pattern(2048));
    EXPECT_EQ(SlotsInUse(), 0u);
}

// Requests that the queue can never serve: a waiting caller gets a failure
// back and the request is taken out of the queue, instead of a wait for ever.
TEST_F(FileReadTest, AWaitingCallerOfARequestThatCannotBeServedReturns) {
    MakeFile("R.BIN", Pattern(4096));
    GuestPtr<FileRecord> record(MakeFileRecord(0, 0, Str("r.bin"), 0));
    // A read whose size the file refuses (not whole sectors).
    EXPECT_EQ(QueueFileRequest(record, kRequestRead, 0, 100, Alloc(128), 0, 0, 2, 0, -1, -1, -1), 0u);
    EXPECT_EQ(ActiveRequests(), 0u);
    // ... and the same with a block of the queue's own.
    EXPECT_EQ(QueueFileRead(0, 0, Str("r.bin"), 0, 100, 0, 0, 0, 2, 0, -1, -1, -1), 0u);
    EXPECT_EQ(ActiveRequests(), 0u);
    // A seek to a negative position.
    EXPECT_EQ(QueueFileRequest(record, kRequestSeek, -2048, 0, 0, 0, 0, 2, 0, -1, -1, -1), 0u);
    EXPECT_EQ(ActiveRequests(), 0u);
    // A read queued behind a request that waits for a free slot.
    std::vector<GuestPtr<FileRecord>> holders;
    for (int i = 0; SlotsInUse() < 8; ++i) {
        std::string name = "H" + std::to_string(i) + ".BIN";
        MakeFile(name, Pattern(2048));
        holders.push_back(GuestPtr<FileRecord>(MakeFileRecord(0, 0, Str(name), 0)));
        QueueFileRequest(holders.back(), kRequestOpen, 0, 0, 0, NewCompletion().Address(), 0, 2, 0, -1, -1, -1);
        PumpAll();
    }
    auto blocker = NewCompletion();
    QueueFileRead(0, 0, Str("r.bin"), 0, 2048, Alloc(2048), blocker.Address(), 0, 2, 0, -1, -1, -1);
    EXPECT_EQ(QueueFileRead(0, 0, Str("r.bin"), 0, 2048, Alloc(2048), 0, 5, 2, 0, -1, -1, -1), 0u);
    EXPECT_EQ(ActiveRequests(), 1u);  // the blocker stays: a slot may come free
    EXPECT_EQ(blocker->finished, 0u);
    CancelAllFileRequests();
    for (auto holder : holders)
        QueueFileRequest(holder, kRequestClose, 0, 0, 0, NewCompletion().Address(), 0, 2, 0, -1, -1, -1);
    PumpAll();
    // A pump that is held: the waiting request is taken back, so no later
    // pump writes into the record the caller kept on its stack.
    Store32(kPumpSuspended, 1);
    EXPECT_EQ(QueueFileRead(0, 0, Str("r.bin"), 0, 2048, Alloc(2048), 0, 0, 2, 0, -1, -1, -1), 0u);
    EXPECT_EQ(ActiveRequests(), 0u);
    Store32(kPumpSuspended, 0);
    // Served requests still wait for their end as before.
    GuestAddress buffer = Alloc(4096);
    EXPECT_EQ(QueueFileRequest(record, kRequestRead, 0, 4096, buffer, 0, 0, 2, 0, -1, -1, -1), buffer);
    EXPECT_EQ(Bytes(buffer, 4096), Pattern(4096));
    EXPECT_EQ(FileRecordPool()->firstActive.Address(), record.Address());
}

struct UnservableRequest {
    const char* name;
    uint32_t kind;
    int32_t offset, size;
    uint32_t bufferOffset;  // added to an aligned buffer
    bool openForWriting;    // the record's file is open for writing first
};

const UnservableRequest kUnservableRequests[] = {
    {"missing file", kRequestRead, 0, 2048, 0, false},
    {"negative offset", kRequestRead, -2048, 2048, 0, false},
    {"negative seek", kRequestSeek, -4096, 0, 0, false},
    {"read of the rest of the file from far below 0", kRequestRead, INT32_MIN, 0, 0, false},
    {"size off a sector", kRequestRead, 0, 100, 0, false},
    {"offset off a sector", kRequestRead, 100, 2048, 0, false},
    {"unaligned buffer", kRequestRead, 0, 2048, 2, false},
    {"read ending past the last file position", kRequestRead, 0x7FFFF800, 4096, 0, false},
    {"read of a file open for writing", kRequestRead, 0, 2048, 0, true},
};

class UnservableRequestTest : public FileReadTest, public ::testing::WithParamInterface<UnservableRequest> {};

// A request that the pump can never serve ends as failed and leaves the
// queue, so the request behind it is served.
TEST_P(UnservableRequestTest, FailsAndLetsTheNextRequestThrough) {
    const UnservableRequest& u = GetParam();
    MakeFile("GOOD.BIN", Pattern(4096, 9));
    MakeFile("HERE.BIN", Pattern(4096, 1));
    GuestPtr<FileRecord> record(
        MakeFileRecord(0, 0, Str(std::string(u.name) == "missing file" ? "gone.bin" : "here.bin"), 0));
    if (u.openForWriting) {
        QueueFileRequest(record, kRequestWrite, 0, 2048, PlaceBytes(Pattern(2048, 1).data(), 2048),
                         NewCompletion().Address(), 0, 2, 0, -1, -1, -1);
        PumpAll();
        ASSERT_NE(record->slot, kNoSlot);
    }
    guest::testing::LogCapture log("io");
    auto bad = NewCompletion(), next = NewCompletion();
    GuestAddress buffer = Alloc(8192) + u.bufferOffset;
    QueueFileRequest(record, u.kind, u.offset, u.size, buffer, bad.Address(), 0, 2, 0, -1, -1, -1);
    GuestAddress good = Alloc(4096);
    QueueFileRead(0, 0, Str("good.bin"), 0, 4096, good, next.Address(), 0, 2, 0, -1, -1, -1);
    ASSERT_GE(PumpUntil([&] { return next->finished != 0u; }, 50), 0);
    EXPECT_EQ(bad->finished, 1u);
    EXPECT_EQ(bad->size, -1);
    EXPECT_EQ(Bytes(good, 4096), Pattern(4096, 9));
    EXPECT_EQ(ActiveRequests(), 0u);
    EXPECT_FALSE(log.CategoryLines().empty());
    // A waiting caller of the same request gets the failure back at once.
    if (u.kind == kRequestRead) {
        EXPECT_EQ(QueueFileRequest(record, u.kind, u.offset, u.size, buffer, 0, 0, 2, 0, -1, -1, -1), 0u);
        EXPECT_EQ(ActiveRequests(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnservableRequestTest, ::testing::ValuesIn(kUnservableRequests),
                         files_test::CaseName());

// A slot's position is a signed 32-bit word: a read that would end past the
// last position does not start, and one that ends just before it does.
TEST_F(FileReadTest, ReadsEndAtTheLastFilePosition) {
    MakeFile("S.BIN", Pattern(2048));
    int32_t slot = OpenFileSlot(Str("S.BIN"), kGameFileRead);
    ASSERT_NE(slot, kNoSlot);
    GuestAddress buffer = Alloc(4096);
    EXPECT_EQ(ReadFileSlot(slot, 0x7FFFF800, buffer, 4096), -1);
    EXPECT_EQ(FileSlotAt(slot)->state, kSlotIdle);
    EXPECT_EQ(ReadFileSlot(slot, 0x7FFFF000, buffer, 2048), 2048);
    EXPECT_EQ(FileSlotAt(slot)->position, 0x7FFFF800);
    while (PollFileSlot(slot)) {}
    EXPECT_EQ(FileSlotAt(slot)->result, 0);  // past the end of the file
    // A negative position the slot already holds is refused too.
    FileSlotAt(slot)->position = -2048;
    EXPECT_EQ(ReadFileSlot(slot, -2048, buffer, 2048), -1);
    CloseFileSlot(slot);
}

TEST_F(FileReadTest, SizeQueryOnAnOpenRecordClosesFirstAndAnswersFromAFreshOpen) {
    MakeFile("OPEN.BIN", Pattern(3000));
    GuestPtr<FileRecord> record(MakeFileRecord(0, 0, Str("open.bin"), 0));
    QueueFileRequest(record, kRequestOpen, 0, 0, 0, NewCompletion().Address(), 0, 2, 0, -1, -1, -1);
    PumpArchiveRequests();
    ASSERT_NE(record->slot, kNoSlot);
    auto c = NewCompletion();
    QueueFileRequest(record, kRequestSize, 0, 0, 0, c.Address(), 0, 2, 0, -1, -1, -1);
    PumpArchiveRequests();
    EXPECT_EQ(c->finished, 0u);
    EXPECT_EQ(SlotsInUse(), 0u);
    PumpArchiveRequests();
    EXPECT_EQ(c->finished, 1u);
    EXPECT_EQ(c->size, 4096);
    EXPECT_EQ(record->slot, kNoSlot);
}

// An open of a file that is already open, or a request of no known kind, has
// nothing to do: it ends at once instead of holding the queue for ever.
TEST_F(FileReadTest, RequestsWithNothingToDoEndWithoutBlockingTheQueue) {
    MakeFile("O.BIN", Pattern(2048, 6));
    GuestPtr<FileRecord> record(MakeFileRecord(0, 0, Str("o.bin"), 0));
    auto first = NewCompletion(), again = NewCompletion(), odd = NewCompletion(), after = NewCompletion();
    QueueFileRequest(record, kRequestOpen, 0, 0, 0, first.Address(), 0, 2, 0, -1, -1, -1);
    QueueFileRequest(record, kRequestOpen, 0, 0, 0, again.Address(), 0, 2, 0, -1, -1, -1);
    QueueFileRequest(record, 9, 0, 0, 0, odd.Address(), 0, 2, 0, -1, -1, -1);
    GuestAddress buffer = Alloc(2048);
    QueueFileRequest(record, kRequestRead, 0, 2048, buffer, after.Address(), 0, 2, 0, -1, -1, -1);
    ASSERT_GE(PumpUntil([&] { return IsArchiveReadBusy() == 0; }, 20), 0);
    EXPECT_EQ(first->finished, 1u);
    EXPECT_EQ(again->finished, 1u);
    EXPECT_EQ(odd->finished, 1u);
    EXPECT_EQ(after->finished, 1u);
    EXPECT_EQ(Bytes(buffer, 2048), Pattern(2048, 6));
    EXPECT_EQ(SlotsInUse(), 1u);  // the one open file, still open
}

TEST_F(FileReadTest, ReadWithoutABufferGetsAnAlignedBlock) {
    MakeFile("B.BIN", Pattern(2048, 3));
    auto c = NewCompletion();
    uint32_t buffer = QueueFileRead(0, 0, Str("b.bin"), 0, 2048, 0, c.Address(), 0, 2, 0, -1, -1, -1);
    ASSERT_NE(buffer, 0u);
    EXPECT_EQ(buffer % 16, 0u);
    PumpAll();
    EXPECT_EQ(Bytes(buffer, 2048), Pattern(2048, 3));
}

// A whole-file read into a block the queue would have to size itself is
// refused: nothing is queued and no record is kept.
TEST_F(FileReadTest, ReadWithNeitherBufferNorSizeIsRefused) {
    MakeFile("B.BIN", Pattern(2048));
    GuestAddress handleWord = NewHandleWord();
    Store64(handleWord, 0x1234);
    EXPECT_EQ(QueueFileRead(0, 0, Str("b.bin"), 0, 0, 0, NewCompletion().Address(), 0, 2, handleWord, -1, -1, -1), 0u);
    EXPECT_EQ(Load64(handleWord), 0x1234u);
    EXPECT_EQ(ActiveRequests(), 0u);
    EXPECT_EQ(FileRecordPool()->firstActive.Address(), 0u);
}

TEST_F(FileReadTest, ReadStartingBeyondTheEndOfTheFileDeliversNothing) {
    MakeFile("E.BIN", Pattern(2048));
    GuestAddress buffer = Alloc(4096);
    std::memset(HostPtr(buffer), 0x5A, 4096);
    auto c = NewCompletion();
    QueueFileRead(0, 0, Str("e.bin"), 8192, 0, buffer, c.Address(), 0, 2, 0, -1, -1, -1);
    ASSERT_GE(PumpUntil([&] { return c->finished != 0u; }), 0);
    EXPECT_EQ(c->size, 0);
    EXPECT_EQ(Bytes(buffer, 4096), std::vector<uint8_t>(4096, 0x5A));
    EXPECT_EQ(SlotsInUse(), 0u);
    EXPECT_EQ(ActiveRequests(), 0u);
}

TEST_F(FileReadTest, EightFilesOpenAtOnceAndANinthWaits) {
    std::vector<GuestPtr<FileRecord>> records;
    for (int i = 0; i < 9; ++i) {
        std::string name = "F" + std::to_string(i) + ".BIN";
        MakeFile(name, Pattern(2048, static_cast<uint8_t>(i)));
        records.push_back(GuestPtr<FileRecord>(MakeFileRecord(0, 0, Str(name), 0)));
        QueueFileRequest(records.back(), kRequestOpen, 0, 0, 0, NewCompletion().Address(), 0, 2, 0, -1, -1, -1);
    }
    PumpArchiveRequests();
    EXPECT_EQ(SlotsInUse(), 8u);
    EXPECT_EQ(records[8]->slot, kNoSlot);
    EXPECT_EQ(ActiveRequests(), 1u);
    PumpArchiveRequests();
    EXPECT_EQ(ActiveRequests(), 1u);  // still waiting for a slot
    // Closing one lets the ninth open; a name-only record's close frees its slot.
    QueueFileRequest(records[0], kRequestClose, 0, 0, 0, NewCompletion().Address(), -1, 2, 0, -1, -1, -1);
    PumpArchiveRequests();
    EXPECT_EQ(records[0]->slot, kNoSlot);
    PumpArchiveRequests();
    EXPECT_NE(records[8]->slot, kNoSlot);
    EXPECT_EQ(SlotsInUse(), 8u);
    // Reads on all open files share the queue.
    for (int i = 1; i < 9; ++i) {
        GuestAddress buffer = Alloc(2048);
        QueueFileRequest(records[i], kRequestRead, 0, 2048, buffer, NewCompletion().Address(), 0, 2, 0, -1, -1, -1);
        PumpAll();
        EXPECT_EQ(Bytes(buffer, 2048), Pattern(2048, static_cast<uint8_t>(i)));
    }
    // Closing every name-only record gives every slot back.
    for (int i = 1; i < 9; ++i)
        QueueFileRequest(records[i], kRequestClose, 0, 0, 0, NewCompletion().Address(), 0, 2, 0, -1, -1, -1);
    PumpAll();
    EXPECT_EQ(SlotsInUse(), 0u);
}

TEST_F(FileReadTest, WritesAndSeeks) {
    GuestPtr<FileRecord> record(MakeFileRecord(Str("out"), 0, Str("w.bin"), 0));
    fs::create_directories(top_ / "out");
    GuestAddress data = PlaceBytes(Pattern(4096, 5).data(), 4096);
    auto c = NewCompletion();
    QueueFileRequest(record, kRequestWrite | kRequestCloseAfter, 0, 4096, data, c.Address(), 0, 2, 0, -1, -1, -1);
    PumpAll();
    EXPECT_EQ(c->finished, 1u);
    EXPECT_EQ(c->size, 4096);
    std::ifstream in(top_ / "out" / "w.bin", std::ios::binary);
    std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, Pattern(4096, 5));
    auto s = NewCompletion();
    QueueFileRequest(record, kRequestSeek, 2048, 0, 0, s.Address(), 0, 2, 0, -1, -1, -1);
    PumpAll();
    EXPECT_EQ(s->finished, 1u);
    EXPECT_EQ(FileSlotAt(record->slot)->position, 2048);
}

TEST_F(FileReadTest, OverlongPathFailsTheRequestInsteadOfOverrunningTheBuffer) {
    std::string longName(300, 'a');
    auto c = NewCompletion();
    QueueFileRead(0, 0, Str(longName), 0, 2048, Alloc(2048), c.Address(), 0, 2, 0, -1, -1, -1);
    GuestAddress guard = kPathBuffer + kPathBufferSize;
    uint32_t before = Load32(guard);
    ASSERT_GE(PumpUntil([&] { return c->finished != 0u; }, 10), 0);
    EXPECT_EQ(c->size, -1);
    EXPECT_EQ(Load32(guard), before);
    EXPECT_EQ(ActiveRequests(), 0u);
    EXPECT_EQ(QueueFileSizeQuery(0, 0, Str(longName), 0, 0, 2, 0), -1);
}

TEST_F(FileReadTest, BuildFilePathJoinsPartsAndCapitalisesLoneNames) {
    GuestPtr<FileRecord> lone(MakeFileRecord(0, 0, Str("abc_Z09.bin"), 0));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(HostPtr(BuildFilePath(lone)))), "ABC_Z09.BIN");
    GuestPtr<FileRecord> two(MakeFileRecord(Str("data"), 0, Str("x.bin"), 0));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(HostPtr(BuildFilePath(two)))), "data\\x.bin");
    GuestPtr<FileRecord> three(MakeFileRecord(Str("data\\"), Str("sub"), Str("x.bin"), 0));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(HostPtr(BuildFilePath(three)))), "data\\sub\\x.bin");
    GuestPtr<FileRecord> exact(MakeFileRecord(0, 0, Str(std::string(255, 'q')), 0));
    EXPECT_NE(BuildFilePath(exact), 0u);
    GuestPtr<FileRecord> over(MakeFileRecord(0, 0, Str(std::string(256, 'q')), 0));
    EXPECT_EQ(BuildFilePath(over), 0u);
}

TEST_F(FileReadTest, ARecordWithoutANameFailsItsRequest) {
    // What the archive mount asks for when the image's mount table is empty.
    for (GuestAddress part1 : {GuestAddress(0), Str("data")}) {
        EXPECT_EQ(BuildFilePath(GuestPtr<FileRecord>(MakeFileRecord(part1, 0, 0, 0))), 0u);
        auto c = NewCompletion();
        QueueFileRead(part1, 0, 0, 0, 2048, Alloc(2048), c.Address(), 0, 2, 0, -1, -1, -1);
        ASSERT_GE(PumpUntil([&] { return c->finished != 0u; }, 10), 0);
        EXPECT_EQ(c->size, -1);
        EXPECT_EQ(ActiveRequests(), 0u);
    }
}

TEST_F(FileReadTest, ExhaustedRequestPoolQueuesNothing) {
    MakeFile("P.BIN", Pattern(2048));
    GuestPtr<FileRecord> record(MakeFileRecord(0, 0, Str("p.bin"), 0));
    for (uint32_t i = 0; i < kRequestPoolNodes; ++i)
        QueueFileRequest(record, kRequestSeek, 0, 0, 0, NewCompletion().Address(), 0, 2, 0, -1, -1, -1);
    GuestAddress handleWord = NewHandleWord();
    Store64(handleWord, 77);
    GuestAddress mine = Alloc(2048);
    EXPECT_EQ(
        QueueFileRequest(record, kRequestRead, 0, 2048, mine, NewCompletion().Address(), 0, 2, handleWord, -1, -1, -1),
        mine);
    EXPECT_EQ(Load64(handleWord), 0u);
    EXPECT_EQ(QueueFileRead(0, 0, Str("p.bin"), 0, 2048, 0, NewCompletion().Address(), 0, 2, 0, -1, -1, -1), 0u);
    // The temporary record of the refused read went back to its pool.
    uint32_t records = 0;
    for (GuestPtr<PoolNode> n = FileRecordPool()->firstActive; n; n = n->next) ++records;
    EXPECT_EQ(records, 1u);
}

TEST_F(FileReadTest, CancelAllEndsQueuedRequestsAsCancelled) {
    MakeFile("Q.BIN", Pattern(2048));
    auto a = NewCompletion(), b = NewCompletion();
    QueueFileRead(0, 0, Str("q.bin"), 0, 2048, Alloc(2048), a.Address(), 0, 2, 0, -1, -1, -1);
    QueueFileRead(0, 0, Str("q.bin"), 0, 2048, Alloc(2048), b.Address(), 0, 2, 0, -1, -1, -1);
    PumpArchiveRequests();  // the first one's seek step is in flight
    CancelAllFileRequests();
    EXPECT_EQ(b->phase, kPhaseCancelled);
    EXPECT_EQ(b->finished, 1u);
    EXPECT_EQ(ActiveRequests(), 1u);
    PumpAll();
    EXPECT_EQ(a->finished, 1u);
    EXPECT_EQ(SlotsInUse(), 0u);
    EXPECT_EQ(FileRecordPool()->firstActive.Address(), 0u);
}

TEST_F(FileReadTest, EmptyQueueReturnsAtOnce) {
    PumpArchiveRequests();
    EXPECT_EQ(Load32(kCurrentRequest), 0u);
    EXPECT_EQ(IsArchiveReadBusy(), 0u);
    EXPECT_EQ(CallGuest<uint32_t>(0x82205050), 0u);
}

// ---- compressed data ----------------------------------------------------------------

class CompressedReadTest : public FileReadTest {
protected:
    // Reads `name` (queued with `size` bytes into a buffer of size + 64 with a
    // guard) and returns the completion.
    GuestPtr<ReadCompletion> Read(const std::string& name, uint32_t size) {
        buffer_ = Alloc(size + 64);
        std::memset(HostPtr(buffer_), 0xEE, size + 64);
        size_ = size;
        auto c = NewCompletion();
        // A read that reports what it delivered, then a close of its file.
        GuestPtr<FileRecord> record(MakeFileRecord(0, 0, Str(name), kTemporaryRecord));
        QueueFileRequest(record, kRequestRead, 0, static_cast<int32_t>(size), buffer_, c.Address(), 0, 2, 0, -1, -1,
                         -1);
        EXPECT_GE(PumpUntil([&] { return c->finished != 0u; }), 0);
        QueueFileRequest(record, kRequestClose, 0, 0, 0, NewCompletion().Address(), 0, 2, 0, -1, -1, -1);
        PumpAll();
        return c;
    }
    bool GuardIntact() { return Bytes(buffer_ + size_, 64) == std::vector<uint8_t>(64, 0xEE); }
    static uint32_t Sectors(size_t n) { return static_cast<uint32_t>((n + 2047) & ~size_t{2047}); }
    GuestAddress buffer_ = 0;
    uint32_t size_ = 0;
};

TEST_F(CompressedReadTest, ExpandsOnTheWorkerIntoTheReadBuffer) {
    std::vector<uint8_t> plain(20000);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>("compressed data "[i % 16] + i / 4000);
    for (auto kind :
         {lzx_writer::BlockKind::kUncompressed, lzx_writer::BlockKind::kVerbatim, lzx_writer::BlockKind::kAligned}) {
        lzx_writer::Options o;
        o.kind = kind;
        auto file = lzx_writer::MakeCompressedFile(plain, 8192, o);
        MakeFile("Z.BIN", file);
        auto c = Read("Z.BIN", Sectors(plain.size()));
        EXPECT_EQ(c->size, 8192);  // the header's block size
        EXPECT_EQ(Bytes(buffer_, static_cast<uint32_t>(plain.size())), plain);
        EXPECT_TRUE(GuardIntact());
    }
    EXPECT_EQ(SlotsInUse(), 0u);
}

TEST_F(CompressedReadTest, EmptyOutputFinishesWithoutTheDecompressor) {
    MakeFile("E.BIN", lzx_writer::MakeCompressedFile({}, 4096));
    uint32_t calls = xmem::GetStats().decompressCalls;
    auto c = Read("E.BIN", 2048);
    EXPECT_EQ(c->size, 4096);
    EXPECT_EQ(xmem::GetStats().decompressCalls, calls);
}

struct BadCompressed {
    const char* name;
    void (*mutate)(std::vector<uint8_t>&);
    uint32_t bufferSize;  // 0: room for the whole output
    bool failContext;
};

void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    f[at] = uint8_t(v >> 24), f[at + 1] = uint8_t(v >> 16), f[at + 2] = uint8_t(v >> 8), f[at + 3] = uint8_t(v);
}

const BadCompressed kBadCompressed[] = {
    {"output larger than the buffer", [](std::vector<uint8_t>&) {}, 2048, false},
    {"output size lies", [](std::vector<uint8_t>& f) { Put32(f, 28, 0x00100000); }, 0, false},
    {"output high word", [](std::vector<uint8_t>& f) { Put32(f, 24, 1); }, 0, false},
    {"compressed high word", [](std::vector<uint8_t>& f) { Put32(f, 32, 1); }, 0, false},
    {"block size zero", [](std::vector<uint8_t>& f) { Put32(f, 40, 0); }, 0, false},
    {"block runs past the data", [](std::vector<uint8_t>& f) { Put32(f, 48, 0x7FFFFFFF); }, 0, false},
    {"corrupt stream",
     [](std::vector<uint8_t>& f) {
         for (size_t i = 60; i < f.size(); i += 3) f[i] ^= 0xA5;
     },
     0, false},
    {"bad window size", [](std::vector<uint8_t>& f) { Put32(f, 16, 12345); }, 0, false},
    {"no context", [](std::vector<uint8_t>&) {}, 0, true},
};

class BadCompressedTest : public CompressedReadTest, public ::testing::WithParamInterface<BadCompressed> {};

TEST_P(BadCompressedTest, DeliversNothingAndKeepsTheWorkerServing) {
    std::vector<uint8_t> plain = Pattern(10000, 1);
    auto file = lzx_writer::MakeCompressedFile(plain, 4096);
    GetParam().mutate(file);
    MakeFile("BAD.BIN", file);
    if (GetParam().failContext) xmem::FailNextContextCreation();
    uint32_t size = GetParam().bufferSize ? GetParam().bufferSize : Sectors(std::max(plain.size(), file.size()));
    auto c = Read("BAD.BIN", size);
    EXPECT_EQ(c->size, 0);
    EXPECT_TRUE(GuardIntact());
    // The next compressed read on the same system still works.
    MakeFile("GOOD.BIN", lzx_writer::MakeCompressedFile(plain, 4096));
    auto good = Read("GOOD.BIN", Sectors(plain.size()));
    EXPECT_EQ(good->size, 4096);
    EXPECT_EQ(Bytes(buffer_, static_cast<uint32_t>(plain.size())), plain);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCompressedTest, ::testing::ValuesIn(kBadCompressed), files_test::CaseName());

TEST_F(CompressedReadTest, HeaderRecognition) {
    std::vector<uint8_t> header = lzx_writer::MakeCompressedFile(Pattern(100), 100);
    GuestAddress at = PlaceBytes(header.data(), static_cast<uint32_t>(header.size()));
    EXPECT_EQ(IsCompressedData(at, 48), 1u);
    EXPECT_EQ(IsCompressedData(at, 47), 0u);
    Store8(at + 5, 2);
    EXPECT_EQ(IsCompressedData(at, 48), 0u);
}

}  // namespace
