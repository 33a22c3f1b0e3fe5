// The XAPI file wrappers over host files: guest paths such as
// "game:\Data\File.bin" resolve through the runtime's device table.
// Overlapped transfers use the console's five-word record (Internal,
// InternalHigh, Offset, OffsetHigh, event) in guest memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "standins/xapi/kernel.h"

namespace xapi {

inline constexpr uint32_t kGenericRead = 0x80000000;
inline constexpr uint32_t kGenericWrite = 0x40000000;
inline constexpr uint32_t kFileShareRead = 1;
inline constexpr uint32_t kCreateNew = 1;
inline constexpr uint32_t kCreateAlways = 2;
inline constexpr uint32_t kOpenExisting = 3;
inline constexpr uint32_t kOpenAlways = 4;
inline constexpr uint32_t kTruncateExisting = 5;
inline constexpr uint32_t kFileFlagOverlapped = 0x40000000;
inline constexpr uint32_t kFileFlagNoBuffering = 0x20000000;
inline constexpr uint32_t kFileBegin = 0;
inline constexpr uint32_t kFileCurrent = 1;
inline constexpr uint32_t kFileEnd = 2;
inline constexpr uint32_t kInvalidSetFilePointer = 0xFFFFFFFF;
inline constexpr uint32_t kInvalidFileSize = 0xFFFFFFFF;
// Overlapped record status words.
inline constexpr uint32_t kStatusSuccess = 0;
inline constexpr uint32_t kStatusPending = 0x103;
inline constexpr uint32_t kStatusEndOfFile = 0xC0000011;
inline constexpr uint32_t kStatusUnsuccessful = 0xC0000001;

// Returns kInvalidHandleValue (and sets the last error) on failure. Only a
// regular file opens: a folder, a pipe, a device or a link at the name is
// refused at once (access denied), without waiting on it. Every refusal is
// logged with the file's name and its cause.
Handle CreateFile(std::string_view path, uint32_t access, uint32_t shareMode, GuestAddress security,
                  uint32_t disposition, uint32_t flags, Handle templateFile);
// Why the latest CreateFile of this thread failed, in words, naming the file
// ("\"game:\data\main.arc\" is a named pipe, not a file (/games/x/data/main.arc)");
// empty after one that opened.
const std::string& LastOpenFailure();

// Reads into guest memory. With an overlapped record the transfer starts at
// its offset; an overlapped read is reported pending (0, error 997) and is
// finished by GetOverlappedResult (see SetOverlappedReadPolls). Without one
// it reads at the file position and moves it. `count` may be null.
bool ReadFile(Handle file, GuestAddress buffer, uint32_t length, uint32_t* count, GuestAddress overlapped);
// Writes are complete when the call returns, overlapped or not.
bool WriteFile(Handle file, GuestAddress buffer, uint32_t length, uint32_t* count, GuestAddress overlapped);
// The result of an overlapped transfer: true with the count; false with error
// 996 while it is not finished (wait = false), 38 at the end of the file.
bool GetOverlappedResult(Handle file, GuestAddress overlapped, uint32_t* count, bool wait);
uint32_t SetFilePointer(Handle file, int32_t distance, GuestAddress distanceHigh, uint32_t method);
uint32_t GetFileSize(Handle file, uint32_t* sizeHigh);
// File times in the console's 100 ns units since 1601, each to a guest
// two-word record (low word first) when its address is not 0.
bool GetFileTime(Handle file, GuestAddress creation, GuestAddress lastAccess, GuestAddress lastWrite);
// The same times for host callers; any pointer may be null.
bool GetFileTimes(Handle file, uint64_t* creation, uint64_t* lastAccess, uint64_t* lastWrite);

// How many no-wait polls of GetOverlappedResult an overlapped read stays
// unfinished after ReadFile reported it pending (default 1). 0 makes
// overlapped reads finish inside ReadFile.
void SetOverlappedReadPolls(uint32_t polls);

// For tests: the paths CreateFile was asked for since the last clear (the
// latest 256), in order, whether or not they opened.
std::vector<std::string> RequestedFilePaths();
void ClearRequestedFilePaths();
// The CreateFile calls since the process started, whether or not they opened
// (the clear above leaves the count alone): a caller that notes it before and
// after some work sees whether the work opened a file, as a load does.
uint64_t FileOpenRequests();

}  // namespace xapi
