// The setting screens and their building blocks.
#include "game/render/debugtext/debug_print.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_vector.h"
#include "game/render/draw/sprite_entries.h"
#include "game/frontend/settings/setting_screens.h"

#include <cstring>

#include "game/render/materials/texture_sets.h"
#include "game/records/file_name_words.h"
#include "game/flow/modes/memory_modes.h"
#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/file_load_task.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/flow_internal.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/text/screens/screen_objects.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/lobby/message_text.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_support.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/session.h"
#include "game/progress/system_jobs.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/frame_globals.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "zuk/log.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/sound/music.h"

namespace game::frontend {

namespace {

using framework::TaskNode;

bool ScreenHubInterrupted() { return Load8(progress::kInvitationAcceptedAddress) == 1; }
void Sound(int32_t effect) { CallRegistered<&sound::PlaySoundEffect>(effect, 0.0f); }
GuestPtr<TaskNode> Node(GuestAddress node) { return GuestPtr<TaskNode>(node); }
void EndRunningTask() {
    if (GuestPtr<TaskNode> n = framework::Scheduler()->current) n->command = framework::kTaskCommandEnd;
}

// The mode word of a text panel's element.
// Departure: a screen without its panel (no task node was free) or a panel without its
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
GuestAddress PanelText(uint32_t id) { return frontend::LookupTextOrNull(id); }

// What every screen the hub opens does first: its end routine runs at
// release, its descriptor, the scene kind of the hub's screens.
void BeginHubScreen(GuestAddress node, GuestAddress descriptor) {
    Node(node)->wordC = 1u;
    Store32(node, descriptor);
    CallRegistered<&flow::SetSceneKind6>();
}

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
    return CallRegistered<&text::SpawnScreenObject>(parent, tag, 0, set, element, v.Address(), v.Address() + 16, 0u, 0u,
                                                    text::kDefaultScreenObjectParametersAddress);
}
void ShowObject(GuestAddress object, uint8_t shown) {
    if (object != 0u) Store8(object + offsetof(text::ScreenObject, entry) + 76, shown);
}

GuestPtr<HeadingTask> Heading(GuestAddress node) { return GuestPtr<HeadingTask>(node); }

// Copies a text of fewer than 64 characters with its terminator into `field`;
// the length byte keeps the full length modulo 256.
// Departure: the copy is decided by the full length, so a text of 256..319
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
    render::ResetDebugText(0);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), k.styleFormat, static_cast<double>(k.bodyScale));
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), size.Address(), size.Address() + 4, k.sample);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), h->headingX.get(),
                    k.headingBandTop + (k.bandHeight - size[1]) * 0.5f, k.headingFormat,
                    node + offsetof(HeadingTask, text));
    if (h->subtextLength == 0) return;
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), k.titleStyleFormat, static_cast<double>(k.bodyScale));
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), size.Address(), size.Address() + 4, k.sample);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), 0.0f, k.titleBandTop + (k.bandHeight - size[1]) * 0.5f,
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
    Store32(node, image::kTextPanelDescriptor);
    SetHeadingText(node, text);
    SetHeadingSubtext(node, subtext);
    const float x = LoadFloat(image::kScreenElementX), y = LoadFloat(image::kAt82006808),
                z = LoadFloat(image::kScreenElementZ);
    h->position[0] = x;
    h->position[1] = y;
    h->position[2] = z;
    h->headingX = LoadFloat(image::kAt820068D0);
    h->element = CallRegistered<&SpawnScreenElementTask>(
        GuestPtr<TaskNode>(node), x, y, z, LoadFloat(image::kScreenElementWidth), LoadFloat(image::kAt82004D54),
        openFrames, closeFrames, 0, 0, 0, elementWord);
    return node;
}
GUEST_ROUTINE_AT(0x821702C0, StartTextPanelTask);

GuestAddress SpawnTextPanel(GuestAddress parent, GuestAddress text) {
    GuestPtr<TaskNode> child =
        CallRegistered<&framework::SpawnTask>(GuestPtr<TaskNode>(parent), 0u, 0, image::kTextPanelTaskName, 0u, 0u, 0u);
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
constexpr ButtonPlace kConfirmButtons[2] = {
    {image::kConfirmButton0Tag, 8, image::kConfirmButton0X, image::kConfirmButton0Y, image::kInfoY, image::kTextZ},
    {image::kConfirmButton1Tag, 9, image::kConfirmButton1X, image::kConfirmButton1Y, image::kAt82006CF4,
     image::kTextZ}};
}  // namespace

