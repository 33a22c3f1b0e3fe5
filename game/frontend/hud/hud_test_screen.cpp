// The HUD test screen: a full HUD and two history rows outside a match, laid
// out every frame from the layout record, with a text panel, a backdrop and a
// third element, and option record 14's cursor on the pad.
#include "game/frontend/hud/hud_test_screen.h"

#include "game/frontend/hud/hud_rows.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/draw/sprite_entries.h"
#include "game/flow/match/character_tables.h"
#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_internal.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/framework/task_spawning.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

using framework::TaskNode;

constexpr int32_t kFirstRecord = 10;
constexpr int32_t kLastRecord = 14;
constexpr GuestAddress kCursorRecordAddress = kOptionRecordTableAddress + kListRecordSize * kLastRecord;

constexpr uint32_t kTextTitle = 0x06000002, kTextLine = 0x06000001, kTextHelp = 0x0F000041, kTextBack = 0x0500001B;
constexpr GuestAddress kOpenDebugFormat = image::kAt8200E32C;
constexpr GuestAddress kFrameDebugFormat = image::kAt8200A2F4;

// The elements' colours, status word and draw mode.
constexpr GuestAddress kElementColour = render::kSpriteColourPresetsAddress;
constexpr uint32_t kElementDrawMode = 1;

constexpr GuestAddress kBackdropX = image::kAt82005080, kBackdropY = image::kAt82006808, kElementZ = image::kTwo,
                       kBackdropWidth = image::kBackdropWidth, kBackdropHeight = image::kRowSecondStartFew,
                       kElementOpen = image::kAt82003F88, kElementClose = image::kAt82003F64;
constexpr GuestAddress kPanelGap = image::kAt82006808, kPanelTop = image::kAt8200091C,
                       kPanelBottom = image::kAt820067B8, kCentreX = image::kAt82003D10, kCentreY = image::kAt82003D0C,
                       kHalf = image::kHalf;
constexpr GuestAddress kThirdX = image::kAt82004200, kThirdY = image::kAt82010824, kThirdWidth = image::kThirdWidth,
                       kThirdHeight = image::kThirdHeight;
constexpr GuestAddress kTextLift = image::kAt8200092C, kTextGap = image::kAt8200091C;
constexpr GuestAddress kLayoutBias = image::kAt82006934;
constexpr GuestAddress kBackdropShiftX = image::kBackdropShiftX, kBackdropShiftY = image::kAt82003F2C,
                       kBackdropGrow = image::kAt82006F84;
constexpr GuestAddress kHudBaseY = image::kAt8200723C, kThirdGrow = image::kAt82007E74;
constexpr GuestAddress kRowBaseX = image::kAt820070E4, kRowBaseY = image::kAt82013474;
constexpr GuestAddress kHudTag = image::kHudTag, kRowTag = image::kRowTag;

constexpr uint32_t kCloseButtons = 0x4060, kResetButton = 0x8000, kCursorUp = 0x0400, kCursorDown = 0x0800;
constexpr int32_t kOpenSound = 14, kCloseSound = 15, kCursorSound = 17, kResetSound = 18;
constexpr int32_t kTestSlots = 5, kTestPushes = 999, kTestCodes = 7;

enum : int32_t { kSetUp = 0, kRunning = 1, kEnding = 2, kWaiting = 3 };

GuestPtr<HudTestScreenNode> Screen(GuestPtr<TaskNode> node) { return GuestPtr<HudTestScreenNode>(node.Address()); }

GuestAddress Text(uint32_t id) { return CallRegistered<&text::LookupText>(id, menu::MenuLanguage()); }

GuestAddress OpenElement(GuestPtr<TaskNode> parent, float x, float y, float width, float height) {
    return CallRegistered<&SpawnScreenElementTask>(parent, x, y, LoadFloat(kElementZ), width, height,
                                                   LoadFloat(kElementOpen), LoadFloat(kElementClose), kElementColour,
                                                   kElementColour, 0, kElementDrawMode);
}

// An element's place: x, y, z, w, width, height in its first six words.
void PlaceElement(GuestAddress element, float x, float y, float width, float height) {
    if (element == 0) return;
    StoreFloat(element, x);
    StoreFloat(element + 4, y);
    StoreFloat(element + 8, LoadFloat(kElementZ));
    StoreFloat(element + 12, 1.0f);
    StoreFloat(element + 16, width);
    StoreFloat(element + 20, height);
}

void EndNode(GuestAddress node) {
    if (node != 0) GuestPtr<TaskNode>(node)->state = framework::kTaskStateFinish;
}

