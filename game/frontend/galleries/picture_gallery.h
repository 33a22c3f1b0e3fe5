// The picture gallery: a grid of thumbnails of one of three picture groups,
// a cursor frame on the selected thumbnail, and a full-screen viewer paging
// through the group's pictures. Its task runs four phases (load, transition,
// grid, view) joined by a timed fade protocol, and keeps full-size pictures
// in a ring of three slots loaded ahead of time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::frontend {

// One cell of a group (game data).
struct PictureEntry {
    be<int32_t> thumbnail;    // +0x00  texture of the group's thumbnail set; -1: empty cell
    be<int32_t> pictureFile;  // +0x04  archive-3 file of the full-size picture; -1: none
};
static_assert(sizeof(PictureEntry) == 8);

inline constexpr uint32_t kPictureGroups = 3;
inline constexpr uint32_t kPictureGroupCells = 45;
struct PictureTable {
    PictureEntry groups[kPictureGroups][kPictureGroupCells];
};
static_assert(sizeof(PictureTable) == 3 * 360);

inline constexpr int32_t kPictureGalleryArchive = 3;
inline constexpr int32_t kPictureGalleryBackgroundFile = 18;
inline constexpr int32_t kPictureGalleryThumbnailFile = 394;  // + group
inline constexpr int32_t kPictureGalleryLargestThumbnailFile = 395;
inline constexpr uint32_t kPictureSlotBytes = 0x40000;
inline constexpr uint32_t kPictureGalleryFadeFrames = 30;
inline constexpr GuestAddress kPictureGalleryExitFlagAddress = 0x82565D48;  // PictureGalleryExitFlag

enum PictureGalleryPhase : uint8_t {
    kPictureGalleryLoad = 0,
    kPictureGalleryTransition = 1,
    kPictureGalleryGrid = 2,
    kPictureGalleryView = 3,
};

// The gallery task's work area (from the node's +0x50). The transition timer
// is the node's spare word +0x44, counted by the gallery itself.
struct PictureGallery {
    be<GuestAddress> base;            // +0x00  background set
    be<GuestAddress> thumbnails;      // +0x04  the group's thumbnail set
    be<GuestAddress> slotBuffer[3];   // +0x08
    be<GuestAddress> background;      // +0x14  PictureSprite
    be<GuestAddress> picture;         // +0x18  full-screen PictureSprite; 0 in the grid
    be<GuestAddress> incoming;        // +0x1C  fading in over picture; 0 when no change runs
    be<GuestAddress> cursor;          // +0x20  PulseRect task
    be<GuestAddress> thumbnailNodes;  // +0x24  45 node words
    uint8_t group;                    // +0x28
    uint8_t phase;                    // +0x29
    uint8_t nextPhase;                // +0x2A
    int8_t current;                   // +0x2B
    int8_t cells;                     // +0x2C
    int8_t rows;                      // +0x2D
    int8_t columns;                   // +0x2E
    int8_t slot;                      // +0x2F
    be<float> gridOriginX;            // +0x30
    be<float> gridOriginY;            // +0x34
    framework::Float4 viewScale;      // +0x38
    framework::Float4 viewPosition;   // +0x48
    be<uint32_t> slotLoaded[3];       // +0x58
    uint8_t oversizeLogged;           // +0x64  a picture too large for its slot was logged
    uint8_t pad_65[3];                // +0x65
    be<uint64_t> slotLoad[3];         // +0x68
    be<uint16_t> pending;             // +0x80  0 none, 1 enter the transition, 2 release the target
    be<uint16_t> viewFlags;           // +0x82
};
static_assert(offsetof(PictureGallery, background) == 0x14 && offsetof(PictureGallery, thumbnailNodes) == 0x24);
static_assert(offsetof(PictureGallery, group) == 0x28 && offsetof(PictureGallery, slot) == 0x2F);
static_assert(offsetof(PictureGallery, viewScale) == 0x38 && offsetof(PictureGallery, viewPosition) == 0x48);
static_assert(offsetof(PictureGallery, slotLoaded) == 0x58 && offsetof(PictureGallery, slotLoad) == 0x68);
static_assert(offsetof(PictureGallery, pending) == 0x80 && offsetof(PictureGallery, viewFlags) == 0x82);
static_assert(sizeof(PictureGallery) == 0x88);
static_assert(framework::kTaskWorkOffset + sizeof(PictureGallery) <= sizeof(framework::TaskNode));

