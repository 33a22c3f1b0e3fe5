// The render set-up lists: the builders and recorders that append entries,
// and the walk that prepares the listed models.
#include "game/render/render_setup_list.h"

#include <algorithm>
#include <cstring>

#include "game/platform/memory.h"
#include "zuk/log.h"

namespace game::render {

namespace {

GuestAddress Append(GuestPtr<RenderSetupList> list, uint32_t value, uint8_t kind, uint8_t p1, uint8_t p2, uint8_t p3) {
    const int32_t count = list->count;
    if (count < 0 || static_cast<uint32_t>(count) >= list->capacity) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            ZUK_LOG_WARN("render", "a render set-up list is full ({} entries); further entries are dropped",
                         static_cast<uint32_t>(list->capacity));
        }
        return 0;
    }
    const GuestAddress at = list->entries.Address() + 8 * static_cast<uint32_t>(count);
    Store32(at, value);
    Store8(at + 4, kind), Store8(at + 5, p1), Store8(at + 6, p2), Store8(at + 7, p3);
    list->count = count + 1;
    return at;
}

}  // namespace

void InitRenderSetupList(GuestPtr<RenderSetupList> list, GuestAddress entries) {
    list->entries = GuestPtr<RenderSetupEntry>(entries);
    list->count = 0;
    list->auxiliaryPass = 0;
    std::memset(HostPtr(list.Address() + offsetof(RenderSetupList, context)), 0, kRenderSetupStateAreaSize);
    list->capacity = kRenderSetupCapacity;
}
GUEST_ROUTINE(InitRenderSetupList);

void AppendDrawModelEntry(GuestPtr<RenderSetupList> list, uint32_t value, uint32_t p1, uint32_t p2, uint32_t p3) {
    Append(list, value, 0, static_cast<uint8_t>(p1), static_cast<uint8_t>(p2), static_cast<uint8_t>(p3));
}
GUEST_ROUTINE(AppendDrawModelEntry);

void AppendAuxiliaryModelEntry(GuestPtr<RenderSetupList> list, uint32_t value, uint32_t p1, uint32_t p2, uint32_t p3) {
    Append(list, value, 1, static_cast<uint8_t>(p1), static_cast<uint8_t>(p2), static_cast<uint8_t>(p3));
}
GUEST_ROUTINE(AppendAuxiliaryModelEntry);

void AppendMatrixEntry(GuestPtr<RenderSetupList> list, uint32_t value, uint32_t p1) {
    Append(list, value, 3, static_cast<uint8_t>(p1), 0, 0);
}
GUEST_ROUTINE(AppendMatrixEntry);

void AppendMatrixEntryPair(GuestPtr<RenderSetupList> list, uint32_t first, uint32_t second, uint32_t a, uint32_t b,
                           uint32_t c) {
    Append(list, second, 3, 2, 0, 0);
    CallVirtual<void>(list.Address(), kRenderSetupAppendSlot, first, a, b, c);
}
GUEST_ROUTINE(AppendMatrixEntryPair);

void AppendKind4Entry(GuestPtr<RenderSetupList> list, uint32_t value, uint32_t p1) {
    Append(list, value, 4, static_cast<uint8_t>(p1), 0, 0);
}
GUEST_ROUTINE(AppendKind4Entry);

void AppendKind7Entry(GuestPtr<RenderSetupList> list, uint32_t value) { Append(list, value, 7, 0, 0, 0); }
GUEST_ROUTINE(AppendKind7Entry);

void AppendPointEntry(GuestPtr<RenderSetupList> list, uint32_t value) { Append(list, value, 10, 0, 0, 0); }
GUEST_ROUTINE(AppendPointEntry);

void SetRenderSetupFloatB(GuestPtr<RenderSetupList> list, float value) {
    list->floatB = value;
    CallVirtual<void>(list.Address(), kRenderSetupFloatSlot, value);
}
GUEST_ROUTINE(SetRenderSetupFloatB);

uint32_t GetRenderSetupWord(GuestPtr<RenderSetupList> list) {
    return Load32(list.Address() + offsetof(RenderSetupList, context) + offsetof(EnvironmentContext, viewMatrix) + 48);
}
GUEST_ROUTINE(GetRenderSetupWord);

