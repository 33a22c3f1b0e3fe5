// The text pop-up: one line of text through the debug text that pops in with
// a shrinking zoom and a fade, stays and slowly grows, and closes with a fade
// once its owner's watched int turns positive. The match messages and the
// timed notice show their lines through it.
//
// The globals of the match's text elements (the intro caption slot and the
// descriptors of the elements' tasks) live here too, in the text data page
// after the wipe's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::text {

// ---- guest records ----------------------------------------------------------

inline constexpr uint32_t kPopupTextSize = 128;

// The pop-up's work area.
struct TextPopup {
    char text[kPopupTextSize];  // +0x00  NUL-terminated
    be<GuestAddress> watched;   // +0x80  the owner's int: 0 or negative stay, positive close
    be<int32_t> style;          // +0x84  handed to the opening control print
    be<float> x, y;             // +0x88
    be<float> growX, growY;     // +0x90  movement per unit of growth
    be<float> popHeight;        // +0x98  extra zoom of the first scale at the start
    be<float> appear;           // +0x9C  0 -> 1
    be<float> settle;           // +0xA0  0 -> 1 once appear is 1
    be<float> drift;            // +0xA4  0 -> the drift limit while staying
    be<float> close;            // +0xA8  0 -> 1 once the int is positive
    be<float> driftSpeed;       // +0xAC  added to drift every frame
};
static_assert(offsetof(TextPopup, watched) == 0x80 && offsetof(TextPopup, x) == 0x88);
static_assert(offsetof(TextPopup, popHeight) == 0x98 && offsetof(TextPopup, close) == 0xA8);
static_assert(sizeof(TextPopup) == 0xB0 && sizeof(TextPopup) <= framework::kTaskWorkSize);

// The match message's work area.
struct MatchMessage {
    be<int32_t> watched;  // +0x00  the pop-up's watched int
    be<int32_t> code;     // +0x04  -1, -2 or a match number 0..99
};
static_assert(sizeof(MatchMessage) == 8);

// The timed notice's work area.
struct TimedNotice {
    be<int32_t> watched;  // +0x00  set to 1 to close the pop-up
    be<int32_t> shown;    // +0x04  1 once the pop-up was spawned
    be<float> timer;      // +0x08  seconds since the start
};
static_assert(sizeof(TimedNotice) == 12);

// The text elements' globals, in the text data page after HudElementGlobals
// (no place in the image is known for them). Each descriptor is written by
// the routine that installs it.
struct MatchTextGlobals {
    GuestPtr<framework::TaskNode> introCaptionSlot;  // +0x00  IntroCaptionSlot: the caption group, 0 when none
    uint8_t pad_04[12];                              // +0x04
    framework::TaskDescriptor textPopup;             // +0x10
    framework::TaskDescriptor matchMessage;          // +0x20
    framework::TaskDescriptor wordCaption;           // +0x30
    framework::TaskDescriptor nameCaption;           // +0x40
    framework::TaskDescriptor wordReveal;            // +0x50
    framework::TaskDescriptor noticePanel;           // +0x60
    framework::TaskDescriptor fightLayer;            // +0x70
    framework::TaskDescriptor layerFade;             // +0x80
};
static_assert(offsetof(MatchTextGlobals, textPopup) == 0x10 && offsetof(MatchTextGlobals, layerFade) == 0x80);
static_assert(sizeof(MatchTextGlobals) == 0x90);

inline constexpr GuestAddress kMatchTextGlobalsAddress = 0x1BF71100;  // the text data page + 0x1100
inline GuestPtr<MatchTextGlobals> MatchText() { return GuestPtr<MatchTextGlobals>(kMatchTextGlobalsAddress); }

// Writes the descriptor at `offset` of MatchTextGlobals and points the node at it.
void InstallMatchTextDescriptor(GuestPtr<framework::TaskNode> node, size_t offset, GuestAddress start,
                                GuestAddress update, GuestAddress end, GuestAddress draw);

// ---- game-image data named by its role (host memory) -----------------------
// Filled by the image loader or by tests. Formats and texts are guest
// addresses (0: none, prints nothing); the defaults suit a 1280 x 720 screen.
struct TextPopupImageData {
    GuestAddress setUpFormat = 0;    // the text as its one argument
    GuestAddress openingFormat = 0;  // the style number
    GuestAddress lookFormat = 0;     // alpha, scale x, scale y (doubles)
    GuestAddress stayingFormat = 0;  // alpha, scale x, scale y (doubles)
    float appearRate = 4.0f;         // R1, per second
    float settleRate = 3.0f;         // R2, per second
    float driftLimit = 0.2f;         // D
    float growth = 0.3f;             // K
    float angleScale = 0.5f;         // A
    float angleOffset = 0.25f;       // B
};
inline TextPopupImageData g_textPopupImageData;

struct MatchMessageImageData {
    GuestAddress formats[4] = {};  // code -1, code -2, a number in game mode 7, a number elsewhere
    float x = 640.0f, y = 300.0f;  // the message's position
    float growY = 0.0f;
    float driftSpeed = 0.002f;
    GuestAddress noticeText = 0;  // the timed notice's fixed text
    float noticeX = 640.0f, noticeY = 560.0f;
    float noticeGrowY = 0.0f;
    float noticeDriftSpeed = 0.002f;
    float noticeShowDelay = 1.0f;   // seconds before the notice shows
    float noticeCloseDelay = 4.0f;  // seconds before it closes
};
inline MatchMessageImageData g_matchMessageImageData;

// ---- the pop-up ---------------------------------------------------------------

inline constexpr int32_t kPopupStyleMessage = 8;

// Fills a spawned node as a pop-up of `text` (cut to 127 characters) at
// (x, y), watching the owner's int at `watched`.
void SetUpTextPopup(GuestPtr<framework::TaskNode> node, int32_t style, GuestAddress text, GuestAddress watched, float x,
                    float y, float growX, float growY, float driftSpeed, float popHeight);
void UpdateTextPopup(GuestPtr<framework::TaskNode> node);  // update
void DrawTextPopup(GuestPtr<framework::TaskNode> node);    // draw

inline GuestPtr<TextPopup> TextPopupOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<TextPopup>(node.Address() + framework::kTaskWorkOffset);
}

// Spawns a pop-up child of `parent` and sets it up; nothing when the pool is
// exhausted.
void SpawnTextPopup(GuestPtr<framework::TaskNode> parent, int32_t priority, int32_t style, GuestAddress text,
                    GuestAddress watched, float x, float y, float growX, float growY, float driftSpeed,
                    float popHeight);

// ---- match messages and the timed notice ------------------------------------------

// Announces the round: the message task with -1 (the game-state flag word
// set), -2 (the final match) or the match number, and its sounds. Also called
// StartRoundHud.
void ShowMatchMessage();                                      // guest 0x821165A8
void StartResultMessage(GuestPtr<framework::TaskNode> node);  // start
// The notice line shown after a first delay and closed after a second; it
// raises the notice frame flag every frame.
void UpdateTimedNotice(GuestPtr<framework::TaskNode> node);  // update

inline GuestPtr<MatchMessage> MatchMessageOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<MatchMessage>(node.Address() + framework::kTaskWorkOffset);
}
inline GuestPtr<TimedNotice> TimedNoticeOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<TimedNotice>(node.Address() + framework::kTaskWorkOffset);
}

}  // namespace game::text
