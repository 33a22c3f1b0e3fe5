// The records browser: its start routine (frame element, table panel and the
// four arrows), the page gate and the end routines that free a texture set.
#include "game/frontend/records/records_browser.h"

#include "game/render/debugtext/debug_print.h"
#include "game/framework/math/math_angle.h"
#include "game/records/image_constants.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/math/math_routines.h"
#include "game/flow/play_record.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_native.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/records/records_internal.h"
#include "game/frontend/records/records_panels.h"
#include "game/input/pad_state.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"
#include "zuk/log.h"
#include "game/frontend/records/records_screens.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/sound/sound_requests.h"

namespace game::frontend {

namespace {

using framework::TaskNode;
using namespace records_detail;

// The categories in cursor order: their kind and the caption row of their panel.
struct Category {
    int32_t kind;
    int row;
};
constexpr Category kCategories[kRecordCategoryCount] = {{14, 0}, {0, 1},  {6, 1},  {15, 2}, {16, 2}, {1, 3},
                                                        {2, 3},  {3, 3},  {7, 3},  {8, 3},  {9, 3},  {4, 4},
                                                        {10, 4}, {11, 4}, {12, 4}, {5, 5},  {13, 5}};

GuestAddress BuildPanel(int row, GuestAddress node, GuestAddress position, int32_t kind) {
    switch (row) {
        case 0:
            return CallRegistered<&InitRecordTablePanel0>(node, position, 1, kind);
        case 1:
            return CallRegistered<&InitRecordTablePanel1>(node, position, 1, kind);
        case 2:
            return CallRegistered<&InitRecordTablePanel2>(node, position, 1, kind);
        case 3:
            return CallRegistered<&InitRecordTablePanel3>(node, position, 1, kind);
        case 4:
            return CallRegistered<&InitRecordTablePanel4>(node, position, 1, kind);
        default:
            return CallRegistered<&InitRecordTablePanel5>(node, position, 1, kind);
    }
}

void ShowArrow(GuestAddress arrow, bool shown) {
    if (arrow == 0) return;
    const GuestAddress entries = Load32(arrow + 92);
    if (entries != 0) Store8(entries + 76, shown ? 1 : 0);
}

void HideArrows(const RecordsScreen& s) {
    for (const auto& a : s.arrows) ShowArrow(a, false);
}

void FreeTextureSetWord(GuestAddress word) {
    const GuestAddress holder = Load32(word);
    if (holder == 0) return;
    CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(holder));
    CallRegistered<&platform::OperatorDelete>(holder);
    Store32(word, 0);
}

// The arrows in spawn order: kind, tag, position (x, y) and the word they go to.
struct Arrow {
    int32_t kind;
    GuestAddress tag, x, y;
    uint32_t word;
};
constexpr Arrow kArrows[] = {
    {0, image::kArrowTag0, image::kAt82003D10, image::kRecordsArrow0Y, 192},
    {1, image::kArrowTag1, image::kAt82003D10, image::kAt8200E440, 196},
    {2, image::kArrowTag2, image::kRecordsArrow2X, image::kRecordsSideArrowY, 204},
    {3, image::kArrowTag3, image::kRecordsArrow3X, image::kRecordsSideArrowY, 200},
};

}  // namespace

GuestAddress InitArrowSprite(GuestAddress node, GuestAddress textureSet, GuestAddress position, int32_t orientation,
                             uint32_t initial) {
    const RecordsBrowserImageData& d = g_recordsBrowserImageData;
    Store32(node, framework::kGenericTaskDescriptorAddress);
    Store64(node + 80, 1);
    Store16(node + 88, 1);
    Store8(node + 90, 1);
    Store32(node + 92, node + 112);
    Store32(node + 96, 0);
    if (textureSet != 0) {
        Store32(node + 100, textureSet);
        Store8(node + 104, 7);
    }
    Store8(node + 105, 1);
    Store8(node + 106, 0);
    Store8(node + 107, 0);
    Store8(node + 109, 0);
    const GuestAddress entry = node + 112;
    switch (orientation) {
        case 0:
            StoreFloat(entry + 60, 0.0f);
            break;
        case 1:
            StoreFloat(entry + 60, 0.5f);
            break;
        case 2:
            StoreFloat(entry + 60, d.orientation2);
            break;
        case 3:
            StoreFloat(entry + 60, d.orientation3);
            break;
        default:
            break;
    }
    const GuestPtr<framework::Float4> p(position);
    CallRegistered<&WriteSpriteRow>(node, 0, float(p->x), float(p->y), float(p->z), d.arrowWidth, d.arrowHeight, 7u,
                                    initial, initial, 1.0f, 1.0f, 1.0f, initial);
    return node;
}
GUEST_ROUTINE_AT(0x8216ED68, InitArrowSprite);

int32_t IsRecordPageUnlocked(GuestAddress, int32_t page) {
    int32_t slot;
    switch (page) {
        case 2:
            slot = 62;
            break;
        case 4:
            slot = 63;
            break;
        case 8:
            slot = 64;
            break;
        case 9:
            slot = 65;
            break;
        case 10:
            slot = 66;
            break;
        case 12:
            slot = 67;
            break;
        case 13:
            slot = 68;
            break;
        case 14:
            slot = 69;
            break;
        case 16:
            slot = 70;
            break;
        default:
            return 1;
    }
    return CallRegistered<&progress::GetSlotStatus>(slot, 0) >= 2 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821700D0, IsRecordPageUnlocked);

