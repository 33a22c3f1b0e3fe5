// The selection screens' resident block: the objects inside it, the request
// of its file, and two callbacks of the screen.
#include "game/frontend/selection/selection_resident.h"

#include "game/flow/modes/memory_modes.h"
#include "game/framework/file_load_task.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/online/session/online_manager.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

// The selection screens' file: member 10 of archive 3.
constexpr int32_t kSelectResidentArchive = 3;
constexpr int32_t kSelectResidentEntry = 10;

}  // namespace

GuestAddress CheckSelectionPeer(GuestAddress object, GuestAddress peer) {
    // Departure: the console asked the online manager's stop request here, which ends the
    // session it means to query; the question is whether the session still
    // lists the peer.
    if (flow::GetGameState()->gameMode == flow::kGameModeOnline)
        return CallRegistered<&online::IsSessionPeerEntry>(CallRegistered<&online::GetOnlineManager>(), peer);
    return object;
}
GUEST_ROUTINE(CheckSelectionPeer);

void PrepareSelectResidentData() {
    GuestPtr<framework::NamedArena> arena = CallRegistered<&flow::SetupModeMemoryLayout>(int32_t{2});
    if (!arena) return;
    GuestPtr<SelectResidentBlock> block(arena->base);
    if (!block) return;
    if (block->marker != kSelectResidentMarker) return;
    if (block->selectLoadQueued != 0) return;
    block->selectLoad[2] = 0;
    block->selectLoadQueued = 1;
    GuestAddress destination = arena->current;
    block->selectData = destination;
    // Departure: unlike the console, which read the file whatever its size, a file
    // whose whole sectors do not fit the arena's room behind the block is not
    // read (it would run over what lies after the arena): the load counts as
    // failed, and the set-up leaves the selection.
    const uint32_t bytes = CallRegistered<&framework::GetLoadEntrySize>(kSelectResidentArchive, kSelectResidentEntry);
    if (!flow::ArchiveMemberFitsArena(arena, bytes)) {
        ZUK_LOG_WARN("io", "Selection screen: its file ({} bytes) does not fit the {} bytes of arena 2; not read",
                     bytes, int32_t{arena->remaining});
        block->selectLoad[2] = static_cast<uint32_t>(-1);
        return;
    }
    CallRegistered<&framework::SpawnFileLoadTask>(
        g_selectionImageData.residentFileNumber, kSelectResidentArchive, kSelectResidentEntry, destination,
        GuestAddress(block.Address() + offsetof(SelectResidentBlock, selectLoad)), GuestAddress{0}, int32_t{2},
        uint32_t{2}, int32_t{0}, int32_t{0}, g_selectionImageData.residentFileLastArgument);
}
GUEST_ROUTINE_AT(0x82152178, PrepareSelectResidentData);

GuestAddress ConstructSelectResidentBlock(GuestAddress base) {
    GuestPtr<SelectResidentBlock> block(base);
    for (GridSidePanel& panel : block->sidePanels) {
        panel.vtable = frontend::g_pickerImageData.pickerSlotClass;
        panel.current = 0;
        panel.second = 0;
        panel.first = 0;
        panel.element = 0;
        panel.active = 0;
        panel.pulseMode = 0;
        panel.pulsePhase = 0.0f;
    }
    frontend::InitIndexedPicker(GuestPtr<StageList>(base + offsetof(SelectResidentBlock, stageList)));
    return base;
}
GUEST_ROUTINE_AT(0x821523E0, ConstructSelectResidentBlock);

void RequestSelectionAbort() { Selection()->selectionAbortFlag = 1; }
GUEST_ROUTINE(RequestSelectionAbort);

}  // namespace game::frontend
