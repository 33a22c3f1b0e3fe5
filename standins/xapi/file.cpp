#include "standins/xapi/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "standins/xapi/objects.h"
#include "runtime/vfs.h"
#include "zuk/filesystem.h"
#include "zuk/log.h"

namespace xapi {

using guest::Load32;
using guest::Store32;

namespace {

std::atomic<uint32_t> g_readPolls{1};

// Overlapped record words.
constexpr uint32_t kInternal = 0;
constexpr uint32_t kInternalHigh = 4;
constexpr uint32_t kOffset = 8;
constexpr uint32_t kOffsetHigh = 12;
constexpr uint32_t kEvent = 16;

struct PendingRead {
    GuestAddress overlapped;  // the caller's overlapped record
    uint32_t pollsLeft;
    uint32_t status;
    uint32_t count;
};
// The reads a file keeps room for without allocating (a game's reader queues a few at a time).
constexpr size_t kPendingReadRoom = 16;

class File : public detail::Object {
public:
    File(int fd, bool canRead, bool canWrite) : fd_(fd), canRead_(canRead), canWrite_(canWrite) {
        pending.reserve(kPendingReadRoom);
    }
    // A file held in memory (a device's file in memory): the handle's own copy.
    File(std::vector<uint8_t> bytes, bool canRead, bool canWrite)
        : fd_(-1), canRead_(canRead), canWrite_(canWrite), bytes_(std::move(bytes)) {
        pending.reserve(kPendingReadRoom);
    }
    ~File() override {
        if (fd_ >= 0) ::close(fd_);
    }

