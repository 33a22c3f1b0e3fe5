// The option pages the system hub opens.
#include "game/frontend/settings/option_pages.h"

#include <atomic>
#include <cstring>

#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/settings/setting_screens.h"
#include "game/frontend/lobby/message_text.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_support.h"
#include "game/records/image_constants.h"
#include "game/progress/slot_maps.h"
#include "game/progress/system_jobs.h"
#include "game/progress/unlocks/unlock_table.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

using framework::TaskNode;

GuestPtr<OptionPage> Page(GuestAddress node) { return GuestPtr<OptionPage>(node); }

bool HubInterrupted() { return Load8(progress::kInvitationAcceptedAddress) == 1; }

// The entry availability rules: status query, available at 2 or more.
struct EntryRule {
    int32_t kind, a, b;
};
constexpr EntryRule kEntryRules[14] = {{1, 0, 0}, {1, 0, 1}, {3, 0, 0}, {3, 0, 1}, {2, 0, 0}, {2, 4, 1}, {6, 0, 0},
                                       {6, 8, 1}, {4, 0, 0}, {4, 0, 1}, {5, 0, 0}, {5, 0, 1}, {7, 0, 0}, {7, 0, 1}};
constexpr int32_t kEntry15StatusSlot = 76;

// Ends a page whose screen was refused.
// Departure: the task ends before it ever runs, so its end routine never told the caller,
// who waited for ever; the result word is written here.
void EndRefused(GuestAddress node, GuestAddress result) {
    if (result != 0u) Store32(result, 1);
    GuestPtr<TaskNode>(node)->state = framework::kTaskStateFinish;
}

void Finish(GuestPtr<OptionPage> p, GuestAddress node, int32_t id, GuestAddress padRecord, GuestAddress slot) {
    if (id < 0) {
        EndRefused(node, p->result);
        return;
    }
    p->screenId = id;
    p->padRecord = padRecord;
    if (slot != 0u) Store32(slot, node);
}

void CloseCaption(GuestPtr<OptionPage> p) {
    if (p->caption == 0u) return;
    CallRegistered<&RequestObjectClose>(GuestPtr<HeadingTask>(p->caption)->element);
    p->caption = 0u;
}

void TellCaller(GuestPtr<OptionPage> p) {
    if (p->result != 0u) Store32(p->result, 1);
    if (p->slot != 0u) Store32(p->slot, 0);
}

void DrawHelpPanel(GuestPtr<OptionPage> p) {
    const int32_t row = CallRegistered<&GetTopScreenValue>();
    uint32_t mask;
    if (row == 11) mask = 0xFFFFFFFFu;
    else if (row == 12) mask = 0;
    else if (row == 10) mask = OptionRecord(kOptionPageExtraSlot)->flags;
    else if (row >= 0 && row < kOptionRecordCount) mask = OptionRecord(row)->flags;
    else mask = 0;  // Departure: no row (-1) read before the table.
    const GuestAddress colours = g_optionPageImageData.helpColours;
    if (colours != 0u) {
        uint8_t* const base = g_memoryBase;  // one base for the sixteen stores (see HostPtrFrom)
        for (uint32_t k = 0; k < 16; ++k) {
            uint8_t* const word = HostPtrFrom(base, colours + 4 * k);
            uint32_t raw;
            std::memcpy(&raw, word, sizeof raw);
            if (raw == 0u) continue;
            raw = ByteSwap((mask >> k) & 1u ? kHelpLit : kHelpDimmed);
            std::memcpy(word, &raw, sizeof raw);
        }
    }
    GuestPtr<frontend::MessageTextLayout> panel(g_optionPageImageData.helpPanel);
    if (!panel) return;
    CallRegistered<&frontend::ShowLowCountNotice>(panel.Address(), int32_t{1});
    CallRegistered<&frontend::DrawMessageText>(panel, 0x60000000u, p->helpX.get(), p->helpY.get(),
                                               g_optionPageImageData.helpScale, 0, colours, 0.0f, 0.0f);
}

}  // namespace

