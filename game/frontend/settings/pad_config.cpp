// The pads' button layouts and their configuration screen.
#include "game/frontend/settings/pad_config.h"

#include <atomic>
#include <cstdint>

#include "game/framework/accessors.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/settings/setting_screens.h"
#include "game/input/pad_state.h"
#include "game/input/rumble.h"
#include "game/frontend/lobby/message_text.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_support.h"
#include "game/records/image_constants.h"
#include "game/progress/system_jobs.h"
#include "game/records/fighter_record.h"
#include "game/text/screens/button_assignments.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

using framework::TaskNode;

bool ValidPad(int32_t pad) { return pad >= 0 && pad < kPadConfigPads; }

// Departure: a pad + group outside the four records (a
// context word or a caller's pad out of range) read and wrote past the table.
bool ValidRecordNumber(int32_t number, const char* what) {
    if (ValidPad(number)) return true;
    static std::atomic<bool> told{false};  // host logging only
    if (!told.exchange(true)) ZUK_LOG_WARN("game", "pad configuration: {} of record {} ignored", what, number);
    return false;
}

// Departure: a preset byte outside 0..3 (a damaged save)
// read past the preset records; it counts as preset 0.
int32_t CheckedPreset(int32_t preset) {
    if (preset >= 0 && preset <= kCustomPreset) return preset;
    static std::atomic<bool> told{false};  // host logging only
    if (!told.exchange(true)) ZUK_LOG_WARN("game", "pad configuration: preset {} taken as preset 0", preset);
    return 0;
}

GuestPtr<PadConfigScreen> PadPage(GuestAddress node) { return GuestPtr<PadConfigScreen>(node); }

void WriteRowEnables(int32_t preset) {
    const GuestAddress words = g_padConfigImageData.rowEnableWords;
    if (words == 0) return;
    for (uint32_t k = 0; k < kRowEnableCount; ++k) Store32(words + kRowEnableStride * k, preset == kCustomPreset);
}

void StoreButtonRows(GuestPtr<PadConfigRecord> r) {
    for (int32_t row = 0; row < kButtonRows; ++row)
        r->buttons[row] = static_cast<int8_t>(ButtonListRecord(row)->index & 0xFF);
}

uint32_t PendingClose() {
    const GuestAddress word = g_padConfigImageData.pendingCloseWord;
    return word != 0 ? Load32(word) : 0u;
}

bool RaiseIfIncomplete() {
    if ((ButtonFunctionMask() & kRequiredFunctions) == kRequiredFunctions) return false;
    if (GuestPtr<PadConfigContext> c = PadConfigContextRecord()) c->incomplete = 1;
    return true;
}

// The notice panel's layout record, or 0 when none is known.
GuestPtr<frontend::MessageTextLayout> NoticePanel() {
    return GuestPtr<frontend::MessageTextLayout>(g_padConfigImageData.noticePanel);
}

void OpenNotice(GuestPtr<PadConfigScreen> p) {
    const PadConfigImageData& k = g_padConfigImageData;
    CallRegistered<&SuspendAllScreens>();
    GuestPtr<frontend::MessageTextLayout> panel = NoticePanel();
    float w = 0.0f, h = 0.0f;
    if (panel) {
        GuestStackFrame frame(16);
        GuestPtr<be<uint32_t>> texts(frame.Take(8));
        GuestPtr<be<float>> size(frame.Take(8));
        texts[0] = frontend::LookupTextOrNull(kIncompleteNoticeText);
        texts[1] = 0u;
        CallRegistered<&frontend::ShowLowCountNotice>(panel.Address(), int32_t{0});
        CallRegistered<&frontend::LayoutMessageText>(panel, frontend::kMessageDoubleByte, texts.Address(), 0, 0);
        CallRegistered<&frontend::MeasureMessageText>(panel, size.Address(), size.Address() + 4, 0);
        w = size[0];
        h = size[1];
    }
    const float width = w + k.noticeMarginW, height = h + k.noticeMarginH;
    p->notice = CallRegistered<&SpawnScreenElementTask>(
        GuestPtr<TaskNode>(p.Address()), k.noticeX - width * 0.5f, k.noticeY - height * 0.5f, k.noticeZ, width, height,
        k.noticeOpen, k.noticeClose, 0, 0, p.Address() + offsetof(PadConfigScreen, noticeState), 1);
}

}  // namespace