GuestAddress SetUpConfirmDialog(GuestAddress node, GuestAddress result, GuestAddress padRecord,
                                GuestAddress textureData) {
    GuestPtr<ConfirmDialog> d(node);
    BeginHubScreen(node, image::kConfirmDialogDescriptor);
    FillListRecordRun(kOptionRecordTableAddress, 16, 16, node + offsetof(ConfirmDialog, saved16));
    d->result = result;
    d->player = padRecord;
    d->textureSet = textureData != 0u ? flow_detail::LoadSetInRoom(textureData) : 0u;
    d->panel = SpawnTextPanel(node, PanelText(0x01000049u));
    for (int k = 0; k < 2; ++k) {
        const ButtonPlace& b = kConfirmButtons[k];
        d->buttons[k] = SpawnObjectAt(node, b.tag, d->textureSet, b.element, LoadFloat(b.x), LoadFloat(b.y),
                                      LoadFloat(image::kScreenElementZ), LoadFloat(b.w), LoadFloat(b.h));
        ShowObject(d->buttons[k], 0);
    }
    d->frame = CallRegistered<&SpawnScreenElementTask>(
        Node(node), LoadFloat(image::kAt8200A158), LoadFloat(image::kAt820068D0), LoadFloat(image::kScreenElementZ),
        LoadFloat(image::kHighlightInset), LoadFloat(image::kConfirmDialogHeight), LoadFloat(kPanelOpenFramesAddress),
        LoadFloat(kPanelCloseFramesAddress), 0u, 0u, 0u, 1u);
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
        CallRegistered<&flow::SetSceneKind0>();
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
        const GuestAddress row =
            (k == 0) == first ? text::kScreenObjectHighlightColourAddress : text::kScreenObjectColourAddress;
        for (uint32_t i = 0; i < 16; i += 4) Store32(b + offsetof(text::ScreenObject, entry) + 32 + i, Load32(row + i));
    }
}
GUEST_ROUTINE_AT(0x82170530, UpdateConfirmDialog);

// ---- the audio options screen -------------------------------------------------------

