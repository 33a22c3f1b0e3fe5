// The screen stack's queries and closes, and the menu text routines.
#include "game/frontend/menus/menu_support.h"

#include <cmath>
#include <cstdint>

#include "game/frontend/menus/object_lists.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/settings/pad_config.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "standins/crt/format.h"
#include "zuk/log.h"

namespace game::frontend {

using namespace menu;

namespace {

// Walks the stack from the top: at most `limit` screens, stopping at the
// stack's end or a null link. `visit` returns false to stop.
template <class F>
void WalkScreens(int32_t limit, F&& visit) {
    GuestAddress node = Screens()->top.Address();
    for (int32_t i = 0; i < limit && IsScreenNode(node); ++i) {
        if (!visit(node)) return;
        node = WorkOf(node)->below.Address();
    }
}

// The node of the screen with `id` among the 17 topmost; 0 when none.
GuestAddress FindScreenNode(int32_t id) {
    GuestAddress found = 0;
    WalkScreens(kScreenSearchDepth, [&](GuestAddress node) {
        if (WorkOf(node)->screenId == id) {
            found = node;
            return false;
        }
        return true;
    });
    return found;
}

uint32_t StateOf(GuestAddress node) {
    GuestPtr<ScreenDescriptor> d = DescriptorOf(node);
    return d ? static_cast<uint32_t>(d->state) : 0u;
}

void SetState(GuestAddress node, uint32_t state) {
    GuestPtr<ScreenDescriptor> d = DescriptorOf(node);
    if (d) d->state = state;
}

// The page's close notifications: +156 with the id, then +164 with the
// argument word.
void NotifyClose(GuestPtr<ScreenDescriptor> d, int32_t id) {
    if (d->routine != 0u) CallGuest<void>(d->routine, id);
    if (d->routine2 != 0u) CallGuest<void>(d->routine2, static_cast<uint32_t>(d->argument));
}

// Departure: the controlling player's record; 0 when the game-state word names no
// fighter (the console read past the two records for other values).
GuestAddress ControllingFighter() {
    int32_t index = flow::GetGameState()->opener;
    if (index != 0 && index != 1) return 0;
    return fight::GetFighterRecord(index).Address();
}

// Truncation to a 64-bit integer: NaN gives the smallest value, overflow the
// largest of its sign.
int64_t TruncateToInt64(double v) {
    if (std::isnan(v)) return INT64_MIN;
    if (v >= 9223372036854775808.0) return INT64_MAX;
    if (v < -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(v);
}

}  // namespace

uint32_t IsTopScreenClosable() { return Screens()->topLocked == 0u ? 1u : 0u; }
GUEST_ROUTINE_AT(0x820FFFA0, IsTopScreenClosable);

uint32_t FilterEntryForCharacter(uint32_t code) {
    if (code != 6) return code;
    GuestAddress record = ControllingFighter();
    if (record == 0) return code;
    int16_t character = GuestPtr<fight::FighterRecord>(record)->colourA;
    return (character == 30 || character == 31 || character == 32) ? 0u : code;
}
GUEST_ROUTINE_AT(0x820FFFC0, FilterEntryForCharacter);

GuestAddress PrepareMenuText(GuestPtr<ScreenWork> screen, GuestAddress text) {
    GuestPtr<ScreenDescriptor> d = screen ? screen->descriptor : GuestPtr<ScreenDescriptor>();
    // A row without text is prepared as the empty text.
    if (text != 0 && d && (d->flags & kPageTextAsIs) != 0u) return text;
    uint8_t* buffer = HostPtr(kMenuTextBufferAddress);
    std::memset(buffer, 0, kMenuTextBufferSize);
    if (text == 0) return kMenuTextBufferAddress;
    uint32_t length = crt::sprintf(kMenuTextBufferAddress, kMenuTextBufferSize, kTextFormat, text);
    if (length > kMenuTextBufferSize) length = kMenuTextBufferSize;
    const int32_t language = MenuLanguage();
    for (uint32_t i = 0; i < length; ++i) {
        if (i > 0 && buffer[i - 1] == '#') continue;  // the escape code's letter stays
        uint8_t c = buffer[i];
        if (c >= 97 && c <= 122) c = static_cast<uint8_t>(c - 32);
        if (c >= 224 && c <= 253) {
            if (language == 4) {
                if ((c >= 224 && c <= 226) || c == 228) c = 65;
                else if (c == 231) c = 67;
                else if (c >= 232 && c <= 235) c = 69;
                else if (c >= 236 && c <= 239) c = 73;
                else if (c == 241) c = 78;
                else if ((c >= 242 && c <= 244) || c == 246) c = 79;
                else if (c >= 249 && c <= 252) c = 85;
                else c = static_cast<uint8_t>(c - 32);
            } else {
                c = static_cast<uint8_t>(c - 32);
            }
        }
        buffer[i] = c;
    }
    if (language == 1 || language == 2) {
        for (uint32_t i = 0; i + 3 < length; ++i) {
            if (buffer[i] == ' ' && buffer[i + 1] == 'A' && buffer[i + 2] == 'T' && buffer[i + 3] == ' ') {
                buffer[i + 1] = 'a';
                buffer[i + 2] = 't';
            }
        }
    }
    return kMenuTextBufferAddress;
}
GUEST_ROUTINE_AT(0x82100038, PrepareMenuText);

void DrawValueArrows(float leftX, float leftY, float rightX, float rightY, uint32_t left, uint32_t right) {
    float t = static_cast<float>(input::PadTime()->frameCounter.get());
    float phase = t * static_cast<float>(input::PadTime()->frameStepFactor) * LoadFloat(image::kAt820067A0);
    float s = framework::AngleSin(phase);
    float level =
        ((1.0f + s) * LoadFloat(image::kAt82003F90) + LoadFloat(image::kAt82003FB4)) * LoadFloat(image::kAt820007EC);
    uint32_t grey = static_cast<uint32_t>(TruncateToInt64(level)) & 0xFF;
    uint32_t colour = (grey << 24) | (grey << 16) | (grey << 8) | 0xFF;
    if (left != 0)
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kValueArrowLeftFormat, Bits(leftX), Bits(leftY),
                        colour);
    if (right != 0)
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kValueArrowRightFormat, Bits(rightX), Bits(rightY),
                        colour);
}
GUEST_ROUTINE_AT(0x82100270, DrawValueArrows);

