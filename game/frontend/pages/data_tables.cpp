// The binding of the front end's records to the resident data block.
#include "game/frontend/pages/data_tables.h"

#include "game/framework/arena.h"
#include "game/framework/offset_table.h"
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_setup.h"
#include "game/records/named_arenas.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

const char* RefusalText(framework::OffsetTableStatus status) {
    switch (status) {
        case framework::OffsetTableStatus::kIndexOutsideBlock:
            return "its table word lies outside the block";
        case framework::OffsetTableStatus::kOffsetOutsideBlock:
            return "its offsets lie outside the block";
        case framework::OffsetTableStatus::kEntryReversed:
            return "it ends before it begins";
        default:
            return "";
    }
}

// Entry `index` of the resident block of `size` bytes; {0, 0} when the block
// does not hold it (logged), which the binders take as nothing to bind.
framework::OffsetTableEntry ResidentEntry(GuestAddress block, uint32_t size, int32_t index) {
    framework::OffsetTableEntry entry;
    if (block == 0) {
        ZUK_LOG_WARN("io", "Front-end data: no resident block; entry {} left unbound", index);
        return {};
    }
    const framework::OffsetTableStatus status = framework::LocateOffsetTableEntry(block, size, index, entry);
    if (status != framework::OffsetTableStatus::kOk) {
        ZUK_LOG_WARN("io", "Front-end data: resident entry {} refused ({} bytes at {:08X}): {}; left unbound", index,
                     size, block, RefusalText(status));
        return {};
    }
    return entry;
}

GuestPtr<framework::NamedArena> ResidentArena() {
    return GuestPtr<framework::NamedArena>(flow::kNamedArenaTableAddress) + kResidentArenaIndex;
}
GuestAddress ResidentBlock() { return ResidentArena()->base; }
// The bytes the arena has taken from its base: the loaded block.
uint32_t ResidentBlockBytes() {
    const GuestAddress block = ResidentArena()->base;
    const uint32_t current = ResidentArena()->current;
    return current > block ? current - block : 0;
}

}  // namespace

framework::OffsetTableEntry LocateResidentEntry(int32_t index) {
    return ResidentEntry(ResidentBlock(), ResidentBlockBytes(), index);
}

void BindFrontEndDataTables() {
    // Departure: each entry is located within the block's loaded size and bound with its
    // own size: the console turned the table's offsets into addresses
    // unchecked and the binders read as far as the data said.
    const GuestAddress block = ResidentBlock();
    const uint32_t size = ResidentBlockBytes();

    framework::OffsetTableEntry e = ResidentEntry(block, size, kResidentVariantEntry);
    FixUpRecordTableFile(GuestPtr<RecordTableDescriptor>(kCharacterVariantTableAddress), e.address,
                         kVariantValueTableAddress, e.size);
    for (int page = 0; page < kLayoutPageCount; ++page) {
        e = ResidentEntry(block, size, kResidentMapEntries[page]);
        SetUpMapLayout(GuestPtr<MapPageRecord>(kMapPageRecordsAddress) + page, e.address, e.size);
    }
    for (int page = 0; page < kLayoutPageCount; ++page) {
        e = ResidentEntry(block, size, kResidentListEntries[page]);
        SetUpListLayout(GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + page, e.address, e.size);
    }
    IndexEntryGroups(GuestPtr<EntryGroupIndex>(kUnlockItemListAddress), kUnlockItemTableAddress,
                     kUnlockItemTableRecords);
    FrontEndStateBlock()->settings = kSettingsBlockAddress;
}
GUEST_ROUTINE_AT(0x821408F8, BindFrontEndDataTables);

}  // namespace game::frontend
