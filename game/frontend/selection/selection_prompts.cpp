// A side's prompt (a blinking instruction over a background element) and
// the side's option page information panel: its slide, model preview, icons
// and the description lines its element scrolls.
#include "game/frontend/selection/selection_prompts.h"

#include <cstring>

#include "game/frontend/selection/selection_cells.h"
#include "game/frontend/selection/drawing/selection_sprites.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/math/math_angle.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/buffer_slot.h"
#include "game/flow/modes/memory_modes.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/variant_table.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/sprite_recorders.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

constexpr uint32_t kLineBytes = 256;  // one printed line, its '%' doubled
constexpr uint32_t kShortLineMark = 0xB6;
constexpr uint32_t kLineTableEntries = 256;
constexpr uint32_t kDescriptionText = 0x03000217;
constexpr uint16_t kPreviewTurn = 364;

float Step() { return input::PadTime()->frameStep; }

// Copies at most `count` bytes of `from` (stopping at its end) into `out`
// after `used` bytes, every '%' doubled, and ends it; the new length. The
// buffer holds kLineBytes.
uint32_t AppendDoubled(GuestAddress out, uint32_t used, GuestAddress from, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t c = Load8(from + i);
        if (c == 0) break;
        const uint32_t need = c == '%' ? 2u : 1u;
        if (used + need >= kLineBytes) break;
        Store8(out + used++, c);
        if (c == '%') Store8(out + used++, '%');
    }
    Store8(out + used, 0);
    return used;
}

// The length of the text up to its next line feed or its end.
uint32_t LineLength(GuestAddress text) {
    uint32_t n = 0;
    for (uint8_t c = Load8(text); c != 0 && c != '\n'; c = Load8(text + ++n)) {}
    return n;
}

void PrintLine(float x, float y, GuestAddress line, uint32_t colour) {
    GuestStackFrame frame(16);
    const GuestAddress args = frame.Take(8, 8);
    Store64(args, colour);
    CallRegistered<&render::DebugPrintAtCounted>(x, y, line, args, 1u);
}

GuestAddress SpawnElement(GuestAddress parent, float x, const float (&rest)[4], float time, GuestAddress mode) {
    const float frames = Step() > 0.0f ? 2.0f * time / Step() : 0.0f;
    return CallRegistered<&SpawnScreenElementTask>(GuestPtr<framework::TaskNode>(parent), x, rest[0], rest[1], rest[2],
                                                   rest[3], frames, frames, GuestAddress{0}, GuestAddress{0}, mode, 0u);
}

}  // namespace

// ---- the side prompt ------------------------------------------------------------------------------

void StartSidePrompt(GuestPtr<SidePrompt> prompt) {
    const SelectionImageData& d = g_selectionImageData;
    prompt->mode = 0;
    prompt->counter = 0;
    const float x = d.promptElementX[prompt->side != 0 ? 1 : 0];
    prompt->element = SpawnElement(prompt.Address(), x, d.promptElement, d.promptElementTime,
                                   prompt.Address() + offsetof(SidePrompt, elementMode));
    prompt->counter = 0;
    prompt->runMask = 8;
    prompt->drawEnabled = 1;
}
GUEST_ROUTINE(StartSidePrompt);

void UpdateSidePrompt(GuestPtr<SidePrompt> prompt) {
    switch (prompt->mode) {
        case 0:
            if (prompt->elementMode == kElementOpen) prompt->mode = 1;
            return;
        case 2: {
            const int32_t before = prompt->counter;
            prompt->counter = before + 1;
            // Departure: without an element nothing reports the close: the prompt ends at
            // once (it would wait for ever).
            if (prompt->element == 0) {
                GuestPtr<framework::TaskNode>(prompt.Address())->command = framework::kTaskCommandEnd;
                return;
            }
            if (before == 1) {
                CallRegistered<&RequestObjectClose>(GuestAddress(prompt->element));
                return;
            }
            if (prompt->elementMode == kElementClosed)
                GuestPtr<framework::TaskNode>(prompt.Address())->command = framework::kTaskCommandEnd;
            return;
        }
        default:
            return;
    }
}
GUEST_ROUTINE(UpdateSidePrompt);