int32_t GetScreenSetId() { return Screens()->screenSetId; }
GUEST_ROUTINE_AT(0x821003B0, GetScreenSetId);

GuestAddress GetScreenDescriptor(uint32_t kind) {
    // {word set, word clear} by page kind; kinds 36 and above take the last row.
    static constexpr GuestAddress kPages[37][2] = {
        {kPage0ScreenB, kPage0Screen},
        {kPage1ScreenB, kPage1Screen},
        {kPage2Screen, kPage2Screen},
        {kPage2Screen, kPage2Screen},
        {kPage4ScreenB, kPage4Screen},
        {kPage5ScreenB, kPage5Screen},
        {kPage6ScreenB, kPage6Screen},
        {kPage7Screen, kPage7Screen},
        {kPage8Screen, kPage8Screen},
        {kPage9Screen, kPage9Screen},
        {kPage10Screen, kPage10Screen},
        {kPage11ScreenB, kPage11Screen},
        {kPage12ScreenB, kPage12Screen},
        {kPage13ScreenB, kPage13Screen},
        {kPage14ScreenB, kPage14Screen},
        {kPage15ScreenB, kPage15Screen},
        {kPage16ScreenB, kPage16Screen},
        {kPage17ScreenB, kPage17Screen},
        {kPage18Screen, kPage18Screen},
        {kPage19Screen, kPage19Screen},
        {kPage20Screen, kPage20Screen},
        {kPage21Screen, kPage21Screen},
        {kPage22Screen, kPage22Screen},
        {kPage23Screen, kPage23Screen},
        {kPage24Screen, kPage24Screen},
        {kPage25Screen, kPage25Screen},
        {kPage26Screen, kPage26Screen},
        {kPage27Screen, kPage27Screen},
        {kPadConfigDefinitionAddress, kPadConfigDefinitionAddress},
        {kPage29Screen, kPage29Screen},
        {kPage30Screen, kPage30Screen},
        {kPage31Screen, kPage31Screen},
        {kPage32Screen, kPage32Screen},
        {kPage33Screen, kPage33Screen},
        {kPage34Screen, kPage34Screen},
        {kPage35Screen, kPage35Screen},
        {kPage36Screen, kPage36Screen},
    };
    const uint32_t row = kind > 36 ? 36 : kind;
    GuestAddress page = kPages[row][flow::GetGameState()->modeSetB != 0 ? 0 : 1];
    GuestAddress controlling = flow::GetGameState()->controllingPlayer;
    if (controlling != 0) CallRegistered<&frontend::ClassifyRecordKind>(GuestAddress(controlling));
    return page;
}
GUEST_ROUTINE_AT(0x821003C0, GetScreenDescriptor);