GuestAddress SetUpAudioOptionsScreen(GuestAddress node, GuestAddress result, GuestAddress padRecord,
                                     GuestAddress textureData, GuestAddress soundBuffer) {
    GuestPtr<AudioOptionsScreen> a(node);
    BeginHubScreen(node, image::kAudioOptionsDescriptor);
    a->result = result;
    a->player = padRecord;
    a->textureSet = textureData != 0u ? flow_detail::LoadSetInRoom(textureData) : 0u;
    a->soundBuffer = soundBuffer;
    FillListRecordRun(kOptionRecordTableAddress, 18, 22, node + offsetof(AudioOptionsScreen, saved));
    a->panel = SpawnTextPanel(node, PanelText(0x0100004Cu));
    CallRegistered<&CloseAllScreens>(static_cast<int32_t>(kAudioOptionsScreen));
    a->screen = CallRegistered<&OpenScreenForPad>(padRecord);
    a->load[2] = 0u;
    CallRegistered<&framework::SpawnFileLoadTask>(
        static_cast<int32_t>(Load32(flow::kBootFileNameWordsAddress)), int32_t{3}, int32_t{98},
        GuestAddress{a->soundBuffer}, node + offsetof(AudioOptionsScreen, load), GuestAddress{0}, int32_t{2},
        uint32_t{2}, int32_t{0}, int32_t{0}, Load32(flow::kBootFileNameWordsAddress + 4));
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
        if (a->decided != 0 || ScreenHubInterrupted()) {
            CallRegistered<&sound::StopMusic>();
            CallRegistered<&sound::RestartCategory3Sound51>();
            Sound(15);
            ClosePanel(a->panel);
            a->state = 4;
            return;
        }
        if (a->load[2] != 0u) {
            // Departure: the file is held to the bytes its read brought (the console handed over its address alone).
            CallRegistered<&sound::RegisterSpecialSoundsB>(GuestAddress{a->soundBuffer}, uint32_t{a->load[3]});
            a->registered = 1;
            a->load[2] = 0u;
            a->countdown = 2 * static_cast<int32_t>(Load8(kAudioStepByteAddress));
        }
        const int32_t top = CallRegistered<&GetTopScreenValue>() + 1;
        if (top != a->lastTop && top != 0) Sound(18);
        a->lastTop = top;
        if (a->registered != 0 && a->sampleEnabled != 0) {
            if (a->countdown == 0) {
                CallRegistered<&sound::PlaySpecialBankSound>(0, 0.0f);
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
        CallRegistered<&sound::SetMusicVolume>(LoadFloat(image::kMinusOne), 1.0f, 1, 0);
        CallRegistered<&flow::SetSceneKind0>();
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
    BeginHubScreen(node, image::kPageViewerDescriptor);
    FillListRecordRun(kOptionRecordTableAddress, 16, 16, node + offsetof(PageViewer, saved16));
    v->result = result;
    v->player = padRecord;
    const bool eight = Load8(kPageSetByteAddress) == 3;
    v->count = eight ? 8 : 7;
    v->fileNumber = PageFileNumber(flow::GetGameState()->textLanguage, eight);
    GuestPtr<framework::NamedArena> arena = CallRegistered<&flow::SetupModeMemoryLayout>(5);
    if (GuestPtr<TaskNode> running = framework::Scheduler()->current) Store32(running.Address() + 112, arena.Address());
    // Departure: the file was read into the arena with no
    // size. It is requested only when its whole sectors fit the arena;
    // otherwise (or without an arena) the viewer closes at once.
    const uint32_t bytes = CallRegistered<&framework::GetLoadEntrySize>(3, v->fileNumber);
    if (!arena || !flow::ArchiveMemberFitsArena(arena, bytes)) {
        ZUK_LOG_WARN("io", "page viewer: page file {} ({} bytes) does not fit arena 5; closing", v->fileNumber.get(),
                     bytes);
        v->file = 0u;
        if (result != 0u) Store32(result, 1);
        CallRegistered<&flow::SetSceneKind0>();
        Node(node)->state = framework::kTaskStateFinish;
        return;
    }
    v->file = arena->base;
    v->load[2] = 0u;
    CallRegistered<&framework::SpawnFileLoadTask>(
        static_cast<int32_t>(Load32(flow::kLanguageFileNameWordsAddress + 8)), int32_t{3}, v->fileNumber.get(),
        GuestAddress{v->file}, node + offsetof(PageViewer, load), GuestAddress{0}, int32_t{2}, uint32_t{2}, int32_t{0},
        int32_t{0}, Load32(flow::kLanguageFileNameWordsAddress + 12));
}
GUEST_ROUTINE_AT(0x82173140, SetUpPageViewer);

namespace {
// The pages the loaded set holds.
// Departure: a selected page the set does not hold was shown anyway.
int32_t PagesInSet(GuestPtr<PageViewer> v) {
    GuestPtr<render::TextureSetHolder> set(v->textureSet);
    if (!set) return 0;
    return static_cast<int32_t>(set->count.get());
}
GuestAddress SpawnPage(GuestAddress node, GuestAddress tag, int32_t page) {
    GuestPtr<PageViewer> v(node);
    if (page >= PagesInSet(v)) return 0;
    GuestStackFrame frame(16);
    GuestPtr<be<float>> size(frame.Take(8));
    size[0] = LoadFloat(image::kAt82003EA4);
    size[1] = LoadFloat(image::kAt82003EA0);
    return CallRegistered<&text::SpawnScreenObject>(
        node, tag, 0, GuestAddress{v->textureSet}, static_cast<uint32_t>(page), node + offsetof(PageViewer, shownAt),
        size.Address(), 0u, 0u, text::kDefaultScreenObjectParametersAddress);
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
        read > 0 ? CallRegistered<&render::LoadTextureSet>(GuestAddress{v->file}, static_cast<uint32_t>(read)).Address()
                 : 0u;
    v->panel = SpawnTextPanel(node, image::kAt82003C1B);
    v->selected = 0;
    v->rest[0] = 0.0f;
    v->rest[1] = 0.0f;
    v->rest[2] = LoadFloat(image::kPageViewerRestZ);
    v->rest[3] = 1.0f;
    for (int k = 0; k < 4; ++k) v->shownAt[k] = v->rest[k].get();
    v->page = SpawnPage(node, image::kPageViewerFirstPageName, 0);
    GuestStackFrame frame(32);
    GuestPtr<be<float>> at(frame.Take(24));
    const std::pair<GuestAddress, int32_t> arrows[2] = {{image::kArrowTag2, 2}, {image::kArrowTag3, 3}};
    for (const auto& [tag, kind] : arrows) {
        GuestPtr<TaskNode> child = framework::SpawnTask(Node(node), 6, 0, tag, 0, 0, 0);
        GuestAddress arrow = 0;
        if (child) {
            at[0] = LoadFloat(kind == 2 ? image::kAt82009E8C : image::kPageArrowRightX);
            at[1] = LoadFloat(image::kAt82003D0C);
            at[2] = LoadFloat(image::kAt82006938);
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
        if ((pad & 0x4020u) != 0u || ScreenHubInterrupted()) {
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
            v->page = SpawnPage(node, image::kPageViewerPageName, v->selected);
            v->float184 = 0.0f;
            v->shownPage = v->selected.get();
        }
    } else if (v->state == 5) {
        if (panel == kElementClosed) {
            if (v->result != 0u) Store32(v->result, 1);
            CallRegistered<&flow::SetSceneKind0>();
            CallRegistered<&progress::RequestModeSixteen>(6);
            EndRunningTask();
            return;
        }
    }
    render::ResetDebugText(0);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kProbeFormat, LoadDouble(image::kAt82006828),
                    LoadDouble(image::kAt82006828));
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kPageViewerCountFormat,
                    LoadDouble(image::kPageViewerCountX), LoadDouble(image::kPageViewerCountY), v->shownPage + 1,
                    v->count.get());
}
GUEST_ROUTINE_AT(0x82173628, UpdatePageViewer);

}  // namespace game::frontend

namespace game::frontend {

// ---- the calibration screen ---------------------------------------------------------

namespace {

enum CalibrationState : int32_t { kSetUp = 0, kObjects = 1, kActive = 2, kClose = 3, kFinish = 4, kWait = 6 };

void DrawCalibration(GuestPtr<CalibrationScreen> c) {
    const CalibrationImageData& k = g_calibrationImageData;
    render::ResetDebugText(0);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), k.explanationStyle, 0xFFFFFFFFu);
    if (const GuestAddress b = c->elementB) {
        const float x = LoadFloat(b) + LoadFloat(b + 12) * 0.5f, y = LoadFloat(b + 4) + LoadFloat(b + 16) * 0.5f;
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), x, y, k.explanationFormat,
                        frontend::LookupTextOrNull(0x0500001Eu), frontend::LookupTextOrNull(0x05000021u));
    }
    CallRegistered<&render::DrawScreenRectAt>(k.trackX, k.trackY, k.depth, k.trackW, k.trackH, 0xFFFFFFFFu, 0u);
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> colour(frame.Take(16));
    for (uint32_t row = 0; row < 4; ++row)
        for (uint32_t box = 0; box < 8; ++box) {
            framework::UnpackColour(colour, kRampColours[row]);
            framework::Vec4Scale(colour, static_cast<float>(8 - box) * k.intensityStep, colour);
            const uint32_t packed = framework::PackColourFloat4(colour);
            CallRegistered<&render::DrawScreenRectAt>(k.rampLeft + static_cast<float>(box) * k.boxStep,
                                                      k.rampTop + static_cast<float>(row) * k.rowStep, k.depth, k.boxW,
                                                      k.boxH, packed, 0u);
        }
}

}  // namespace

