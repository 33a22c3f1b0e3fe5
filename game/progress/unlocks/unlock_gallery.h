// The unlock gallery: one player pages through the unlocked entries, each
// shown as an unlock pop-up whose picture slides in from one side while the
// last one slides out to the other; the back button fades it out and tells
// the hub through its flag word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::progress {

// The gallery task's work area (from the node's +0x50).
struct UnlockGallery {
    be<int32_t> gallerySlot;            // +0x00  the selected entry slot
    be<int32_t> galleryShownSlot;       // +0x04  the slot whose pop-up is shown; -1 at the start
    be<int32_t> galleryBuffer;          // +0x08  0 or 1: the picture area's half the next file is read to
    be<GuestAddress> galleryPopup;      // +0x0C  the shown entry's pop-up task, or 0
    be<float> galleryFade;              // +0x10
    be<uint32_t> galleryClosing;        // +0x14
    be<GuestAddress> galleryDoneFlag;   // +0x18  the hub's word, 1 once closed; may be 0
    be<GuestAddress> galleryInput;      // +0x1C  PadInputRecord; 0: the default record
    be<GuestAddress> galleryTextures;   // +0x20  TextureSetHolder
    be<GuestAddress> galleryArrows[2];  // +0x24  screen sprites of entries 3 and 2
    uint8_t galleryArrowsShown;         // +0x2C  the arrows' flag byte
    uint8_t pad_2D[3];                  // +0x2D
};
static_assert(offsetof(UnlockGallery, galleryPopup) == 0x0C && offsetof(UnlockGallery, galleryFade) == 0x10);
static_assert(offsetof(UnlockGallery, galleryDoneFlag) == 0x18 && offsetof(UnlockGallery, galleryTextures) == 0x20);
static_assert(offsetof(UnlockGallery, galleryArrows) == 0x24 && offsetof(UnlockGallery, galleryArrowsShown) == 0x2C);
static_assert(sizeof(UnlockGallery) == 0x30);

inline constexpr uint32_t kUnlockGalleryHalfBytes = 0x81000;  // each half of arena 14's picture area
inline constexpr int32_t kUnlockGalleryPictureArena = 14;
inline constexpr uint32_t kDisplayFlagGalleryArrows = 0x20;

// ---- game-image data named by its role (host memory) -----------------------
struct UnlockGalleryImageData {
    GuestAddress galleryName = 0;
    GuestAddress arrowNames[2] = {0, 0};
    GuestAddress controlFormat = 0;  // printed with the fade each frame
    float rate = 0.0f;               // R: the fade's share of its distance per frame
    float epsilon = 0.0f;
    float musicFadeFrom = 0.0f, musicFadeTo = 0.0f;
    float emptyX = 0.0f, emptyY = 0.0f;  // the no-entry text
    float hintX = 0.0f, hintY = 0.0f;
    float titleX = 0.0f, titleY = 0.0f;
    float arrowPositions[2][3] = {};  // x, y, z of the arrows of entries 3 and 2
};
inline UnlockGalleryImageData g_unlockGalleryImageData;

GuestPtr<UnlockGallery> UnlockGalleryOf(GuestPtr<framework::TaskNode> node);

// Spawns the gallery task under `parent` for the player's input record
// (`input`, 0: the default record); the word at `doneFlag` (0: none) becomes
// 1 once it has closed. The two reserved words are not read. Also called
// StartUnlockSubScreen.
void StartUnlockGallery(GuestAddress parent, int32_t priority, GuestAddress reserved1, uint32_t reserved2,
                        GuestAddress input, GuestAddress doneFlag, GuestAddress textureData);  // guest 0x821DFC88
void UnlockGalleryStart(GuestPtr<framework::TaskNode> node);
void UnlockGalleryUpdate(GuestPtr<framework::TaskNode> node);
void UnlockGalleryEnd(GuestPtr<framework::TaskNode> node);

}  // namespace game::progress