void DrawSidePrompt(GuestPtr<SidePrompt> prompt) {
    const SelectionImageData& d = g_selectionImageData;
    const int32_t mode = prompt->mode;
    if (!(mode == 1 || (mode == 2 && prompt->counter <= 1))) return;
    const GuestAddress text = prompt->text;
    if (text == 0) return;
    const uint32_t colour = (input::PadTime()->frameCounter & 0x4u) == 0 ? 0xFFFFFFFFu : 0xFFFF00FFu;
    const float x = d.promptTextX[prompt->side != 0 ? 1 : 0];
    {
        GuestStackFrame frame(16);
        const GuestAddress args = frame.Take(8, 8);
        StoreDouble(args, d.promptSizeValue);
        if (d.promptSizeFormat != 0) CallRegistered<&render::DebugPrintCounted>(d.promptSizeFormat, args, 1u);
    }
    GuestStackFrame frame(kLineBytes + 16);
    const GuestAddress line = frame.Take(kLineBytes, 16);
    // The first line: the prefix (it takes the colour) and the text.
    uint32_t used = 0;
    if (d.promptPrefix != 0) {
        for (uint32_t i = 0; i < 8; ++i) {
            const uint8_t c = Load8(d.promptPrefix + i);
            if (c == 0) break;
            Store8(line + used++, c);
        }
    }
    const uint32_t first = LineLength(text);
    AppendDoubled(line, used, text, first);
    if (Load8(text + first) == 0) {
        PrintLine(x, d.promptY1, line, colour);
        return;
    }
    const GuestAddress second = text + first + 1;
    const uint32_t secondLength = LineLength(second);
    if (Load8(second + secondLength) == 0) {
        PrintLine(x, d.promptY2[0], line, colour);
        AppendDoubled(line, 0, second, secondLength);
        PrintLine(x, d.promptY2[1], line, colour);
        return;
    }
    PrintLine(x, d.promptY3[0], line, colour);
    AppendDoubled(line, 0, second, secondLength);
    PrintLine(x, d.promptY3[1], line, colour);
    AppendDoubled(line, 0, second + secondLength + 1, kLineBytes);
    PrintLine(x, d.promptY3[2], line, colour);
}
GUEST_ROUTINE(DrawSidePrompt);

int32_t ToggleSelectionInfoElement(GuestPtr<InfoPanelTask> panel) {
    const SelectionImageData& d = g_selectionImageData;
    if (panel->scrollShown == 0) {
        if (panel->panelMode == kElementClosed && panel->iconCount >= 1) {
            panel->scrollElement =
                SpawnElement(panel.Address(), d.panelElementX[panel->side != 0 ? 1 : 0], d.panelElement,
                             d.panelElementTime, panel.Address() + offsetof(InfoPanelTask, panelMode));
            if (panel->scrollElement != 0) panel->scrollShown = 1;
        }
    } else {
        if (const GuestAddress element = panel->scrollElement) {
            CallRegistered<&RequestObjectClose>(element);
            panel->scrollElement = 0;
        }
        panel->scrollShown = 0;
    }
    return panel->scrollShown;
}
GUEST_ROUTINE(ToggleSelectionInfoElement);

// ---- the information panel --------------------------------------------------------------------