void SetUp(GuestPtr<TaskNode> node) {
    GuestPtr<HudTestScreenNode> t = Screen(node);
    const auto spawn = [&](GuestAddress tag) {
        return framework::SpawnTaskWithBaseVtable(node, 0, 1, tag, 0, 0, 0).Address();
    };
    const GuestAddress hudAddress = spawn(kHudTag);
    t->hud = GuestPtr<HudTask>(hudAddress);
    t->rows[0] = GuestPtr<HistoryRow>(spawn(kRowTag));
    t->rows[1] = GuestPtr<HistoryRow>(spawn(kRowTag));
    // Departure: unlike the console, which used the nodes untested: a child
    // that was not spawned is skipped.
    if (GuestPtr<HudTask> hud = t->hud) {
        BuildHud(hudAddress, 0);
        for (int32_t side = 0; side < 2; ++side) SetMarkerSlots(hudAddress, side, kTestSlots);
        for (int32_t side = 0; side < 2; ++side) SetSideCharacter(hudAddress, side, flow::GetCharacterCode(side), 0);
        for (int32_t side = 0; side < 2; ++side) SetHudWinCount(hudAddress, side, kTestSlots);
        for (int32_t side = 0; side < 2; ++side)
            if (GuestPtr<SidePanel> panel = hud->sidePanels[side])
                if (GuestPtr<SpriteTask> bar = panel->bar) SetBarSpan(bar.Address(), 0.0f, 1.0f);
        if (GuestPtr<SpriteTask> timer = hud->timer) timer->timer.value = LoadFloat(image::kTimerTestValue);
        hud->shown = 1;
    }
    for (int32_t side = 0; side < 2; ++side)
        if (t->rows[side]) FillTestHistoryRow(0, t->rows[side].Address(), side);
    t->state = kRunning;
}

void DrawAndLayOut(GuestPtr<HudTestScreenNode> t, uint32_t held, uint32_t pressed) {
    render::ResetDebugText(0);
    CallRegistered<&render::DebugPrint>(kFrameDebugFormat);
    const GuestAddress t2 = Text(kTextTitle), t1 = Text(kTextLine), t3 = Text(kTextHelp), t4 = Text(kTextBack);
    if (t->textPanel != 0u) {
        const float x = LoadFloat(kCentreX);
        const float y = LoadFloat(t->textPanel + 4) + LoadFloat(kTextLift);
        const float end =
            CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesCentred), x, y, image::kThreeTextFormat, t3, t1, t2);
        CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesCentred), x, end + LoadFloat(kTextGap),
                         image::kOneTextFormat, t4);
    }
    bool moved = false;
    for (const auto& [button, step] : {std::pair<uint32_t, int32_t>{kCursorUp, 1}, {kCursorDown, -1}}) {
        if ((pressed & 0xFFFF & button) == 0) continue;
        if (CallRegistered<&CanMoveListCursor>(kCursorRecordAddress, step) != 0) {
            CallRegistered<&MoveListCursor>(kCursorRecordAddress, step);
            moved = true;
        }
    }
    if (moved) CallRegistered<&sound::PlaySoundEffect>(kCursorSound, 0.0f);
    if ((held & kResetButton) != 0) {
        CallRegistered<&RefreshListCursor>(kLastRecord);
        CallRegistered<&sound::PlaySoundEffect>(kResetSound, 0.0f);
    }

    GuestPtr<HudLayoutRecord> l = HudLayout();
    const float s = l->layoutValue + LoadFloat(kLayoutBias);
    t->scale = s;
    PlaceElement(t->backdrop, l->offsetX + LoadFloat(kBackdropX) - s * LoadFloat(kBackdropShiftX),
                 l->offsetY + LoadFloat(kBackdropY) - s * LoadFloat(kBackdropShiftY),
                 s * LoadFloat(kBackdropGrow) + LoadFloat(kBackdropWidth), s + LoadFloat(kBackdropHeight));
    if (t->hud) LayoutHud(t->hud, l->offsetX + LoadFloat(kCentreX), l->offsetY + LoadFloat(kHudBaseY), 0.0f, 0.0f, s);
    PlaceElement(t->thirdElement, LoadFloat(kThirdX) + l->offsetC - s, s + l->offsetD + LoadFloat(kThirdY),
                 s * LoadFloat(kThirdGrow) + LoadFloat(kThirdWidth), LoadFloat(kThirdHeight) + s);
    const float rowY = l->offsetD + s + LoadFloat(kRowBaseY);
    if (GuestPtr<HistoryRow> row = t->rows[0]) LayoutHistoryRow(row, l->offsetC + LoadFloat(kRowBaseX) - s, rowY, s);
    if (GuestPtr<HistoryRow> row = t->rows[1]) LayoutHistoryRow(row, LoadFloat(kRowBaseX) - l->offsetC + s, rowY, s);
}

}  // namespace

