#include "game/platform/files/game_file.h"

#include <algorithm>
#include <string>

#include "standins/xapi/file.h"

namespace game::platform {

namespace {

// Open access by mode: read for mode 1, write for modes 2 and 3.
constexpr uint32_t kAccessByMode[4] = {0, xapi::kGenericRead, xapi::kGenericWrite, xapi::kGenericWrite};
constexpr uint32_t kTransferFlags = xapi::kFileFlagOverlapped | xapi::kFileFlagNoBuffering;

// Root prefixes by device number. The game data folder, mounted as "game:",
// is the only device this system has; the other entries stay empty.
void EnsureDevicePrefixes() {
    if (Load32(kDevicePrefixTable) != 0) return;
    static constexpr char kGamePrefix[] = "game:\\";
    std::copy(kGamePrefix, kGamePrefix + sizeof(kGamePrefix), reinterpret_cast<char*>(HostPtr(kDevicePrefixStrings)));
    Store32(kDevicePrefixTable, kDevicePrefixStrings);
}

std::string GuestString(GuestAddress at, size_t limit) {
    return std::string(reinterpret_cast<const char*>(HostPtr(at)), GuestStrLen(at, limit));
}

GuestAddress RecordOf(GuestPtr<GameFile> file, bool async) {
    return GuestAddressOf(async ? &file->asyncRecord : &file->syncRecord);
}

// Departure: every synchronous transfer waits on an event of its own; unlike the console,
// which never closed it, it is closed as soon as the transfer is over so long
// sessions do not pile up handles.
void DropSyncEvent(GuestPtr<GameFile> file) {
    if (uint32_t event = file->syncRecord.event) xapi::CloseHandle(event);
    file->syncRecord.event = 0;
}

uint32_t SyncTransfer(GuestPtr<GameFile> file, bool write, GuestAddress buffer, uint32_t length) {
    file->syncRecord.internal = 0;
    file->syncRecord.internalHigh = 0;
    DropSyncEvent(file);
    file->syncRecord.event = xapi::CreateEvent(0, true, false, 0);
    uint32_t count = 0;
    GuestAddress record = RecordOf(file, false);
    bool done = write ? xapi::WriteFile(file->handle, buffer, length, &count, record)
                      : xapi::ReadFile(file->handle, buffer, length, &count, record);
    if (!done && xapi::GetLastError() != xapi::kErrorIoPending) {
        DropSyncEvent(file);
        return 0;
    }
    xapi::GetOverlappedResult(file->handle, record, &count, true);
    file->syncRecord.offset = file->syncRecord.offset + count;
    xapi::SetFilePointer(file->handle, static_cast<int32_t>(count), 0, xapi::kFileCurrent);
    DropSyncEvent(file);
    file->lastCount = count;
    return count;
}

}  // namespace

GuestAddress InitGameFile(GuestPtr<GameFile> file) {
    std::memset(file.Get(), 0, sizeof(GameFile));
    file->event = xapi::CreateEvent(0, true, false, 0);
    return file.Address();
}
GUEST_ROUTINE_AT(0x822C8970, InitGameFile);

void CloseGameFile(GuestPtr<GameFile> file) {
    if (file->handle != 0) {
        xapi::CloseHandle(file->handle);
        file->handle = 0;
        file->mode = kGameFileClosed;
        file->roundedSize = 0;
        file->lastError = 0;
        file->pending = 0;
    }
    DropSyncEvent(file);
    file->syncRecord = OverlappedRecord{0, 0, 0, 0, 0};
}
GUEST_ROUTINE_AT(0x822C8A00, CloseGameFile);

// Departure: the destructor also releases the object's own event, which the console left open.
void DestroyGameFile(GuestPtr<GameFile> file) {
    CloseGameFile(file);
    if (file->event != 0) xapi::CloseHandle(file->event);
    file->event = 0;
}
GUEST_ROUTINE_AT(0x822C8BE0, DestroyGameFile);

namespace {

// Queries the open file's size and records it rounded up to whole sectors;
// a failed query closes the file.
uint32_t RecordRoundedSize(GuestPtr<GameFile> file, GuestAddress path) {
    GuestStackFrame frame(sizeof(GameFileInfo));
    GuestPtr<GameFileInfo> info = frame.Alloc<GameFileInfo>();
    if (!GetGameFileInfo(file, path, info)) {
        CloseGameFile(file);
        return 0;
    }
    file->roundedSize = static_cast<uint32_t>((info->size + (kSectorSize - 1)) & ~uint64_t{kSectorSize - 1});
    return 1;
}

}  // namespace

uint32_t OpenGameFile(GuestPtr<GameFile> file, GuestAddress path, uint32_t mode) {
    if (mode == kGameFileClosed || mode > kGameFileWriteExisting || path == 0) return 0;
    CloseGameFile(file);
    if (Load8(path) == '\\' || Load8(path) == '/') ++path;

    EnsureDevicePrefixes();
    uint32_t device = file->device;
    std::string full;
    if (device < kDeviceCount) {
        GuestAddress prefix = Load32(kDevicePrefixTable + 4 * device);
        if (prefix != 0) full = GuestString(prefix, kGameFilePathCapacity);
    }
    if (file->folder != 0) {
        full += GuestString(file->folder, kGameFilePathCapacity);
        full += '\\';
    }
    full += GuestString(path, kGameFilePathCapacity);
    if (full.size() >= kGameFilePathCapacity) return 0;
    std::replace(full.begin(), full.end(), '/', '\\');

    uint32_t disposition = mode == kGameFileWriteCreate ? xapi::kOpenAlways : xapi::kOpenExisting;
    uint32_t handle =
        xapi::CreateFile(full, kAccessByMode[mode], xapi::kFileShareRead, 0, disposition, kTransferFlags, 0);
    if (handle == xapi::kInvalidHandleValue) return 0;
    file->handle = handle;
    file->mode = mode;
    if (mode != kGameFileRead) return 1;

    return RecordRoundedSize(file, path);
}
GUEST_ROUTINE_AT(0x822C8BE8, OpenGameFile);

uint32_t ReadGameFile(GuestPtr<GameFile> file, GuestAddress buffer, uint32_t length) {
    if (buffer == 0 || file->handle == 0 || file->mode != kGameFileRead) return 0;
    if (length == 0) length = file->roundedSize;
    if (length == 0) return 0;
    if ((buffer & 3) != 0 || (length % kSectorSize) != 0) return 0;
    return SyncTransfer(file, false, buffer, length);
}
GUEST_ROUTINE_AT(0x822C8E28, ReadGameFile);

uint32_t OpenGameFileForRead(GuestPtr<GameFile> file, GuestAddress path) {
    if (path == 0 || !OpenGameFile(file, path, kGameFileRead)) return 0;
    return RecordRoundedSize(file, path);
}
GUEST_ROUTINE(OpenGameFileForRead);

uint32_t GetGameFileInfo(GuestPtr<GameFile> file, GuestAddress /*path*/, GuestPtr<GameFileInfo> info) {
    if (file->handle == 0) return 0;
    uint32_t size = xapi::GetFileSize(file->handle, nullptr);
    if (size == xapi::kInvalidFileSize) return 0;
    uint64_t creation = 0, lastAccess = 0, lastWrite = 0;
    if (!xapi::GetFileTimes(file->handle, &creation, &lastAccess, &lastWrite)) return 0;
    info->creationTime = static_cast<uint32_t>(creation);
    info->lastAccessTime = static_cast<uint32_t>(lastAccess);
    info->lastWriteTime = static_cast<uint32_t>(lastWrite);
    info->size = size;
    return 1;
}
GUEST_ROUTINE(GetGameFileInfo);

uint32_t WriteGameFile(GuestPtr<GameFile> file, GuestAddress buffer, uint32_t length) {
    if (length == 0 || buffer == 0 || file->handle == 0) return 0;
    if (file->mode != kGameFileWriteCreate && file->mode != kGameFileWriteExisting) return 0;
    if ((buffer & 3) != 0 || (length % kSectorSize) != 0) return 0;
    return SyncTransfer(file, true, buffer, length);
}
GUEST_ROUTINE(WriteGameFile);

uint32_t ReadGameFileAsync(GuestPtr<GameFile> file, GuestAddress buffer, uint32_t length, uint32_t fileOffset) {
    if (buffer == 0) return 0;
    if (PollGameFileRead(file)) return 0;  // one was outstanding: try again later
    if (file->mode != kGameFileRead) return 0;
    if (length == 0) length = file->roundedSize;
    if (length == 0) return 0;
    if ((buffer & 3) != 0 || (length % kSectorSize) != 0 || (fileOffset % kSectorSize) != 0) return 0;
    file->asyncRecord = OverlappedRecord{0, 0, fileOffset, 0, file->event};
    file->pending = 1;
    file->lastCount = 0;
    uint32_t count = 0;
    if (xapi::ReadFile(file->handle, buffer, length, &count, RecordOf(file, true))) {
        file->pending = 0;
        file->lastCount = count;
        return 1;
    }
    uint32_t error = xapi::GetLastError();
    file->lastError = error;
    if (error == xapi::kErrorIoPending) return 1;
    file->pending = 0;
    file->lastCount = count;
    return 0;
}
GUEST_ROUTINE(ReadGameFileAsync);

uint32_t PollGameFileRead(GuestPtr<GameFile> file) {
    if (file->pending == 0) return 0;
    uint32_t count = 0;
    if (xapi::GetOverlappedResult(file->handle, RecordOf(file, true), &count, false)) {
        file->lastCount = count;
        file->pending = 0;
        return 1;
    }
    switch (xapi::GetLastError()) {
        case xapi::kErrorIoIncomplete:
        case xapi::kErrorIoPending:
            return 1;
        case xapi::kErrorHandleEof:
            file->lastCount = count;
            file->pending = 0;
            return 1;
        default:
            file->lastCount = 0;
            file->pending = 0;
            return 1;
    }
}
GUEST_ROUTINE(PollGameFileRead);

uint32_t SetDefaultDevice(uint32_t device) {
    if (device >= kDeviceCount) return 0;
    Store32(kDefaultDevice, device);
    return 1;
}
GUEST_ROUTINE(SetDefaultDevice);

GuestAddress GetDefaultDevicePrefix() {
    EnsureDevicePrefixes();
    return Load32(kDevicePrefixTable + 4 * Load32(kDefaultDevice));
}
GUEST_ROUTINE_AT(0x822C8BC0, GetDefaultDevicePrefix);

}  // namespace game::platform