namespace {

GuestPtr<SelectResidentBlock> BlockOf(GuestPtr<InfoPanelTask> panel) {
    const GuestAddress screen = panel->header.parent.Address();
    if (screen == 0) return GuestPtr<SelectResidentBlock>();
    return GuestPtr<SelectResidentBlock>(GuestPtr<SelectionScreenTask>(screen)->residentBlock);
}

void ReleasePreview(GuestPtr<InfoPanelTask> panel) {
    if (const GuestAddress node = panel->previewNode) {
        CallRegistered<&fight::ReleaseBufferSlot>(node);
        panel->previewNode = 0;
    }
}

float SlideX(GuestPtr<InfoPanelTask> panel, float f) {
    const SelectionImageData& d = g_selectionImageData;
    const float s = framework::AngleSin((f < 1.0f ? f : 1.0f) * d.panelSlideAngle);
    return panel->side == 0 ? s * d.panelTravel + d.panelMargin
                            : d.panelScreenWidth - s * d.panelTravel - d.panelMargin;
}

void Slide(GuestPtr<InfoPanelTask> panel) {
    const SelectionImageData& d = g_selectionImageData;
    switch (panel->slideState) {
        case 0: {
            panel->x = SlideX(panel, panel->slideFactor);
            float f = panel->slideFactor + Step() * d.panelSlideSpeed;
            if (f > 1.0f) {
                f = 1.0f;
                panel->slideState = 1;
            }
            panel->slideFactor = f;
            panel->shown = 1;
            break;
        }
        case 1:
            panel->shown = panel->slideFactor > 0.0f ? 1 : 0;
            break;
        case 2: {
            panel->x = SlideX(panel, panel->slideFactor);
            float f = panel->slideFactor - Step() * d.panelSlideSpeed;
            if (!(f > 0.0f)) {
                panel->slideFactor = 0.0f;
                panel->slideState = 1;
                panel->shown = 0;
            } else {
                panel->slideFactor = f;
                panel->shown = 1;
            }
            if (panel->scrollElement != 0 && panel->scrollShown != 0) ToggleSelectionInfoElement(panel);
            panel->lineCount = 0;
            panel->topLine = 0;
            panel->iconFirstLine[0] = -1;
            for (be<uint32_t>& icon : panel->iconSprites)
                if (icon != 0) GuestPtr<InfoPanelIcon>(icon)->shown = 0;
            ReleasePreview(panel);
            break;
        }
        default:
            break;
    }
}

void Preview(GuestPtr<InfoPanelTask> panel) {
    const int16_t mode = flow::GetGameState()->gameMode;
    if (mode == flow::kGameModeTeam || mode == flow::kGameModeTeamVersus) return;
    if (panel->shown == 0) {
        ReleasePreview(panel);
        return;
    }
    const uint16_t viewMask = uint16_t(1u << ((panel->side & 1) + 1));
    if (panel->previewPage != panel->page) {
        ReleasePreview(panel);
        const GuestAddress parent =
            panel->header.parent ? GuestAddress(GuestPtr<SelectionScreenTask>(panel->header.parent.Address())->parent)
                                 : 0u;
        panel->previewNode = CallRegistered<&fight::UpdateBufferSlotOwners>(parent, int32_t(panel->character),
                                                                            int32_t(panel->variant), panel->page + 1);
        if (const GuestAddress node = panel->previewNode) GuestPtr<framework::TaskNode>(node)->runMask = viewMask;
        panel->previewAngle = 0;
        panel->previewPage = panel->page;
    }
    const GuestAddress node = panel->previewNode;
    if (node != 0 && CallRegistered<&fight::GetEntryWord100>(node) != 0) {
        GuestPtr<framework::TaskNode>(node)->runMask = viewMask;
        CallRegistered<&fight::SetEntryVec3>(node, 0.0f, g_selectionImageData.panelPreviewHeight, 0.5f);
        panel->previewAngle = uint16_t(panel->previewAngle + kPreviewTurn);
        StoreFloat(node + 132, float(uint32_t(panel->previewAngle)) * g_selectionImageData.panelAngleUnit);
    }
}

void Icons(GuestPtr<InfoPanelTask> panel) {
    const uint32_t mask = CallRegistered<&GetVariantWord60>(int32_t(panel->character), panel->page + 1);
    panel->iconCount = 0;
    for (uint32_t b = 0; b < 32 && panel->iconCount < kInfoPanelIcons; ++b) {
        if ((mask & (1u << b)) == 0) continue;
        const GuestAddress icon = panel->iconSprites[panel->iconCount];
        if (icon == 0) break;
        GuestPtr<InfoPanelIcon>(icon)->group.cellByte = uint8_t(b);
        panel->iconCount = int8_t(panel->iconCount + 1);
    }
}

void BuildLines(GuestPtr<InfoPanelTask> panel) {
    if (panel->panelMode != kElementOpen || panel->iconCount < 1 || panel->iconFirstLine[0] >= 0) return;
    GuestPtr<SelectResidentBlock> block = BlockOf(panel);
    if (!block) return;
    const uint32_t side = panel->side != 0 ? 1u : 0u;
    const GuestAddress lines =
        block.Address() + offsetof(SelectResidentBlock, lineTables) + 4u * kLineTableEntries * side;
    const GuestAddress buffer =
        block.Address() + offsetof(SelectResidentBlock, textBuffers) + kSelectTextBufferSize * side;
    const GuestAddress end = buffer + kSelectTextBufferSize;
    panel->iconFirstLine[0] = 0;
    panel->lineCount = 0;
    GuestAddress write = buffer;
    const int32_t language = flow::GetGameState()->textLanguage;
    for (int32_t k = 0; k < panel->iconCount; ++k) {
        uint32_t count = uint32_t(panel->lineCount);
        // Departure: stops at the table's 256 lines and the buffer's 81,920 bytes (the
        // console did not test either).
        if (count + 1 >= kLineTableEntries || write >= end) {
            ZUK_LOG_WARN("game", "Selection panel {}: the description lines stop at icon {}", side, k);
            for (int32_t j = k; j < kInfoPanelIcons; ++j) panel->iconFirstLine[j + 1] = int16_t(count);
            break;
        }
        Store32(lines + 4u * count, g_selectionImageData.panelSeparatorText);
        ++count;
        const uint8_t cell = GuestPtr<InfoPanelIcon>(panel->iconSprites[k])->group.cellByte;
        const GuestAddress text = CallRegistered<&text::LookupText>(kDescriptionText + cell, language);
        uint32_t n = 0;
        if (text != 0) {
            while (write + n + 1 < end && Load8(text + n) != 0) {
                Store8(write + n, Load8(text + n));
                ++n;
            }
        }
        Store8(write + n, 0);
        const int32_t split =
            CallRegistered<&text::SplitTextLines>(write, lines + 4u * count, kLineTableEntries - count);
        count += uint32_t(split > 0 ? split : 0);
        panel->lineCount = int16_t(count);
        panel->iconFirstLine[k + 1] = int16_t(count);
        write += n + 1;
    }
}

float LineHeight(GuestAddress line) {
    const SelectionImageData& d = g_selectionImageData;
    return (line != 0 && Load8(line) == kShortLineMark) ? d.panelShortLineHeight : d.panelLineHeight;
}

}  // namespace

