// The setting screens and their building blocks.
#include "game/frontend/setting_screens.h"

#include <cstring>

#include "game/flow/memory_modes.h"
#include "game/framework/accessors.h"
#include "game/framework/debugtext/debug_text.h"
#include "game/framework/file_load_task.h"
#include "game/fight/objects/texture_sets.h"
#include "game/framework/task.h"
#include "game/frontend/flow_internal.h"
#include "game/frontend/menu_screens.h"
#include "game/frontend/screen_objects.h"
#include "game/frontend/screens.h"
#include "game/online/screens/message_text.h"
#include "game/progress/session.h"
#include "game/progress/system_jobs.h"
#include "game/sound/sound_requests.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

using framework::TaskNode;

bool HubInterrupted() { return Load8(progress::kInvitationAcceptedAddress) == 1; }
void Sound(int32_t effect) { CallRegistered<&sound::PlaySoundEffect>(effect, 0.0f); }
GuestPtr<TaskNode> Node(GuestAddress node) { return GuestPtr<TaskNode>(node); }
void EndRunningTask() {
    if (GuestPtr<TaskNode> n = framework::Scheduler()->current) n->command = framework::kTaskCommandEnd;
}

// The mode word of a text panel's element. Departure from the console: a
// screen without its panel (no task node was free) or a panel without its
// element read the element at address 232 or 24; such a screen does not
// wait for it: `missing` is what it reads instead.
uint32_t PanelState(GuestAddress panel, uint32_t missing) {
    if (panel == 0u) return missing;
    const GuestAddress element = GuestPtr<HeadingTask>(panel)->element;
    return element != 0u ? Load32(element + 24) : missing;
}
void ClosePanel(GuestAddress panel) {
    if (panel == 0u) return;
    if (const GuestAddress element = GuestPtr<HeadingTask>(panel)->element)
        CallRegistered<&RequestObjectClose>(element);
}
GuestAddress PanelText(uint32_t id) { return online::LookupTextOrNull(id); }

// A screen object at (x, y, z, 1) with size (w, h) from a frame of guest stack.
GuestAddress SpawnObjectAt(GuestAddress parent, GuestAddress tag, GuestAddress set, uint32_t element, float x, float y,
                           float z, float w, float h) {
    GuestStackFrame frame(32);
    GuestPtr<be<float>> v(frame.Take(24));
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = 1.0f;
    v[4] = w;
    v[5] = h;
    return CallRegistered<&SpawnScreenObject>(parent, tag, 0, set, element, v.Address(), v.Address() + 16, 0u, 0u,
                                              kDefaultScreenObjectParametersAddress);
}
void ShowObject(GuestAddress object, uint8_t shown) {
    if (object != 0u) Store8(object + offsetof(ScreenObject, entry) + 76, shown);
}

GuestPtr<HeadingTask> Heading(GuestAddress node) { return GuestPtr<HeadingTask>(node); }

// Copies a text of fewer than 64 characters with its terminator into `field`;
// the length byte keeps the full length modulo 256. Departure from the
// console: the copy is decided by the full length, so a text of 256..319
// characters (whose length byte reads below 64) is not copied either.
void CopyPanelText(GuestAddress text, GuestAddress field, GuestAddress lengthByte) {
    Store8(lengthByte, 0);
    if (text == 0) return;
    uint32_t length = 0;
    while (length < 0x10000u && Load8(text + length) != 0) ++length;
    Store8(lengthByte, static_cast<uint8_t>(length & 0xFF));
    if (length >= kHeadingTextBytes) return;
    for (uint32_t k = 0; k <= length; ++k) Store8(field + k, Load8(text + k));
}

}  // namespace

void UpdateHeadingTask(GuestAddress node) {
    GuestPtr<HeadingTask> h = Heading(node);
    const GuestAddress element = h->element;
    if (element == 0u) return;
    for (uint32_t k = 0; k < 4; ++k) Store32(element + 4 * k, Load32(node + offsetof(HeadingTask, position) + 4 * k));
    const uint32_t mode = Load32(element + 24);
    if (mode == kElementClosed) {
        Node(node)->command = framework::kTaskCommandEnd;
        return;
    }
    if (mode == kElementOpening || mode == kElementClosing) return;
    if (h->textLength == 0) return;
    const HeadingImageData& k = g_headingImageData;
    GuestStackFrame frame(16);
    GuestPtr<be<float>> size(frame.Take(8));
    framework::ResetDebugText(0);
    CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugPrint), k.styleFormat, static_cast<double>(k.bodyScale));
    CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugTextExtent), size.Address(), size.Address() + 4, k.sample);
    CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugPrintAt), h->headingX.get(),
                    k.headingBandTop + (k.bandHeight - size[1]) * 0.5f, k.headingFormat,
                    node + offsetof(HeadingTask, text));
    if (h->subtextLength == 0) return;
    CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugPrint), k.titleStyleFormat, static_cast<double>(k.bodyScale));
    CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugTextExtent), size.Address(), size.Address() + 4, k.sample);
    CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugPrintAt), 0.0f, k.titleBandTop + (k.bandHeight - size[1]) * 0.5f,
                    k.subheadingFormat, node + offsetof(HeadingTask, subtext));
}
GUEST_ROUTINE(UpdateHeadingTask);

