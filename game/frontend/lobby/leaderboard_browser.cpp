// The leaderboard browser.
// Departure: one board change a frame (the console ran the next-board and previous-board tests both, and
// a frame with both keys spawned two incoming boards); a board, dialog,
// arrow or sprite the pool could not give is skipped (a missing dialog
// counts as closed); the texture set is bounded by the data's byte count.
// The notice choice gives 8, 13 and 14 the first place, then 9, then the
// other codes, then 1.
#include "game/framework/math/math_angle.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/leaderboard_browser.h"

#include <algorithm>
#include <cstring>

#include "game/records/pad_time.h"
#include "game/render/materials/texture_sets.h"
#include "game/progress/presence.h"
#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/lobby/icon_widgets.h"
#include "game/frontend/lobby/leaderboard_screen.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/storage_job.h"
#include "game/sound/sound_requests.h"

namespace game::frontend {

namespace {

constexpr GuestAddress kPadRecords = input::kPadTimeStateAddress + offsetof(input::PadTimeState, input) +
                                     4;  // the first input word of pad 0, 136 bytes a pad
constexpr uint32_t kPadRecordBytes = 136;
constexpr GuestAddress kDialogPadWord =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, input) + 1092;  // record 8's first word
constexpr GuestAddress kInvitationAccepted =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, invitationPending);
constexpr GuestAddress kFrameStep = input::kPadTimeStateAddress + offsetof(input::PadTimeState, frameStepFactor);
constexpr GuestAddress kBoardSpawnName = image::kBoardSpawnName, kDialogSpawnName = image::kAt8200CE08;
constexpr GuestAddress kHomeX = image::kAt82009E8C, kHomeY = image::kHomeY, kCursorX = image::kAt82003D10;
constexpr GuestAddress kNextSlide = image::kNextSlide, kPreviousSlide = image::kAt82003EA4;
constexpr GuestAddress kSlideEnd = image::kAt820072AC, kSlideRate = image::kAt82008A60,
                       kSlideAngle = image::kAt820007DC;
constexpr uint32_t kHubLostText = 0x100000BE;
constexpr uint32_t kTitleText = 0x0F000033, kPromptA = 0x0F000043, kPromptB = 0x06000002, kPromptC = 0x06000001,
                   kPromptD = 0x100000B1;
constexpr uint32_t kCursorSprite = 85, kStripeSprite = 84;
constexpr uint32_t kSpriteDrawOffset = 112;

GuestPtr<LeaderboardBrowser> Browser(GuestAddress b) { return GuestPtr<LeaderboardBrowser>(b); }
void Sound(int32_t sound) { CallRegistered<&sound::PlaySoundEffect>(sound, 0.0f); }

GuestAddress PadWordAddress(GuestPtr<LeaderboardBrowser> b, uint32_t word) {
    return kPadRecords + kPadRecordBytes * (static_cast<uint32_t>(int32_t(b->pad)) & 3) + 4 * word;
}

// A leaderboard screen for (board, filter) under the running task, anchored at `anchor`; 0 without a node.
GuestAddress NewBoard(int32_t board, int32_t filter, GuestAddress anchor, int32_t r5) {
    GuestPtr<framework::TaskNode> node =
        framework::SpawnTask(framework::Scheduler()->current, 0, 0, kBoardSpawnName, 0, 0, 0);
    if (!node) return 0;
    return CallRegistered<&CreateLeaderboardScreen>(node.Address(), anchor, r5, board, filter);
}

void Adopt(GuestPtr<LeaderboardBrowser> b, GuestAddress board) {
    if (board == 0) return;
    GuestPtr<LeaderboardScreen> s(board);
    s->titleBlock = 1;
    s->pad = b->pad;
}

void EndBoard(GuestAddress board) {
    if (board != 0) GuestPtr<framework::TaskNode>(board)->state = framework::kTaskStateFinish;
}

void HideArrows(GuestPtr<LeaderboardBrowser> b) {
    for (uint32_t i = 0; i < 4; ++i)
        if (const GuestAddress a = b->arrows[i]) CallRegistered<&SetIconPairVisible>(a, 0u);
}

void BlinkArrow(GuestAddress arrow, bool shown, bool second) {
    if (arrow == 0) return;
    if (!shown) CallRegistered<&SetIconPairVisible>(arrow, 0u);
    else if (second) CallRegistered<&ShowSecondPicture>(GuestPtr<SpriteGroup>(arrow));
    else CallRegistered<&ShowFirstPicture>(GuestPtr<SpriteGroup>(arrow));
}

void DrawHeader(GuestPtr<LeaderboardBrowser> b) {
    CallRegistered<&DrawScreenHeaderAndPrompts>(kTitleText + (b->titleBoard == 2 ? 1u : 0u), int32_t{4}, kPromptA,
                                                kPromptB, kPromptC, kPromptD);
}