namespace {

constexpr uint32_t kSpriteFlags = 6;
constexpr int32_t kFrontEndArena = 5;
constexpr int32_t kIconEntry = 9;

void SetUpGroup(GuestAddress node, uint32_t groupWord, GuestAddress spriteTemplate, GuestAddress textures, uint8_t cell,
                float y, float z, float scaleX, float scaleY) {
    InitGroup(node, groupWord, spriteTemplate, textures, cell);
    FillEntry(node, 0.0f, y, z, scaleX, scaleY);
    GuestPtr<framework::TaskNode>(node)->runMask = 8;
}

GuestAddress SpawnChild(GuestPtr<InfoPanelTask> panel) {
    GuestPtr<framework::TaskNode> node = CallRegistered<&framework::SpawnTaskUnderCurrent>(
        kSpriteFlags, 0, g_selectionImageData.panelChildName, 0u, 0u, 0u);
    if (node) node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    return node.Address();
}

}  // namespace

void StartInfoPanel(GuestPtr<InfoPanelTask> panel) {
    const SelectionImageData& d = g_selectionImageData;
    const int32_t side = panel->side != 0 ? 1 : 0;
    // The screen's texture data is entry 0 of its resident file: its size is
    // the entry's within the bytes read.
    uint32_t size = 0;
    if (GuestPtr<SelectResidentBlock> block = BlockOf(panel)) {
        framework::OffsetTableEntry e;
        if (framework::LocateOffsetTableEntry(block->selectData, block->selectLoad[3], 0, e) ==
                framework::OffsetTableStatus::kOk &&
            e.address == panel->textureData)
            size = e.size;
    }
    const GuestAddress holder =
        panel->textureData != 0
            ? CallRegistered<&render::LoadTextureSet>(GuestAddress(panel->textureData), size).Address()
            : 0u;
    panel->textures = holder;
    SetUpGroup(panel.Address(), 1, d.sideTemplates + 64u * uint32_t(side), holder, uint8_t(side == 0 ? 24 : 8),
               d.panelPosition[0], d.panelPosition[1], d.panelScale[0], d.panelScale[1]);
    GuestPtr<render::SpriteEntry> entry(panel.Address() + 112);
    entry->offset[0] = d.panelPlacement[side][0];
    entry->offset[1] = d.panelPlacement[side][1];
    for (int32_t k = 0; k < kInfoPanelPages; ++k) {
        const GuestAddress tab = SpawnChild(panel);
        panel->childSprites[k] = tab;
        if (tab == 0) continue;
        SetUpGroup(tab, 1, 0u, holder, 23, d.panelPosition[0], d.panelPosition[1], d.tabScale, d.tabScale);
        GuestPtr<render::SpriteEntry> e(tab + 112);
        e->offset[0] = d.tabScale;
        e->offset[1] = d.tabScale;
    }
    panel->frameSprite = SpawnChild(panel);
    if (panel->frameSprite != 0)
        SetUpGroup(panel->frameSprite, 2, d.frameTemplate, holder, 12, d.panelPosition[0], d.panelPosition[1],
                   d.frameScale, d.frameScale);
    for (int32_t k = 0; k < kInfoPanelIcons; ++k) {
        GuestPtr<framework::TaskNode> node =
            CallRegistered<&framework::SpawnTaskUnderCurrent>(kSpriteFlags, 0, d.panelChildName, 0u, 0u, 0u);
        panel->iconSprites[k] =
            node ? CallRegistered<&SetUpInfoPanelIcon>(GuestPtr<InfoPanelIcon>(node.Address())) : 0u;
    }
    panel->slideFactor = 0.0f;
    panel->lineCount = 0;
    panel->iconFirstLine[0] = -1;
    panel->topLine = 0;
    panel->panelMode = kElementClosed;
    panel->iconCount = 0;
    panel->header.runMask = 8;
    panel->slideState = 1;
    panel->header.hookEnabled = 1;
    panel->header.wordC = 1;
}
GUEST_ROUTINE(StartInfoPanel);