void ReleaseTaskTextureSetA(GuestAddress node) { flow_detail::FreeTextureSetWord(*GuestPtr<be<uint32_t>>(node + 80)); }
GUEST_ROUTINE(ReleaseTaskTextureSetA);

void ReleaseTaskTextureSetB(GuestAddress node) { flow_detail::FreeTextureSetWord(*GuestPtr<be<uint32_t>>(node + 84)); }
GUEST_ROUTINE(ReleaseTaskTextureSetB);

void DestroyTaskObject(GuestAddress node, uint32_t flags) {
    GuestPtr<TaskNode> n = Node(node);
    n->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    if ((flags & 1u) == 0u) return;
    n->state = framework::kTaskStateFinish;
    n->command = framework::kTaskCommandEnd;
}
GUEST_ROUTINE(DestroyTaskObject);

void SetHeadingText(GuestAddress node, GuestAddress text) {
    CopyPanelText(text, node + offsetof(HeadingTask, text), node + offsetof(HeadingTask, textLength));
}
GUEST_ROUTINE_AT(0x82170200, SetHeadingText);

void SetHeadingSubtext(GuestAddress node, GuestAddress text) {
    CopyPanelText(text, node + offsetof(HeadingTask, subtext), node + offsetof(HeadingTask, subtextLength));
}
GUEST_ROUTINE_AT(0x82170260, SetHeadingSubtext);

GuestAddress StartTextPanelTask(GuestAddress node, GuestAddress text, GuestAddress subtext, uint32_t /*unused4*/,
                                uint32_t /*unused5*/, uint32_t elementWord, float openFrames, float closeFrames) {
    GuestPtr<HeadingTask> h = Heading(node);
    Store32(node, kTextPanelDescriptorAddress);
    SetHeadingText(node, text);
    SetHeadingSubtext(node, subtext);
    const float x = LoadFloat(0x8200E2F0), y = LoadFloat(0x82006808), z = LoadFloat(0x8200E24C);
    h->position[0] = x;
    h->position[1] = y;
    h->position[2] = z;
    h->headingX = LoadFloat(0x820068D0);
    h->element =
        CallRegistered<&SpawnScreenElementTask>(GuestPtr<TaskNode>(node), x, y, z, LoadFloat(0x8200E2EC),
                                                LoadFloat(0x82004D54), openFrames, closeFrames, 0, 0, 0, elementWord);
    return node;
}
GUEST_ROUTINE_AT(0x821702C0, StartTextPanelTask);

GuestAddress SpawnTextPanel(GuestAddress parent, GuestAddress text) {
    GuestPtr<TaskNode> child =
        CallRegistered<&framework::SpawnTask>(GuestPtr<TaskNode>(parent), 0u, 0, kTextPanelTaskName, 0u, 0u, 0u);
    if (!child) return 0;
    return StartTextPanelTask(child.Address(), text, 0, 0, 0, 1, LoadFloat(kPanelOpenFramesAddress),
                              LoadFloat(kPanelCloseFramesAddress));
}

// ---- the confirmation dialog --------------------------------------------------------

namespace {
struct ButtonPlace {
    GuestAddress tag;
    uint32_t element;
    GuestAddress x, y, w, h;
};
constexpr ButtonPlace kConfirmButtons[2] = {{0x8200E554, 8, 0x8200E55C, 0x8200E558, 0x8200A278, 0x82006E64},
                                            {0x8200E544, 9, 0x8200E550, 0x8200E54C, 0x82006CF4, 0x82006E64}};
}  // namespace

