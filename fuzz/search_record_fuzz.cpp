// libFuzzer options: -max_len=4200
// A session search answer may say anything: whatever its counts and
// pointers, a result record is read only inside the answer's buffer (a guard
// page right behind it), the host's name within its byte count and the
// entry's 16 bytes, and the record built holds at most the host's entry.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/online/session/online_context.h"
#include "game/online/session/session_record.h"
#include "game/platform/memory.h"
#include "runtime/function_table.h"

namespace {

using namespace game::online;
using namespace guest;

constexpr GuestAddress kGuard = 0x21010000;  // the page behind the answer
constexpr uint32_t kMostBytes = 4096;
constexpr GuestAddress kRecord = 0x21100000;
constexpr GuestAddress kContext = 0x21100100;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = false;
    if (!ready) {
        ready = true;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::ProtectGuestPage(kGuard, true);
    }
    if (size < sizeof(SearchResultEntry) || size > kMostBytes) return 0;
    // The answer (its records 4-aligned, as the service lays them) ends where the guard page begins.
    const GuestAddress begin = (kGuard - static_cast<uint32_t>(size)) & ~3u, end = kGuard;
    const uint32_t bytes = end - begin;
    std::memset(HostPtr(begin), 0, bytes);
    std::memcpy(HostPtr(begin), data, size);
    // The pointers of the entry point into the answer (or a little past it)
    // by their value modulo its size, 4-aligned as the service's records are.
    GuestPtr<SearchResultEntry> entry(begin);
    for (uint32_t offset : {84u, 88u}) Store32(begin + offset, begin + (Load32(begin + offset) % (bytes + 64) & ~3u));
    // And so do the wide names of its string properties, where they lie inside.
    uint32_t properties = entry->properties, count = entry->propertyCount;
    if (properties >= begin && properties < end && (properties & 3) == 0)
        for (uint32_t i = 0; i < count && properties + 24 * i + 24 <= end; ++i)
            Store32(properties + 24 * i + 20, begin + Load32(properties + 24 * i + 20) % (bytes + 64));

    std::memset(HostPtr(kRecord), 0xCC, sizeof(SessionRecord));
    std::memset(HostPtr(kContext), 0, sizeof(OnlineContext));
    GuestPtr<SessionRecord> record(kRecord);
    InitSearchSessionRecordWithin(record, kContext, entry, begin, end);
    fuzz::Expect(record->entriesEnd >= record->entriesBegin);
    fuzz::Expect(PeerCount(*record) <= 1);
    if (record->host != 0) {
        GuestPtr<PeerEntry> host(record->host);
        fuzz::Expect(std::memchr(host->name, 0, kPeerNameBytes) != nullptr);
    }
    ClearSessionRecord(record);
    return 0;
}