void SetCursorVisible(GuestPtr<LeaderboardBrowser> b, uint8_t visible) {
    if (const GuestAddress c = b->cursorSprite)
        Store8(c + kSpriteDrawOffset + offsetof(SpriteDrawRecord, visible), visible);
}

// 8, 13 and 14 first, then 9, then any other code, then 1, then none.
int32_t NoticeRank(int32_t code) {
    if (code == 8 || code == 13 || code == 14) return 4;
    if (code == 9) return 3;
    if (code == 1) return 1;
    return code == 0 ? 0 : 2;
}

void SpawnElement(GuestAddress textures, uint32_t sprite, float x, float y, float depth, float w, float h,
                  GuestAddress* out = nullptr) {
    const GuestAddress e = SpawnSpriteElementAt(textures, sprite, x, y, depth, w, h);
    if (out) *out = e;
}

void Browse(GuestAddress browser) {
    GuestPtr<LeaderboardBrowser> b = Browser(browser);
    const GuestAddress board = b->board;
    const bool busy = board != 0 && CallRegistered<&IsLeaderboardLoading>(board) != 0;
    if (!busy && board != 0) {
        b->blink = b->blink + 1;
        const bool second = (b->blink & 0x20) != 0;
        GuestPtr<LeaderboardScreen> s(board);
        BlinkArrow(b->arrows[0], s->top != 0, second);
        BlinkArrow(b->arrows[1], s->top < s->maxTop, second);
        BlinkArrow(b->arrows[2], true, second);
        BlinkArrow(b->arrows[3], true, second);
    }
    switch (static_cast<uint32_t>(b->noticeState)) {
        case 0: {
            const uint32_t pad = static_cast<uint32_t>(int32_t(b->pad)) & 3;
            if (Load32(progress::kUserSigninStatesAddress + 4 * pad) != 2) {
                CallVirtual<void>(browser + offsetof(LeaderboardBrowser, listener), online::kListenerOnEvent,
                                  online::kEventNotSignedIn);
                return;
            }
            if (busy) return;
            if (board != 0) {
                const int32_t row = GuestPtr<LeaderboardScreen>(board)->cursor;
                if (const GuestAddress c = b->cursorSprite) {
                    StoreFloat(c + kSpriteDrawOffset, LoadFloat(kCursorX));
                    StoreFloat(c + kSpriteDrawOffset + 4, float(263 + 37 * row));
                    StoreFloat(c + kSpriteDrawOffset + 8, LayerDepth(101));
                    SetCursorVisible(b, 1);
                }
            }
            const uint32_t w = Load32(PadWordAddress(b, 0));
            if ((w & 0x4020) != 0 || Load8(kInvitationAccepted) != 0) {
                if (board != 0) {
                    GuestPtr<LeaderboardScreen>(board)->pad = 0;
                    CallRegistered<&CloseLeaderboardChild>(board);
                }
                HideArrows(b);
                Sound(15);
                b->afterWait = kLeaving;
                b->state = kWaitingForBoard;
                return;
            }
            if ((w & 0x100) != 0 && board != 0) CallRegistered<&ShowLeaderboardGamerCard>(board);
            if ((w & 0x200) != 0) {
                Sound(13);
                b->filter = b->filter + 1 > 2 ? 0 : b->filter + 1;
                EndBoard(board);
                const GuestAddress fresh = NewBoard(b->selectedBoard, b->filter, browser + 128, 1);
                b->board = fresh;
                Adopt(b, fresh);
            }
            const uint32_t w3 = Load32(PadWordAddress(b, 2));
            int32_t next = -1;
            if ((w3 & 0x3000) == 0 && (w3 & 0x0C00) != 0) {
                if ((w3 & 0x0400) != 0) {
                    next = b->selectedBoard + 1 > 2 ? 0 : b->selectedBoard + 1;
                    b->slide[0] = LoadFloat(kNextSlide);
                } else {
                    next = b->selectedBoard - 1 < 0 ? 2 : b->selectedBoard - 1;
                    b->slide[0] = LoadFloat(kPreviousSlide);
                }
            }
            if (next < 0) {
                DrawHeader(b);
                return;
            }
            b->selectedBoard = next;
            b->slide[1] = 0.0f;
            b->slide[2] = 0.0f;
            b->slide[3] = 1.0f;
            Sound(18);
            if (b->board != 0u) GuestPtr<LeaderboardScreen>(b->board)->pad = 0;
            b->filter = 0;
            b->incoming = NewBoard(next, 0, browser + 144, 1);
            b->slideTime = 0.0f;
            b->state = kSliding;
            return;
        }
        case 1: {
            if (IsRecentIdQueueEmpty() != 0) return;
            int32_t held = 0;
            while (IsRecentIdQueueEmpty() == 0) {
                const int32_t code = PeekRecentId();
                const int32_t rank = NoticeRank(code);
                if (rank == 4 || rank > NoticeRank(held)) held = code;
                PopRecentId();
            }
            AddRecentId(held);
            GuestPtr<framework::TaskNode> node =
                framework::SpawnTask(framework::Scheduler()->current, 0, 0, kDialogSpawnName, 0, 0, 0);
            const GuestAddress padRecord =
                input::kPadTimeStateAddress + kPadRecordBytes * (static_cast<uint32_t>(int32_t(b->pad)) & 3);
            GuestAddress dialog = 0;
            if (node) {
                dialog =
                    b->openedByHub != 0 && held == 13
                        ? CallRegistered<&InitMessageDialogText>(node.Address(), padRecord, kHubLostText, int32_t{0})
                        : CallRegistered<&InitMessageDialog>(node.Address(), padRecord, held, int32_t{0});
            }
            b->dialog = dialog;
            b->noticeState = 2;
            return;
        }
        case 2:
            if ((Load32(kDialogPadWord) & 0x40) != 0 || b->dialog == 0u) {
                b->noticeState = 3;
                if (b->dialog != 0u)
                    CallRegistered<&frontend::RequestObjectClose>(
                        GuestAddress(GuestPtr<MessageDialogTask>(b->dialog)->window));
            }
            return;
        case 3: {
            if (b->dialog != 0u && GuestPtr<MessageDialogTask>(b->dialog)->windowState != kWindowClosed) return;
            if (IsRecentIdQueueEmpty() == 0) {
                const int32_t code = PeekRecentId();
                if (code == 8 || code == 13 || code == 14) b->leaveWithTwo = b->leaveAfterDialog = 1;
                if (code == 9 || code == 21 || code == 22) b->leaveAfterDialog = 1;
                PopRecentId();
            }
            if (IsRecentIdQueueEmpty() == 0) {
                b->noticeState = 1;
                return;
            }
            b->dialog = 0;
            b->noticeState = 0;
            if (b->leaveAfterDialog != 0) b->state = kLeaving;
            return;
        }
        default:
            return;
    }
}

