// Guest-shaped forms of the XAPI wrappers that the game's code reaches by
// address: arguments and out-parameters are guest addresses.
#include <string>

#include "guest/kit.h"
#include "standins/xapi/file.h"
#include "standins/xapi/kernel.h"

namespace xapi::exports {

using namespace ::guest;

// (out: 64-bit counter) -> nonzero.
uint32_t QueryPerformanceCounter(GuestAddress out) {
    int64_t counter = 0;
    xapi::QueryPerformanceCounter(&counter);
    Store64(out, static_cast<uint64_t>(counter));
    return 1;
}
GUEST_ROUTINE_AT(0x82208828, QueryPerformanceCounter);

namespace {

// Writes the byte count where the caller asked for it and turns the result into the console's nonzero success.
uint32_t TransferResult(bool done, uint32_t count, GuestAddress countOut) {
    if (countOut != 0) Store32(countOut, count);
    return done ? 1 : 0;
}

}  // namespace

// (file, buffer, length, count out or 0, overlapped record or 0) -> nonzero on success.
uint32_t WriteFile(uint32_t file, GuestAddress buffer, uint32_t length, GuestAddress countOut,
                   GuestAddress overlapped) {
    uint32_t count = 0;
    bool done = xapi::WriteFile(file, buffer, length, &count, overlapped);
    return TransferResult(done, count, countOut);
}
GUEST_ROUTINE_AT(0x822098D0, WriteFile);

// (path, access, share mode, security, disposition, flags, template) -> handle.
uint32_t CreateFile(GuestAddress path, uint32_t access, uint32_t shareMode, GuestAddress security, uint32_t disposition,
                    uint32_t flags, uint32_t templateFile) {
    constexpr size_t kMaxPath = 1024;
    // Beyond the console's checks: a null path, or one with no end within 1024 bytes, is refused.
    if (path == 0) {
        xapi::SetLastError(xapi::kErrorInvalidParameter);
        return xapi::kInvalidHandleValue;
    }
    size_t length = GuestStrLen(path, kMaxPath);
    if (length == kMaxPath) {
        xapi::SetLastError(xapi::kErrorFilenameTooLong);
        return xapi::kInvalidHandleValue;
    }
    std::string text(reinterpret_cast<const char*>(HostPtr(path)), length);
    return xapi::CreateFile(text, access, shareMode, security, disposition, flags, templateFile);
}
GUEST_ROUTINE_AT(0x822099F8, CreateFile);

// (file, buffer, length, count out or 0, overlapped record or 0) -> nonzero on success.
uint32_t ReadFile(uint32_t file, GuestAddress buffer, uint32_t length, GuestAddress countOut, GuestAddress overlapped) {
    uint32_t count = 0;
    bool done = xapi::ReadFile(file, buffer, length, &count, overlapped);
    return TransferResult(done, count, countOut);
}
GUEST_ROUTINE_AT(0x82209BF0, ReadFile);

}  // namespace xapi::exports