uint32_t GetScreenStateById(int32_t id) {
    if (NoScreenOpen()) return 0;
    if (id <= 0) return StateOf(Screens()->top.Address());
    GuestAddress node = FindScreenNode(id);
    return node != 0 ? StateOf(node) : 0u;
}
GUEST_ROUTINE_AT(0x82100700, GetScreenStateById);

uint32_t GetScreenField4(uint32_t kind) { return Load32(GetScreenDescriptor(kind) + 4); }
GUEST_ROUTINE_AT(0x82100768, GetScreenField4);

uint32_t GetTopScreenControllerState() { return NoScreenOpen() ? 0u : StateOf(Screens()->top.Address()); }
GUEST_ROUTINE_AT(0x82100790, GetTopScreenControllerState);

uint32_t FindScreenById(int32_t id) {
    if (NoScreenOpen()) return 0;
    GuestAddress node = id <= 0 ? Screens()->top.Address() : FindScreenNode(id);
    return node != 0 && StateOf(node) != kScreenEnded ? 1u : 0u;
}
GUEST_ROUTINE_AT(0x821007C0, FindScreenById);

void FitPageWidthsToText() {
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kAt820067A4, int32_t{-1});
    GuestStackFrame frame(16);
    GuestAddress extent = frame.Take(8);
    auto measure = [&] {
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent, extent + 4, kTextFormat, MenuText(2));
        return LoadFloat(extent) + LoadFloat(kLargeFloatStep);
    };
    GuestPtr<ScreenDescriptor>(kPage35Screen)->width = measure();
    float width = measure();
    for (GuestAddress page : {kPage2Screen, kFittedPage1Screen, kFittedPage2Screen, kFittedPage3Screen,
                              kFittedPage4Screen, kFittedPage5Screen})
        GuestPtr<ScreenDescriptor>(page)->width = width;
}
GUEST_ROUTINE_AT(0x82100838, FitPageWidthsToText);

void EndScreenTask(GuestPtr<framework::TaskNode>) {
    GuestAddress work = framework::Scheduler()->currentWork;
    if (work == 0) return;
    GuestPtr<ScreenDescriptor> d = GuestPtr<ScreenWork>(work)->descriptor;
    if (d) d->state = kScreenEnded;
}
GUEST_ROUTINE_AT(0x82100940, EndScreenTask);

void CloseTopScreenQuick() {
    if (NoScreenOpen()) return;
    SetState(Screens()->top.Address(), kScreenClosing);
    MenuSound(kSoundScreenCloses);
}
GUEST_ROUTINE_AT(0x82100960, CloseTopScreenQuick);

void EmptyScreenRoutine() {}
GUEST_ROUTINE_AT(0x82100994, EmptyScreenRoutine);