// Viewer flags.
inline constexpr uint16_t kViewPreviousRequested = 1;
inline constexpr uint16_t kViewNextRequested = 2;
inline constexpr uint16_t kViewHelpHidden = 4;
inline constexpr uint16_t kViewChangeWaiting = 8;

// ---- game-image data named by its role (host memory) -----------------------
struct PictureGalleryImageData {
    GuestAddress pictureTable = 0;  // PictureTable
    float screenCentreX = 0.0f, screenCentreY = 0.0f;
    float pictureDepth = 0.0f, startScale = 0.0f;                           // startScale is also the title band's alpha
    float backgroundDepth = 0.0f, screenWidth = 0.0f, screenHeight = 0.0f;  // height: full-screen picture size too
    float fadeColour = 0.0f;                                                // the three fade colour values
    float speedStart = 0.0f, speedEnd = 0.0f;            // the pad repeat delay set at start and at end
    float highlightLarge = 0.0f, highlightSmall = 0.0f;  // cursor frame size: up to 4 rows, taller
    float cursorFirst = 0.0f, cursorSecond = 0.0f, cursorFrames = 0.0f;
    float cursorColour[2] = {0.0f, 0.0f};
    // The grid.
    float thumbLarge = 0.0f, thumbSmall = 0.0f;  // thumbnail sizes (up to 4 rows, taller)
    float pitchLarge = 0.0f, pitchSmall = 0.0f;  // cursor pitches
    float highlightScale = 0.0f;                 // K
    float gap = 0.0f, gridCentreX = 0.0f, gridCentreY = 0.0f;
    // The title band and title.
    float bandX1 = 0.0f, bandX2 = 0.0f, bandY1 = 0.0f, bandY2 = 0.0f, bandDepth = 0.0f;
    double titleX = 0.0, titleY = 0.0;
    GuestAddress titleFormat = 0;
    // The viewer.
    float fadeInStep = 0.0f;  // alpha added to an incoming picture each frame
    float helpBarY = 0.0f, helpBarDepth = 0.0f, helpBarHeight = 0.0f;
    double helpRight = 0.0, helpY = 0.0, helpThird = 0.0;  // the help line ends at helpRight
    GuestAddress helpMeasureFormat = 0, helpPrintFormat = 0;
};
inline PictureGalleryImageData g_pictureGalleryImageData;

GuestPtr<PictureGallery> PictureGalleryOf(GuestPtr<framework::TaskNode> node);

void StartPictureGallery(GuestPtr<framework::TaskNode> node, uint32_t group);  // guest 0x8210E1F8
void StartPictureGalleryGroup0(GuestPtr<framework::TaskNode> node);            // guest 0x8210EDF8
void StartPictureGalleryGroup1(GuestPtr<framework::TaskNode> node);            // guest 0x8210EE08
void StartPictureGalleryGroup2(GuestPtr<framework::TaskNode> node);            // guest 0x8210EE18
void EndPictureGallery(GuestPtr<framework::TaskNode> node);                    // guest 0x8210EE28
uint8_t IsPictureGalleryExitRequested();                                       // guest 0x8210EE68
void UpdatePictureGallery(GuestPtr<framework::TaskNode> node);                 // guest 0x8210FB10
void PictureGalleryLoadPhase(GuestPtr<framework::TaskNode> node);
void PictureGalleryTransitionPhase(GuestPtr<framework::TaskNode> node);
void RequestPictureLoads(GuestPtr<framework::TaskNode> node, uint32_t mask);
int32_t NextViewablePicture(GuestPtr<framework::TaskNode> node, int32_t index);
int32_t PreviousViewablePicture(GuestPtr<framework::TaskNode> node, int32_t index);

// The thumbnail grid.
void BuildThumbnailGrid(GuestPtr<framework::TaskNode> node, GuestAddress thumbnails, int32_t rows, int32_t columns);
void PictureGalleryGridPhase(GuestPtr<framework::TaskNode> node);
int32_t MoveGridCursorWithPad(GuestPtr<framework::TaskNode> node, int32_t index, int32_t cells, uint32_t group);
void DrawPictureGalleryTitle(uint32_t group);
void ShowThumbnailGrid(GuestPtr<framework::TaskNode> node, int32_t cells);
void HideThumbnailGrid(GuestPtr<framework::TaskNode> node, int32_t cells);

// The viewer.
void PictureGalleryViewPhase(GuestPtr<framework::TaskNode> node);
void DrawViewerHelpLine();

}  // namespace game::frontend