GuestAddress SetUpInfoPanelIcon(GuestPtr<InfoPanelIcon> icon) {
    const SelectionImageData& d = g_selectionImageData;
    GuestPtr<framework::TaskNode> node(icon.Address());
    node->descriptor = GuestPtr<framework::TaskDescriptor>(d.iconDescriptor);
    // The icons' textures: entry 9 of the resident front-end block, located
    // within the arena's bytes.
    GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(kFrontEndArena);
    const uint32_t bytes = arena->current > arena->base ? arena->current - arena->base : 0u;
    framework::OffsetTableEntry entry;
    GuestAddress holder = 0;
    if (arena->base != 0 &&
        framework::LocateOffsetTableEntry(arena->base, bytes, kIconEntry, entry) == framework::OffsetTableStatus::kOk)
        holder = CallRegistered<&render::LoadTextureSet>(entry.address, entry.size).Address();
    icon->holder = holder;
    SetUpGroup(icon.Address(), 1, d.iconTemplate, holder, 0, 0.0f, d.iconDepth, d.iconScale, d.iconScale);
    icon->shown = 0;
    node->hookEnabled = 1;
    node->wordC = 1;
    return icon.Address();
}
GUEST_ROUTINE(SetUpInfoPanelIcon);

void UpdateInfoPanel(GuestPtr<InfoPanelTask> panel) {
    Slide(panel);
    Preview(panel);
    Icons(panel);
    BuildLines(panel);
}
GUEST_ROUTINE(UpdateInfoPanel);

int32_t ScrollInfoPanelText(GuestPtr<InfoPanelTask> panel, uint32_t bits) {
    if (panel->scrollShown == 0) {
        if ((bits & 0x200) == 0) return 0;
        ToggleSelectionInfoElement(panel);
        return 1;
    }
    if ((bits & 0x2000) != 0) {
        if (panel->topLine > 0) panel->topLine = int16_t(panel->topLine - 1);
    } else if ((bits & 0x1000) != 0) {
        const int32_t top = panel->topLine, count = panel->lineCount;
        if (top + 1 < count) {
            GuestPtr<SelectResidentBlock> block = BlockOf(panel);
            float sum = 0.0f;
            if (block) {
                const GuestAddress lines = block.Address() + offsetof(SelectResidentBlock, lineTables) +
                                           4u * kLineTableEntries * (panel->side != 0 ? 1u : 0u);
                for (int32_t i = top; i < count && i < int32_t(kLineTableEntries); ++i)
                    sum += LineHeight(Load32(lines + 4u * uint32_t(i)));
            }
            if (!(sum < g_selectionImageData.panelWindowHeight)) panel->topLine = int16_t(top + 1);
        }
    } else if ((bits & 0x4260) != 0) {
        ToggleSelectionInfoElement(panel);
    }
    return 1;
}
GUEST_ROUTINE(ScrollInfoPanelText);