GuestAddress SetUpConfirmDialog(GuestAddress node, GuestAddress result, GuestAddress padRecord,
                                GuestAddress textureData) {
    GuestPtr<ConfirmDialog> d(node);
    Node(node)->wordC = 1u;
    Store32(node, kConfirmDialogDescriptorAddress);
    CallRegistered<&framework::SetSceneKind6>();
    FillListRecordRun(kOptionRecordTableAddress, 16, 16, node + offsetof(ConfirmDialog, saved16));
    d->result = result;
    d->player = padRecord;
    d->textureSet = textureData != 0u ? flow_detail::LoadSetInRoom(textureData) : 0u;
    d->panel = SpawnTextPanel(node, PanelText(0x01000049u));
    for (int k = 0; k < 2; ++k) {
        const ButtonPlace& b = kConfirmButtons[k];
        d->buttons[k] = SpawnObjectAt(node, b.tag, d->textureSet, b.element, LoadFloat(b.x), LoadFloat(b.y),
                                      LoadFloat(0x8200E24C), LoadFloat(b.w), LoadFloat(b.h));
        ShowObject(d->buttons[k], 0);
    }
    d->frame = CallRegistered<&SpawnScreenElementTask>(
        Node(node), LoadFloat(0x8200A158), LoadFloat(0x820068D0), LoadFloat(0x8200E24C), LoadFloat(0x8200B510),
        LoadFloat(0x8200E540), LoadFloat(kPanelOpenFramesAddress), LoadFloat(kPanelCloseFramesAddress), 0u, 0u, 0u, 1u);
    CallRegistered<&CloseAllScreens>(static_cast<int32_t>(kConfirmChoiceScreen));
    d->screen = CallRegistered<&OpenScreenForPad>(padRecord);
    return node;
}
GUEST_ROUTINE_AT(0x82172DA0, SetUpConfirmDialog);

void UpdateConfirmDialog(GuestAddress node) {
    GuestPtr<ConfirmDialog> d(node);
    // Without a panel the dialog ends once decided, the frame after it asked to close.
    const uint32_t panel = PanelState(d->panel, d->decided != 0 && d->state == 1 ? kElementClosed : kElementOpen);
    if (panel == kElementClosed) {
        if (FindListRecordMismatch(kOptionRecordTableAddress, 16, 16, node + offsetof(ConfirmDialog, saved16)) != 0)
            MarkOptionsChanged();
        if (d->result != 0u) Store32(d->result, 1);
        CallRegistered<&framework::SetSceneKind0>();
        EndRunningTask();
        return;
    }
    if ((CallRegistered<&GetScreenField4>(kConfirmChoiceScreen) & 0xC0u) != 0u) d->decided = 1;
    if (d->state == 0) {
        if (panel == kElementOpening) return;
        ShowObject(d->buttons[0], 1);
        ShowObject(d->buttons[1], 1);
        d->state = 1;
    }
    if (d->state != 1) return;
    if (d->decided != 0) {
        ClosePanel(d->panel);
        if (d->frame != 0u) CallRegistered<&RequestObjectClose>(d->frame);
        ShowObject(d->buttons[0], 0);
        ShowObject(d->buttons[1], 0);
        return;
    }
    const bool first = Load32(kConfirmHighlightWordAddress) != 0u;
    for (int k = 0; k < 2; ++k) {
        const GuestAddress b = d->buttons[k];
        if (b == 0u) continue;
        const GuestAddress row = (k == 0) == first ? kScreenObjectHighlightColourAddress : kScreenObjectColourAddress;
        for (uint32_t i = 0; i < 16; i += 4) Store32(b + offsetof(ScreenObject, entry) + 32 + i, Load32(row + i));
    }
}
GUEST_ROUTINE_AT(0x82170530, UpdateConfirmDialog);

// ---- the audio options screen -------------------------------------------------------

GuestAddress SetUpAudioOptionsScreen(GuestAddress node, GuestAddress result, GuestAddress padRecord,
                                     GuestAddress textureData, GuestAddress soundBuffer) {
    GuestPtr<AudioOptionsScreen> a(node);
    Node(node)->wordC = 1u;
    Store32(node, kAudioOptionsDescriptorAddress);
    CallRegistered<&framework::SetSceneKind6>();
    a->result = result;
    a->player = padRecord;
    a->textureSet = textureData != 0u ? flow_detail::LoadSetInRoom(textureData) : 0u;
    a->soundBuffer = soundBuffer;
    FillListRecordRun(kOptionRecordTableAddress, 18, 22, node + offsetof(AudioOptionsScreen, saved));
    a->panel = SpawnTextPanel(node, PanelText(0x0100004Cu));
    CallRegistered<&CloseAllScreens>(static_cast<int32_t>(kAudioOptionsScreen));
    a->screen = CallRegistered<&OpenScreenForPad>(padRecord);
    a->load[2] = 0u;
    CallRegistered<&framework::SpawnFileLoadTask>(static_cast<int32_t>(Load32(0x82557AD0)), int32_t{3}, int32_t{98},
                                                  GuestAddress{a->soundBuffer},
                                                  node + offsetof(AudioOptionsScreen, load), GuestAddress{0},
                                                  int32_t{2}, uint32_t{2}, int32_t{0}, int32_t{0}, Load32(0x82557AD4));
    return node;
}
GUEST_ROUTINE_AT(0x82173000, SetUpAudioOptionsScreen);

