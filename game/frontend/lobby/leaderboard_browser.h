// The leaderboard browser: one player pages through three boards and three
// filters, one leaderboard screen at a time, sliding between boards, with
// the gamer card of the cursor row, and the online notices shown one at a
// time (some of them end it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "guest/kit.h"
#include "game/frontend/lobby/online_screens.h"

namespace game::frontend {

// Browser states (+180).
inline constexpr uint32_t kBrowsing = 0, kSliding = 1, kWaitingForBoard = 2, kLeaving = 3;

struct LeaderboardBrowser {
    framework::TaskHeader header;  // +0x000  the task node's own words
    be<uint32_t> listener;         // +80
    be<uint32_t> leftWord;         // +84   set to 1 when the browser leaves, or 0
    be<int32_t> pad;               // +88
    be<uint32_t> textureData;      // +92
    be<uint32_t> textures;         // +96   the TextureSetHolder, owned
    be<uint32_t> cursorSprite;     // +100  picture 85
    be<uint32_t> board;            // +104  the current LeaderboardScreen
    be<uint32_t> incoming;         // +108  the board sliding in, else 0
    be<float> home[4];             // +112
    be<float> currentAnchor[4];    // +128
    be<float> incomingAnchor[4];   // +144
    be<float> slide[4];            // +160
    be<uint32_t> afterWait;        // +176
    be<uint32_t> state;            // +180
    be<int32_t> selectedBoard;     // +184
    be<int32_t> filter;            // +188
    be<int32_t> titleBoard;        // +192
    be<float> slideTime;           // +196
    be<uint32_t> blink;            // +200
    uint8_t leaveWithTwo;          // +204
    uint8_t leaveAfterDialog;      // +205
    uint8_t openedByHub;           // +206
    uint8_t pad_CF;                // +207
    be<uint32_t> dialog;           // +208
    be<uint32_t> arrows[4];        // +212  up, down, and the two side arrows
    be<uint32_t> noticeState;      // +228
    be<uint32_t> textureBytes;     // +232  the texture data's byte count
    uint8_t pad_EC[0x1A0 - 0xEC];  // +236
};
static_assert(offsetof(LeaderboardBrowser, header) == 0);
static_assert(offsetof(LeaderboardBrowser, leftWord) == 84 && offsetof(LeaderboardBrowser, textures) == 96);
static_assert(offsetof(LeaderboardBrowser, board) == 104 && offsetof(LeaderboardBrowser, home) == 112);
static_assert(offsetof(LeaderboardBrowser, currentAnchor) == 128 && offsetof(LeaderboardBrowser, slide) == 160);
static_assert(offsetof(LeaderboardBrowser, afterWait) == 176 && offsetof(LeaderboardBrowser, filter) == 188);
static_assert(offsetof(LeaderboardBrowser, slideTime) == 196 && offsetof(LeaderboardBrowser, leaveWithTwo) == 204);
static_assert(offsetof(LeaderboardBrowser, openedByHub) == 206 && offsetof(LeaderboardBrowser, dialog) == 208);
static_assert(offsetof(LeaderboardBrowser, arrows) == 212 && offsetof(LeaderboardBrowser, noticeState) == 228);
static_assert(sizeof(LeaderboardBrowser) == sizeof(framework::TaskNode));

// Where the browser's pictures go (image data whose place is not known: zero until the image loader sets it).
struct BrowserImageData {
    float picture19[4] = {}, picture19Size[2] = {};
    float picture81[4] = {}, picture81Size[2] = {};
    float arrows[4][3] = {};
    float stripeX = 0.0f, stripeSize[2] = {};
    float cursorSize[2] = {};
};
inline BrowserImageData g_browserImageData;

void UpdateLeaderboardBrowser(GuestAddress browser);        // guest 0x821945B8
void OnBrowserEvent(GuestAddress listener, uint32_t code);  // guest 0x82194ED0
void StartLeaderboardBrowser(GuestAddress browser);         // guest 0x82194F20
void EndLeaderboardBrowser(GuestAddress browser);           // guest 0x821953C8

// Makes `node` the leaderboard browser of pad `user`; the word at `result`
// (0: none) becomes 1 when it leaves; `flag` set when the system hub opens
// it. Departure: takes one argument more than the console's: the byte count of the
// texture data. Also called StartOnlineScreenTask.
void InitLeaderboardBrowser(GuestAddress node, GuestAddress result, int32_t user, GuestAddress residentData,
                            int32_t flag, uint32_t textureBytes);  // guest 0x82194580

}  // namespace game::frontend
