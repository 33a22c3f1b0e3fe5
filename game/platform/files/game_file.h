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
    be<uint32_t> internal;      // +0x00
    be<uint32_t> internalHigh;  // +0x04
    be<uint32_t> offset;        // +0x08
    be<uint32_t> offsetHigh;    // +0x0C
    be<uint32_t> event;         // +0x10
};
static_assert(sizeof(OverlappedRecord) == 0x14);

struct GameFile {
    OverlappedRecord syncRecord;   // +0x00  Offset: position of the next synchronous transfer
    OverlappedRecord asyncRecord;  // +0x14  its event is the object's own event
    be<uint32_t> roundedSize;      // +0x28  read mode: size rounded up to a sector
    be<uint32_t> mode;             // +0x2C
    be<uint32_t> lastError;        // +0x30  of a failed asynchronous read
    be<uint32_t> lastCount;        // +0x34  bytes moved by the last transfer
    be<uint32_t> handle;           // +0x38
    be<uint32_t> folder;           // +0x3C  set by no routine
    be<uint32_t> device;           // +0x40  set by no routine: selects the root prefix
    uint8_t pending;               // +0x44  1 while an asynchronous read is outstanding
    uint8_t pad_45[3];             // +0x45
    be<uint32_t> event;            // +0x48  manual-reset event of the asynchronous read
    uint8_t pad_4C[4];             // +0x4C
};
static_assert(offsetof(GameFile, asyncRecord) == 0x14);
static_assert(offsetof(GameFile, roundedSize) == 0x28);
static_assert(offsetof(GameFile, mode) == 0x2C);
static_assert(offsetof(GameFile, lastError) == 0x30);
static_assert(offsetof(GameFile, lastCount) == 0x34);
static_assert(offsetof(GameFile, handle) == 0x38);
static_assert(offsetof(GameFile, folder) == 0x3C);
static_assert(offsetof(GameFile, device) == 0x40);
static_assert(offsetof(GameFile, pending) == 0x44);
static_assert(offsetof(GameFile, event) == 0x48);
static_assert(sizeof(GameFile) == 0x50);

struct GameFileInfo {
    be<uint64_t> creationTime;    // +0x00  low 32 bits of the console file time
    be<uint64_t> lastAccessTime;  // +0x08
    be<uint64_t> lastWriteTime;   // +0x10
    be<uint64_t> size;            // +0x18
};
static_assert(sizeof(GameFileInfo) == 0x20);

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
// Also called GetPlatformSettingWord (the directory word of the movie
// player's settings).
GuestAddress GetDefaultDevicePrefix();  // guest 0x822C8BC0

}  // namespace game::platform