void UpdateCalibrationScreen(GuestAddress node) {
    GuestPtr<CalibrationScreen> c(node);
    const CalibrationImageData& k = g_calibrationImageData;
    const GuestAddress record = OptionRecord(kCalibrationSlot).Address();
    switch (c->state) {
        case kSetUp: {
            CallRegistered<&flow::SetSceneKind6>();
            c->elementA = CallRegistered<&SpawnScreenElementTask>(
                Node(node), k.elementX, k.elementAY, k.elementZ, k.elementW, k.elementAH, k.openFrames, k.closeFrames,
                render::kSpriteColourPresetsAddress, render::kSpriteColourPresetsAddress, 0u, 1u);
            GuestStackFrame frame(16);
            GuestPtr<be<float>> size(frame.Take(8));
            size[1] = 0.0f;
            render::ResetDebugText(0);
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), k.explanationStyle, 0xFFFFFFFFu);
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), size.Address(), size.Address() + 4,
                            k.explanationFormat, frontend::LookupTextOrNull(0x0500001Eu),
                            frontend::LookupTextOrNull(0x05000021u));
            c->elementB = CallRegistered<&SpawnScreenElementTask>(Node(node), k.elementX, k.elementBY, k.elementZ,
                                                                  k.elementW, size[1] + k.margin, k.openFrames,
                                                                  k.closeFrames, 0u, 0u, 0u, 1u);
            FillListRecordRun(kOptionRecordTableAddress, kCalibrationSlot, kCalibrationSlot,
                              node + offsetof(CalibrationScreen, snapshot));
            c->constant = k.constant;
            Sound(14);
            c->nextState = kObjects;
            c->state = kWait;
            return;
        }
        case kWait: {
            // Departure: without element A (no task node)
            // the wait passes at once instead of reading address 24.
            const uint32_t mode = c->elementA != 0u ? Load32(c->elementA + 24) : kElementOpen;
            if (mode != kElementOpening && mode != kElementClosing) c->state = c->nextState.get();
            return;
        }
        case kObjects: {
            c->nextState = 0;
            GuestStackFrame frame(32);
            GuestPtr<be<float>> v(frame.Take(32));
            v[0] = k.barX;
            v[1] = k.barY;
            v[2] = k.barZ;
            v[3] = 1.0f;
            v[4] = k.barA;
            v[5] = k.barB;
            v[6] = 0.0f;
            v[7] = 1.0f;
            c->bar = CallRegistered<&text::SpawnScreenObject>(node, k.barName, 0, GuestAddress{c->textureSet}, 6u,
                                                              v.Address(), v.Address() + 16, 0u, 0u,
                                                              text::kDefaultScreenObjectParametersAddress);
            GuestPtr<TaskNode> knob = CallRegistered<&framework::SpawnTask>(Node(node), 2u, 0, k.knobName, 0u, 0u, 0u);
            c->knob = 0u;
            if (knob) {
                v[0] = k.knobX;
                v[1] = k.knobY;
                v[2] = k.knobZ;
                v[3] = 1.0f;
                // The knob: element 5 of the set at the position as it stands,
                // reading the slider value through its parameter word.
                text::SetUpFixedElementScreenObject(GuestPtr<text::ScreenObject>(knob.Address()), v.Address(), 0u, 0u,
                                                    c->textureSet, node + offsetof(CalibrationScreen, slider), k.knobW,
                                                    k.knobH);
                c->knob = knob.Address();
            }
            c->state = kActive;
            [[fallthrough]];
        }
        case kActive: {
            const uint32_t pressed = c->pad != 0u ? Load32(c->pad + 4) & 0xFFFF : 0u;
            const uint32_t step = c->pad != 0u ? Load32(c->pad + 12) & 0xFFFF : 0u;
            if ((pressed & (0x4000u | 0x0040u | 0x0020u)) != 0u || ScreenHubInterrupted()) {
                if (c->elementA != 0u) CallRegistered<&RequestObjectClose>(c->elementA);
                if (c->elementB != 0u) CallRegistered<&RequestObjectClose>(c->elementB);
                if (c->bar != 0u) Node(c->bar)->state = framework::kTaskStateFinish;
                if (c->knob != 0u) Node(c->knob)->state = framework::kTaskStateFinish;
                Sound(15);
                c->nextState = kFinish;
                c->state = kWait;
                return;
            }
            if ((step & 0x0400u) != 0u && CanMoveListCursor(record, 1) != 0u) {
                Sound(17);
                MoveListCursor(record, 1);
            }
            if ((step & 0x0800u) != 0u && CanMoveListCursor(record, -1) != 0u) {
                Sound(17);
                MoveListCursor(record, -1);
            }
            if (c->knob != 0u)
                Store32(c->knob + 200, (CanMoveListCursor(record, 1) != 0u ? 2u : 0u) |
                                           (CanMoveListCursor(record, -1) != 0u ? 1u : 0u));
            if ((pressed & 0x8000u) != 0u) {
                Sound(18);
                RefreshListCursor(kCalibrationSlot);
            }
            const float value = k.displayLevelWord != 0u ? LoadFloat(k.displayLevelWord) : 0.0f;
            // The display level: the screen-effect record's word +0x58, through the fade's word.
            if (GuestPtr<render::ScreenEffectState> fade{Load32(framework::kScreenEffectPointerAddress)})
                fade->clampedA = framework::ClampFloat(value, 0.0f, k.upperLevel);
            // The largest value: the value table's entry at the last index.
            // Departure: a 0 entry (or no table) gives
            // slider 0.0 instead of a division by zero.
            GuestPtr<ListRecord> r(record);
            float largest = 0.0f;
            if (r->valueSource != 0u && r->lastIndex >= 0)
                largest = LoadFloat(r->valueSource + 4u * static_cast<uint32_t>(r->lastIndex.get()));
            c->slider = largest != 0.0f ? value / largest : 0.0f;
            DrawCalibration(c);
            return;
        }
        case kClose:
            c->nextState = kFinish;
            c->state = kWait;
            return;
        case kFinish:
            if (FindListRecordMismatch(kOptionRecordTableAddress, kCalibrationSlot, kCalibrationSlot,
                                       node + offsetof(CalibrationScreen, snapshot)) != 0)
                MarkOptionsChanged();
            CallRegistered<&flow::SetSceneKind0>();
            if (c->exit != 0u) Store32(c->exit, 1);
            EndRunningTask();
            return;
        default:
            return;
    }
}
GUEST_ROUTINE(UpdateCalibrationScreen);