uint32_t ButtonFunctionMask() {
    uint32_t mask = 0;
    for (int32_t row = 0; row < kButtonRows; ++row) {
        const int32_t index = ButtonListRecord(row)->index;
        // Departure: a negative index shifted by a negative
        // count; indexes outside 0..31 add nothing.
        if (index >= 0 && index < 32) mask |= 1u << index;
    }
    return mask;
}

void ResetPadConfigRecords() {
    for (int32_t pad = 0; pad < kPadConfigPads; ++pad) *PadConfig(pad) = *PadPreset(0, 0);
}
GUEST_ROUTINE_AT(0x8219A150, ResetPadConfigRecords);

void ApplyPadPresetToList(int32_t pad, int32_t preset, int32_t group) {
    if (!ValidRecordNumber(pad + group, "buttons")) return;
    preset = CheckedPreset(preset);
    GuestPtr<PadConfigRecord> source = preset == kCustomPreset ? PadConfig(pad + group) : PadPreset(group, preset);
    GuestPtr<PadConfigRecord> defaults = PadPreset(group, preset == kCustomPreset ? 0 : preset);
    for (int32_t row = 0; row < kButtonRows; ++row) {
        SetListCursorIn(kButtonListTableAddress, row, source->buttons[row]);
        SetListStoredIndexes(kButtonListTableAddress, row, defaults->buttons[row]);
    }
}
GUEST_ROUTINE_AT(0x8219A198, ApplyPadPresetToList);

void LoadPadConfigToList(int32_t pad, int32_t group) {
    if (!ValidRecordNumber(pad + group, "load")) return;
    GuestPtr<PadConfigRecord> r = PadConfig(pad + group);
    ButtonListRecord(kVibrationRow)->changeRoutine = 0u;
    SetListCursorIn(kButtonListTableAddress, kPresetRow, r->preset);
    SetListCursorIn(kButtonListTableAddress, kVibrationRow, r->vibration);
    ButtonListRecord(kVibrationRow)->changeRoutine = GUEST_ADDRESS_OF(OnVibrationChanged);
    const int32_t preset = CheckedPreset(r->preset);
    ApplyPadPresetToList(pad, preset, group);
    WriteRowEnables(preset);
}
GUEST_ROUTINE_AT(0x8219A240, LoadPadConfigToList);

void StorePadConfigFromList(int32_t pad, int32_t group) {
    if (!ValidRecordNumber(pad + group, "store")) return;
    GuestPtr<PadConfigRecord> r = PadConfig(pad + group);
    r->preset = static_cast<int8_t>(ButtonListRecord(kPresetRow)->index & 0xFF);
    r->vibration = static_cast<int8_t>(ButtonListRecord(kVibrationRow)->index & 0xFF);
    if (r->preset == kCustomPreset) StoreButtonRows(r);
}
GUEST_ROUTINE_AT(0x8219A2F0, StorePadConfigFromList);

void LoadDefaultPadConfig() {
    GuestPtr<PadConfigContext> c = PadConfigContextRecord();
    if (!c) return;
    ApplyPadPresetToList(c->pad, 0, c->group);
}
GUEST_ROUTINE_AT(0x8219A368, LoadDefaultPadConfig);

void CheckPadConfigComplete() {
    if (RaiseIfIncomplete()) return;
    if (PendingClose() != 0u) CallRegistered<&CloseTopScreenWithSound>();
    else CallRegistered<&CloseTopScreenQuick>();
}
GUEST_ROUTINE(CheckPadConfigComplete);

uint32_t OnPadPresetChanged(int32_t preset) {
    const int32_t previous = static_cast<int32_t>(Load32(kPreviousListIndexAddress));
    if (preset == previous) return 0;
    GuestPtr<PadConfigContext> c = PadConfigContextRecord();
    if (!c) return 0;
    if (previous == kCustomPreset) {
        if (RaiseIfIncomplete()) {
            // The preset snaps back to custom without publishing.
            ButtonListRecord(kPresetRow)->index = kCustomPreset;
            return 0;
        }
        if (ValidRecordNumber(c->pad + c->group, "custom layout")) StoreButtonRows(PadConfig(c->pad + c->group));
    }
    ApplyPadPresetToList(c->pad, preset, c->group);
    WriteRowEnables(preset);
    return 0;
}
GUEST_ROUTINE(OnPadPresetChanged);

