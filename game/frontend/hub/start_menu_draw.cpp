// The start menu's drawing, its cursor step and its background task.
#include "game/frontend/hub/start_menu_draw.h"

#include <algorithm>
#include <cmath>

#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/math/math_angle.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/selection/select_resident.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/hub/start_menu.h"
#include "game/progress/storage_job.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

using framework::Float4;

using frontend::menu::Bits;

constexpr uint32_t kMaxEntries = 5;

}  // namespace

int32_t MoveMenuCursor(GuestAddress listAddress, uint32_t buttons) {
    GuestPtr<MenuHubList> list(listAddress);
    const int32_t first = list->firstIndex, last = list->lastIndex;
    const int16_t start = list->cursor;
    int32_t step = (buttons & 0x2000u) ? -1 : (buttons & 0x1000u) ? 1 : 0;
    if (step != 0) {
        int16_t c = start;
        do {
            c = int16_t(c + step);
            if (c < first) c = int16_t(last);
            if (c > last) c = int16_t(first);
        } while (c != start && Load32(list->entryTable + 20u * uint32_t(int32_t(c))) == 0u);
        list->cursor = c;
    }
    return list->cursor;
}
GUEST_ROUTINE_AT(0x8216C7D0, MoveMenuCursor);

void DrawStartMenu(GuestPtr<StartMenuTask> task) {
    const int32_t n = task->updateCounter;
    GuestPtr<StartMenuBackground> bg(task->background);
    if (bg) {
        bg->swayA.x = LoadFloat(image::kMenuSwayAmplitude) *
                      (framework::AngleCos(float(n % 10000) * LoadFloat(image::kAt820040EC)) - 1.0f);
        bg->swayW.x = LoadFloat(image::kPictureFadeColour) *
                      (framework::AngleSin(float(n % 5000) * LoadFloat(image::kMenuPulseRate)) - 1.0f);
    }
    GuestPtr<frontend::SelectResidentBlock> block(task->block);
    GuestPtr<MenuHubList> list = StartMenuListAt(0);
    const int32_t language = int32_t(Load32(flow::kLanguageWordAddress));
    // The text extent and the footer's colour.
    GuestStackFrame frame(32);
    GuestAddress extent = frame.Alloc<Float4>().Address();
    const uint64_t spacing = Load64(image::kAt82006828);
    for (uint32_t i = 0; i < kMaxEntries; ++i) {
        GuestPtr<StartMenuEntry> entry = GuestPtr<StartMenuEntry>(image::kStartMenuEntryTable) + i;
        if (entry->text == 0u) {
            if (bg && bg->entrySprites[i] != 0u) Store32(bg->entrySprites[i] + 192, 1);
            break;
        }
        GuestAddress text = text::LookupText(entry->text, language);
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent, extent + 4, image::kAt82007580, text);
        float w = LoadFloat(extent);
        float scale = w > 0.0f ? std::min(LoadFloat(image::kStartMenuEntryMaxWidth) / w, 1.0f) : 1.0f;
        float x = __builtin_fmaf(float(i), LoadFloat(image::kAt8200DED4), LoadFloat(image::kAt8200DEC8));
        float y = __builtin_fmaf(float(i), LoadFloat(image::kAt8200DED0), LoadFloat(image::kAt8200DECC));
        if (int32_t(i) == list->cursor) {
            uint32_t colour = (input::PadTime()->frameCounter & 0x4u) ? 0xFFFFFFFFu : 0xFFFF00FFu;
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kCursorFormat, Bits(x), Bits(y), spacing,
                            colour, Bits(scale), spacing, text);
            if (block) {
                float x0 = x - LoadFloat(image::kAt8200DED4);
                float y0 = y - LoadFloat(image::kAt82003F3C);
                float y1 = y - LoadFloat(image::kAt8200091C) + LoadFloat(image::kAt82005004);
                float s = framework::AngleSin(float(n) * LoadFloat(image::kAt82006910));
                float x2 = x0 + s * LoadFloat(image::kAt8200CD5C) + LoadFloat(image::kAt8200A3DC);
                float xr = x0 + LoadFloat(image::kLoadingX);
                const float xs[6] = {x0, x0, x2, x2, xr, xr}, ys[6] = {y0, y1, y0, y1, y0, y1};
                for (int v = 0; v < 6; ++v)
                    block->highlightVertices[v] = {xs[v], ys[v], LoadFloat(image::kAt82003F64), 1.0f};
                render::DrawPolygonFloatColours(6, GuestPtr<Float4>(block.Address() + 56),
                                                GuestPtr<Float4>(block.Address() + 152), 2, 0.0f);
            }
        } else {
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kRowFormat, Bits(x), Bits(y), spacing,
                            0xC0C0C0FFu, Bits(scale), spacing, text);
        }
        if (bg && bg->entrySprites[i] != 0u) {
            GuestPtr<fight::DriftElement> sprite(bg->entrySprites[i]);
            sprite->x = x - LoadFloat(image::kAt8200DED8);
            sprite->y = y - LoadFloat(image::kAt82003F2C);
            sprite->placed = 1;
            sprite->message = 6;
        }
    }
    GuestPtr<Float4> colour = frame.Alloc<Float4>();
    *colour = {0.0f, 0.0f, 0.0f, LoadFloat(image::kAt82003F68)};
    render::DrawScreenRectColour(0.0f, LoadFloat(image::kHeaderBarY), LoadFloat(image::kAt820067AC),
                                 LoadFloat(image::kAt82003EA4), LoadFloat(image::kAt820068E8), colour, 0);
    render::SetDebugItemDepth(LoadFloat(image::kAt820067AC));
    GuestAddress footer = text::LookupText(0x06000001, language);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent, extent + 4, image::kAt82006884, footer);
    float fx = LoadFloat(image::kAt820068A8) - LoadFloat(extent);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kAt82006874, Bits(fx),
                    Load64(image::kStartMenuFooterY), 0xFFFFFFFFu, footer);
    render::SetDebugItemDepth(0.0f);
}
GUEST_ROUTINE_AT(0x8216CA30, DrawStartMenu);

