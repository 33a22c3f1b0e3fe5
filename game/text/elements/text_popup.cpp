// The text pop-up, the match messages and the timed notice.
#include "game/text/elements/text_popup.h"

#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_scalar.h"
#include "game/records/game_state.h"
#include "game/framework/game_state_fields.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "standins/crt/format.h"

namespace game::text {

using framework::TaskNode;

namespace {

uint64_t Bits(double value) {
    uint64_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

float FrameTime() { return input::PadTime()->frameStepFactor; }

// The owner's int; a pop-up set up without one stays (reads 0).
int32_t Watched(const TextPopup& p) {
    const GuestAddress at = p.watched;
    return at == 0 ? 0 : static_cast<int32_t>(Load32(at));
}

void PrintControl(GuestAddress format, double alpha, double scaleX, double scaleY) {
    if (format != 0)
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), format, Bits(alpha), Bits(scaleX), Bits(scaleY));
}

// The message's and the notice's line: style 8, no sideways growth, no pop height.
void SpawnLine(GuestPtr<TaskNode> parent, int32_t priority, GuestAddress text, GuestAddress watched, float x, float y,
               float growY, float driftSpeed) {
    SpawnTextPopup(parent, priority, kPopupStyleMessage, text, watched, x, y, 0.0f, growY, driftSpeed, 0.0f);
}

}  // namespace

void InstallMatchTextDescriptor(GuestPtr<TaskNode> node, size_t offset, GuestAddress start, GuestAddress update,
                                GuestAddress end, GuestAddress draw) {
    GuestPtr<framework::TaskDescriptor> d(kMatchTextGlobalsAddress + static_cast<GuestAddress>(offset));
    d->start = start;
    d->update = update;
    d->end = end;
    d->hook = draw;
    node->descriptor = d;
}

// ---- reached by placeholder ----

void SetUpTextPopup(GuestPtr<TaskNode> node, int32_t style, GuestAddress text, GuestAddress watched, float x, float y,
                    float growX, float growY, float driftSpeed, float popHeight) {
    GuestPtr<TextPopup> p = TextPopupOf(node);
    p->style = style;
    p->watched = watched;
    p->x = x;
    p->y = y;
    p->growX = growX;
    p->growY = growY;
    p->driftSpeed = driftSpeed;
    p->popHeight = popHeight;
    // Departure: cut to the field (the console's sprintf had no bound).
    const GuestAddress field = p.Address() + offsetof(TextPopup, text);
    const GuestAddress format = g_textPopupImageData.setUpFormat;
    if (text == 0) Store8(field, 0);
    else if (format != 0) crt::sprintf(field, kPopupTextSize, format, text);
    else crt::sprintf(field, kPopupTextSize, "%s", text);
    InstallMatchTextDescriptor(node, offsetof(MatchTextGlobals, textPopup), 0, GUEST_ADDRESS_OF(UpdateTextPopup), 0,
                               GUEST_ADDRESS_OF(DrawTextPopup));
    node->hookEnabled = 1;
}
GUEST_ROUTINE(SetUpTextPopup);

void UpdateTextPopup(GuestPtr<TaskNode> node) {
    const TextPopupImageData& k = g_textPopupImageData;
    TextPopup& p = *TextPopupOf(node);
    const float dt = FrameTime();
    p.appear = framework::ClampFloat(p.appear + dt * k.appearRate, 0.0f, 1.0f);
    if (p.appear >= 1.0f) p.settle = framework::ClampFloat(p.settle + dt * k.settleRate, 0.0f, 1.0f);
    if (!(p.settle > 0.0f)) return;
    if (Watched(p) <= 0) {
        p.drift = framework::ClampFloat(p.drift + p.driftSpeed, 0.0f, k.driftLimit);
    } else if (p.close >= 1.0f) {
        node->command = uint16_t{framework::kTaskCommandEnd};
    } else {
        p.close = framework::ClampFloat(p.close + dt * k.appearRate, 0.0f, 1.0f);
    }
}
GUEST_ROUTINE(UpdateTextPopup);