    int fd() const { return fd_; }
    bool inMemory() const { return fd_ < 0; }
    bool canRead() const { return canRead_; }
    bool canWrite() const { return canWrite_; }
    // The bytes of a file in memory (under `mutex`).
    std::vector<uint8_t>& bytes() { return bytes_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    std::mutex mutex;
    uint64_t position = 0;
    // The unfinished reads, one per overlapped record, in no order: a read
    // started and finished takes no allocation once the room is there.
    std::vector<PendingRead> pending;
    PendingRead* FindPending(GuestAddress overlapped) {
        for (PendingRead& p : pending)
            if (p.overlapped == overlapped) return &p;
        return nullptr;
    }

private:
    int fd_;
    bool canRead_;
    bool canWrite_;
    std::vector<uint8_t> bytes_;
};

// The size of a file; false when the host cannot tell.
bool SizeOf(const File& file, uint64_t* size) {
    if (file.inMemory()) {
        *size = file.bytes().size();
        return true;
    }
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0) return false;
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

std::shared_ptr<File> LookupFile(Handle handle) {
    auto file = detail::LookupAs<File>(handle);
    if (!file) SetLastError(kErrorInvalidHandle);
    return file;
}

// Beyond the console's checks: a transfer that would run past the end of guest memory is refused.
bool BufferInGuestMemory(GuestAddress buffer, uint32_t length) {
    return length == 0 || (buffer != 0 && uint64_t{buffer} + length <= 0x100000000ull);
}

// The file of a read or write when the handle allows it and the buffer lies in guest memory.
std::shared_ptr<File> FileForTransfer(Handle handle, bool write, GuestAddress buffer, uint32_t length,
                                      uint32_t* count) {
    if (count) *count = 0;
    auto file = LookupFile(handle);
    if (!file) return nullptr;
    if (!(write ? file->canWrite() : file->canRead())) {
        SetLastError(kErrorAccessDenied);
        return nullptr;
    }
    if (!BufferInGuestMemory(buffer, length)) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    return file;
}

uint64_t OverlappedOffset(GuestAddress overlapped) {
    return (uint64_t{Load32(overlapped + kOffsetHigh)} << 32) | Load32(overlapped + kOffset);
}

// Moves bytes between the file and guest memory; -1 when the host refused
// (for example a buffer on an inaccessible guest page).
int64_t Transfer(File& file, bool write, GuestAddress buffer, uint32_t length, uint64_t offset) {
    if (file.inMemory()) {
        std::vector<uint8_t>& bytes = file.bytes();
        uint8_t* p = guest::HostPtr(buffer);
        if (write) {
            // A file in memory grows no further than a guest read could take.
            if (length == 0) return 0;
            if (offset + length > 0xFFFFFFFFull) return -1;
            if (bytes.size() < offset + length) bytes.resize(static_cast<size_t>(offset + length));
            std::memcpy(bytes.data() + offset, p, length);
            return length;
        }
        if (offset >= bytes.size()) return 0;
        size_t n = std::min<size_t>(length, bytes.size() - static_cast<size_t>(offset));
        std::memcpy(p, bytes.data() + offset, n);
        return static_cast<int64_t>(n);
    }
    uint64_t done = 0;
    while (done < length) {
        uint8_t* p = guest::HostPtr(buffer + static_cast<uint32_t>(done));
        ssize_t n = write ? ::pwrite(file.fd(), p, length - done, static_cast<off_t>(offset + done))
                          : ::pread(file.fd(), p, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;  // end of file
        done += static_cast<uint64_t>(n);
    }
    return static_cast<int64_t>(done);
}

void SignalRecordEvent(GuestAddress overlapped) {
    if (Handle event = Load32(overlapped + kEvent)) SetEvent(event);
}

void FinishRecord(GuestAddress overlapped, uint32_t status, uint32_t count) {
    Store32(overlapped + kInternal, status);
    Store32(overlapped + kInternalHigh, count);
    SignalRecordEvent(overlapped);
}

// Reports a finished overlapped record the way the caller sees it.
bool ReportRecord(GuestAddress overlapped, uint32_t* count) {
    uint32_t status = Load32(overlapped + kInternal);
    uint32_t moved = Load32(overlapped + kInternalHigh);
    if (count) *count = moved;
    switch (status) {
        case kStatusSuccess:
            return true;
        case kStatusPending:
            SetLastError(kErrorIoIncomplete);
            return false;
        case kStatusEndOfFile:
            SetLastError(kErrorHandleEof);
            return false;
        default:
            SetLastError(kErrorReadFault);
            return false;
    }
}

constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ull;  // 1970 in 100 ns units since 1601

uint64_t FileTime(const struct timespec& t) {
    return kFileTimeUnixEpoch + static_cast<uint64_t>(t.tv_sec) * 10000000ull + static_cast<uint64_t>(t.tv_nsec) / 100;
}

void StoreFileTime(GuestAddress at, uint64_t value) {
    if (at == 0) return;
    Store32(at, static_cast<uint32_t>(value));
    Store32(at + 4, static_cast<uint32_t>(value >> 32));
}

}  // namespace

void SetOverlappedReadPolls(uint32_t polls) { g_readPolls = polls; }

namespace {
constexpr size_t kRequestedPathsKept = 256;
std::mutex g_requestedMutex;
std::vector<std::string> g_requested;
std::atomic<uint64_t> g_openRequests{0};
}  // namespace

std::vector<std::string> RequestedFilePaths() {
    std::lock_guard<std::mutex> lock(g_requestedMutex);
    return g_requested;
}

void ClearRequestedFilePaths() {
    std::lock_guard<std::mutex> lock(g_requestedMutex);
    g_requested.clear();
}

uint64_t FileOpenRequests() { return g_openRequests.load(std::memory_order_relaxed); }

namespace {

// Opens a file of a device held in memory: the handle works on a copy of its
// own, so reads, seeks and sizes behave as on disk and nothing is written
// anywhere (a write changes that copy only).
Handle OpenMemoryFile(const zuk::vfs::MemoryFile& file, uint32_t access, uint32_t disposition) {
    bool canRead = (access & kGenericRead) != 0 || (access & kGenericWrite) == 0;
    bool canWrite = (access & kGenericWrite) != 0;
    bool keep = true;  // start from the file's bytes
    switch (disposition) {
        case kCreateNew:
            if (file) {
                SetLastError(kErrorFileExists);
                return kInvalidHandleValue;
            }
            break;
        case kCreateAlways:
            keep = false;
            break;
        case kOpenExisting:
            if (!file) {
                SetLastError(kErrorFileNotFound);
                return kInvalidHandleValue;
            }
            break;
        case kOpenAlways:
            break;
        case kTruncateExisting:
            if (!file || !canWrite) {
                SetLastError(file ? kErrorInvalidParameter : kErrorFileNotFound);
                return kInvalidHandleValue;
            }
            keep = false;
            break;
        default:
            SetLastError(kErrorInvalidParameter);
            return kInvalidHandleValue;
    }
    std::vector<uint8_t> bytes;
    if (keep && file) bytes = *file;
    return detail::InsertObject(std::make_shared<File>(std::move(bytes), canRead, canWrite));
}

}  // namespace

namespace {

thread_local std::string t_openFailure;

// Refuses an open with `error`, keeping (and logging) why in words.
Handle RefuseOpen(std::string_view path, uint32_t error, const std::string& why, const std::string& hostPath = {}) {
    t_openFailure = "\"" + std::string(path) + "\" " + why;
    if (!hostPath.empty()) t_openFailure += " (" + hostPath + ")";
    ZUK_LOG_WARN("xapi", "not opened: {}", t_openFailure);
    SetLastError(error);
    return kInvalidHandleValue;
}

}  // namespace

const std::string& LastOpenFailure() { return t_openFailure; }

Handle CreateFile(std::string_view path, uint32_t access, uint32_t, GuestAddress, uint32_t disposition, uint32_t,
                  Handle) {
    g_openRequests.fetch_add(1, std::memory_order_relaxed);
    {
        // The program opens files all along: only the latest requests are kept.
        std::lock_guard<std::mutex> lock(g_requestedMutex);
        if (g_requested.size() >= kRequestedPathsKept) g_requested.erase(g_requested.begin());
        g_requested.emplace_back(path);
    }
    t_openFailure.clear();
    if (zuk::vfs::MemoryFile file; zuk::vfs::FindMemoryFile(path, &file))
        return OpenMemoryFile(file, access, disposition);
    zuk::vfs::ResolveError why = zuk::vfs::ResolveError::kNone;
    std::string cause;
    auto resolved = zuk::vfs::Resolve(path, &why, &cause);
    if (!resolved) {
        return RefuseOpen(path, why == zuk::vfs::ResolveError::kOutsideRoot ? kErrorAccessDenied : kErrorPathNotFound,
                          "cannot be reached: " + cause);
    }
    bool canRead = (access & kGenericRead) != 0 || (access & kGenericWrite) == 0;
    bool canWrite = (access & kGenericWrite) != 0;
    // Stricter than the console's file system, which has no links: the last
    // component is never followed as one, and only regular files open (a
    // pipe, a device or a folder is refused at once, never waited on).
    int flags = canWrite ? (canRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    const std::string hostPath = resolved->path.string();
    switch (disposition) {
        case kCreateNew:
            if (resolved->exists) {
                SetLastError(kErrorFileExists);
                return kInvalidHandleValue;
            }
            flags |= O_CREAT | O_EXCL;
            break;
        case kCreateAlways:
            flags |= O_CREAT | O_TRUNC;
            break;
        case kOpenExisting:
            if (!resolved->exists) return RefuseOpen(path, kErrorFileNotFound, "is missing", hostPath);
            break;
        case kOpenAlways:
            flags |= O_CREAT;
            break;
        case kTruncateExisting:
            if (!resolved->exists || !canWrite) {
                if (!resolved->exists) return RefuseOpen(path, kErrorFileNotFound, "is missing", hostPath);
                SetLastError(kErrorInvalidParameter);
                return kInvalidHandleValue;
            }
            flags |= O_TRUNC;
            break;
        default:
            SetLastError(kErrorInvalidParameter);
            return kInvalidHandleValue;
    }
    if ((flags & (O_CREAT | O_TRUNC)) && !canWrite) {
        // Creating needs write access on the host; the handle still only reads.
        flags = (flags & ~O_ACCMODE) | O_RDWR;
    }
    const zuk::filesystem::OpenedFile opened = zuk::filesystem::OpenRegularFile(resolved->path, flags, 0644);
    switch (opened.outcome) {
        case zuk::filesystem::OpenOutcome::kOpened:
            return detail::InsertObject(std::make_shared<File>(opened.fd, canRead, canWrite));
        case zuk::filesystem::OpenOutcome::kMissing:
            return RefuseOpen(path, kErrorFileNotFound, opened.why, hostPath);
        case zuk::filesystem::OpenOutcome::kRefused:
        case zuk::filesystem::OpenOutcome::kFailed:
            break;
    }
    return RefuseOpen(path, kErrorAccessDenied, opened.why, hostPath);
}

bool ReadFile(Handle handle, GuestAddress buffer, uint32_t length, uint32_t* count, GuestAddress overlapped) {
    auto file = FileForTransfer(handle, false, buffer, length, count);
    if (!file) return false;
    std::lock_guard lock(file->mutex);
    if (overlapped == 0) {
        int64_t n = Transfer(*file, false, buffer, length, file->position);
        if (n < 0) {
            SetLastError(kErrorReadFault);
            return false;
        }
        file->position += static_cast<uint64_t>(n);
        if (count) *count = static_cast<uint32_t>(n);
        return true;
    }
    if (Handle event = Load32(overlapped + kEvent)) ResetEvent(event);
    int64_t n = Transfer(*file, false, buffer, length, OverlappedOffset(overlapped));
    uint32_t status = n < 0 ? kStatusUnsuccessful : (n == 0 && length > 0 ? kStatusEndOfFile : kStatusSuccess);
    uint32_t moved = n < 0 ? 0 : static_cast<uint32_t>(n);
    uint32_t polls = g_readPolls.load();
    if (polls > 0) {
        Store32(overlapped + kInternal, kStatusPending);
        Store32(overlapped + kInternalHigh, 0);
        if (PendingRead* again = file->FindPending(overlapped)) *again = PendingRead{overlapped, polls, status, moved};
        else file->pending.push_back(PendingRead{overlapped, polls, status, moved});
        SetLastError(kErrorIoPending);
        return false;
    }
    FinishRecord(overlapped, status, moved);
    return ReportRecord(overlapped, count);
}

bool WriteFile(Handle handle, GuestAddress buffer, uint32_t length, uint32_t* count, GuestAddress overlapped) {
    auto file = FileForTransfer(handle, true, buffer, length, count);
    if (!file) return false;
    std::lock_guard lock(file->mutex);
    uint64_t offset = overlapped ? OverlappedOffset(overlapped) : file->position;
    int64_t n = Transfer(*file, true, buffer, length, offset);
    if (n < 0 || static_cast<uint64_t>(n) != length) {
        if (overlapped) FinishRecord(overlapped, kStatusUnsuccessful, n < 0 ? 0 : static_cast<uint32_t>(n));
        SetLastError(kErrorWriteFault);
        return false;
    }
    if (overlapped) FinishRecord(overlapped, kStatusSuccess, length);
    else file->position += length;
    if (count) *count = length;
    return true;
}

bool GetOverlappedResult(Handle handle, GuestAddress overlapped, uint32_t* count, bool wait) {
    if (count) *count = 0;
    auto file = LookupFile(handle);
    if (!file) return false;
    if (overlapped == 0) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    {
        std::lock_guard lock(file->mutex);
        if (PendingRead* it = file->FindPending(overlapped)) {
            if (!wait && it->pollsLeft > 0) {
                --it->pollsLeft;
                SetLastError(kErrorIoIncomplete);
                return false;
            }
            const PendingRead done = *it;
            *it = file->pending.back();
            file->pending.pop_back();
            FinishRecord(overlapped, done.status, done.count);
        }
    }
    return ReportRecord(overlapped, count);
}

uint32_t SetFilePointer(Handle handle, int32_t distance, GuestAddress distanceHigh, uint32_t method) {
    auto file = LookupFile(handle);
    if (!file) return kInvalidSetFilePointer;
    int64_t move = distanceHigh
                       ? static_cast<int64_t>((uint64_t{Load32(distanceHigh)} << 32) | static_cast<uint32_t>(distance))
                       : distance;
    std::lock_guard lock(file->mutex);
    int64_t base = 0;
    if (method == kFileCurrent) {
        base = static_cast<int64_t>(file->position);
    } else if (method == kFileEnd) {
        uint64_t size = 0;
        if (!SizeOf(*file, &size)) {
            SetLastError(kErrorInvalidHandle);
            return kInvalidSetFilePointer;
        }
        base = static_cast<int64_t>(size);
    } else if (method != kFileBegin) {
        SetLastError(kErrorInvalidParameter);
        return kInvalidSetFilePointer;
    }
    int64_t target = base + move;
    if (target < 0) {
        SetLastError(kErrorNegativeSeek);
        return kInvalidSetFilePointer;
    }
    file->position = static_cast<uint64_t>(target);
    if (distanceHigh) Store32(distanceHigh, static_cast<uint32_t>(file->position >> 32));
    SetLastError(kErrorSuccess);
    return static_cast<uint32_t>(file->position);
}

uint32_t GetFileSize(Handle handle, uint32_t* sizeHigh) {
    auto file = LookupFile(handle);
    if (!file) return kInvalidFileSize;
    uint64_t size = 0;
    std::unique_lock lock(file->mutex);
    if (!SizeOf(*file, &size)) {
        SetLastError(kErrorInvalidHandle);
        return kInvalidFileSize;
    }
    lock.unlock();
    if (sizeHigh) *sizeHigh = static_cast<uint32_t>(size >> 32);
    SetLastError(kErrorSuccess);
    return static_cast<uint32_t>(size);
}

bool GetFileTimes(Handle handle, uint64_t* creation, uint64_t* lastAccess, uint64_t* lastWrite) {
    auto file = LookupFile(handle);
    if (!file) return false;
    struct stat st {};
    if (file->inMemory()) {
        // A copy in memory has no times of its own: it answers the present.
        ::clock_gettime(CLOCK_REALTIME, &st.st_ctim);
        st.st_atim = st.st_mtim = st.st_ctim;
    } else if (::fstat(file->fd(), &st) != 0) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    // The host keeps no creation time in every file system; the status-change time stands in.
    if (creation) *creation = FileTime(st.st_ctim);
    if (lastAccess) *lastAccess = FileTime(st.st_atim);
    if (lastWrite) *lastWrite = FileTime(st.st_mtim);
    return true;
}

bool GetFileTime(Handle handle, GuestAddress creation, GuestAddress lastAccess, GuestAddress lastWrite) {
    uint64_t times[3];
    if (!GetFileTimes(handle, &times[0], &times[1], &times[2])) return false;
    StoreFileTime(creation, times[0]);
    StoreFileTime(lastAccess, times[1]);
    StoreFileTime(lastWrite, times[2]);
    return true;
}

}  // namespace xapi