// ---- small screen elements ----------------------------------------------------------

GuestAddress SpawnBarElement(GuestAddress parent, int32_t priority, GuestAddress position, int32_t count) {
    GuestPtr<TaskNode> n = CallRegistered<&framework::SpawnTask>(Node(parent), 13u, priority, 0u, 0u, 0u, 0u);
    if (!n) return 0;
    const GuestAddress e = n.Address();
    n->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    Store8(e + 90, 1);
    Store8(e + 91, 1);
    StoreFloat(e + 92, static_cast<float>(count) * g_smallElementImageData.barStep + g_smallElementImageData.barBase);
    Store32(e + 96, 0);
    Store32(e + 100, position);
    Store8(e + 104, 0);
    Store8(e + 105, 1);
    Store8(e + 106, 1);
    for (uint32_t b = 107; b <= 109; ++b) Store8(e + b, 0);
    return e;
}
GUEST_ROUTINE(SpawnBarElement);

void InitSpriteElement(GuestAddress node, GuestAddress textureSet, GuestAddress position, int32_t orientation,
                       int32_t index, uint32_t colour) {
    const SmallElementImageData& k = g_smallElementImageData;
    Node(node)->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    Store8(node + 80, 1);
    Store8(node + 88, 1);
    Store8(node + 89, 0);
    Store8(node + 90, 1);
    Store32(node + 92, node + 112);
    Store32(node + 96, 0);
    if (textureSet != 0u) {
        Store32(node + 100, textureSet);
        Store8(node + 104, static_cast<uint8_t>(index));
    }
    Store8(node + 105, 1);
    Store8(node + 106, 0);
    Store8(node + 107, 0);
    Store8(node + 109, 0);
    const float angles[4] = {0.0f, 0.5f, k.orientation2, k.orientation3};
    StoreFloat(node + 112 + 60, angles[orientation & 3]);
    const float x = position != 0u ? LoadFloat(position) : 0.0f, y = position != 0u ? LoadFloat(position + 4) : 0.0f,
                z = position != 0u ? LoadFloat(position + 8) : 0.0f;
    CallRegistered<&WriteSpriteRow>(node, 0, x, y, z, k.spriteW, k.spriteH, colour, 0u, 0u, 0.0f, 0.0f, 0.0f, 0u);
}
GUEST_ROUTINE(InitSpriteElement);

