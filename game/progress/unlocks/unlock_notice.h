// Unlock announcements and their pop-ups. An announcement slides a banner in
// with the unlock's sentence and a pop-up showing the thing (its picture, or
// the character model wearing an item), plays a jingle, advances the slot's
// status and leaves on the confirm button (style 0) or by itself (style 1).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/platform/files/file_read.h"
#include "game/progress/match_banners.h"
#include "game/records/read_completion.h"
#include "guest/kit.h"

namespace game::progress {

// 1 from an announcement's start until its end routine ran.
inline constexpr GuestAddress kAnnouncementRunningAddress = 0x825A1548;

// The unlock screens' words whose image address is not known, in the
// progress data page.
inline constexpr GuestAddress kUnlockNoticeGlobalsAddress = 0x1BF30800;
inline constexpr uint32_t kUnlockListenerSlots = 10;
struct UnlockNoticeGlobals {
    be<float> popupAnchor[2];                              // +0x00  where the banner's picture belongs
    be<GuestAddress> sceneTextures;                        // +0x08  the unlock scene's TextureSetHolder, or 0
    be<GuestAddress> unlockSceneListener;                  // +0x0C  the scene's UnlockSceneListener, or 0
    framework::TaskDescriptor announcementDescriptor;      // +0x10  (the generic routine words are the node's)
    framework::TaskDescriptor popupDescriptor;             // +0x20
    framework::TaskDescriptor pictureDescriptor;           // +0x30
    be<GuestAddress> listenerClass[kUnlockListenerSlots];  // +0x40  UnlockSceneListener's class table
    uint8_t onlineEventFlag;                               // +0x68  the game state's online event byte
    uint8_t onlineEventPad;                                // +0x69  and its pad byte
    uint8_t pad_6A[2];                                     // +0x6A
};
static_assert(offsetof(UnlockNoticeGlobals, announcementDescriptor) == 0x10);
static_assert(offsetof(UnlockNoticeGlobals, listenerClass) == 0x40);
static_assert(offsetof(UnlockNoticeGlobals, onlineEventFlag) == 0x68 && sizeof(UnlockNoticeGlobals) == 0x6C);
inline GuestPtr<UnlockNoticeGlobals> UnlockNotices() {
    return GuestPtr<UnlockNoticeGlobals>(kUnlockNoticeGlobalsAddress);
}
inline constexpr GuestAddress kUnlockListenerClassAddress =
    kUnlockNoticeGlobalsAddress + static_cast<GuestAddress>(offsetof(UnlockNoticeGlobals, listenerClass));

// The announcement task's work area; its frame counter k is the node's +0x44.
struct UnlockAnnouncement {
    be<int32_t> announcementSlot;   // +0x00
    be<int32_t> style;              // +0x04  0 standard, 1 short
    be<float> bannerX;              // +0x08
    be<float> bannerY;              // +0x0C
    be<float> closeRequest;         // +0x10  0.0 until a close is asked for
    be<GuestAddress> messagePopup;  // +0x14  the pop-up task, or 0
};
static_assert(offsetof(UnlockAnnouncement, closeRequest) == 0x10 && sizeof(UnlockAnnouncement) == 0x18);
inline GuestPtr<UnlockAnnouncement> AnnouncementOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<UnlockAnnouncement>(node.Address() + framework::kTaskWorkOffset);
}

// A pop-up task's work area.
enum PopupMode : int32_t {
    kPopupAtRest = 0,
    kPopupFollowsBanner = 1,
    kPopupInGallery = 2,
    kPopupSlideInLeft = 3,
    kPopupSlideInRight = 4,
    kPopupSlideOutLeft = 5,
    kPopupSlideOutRight = 6,
};
struct UnlockPopup {
    be<int32_t> popupState;             // +0x00  0 start, 1 while the picture loads, then counts up
    be<int32_t> popupSlot;              // +0x04  0 for a character slot
    be<GuestAddress> popupDestination;  // +0x08  where the picture file is read to
    be<int32_t> popupMode;              // +0x0C  PopupMode
    platform::ReadCompletion load;      // +0x10  the picture file's read
    be<GuestAddress> modelTask;         // +0x20  the item pop-up's buffer-slot model task
    be<float> scale;                    // +0x24  the item model's display scale
    be<int32_t> frameState;             // +0x28  the item pop-up's own steps
    be<uint32_t> pictureSize;           // +0x2C  the picture file's member size (0: nothing to read)
};
static_assert(offsetof(UnlockPopup, load) == 0x10 && offsetof(UnlockPopup, modelTask) == 0x20);
static_assert(sizeof(UnlockPopup) == 0x30);
inline GuestPtr<UnlockPopup> PopupOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<UnlockPopup>(node.Address() + framework::kTaskWorkOffset);
}
// The pop-up's picture task is a picture element (its sprite list on the
// node; position in its entry's base, texture set in `picture`).