uint32_t OnVibrationChanged(int32_t vibration) {
    if (vibration == 0) return 0;
    GuestPtr<PadConfigContext> c = PadConfigContextRecord();
    if (!c) return 0;
    // Departure: without the pulse's pattern (its image data not given) the
    // pulse would copy its parameters from address 0; the switch pulses
    // nothing then.
    if (g_padConfigImageData.vibrationPattern == 0u) {
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            ZUK_LOG_WARN("game", "pad configuration: no vibration pattern; the vibration switch pulses nothing");
        return 0;
    }
    CallRegistered<&input::PadRumblePulse>(static_cast<uint32_t>(c->pad.get()),
                                           GuestPtr<input::RumbleParams>(g_padConfigImageData.vibrationPattern));
    return 0;
}
GUEST_ROUTINE(OnVibrationChanged);

void UpdateControllerPage(GuestAddress page) {
    GuestPtr<PadConfigScreen> p = PadPage(page);
    GuestPtr<TaskNode> node(page);
    const uint32_t h = p->padRecord != 0u ? Load16(p->padRecord + 6) : 0u;
    const uint32_t s = CallRegistered<&GetScreenStateById>(p->screenId);
    if ((s & 0xC0u) != 0u) {
        if (p->caption != 0u) {
            CallRegistered<&RequestObjectClose>(GuestPtr<HeadingTask>(p->caption)->element);
            p->caption = 0u;
        }
        return;
    }
    if (s == 0x100u) {
        node->state = framework::kTaskStateFinish;
        return;
    }
    if (Load8(progress::kInvitationAcceptedAddress) == 1) {
        if ((s & 0x100u) == 0u) CallRegistered<&CloseScreenByIdB>(p->screenId);
        node->state = framework::kTaskStateFinish;
        return;
    }
    if (p->result == 0u && (h & 0x8000u) != 0u && !RaiseIfIncomplete()) CallRegistered<&CloseTopScreenWithSound>();
    if ((h & 0x4020u) != 0u || PendingClose() != 0u) CheckPadConfigComplete();
    GuestPtr<PadConfigContext> c = PadConfigContextRecord();
    if (!c || c->incomplete == 0) return;
    if (p->notice == 0u) {
        OpenNotice(p);
        return;
    }
    if (p->noticeState == kElementOpen) {
        if ((h & 0x0040u) != 0u) {
            CallRegistered<&RequestObjectClose>(p->notice);
        } else if (GuestPtr<frontend::MessageTextLayout> panel = NoticePanel()) {
            CallRegistered<&frontend::ShowLowCountNotice>(panel.Address(), int32_t{0});
            CallRegistered<&frontend::DrawMessageText>(panel, frontend::kMessageDoubleByte,
                                                       g_padConfigImageData.noticeX, g_padConfigImageData.noticeY,
                                                       g_padConfigImageData.noticeScale, 0, 0, 0.0f, 0.0f);
        }
    } else if (p->noticeState == kElementClosed) {
        c->incomplete = 0;
        p->notice = 0u;
        CallRegistered<&ResumeAllScreens>();
    }
}
GUEST_ROUTINE_AT(0x8219A4F8, UpdateControllerPage);

void ClearPadWatchSlots(GuestAddress context, GuestAddress fighter) {
    GuestPtr<PadConfigContext> c(context);
    const int32_t side = GuestPtr<fight::FighterRecord>(fighter)->fighterIndex;
    // Departure: a side other than 0 and 1 (a computer
    // side's -1) wrote the words before the context.
    if (!c || side < 0 || side > 1) return;
    c->watch[side] = -1;
    c->pending[side] = -1;
}
GUEST_ROUTINE_AT(0x8219A7A8, ClearPadWatchSlots);

uint32_t RefreshPlayerPadEntry(GuestAddress context, GuestAddress fighter) {
    GuestPtr<PadConfigContext> c(context);
    GuestPtr<fight::FighterRecord> f(fighter);
    const int32_t side = f->fighterIndex;
    const int32_t pad = f->padNumber;
    // Departure: a side outside 0..1 or a pad outside 0..3
    // read the words before the context and past the four records; nothing
    // is applied and the mapped words are 0, as MapPadButtons answers.
    if (!c || side < 0 || side > 1 || !ValidPad(pad)) {
        f->buttonsA = 0u;
        f->buttonsB = 0u;
        return 0;
    }
    // The status byte 121 bytes into the pad's record counted from its pressed word 0x825B334C (+0x7D).
    const int32_t status = (GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress) + pad)->statusByte2;
    if (c->watch[side] != status) {
        if (c->pending[side] != 0) {
            GuestPtr<PadConfigRecord> map = PadConfig(pad);
            if (map->preset != kCustomPreset) map = PadPreset(0, CheckedPreset(map->preset));
            text::SetButtonAssignment(static_cast<uint32_t>(pad), GuestPtr<text::ButtonAssignment>(map.Address()));
            c->pending[side] = 0;
        }
        c->watch[side] = status;
    }
    f->buttonsA = text::MapPadButtons(static_cast<uint32_t>(pad), f->rawPadWords[0]);
    f->buttonsB = text::MapPadButtons(static_cast<uint32_t>(pad), f->rawPadWords[1]);
    return f->buttonsB;
}
GUEST_ROUTINE_AT(0x8219A7D8, RefreshPlayerPadEntry);

