// The engine's file object over the console file services, built for
// unbuffered overlapped transfers: lengths and asynchronous offsets are
// multiples of the 2048-byte sector, buffers are 4-byte aligned and the size
// of a file open for reading is recorded rounded up to a sector. It offers a
// synchronous read and write and one polled asynchronous read at a time.
#pragma once

#include <cstdint>

#include "game/platform/platform_data.h"
#include "guest/kit.h"

namespace game::platform {

inline constexpr uint32_t kSectorSize = 2048;
inline constexpr uint32_t kGameFilePathCapacity = 1024;
inline constexpr uint32_t kDeviceCount = 7;

enum GameFileMode : uint32_t {
    kGameFileClosed = 0,
    kGameFileRead = 1,
    kGameFileWriteCreate = 2,    // write, creating the file when missing
    kGameFileWriteExisting = 3,  // write to an existing file
};

// The console's overlapped record.
struct OverlappedRecord {
    be<uint32_t> internal;
    be<uint32_t> internalHigh;
    be<uint32_t> offset;
    be<uint32_t> offsetHigh;
    be<uint32_t> event;
};
static_assert(sizeof(OverlappedRecord) == 20);

struct GameFile {
    OverlappedRecord syncRecord;   // Offset: position of the next synchronous transfer
    OverlappedRecord asyncRecord;  // its event is the object's own event
    be<uint32_t> roundedSize;      // read mode: size rounded up to a sector
    be<uint32_t> mode;
    be<uint32_t> lastError;  // of a failed asynchronous read
    be<uint32_t> lastCount;  // bytes moved by the last transfer
    be<uint32_t> handle;
    be<uint32_t> folder;  // set by no routine
    be<uint32_t> device;  // set by no routine: selects the root prefix
    uint8_t pending;      // 1 while an asynchronous read is outstanding
    uint8_t pad_45[3];
    be<uint32_t> event;  // manual-reset event of the asynchronous read
    uint8_t pad_4C[4];
};
static_assert(sizeof(GameFile) == 80);
static_assert(offsetof(GameFile, asyncRecord) == 20);
static_assert(offsetof(GameFile, roundedSize) == 40);
static_assert(offsetof(GameFile, mode) == 44);
static_assert(offsetof(GameFile, lastError) == 48);
static_assert(offsetof(GameFile, lastCount) == 52);
static_assert(offsetof(GameFile, handle) == 56);
static_assert(offsetof(GameFile, folder) == 60);
static_assert(offsetof(GameFile, device) == 64);
static_assert(offsetof(GameFile, pending) == 68);
static_assert(offsetof(GameFile, event) == 72);

struct GameFileInfo {
    be<uint64_t> creationTime;  // low 32 bits of the console file time
    be<uint64_t> lastAccessTime;
    be<uint64_t> lastWriteTime;
    be<uint64_t> size;
};
static_assert(sizeof(GameFileInfo) == 32);

GuestAddress InitGameFile(GuestPtr<GameFile> file);  // guest 0x822C8970; also called GameFileInit
void CloseGameFile(GuestPtr<GameFile> file);         // guest 0x822C8A00; also called GameFileClose
void DestroyGameFile(GuestPtr<GameFile> file);       // guest 0x822C8BE0; also called GameFileDestroy
uint32_t OpenGameFile(GuestPtr<GameFile> file, GuestAddress path,
                      uint32_t mode);  // guest 0x822C8BE8; also called GameFileOpen
uint32_t ReadGameFile(GuestPtr<GameFile> file, GuestAddress buffer,
                      uint32_t length);  // guest 0x822C8E28; also called GameFileRead
uint32_t OpenGameFileForRead(GuestPtr<GameFile> file, GuestAddress path);
uint32_t GetGameFileInfo(GuestPtr<GameFile> file, GuestAddress path, GuestPtr<GameFileInfo> info);
uint32_t WriteGameFile(GuestPtr<GameFile> file, GuestAddress buffer, uint32_t length);
uint32_t ReadGameFileAsync(GuestPtr<GameFile> file, GuestAddress buffer, uint32_t length, uint32_t fileOffset);
uint32_t PollGameFileRead(GuestPtr<GameFile> file);
uint32_t SetDefaultDevice(uint32_t device);
GuestAddress GetDefaultDevicePrefix();

}  // namespace game::platform