void ResumeCoveredTopScreen() {
    if (NoScreenOpen()) return;
    if (StateOf(Screens()->top.Address()) == kScreenCovered) SetState(Screens()->top.Address(), kScreenResume);
}
GUEST_ROUTINE_AT(0x82100998, ResumeCoveredTopScreen);

void CloseScreenById(int32_t id) {
    if (NoScreenOpen()) return;
    GuestAddress top = Screens()->top.Address();
    uint32_t topState = StateOf(top);
    if (topState != kScreenActive && topState != kScreenCovered) return;
    GuestAddress node = FindScreenNode(id);
    if (node == 0) return;
    GuestPtr<ScreenDescriptor> d = DescriptorOf(node);
    if (!d) return;
    d->state = (d->state & kScreenCovered) != 0u ? kScreenClosed : kScreenClosing;
    if ((d->flags & kPageNotifyOnClose) != 0u) NotifyClose(d, id);
    if ((d->flags & kPageClosesBelow) != 0u) {
        GuestAddress below = WorkOf(top)->below.Address();
        if (IsScreenNode(below)) SetState(below, kScreenClosing);
    }
    if (Screens()->openCount == 1) Screens()->closingWord = 16;
    MenuSound(kSoundScreenCloses);
}
GUEST_ROUTINE_AT(0x821009D0, CloseScreenById);

void CloseTopScreenAlt() {
    if (NoScreenOpen() || Screens()->closingWord == 16u) return;
    GuestAddress top = Screens()->top.Address();
    GuestPtr<ScreenDescriptor> d = DescriptorOf(top);
    if (!d) return;
    if ((d->flags & kPageLocked) != 0u) {
        Screens()->closeRefused = 1;
        return;
    }
    if (d->state == kScreenCovered) {
        d->state = kScreenCloseEverything | kCloseNoTransition;
    } else {
        d->state = kScreenCloseEverything;
        if ((d->flags & kPageNotifyOnClose) != 0u) NotifyClose(d, WorkOf(top)->screenId);
    }
    MenuSound(kSoundScreenCloses);
    Screens()->closingWord = 16;
}
GUEST_ROUTINE_AT(0x82100B00, CloseTopScreenAlt);

void CloseTopScreenWithSound() {
    if (NoScreenOpen() || Screens()->closingWord == 16u) return;
    SetState(Screens()->top.Address(), kScreenCloseEverything);
    MenuSound(kSoundScreenCloses);
    Screens()->closingWord = 16;
}
GUEST_ROUTINE_AT(0x82100C10, CloseTopScreenWithSound);

void SetAllScreensState512() {
    WalkScreens(Screens()->openCount, [](GuestAddress node) {
        SetState(node, kScreenCloseAtOnce);
        return true;
    });
    Screens()->padRecord = 0;
    Screens()->closingWord = 0;
}
GUEST_ROUTINE_AT(0x82100C80, SetAllScreensState512);

void SuspendAllScreens() {
    WalkScreens(Screens()->openCount, [](GuestAddress node) {
        SetState(node, (StateOf(node) & ~kScreenActive) | kScreenSuspended);
        return true;
    });
}
GUEST_ROUTINE_AT(0x82100CF0, SuspendAllScreens);

void ResumeAllScreens() {
    WalkScreens(Screens()->openCount, [](GuestAddress node) {
        uint32_t state = StateOf(node);
        if ((state & kScreenSuspended) != 0u) {
            state &= ~kScreenSuspended;
            if ((state & kScreenCovered) == 0u) state |= kScreenResume;
            SetState(node, state);
        }
        return true;
    });
    Screens()->closingWord = 0;
}
GUEST_ROUTINE_AT(0x82100D58, ResumeAllScreens);

int32_t GetTopScreenValue() { return NoScreenOpen() ? -1 : static_cast<int32_t>(TopWork()->cursor); }
GUEST_ROUTINE_AT(0x82100DE8, GetTopScreenValue);

}  // namespace game::frontend