GuestAddress ConstructOptionListScreen(GuestAddress node, GuestAddress padRecord, GuestAddress result,
                                       GuestAddress slot) {
    GuestPtr<OptionPage> p = Page(node);
    GuestPtr<TaskNode> n(node);
    n->descriptor = GuestPtr<framework::TaskDescriptor>(image::kOptionPageDescriptor);
    CallRegistered<&flow::SetSceneKind6>();
    FillListRecordRun(kOptionRecordTableAddress, 0, 9, node + offsetof(OptionPage, snapshot));
    FillListRecordRun(kOptionRecordTableAddress, kOptionPageExtraSlot, kOptionPageExtraSlot,
                      node + offsetof(OptionPage, snapshot24));
    n->wordC = 1u;
    CallRegistered<&CloseAllScreens>(static_cast<int32_t>(kOptionPageScreen));
    const int32_t id = CallRegistered<&OpenScreenForPad>(padRecord);
    p->result = result;
    p->slot = slot;
    p->caption = SpawnTextPanel(node, frontend::LookupTextOrNull(0x01000038u));
    for (uint32_t i = 0; i < kOptionEntryCount; ++i)
        Store32(kOptionEntryTextsAddress + 4 * i,
                frontend::LookupTextOrNull(Load32(kOptionEntryTextIdsAddress + 4 * i)));
    Store32(kOptionEntryTextsAddress + 4 * kOptionEntryCount, 0);
    float w = 0.0f, h = 0.0f;
    if (GuestPtr<frontend::MessageTextLayout> widget{Load32(kOptionListWidgetWordAddress)}) {
        GuestStackFrame frame(16);
        GuestPtr<be<float>> size(frame.Take(8));
        CallRegistered<&frontend::ShowLowCountNotice>(widget.Address(), int32_t{1});
        CallRegistered<&frontend::LayoutMessageText>(widget, 0x20000000u, kOptionEntryTextsAddress, 0, 0);
        CallRegistered<&frontend::MeasureMessageText>(widget, size.Address(), size.Address() + 4, 0);
        w = size[0];
        h = size[1];
    }
    const float width = w + LoadFloat(image::kAt82006934);
    const float x = LoadFloat(image::kAt820068A8) - width;
    p->backgroundState = 0u;
    p->background = CallRegistered<&SpawnScreenElementTask>(
        n, x, LoadFloat(image::kAt820067FC), LoadFloat(image::kOptionPageBackgroundZ), width,
        LoadFloat(image::kOptionPageBackgroundHeight), LoadFloat(image::kAt8200091C), LoadFloat(image::kAt82003F64), 0,
        0, node + offsetof(OptionPage, backgroundState), 1);
    p->helpX = x + w * 0.5f + LoadFloat(image::kAt8200DED4);
    p->helpY = h * 0.5f + LoadFloat(image::kAt820070E4);
    for (uint32_t i = 0; i < 14; ++i) {
        const EntryRule& r = kEntryRules[i];
        const bool open = CallRegistered<&progress::GetCharacterStatusByKind>(r.kind, r.a, r.b, 0) >= 2;
        Store32(kOptionEntryAvailabilityAddress + 4 * i, open ? 0xFFFFFFFFu : 0u);
    }
    Store32(kOptionEntryAvailabilityAddress + 4 * 14, 0xFFFFFFFFu);
    Store32(kOptionEntryAvailabilityAddress + 4 * 15,
            CallRegistered<&progress::GetSlotStatus>(kEntry15StatusSlot, 0) >= 2 ? 0xFFFFFFFFu : 0u);
    Finish(p, node, id, padRecord, slot);
    return node;
}
GUEST_ROUTINE_AT(0x8219AC00, ConstructOptionListScreen);

void UpdateOptionPage(GuestAddress page) {
    GuestPtr<OptionPage> p = Page(page);
    const uint32_t s = CallRegistered<&GetScreenField4>(kOptionPageScreen);
    if ((s & 0xC0u) != 0u) {
        CloseCaption(p);
        if (p->background != 0u && p->backgroundState == kElementOpen) {
            CallRegistered<&RequestObjectClose>(p->background);
            p->background = 0u;
        }
    }
    if (s == 0x100u || HubInterrupted()) {
        GuestPtr<TaskNode>(page)->state = framework::kTaskStateFinish;
        return;
    }
    if (p->backgroundState == kElementOpen) DrawHelpPanel(p);
}
GUEST_ROUTINE_AT(0x8219AF58, UpdateOptionPage);

