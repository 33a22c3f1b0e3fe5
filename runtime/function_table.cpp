#include "runtime/function_table.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <unordered_map>

#include "zuk/log.h"

namespace zuk::runtime {
namespace {

std::atomic<const guest::FunctionTableEntry*> g_table{nullptr};
std::atomic<size_t> g_tableSize{0};

size_t CountEntries(const guest::FunctionTableEntry* table) {
    size_t n = 0;
    while (table[n].guest != 0 || table[n].routine != nullptr) ++n;
    return n;
}

}  // namespace

void InstallFunctionTable(const guest::FunctionTableEntry* table) {
    size_t count = CountEntries(table);
    for (size_t i = 0; i < count; ++i) {
        uint64_t offset = table[i].guest - guest::kCodeBase;
        if (table[i].guest < guest::kCodeBase || offset > guest::kIndirectCallSpan) continue;
        uint64_t entry = reinterpret_cast<uint64_t>(table[i].routine);
        std::memcpy(guest::HostPtr(guest::kIndirectCallTableBase + static_cast<uint32_t>(2 * offset)), &entry,
                    sizeof(entry));
    }
    g_tableSize.store(count);
    g_table.store(table);
}

void UnresolvedRoutine(guest::GuestContext& context, uint8_t* /*base*/) {
    ZUK_LOG_ERROR("cpu", "Call to unregistered guest address {:08X}", context.indirectTarget);
    context.r3 = 0;
    context.f[1] = 0.0;
}

guest::GuestRoutine ResolveIndirectFunction(guest::GuestAddress target) {
    const guest::FunctionTableEntry* table = g_table.load();
    size_t count = g_tableSize.load();
    if (!table) {
        table = kGuestFunctionTable;
        count = CountEntries(table);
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

void GuestStackFrame::OverflowLocals() {
    ZUK_LOG_ERROR("cpu", "Guest stack frame locals overflow");
    std::abort();
}

}  // namespace guest