namespace {

struct SpriteSpec {
    uint32_t slot;  // node offset
    int32_t index;
    float first[4];
    GuestAddress firstAddr[4];  // non-zero: the float at that address replaces first[k]
    GuestAddress second[2];
    GuestAddress description;
    int32_t count;
    int32_t anchor;  // 0 none, 1 node+80, 2 node+96, 3 menu task +140
    int32_t flag;
};

}  // namespace

void StartMenuBackgroundStart(GuestPtr<StartMenuBackground> node) {
    // The holder is built from the resident file loaded by the menu; its size is
    // the file's loaded size in the resident block.
    GuestPtr<framework::TaskNode> parentTask(node->header.parent);
    GuestPtr<StartMenuTask> menu(parentTask.Address());
    GuestPtr<frontend::SelectResidentBlock> block(parentTask ? uint32_t(menu->block) : 0u);
    uint32_t size = block ? uint32_t(block->menuLoad[3]) : 0u;
    node->textureSet = render::LoadTextureSet(node->residentData, size).Address();
    GuestStackFrame frame(32);
    GuestPtr<Float4> first = frame.Alloc<Float4>();
    GuestPtr<Float4> second = frame.Alloc<Float4>();
    auto spawn = [&](int32_t index, float x, float y, float z, float sx, float sy, GuestAddress description,
                     int32_t count, GuestAddress anchor, int32_t flag) {
        *first = {x, y, z, 1.0f};
        *second = {sx, sy, 0.0f, 1.0f};
        return CallRegistered<&fight::SpawnDriftTask>(node->textureSet, index, first.Address(), second.Address(),
                                                      description, count, anchor, flag);
    };
    const GuestAddress anchorA = node.Address() + 80, anchorW = node.Address() + 96;
    const GuestAddress anchorMenu = parentTask ? parentTask.Address() + 140 : 0u;
    // A1, A2.
    const GuestAddress descA[2] = {image::kBackdropSpriteA1, image::kBackdropSpriteA2};
    for (uint32_t k = 0; k < 2; ++k) {
        GuestAddress s =
            spawn(0, k == 0 ? 0.0f : LoadFloat(image::kBackdropSpriteA2X), 0.0f, LoadFloat(image::kAt82003F48),
                  LoadFloat(image::kBackdropSpriteAWidth), LoadFloat(image::kAt82003EA0), descA[k], 10, anchorA, 0);
        node->spritesA[k] = s;
        if (s != 0) GuestPtr<fight::DriftElement>(s)->motionHook = image::kStartMenuHookA;
    }
    // The ten entry sprites, hidden until the drawing places them.
    for (uint32_t k = 0; k < 10; ++k) {
        GuestAddress s =
            spawn(1, 0.0f, 0.0f, LoadFloat(image::kAt82003F3C), LoadFloat(image::kStartMenuEntrySpriteHeight),
                  LoadFloat(image::kAt82005004), image::kBackdropEntrySprite, 0, 0, 0);
        node->entrySprites[k] = s;
        if (s == 0) continue;
        GuestPtr<fight::DriftElement> e(s);
        e->motionKind = 2;
        e->message = 1;
        e->motionHook = image::kStartMenuHookEntry;
    }
    // O1, O2 around the online screens.
    const GuestAddress descO[2] = {image::kBackdropSpriteO1, image::kBackdropSpriteO2};
    for (uint32_t k = 0; k < 2; ++k) {
        GuestAddress s = spawn(3, k == 0 ? 0.0f : LoadFloat(image::kAt82003D10), 0.0f, LoadFloat(image::kAt82003F2C),
                               LoadFloat(image::kAt82003D10), LoadFloat(image::kSpriteY), descO[k], 3, anchorMenu, 0);
        node->onlineSprites[k] = s;
        if (s == 0) continue;
        GuestPtr<fight::DriftElement> e(s);
        if (k == 1) e->mirrored = 1;
        e->message = 1;
        e->motionHook = image::kStartMenuHookOnline;
    }
    // W1..W3.
    const GuestAddress descW[3] = {image::kBackdropSpriteW1, image::kBackdropSpriteW2, image::kBackdropSpriteW3};
    const float wx[3] = {0.0f, LoadFloat(image::kCountTotalMaxWidth), LoadFloat(image::kAt82007D64)};
    for (uint32_t k = 0; k < 3; ++k) {
        GuestAddress s = spawn(4, wx[k], 0.0f, LoadFloat(image::kAt82006F84), LoadFloat(image::kCountTotalMaxWidth),
                               LoadFloat(image::kAt82006E44), descW[k], 9, anchorW, 1);
        node->waveSprites[k] = s;
        if (s == 0) continue;
        GuestPtr<fight::DriftElement> e(s);
        e->motionKind = 1;
        e->colourBytes[3] = 191;
        e->message = 6;
        e->motionHook = image::kStartMenuHookW;
    }
    // The two generic nodes that read the resident data.
    GuestPtr<framework::TaskNode> current = framework::Scheduler()->current;
    GuestPtr<framework::TaskNode> a = framework::SpawnTask(current, 13, 2, 0, 0, 0, 0);
    if (a) {
        a->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        Store32(a.Address() + 100, node->residentData);
        StoreFloat(a.Address() + 92, LoadFloat(image::kAt82003FE0));
        Store8(a.Address() + 104, 0);
        Store8(a.Address() + 105, 1);
        Store8(a.Address() + 106, 1);
        Store8(a.Address() + 108, 0);
        Store8(a.Address() + 90, 1);
        Store8(a.Address() + 91, 1);
    }
    GuestPtr<framework::TaskNode> b = framework::SpawnTask(current, 13, 8, 0, 0, 0, 0);
    if (b) {
        b->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        Store8(b.Address() + 91, 1);
        Store8(b.Address() + 90, 1);
        StoreFloat(b.Address() + 92, LoadFloat(image::kAt8200CDA4));
        Store32(b.Address() + 100, node->residentData);
        for (uint32_t o = 104; o <= 107; ++o) Store8(b.Address() + o, 1);
        Store8(b.Address() + 109, 1);
    }
    node->header.wordC = 1;
}
GUEST_ROUTINE_AT(0x8216D068, StartMenuBackgroundStart);

}  // namespace game::frontend