void ReleaseTextureSetAt88(GuestPtr<TaskNode> node) { FreeTextureSetWord(node.Address() + 88); }
GUEST_ROUTINE_AT(0x821701A8, ReleaseTextureSetAt88);

void ReleaseTextureSetAt116(GuestPtr<TaskNode> node) { FreeTextureSetWord(node.Address() + 116); }
GUEST_ROUTINE_AT(0x82171300, ReleaseTextureSetAt116);

void StartRecordsBrowser(GuestPtr<TaskNode> node) {
    const GuestAddress n = node.Address();
    Store32(n + 28, 1);
    CallRegistered<&flow::SetSceneKind6>();
    Store32(n + 92, CallRegistered<&SpawnScreenElementTask>(
                        node, LoadFloat(image::kScreenElementX), LoadFloat(image::kAt820068D8),
                        LoadFloat(image::kScreenElementZ), LoadFloat(image::kScreenElementWidth),
                        LoadFloat(image::kAt82004D54), LoadFloat(image::kAt82003F88), LoadFloat(image::kAt82003F64),
                        GuestAddress(0), GuestAddress(0), GuestAddress(0), 1u));
    const float anchor[4] = {LoadFloat(image::kAt820068D0), LoadFloat(image::kItemIconFirstY),
                             LoadFloat(image::kScreenElementZ), 1.0f};
    for (uint32_t i = 0; i < 4; ++i) {
        StoreFloat(n + 104 + 4 * i, anchor[i]);
        StoreFloat(n + 120 + 4 * i, anchor[i]);
    }
    GuestPtr<TaskNode> panel = framework::SpawnTask(node, 0, 0, image::kBoardSpawnName, 0, 0, 0);
    if (panel) {
        CallRegistered<&InitRecordTablePanel0>(panel.Address(), n + 120, 0, int32_t(kRecordKindUsage));
        Store32(n + 96, panel.Address());
        Store32(panel.Address() + 84, Load32(n + 84));
    } else {
        Store32(n + 96, 0);
    }
    for (const Arrow& a : kArrows) {
        GuestPtr<TaskNode> arrow = framework::SpawnTask(node, 6, 0, a.tag, 0, 0, 0);
        if (arrow) {
            guest::GuestStackFrame frame(32);
            GuestPtr<framework::Float4> position = frame.Alloc<framework::Float4>();
            position->x = LoadFloat(a.x);
            position->y = LoadFloat(a.y);
            position->z = LoadFloat(image::kRecordsBrowserDepth);
            position->w = 1.0f;
            CallRegistered<&InitArrowSprite>(arrow.Address(), Load32(n + 88), position.Address(), a.kind, 0u);
        }
        Store32(n + a.word, arrow.Address());
    }
    CallRegistered<&sound::PlaySoundEffect>(14, 0.0f);
    Store32(n + 168, 0);
    Store32(n + 172, 2);
}
GUEST_ROUTINE_AT(0x82172160, StartRecordsBrowser);

