// Display elements around a fight: the two players' name banners (debug text
// sliding in and, after a second, out again), timed messages (a line of text
// held between a fade-in and a fade-out period) and picture elements (a
// texture set shown as a screen picture that removes itself when a screen fade
// runs or the mode changes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/records/task_header.h"
#include "game/render/draw/sprite_recorders.h"
#include "guest/kit.h"

namespace game::render {
struct TextureSetHolder;
}

namespace game::progress {

// ---- name banners ----------------------------------------------------------------

inline constexpr int kNameBannerSlots = 2;
inline constexpr uint32_t kNameBannerNameSize = 32;
inline constexpr int32_t kNameBannerOff = -1;
inline constexpr int32_t kNameBannerFinishing = -2;
inline constexpr int32_t kNameBannerLeaveFrame = 60;

// The two banner slots, by player index, in the progress data page.
inline constexpr GuestAddress kNameBannerStateAddress = 0x1BF30400;
struct NameBannerState {
    be<float> x[kNameBannerSlots];                     // +0x00
    be<float> y[kNameBannerSlots];                     // +0x08
    char name[kNameBannerSlots][kNameBannerNameSize];  // +0x10
    be<int32_t> counter[kNameBannerSlots];             // +0x50  frames since the start; -1 off, -2 finishing
};
static_assert(offsetof(NameBannerState, y) == 0x08 && offsetof(NameBannerState, name) == 0x10);
static_assert(offsetof(NameBannerState, counter) == 0x50 && sizeof(NameBannerState) == 0x58);
inline GuestPtr<NameBannerState> NameBanners() { return GuestPtr<NameBannerState>(kNameBannerStateAddress); }

// ---- timed messages --------------------------------------------------------------

enum TimedMessagePhase : int32_t { kMessageFadeIn = 0, kMessageHold = 1, kMessageFadeOut = 2 };

// The timed message task's work area.
struct TimedMessageWork {
    be<int32_t> index;   // +0x00  into MessageTextTable
    be<int32_t> phase;   // +0x04  TimedMessagePhase
    be<int32_t> frames;  // +0x08  updates so far
    be<int32_t> hold;    // +0x0C  frames left in the hold
    be<float> level;     // +0x10  0.0..1.0, times the fades
};
static_assert(offsetof(TimedMessageWork, hold) == 0x0C && sizeof(TimedMessageWork) == 0x14);
inline GuestPtr<TimedMessageWork> TimedMessageOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<TimedMessageWork>(node.Address() + framework::kTaskWorkOffset);
}

// ---- picture elements ------------------------------------------------------------

// The picture element's node: the task runner draws a node spawned with flags 2
// as a sprite list that overlays it, here with one screen entry.
struct PictureElement {
    framework::TaskHeader header;                // +0x000  TaskNode fields up to its work area
    be<uint32_t> word50;                         // +0x50  0
    be<uint32_t> commandWord;                    // +0x54  0
    be<uint16_t> elementKind;                    // +0x58  1 (the list's entry count)
    uint8_t commitOptions;                       // +0x5A  0
    uint8_t byte5B;                              // +0x5B  0
    GuestPtr<render::SpriteEntry> entries;       // +0x5C  the entry below (its position floats)
    be<GuestAddress> descriptor;                 // +0x60  the picture element descriptor of the game data
    GuestPtr<render::TextureSetHolder> picture;  // +0x64  the texture set shown
    uint8_t level;                               // +0x68  0
    uint8_t byte69;                              // +0x69  1
    uint8_t byte6A;                              // +0x6A  1
    uint8_t pad_6B[2];                           // +0x6B
    uint8_t byte6D;                              // +0x6D  1
    uint8_t pad_6E[2];                           // +0x6E
    render::SpriteEntry entry;                   // +0x70
    be<int32_t> modeBound;                       // +0xC0  non-zero: ends when the mode changes
    be<int32_t> boundMode;                       // +0xC4  the mode at the spawn
};
static_assert(offsetof(PictureElement, word50) == framework::kTaskWorkOffset);
static_assert(offsetof(PictureElement, commandWord) == offsetof(render::SpriteList, commandWord));
static_assert(offsetof(PictureElement, elementKind) == offsetof(render::SpriteList, entryCount));
static_assert(offsetof(PictureElement, commitOptions) == offsetof(render::SpriteList, commitOptions));
static_assert(offsetof(PictureElement, entries) == offsetof(render::SpriteList, entries));
static_assert(offsetof(PictureElement, descriptor) == offsetof(render::SpriteList, uvTable));
static_assert(offsetof(PictureElement, picture) == offsetof(render::SpriteList, texture));
static_assert(offsetof(PictureElement, level) == offsetof(render::SpriteList, level));
static_assert(offsetof(PictureElement, byte6D) == offsetof(render::SpriteList, byte6D));
static_assert(offsetof(PictureElement, entry) == sizeof(render::SpriteList));
static_assert(offsetof(PictureElement, modeBound) == 0xC0 && offsetof(PictureElement, boundMode) == 0xC4);
static_assert(sizeof(PictureElement) == 0xC8 && sizeof(PictureElement) <= sizeof(framework::TaskNode));