void Slide(GuestAddress browser) {
    GuestPtr<LeaderboardBrowser> b = Browser(browser);
    const float t = float(b->slideTime) + LoadFloat(kFrameStep);
    b->slideTime = t;
    b->blink = 0;
    HideArrows(b);
    if (t < LoadFloat(kSlideEnd)) {
        const float s = framework::AngleSin(t * LoadFloat(kSlideRate) * LoadFloat(kSlideAngle));
        const float v = s * s;
        for (uint32_t i = 0; i < 4; ++i) {
            b->currentAnchor[i] = float(b->home[i]) + v * float(b->slide[i]);
            b->incomingAnchor[i] = float(b->home[i]) - (1.0f - v) * float(b->slide[i]);
        }
        DrawHeader(b);
        return;
    }
    EndBoard(b->board);
    b->board = b->incoming;
    Adopt(b, b->incoming);
    b->incoming = 0;
    for (uint32_t i = 0; i < 4; ++i) b->currentAnchor[i] = float(b->home[i]);
    if (b->board != 0u) GuestPtr<LeaderboardScreen>(b->board)->anchor = browser + 128;
    b->titleBoard = b->selectedBoard;
    b->state = kBrowsing;
    DrawHeader(b);
}

}  // namespace

void InitLeaderboardBrowser(GuestAddress node, GuestAddress result, int32_t user, GuestAddress residentData,
                            int32_t flag, uint32_t textureBytes) {
    GuestPtr<LeaderboardBrowser> b(node);
    b->listener = kBaseListenerVtable;
    Store32(node, image::kLeaderboardBrowserDescriptor);
    b->listener = image::kLeaderboardBrowserListener;
    b->leftWord = result;
    b->pad = user;
    b->textureData = residentData;
    b->openedByHub = static_cast<uint8_t>(flag);
    b->textureBytes = textureBytes;
}
GUEST_ROUTINE_AT(0x82194580, InitLeaderboardBrowser);

void UpdateLeaderboardBrowser(GuestAddress browser) {
    GuestPtr<LeaderboardBrowser> b = Browser(browser);
    SetCursorVisible(b, 0);
    switch (static_cast<uint32_t>(b->state)) {
        case kBrowsing:
            Browse(browser);
            return;
        case kSliding:
            Slide(browser);
            return;
        case kWaitingForBoard: {
            const int32_t child =
                b->board != 0u ? CallRegistered<&GetLeaderboardChildState>(GuestAddress(b->board)) : -1;
            if (child != 2 && child != 4) b->state = b->afterWait;
            return;
        }
        case kLeaving:
            if (b->leaveWithTwo != 0) SetOperationResult2();
            else SetOperationResult1();
            if (const GuestAddress word = b->leftWord) Store32(word, 1);
            CallRegistered<&flow::SetSceneKind0>();
            framework::Scheduler()->current->command = uint16_t{framework::kTaskCommandEnd};
            return;
        default:
            return;
    }
}
GUEST_ROUTINE_AT(0x821945B8, UpdateLeaderboardBrowser);

