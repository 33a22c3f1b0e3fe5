// The item gallery: the available characters as a list of six visible rows,
// each a strip of the character's twelve items (locked ones dimmed), and an
// item view showing the character with the selected unlocked item and its
// scrollable caption. Its task runs four phases: load, open, list and item
// view; list and view hand over through a counted transition.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/galleries/gallery_row.h"
#include "game/text/presentations/presentation_files.h"
#include "guest/kit.h"

namespace game::frontend {

// A character of the gallery (game data and list entries alike).
struct GalleryEntry {
    be<uint32_t> word0;    // +0x00  carried along
    be<int16_t> code;      // +0x04  character code
    be<int16_t> textBase;  // +0x06  the character's first entry in the gallery text table
};
static_assert(offsetof(GalleryEntry, code) == 4 && offsetof(GalleryEntry, textBase) == 6);
static_assert(sizeof(GalleryEntry) == 8);

inline constexpr uint32_t kGalleryCharacters = 20;
struct GalleryCharacterTable {
    GalleryEntry entries[kGalleryCharacters];
};
static_assert(sizeof(GalleryCharacterTable) == 160);

inline constexpr uint32_t kGalleryRows = 6;
inline constexpr int32_t kGalleryItems = 12;
inline constexpr int32_t kItemGalleryArchive = 3;
inline constexpr int32_t kItemGallerySizeFile = 18;        // sizes the background's region
inline constexpr int32_t kItemGalleryBackgroundFile = 19;  // read into that region
inline constexpr uint32_t kItemGalleryDisplayBytes = 0x21E000;
inline constexpr GuestAddress kGalleryExitFlagAddress = 0x82565D90;  // GalleryExitFlag

enum ItemGalleryPhase : uint16_t {
    kItemGalleryLoad = 0,
    kItemGalleryOpen = 1,
    kItemGalleryList = 2,
    kItemGalleryView = 3,
};

// The gallery task's work area (from the node's +0x50). Its countdown is the
// node's spare word +0x44, counted by the gallery itself.
struct GalleryWork {
    be<GuestAddress> base;                  // +0x000  arena 0's base; file 19 is loaded here
    be<GuestAddress> displayRegion;         // +0x004  the character displays' buffer slots
    be<GuestAddress> textTable;             // +0x008  the gallery text file
    be<GuestAddress> background;            // +0x00C  PictureSprite
    be<GuestAddress> freeMemory;            // +0x010  after the text file: the rows' blocks
    be<GuestAddress> rows[kGalleryRows];    // +0x014  GalleryRow nodes, top to bottom; 0 none
    be<uint16_t> phase;                     // +0x02C
    be<uint16_t> nextPhase;                 // +0x02E
    be<int16_t> cursor;                     // +0x030
    be<int16_t> top;                        // +0x032
    be<int16_t> count;                      // +0x034
    be<int16_t> item;                       // +0x036
    be<uint16_t> showPending;               // +0x038
    be<uint16_t> transition;                // +0x03A  0 none, 1 show then change phase, 2 change phase
    be<int16_t> bounce;                     // +0x03C  0..31
    uint8_t pad_3E[2];                      // +0x03E
    GalleryEntry list[kGalleryCharacters];  // +0x040
    be<uint32_t> fileReady1;                // +0x0E0
    be<uint32_t> fileReady2;                // +0x0E4
    be<uint64_t> loadHandle1;               // +0x0E8
    be<uint64_t> loadHandle2;               // +0x0F0
    be<GuestAddress> elementA;              // +0x0F8
    be<GuestAddress> confirmElement;        // +0x0FC
    be<GuestAddress> elementB;              // +0x100
    be<GuestAddress> display;               // +0x104  buffer-slot model task
    be<GuestAddress> cursorRect;            // +0x108  PulseRect task
    be<GuestAddress> captionPage;           // +0x10C  TextPage task
};
static_assert(offsetof(GalleryWork, rows) == 0x14 && offsetof(GalleryWork, phase) == 0x2C);
static_assert(offsetof(GalleryWork, bounce) == 0x3C && offsetof(GalleryWork, list) == 0x40);
static_assert(offsetof(GalleryWork, fileReady1) == 0xE0 && offsetof(GalleryWork, loadHandle1) == 0xE8);
static_assert(offsetof(GalleryWork, elementA) == 0xF8 && offsetof(GalleryWork, captionPage) == 0x10C);
static_assert(sizeof(GalleryWork) == 0x110);
static_assert(framework::kTaskWorkOffset + sizeof(GalleryWork) <= sizeof(framework::TaskNode));

// One record of GalleryPlacementTable (game data), by cursor.
struct GalleryPlacement {
    be<float> anchorX;  // +0x00
    be<float> anchorY;  // +0x04
    be<float> depth;    // +0x08  the display's third position value
    be<float> unused;   // +0x0C
};
static_assert(sizeof(GalleryPlacement) == 16);

// Seven float parameters of a screen element and its draw mode (game data).
struct GalleryElementParams {
    float x = 0.0f, y = 0.0f, z = 0.0f, width = 0.0f, height = 0.0f, openFrames = 0.0f, closeFrames = 0.0f;
    uint32_t drawMode = 0;
};

// ---- game-image data named by its role (host memory) -----------------------
struct ItemGalleryImageData {
    GuestAddress characterTable = 0;  // GalleryCharacterTable
    // The gallery text file of each language (archive 3); -1: none.
    int32_t textFileByLanguage[text::kPresentationLanguages] = {-1, -1, -1, -1, -1, -1, -1, -1};
    float speedStart = 0.0f, speedEnd = 0.0f;  // the pad repeat delay set at start and at end
    float fadeColour = 0.0f;
    float backgroundX = 0.0f, backgroundY = 0.0f, backgroundZ = 0.0f;
    float backgroundWidth = 0.0f, backgroundHeight = 0.0f;
    GalleryElementParams elementA, elementB, confirm;
    float cursorSide = 0.0f, cursorFirst = 0.0f, cursorSecond = 0.0f, cursorFrames = 0.0f;
    float cursorColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The rows and the highlight (the icon spacing is the row's).
    float rowX = 0.0f, firstRowY = 0.0f, rowSpacing = 0.0f, rowZ = 0.0f;
    float iconX = 0.0f, highlightHalf = 0.0f, highlightZ = 0.0f;
    // The title band and title.
    float bandMiddleX = 0.0f, bandRightX = 0.0f, bandTopY = 0.0f, bandBottomY = 0.0f, bandZ = 0.0f;
    float bandAlpha = 0.0f;
    GuestAddress titleFormat = 0;
    double titleX = 0.0, titleY = 0.0;
    // The bouncing markers: BounceTable (16 signed bytes).
    GuestAddress bounceTable = 0;
    float listMarkerX = 0.0f, listUpY = 0.0f, listDownY = 0.0f;
    GuestAddress listUpFormat = 0, listDownFormat = 0;
    float captionMarkerX = 0.0f, captionUpY = 0.0f, captionDownY = 0.0f;
    GuestAddress captionUpFormat = 0, captionDownFormat = 0;
    float stepLeftX = 0.0f, stepRightX = 0.0f, stepMarkerY = 0.0f;
    GuestAddress stepLeftFormat = 0, stepRightFormat = 0;
    // The item caption line.
    float captionTextSize = 0.0f;
    GuestAddress captionStyleFormat = 0, itemFormat = 0, lockedFormat = 0, nameFormat = 0;
    double itemX = 0.0, itemY = 0.0, lockedX = 0.0, lockedY = 0.0, nameX = 0.0, nameY = 0.0;
    // The item view: GalleryPlacementTable (by cursor, kGalleryCharacters records).
    GuestAddress placementTable = 0;
    float anchorOffsetX = 0.0f, anchorOffsetY = 0.0f;
    float displayPhaseStep = 0.0f;
    float helpRectX = 0.0f, helpRectY = 0.0f, helpRectZ = 0.0f, helpRectWidth = 0.0f, helpRectHeight = 0.0f;
    float helpAlpha = 0.0f;
    GuestAddress helpMeasureFormat = 0, helpPrintFormat = 0;
    double helpRight = 0.0, helpY = 0.0;
};
inline ItemGalleryImageData g_itemGalleryImageData;

GuestPtr<GalleryWork> GalleryWorkOf(GuestPtr<framework::TaskNode> node);
// The list entry under the cursor (entry 0 for a cursor outside the list).
const GalleryEntry& SelectedGalleryEntry(const GalleryWork& g);
// The markers' bounce offset: BounceTable[bounce / 2].
int8_t GalleryBounce(const GalleryWork& g);
// Puts the highlight on the selected item's icon in the selected row.
void PlaceGalleryHighlight(const GalleryWork& g);

void StartItemGallery(GuestPtr<framework::TaskNode> node);   // guest 0x82110EF8
void EndItemGallery(GuestPtr<framework::TaskNode> node);     // guest 0x82110F68
uint8_t IsGalleryExitRequested();                            // guest 0x82110FA8
void UpdateItemGallery(GuestPtr<framework::TaskNode> node);  // guest 0x821121B8
void GalleryLoadPhase(GuestPtr<framework::TaskNode> node);
void GalleryOpenPhase(GuestPtr<framework::TaskNode> node);

// The list phase and the routines the view phase shares.
void GalleryListPhase(GuestPtr<framework::TaskNode> node);
void DrawGalleryTitle(GuestPtr<framework::TaskNode> node);
void DrawListScrollMarkers(GuestPtr<framework::TaskNode> node);
uint32_t DrawItemCaption(GuestPtr<framework::TaskNode> node);
int32_t StepItemWithPad(GuestPtr<framework::TaskNode> node, int32_t item);
int32_t MoveCursorWithPad(GuestPtr<framework::TaskNode> node, int32_t cursor);
GuestAddress ShowSelectedItem(GuestPtr<framework::TaskNode> node);
// Ends the visible rows and spawns them again for the list entries from top.
void RebuildGalleryRows(GuestPtr<framework::TaskNode> node);

}  // namespace game::frontend