void DrawRectElement(GuestAddress node) {
    GuestPtr<RectElement> e(node);
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> corner(frame.Take(16));
    GuestPtr<framework::Float4> offset(node + offsetof(RectElement, offset));
    if (e->owner != 0u) framework::Vec3Add(corner, offset, GuestPtr<framework::Float4>(e->owner));
    else *corner = *offset;
    uint8_t alpha = e->colour[3];
    if (e->fade != 0u)
        alpha = static_cast<uint8_t>(ConvertToS32Saturating(LoadFloat(e->fade) * static_cast<float>(alpha)) & 0xFF);
    const uint32_t colour =
        (uint32_t{e->colour[0]} << 24) | (uint32_t{e->colour[1]} << 16) | (uint32_t{e->colour[2]} << 8) | alpha;
    CallRegistered<&render::DrawScreenRectXY>(corner, e->width.get(), e->height.get(), colour,
                                              Load32(node + offsetof(RectElement, extra)));
}
GUEST_ROUTINE(DrawRectElement);

GuestAddress DestroyPanelObject(GuestAddress object, uint32_t flags) {
    Store32(object, g_smallElementImageData.panelBaseClass);
    if ((flags & 1u) != 0u) platform::OperatorDelete(object);
    return object;
}
GUEST_ROUTINE(DestroyPanelObject);

void EndScreenReleaseTextures(GuestAddress node) {
    flow_detail::FreeTextureSetWord(*GuestPtr<be<uint32_t>>(node + 80));
    CallRegistered<&flow::SetupModeMemoryLayout>(2);
}
GUEST_ROUTINE(EndScreenReleaseTextures);

}  // namespace game::frontend