void SetRenderSetupEntries(GuestPtr<RenderSetupList> list, GuestAddress entries) {
    list->entries = GuestPtr<RenderSetupEntry>(entries);
    list->count = 0;
    list->capacity = kRenderSetupCapacity;
}
GUEST_ROUTINE(SetRenderSetupEntries);

void ClearRenderSetupList(GuestPtr<RenderSetupList> list) { list->count = 0; }
GUEST_ROUTINE(ClearRenderSetupList);

GuestPtr<RenderSetupList> DestroyRenderSetupList(GuestPtr<RenderSetupList> list, uint32_t flags) {
    list->classTable = g_renderSetupImageData.listClass;
    if (flags & 1) platform::OperatorDelete(list.Address());
    return list;
}
GUEST_ROUTINE(DestroyRenderSetupList);

// ---- the recorders ----------------------------------------------------------------------

GuestAddress AppendRecordedEntry(GuestPtr<RenderSetupList> list, GuestAddress entry) {
    const GuestAddress at = Append(list, Load32(entry), Load8(entry + 4), Load8(entry + 5), Load8(entry + 6),
                                   Load8(entry + 7));
    return at ? at + 4 : 0;
}
GUEST_ROUTINE_AT(0x82208240, AppendRecordedEntry);

void RecordEntryPair56(GuestPtr<RenderSetupList> list, uint32_t first, uint32_t second, uint32_t p1) {
    Append(list, first, 5, static_cast<uint8_t>(p1), 0, 0);
    Append(list, second, 6, static_cast<uint8_t>(p1), 0, 0);
}
GUEST_ROUTINE_AT(0x822083D8, RecordEntryPair56);

void RecordEntryType8(GuestPtr<RenderSetupList> list, uint32_t value) { Append(list, value, 8, 0, 0, 0); }
GUEST_ROUTINE_AT(0x82208480, RecordEntryType8);

namespace {
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}
}  // namespace

void RecordFloatEntry9(GuestPtr<RenderSetupList> list, float value) { Append(list, Bits(value), 9, 0, 0, 0); }
GUEST_ROUTINE_AT(0x822084B8, RecordFloatEntry9);

void RecordFloatEntry11(GuestPtr<RenderSetupList> list, float value) { Append(list, Bits(value), 11, 0, 0, 0); }
GUEST_ROUTINE_AT(0x82208528, RecordFloatEntry11);

void SetRecorderFloatAndNotify(GuestPtr<RenderSetupList> list, float value) {
    list->floatA = value;
    CallVirtual<void>(list.Address(), kRenderSetupFloatSlot, value);
}
GUEST_ROUTINE_AT(0x82208560, SetRecorderFloatAndNotify);

void DumpRecordedEntries(GuestPtr<RenderSetupList> list) {
    const int32_t count = list->count;
    ZUK_LOG_INFO("render", "render set-up list: {} entries", count);
    const uint32_t shown = count < 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(count), list->capacity);
    for (uint32_t i = 0; i < shown; ++i) {
        const RenderSetupEntry& e = list->entries[i];
        switch (e.kind) {
        case 0:
        case 1:
            ZUK_LOG_INFO("render", "  {}: kind {} ({}, {}, {})", i, e.kind, e.p1, e.p2, e.p3);
            break;
        case 2:
            ZUK_LOG_INFO("render", "  {}: kind 2 ({}, {})", i, e.p1, e.p2);
            break;
        case 3:
        case 4:
            ZUK_LOG_INFO("render", "  {}: kind {} ({})", i, e.kind, e.p1);
            break;
        default:
            ZUK_LOG_INFO("render", "  {}: kind {}", i, e.kind);
            break;
        }
    }
    ZUK_LOG_INFO("render", "end of render set-up list");
}
GUEST_ROUTINE_AT(0x82208590, DumpRecordedEntries);

GUEST_PENDING_AT(0x821F6C58, RunRenderSetupList, (GuestAddress renderObject, float time), renderObject, time);

}  // namespace game::render