void DrawTextPopup(GuestPtr<TaskNode> node) {
    const TextPopupImageData& k = g_textPopupImageData;
    const TextPopup& p = *TextPopupOf(node);
    const GuestAddress text = TextPopupOf(node).Address() + offsetof(TextPopup, text);
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    if (k.openingFormat != 0)
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), k.openingFormat, static_cast<int32_t>(p.style));
    const float A = k.angleScale, B = k.angleOffset;
    const float growth = k.growth * (0.5f * (1.0f + framework::AngleSin(p.close * A + B)) + p.drift);
    const float scale = 1.0f + growth;
    const float appear = p.appear, settle = p.settle;
    const int32_t watched = Watched(p);
    const float grownX = p.x + p.growX * growth, grownY = p.y + p.growY * growth;
    if (settle < 1.0f) {
        const float pulse = (1.0f + framework::AngleSin(settle * A + B)) * A;
        PrintControl(k.lookFormat, appear * (1.0f - settle), 1.0f + (1.0f - appear) * (k.growth + p.popHeight) + pulse,
                     1.0f + (1.0f - appear) * k.growth + pulse);
        CallRegistered<&render::DebugPrintAtStyledText>(static_cast<float>(p.x), static_cast<float>(p.y), text);
    }
    if (settle > 0.0f && watched <= 0) {
        PrintControl(k.stayingFormat, settle, scale, scale);
        CallRegistered<&render::DebugPrintAtStyledText>(grownX, grownY, text);
    }
    if (watched > 0) {
        PrintControl(k.lookFormat, 1.0f + framework::AngleSin(p.close * A + B), scale, scale);
        CallRegistered<&render::DebugPrintAtStyledText>(grownX, grownY, text);
    }
}
GUEST_ROUTINE(DrawTextPopup);

void SpawnTextPopup(GuestPtr<TaskNode> parent, int32_t priority, int32_t style, GuestAddress text, GuestAddress watched,
                    float x, float y, float growX, float growY, float driftSpeed, float popHeight) {
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, priority, 0, 0, 0, 0);
    if (node) SetUpTextPopup(node, style, text, watched, x, y, growX, growY, driftSpeed, popHeight);
}

// ---- match messages and the timed notice ----

namespace {
void SpawnMessage(int32_t code) {
    GuestPtr<TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0);
    if (!node) return;
    MatchMessageOf(node)->code = code;
    InstallMatchTextDescriptor(node, offsetof(MatchTextGlobals, matchMessage), GUEST_ADDRESS_OF(StartResultMessage), 0,
                               0, 0);
}
}  // namespace

void ShowMatchMessage() {
    if (CallRegistered<&framework::GetGameStateField>() != 0) {
        CallRegistered<&sound::PlayCategory3Sound>(int32_t{13}, int32_t{0});
        SpawnMessage(-1);
    } else if (CallRegistered<&framework::IsFinalMatchReached>() != 0) {
        CallRegistered<&sound::PlayCategory3Sound>(int32_t{12}, int32_t{0});
        SpawnMessage(-2);
    } else {
        // The match number is the round-number halfword the round start writes.
        const int32_t number = flow::GetGameState()->short22;
        SpawnMessage(number < 99 ? number : 99);
        CallRegistered<&sound::PlayCategory3Sound>(int32_t{0}, int32_t{0});
        if (flow::GetGameState()->gameMode != flow::kGameModePractice)
            CallRegistered<&sound::PlayNumberSound>(number, int32_t{36});
    }
    CallRegistered<&sound::PlayCategory3Sound>(int32_t{14}, int32_t{80});
}
GUEST_ROUTINE_AT(0x821165A8, ShowMatchMessage);

void StartResultMessage(GuestPtr<TaskNode> node) {
    const MatchMessageImageData& k = g_matchMessageImageData;
    const int32_t code = MatchMessageOf(node)->code;
    const GuestAddress format = code == -1                                                  ? k.formats[0]
                                : code == -2                                                ? k.formats[1]
                                : flow::GetGameState()->gameMode == flow::kGameModePractice ? k.formats[2]
                                                                                            : k.formats[3];
    // Departure: bounded by the pop-up's field, which is all of it that shows.
    GuestStackFrame frame(kPopupTextSize);
    const GuestAddress buffer = frame.Take(kPopupTextSize);
    Store8(buffer, 0);
    if (format != 0) crt::sprintf(buffer, kPopupTextSize, format, code);
    SpawnLine(node, 0, buffer, node.Address() + framework::kTaskWorkOffset + offsetof(MatchMessage, watched), k.x, k.y,
              k.growY, k.driftSpeed);
    node->command = uint16_t{framework::kTaskCommandEndWhenChildless};
}
GUEST_ROUTINE(StartResultMessage);

void UpdateTimedNotice(GuestPtr<TaskNode> node) {
    const MatchMessageImageData& k = g_matchMessageImageData;
    // The notice frame flag is the byte 0x825B3A5D (the frame flags' third).
    input::PadTime()->frameFlags[2] = 1;
    TimedNotice& n = *TimedNoticeOf(node);
    n.timer = n.timer + FrameTime();
    if (n.shown == 0 && n.timer > k.noticeShowDelay) {
        n.shown = 1;
        SpawnLine(node, -1, k.noticeText, node.Address() + framework::kTaskWorkOffset + offsetof(TimedNotice, watched),
                  k.noticeX, k.noticeY, k.noticeGrowY, k.noticeDriftSpeed);
    }
    if (n.timer > k.noticeCloseDelay) n.watched = 1;
}
GUEST_ROUTINE(UpdateTimedNotice);

}  // namespace game::text