int32_t GetPadVibration(GuestAddress /*unused*/, int32_t pad) {
    // Departure: a pad outside 0..3 read past the records.
    if (!ValidPad(pad)) return 0;
    return PadConfig(pad)->vibration;
}
GUEST_ROUTINE_AT(0x8219A8C8, GetPadVibration);

GuestAddress OpenPadConfigScreen(GuestAddress node, int32_t pad, GuestAddress padRecord, GuestAddress result,
                                 GuestAddress slot) {
    GuestPtr<PadConfigScreen> p = PadPage(node);
    GuestPtr<TaskNode> n(node);
    n->descriptor = GuestPtr<framework::TaskDescriptor>(image::kPadConfigDescriptor);
    const bool padOk = ValidRecordNumber(pad, "open");
    if (result != 0u && padOk) *GuestPtr<PadConfigRecord>(kPadConfigBackupAddress) = *PadConfig(pad);
    if (padOk) LoadPadConfigToList(pad, 0);
    Store32(kPadConfigDefinitionAddress, 0x02000039u + static_cast<uint32_t>(pad));
    n->wordC = 1u;
    Store32(kPadConfigItemTableWordAddress, result != 0u ? kPadConfigFullItemTable : kPadConfigShortItemTable);
    const int32_t id =
        CallRegistered<&OpenScreenWithSound>(GuestPtr<ScreenDescriptor>(kPadConfigDefinitionAddress), padRecord);
    p->result = result;
    p->slot = slot;
    if (GuestPtr<PadConfigContext> c = PadConfigContextRecord()) {
        c->incomplete = 0;
        c->pad = pad;
        c->group = 0;
    }
    p->caption = 0u;
    if (result != 0u) p->caption = SpawnTextPanel(node, frontend::LookupTextOrNull(0x01000045u));
    p->notice = 0u;
    p->noticeState = 5u;
    if (id < 0) {
        // Departure: the task ends before it ever ran, so
        // its end routine never told the caller, who waited for ever.
        if (result != 0u) Store32(result, 1);
        n->state = framework::kTaskStateFinish;
        return node;
    }
    p->screenId = id;
    p->padRecord = padRecord;
    if (slot != 0u) Store32(slot, node);
    return node;
}
GUEST_ROUTINE_AT(0x8219A8E8, OpenPadConfigScreen);

void CommitPadConfigScreen(GuestAddress node) {
    GuestPtr<PadConfigScreen> p = PadPage(node);
    GuestPtr<PadConfigContext> c = PadConfigContextRecord();
    if ((ButtonFunctionMask() & kRequiredFunctions) == kRequiredFunctions) {
        if (c && ValidRecordNumber(c->pad + c->group, "commit")) {
            StorePadConfigFromList(c->pad, c->group);
            if (p->result != 0u) {
                GuestPtr<PadConfigRecord> now = PadConfig(c->pad);
                for (uint32_t k = 0; k < sizeof(PadConfigRecord); ++k)
                    if (Load8(kPadConfigBackupAddress + k) != Load8(now.Address() + k)) {
                        MarkOptionsChanged();
                        break;
                    }
            }
        }
    } else if (c) {
        c->incomplete = 1;
    }
    if (p->result != 0u) Store32(p->result, 1);
    if (p->slot != 0u) Store32(p->slot, 0);
    if (c) {
        ClearPadWatchSlots(c.Address(), fight::kFighterRecord0Address);
        ClearPadWatchSlots(c.Address(), fight::kFighterRecord1Address);
    }
}
GUEST_ROUTINE_AT(0x8219AA70, CommitPadConfigScreen);

}  // namespace game::frontend