void UpdateAudioOptionsScreen(GuestAddress node) {
    GuestPtr<AudioOptionsScreen> a(node);
    if (Load8(kAudioReloadByteAddress) != 0) {
        Store8(kAudioReloadByteAddress, 0);
        for (uint32_t k = 0; k < 4; ++k) a->lastWords[k] = Load32(kAudioOptionWords[k]);
    }
    if ((CallRegistered<&GetScreenField4>(kAudioOptionsScreen) & 0xC0u) != 0u) a->decided = 1;
    // Without a panel the screen finishes in the frame after it asked it to close.
    const uint32_t panel = PanelState(a->panel, a->state == 4 ? kElementClosed : kElementOpen);
    if (a->state == 0) {
        if (panel == kElementOpening) return;
        CallRegistered<&sound::PlayMusicTrack>(60, 0, 0, 0);
        a->shown = 1;
        a->sampleEnabled = 1;
        for (uint32_t k = 0; k < 4; ++k) a->lastWords[k] = Load32(kAudioOptionWords[k]);
        a->lastTop = 1;
        a->lastWords[4] = Load32(kAudioOptionWords[4]);
        a->state = 1;
    }
    if (a->state == 1) {
        if (a->decided != 0 || HubInterrupted()) {
            CallRegistered<&sound::StopMusic>();
            CallRegistered<&sound::RestartCategory3Sound51>();
            Sound(15);
            ClosePanel(a->panel);
            a->state = 4;
            return;
        }
        if (a->load[2] != 0u) {
            sound::RegisterSoundFile(a->soundBuffer);
            a->registered = 1;
            a->load[2] = 0u;
            a->countdown = 2 * static_cast<int32_t>(Load8(kAudioStepByteAddress));
        }
        const int32_t top = CallRegistered<&GetTopScreenValue>() + 1;
        if (top != a->lastTop && top != 0) Sound(18);
        a->lastTop = top;
        if (a->registered != 0 && a->sampleEnabled != 0) {
            if (a->countdown == 0) {
                sound::PlaySoundSample(0, 0.0f);
                a->samplePlayed = 1;
                a->countdown = 8 * static_cast<int32_t>(Load8(kAudioStepByteAddress));
            }
            a->countdown = a->countdown - 1;
        }
        a->lastWords[0] = Load32(kAudioOptionWords[0]);
        if (a->lastWords[1] != Load32(kAudioOptionWords[1])) Sound(18);
        a->lastWords[1] = Load32(kAudioOptionWords[1]);
        bool changed = false;
        for (uint32_t k = 2; k < 5; ++k) changed |= a->lastWords[k] != Load32(kAudioOptionWords[k]);
        if (changed) Sound(17);
        for (uint32_t k = 2; k < 5; ++k) a->lastWords[k] = Load32(kAudioOptionWords[k]);
    }
    if ((a->state == 1 || a->state == 4) && panel == kElementClosed) {
        if (FindListRecordMismatch(kOptionRecordTableAddress, 18, 22, node + offsetof(AudioOptionsScreen, saved)) != 0)
            MarkOptionsChanged();
        CallRegistered<&sound::SetMusicVolume>(LoadFloat(0x820007E8), 1.0f, 1, 0);
        CallRegistered<&framework::SetSceneKind0>();
        if (a->result != 0u) Store32(a->result, 1);
        EndRunningTask();
    }
}
GUEST_ROUTINE_AT(0x82170838, UpdateAudioOptionsScreen);

uint32_t HoldTrackRecordWhileBusy() {
    if (CallRegistered<&sound::IsSoundQueueBusy>() != 1u) return 0;
    Store32(kAudioBusyWordAddress, 1);
    SetListCursor(18, static_cast<int32_t>(Load32(kAudioOptionWords[0])));
    Store32(kAudioBusyWordAddress, 0);
    return 0;
}
GUEST_ROUTINE_AT(0x82170788, HoldTrackRecordWhileBusy);