void OnBrowserEvent(GuestAddress listener, uint32_t code) {
    const GuestAddress browser = listener - offsetof(LeaderboardBrowser, listener);
    if (IsRecentIdQueueEmpty() != 0) Browser(browser)->noticeState = 1;
    AddRecentId(static_cast<int32_t>(code));
}
GUEST_ROUTINE_AT(0x82194ED0, OnBrowserEvent);

void StartLeaderboardBrowser(GuestAddress browser) {
    GuestPtr<LeaderboardBrowser> b = Browser(browser);
    GuestPtr<framework::TaskNode>(browser)->wordC = 1;
    CallRegistered<&progress::UpdateUserPresenceContexts>(1, 0);
    CallRegistered<&flow::SetSceneKind6>();
    b->textures =
        CallRegistered<&render::LoadTextureSet>(GuestAddress(b->textureData), uint32_t(b->textureBytes)).Address();
    b->home[0] = LoadFloat(kHomeX);
    b->home[1] = LoadFloat(kHomeY);
    b->home[2] = LayerDepth(101);
    b->home[3] = 1.0f;
    for (uint32_t i = 0; i < 4; ++i) b->currentAnchor[i] = float(b->home[i]);
    const GuestAddress board = NewBoard(0, b->filter, browser + 128, 0);
    b->board = board;
    Adopt(b, board);
    const GuestAddress manager = online::GetOnlineManager();
    online::SelectOnlineUser(manager, static_cast<uint32_t>(int32_t(b->pad)));
    const BrowserImageData& image = g_browserImageData;
    const GuestAddress tex = b->textures;
    SpawnElement(tex, 19, image.picture19[0], image.picture19[1], image.picture19[2], image.picture19Size[0],
                 image.picture19Size[1]);
    SpawnElement(tex, 81, image.picture81[0], image.picture81[1], image.picture81[2], image.picture81Size[0],
                 image.picture81Size[1]);
    static constexpr int32_t kOrientations[4] = {0, 2, 1, 3};
    for (uint32_t i = 0; i < 4; ++i) {
        GuestPtr<framework::TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0);
        GuestAddress pair = 0;
        if (node) {
            GuestStackFrame frame(16);
            const GuestAddress place = frame.Take(16);
            StoreFloat(place, image.arrows[i][0]);
            StoreFloat(place + 4, image.arrows[i][1]);
            StoreFloat(place + 8, image.arrows[i][2]);
            StoreFloat(place + 12, 1.0f);
            pair = CallRegistered<&CreateArrowPair>(node.Address(), tex, place, kOrientations[i]);
            if (pair != 0) CallRegistered<&SetIconPairVisible>(pair, 0u);
        }
        b->arrows[i] = pair;
    }
    for (int32_t i = 0; i < 10; ++i)
        SpawnElement(tex, kStripeSprite, image.stripeX, float(243 + 37 * i), LayerDepth(101), image.stripeSize[0],
                     image.stripeSize[1]);
    GuestAddress cursor = 0;
    SpawnElement(tex, kCursorSprite, LoadFloat(kCursorX), 263.0f, LayerDepth(101), image.cursorSize[0],
                 image.cursorSize[1], &cursor);
    b->cursorSprite = cursor;
    SetCursorVisible(b, 0);
    Sound(14);
    b->afterWait = kBrowsing;
    b->state = kWaitingForBoard;
    CallRegistered<&online::ResetManagerStats>(manager);
    CallRegistered<&online::ToggleValueInList>(manager, browser + offsetof(LeaderboardBrowser, listener));
}
GUEST_ROUTINE_AT(0x82194F20, StartLeaderboardBrowser);

void EndLeaderboardBrowser(GuestAddress browser) {
    GuestPtr<LeaderboardBrowser> b = Browser(browser);
    if (const GuestAddress holder = b->textures) {
        CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(holder));
        platform::OperatorDelete(holder);
        b->textures = 0;
    }
    const GuestAddress manager = online::GetOnlineManager();
    CallRegistered<&online::RemoveValueFromList>(manager, browser + offsetof(LeaderboardBrowser, listener));
    online::ClearOnlineUserOverride(manager);
    CallRegistered<&progress::UpdateUserPresenceContexts>(0, 0);
}
GUEST_ROUTINE_AT(0x821953C8, EndLeaderboardBrowser);

}  // namespace game::frontend