// ---- the information panel's drawing -----------------------------------------------------------

namespace {

constexpr uint32_t kTitleBytes = 256;
constexpr uint32_t kHintText = 0x03000215;

// A sprite child of the panel (a tab, the frame or an icon).
GuestPtr<StageItem> Child(GuestAddress node) { return GuestPtr<StageItem>(node); }

void PrintCounted(float x, float y, GuestAddress format, std::initializer_list<uint64_t> values) {
    if (format == 0) return;
    GuestStackFrame frame(48);
    const GuestAddress args = frame.Take(32, 8);
    uint32_t n = 0;
    for (uint64_t v : values) Store64(args + 8u * n++, v);
    CallRegistered<&render::DebugPrintAtCounted>(x, y, format, args, n);
}

void DrawTabs(GuestPtr<InfoPanelTask> panel, float px, float py, int32_t side) {
    const SelectionImageData& d = g_selectionImageData;
    int32_t v = 0, n = 0;
    for (int32_t k = 0; k < kInfoPanelPages; ++k) {
        if (panel->pageUsable[k] == 0) continue;
        ++v;
        if (k < panel->page) ++n;
    }
    if (side != 0) n = v - 1 - n;
    const float start = side == 0 ? px - d.tabRowWidth + d.tabStartX[0] : px + d.tabStartX[1];
    const float step = side == 0 ? d.tabStep : -d.tabStep;
    for (int32_t i = 0; i < kInfoPanelPages; ++i) {
        const GuestAddress node = panel->childSprites[i];
        if (node == 0) continue;
        GuestPtr<StageItem> tab = Child(node);
        if (i >= v) {
            tab->shown = 0;
            continue;
        }
        tab->x = start + float(i) * step;
        tab->y = py + d.tabY;
        tab->width = d.tabDepth;
        tab->shown = 1;
        tab->group.cellByte = uint8_t(i == n ? 13 : 23);
        if (i != n || panel->frameSprite == 0) continue;
        GuestPtr<StageItem> frame = Child(panel->frameSprite);
        frame->x = tab->x + d.tabFrameOffset[0];
        frame->y = tab->y + d.tabFrameOffset[1];
        frame->width = d.tabFrameDepth;
        frame->shown = 1;
        const float c =
            (1.0f + framework::AngleSin(float(input::PadTime()->frameCounter & 31u) * d.tabPulse)) * d.tabPulseScale +
            0.5f;
        frame->scale[0] = c;
        frame->scale[1] = c;
        frame->scale[2] = c;
        frame->opacity = 1.0f;
    }
}

void DrawPageText(GuestPtr<InfoPanelTask> panel, float py, int32_t side) {
    const SelectionImageData& d = g_selectionImageData;
    GuestStackFrame frame(kTitleBytes + 32);
    GuestPtr<be<uint32_t>> out = frame.Alloc<be<uint32_t>>();
    *out = 0;
    CallRegistered<&GetIndexedTextPointer>(int32_t(panel->character), int32_t(panel->variant), panel->page + 1, out);
    const GuestAddress text = *out;
    if (text == 0) return;
    const float tx = d.pageTextX[side];
    const uint32_t first = LineLength(text);
    if (Load8(text + first) == 0) {
        PrintCounted(tx, py + d.pageTextY[0], d.pageTextFormat, {0xFFFFFFFFu, text});
        return;
    }
    // The title line, cut at its buffer.
    const GuestAddress title = frame.Take(kTitleBytes, 8);
    const uint32_t n = first < kTitleBytes - 1 ? first : kTitleBytes - 1;
    for (uint32_t i = 0; i < n; ++i) Store8(title + i, Load8(text + i));
    Store8(title + n, 0);
    PrintCounted(tx, py + d.pageTextY[1], d.pageTextFormat, {0xFFFFFFFFu, title});
    PrintCounted(tx, py + d.pageTextY[2], d.pageTextFormat, {0xFFFFFFFFu, text + first + 1});
}

}  // namespace