void OpenHudTestScreen(GuestPtr<TaskNode> node) {
    GuestPtr<HudTestScreenNode> t = Screen(node);
    CallRegistered<&flow::SetSceneKind6>();
    CallRegistered<&FillListRecordRun>(kOptionRecordTableAddress, kFirstRecord, kLastRecord,
                                       node.Address() + offsetof(HudTestScreenNode, savedCursors));
    t->backdrop = OpenElement(node, LoadFloat(kBackdropX), LoadFloat(kBackdropY), LoadFloat(kBackdropWidth),
                              LoadFloat(kBackdropHeight));
    render::ResetDebugText(0);
    CallRegistered<&render::DebugPrint>(kOpenDebugFormat);
    const GuestAddress t2 = Text(kTextTitle), t1 = Text(kTextLine), t3 = Text(kTextHelp);
    GuestStackFrame frame(32);
    GuestPtr<be<float>> w1(frame.Take(4)), h1(frame.Take(4)), w2(frame.Take(4)), h2(frame.Take(4));
    CallGuest<void>(GUEST_ADDRESS_OF(text::MeasureTextLines), w1.Address(), h1.Address(), image::kThreeTextFormat, t3,
                    t1, t2);
    const GuestAddress t4 = Text(kTextBack);
    CallGuest<void>(GUEST_ADDRESS_OF(text::MeasureTextLines), w2.Address(), h2.Address(), image::kOneTextFormat, t4);
    const float wide = *w1 > *w2 ? *w1 : *w2;
    const float width = wide + LoadFloat(kPanelGap);
    const float height = LoadFloat(kPanelTop) + *h1 + *h2 + LoadFloat(kPanelBottom);
    t->textPanel = OpenElement(node, LoadFloat(kCentreX) - width * LoadFloat(kHalf),
                               LoadFloat(kCentreY) - height * LoadFloat(kHalf), width, height);
    t->thirdElement =
        OpenElement(node, LoadFloat(kThirdX), LoadFloat(kThirdY), LoadFloat(kThirdWidth), LoadFloat(kThirdHeight));
    CallRegistered<&sound::PlaySoundEffect>(kOpenSound, 0.0f);
    t->nextState = kSetUp;
    t->state = kWaiting;
}
GUEST_ROUTINE_AT(0x821E4808, OpenHudTestScreen);

void FillTestHistoryRow(GuestAddress /*unused*/, GuestAddress rowAddress, int32_t side) {
    GuestPtr<HistoryRow> row(rowAddress);
    InitHistoryRow(row, Load32(kCurrentHudTextureSetAddress), LoadFloat(kRowBaseX), LoadFloat(kRowBaseY));
    row->side = side != 0 ? 1u : 0u;
    LayoutHistoryRow(row, row->x, row->y, row->scale);
    for (int32_t i = 0; i < kTestPushes; ++i) PushHistoryIcon(rowAddress, 1);
    for (int32_t k = 0; k < kTestCodes; ++k) PushHistoryIcon(rowAddress, flow::GetCharacterCode(k));
}
GUEST_ROUTINE_AT(0x821E5560, FillTestHistoryRow);

void HudTestScreen(GuestPtr<TaskNode> node) {
    GuestPtr<HudTestScreenNode> t = Screen(node);
    switch (t->state) {
        case kWaiting: {
            if (t->backdrop != 0u) {
                const uint32_t mode = framework::GetWordAt24(t->backdrop);
                if (mode == 2 || mode == 4) return;
            }
            t->state = t->nextState;
            return;
        }
        case kEnding:
            if (CallRegistered<&FindListRecordMismatch>(kOptionRecordTableAddress, kFirstRecord, kLastRecord,
                                                        node.Address() + offsetof(HudTestScreenNode, savedCursors)) !=
                0)
                CallRegistered<&MarkOptionsChanged>();
            CallRegistered<&flow::SetSceneKind0>();
            if (t->endFlag != 0u) Store32(t->endFlag, 1);
            node->command = framework::kTaskCommandEnd;
            return;
        case kSetUp:
            SetUp(node);
            [[fallthrough]];
        case kRunning: {
            const GuestAddress pad = t->pad;
            const uint32_t held = pad != 0 ? Load32(pad + 4) : 0;
            const uint32_t pressed = pad != 0 ? Load32(pad + 12) : 0;
            if ((held & kCloseButtons) == 0) {
                if (input::PadTime()->invitationPending != 1) DrawAndLayOut(t, held, pressed);
                return;
            }
            CallRegistered<&RequestObjectClose>(t->backdrop.get());
            CallRegistered<&RequestObjectClose>(t->textPanel.get());
            CallRegistered<&RequestObjectClose>(t->thirdElement.get());
            EndNode(t->hud.Address());
            EndNode(t->rows[0].Address());
            EndNode(t->rows[1].Address());
            CallRegistered<&sound::PlaySoundEffect>(kCloseSound, 0.0f);
            t->nextState = kEnding;
            t->state = kWaiting;
            return;
        }
        default:
            return;
    }
}
GUEST_ROUTINE_AT(0x821E7280, HudTestScreen);

}  // namespace game::frontend
