#include "runtime/function_table.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zuk/log.h"

namespace zuk::runtime {
namespace {

std::atomic<const guest::FunctionTableEntry*> g_table{nullptr};
std::atomic<size_t> g_tableSize{0};

// Routines put at addresses neither table covers (ReplaceRoutine), and the
// unregistered addresses already reported. Both are reached only on the
// resolver's path, which registered routines do not take.
std::mutex g_coldMutex;
std::unordered_map<guest::GuestAddress, guest::GuestRoutine> g_overrides;
std::atomic<bool> g_haveOverrides{false};
std::unordered_set<guest::GuestAddress> g_reported;
// Addresses already reported, direct-mapped, so that a missing routine called
// every frame takes no lock after its first call.
constexpr size_t kReportedCacheSlots = 256;
std::atomic<guest::GuestAddress> g_reportedCache[kReportedCacheSlots];

std::atomic<guest::GuestAddress>& ReportedCacheSlot(guest::GuestAddress target) {
    return g_reportedCache[((target >> 2) * 0x9E3779B1u) >> 24];
}
// Which of the pending routines calls reached, one flag per entry of the
// pending list (under g_coldMutex). Made with the first table installed, so
// that a routine first reached in a frame adds nothing to the heap.
std::vector<uint8_t> g_pendingReached;
// The placeholder slots written since the last install (its entries and
// ReplaceRoutine's), under g_coldMutex: the next install clears just these.
// Clearing the whole table instead (it spans 2 GiB of address space) would
// drop every page that holds an entry and fault each one in again, thousands
// of pages on every install (each test installs the table twice).
std::vector<uint32_t> g_placeholderSlotsWritten;

size_t PendingCount() {
    static const size_t count = [] {
        size_t n = 0;
        while (kGuestPendingRoutines[n].name != nullptr) ++n;
        return n;
    }();
    return count;
}

// The reached flags, all clear, one per pending routine (under g_coldMutex).
void ClearPendingReached() { g_pendingReached.assign(PendingCount(), 0); }

// The generated pending list's entry for `target`, or nullptr.
const guest::PendingRoutine* FindPending(guest::GuestAddress target) {
    const guest::PendingRoutine* end = kGuestPendingRoutines + PendingCount();
    const guest::PendingRoutine* it =
        std::lower_bound(kGuestPendingRoutines, end, target,
                         [](const guest::PendingRoutine& p, uint64_t address) { return p.guest < address; });
    return it != end && it->guest == target ? it : nullptr;
}

constexpr size_t kPlaceholderTableBytes = size_t{guest::kPlaceholderWords} * sizeof(guest::GuestRoutine);

size_t CountEntries(const guest::FunctionTableEntry* table) {
    size_t n = 0;
    while (table[n].guest != 0 || table[n].routine != nullptr) ++n;
    return n;
}

// Reserves the placeholder table once, for the process's life: host address
// space only, so that just the pages holding entries take memory. Without it
// (the reservation failed) placeholder calls go through the resolver.
guest::GuestRoutine* PlaceholderTable() {
    static guest::GuestRoutine* table = [] {
        void* p = mmap(nullptr, kPlaceholderTableBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) {
            ZUK_LOG_ERROR("cpu", "Failed to reserve the placeholder table ({} bytes)", kPlaceholderTableBytes);
            return static_cast<guest::GuestRoutine*>(nullptr);
        }
        return static_cast<guest::GuestRoutine*>(p);
    }();
    return table;
}

// The table never moves once reserved, so the kit's pointer to it is written
// once, before the threads that read it are started.
void PublishPlaceholderTable(guest::GuestRoutine* placeholders) {
    if (placeholders && guest::g_placeholderRoutines != placeholders) guest::g_placeholderRoutines = placeholders;
}

bool IsCodeAddress(guest::GuestAddress target) {
    return target >= guest::kCodeBase && ((target - guest::kCodeBase) & ~3u) <= guest::kIndirectCallSpan;
}

bool IsPlaceholderAddress(guest::GuestAddress target) {
    return target >= guest::kPlaceholderBase && target < guest::kPlaceholderEnd;
}

uint8_t* CodeEntry(guest::GuestAddress target) {
    return guest::HostPtr(guest::kIndirectCallTableBase + 2 * ((target - guest::kCodeBase) & ~3u));
}

}  // namespace

void InstallFunctionTable(const guest::FunctionTableEntry* table) {
    size_t count = CountEntries(table);
    guest::GuestRoutine* placeholders = PlaceholderTable();
    {
        std::lock_guard lock(g_coldMutex);
        // Every placeholder slot reads as empty again, then holds this table's entry if it has one.
        if (placeholders) {
            for (const uint32_t slot : g_placeholderSlotsWritten)
                __atomic_store_n(&placeholders[slot], nullptr, __ATOMIC_RELAXED);
        }
        g_placeholderSlotsWritten.clear();
        for (size_t i = 0; i < count; ++i) {
            guest::GuestAddress address = static_cast<guest::GuestAddress>(table[i].guest);
            if (IsCodeAddress(address)) {
                uint64_t entry = reinterpret_cast<uint64_t>(table[i].routine);
                std::memcpy(CodeEntry(address), &entry, sizeof(entry));
            } else if (IsPlaceholderAddress(address) && placeholders) {
                const uint32_t slot = (address - guest::kPlaceholderBase) >> 2;
                __atomic_store_n(&placeholders[slot], table[i].routine, __ATOMIC_RELAXED);
                g_placeholderSlotsWritten.push_back(slot);
            }
        }
        g_overrides.clear();
        g_haveOverrides.store(false);
        g_reported.clear();
        ClearPendingReached();
        for (auto& slot : g_reportedCache) slot.store(0, std::memory_order_relaxed);
    }
    g_tableSize.store(count);
    g_table.store(table);
    PublishPlaceholderTable(placeholders);
    guest::g_dispatchGeneration.fetch_add(1, std::memory_order_acq_rel);
}

const guest::FunctionTableEntry* InstalledFunctionTable() { return g_table.load(); }

guest::GuestRoutine ReplaceRoutine(guest::GuestAddress target, guest::GuestRoutine routine) {
    // Whatever the branch, what a call of `target` reaches changes now.
    struct NextGeneration {
        ~NextGeneration() { guest::g_dispatchGeneration.fetch_add(1, std::memory_order_acq_rel); }
    } next;
    if (IsCodeAddress(target)) {
        uint64_t previous, entry = reinterpret_cast<uint64_t>(routine);
        std::memcpy(&previous, CodeEntry(target), sizeof(previous));
        std::memcpy(CodeEntry(target), &entry, sizeof(entry));
        return reinterpret_cast<guest::GuestRoutine>(previous);
    }
    if (IsPlaceholderAddress(target)) {
        if (guest::GuestRoutine* placeholders = PlaceholderTable()) {
            PublishPlaceholderTable(placeholders);
            const uint32_t slot = (target - guest::kPlaceholderBase) >> 2;
            {
                std::lock_guard lock(g_coldMutex);
                g_placeholderSlotsWritten.push_back(slot);
            }
            return __atomic_exchange_n(&placeholders[slot], routine, __ATOMIC_RELAXED);
        }
    }
    std::lock_guard lock(g_coldMutex);
    guest::GuestRoutine previous = nullptr;
    if (auto it = g_overrides.find(target); it != g_overrides.end()) {
        previous = it->second;
        g_overrides.erase(it);
    }
    if (routine) g_overrides.emplace(target, routine);
    g_haveOverrides.store(!g_overrides.empty());
    return previous;
}

void UnresolvedRoutine(guest::GuestContext& context, uint8_t* /*base*/) {
    // Once per address: a missing routine called every frame must not flood the log.
    guest::GuestAddress target = static_cast<guest::GuestAddress>(context.indirectTarget);
    bool first = false;
    const guest::PendingRoutine* pending = nullptr;
    std::atomic<guest::GuestAddress>& cached = ReportedCacheSlot(target);
    if (target == 0 || cached.load(std::memory_order_relaxed) != target) {
        std::lock_guard lock(g_coldMutex);
        pending = FindPending(target);
        if (pending) {
            // (No table installed yet: the flags are made now.)
            if (g_pendingReached.size() != PendingCount()) ClearPendingReached();
            uint8_t& reached = g_pendingReached[size_t(pending - kGuestPendingRoutines)];
            first = reached == 0;
            reached = 1;
        } else {
            first = g_reported.insert(target).second;
        }
        cached.store(target, std::memory_order_relaxed);
    }
    if (first) {
        // A routine declared with a pending line is simply not built yet; a call to an address
        // nobody declared is a fault.
        if (pending) {
            ZUK_LOG_DEBUG("cpu", "Call to a routine not built yet: {} ({:08X})", pending->name, target);
        } else {
            ZUK_LOG_ERROR("cpu", "Call to unregistered guest address {:08X}", target);
        }
    }
    context.r3 = 0;
    context.f[1] = 0.0;
}

std::vector<PendingRoutineReached> PendingRoutinesReached() {
    std::lock_guard lock(g_coldMutex);
    std::vector<PendingRoutineReached> reached;
    // The pending list is in address order.
    for (size_t i = 0; i < g_pendingReached.size(); ++i)
        if (g_pendingReached[i] != 0)
            reached.push_back(
                {static_cast<guest::GuestAddress>(kGuestPendingRoutines[i].guest), kGuestPendingRoutines[i].name});
    return reached;
}

size_t ReportPendingRoutinesReached() {
    const std::vector<PendingRoutineReached> reached = PendingRoutinesReached();
    if (reached.empty()) {
        ZUK_LOG_INFO("cpu", "Routines not built yet reached: 0");
        return 0;
    }
    ZUK_LOG_INFO("cpu", "Routines not built yet reached: {} (each named in the log at debug level)", reached.size());
    for (const auto& routine : reached) {
        ZUK_LOG_DEBUG("cpu", "Not built yet: {} ({:08X})", routine.name, routine.address);
    }
    return reached.size();
}

guest::GuestRoutine ResolveIndirectFunction(guest::GuestAddress target) {
    if (g_haveOverrides.load()) {
        std::lock_guard lock(g_coldMutex);
        if (auto it = g_overrides.find(target); it != g_overrides.end()) return it->second;
    }
    const guest::FunctionTableEntry* table = g_table.load();
    size_t count = g_tableSize.load();
    if (!table) {
        // The program's own table, before (or without) an installed one: counted
        // once, since a program that never installs it resolves through here
        // on every call of an address outside the indirect-call table.
        static const size_t kProgramTableSize = CountEntries(kGuestFunctionTable);
        table = kGuestFunctionTable;
        count = kProgramTableSize;
    }
    const guest::FunctionTableEntry* end = table + count;
    const guest::FunctionTableEntry* it = std::lower_bound(
        table, end, target, [](const guest::FunctionTableEntry& e, uint64_t address) { return e.guest < address; });
    if (it != end && it->guest == target) return it->routine;
    return &UnresolvedRoutine;
}

}  // namespace zuk::runtime

namespace guest {

GuestAddress AddressOfTarget(const void* function) {
    static const std::unordered_map<const void*, GuestAddress> byTarget = [] {
        std::unordered_map<const void*, GuestAddress> map;
        for (const RoutineTarget* t = kGuestRoutineTargets; t->target != nullptr; ++t)
            map.emplace(t->target(), static_cast<GuestAddress>(t->guest));
        return map;
    }();
    auto it = byTarget.find(function);
    return it == byTarget.end() ? 0 : it->second;
}

RegisteredEntry RegisteredEntryOf(const void* function) {
    const GuestAddress address = AddressOfTarget(function);
    if (address == 0) return {};
    const FunctionTableEntry* end = kGuestFunctionTable + zuk::runtime::CountEntries(kGuestFunctionTable);
    const FunctionTableEntry* it = std::lower_bound(
        kGuestFunctionTable, end, address, [](const FunctionTableEntry& e, uint64_t a) { return e.guest < a; });
    return {address, it != end && it->guest == address ? it->routine : nullptr};
}

void GuestStackFrame::OverflowLocals() {
    ZUK_LOG_ERROR("cpu", "Guest stack frame locals overflow");
    std::abort();
}

}  // namespace guest