void DrawInfoPanel(GuestPtr<InfoPanelTask> panel) {
    const SelectionImageData& d = g_selectionImageData;
    if (panel->shown == 0) return;
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    const int32_t side = panel->side != 0 ? 1 : 0;
    const float px = panel->x, py = panel->y;
    DrawTabs(panel, px, py, side);
    DrawPageText(panel, py, side);
    const bool blink = (input::PadTime()->frameCounter & 0x10u) != 0;
    if (panel->scrollShown != 0 && blink) {
        PrintCounted(px - d.pageArrowOffset, py + d.tabY, d.pageArrowFormat, {0xFFFFFFu});
        PrintCounted(px + d.pageArrowOffset, py + d.tabY, d.pageArrowFormat, {0xFFFFFFu});
    }
    if (panel->scrollElement == 0) {
        if (panel->slideState != 2) {
            for (int32_t k = 0; k < kInfoPanelIcons; ++k) {
                const GuestAddress icon = panel->iconSprites[k];
                if (icon == 0) continue;
                CallRegistered<&GetGridSlotPosition>(icon, side, k);
                GuestPtr<InfoPanelIcon>(icon)->shown = k < panel->iconCount ? 1 : 0;
            }
        }
    } else {
        for (be<uint32_t>& icon : panel->iconSprites)
            if (icon != 0) GuestPtr<InfoPanelIcon>(icon)->shown = 0;
        if (panel->panelMode == kElementOpen) {
            GuestStackFrame frame(16);
            const GuestAddress args = frame.Take(16, 8);
            Store64(args, 0xFFFFFFFFu);
            StoreDouble(args + 8, d.lineSizeValue);
            if (d.lineSizeFormat != 0) CallRegistered<&render::DebugPrintCounted>(d.lineSizeFormat, args, 2u);
            GuestPtr<SelectResidentBlock> block = BlockOf(panel);
            const GuestAddress lines = block ? block.Address() + offsetof(SelectResidentBlock, lineTables) +
                                                   4u * kLineTableEntries * uint32_t(side)
                                             : 0u;
            int32_t i = panel->topLine, k = 0;
            float y = d.lineFirstY;
            const int32_t count = panel->lineCount;
            while (lines != 0 && i < count && i < int32_t(kLineTableEntries)) {
                while (k < kInfoPanelIcons && panel->iconFirstLine[k + 1] <= i) ++k;
                const GuestAddress line = Load32(lines + 4u * uint32_t(i));
                if (line != 0 && Load8(line) == kShortLineMark) {
                    if (!(y + d.lineIconOffset < d.lineBottom)) break;
                    if (const GuestAddress icon = panel->iconSprites[k]) {
                        GuestPtr<InfoPanelIcon> ic(icon);
                        ic->shown = 1;
                        ic->x = d.lineX[side];
                        ic->y = y + d.lineIconOffset;
                    }
                }
                if (y > d.lineBottom) break;
                PrintCounted(d.lineX[side], y, d.lineFormat, {line});
                y += d.lineStep;
                ++i;
            }
            if (blink) {
                if (panel->topLine >= 1) PrintCounted(d.lineX[side], d.lineFirstY, d.lineUpFormat, {0xFFFFFFu});
                if (i < count) PrintCounted(d.lineX[side], d.lineBottom, d.lineDownFormat, {0xFFFFFFu});
            }
        }
    }
    GuestPtr<flow::GameState> game = flow::GetGameState();
    if (game->sceneHold == 0 && (panel->slideState == 0 || panel->slideState == 1) && panel->iconCount >= 1 &&
        (input::PadTime()->every2Frames & 63u) < 48u) {
        CallRegistered<&render::ResetDebugText>(int32_t{0});
        const GuestAddress hint = CallRegistered<&text::LookupText>(kHintText, game->textLanguage);
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(side);
        PrintCounted(f->hintX + d.hintOffsetX[side], f->hintY, d.hintFormat, {0xFFFFFFFFu, hint});
    }
}
GUEST_ROUTINE(DrawInfoPanel);

}  // namespace game::frontend