// ---- game-image data named by its role (host memory) -----------------------
struct BannerImageData {
    // Banners: the start positions, the line the banner slides up to, the
    // steps per frame, the bounds past which it has left, the print format
    // (x, y, colour, name).
    float bannerStartX0 = 0.0f;
    float bannerStartX1 = 0.0f;
    float bannerStartY = 0.0f;
    float bannerStopY = 0.0f;
    float bannerSlideStep = 0.0f;
    float bannerLeaveStep = 0.0f;
    float bannerLeftBound = 0.0f;
    float bannerRightBound = 0.0f;
    GuestAddress bannerFormat = 0;
    // Timed messages: the fade step, the style format printed each frame (one
    // number), the text's position, the table text's style format and line
    // height, and the MessageTextTable (32-bit text ids by message index).
    float messageFadeStep = 0.0f;
    GuestAddress messageStyleFormat = 0;
    float messageX = 0.0f;
    float messageY = 0.0f;
    GuestAddress tableTextStyleFormat = 0;
    float messageLineHeight = 0.0f;
    GuestAddress messageTextTable = 0;
    // Picture elements: the descriptor, the position and the grey level's scale.
    GuestAddress pictureDescriptor = 0;
    float pictureX = 0.0f;
    float pictureY = 0.0f;
    float pictureZ = 0.0f;
    float pictureGreyScale = 0.0f;
};
inline BannerImageData g_bannerImageData;

// ---- routines ----------------------------------------------------------------------

// Starts the banner of the player whose signed byte index `indexByte` points
// to, showing `name` (at most 31 characters of it).
void ShowPlayerNameBanner(GuestAddress indexByte, GuestAddress name);
// Turns that player's banner off at once.
void HidePlayerNameBanner(GuestAddress indexByte);
// One frame of that player's banner: slide, print, count.
void PlayerNameBannerStep(GuestAddress indexByte);

// Starts a timed message under the running task whose index is the record's
// character id, held `hold` frames between its fades.
void SpawnTimedMessage(GuestAddress record, int32_t hold);
void TimedMessageUpdate(GuestPtr<framework::TaskNode> node);
// Draws MessageTextTable[index] in the current language at (x, y).
void DrawTableText(int32_t index, float x, float y);

// Shows `picture` as a screen picture at grey `level`; with `modeBound`
// non-zero it ends when the mode changes. The node, or 0 when the pool is
// exhausted. Also called ShowPictureTask.
GuestPtr<PictureElement> SpawnPictureElement(GuestPtr<render::TextureSetHolder> picture, float level,
                                             int32_t modeBound);  // guest 0x821E0AA0
void PictureElementGuardUpdate(GuestPtr<PictureElement> node);
// Fills a picture element's sprite list: its one entry at (x, y, z) showing
// `picture` through `descriptor` in the packed colour `colour`. The guard's
// words are left to the caller.
void FillPictureElement(GuestPtr<PictureElement> element, GuestAddress descriptor,
                        GuestPtr<render::TextureSetHolder> picture, float x, float y, float z, uint32_t colour);

}  // namespace game::progress