// ---- game-image data named by its role (host memory) -----------------------
struct UnlockNoticeImageData {
    GuestAddress announcementName = 0;  // task names
    GuestAddress messagePopupName = 0;
    GuestAddress itemPopupName = 0;
    GuestAddress pictureName = 0;
    // The banner.
    float startX = 0.0f, startY = 0.0f;                   // bannerX and the resting bannerY
    float slideInAmplitude = 0.0f, slideInStep = 0.0f;    // A1, S1
    float slideOutAmplitude = 0.0f, slideOutStep = 0.0f;  // A2, S2
    float promptX = 0.0f, promptY = 0.0f;
    GuestAddress promptFormat = 0;  // position escapes done by the print; takes the colour and the text
    float rectX = 0.0f, rectY = 0.0f, rectZ = 0.0f, rectWidth = 0.0f, rectHeight = 0.0f;
    float headerX = 0.0f, headerY = 0.0f;
    GuestAddress headerFormat = 0;  // takes the colour and the header text
    GuestAddress headerText = 0;
    float anchorX = 0.0f, anchorY = 0.0f;
    float messageX = 0.0f, messageY = 0.0f;
    GuestAddress messageFormat = 0;  // takes the colour and the message
    // The pop-up's picture.
    GuestAddress spriteDescriptor = 0;
    float pictureZ = 0.0f;
    uint32_t pictureColour = 0;
    float restX = 0.0f, restY = 0.0f;                      // mode 0
    float galleryX = 0.0f, galleryY = 0.0f;                // the gallery's centre (modes 2..6)
    float slideInOffset = 0.0f;                            // modes 3 and 4 start this far to the left or right
    float approachFraction = 0.0f, arriveDistance = 0.0f;  // modes 3 and 4
    float pictureOutStep = 0.0f, pictureOutLimit = 0.0f;   // modes 5 and 6
    float captionX = 0.0f, captionY = 0.0f;                // below the picture
    GuestAddress captionFormat = 0;                        // takes the colour and the caption
    // The item pop-up.
    float itemScale = 0.0f, itemScaleFactor = 0.0f, itemBannerLimit = 0.0f;
};
inline UnlockNoticeImageData g_unlockNoticeImageData;

inline constexpr uint32_t kDisplayFlagPrompt = 0x10;
inline constexpr uint32_t kAnnouncementPromptText = 0x07000092;
inline constexpr int32_t kPopupPictureFileBase = 296;
inline constexpr int32_t kPopupArchive = 3;
inline constexpr int32_t kPopupArena = 14;

// ---- the announcement ------------------------------------------------------------

// Spawns an announcement of `slot` under the current task; nothing when the
// pool is full. Also called StartUnlockNoticeTask.
void StartUnlockAnnouncement(int32_t slot, int32_t style);  // guest 0x821DF570
// Also called GetUnlockNoticeBusy.
int32_t IsUnlockAnnouncementRunning();  // guest 0x821DDBB8
void UnlockAnnouncementStart(GuestPtr<framework::TaskNode> node);
void UnlockAnnouncementUpdate(GuestPtr<framework::TaskNode> node);
void UnlockAnnouncementEnd(GuestPtr<framework::TaskNode> node);
// Draws the current announcement task's banner at (x, y).
void DrawUnlockAnnouncement(int32_t slot, float x, float y);

// ---- the pop-ups -------------------------------------------------------------------

// Starts a pop-up of `slot` under the current task in `mode`, its picture read
// to `destination` (0: the base of arena 14); the task, or 0.
GuestAddress ShowUnlockMessage(int32_t slot, int32_t mode, GuestAddress destination);
void MessagePopupUpdate(GuestPtr<framework::TaskNode> node);
void ItemPopupUpdate(GuestPtr<framework::TaskNode> node);
void PicturePopupUpdate(GuestPtr<framework::TaskNode> node);
void PicturePopupEnd(GuestPtr<framework::TaskNode> node);

}  // namespace game::progress