void RestoreAudioOptionRecords() {
    RefreshListCursorIn(kAudioRestoreTableAddress, 0);
    for (int32_t slot = 19; slot <= 22; ++slot) RefreshListCursor(slot);
    Store8(kAudioReloadByteAddress, 1);
}
GUEST_ROUTINE_AT(0x821707E0, RestoreAudioOptionRecords);

// ---- the page viewer ----------------------------------------------------------------

GUEST_PENDING_AT(0x821732C0, SetUpPageArrow,
                 (GuestAddress node, GuestAddress textureSet, GuestAddress position, int32_t kind, int32_t count), node,
                 textureSet, position, kind, count);

int32_t PageFileNumber(int32_t language, bool eightPages) {
    int32_t offset;
    switch (language) {
        case 3:
            offset = 1;
            break;
        case 4:
            offset = 2;
            break;
        case 5:
            offset = 4;
            break;
        case 6:
            offset = 3;
            break;
        default:
            offset = 0;
            break;
    }
    return (eightPages ? 592 : 586) + offset;
}

void SetUpPageViewer(GuestAddress node, GuestAddress result, GuestAddress padRecord) {
    GuestPtr<PageViewer> v(node);
    Node(node)->wordC = 1u;
    Store32(node, kPageViewerDescriptorAddress);
    CallRegistered<&framework::SetSceneKind6>();
    FillListRecordRun(kOptionRecordTableAddress, 16, 16, node + offsetof(PageViewer, saved16));
    v->result = result;
    v->player = padRecord;
    const bool eight = Load8(kPageSetByteAddress) == 3;
    v->count = eight ? 8 : 7;
    v->fileNumber = PageFileNumber(static_cast<int32_t>(Load32(0x825A0308)), eight);
    GuestPtr<framework::NamedArena> arena = CallRegistered<&flow::SetupModeMemoryLayout>(5);
    if (GuestPtr<TaskNode> running = framework::Scheduler()->current) Store32(running.Address() + 112, arena.Address());
    // Departure from the console: the file was read into the arena with no
    // size. It is requested only when its whole sectors fit the arena;
    // otherwise (or without an arena) the viewer closes at once.
    const uint32_t bytes = CallRegistered<&framework::GetLoadEntrySize>(3, v->fileNumber);
    if (!arena || !flow::ArchiveMemberFitsArena(arena, bytes)) {
        ZUK_LOG_WARN("io", "page viewer: page file {} ({} bytes) does not fit arena 5; closing", v->fileNumber.get(),
                     bytes);
        v->file = 0u;
        if (result != 0u) Store32(result, 1);
        CallRegistered<&framework::SetSceneKind0>();
        Node(node)->state = framework::kTaskStateFinish;
        return;
    }
    v->file = arena->base;
    v->load[2] = 0u;
    CallRegistered<&framework::SpawnFileLoadTask>(static_cast<int32_t>(Load32(0x82557B78)), int32_t{3},
                                                  v->fileNumber.get(), GuestAddress{v->file},
                                                  node + offsetof(PageViewer, load), GuestAddress{0}, int32_t{2},
                                                  uint32_t{2}, int32_t{0}, int32_t{0}, Load32(0x82557B7C));
}
GUEST_ROUTINE_AT(0x82173140, SetUpPageViewer);

namespace {
// The pages the loaded set holds. Departure from the console: a selected
// page the set does not hold was shown anyway.
int32_t PagesInSet(GuestPtr<PageViewer> v) {
    GuestPtr<fight::TextureSetHolder> set(v->textureSet);
    if (!set) return 0;
    return static_cast<int32_t>(set->count.get());
}
GuestAddress SpawnPage(GuestAddress node, GuestAddress tag, int32_t page) {
    GuestPtr<PageViewer> v(node);
    if (page >= PagesInSet(v)) return 0;
    GuestStackFrame frame(16);
    GuestPtr<be<float>> size(frame.Take(8));
    size[0] = LoadFloat(0x82003EA4);
    size[1] = LoadFloat(0x82003EA0);
    return CallRegistered<&SpawnScreenObject>(node, tag, 0, GuestAddress{v->textureSet}, static_cast<uint32_t>(page),
                                              node + offsetof(PageViewer, shownAt), size.Address(), 0u, 0u,
                                              kDefaultScreenObjectParametersAddress);
}
void EndObject(GuestAddress object) {
    if (object != 0u) Node(object)->state = framework::kTaskStateFinish;
}
}  // namespace