void UpdateRecordsScreen(GuestPtr<RecordsScreen> screen) {
    const RecordsBrowserImageData& d = g_recordsBrowserImageData;
    RecordsScreen& s = *screen;
    const GuestAddress pad = s.padRecord;
    bool text = false;
    if (s.state == 0) {
        const uint32_t pressed = pad != 0 ? uint32_t(GuestPtr<input::PadInputRecord>(pad)->pressed) : 0;
        if ((pressed & 0x4020) != 0 || Load8(progress::kInvitationAcceptedAddress) == 1) {
            if (const GuestAddress cur = s.currentPanel) {
                GuestPtr<RecordTablePanel> panel(cur);
                panel->padRecord = 0;
                panel->ready = 0;
                if (panel->element != 0) CallRegistered<&RequestObjectClose>(GuestAddress(panel->element));
            }
            CallRegistered<&RequestObjectClose>(GuestAddress(s.element));
            CallRegistered<&sound::PlaySoundEffect>(15, 0.0f);
            HideArrows(s);
            s.nextState = 3;
            s.state = 2;
            return;
        }
        s.blinkCounter = s.blinkCounter + 1;
        const GuestPtr<RecordTablePanel> cur(s.currentPanel);
        if (s.blinkCounter & 32) {
            ShowArrow(s.arrows[2], true);
            ShowArrow(s.arrows[3], true);
            ShowArrow(s.arrows[0], cur && int32_t(cur->scroll) != 0);
            ShowArrow(s.arrows[1], cur && int32_t(cur->scroll) < int32_t(cur->lastScroll));
        } else {
            HideArrows(s);
        }
        const uint32_t step = pad != 0 ? uint32_t(GuestPtr<input::PadInputRecord>(pad)->repeat) : 0;
        if (step & 0x0C00) {
            auto accepted = [&](int32_t c) { return CallRegistered<&IsRecordPageUnlocked>(screen.Address(), c) != 0; };
            int32_t c = s.cursor;
            if (step & 0x0400) {
                s.slideVector[0] = d.slideNext;
                for (int n = 0; n < kRecordCategoryCount; ++n) {
                    c = c >= kRecordCategoryCount - 1 ? 0 : c + 1;
                    if (accepted(c)) break;
                }
            }
            if (step & 0x0800) {
                s.slideVector[0] = d.slidePrevious;
                for (int n = 0; n < kRecordCategoryCount; ++n) {
                    c = c <= 0 ? kRecordCategoryCount - 1 : c - 1;
                    if (accepted(c)) break;
                }
            }
            s.slideVector[1] = 0.0f;
            s.slideVector[2] = 0.0f;
            s.slideVector[3] = 1.0f;
            CallRegistered<&sound::PlaySoundEffect>(18, 0.0f);
            if (cur) cur->padRecord = 0;
            const Category& cat = kCategories[c < 0 || c >= kRecordCategoryCount ? 0 : c];
            GuestPtr<framework::TaskNode> node =
                framework::SpawnTask(GuestPtr<framework::TaskNode>(screen.Address()), 0, 0,
                                     d.categoryTaskNames[c < 0 || c >= kRecordCategoryCount ? 0 : c], 0, 0, 0);
            if (!node) {
                // Departure: no task node for the new panel: nothing slides and the screen
                // stays on its category, its table scrolling again (the console
                // slid a panel that was not there).
                ZUK_LOG_WARN("game", "Records screen: no task node for category {}; it stays on category {}", c,
                             int32_t(s.shownCategory));
                if (cur) cur->padRecord = pad;
                s.incomingPanel = 0;
            } else {
                s.cursor = c;
                s.incomingPanel = BuildPanel(cat.row, node.Address(),
                                             screen.Address() + offsetof(RecordsScreen, incomingPosition), cat.kind);
                s.slideTime = 0.0f;
                s.state = 1;
            }
        }
        text = true;
    }
    if (s.state == 1) {
        s.blinkCounter = 0;
        s.slideTime = s.slideTime + input::PadTime()->frameStep;
        HideArrows(s);
        if (s.slideTime < d.slideDuration) {
            const float sine = framework::native::AngleSin(s.slideTime * d.sineFactorA * d.sineFactorB);
            const float e = sine * sine;
            for (int i = 0; i < 4; ++i) {
                s.currentPosition[i] = s.basePosition[i] + s.slideVector[i] * e;
                s.incomingPosition[i] = s.basePosition[i] - s.slideVector[i] * (1.0f - e);
            }
        } else {
            if (const GuestAddress old = s.currentPanel) GuestPtr<framework::TaskNode>(old)->state = 12;
            s.currentPanel = s.incomingPanel;
            s.incomingPanel = 0;
            if (const GuestAddress now = s.currentPanel) {
                GuestPtr<RecordTablePanel> panel(now);
                panel->padRecord = pad;
                panel->position = screen.Address() + offsetof(RecordsScreen, currentPosition);
            }
            for (int i = 0; i < 4; ++i) s.currentPosition[i] = s.basePosition[i];
            s.shownCategory = s.cursor;
            s.state = 0;
        }
        text = true;
    } else if (s.state == 2) {
        const uint32_t mode = s.element != 0 ? Load32(s.element + kElementMode) : 0;
        if (mode != 2 && mode != 4) s.state = s.nextState;
        return;
    } else if (s.state == 3) {
        if (s.exitWord != 0) Store32(s.exitWord, 1);
        CallRegistered<&flow::SetSceneKind0>();
        GuestPtr<framework::TaskNode>(screen.Address())->command = 1;
        return;
    }
    if (!text) return;
    const int32_t shown = s.shownCategory;
    CallRegistered<&DrawInfoPanelText>(0x5000022u + static_cast<uint32_t>(shown), 0u, 2u, 0u);
    CallRegistered<&render::ResetDebugText>(0);
    const double scale = g_recordsTableImageData.bodyScale;
    Print(d.textStyle, scale, scale, 0xFFFFFFFFu);
    const int32_t language = Language();
    const GuestAddress number = CallRegistered<&text::LookupText>(0x500008Eu, language);
    const float w = Measure(d.numberMeasureFormat, number, 99).w;
    Print(d.numberFormat, double(d.numberRightEdge - w), double(d.numberY), number, shown + 1);
    guest::GuestStackFrame frame(16);
    const GuestAddress hms = frame.Take(12, 4);
    CallRegistered<&flow::GetPlayTimeHms>(flow::GetPlayRecord(), hms, hms + 4, hms + 8);
    uint32_t h = Load32(hms), m = Load32(hms + 4), sec = Load32(hms + 8);
    if (h >= 10000) {
        h = 9999;
        m = 59;
        sec = 59;
    }
    Print(d.playTimeFormat, double(d.playTimeX), double(d.playTimeY),
          CallRegistered<&text::LookupText>(0x500008Du, language), h, m, sec);
}
GUEST_ROUTINE(UpdateRecordsScreen);

}  // namespace game::frontend
