// The picture gallery task and its thumbnail grid.
#include "game/frontend/galleries/picture_gallery.h"

#include <cmath>
#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/records/vectors.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/frontend/galleries/gallery_shared.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/text/presentations/presentation_files.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/screens/picture_sprite.h"
#include "game/text/screens/pulse_rect.h"
#include "game/text/text_tables.h"
#include "zuk/log.h"

namespace game::frontend {

using framework::TaskNode;

namespace {

struct GroupShape {
    int8_t rows, columns;
};
constexpr GroupShape kGroupShapes[kPictureGroups] = {{3, 7}, {5, 9}, {2, 6}};

constexpr uint32_t kThumbnailTableBytes = 4 * kPictureGroupCells;
constexpr uint32_t kPictureConfirm = 0x0040;
constexpr uint32_t kPictureBack = 0x4000 | 0x0020;
constexpr uint32_t kLeft = 0x0800, kRight = 0x0400, kUp = 0x2000, kDown = 0x1000;
constexpr int32_t kPictureSoundMoved = 25, kPictureSoundOpened = 26, kPictureSoundBack = 27;
constexpr uint32_t kPictureTitleText = 0x01000022;
constexpr uint32_t kGroupTitleText = 0x01000023;
constexpr uint32_t kHelpText = 0x0100007A;

GuestAddress PictureWorkAddress(GuestPtr<TaskNode> node) { return node.Address() + framework::kTaskWorkOffset; }

// Entry k of the gallery's group, or null without a table.
GuestPtr<PictureEntry> EntryOf(const PictureGallery& g, int32_t k) {
    const GuestAddress table = g_pictureGalleryImageData.pictureTable;
    if (table == 0 || g.group >= kPictureGroups || k < 0 || k >= static_cast<int32_t>(kPictureGroupCells))
        return GuestPtr<PictureEntry>(nullptr);
    return GuestPtr<PictureEntry>(table + 360u * g.group + 8u * static_cast<uint32_t>(k));
}

bool HasThumbnail(const PictureGallery& g, int32_t k) {
    const GuestPtr<PictureEntry> e = EntryOf(g, k);
    return e && int32_t{e->thumbnail} != -1;
}

// A cell's picture counts only when its file fits in a slot; a larger one is
// never requested (logged once per gallery start).
bool PictureFits(int32_t file) {
    const uint32_t size = text::PresentationFileSize(file);
    return size != 0 && size <= kPictureSlotBytes;
}

bool HasViewablePicture(const PictureGallery& g, int32_t k) {
    const GuestPtr<PictureEntry> e = EntryOf(g, k);
    return e && int32_t{e->pictureFile} != -1 && PictureFits(e->pictureFile);
}

GuestPtr<render::SpriteEntry> SpriteEntryOf(GuestAddress node) {
    return GuestPtr<render::SpriteEntry>(node + offsetof(text::PictureSprite, entry));
}

void ApplyHighlight(GuestAddress node, bool selected) {
    const GuestPtr<render::SpriteEntry> e = SpriteEntryOf(node);
    const float c = selected ? 1.0f : 0.5f;
    const float s = selected ? g_pictureGalleryImageData.highlightScale : 1.0f;
    for (uint32_t i = 0; i < 3; ++i) StoreFloat(e.Address() + offsetof(render::SpriteEntry, colour) + 4 * i, c);
    e->widthB = s;
    e->heightB = s;
}

GuestPtr<be<GuestAddress>> ThumbnailNodes(const PictureGallery& g) {
    return GuestPtr<be<GuestAddress>>(GuestAddress{g.thumbnailNodes});
}

void StartFade(int32_t mode) {
    const float c = g_pictureGalleryImageData.fadeColour;
    CallRegistered<&framework::FadeStart>(mode, static_cast<int32_t>(kPictureGalleryFadeFrames), c, c, c);
}

void SetVisible(GuestAddress node, uint8_t value) { SpriteEntryOf(node)->enabled = value; }

void SetGridVisible(GuestPtr<TaskNode> node, int32_t cells, uint8_t value) {
    PictureGallery& g = *PictureGalleryOf(node);
    if (g.thumbnailNodes != 0u) {
        const GuestPtr<be<GuestAddress>> nodes = ThumbnailNodes(g);
        for (int32_t k = 0; k < cells && k < static_cast<int32_t>(kPictureGroupCells); ++k)
            if (nodes[k] != 0u) SetVisible(nodes[k], value);
    }
    if (g.cursor != 0u) text::PulseRectOf(g.cursor)->visible = value;
}

}  // namespace

GuestPtr<PictureGallery> PictureGalleryOf(GuestPtr<TaskNode> node) {
    return GuestPtr<PictureGallery>(PictureWorkAddress(node));
}

void StartPictureGallery(GuestPtr<TaskNode> node, uint32_t group) {
    const PictureGalleryImageData& k = g_pictureGalleryImageData;
    PictureGallery& g = *PictureGalleryOf(node);
    const GroupShape shape = kGroupShapes[group < kPictureGroups ? group : 0];
    g.rows = shape.rows;
    g.columns = shape.columns;
    g.group = static_cast<uint8_t>(group < kPictureGroups ? group : 0);
    g.current = 0;
    g.phase = kPictureGalleryLoad;
    g.cells = static_cast<int8_t>(shape.rows * shape.columns);
    g.viewPosition.x = k.screenCentreX;
    g.viewPosition.y = k.screenCentreY;
    g.viewPosition.z = k.pictureDepth;
    g.viewPosition.w = 1.0f;
    g.viewScale.x = k.startScale;
    g.viewScale.y = k.startScale;
    g.viewScale.z = k.startScale;
    g.viewScale.w = 1.0f;
    CallRegistered<&text::ResetPresentationView>();
    // The one value is the repeat delay; the interval keeps its default.
    CallRegistered<&input::SetInputRepeatTiming>(k.speedStart, 0.0f);
    Store8(kPictureGalleryExitFlagAddress, 0);
}
GUEST_ROUTINE_AT(0x8210E1F8, StartPictureGallery);

void StartPictureGalleryGroup0(GuestPtr<TaskNode> node) { StartPictureGallery(node, 0); }
GUEST_ROUTINE_AT(0x8210EDF8, StartPictureGalleryGroup0);
void StartPictureGalleryGroup1(GuestPtr<TaskNode> node) { StartPictureGallery(node, 1); }
GUEST_ROUTINE_AT(0x8210EE08, StartPictureGalleryGroup1);
void StartPictureGalleryGroup2(GuestPtr<TaskNode> node) { StartPictureGallery(node, 2); }
GUEST_ROUTINE_AT(0x8210EE18, StartPictureGalleryGroup2);

void EndPictureGallery(GuestPtr<TaskNode> /*node*/) {
    CallRegistered<&input::SetInputRepeatTiming>(g_pictureGalleryImageData.speedEnd, 0.0f);
    Store8(kPictureGalleryExitFlagAddress, 0);
}
GUEST_ROUTINE_AT(0x8210EE28, EndPictureGallery);

uint8_t IsPictureGalleryExitRequested() { return Load8(kPictureGalleryExitFlagAddress); }
GUEST_ROUTINE_AT(0x8210EE68, IsPictureGalleryExitRequested);

void PictureGalleryLoadPhase(GuestPtr<TaskNode> node) {
    PictureGallery& g = *PictureGalleryOf(node);
    const uint64_t thumbnailsAt = text::RoundUp2048(text::PresentationFileSize(kPictureGalleryBackgroundFile));
    const uint32_t largest = text::PresentationFileSize(kPictureGalleryLargestThumbnailFile);
    const uint64_t slotsAt = thumbnailsAt + text::RoundUp2048(largest);
    const uint64_t tableAt = slotsAt + 3ull * kPictureSlotBytes;
    // Departure: unlike the console, which laid the regions out whatever the arena's
    // size, a layout past arena 0 loads nothing: the gallery asks to leave.
    if (!text::PresentationLayoutFits(tableAt + kThumbnailTableBytes, "picture gallery")) {
        Store8(kPictureGalleryExitFlagAddress, 1);
        g.phase = 0xFF;
        return;
    }
    const GuestAddress base = flow::GetNamedArena(0)->base;
    g.base = base;
    g.thumbnails = base + static_cast<uint32_t>(thumbnailsAt);
    const GuestAddress slot0 = base + static_cast<uint32_t>(slotsAt);
    for (uint32_t i = 0; i < 3; ++i) g.slotBuffer[i] = slot0 + i * kPictureSlotBytes;
    g.thumbnailNodes = base + static_cast<uint32_t>(tableAt);
    std::memset(HostPtr(g.thumbnailNodes), 0, kThumbnailTableBytes);
    const GuestAddress work = PictureWorkAddress(node);
    g.slotLoaded[0] = 0u;
    g.slotLoaded[1] = 0u;
    text::QueuePresentationFile(text::kPictureLocationPair, kPictureGalleryBackgroundFile, base,
                                work + offsetof(PictureGallery, slotLoaded), work + offsetof(PictureGallery, slotLoad));
    const int32_t setFile = kPictureGalleryThumbnailFile + g.group;
    const uint32_t setSize = text::PresentationFileSize(setFile);
    if (setSize != 0 && setSize <= largest) {
        text::QueuePresentationFile(text::kPictureLocationPair, setFile, g.thumbnails,
                                    work + offsetof(PictureGallery, slotLoaded) + 4,
                                    work + offsetof(PictureGallery, slotLoad) + 8);
    } else {
        // Departure: unlike the console, a set larger than its region (or a member with
        // no bytes) is not read: the gallery opens without a grid.
        ZUK_LOG_WARN("io", "picture gallery: thumbnail file {} ({} bytes) does not fit its region ({} bytes); no grid",
                     setFile, setSize, largest);
        g.thumbnails = 0u;
        g.slotLoaded[1] = 1u;
    }
    g.nextPhase = kPictureGalleryLoad;
    g.phase = kPictureGalleryTransition;
}
GUEST_ROUTINE(PictureGalleryLoadPhase);

void PictureGalleryTransitionPhase(GuestPtr<TaskNode> node) {
    const PictureGalleryImageData& k = g_pictureGalleryImageData;
    PictureGallery& g = *PictureGalleryOf(node);
    const uint8_t target = g.nextPhase;
    GuestStackFrame frame(64);
    GuestPtr<framework::Float4> position(frame.Take(16, 16));
    GuestPtr<text::PictureSize> size(frame.Take(8, 8));
    GuestPtr<text::PictureSize> scale(frame.Take(8, 8));
    if (target == kPictureGalleryLoad) {
        if (g.slotLoaded[0] == 0u || g.slotLoaded[1] == 0u) return;
        g.pending = uint16_t{2};
        node->word44 = 0u;
        StartFade(2);
        *position = framework::Float4{k.screenCentreX, k.screenCentreY, k.backgroundDepth, 0.0f};
        size->width = k.screenWidth;
        size->height = k.screenHeight;
        scale->width = 1.0f;
        scale->height = 1.0f;
        // A background member with no bytes shows no background.
        const uint32_t backgroundSize = text::PresentationFileSize(kPictureGalleryBackgroundFile);
        g.background = backgroundSize == 0 ? 0u
                                           : CallRegistered<&text::SpawnPictureSprite>(g.base, backgroundSize, 0u,
                                                                                       position, size, scale, 7u)
                                                 .Address();
        const GuestPtr<TaskNode> cursor = framework::SpawnTask(node, 0, 0, 0, 0, 0, 0);
        if (cursor) {
            GuestPtr<framework::Float4> colour(frame.Take(16, 16));
            *colour = framework::Float4{k.cursorColour[0], k.cursorColour[1], 0.0f, 0.0f};
            const float side = g.rows <= 4 ? k.highlightLarge : k.highlightSmall;
            CallRegistered<&text::SetUpPulseRect>(cursor.Address(), side, side, k.cursorFirst, k.cursorSecond,
                                                  k.cursorFrames, colour);
        }
        g.cursor = cursor.Address();
        if (g.thumbnails != 0u) BuildThumbnailGrid(node, g.thumbnails, g.rows, g.columns);
        g.phase = kPictureGalleryGrid;
        g.nextPhase = kPictureGalleryGrid;
        RequestPictureLoads(node, 1);
        return;
    }
    if (target != kPictureGalleryGrid && target != kPictureGalleryView) return;
    const int32_t slot = g.slot;
    if (target != kPictureGalleryGrid && (slot < 0 || slot > 2 || g.slotLoaded[slot] == 0u)) return;
    g.pending = uint16_t{2};
    node->word44 = 0u;
    StartFade(2);
    if (g.picture != 0u) {
        const GuestPtr<text::PictureSprite> picture(GuestAddress{g.picture});
        g.viewPosition.x = picture->entry.base[0];
        g.viewPosition.y = picture->entry.base[1];
        g.viewScale.x = picture->entry.widthB;
        g.viewScale.y = picture->entry.heightB;
        GuestPtr<TaskNode>(GuestAddress{g.picture})->state = uint8_t{framework::kTaskStateFinish};
    }
    g.phase = target;
    if (target == kPictureGalleryGrid) {
        ShowThumbnailGrid(node, g.cells);
        g.picture = 0u;
        return;
    }
    HideThumbnailGrid(node, g.cells);
    g.viewFlags = static_cast<uint16_t>(g.viewFlags & ~kViewHelpHidden);
    const GuestPtr<PictureEntry> entry = EntryOf(g, g.current);
    size->width = k.screenHeight;
    size->height = k.screenHeight;
    scale->width = g.viewScale.x;
    scale->height = g.viewScale.y;
    const uint32_t bytes = entry ? text::PresentationFileSize(entry->pictureFile) : 0u;
    g.picture = CallRegistered<&text::SpawnPictureSprite>(
                    g.slotBuffer[slot], bytes, 0u,
                    GuestPtr<framework::Float4>(PictureWorkAddress(node) + offsetof(PictureGallery, viewPosition)),
                    size, scale, text::kPictureNoFrame)
                    .Address();
}
GUEST_ROUTINE(PictureGalleryTransitionPhase);

void RequestPictureLoads(GuestPtr<TaskNode> node, uint32_t mask) {
    PictureGallery& g = *PictureGalleryOf(node);
    const GuestAddress work = PictureWorkAddress(node);
    for (uint32_t part = 0; part < 3; ++part) {
        if ((mask & (1u << part)) == 0) continue;
        int32_t index = g.current;
        int32_t slot = g.slot;
        if (part == 1) {
            index = NextViewablePicture(node, g.current);
            slot = slot + 1 > 2 ? 0 : slot + 1;
        } else if (part == 2) {
            index = PreviousViewablePicture(node, g.current);
            slot = slot - 1 < 0 ? 2 : slot - 1;
        }
        if (slot < 0 || slot > 2) continue;
        // A load that may still run into this slot is cancelled first, so a
        // late file never lands over another picture.
        if (g.slotLoaded[slot] == 0u) CallRegistered<&framework::RequestFileLoadEnd>(uint64_t{g.slotLoad[slot]});
        g.slotLoaded[slot] = 0u;
        const GuestPtr<PictureEntry> entry = EntryOf(g, index);
        if (!entry || int32_t{entry->pictureFile} == -1) continue;
        if (!PictureFits(entry->pictureFile)) {
            // Logged once per gallery: the cursor passes such a cell often.
            if (g.oversizeLogged == 0)
                ZUK_LOG_WARN(
                    "io", "picture gallery: picture file {} ({} bytes) does not fit a {}-byte slot; not loaded",
                    int32_t{entry->pictureFile}, text::PresentationFileSize(entry->pictureFile), kPictureSlotBytes);
            g.oversizeLogged = 1;
            continue;
        }
        text::QueuePresentationFile(text::kPictureLocationPair, entry->pictureFile, g.slotBuffer[slot],
                                    work + offsetof(PictureGallery, slotLoaded) + 4u * static_cast<uint32_t>(slot),
                                    work + offsetof(PictureGallery, slotLoad) + 8u * static_cast<uint32_t>(slot));
    }
}
GUEST_ROUTINE(RequestPictureLoads);

// Both searches make one pass over the group; with nothing viewable they
// answer the index given.
int32_t NextViewablePicture(GuestPtr<TaskNode> node, int32_t index) {
    const PictureGallery& g = *PictureGalleryOf(node);
    int32_t i = index;
    for (int32_t step = 0; step < g.cells; ++step) {
        i = i + 1 >= g.cells ? 0 : i + 1;
        if (HasViewablePicture(g, i)) return i;
    }
    return index;
}
GUEST_ROUTINE(NextViewablePicture);

int32_t PreviousViewablePicture(GuestPtr<TaskNode> node, int32_t index) {
    const PictureGallery& g = *PictureGalleryOf(node);
    int32_t i = index;
    for (int32_t step = 0; step < g.cells; ++step) {
        i = i - 1 < 0 ? g.cells - 1 : i - 1;
        if (HasViewablePicture(g, i)) return i;
    }
    return index;
}
GUEST_ROUTINE(PreviousViewablePicture);

void UpdatePictureGallery(GuestPtr<TaskNode> node) {
    if (CallRegistered<&framework::DimUpdate>() != 0) return;
    PictureGallery& g = *PictureGalleryOf(node);
    if (g.pending != 0u) {
        const uint32_t t = node->word44;
        node->word44 = t + 1;
        if (t >= kPictureGalleryFadeFrames) {
            if (g.pending == 1u) {
                g.phase = kPictureGalleryTransition;
            } else if (g.pending == 2u) {
                g.phase = g.nextPhase;
                g.pending = uint16_t{0};
            }
            node->word44 = 0u;
        }
    }
    switch (g.phase) {
        case kPictureGalleryLoad:
            PictureGalleryLoadPhase(node);
            break;
        case kPictureGalleryTransition:
            PictureGalleryTransitionPhase(node);
            break;
        case kPictureGalleryGrid:
            PictureGalleryGridPhase(node);
            break;
        case kPictureGalleryView:
            CallRegistered<&PictureGalleryViewPhase>(node);
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x8210FB10, UpdatePictureGallery);

// ---- the thumbnail grid --------------------------------------------------------

void BuildThumbnailGrid(GuestPtr<TaskNode> node, GuestAddress thumbnails, int32_t rows, int32_t columns) {
    const PictureGalleryImageData& k = g_pictureGalleryImageData;
    PictureGallery& g = *PictureGalleryOf(node);
    const bool large = rows <= 4;
    const int32_t p = large ? 128 : 100;
    const float w = large ? k.thumbLarge : k.thumbSmall;
    GuestStackFrame frame(48);
    GuestPtr<framework::Float4> position(frame.Take(16, 16));
    GuestPtr<text::PictureSize> size(frame.Take(8, 8));
    GuestPtr<text::PictureSize> scale(frame.Take(8, 8));
    size->width = w;
    size->height = w;
    scale->width = 1.0f;
    scale->height = 1.0f;
    const float pitch = w + k.gap;
    const float originX = k.gridCentreX - std::fmaf(0.5f * static_cast<float>(columns), pitch, -k.screenCentreX);
    const float originY = k.gridCentreY - std::fmaf(0.5f * static_cast<float>(rows), pitch, -k.screenCentreY);
    const uint32_t setSize = text::PresentationFileSize(kPictureGalleryThumbnailFile + g.group);
    const GuestPtr<be<GuestAddress>> nodes = ThumbnailNodes(g);
    const int32_t cells = rows * columns;
    for (int32_t c = 0; c < cells && c < static_cast<int32_t>(kPictureGroupCells); ++c) {
        const GuestPtr<PictureEntry> entry = EntryOf(g, c);
        if (!entry || int32_t{entry->thumbnail} == -1) continue;
        const int32_t row = c / columns, column = c % columns;
        *position = framework::Float4{static_cast<float>(column * p) + originX, static_cast<float>(row * p) + originY,
                                      1.0f, 1.0f};
        const GuestPtr<text::PictureSprite> sprite = CallRegistered<&text::SpawnPictureSprite>(
            thumbnails, setSize, static_cast<uint32_t>(int32_t{entry->thumbnail}), position, size, scale,
            text::kPictureNoPan);
        nodes[c] = sprite.Address();
        if (sprite) ApplyHighlight(sprite.Address(), c == 0);
    }
    g.gridOriginX = originX;
    g.gridOriginY = originY;
}
GUEST_ROUTINE(BuildThumbnailGrid);

int32_t MoveGridCursorWithPad(GuestPtr<TaskNode> node, int32_t index, int32_t cells, uint32_t /*group*/) {
    const PictureGallery& g = *PictureGalleryOf(node);
    const int32_t columns = g.columns;
    if (columns <= 0 || cells <= 0) return index;
    uint32_t pressed = 0, repeat = 0;
    ControllingPadWords(pressed, repeat);
    int32_t i = index;
    // Each search makes at most one pass: an empty start cell whose row or
    // column has no thumbnail leaves the index where it was.
    auto search = [&](auto step, int32_t limit) {
        const int32_t start = i;
        int32_t j = i;
        for (int32_t n = 0; n < limit; ++n) {
            j = step(j);
            if (HasThumbnail(g, j)) {
                i = j;
                return;
            }
        }
        i = start;
    };
    const int32_t rowsCount = (cells + columns - 1) / columns;
    if (repeat & kLeft) search([&](int32_t j) { return j % columns == 0 ? j + columns - 1 : j - 1; }, columns);
    if (repeat & kRight)
        search(
            [&](int32_t j) {
                j = j + 1;
                return j % columns == 0 ? j - columns : j;
            },
            columns);
    if (repeat & kUp)
        search(
            [&](int32_t j) {
                j = j - columns;
                return j < 0 ? j + cells : j;
            },
            rowsCount);
    if (repeat & kDown)
        search(
            [&](int32_t j) {
                j = j + columns;
                return j >= cells ? j - cells : j;
            },
            rowsCount);
    return i;
}
GUEST_ROUTINE(MoveGridCursorWithPad);

void PictureGalleryGridPhase(GuestPtr<TaskNode> node) {
    const PictureGalleryImageData& k = g_pictureGalleryImageData;
    PictureGallery& g = *PictureGalleryOf(node);
    if (g.pending == 0u) {
        const int32_t moved = MoveGridCursorWithPad(node, g.current, g.cells, g.group);
        if (moved != g.current) {
            g.current = static_cast<int8_t>(moved);
            g.slot = static_cast<int8_t>(g.slot + 1 > 2 ? 0 : g.slot + 1);
            RequestPictureLoads(node, 1);
            CallRegistered<&sound::PlaySoundEffect>(kPictureSoundMoved, 0.0f);
        }
        uint32_t pressed = 0, repeat = 0;
        ControllingPadWords(pressed, repeat);
        // Confirm opens the viewer only on a cell whose picture can be shown.
        if ((pressed & kPictureConfirm) != 0 && HasViewablePicture(g, g.current)) {
            RequestPictureLoads(node, 6);
            g.nextPhase = kPictureGalleryView;
            StartFade(1);
            g.pending = uint16_t{1};
            CallRegistered<&sound::PlaySoundEffect>(kPictureSoundOpened, 0.0f);
        }
        if ((pressed & kPictureBack) != 0) {
            CallRegistered<&sound::PlaySoundEffect>(kPictureSoundBack, 0.0f);
            Store8(kPictureGalleryExitFlagAddress, 1);
        }
    }
    const int32_t columns = g.columns > 0 ? g.columns : 1;
    if (g.cursor != 0u) {
        const bool large = g.rows <= 4;
        const float h = static_cast<float>(large ? 56 : 42);
        const float q = large ? k.pitchLarge : k.pitchSmall;
        const int32_t row = g.current / columns, column = g.current % columns;
        const GuestPtr<text::PulseRect> rect = text::PulseRectOf(g.cursor);
        rect->position.x = static_cast<float>(column) * q + g.gridOriginX - h * k.highlightScale;
        rect->position.y = static_cast<float>(row) * q + g.gridOriginY - h * k.highlightScale;
        rect->position.z = 1.0f;
    }
    if (g.thumbnailNodes != 0u) {
        const GuestPtr<be<GuestAddress>> nodes = ThumbnailNodes(g);
        for (int32_t c = 0; c < g.cells && c < static_cast<int32_t>(kPictureGroupCells); ++c)
            if (nodes[c] != 0u) ApplyHighlight(nodes[c], c == g.current);
    }
    DrawPictureGalleryTitle(g.group);
    CallRegistered<&DrawInfoPanelText>(kHelpText, 0u, 1u, 0u);
}
GUEST_ROUTINE(PictureGalleryGridPhase);

// The printers are called by the addresses they are registered under, as
// looked up once while the program starts.
void DrawPictureGalleryTitle(uint32_t group) {
    const PictureGalleryImageData& k = g_pictureGalleryImageData;
    DrawFadingBand(k.bandX1, k.bandX2, k.bandY1, k.bandY2, k.bandDepth, k.startScale);
    const int32_t language = flow::GetGameState()->textLanguage;
    const GuestAddress groupTitle = CallRegistered<&text::LookupText>(kGroupTitleText + group, language);
    const GuestAddress title = CallRegistered<&text::LookupText>(kPictureTitleText, language);
    if (k.titleFormat == 0) return;
    CallGuest<void>(kRegisteredEntry<&render::DebugPrint>.address, k.titleFormat, -1, DoubleBits(k.titleX),
                    DoubleBits(k.titleY), title, groupTitle);
}
GUEST_ROUTINE(DrawPictureGalleryTitle);

void ShowThumbnailGrid(GuestPtr<TaskNode> node, int32_t cells) { SetGridVisible(node, cells, 1); }
GUEST_ROUTINE(ShowThumbnailGrid);
void HideThumbnailGrid(GuestPtr<TaskNode> node, int32_t cells) { SetGridVisible(node, cells, 0); }
GUEST_ROUTINE(HideThumbnailGrid);

// ---- the viewer ----------------------------------------------------------------

namespace {

constexpr uint32_t kNextPicture = 0x20000, kPreviousPicture = 0x10000, kToggleHelp = 0x0040;
constexpr int32_t kSoundPageTurned = 26;
constexpr uint32_t kViewerHelpTexts[4] = {0x06000013, 0x06000014, 0x06000002, 0x06000015};

void SpawnIncomingPicture(GuestPtr<TaskNode> node) {
    const PictureGalleryImageData& k = g_pictureGalleryImageData;
    PictureGallery& g = *PictureGalleryOf(node);
    if (g.picture != 0u) {
        const GuestPtr<text::PictureSprite> picture(GuestAddress{g.picture});
        g.viewPosition.x = picture->entry.base[0];
        g.viewPosition.y = picture->entry.base[1];
        g.viewScale.x = picture->entry.widthB;
        g.viewScale.y = picture->entry.heightB;
    }
    GuestStackFrame frame(32);
    GuestPtr<text::PictureSize> size(frame.Take(8, 8));
    GuestPtr<text::PictureSize> scale(frame.Take(8, 8));
    size->width = k.screenHeight;
    size->height = k.screenHeight;
    scale->width = g.viewScale.x;
    scale->height = g.viewScale.y;
    const GuestPtr<PictureEntry> entry = EntryOf(g, g.current);
    const uint32_t bytes = entry ? text::PresentationFileSize(entry->pictureFile) : 0u;
    const GuestPtr<text::PictureSprite> incoming = CallRegistered<&text::SpawnPictureSprite>(
        g.slotBuffer[g.slot], bytes, 0u,
        GuestPtr<framework::Float4>(PictureWorkAddress(node) + offsetof(PictureGallery, viewPosition)), size, scale,
        text::kPictureNoFrame);
    g.incoming = incoming.Address();
    if (incoming) {
        incoming->entry.base[2] = 1.0f;
        StoreFloat(
            incoming.Address() + offsetof(text::PictureSprite, entry) + offsetof(render::SpriteEntry, colour) + 12,
            0.0f);
    }
    g.viewFlags = static_cast<uint16_t>(g.viewFlags & ~kViewChangeWaiting);
}

}  // namespace

void PictureGalleryViewPhase(GuestPtr<TaskNode> node) {
    const PictureGalleryImageData& k = g_pictureGalleryImageData;
    PictureGallery& g = *PictureGalleryOf(node);
    if ((g.viewFlags & kViewHelpHidden) == 0) DrawViewerHelpLine();
    if (g.incoming == 0u && g.pending == 0u) {
        if ((g.viewFlags & kViewChangeWaiting) == 0) {
            uint32_t pressed = 0, repeat = 0;
            ControllingPadWords(pressed, repeat);
            if ((pressed & kPictureBack) != 0) {
                g.nextPhase = kPictureGalleryGrid;
                StartFade(1);
                g.pending = uint16_t{1};
                CallRegistered<&sound::PlaySoundEffect>(kPictureSoundBack, 0.0f);
            } else {
                uint16_t flags = g.viewFlags;
                if (pressed & kNextPicture) flags |= kViewNextRequested;
                if (pressed & kPreviousPicture) flags |= kViewPreviousRequested;
                if (pressed & kToggleHelp) flags ^= kViewHelpHidden;
                g.viewFlags = flags;
            }
        }
        const uint32_t d = g.viewFlags & 3u;
        if (d != 0) {
            if (d == 2) {
                g.current = static_cast<int8_t>(NextViewablePicture(node, g.current));
                g.slot = static_cast<int8_t>(g.slot + 1 > 2 ? 0 : g.slot + 1);
                RequestPictureLoads(node, 2);
            } else if (d == 1) {
                g.current = static_cast<int8_t>(PreviousViewablePicture(node, g.current));
                g.slot = static_cast<int8_t>(g.slot - 1 < 0 ? 2 : g.slot - 1);
                RequestPictureLoads(node, 4);
            }
            CallRegistered<&sound::PlaySoundEffect>(kSoundPageTurned, 0.0f);
            g.viewFlags = static_cast<uint16_t>((g.viewFlags & ~3u) | kViewChangeWaiting);
        }
        if ((g.viewFlags & kViewChangeWaiting) != 0 && g.slot >= 0 && g.slot <= 2 && g.slotLoaded[g.slot] != 0u)
            SpawnIncomingPicture(node);
    }
    if (g.incoming != 0u) {
        const GuestPtr<text::PictureSprite> incoming(GuestAddress{g.incoming});
        const GuestAddress alphaAt =
            incoming.Address() + offsetof(text::PictureSprite, entry) + offsetof(render::SpriteEntry, colour) + 12;
        const float a = LoadFloat(alphaAt) + k.fadeInStep;
        if (a < 1.0f) {
            StoreFloat(alphaAt, a);
        } else {
            StoreFloat(alphaAt, 1.0f);
            incoming->entry.base[2] = k.pictureDepth;
            if (g.picture != 0u)
                GuestPtr<TaskNode>(GuestAddress{g.picture})->state = uint8_t{framework::kTaskStateFinish};
            g.picture = g.incoming;
            g.incoming = 0u;
        }
    }
}
GUEST_ROUTINE(PictureGalleryViewPhase);

void DrawViewerHelpLine() {
    const PictureGalleryImageData& k = g_pictureGalleryImageData;
    if (HudLayout()->textEnable == 0u) return;
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> colour(frame.Take(16, 16));
    *colour = framework::Float4{0.0f, 0.0f, 0.0f, k.startScale};
    CallRegistered<&render::DrawScreenRectColour>(0.0f, k.helpBarY, k.helpBarDepth, k.screenWidth, k.helpBarHeight,
                                                  colour, 1u);
    const int32_t language = flow::GetGameState()->textLanguage;
    GuestAddress texts[4];
    for (uint32_t i = 0; i < 4; ++i) texts[i] = CallRegistered<&text::LookupText>(kViewerHelpTexts[i], language);
    if (k.helpMeasureFormat == 0 || k.helpPrintFormat == 0) return;
    const GuestAddress width = frame.Take(4, 4);
    const GuestAddress height = frame.Take(4, 4);
    StoreFloat(width, 0.0f);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), width, height, k.helpMeasureFormat, texts[0], texts[1],
                    texts[2], texts[3]);
    for (uint32_t i = 0; i < 4; ++i) texts[i] = CallRegistered<&text::LookupText>(kViewerHelpTexts[i], language);
    const double x = k.helpRight - static_cast<double>(LoadFloat(width));
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), k.helpPrintFormat, DoubleBits(x), DoubleBits(k.helpY),
                    DoubleBits(k.helpThird), -1, texts[0], texts[1], texts[2], texts[3]);
}
GUEST_ROUTINE(DrawViewerHelpLine);

}  // namespace game::frontend
