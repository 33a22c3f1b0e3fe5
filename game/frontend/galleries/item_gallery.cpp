// The item gallery task, its load and open phases, and its list phase with
// the routines the item view shares.
#include "game/frontend/galleries/item_gallery.h"

#include <cstring>

#include "game/fight/records/buffer_slot.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/framework/fade.h"
#include "game/frontend/galleries/item_gallery_view.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/input/pad_state.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_requests.h"
#include "game/frontend/galleries/gallery_shared.h"
#include "game/frontend/galleries/text_page.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/progress/slot_maps.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/screens/picture_sprite.h"
#include "game/text/screens/pulse_rect.h"
#include "game/text/text_tables.h"
#include "zuk/log.h"

namespace game::frontend {

using framework::TaskNode;

namespace {

constexpr uint32_t kCursorUp = 0x2000, kCursorDown = 0x1000, kItemPrevious = 0x0800, kItemNext = 0x0400;
constexpr uint32_t kConfirm = 0x0040, kItemBack = 0x4020;
constexpr int32_t kItemSoundMoved = 25, kSoundOpened = 26, kSoundLocked = 22, kItemSoundBack = 27;
constexpr uint32_t kTitleText = 0x0100002F;
constexpr uint32_t kListHelpText = 0x01000088;
constexpr uint32_t kCharacterNameText = 0x0500009C;  // + character code
constexpr int32_t kNameLabelEntry = 506;
constexpr uint32_t kFadeFrames = 30;
constexpr uint32_t kOpenFrames = 6, kItemShowFrames = 90;

GuestAddress WorkAddress(GuestPtr<TaskNode> node) { return node.Address() + framework::kTaskWorkOffset; }

int32_t Language() { return flow::GetGameState()->textLanguage; }

// The gallery text file of the current language, or -1.
int32_t GalleryTextFile() {
    const int32_t language = Language();
    if (language < 0 || static_cast<uint32_t>(language) >= text::kPresentationLanguages) return -1;
    return g_itemGalleryImageData.textFileByLanguage[language];
}

// File 19 is read into the region sized by file 18 only when it fits there.
bool BackgroundFits() {
    const uint32_t size = text::PresentationFileSize(kItemGalleryBackgroundFile);
    return size != 0 && size <= text::RoundUp2048(text::PresentationFileSize(kItemGallerySizeFile));
}

void EndTask(GuestAddress node) {
    if (node != 0) GuestPtr<TaskNode>(node)->state = uint8_t{framework::kTaskStateFinish};
}

GuestAddress SpawnElement(GuestPtr<TaskNode> node, const GalleryElementParams& p) {
    return CallRegistered<&SpawnScreenElementTask>(node, p.x, p.y, p.z, p.width, p.height, p.openFrames, p.closeFrames,
                                                   0u, 0u, 0u, p.drawMode);
}

void PlaySound(int32_t sound) { CallRegistered<&sound::PlaySoundEffect>(sound, 0.0f); }

}  // namespace

GuestPtr<GalleryWork> GalleryWorkOf(GuestPtr<TaskNode> node) { return GuestPtr<GalleryWork>(WorkAddress(node)); }

int8_t GalleryBounce(const GalleryWork& g) {
    const GuestAddress table = g_itemGalleryImageData.bounceTable;
    const int32_t b = g.bounce;
    if (table == 0 || b < 0 || b >= 32) return 0;
    return static_cast<int8_t>(Load8(table + static_cast<uint32_t>(b / 2)));
}

void PlaceGalleryHighlight(const GalleryWork& g) {
    const ItemGalleryImageData& k = g_itemGalleryImageData;
    if (g.cursorRect == 0u) return;
    const GuestPtr<text::PulseRect> rect = text::PulseRectOf(g.cursorRect);
    rect->position.x =
        static_cast<float>(int32_t{g.item}) * g_galleryRowImageData.iconSpacing + k.iconX - k.highlightHalf;
    rect->position.y =
        static_cast<float>(int32_t{g.cursor} - int32_t{g.top}) * k.rowSpacing + k.firstRowY - k.highlightHalf;
    rect->position.z = k.highlightZ;
}

const GalleryEntry& SelectedGalleryEntry(const GalleryWork& g) {
    const int32_t cursor = g.cursor;
    return g.list[cursor >= 0 && cursor < static_cast<int32_t>(kGalleryCharacters) ? cursor : 0];
}

void StartItemGallery(GuestPtr<TaskNode> node) {
    GalleryWorkOf(node)->phase = uint16_t{kItemGalleryLoad};
    const GuestAddress screen = Load32(framework::kScreenEffectPointerAddress);
    if (screen != 0)
        for (uint32_t i = 0; i < 4; ++i) StoreFloat(screen + text::kItemViewTintOffset + 4 * i, 0.0f);
    // The one value is the repeat delay; the interval keeps its default.
    CallRegistered<&input::SetInputRepeatTiming>(g_itemGalleryImageData.speedStart, 0.0f);
    Store8(kGalleryExitFlagAddress, 0);
}
GUEST_ROUTINE_AT(0x82110EF8, StartItemGallery);

void EndItemGallery(GuestPtr<TaskNode> /*node*/) {
    CallRegistered<&input::SetInputRepeatTiming>(g_itemGalleryImageData.speedEnd, 0.0f);
    Store8(kGalleryExitFlagAddress, 0);
}
GUEST_ROUTINE_AT(0x82110F68, EndItemGallery);

uint8_t IsGalleryExitRequested() { return Load8(kGalleryExitFlagAddress); }
GUEST_ROUTINE_AT(0x82110FA8, IsGalleryExitRequested);

void UpdateItemGallery(GuestPtr<TaskNode> node) {
    if (CallRegistered<&framework::DimUpdate>() != 0) return;
    switch (uint16_t{GalleryWorkOf(node)->phase}) {
        case kItemGalleryLoad:
            GalleryLoadPhase(node);
            break;
        case kItemGalleryOpen:
            GalleryOpenPhase(node);
            break;
        case kItemGalleryList:
            GalleryListPhase(node);
            break;
        case kItemGalleryView:
            GalleryViewPhase(node);
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x821121B8, UpdateItemGallery);

void GalleryLoadPhase(GuestPtr<TaskNode> node) {
    GalleryWork& g = *GalleryWorkOf(node);
    const uint64_t displayAt = text::RoundUp2048(text::PresentationFileSize(kItemGallerySizeFile));
    const uint64_t textAt = displayAt + kItemGalleryDisplayBytes;
    const int32_t textFile = GalleryTextFile();
    const uint32_t textSize = textFile >= 0 ? text::PresentationFileSize(textFile) : 0u;
    // Without a text file the region still holds the empty table's 8 bytes,
    // so the rows' blocks after it never overlay them.
    const uint64_t freeAt = textAt + text::RoundUp2048(textSize != 0 ? textSize : 8u);
    // Departure: unlike the console, which laid the regions out whatever the arena's
    // size, a layout past arena 0 loads nothing: the gallery asks to leave.
    if (!text::PresentationLayoutFits(freeAt + kGalleryRows * kGalleryRowBlockBytes, "item gallery")) {
        Store8(kGalleryExitFlagAddress, 1);
        g.phase = uint16_t{0xFFFF};
        return;
    }
    const GuestAddress base = flow::GetNamedArena(0)->base;
    g.base = base;
    g.displayRegion = base + static_cast<uint32_t>(displayAt);
    g.textTable = base + static_cast<uint32_t>(textAt);
    g.freeMemory = base + static_cast<uint32_t>(freeAt);
    const GuestAddress work = WorkAddress(node);
    if (BackgroundFits()) {
        text::QueuePresentationFile(text::kPictureLocationPair, kItemGalleryBackgroundFile, base,
                                    work + offsetof(GalleryWork, fileReady1),
                                    work + offsetof(GalleryWork, loadHandle1));
    } else {
        // Departure: unlike the console, a background larger than its region is not
        // read: the gallery opens without one.
        ZUK_LOG_WARN("io", "item gallery: file {} ({} bytes) exceeds its region ({} bytes); no background",
                     kItemGalleryBackgroundFile, text::PresentationFileSize(kItemGalleryBackgroundFile), displayAt);
        g.fileReady1 = 1u;
    }
    if (textSize != 0) {
        text::QueuePresentationFile(text::kPictureLocationPair, textFile, g.textTable,
                                    work + offsetof(GalleryWork, fileReady2),
                                    work + offsetof(GalleryWork, loadHandle2));
    } else {
        // No text file: an empty table (every entry reads as the empty text).
        std::memset(HostPtr(g.textTable), 0, 8);
        g.fileReady2 = 1u;
    }
    CallRegistered<&fight::LayoutBufferSlots>(GuestAddress{g.displayRegion},
                                              static_cast<int32_t>(kItemGalleryDisplayBytes));
    int16_t count = 0;
    const GuestAddress table = g_itemGalleryImageData.characterTable;
    for (uint32_t i = 0; table != 0 && i < kGalleryCharacters; ++i) {
        const GalleryEntry& e = *GuestPtr<GalleryEntry>(table + sizeof(GalleryEntry) * i);
        if (CallRegistered<&progress::GetCharacterUnlockStatus>(int32_t{e.code}) != 0) g.list[count++] = e;
    }
    g.count = count;
    g.nextPhase = uint16_t{kItemGalleryLoad};
    g.phase = uint16_t{kItemGalleryOpen};
}
GUEST_ROUTINE(GalleryLoadPhase);

void GalleryOpenPhase(GuestPtr<TaskNode> node) {
    const ItemGalleryImageData& k = g_itemGalleryImageData;
    GalleryWork& g = *GalleryWorkOf(node);
    if (g.fileReady1 == 0u || g.fileReady2 == 0u) return;
    // A text file that fails the table check is read as an empty table.
    const int32_t textFile = GalleryTextFile();
    if (textFile >= 0 && text::PresentationFileSize(textFile) != 0 &&
        !text::PresentationTextFileUsable(g.textTable, textFile))
        std::memset(HostPtr(g.textTable), 0, 8);
    node->word44 = 0u;
    const float c = k.fadeColour;
    CallRegistered<&framework::FadeStart>(2, static_cast<int32_t>(kFadeFrames), c, c, c);
    GuestStackFrame frame(64);
    if (BackgroundFits()) {
        GuestPtr<framework::Float4> position(frame.Take(16, 16));
        GuestPtr<text::PictureSize> size(frame.Take(8, 8));
        GuestPtr<text::PictureSize> scale(frame.Take(8, 8));
        *position = framework::Float4{k.backgroundX, k.backgroundY, k.backgroundZ, 0.0f};
        size->width = k.backgroundWidth;
        size->height = k.backgroundHeight;
        scale->width = 1.0f;
        scale->height = 1.0f;
        const GuestPtr<text::PictureSprite> background = CallRegistered<&text::SpawnPictureSprite>(
            g.base, text::PresentationFileSize(kItemGalleryBackgroundFile), 0u, position, size, scale, 7u);
        g.background = background.Address();
        if (background) GuestPtr<TaskNode>(background.Address())->runMask = uint16_t{1};
    }
    g.phase = uint16_t{kItemGalleryList};
    g.nextPhase = uint16_t{kItemGalleryList};
    g.elementA = SpawnElement(node, k.elementA);
    g.elementB = SpawnElement(node, k.elementB);
    const GuestPtr<TaskNode> cursor = framework::SpawnTask(node, 0, 0, 0, 0, 0, 0);
    if (cursor) {
        GuestPtr<framework::Float4> colour(frame.Take(16, 16));
        *colour = framework::Float4{k.cursorColour[0], k.cursorColour[1], k.cursorColour[2], k.cursorColour[3]};
        CallRegistered<&text::SetUpPulseRect>(cursor.Address(), k.cursorSide, k.cursorSide, k.cursorFirst,
                                              k.cursorSecond, k.cursorFrames, colour);
    }
    g.cursorRect = cursor.Address();
    RebuildGalleryRows(node);
}
GUEST_ROUTINE(GalleryOpenPhase);

// ---- the list phase --------------------------------------------------------------

void RebuildGalleryRows(GuestPtr<TaskNode> node) {
    const ItemGalleryImageData& k = g_itemGalleryImageData;
    GalleryWork& g = *GalleryWorkOf(node);
    GuestStackFrame frame(16);
    GuestPtr<framework::Float4> position(frame.Take(16, 16));
    for (uint32_t row = 0; row < kGalleryRows; ++row) {
        EndTask(g.rows[row]);
        g.rows[row] = 0u;
        // Departure: unlike the console, which showed a row of character 0 for each
        // place past the list's end, such a place stays empty.
        const int32_t entry = int32_t{g.top} + static_cast<int32_t>(row);
        if (entry < 0 || entry >= g.count) continue;
        *position = framework::Float4{k.rowX, static_cast<float>(row) * k.rowSpacing + k.firstRowY, k.rowZ, 1.0f};
        const GuestPtr<TaskNode> spawned = framework::SpawnTask(node, kGalleryRowTaskFlags, 0, 0, 0, 0, 0);
        if (!spawned) continue;
        g.rows[row] =
            CallRegistered<&SetUpGalleryRow>(GuestPtr<GalleryRow>(spawned.Address()), int32_t{g.list[entry].code},
                                             position, g.freeMemory + kGalleryRowBlockBytes * row);
    }
}
GUEST_ROUTINE(RebuildGalleryRows);

void GalleryListPhase(GuestPtr<TaskNode> node) {
    GalleryWork& g = *GalleryWorkOf(node);
    DrawGalleryTitle(node);
    CallRegistered<&DrawInfoPanelText>(kListHelpText, 0u, 1u, 0u);
    DrawListScrollMarkers(node);
    DrawItemCaption(node);
    if (g.transition != 0u) {
        const uint32_t left = node->word44;
        node->word44 = left > 0 ? left - 1 : 0u;
        if (left <= 1) {
            if (g.transition == 1u) {
                g.display = ShowSelectedItem(node);
                node->word44 = kItemShowFrames;
            }
            g.transition = uint16_t{0};
            g.phase = g.nextPhase;
        }
        return;
    }
    const int32_t item = StepItemWithPad(node, g.item);
    const int32_t cursor = MoveCursorWithPad(node, g.cursor);
    if (item != g.item || cursor != g.cursor) PlaySound(kItemSoundMoved);
    g.item = static_cast<int16_t>(item);
    g.cursor = static_cast<int16_t>(cursor);
    if (g.cursor < g.top) {
        g.top = g.cursor;
        RebuildGalleryRows(node);
    }
    if (g.cursor >= g.top + static_cast<int32_t>(kGalleryRows)) {
        g.top = static_cast<int16_t>(g.cursor - static_cast<int32_t>(kGalleryRows - 1));
        RebuildGalleryRows(node);
    }
    uint32_t pressed = 0, repeat = 0;
    ControllingPadWords(pressed, repeat);
    // An empty list has nothing to open.
    if ((pressed & kConfirm) != 0 && g.count > 0) {
        const int32_t asked = g.item == 0 ? 1 : int32_t{g.item};
        if (CallRegistered<&progress::GetMappedSlotStatus>(int32_t{SelectedGalleryEntry(g).code}, asked) == 0) {
            PlaySound(kSoundLocked);
        } else {
            g.transition = uint16_t{1};
            node->word44 = kOpenFrames;
            g.nextPhase = uint16_t{kItemGalleryView};
            g.confirmElement = SpawnElement(node, g_itemGalleryImageData.confirm);
            PlaySound(kSoundOpened);
        }
    }
    if ((pressed & kItemBack) != 0) {
        PlaySound(kItemSoundBack);
        Store8(kGalleryExitFlagAddress, 1);
    }
    PlaceGalleryHighlight(g);
}
GUEST_ROUTINE(GalleryListPhase);

// The printers are called by the addresses they are registered under, as
// looked up once while the program starts.
void DrawGalleryTitle(GuestPtr<TaskNode> /*node*/) {
    const ItemGalleryImageData& k = g_itemGalleryImageData;
    DrawFadingBand(k.bandMiddleX, k.bandRightX, k.bandTopY, k.bandBottomY, k.bandZ, k.bandAlpha);
    const GuestAddress title = CallRegistered<&text::LookupText>(kTitleText, Language());
    if (k.titleFormat == 0) return;
    CallGuest<void>(kRegisteredEntry<&render::DebugPrint>.address, k.titleFormat, -1, DoubleBits(k.titleX),
                    DoubleBits(k.titleY), title);
}
GUEST_ROUTINE(DrawGalleryTitle);

void DrawListScrollMarkers(GuestPtr<TaskNode> node) {
    const ItemGalleryImageData& k = g_itemGalleryImageData;
    GalleryWork& g = *GalleryWorkOf(node);
    const float b = static_cast<float>(GalleryBounce(g));
    if (g.top != 0 && k.listUpFormat != 0)
        CallGuest<void>(kRegisteredEntry<&render::DebugPrintAt>.address, k.listMarkerX, k.listUpY + b, k.listUpFormat,
                        -1);
    // Departure: only while rows lie below the last shown one (for six entries or more
    // the same as the console's top != count - 6).
    if (g.top < g.count - static_cast<int32_t>(kGalleryRows) && k.listDownFormat != 0)
        CallGuest<void>(kRegisteredEntry<&render::DebugPrintAt>.address, k.listMarkerX, k.listDownY - b,
                        k.listDownFormat, -1);
    g.bounce = static_cast<int16_t>(g.bounce + 1 >= 32 ? 0 : g.bounce + 1);
}
GUEST_ROUTINE(DrawListScrollMarkers);

uint32_t DrawItemCaption(GuestPtr<TaskNode> node) {
    const ItemGalleryImageData& k = g_itemGalleryImageData;
    const GalleryWork& g = *GalleryWorkOf(node);
    const GalleryEntry& e = SelectedGalleryEntry(g);
    const int32_t language = Language();
    CallRegistered<&render::SetScreenTextDepth>(k.captionTextSize);
    if (k.captionStyleFormat != 0)
        CallGuest<void>(kRegisteredEntry<&render::DebugPrint>.address, k.captionStyleFormat, -1);
    if (CallRegistered<&progress::GetMappedSlotStatus>(int32_t{e.code}, int32_t{g.item}) != 0) {
        const GuestAddress name =
            CallRegistered<&text::GetTableText>(e.textBase + g.item, GuestAddress{g.textTable}, language);
        if (k.itemFormat != 0)
            CallGuest<void>(kRegisteredEntry<&render::DebugPrint>.address, k.itemFormat, -1, DoubleBits(k.itemX),
                            DoubleBits(k.itemY), name);
    } else if (k.lockedFormat != 0) {
        CallGuest<void>(kRegisteredEntry<&render::DebugPrint>.address, k.lockedFormat, -1, DoubleBits(k.lockedX),
                        DoubleBits(k.lockedY));
    }
    const GuestAddress label =
        CallRegistered<&text::GetTableText>(kNameLabelEntry, GuestAddress{g.textTable}, language);
    const GuestAddress character =
        CallRegistered<&text::LookupText>(kCharacterNameText + static_cast<uint32_t>(int32_t{e.code}), language);
    if (k.nameFormat != 0)
        CallGuest<void>(kRegisteredEntry<&render::DebugPrint>.address, k.nameFormat, -1, DoubleBits(k.nameX),
                        DoubleBits(k.nameY), label, character);
    CallRegistered<&render::SetScreenTextDepth>(0.0f);
    return 0;
}
GUEST_ROUTINE(DrawItemCaption);

GuestAddress ShowSelectedItem(GuestPtr<TaskNode> node) {
    const ItemGalleryImageData& k = g_itemGalleryImageData;
    GalleryWork& g = *GalleryWorkOf(node);
    const GalleryEntry& e = SelectedGalleryEntry(g);
    const int32_t item = g.item;
    const GuestAddress display = CallRegistered<&fight::UpdateBufferSlotOwners>(
        node.Address(), int32_t{e.code}, item != 0 ? 1 : 0, item != 0 ? item : 1);
    const int32_t cursor = g.cursor;
    if (k.placementTable != 0 && cursor >= 0 && cursor < static_cast<int32_t>(kGalleryCharacters)) {
        const GalleryPlacement& p =
            *GuestPtr<GalleryPlacement>(k.placementTable + sizeof(GalleryPlacement) * static_cast<uint32_t>(cursor));
        CallRegistered<&fight::SetGlobalFloatPair>(p.anchorX + k.anchorOffsetX, p.anchorY + k.anchorOffsetY);
        if (display != 0) CallRegistered<&fight::SetEntryVec3>(display, 0.0f, 0.0f, float{p.depth});
    }
    EndTask(g.captionPage);
    g.captionPage = 0u;
    const GuestPtr<TaskNode> page = framework::SpawnTask(node, 0, 0, 0, 0, 0, 0);
    if (page) CallRegistered<&SetUpTextPageElement>(page, 0u, item, GuestAddress{g.textTable}, int32_t{e.textBase});
    g.captionPage = page.Address();
    return display;
}
GUEST_ROUTINE(ShowSelectedItem);

int32_t StepItemWithPad(GuestPtr<TaskNode> /*node*/, int32_t item) {
    uint32_t pressed = 0, repeat = 0;
    ControllingPadWords(pressed, repeat);
    if (repeat & kItemPrevious) item = item - 1 < 0 ? kGalleryItems - 1 : item - 1;
    if (repeat & kItemNext) item = item + 1 >= kGalleryItems ? 0 : item + 1;
    return item;
}
GUEST_ROUTINE(StepItemWithPad);

int32_t MoveCursorWithPad(GuestPtr<TaskNode> node, int32_t cursor) {
    const int32_t count = GalleryWorkOf(node)->count;
    uint32_t pressed = 0, repeat = 0;
    ControllingPadWords(pressed, repeat);
    if ((repeat & kCursorUp) && cursor - 1 >= 0) cursor = cursor - 1;
    if ((repeat & kCursorDown) && cursor + 1 <= count - 1) cursor = cursor + 1;
    return cursor;
}
GUEST_ROUTINE(MoveCursorWithPad);

}  // namespace game::frontend