void ConfirmOptionPage(GuestAddress page) {
    GuestPtr<OptionPage> p = Page(page);
    CallRegistered<&flow::SetSceneKind0>();
    if (FindListRecordMismatch(kOptionRecordTableAddress, 0, 9, page + offsetof(OptionPage, snapshot)) == 1)
        MarkOptionsChanged();
    if (FindListRecordMismatch(kOptionRecordTableAddress, kOptionPageExtraSlot, kOptionPageExtraSlot,
                               page + offsetof(OptionPage, snapshot24)) == 1)
        MarkOptionsChanged();
    TellCaller(p);
}
GUEST_ROUTINE_AT(0x8219B0D0, ConfirmOptionPage);

GuestAddress ConstructSingleOptionScreen(GuestAddress node, GuestAddress padRecord, GuestAddress result,
                                         GuestAddress slot, uint32_t /*unused5*/, GuestAddress /*unused6*/) {
    GuestPtr<OptionPage> p = Page(node);
    GuestPtr<TaskNode> n(node);
    n->descriptor = GuestPtr<framework::TaskDescriptor>(image::kSingleOptionDescriptor);
    CallRegistered<&flow::SetSceneKind6>();
    FillListRecordRun(kOptionRecordTableAddress, kSingleOptionSlot, kSingleOptionSlot, kSingleOptionSnapshotAddress);
    n->wordC = 1u;
    CallRegistered<&CloseAllScreens>(static_cast<int32_t>(kSingleOptionScreen));
    const int32_t id = CallRegistered<&OpenScreenForPad>(padRecord);
    p->result = result;
    p->slot = slot;
    p->caption = 0u;
    Finish(p, node, id, padRecord, slot);
    return node;
}
GUEST_ROUTINE_AT(0x8219B1F0, ConstructSingleOptionScreen);

void UpdateSingleOptionScreen(GuestAddress page) {
    GuestPtr<OptionPage> p = Page(page);
    const uint32_t s = CallRegistered<&GetScreenField4>(kSingleOptionScreen);
    if ((s & 0xC0u) != 0u) CloseCaption(p);
    if (s == 0x100u) GuestPtr<TaskNode>(page)->state = framework::kTaskStateFinish;
}
GUEST_ROUTINE_AT(0x8219B290, UpdateSingleOptionScreen);

void ConfirmSingleOptionPage(GuestAddress page) {
    CallRegistered<&flow::SetSceneKind0>();
    if (FindListRecordMismatch(kOptionRecordTableAddress, kSingleOptionSlot, kSingleOptionSlot,
                               kSingleOptionSnapshotAddress) == 1)
        MarkOptionsChanged();
    TellCaller(Page(page));
}
GUEST_ROUTINE_AT(0x8219B300, ConfirmSingleOptionPage);

void ResetOptionPageDefaults(GuestAddress /*page*/) {
    for (int32_t slot = 0; slot <= 9; ++slot) RefreshListCursor(slot);
    RefreshListCursor(kOptionPageExtraSlot);
}
GUEST_ROUTINE(ResetOptionPageDefaults);

void PrepareSingleOptionPage() {
    GuestPtr<TaskNode> n = framework::Scheduler()->current;
    if (!n) return;
    const GuestAddress work = n.Address() + framework::kTaskWorkOffset;
    if (Load32(work) != 0u) return;
    if (Load32(work + 8) == 0u)
        FillListRecordRun(kOptionRecordTableAddress, kSingleOptionSlot, kSingleOptionSlot,
                          kSingleOptionSnapshotAddress);
    n->state = framework::kTaskStateFinish;
}
GUEST_ROUTINE(PrepareSingleOptionPage);

void PageStepTopScreenState(GuestAddress /*page*/) { CallRegistered<&ResumeCoveredTopScreen>(); }
GUEST_ROUTINE(PageStepTopScreenState);

}  // namespace game::frontend