void StartPageViewerPages(GuestAddress node) {
    GuestPtr<PageViewer> v(node);
    // The set is read within the bytes the load brought (none after a failed read).
    const int32_t read = static_cast<int32_t>(v->load[3].get());
    v->textureSet =
        read > 0 ? CallRegistered<&fight::LoadTextureSet>(GuestAddress{v->file}, static_cast<uint32_t>(read)).Address()
                 : 0u;
    v->panel = SpawnTextPanel(node, 0x82003C1B);
    v->selected = 0;
    v->rest[0] = 0.0f;
    v->rest[1] = 0.0f;
    v->rest[2] = LoadFloat(0x8200E5C0);
    v->rest[3] = 1.0f;
    for (int k = 0; k < 4; ++k) v->shownAt[k] = v->rest[k].get();
    v->page = SpawnPage(node, 0x8200E5B8, 0);
    GuestStackFrame frame(32);
    GuestPtr<be<float>> at(frame.Take(24));
    const std::pair<GuestAddress, int32_t> arrows[2] = {{0x8200E42C, 2}, {0x8200E420, 3}};
    for (const auto& [tag, kind] : arrows) {
        GuestPtr<TaskNode> child = framework::SpawnTask(Node(node), 6, 0, tag, 0, 0, 0);
        GuestAddress arrow = 0;
        if (child) {
            at[0] = LoadFloat(kind == 2 ? 0x82009E8C : 0x8200E5B4);
            at[1] = LoadFloat(0x82003D0C);
            at[2] = LoadFloat(0x82006938);
            SetUpPageArrow(child.Address(), v->textureSet, at.Address(), kind, v->count);
            arrow = child.Address();
        }
        (kind == 2 ? v->leftArrow : v->rightArrow) = arrow;
    }
    ShowObject(v->leftArrow, 0);
    ShowObject(v->rightArrow, 1);
    Sound(14);
    v->state = 0;
}
GUEST_ROUTINE_AT(0x821733E8, StartPageViewerPages);

void UpdatePageViewer(GuestAddress node) {
    GuestPtr<PageViewer> v(node);
    if (v->load[2] == 0u) return;
    if (v->started == 0) {
        v->started = 1;
        StartPageViewerPages(node);
    }
    // Without a panel the viewer does not wait for it.
    const uint32_t panel = PanelState(v->panel, v->state == 5 ? kElementClosed : kElementOpen);
    if (v->state == 0) {
        if (panel != kElementOpening) v->state = 1;
    }
    if (v->state == 1) {
        const uint32_t pad = v->player != 0u ? Load32(v->player + 4) : 0u;
        if ((pad & 0x4020u) != 0u || HubInterrupted()) {
            EndObject(v->page);
            ClosePanel(v->panel);
            Sound(15);
            v->state = 5;
        }
        v->blink = v->blink + 1;
        const bool on = (v->blink & 0x20) != 0;
        ShowObject(v->leftArrow, on && v->shownPage != 0);
        ShowObject(v->rightArrow, on && v->shownPage + 1 != v->count);
        if ((pad & 0x400u) != 0u && v->selected < v->count - 1) v->selected = v->selected + 1;
        else if ((pad & 0x800u) != 0u && v->selected > 0) v->selected = v->selected - 1;
        if (v->selected != v->shownPage) {
            Sound(18);
            EndObject(v->page);
            v->page = SpawnPage(node, 0x8200E5F0, v->selected);
            v->float184 = 0.0f;
            v->shownPage = v->selected.get();
        }
    } else if (v->state == 5) {
        if (panel == kElementClosed) {
            if (v->result != 0u) Store32(v->result, 1);
            CallRegistered<&framework::SetSceneKind0>();
            CallRegistered<&progress::RequestModeSixteen>(6);
            EndRunningTask();
            return;
        }
    }
    framework::ResetDebugText(0);
    CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugPrint), GuestAddress{0x8200E218}, LoadDouble(0x82006828),
                    LoadDouble(0x82006828));
    CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugPrint), GuestAddress{0x8200E5C4}, LoadDouble(0x8200E5E0),
                    LoadDouble(0x8200E5E8), v->shownPage + 1, v->count.get());
}
GUEST_ROUTINE_AT(0x82173628, UpdatePageViewer);

}  // namespace game::frontend
