// Screen elements, the screen task, opening screens, the menu frame with its
// row actions, and the sprite-row writer.
#include "game/frontend/menus/menu_screen_task.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "game/flow/move_list/move_list_draw.h"
#include "game/frontend/menus/object_lists.h"
#include "game/framework/task_end.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menus/menu_draw.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_support.h"
#include "game/framework/task_spawning.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/device/depth_params.h"
#include "game/render/draw/panels.h"
#include "game/render/draw/sprite_entries.h"
#include "standins/crt/format.h"
#include "zuk/log.h"

namespace game::frontend {

using namespace menu;
using framework::Float4;
using framework::TaskNode;

// ---- screen elements ---------------------------------------------------------------------

void UpdateScreenElement(GuestPtr<TaskNode> node) {
    GuestPtr<ScreenElement> e(node.Address() + kScreenWorkOffset);
    if (e->status != 0u) Store32(e->status, e->state);
    const float width = e->width, height = e->height;
    switch (e->state) {
        case kElementOpening: {
            float step = width / e->openFrames;
            float w = e->currentWidth + step;
            float h = e->currentHeight + (height / width) * step;
            if (!(w < width) || !(h < height)) {
                w = width;
                h = height;
                e->state = kElementOpen;
            }
            e->currentWidth = w;
            e->currentHeight = h;
            break;
        }
        case kElementOpen:
            e->currentWidth = width;
            e->currentHeight = height;
            break;
        case kElementClosing: {
            float step = width / e->closeFrames;
            float w = e->currentWidth - step;
            float h = e->currentHeight - (height / width) * step;
            if (!(w > 0.0f) || !(h > 0.0f)) {
                w = 0.0f;
                h = 0.0f;
                e->state = kElementClosed;
            }
            e->currentWidth = w;
            e->currentHeight = h;
            break;
        }
        case kElementClosed:
            node->command = framework::kTaskCommandEnd;
            break;
        default:
            break;
    }
    const float w = e->currentWidth, h = e->currentHeight;
    const uint32_t mode = e->drawMode;
    GuestStackFrame frame(sizeof(ScreenPanelRecord));
    GuestPtr<ScreenPanelRecord> r = frame.Alloc<ScreenPanelRecord>();
    r->x = e->x + (width - w) / 2.0f;
    r->y = e->y + (height - h) / 2.0f;
    r->z = e->z.get();
    r->widthReduction = w;
    r->heightReduction = h;
    r->w = 1.0f;
    r->h = 1.0f;
    r->fillColours[0] = e->topColour;
    r->fillColours[1] = e->topColour;
    r->fillColours[2] = e->bottomColour;
    r->fillColours[3] = e->bottomColour;
    if (mode == 0)
        for (auto& c : r->fillColours) c.w = 1.0f;
    r->frameColour.x = 1.0f, r->frameColour.y = 1.0f, r->frameColour.z = 1.0f, r->frameColour.w = 1.0f;
    render::DrawFramedPanel(r, mode != 0 ? 1u : 0u, static_cast<int32_t>(mode));
}
GUEST_ROUTINE_AT(0x821042F0, UpdateScreenElement);

GuestAddress SpawnScreenElementTask(GuestPtr<TaskNode> parent, float x, float y, float z, float width, float height,
                                    float openFrames, float closeFrames, GuestAddress topColour,
                                    GuestAddress bottomColour, GuestAddress status, uint32_t drawMode) {
    GuestPtr<TaskNode> node =
        framework::SpawnTask(parent, 0, 1, image::kScreenElementTaskName, 0, GUEST_ADDRESS_OF(UpdateScreenElement), 0);
    // Departure: with the task pool exhausted there is no
    // element (the console filled the work area at page 0).
    if (!node) {
        ZUK_LOG_WARN("game", "no task node for a screen element");
        return 0;
    }
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    GuestPtr<ScreenElement> e(node.Address() + kScreenWorkOffset);
    const float floor = LoadFloat(kAutoSizeThreshold);
    e->x = x;
    e->y = y;
    e->z = z;
    e->width = width;
    e->height = height;
    e->openFrames = openFrames > floor ? openFrames : floor;
    e->closeFrames = closeFrames > floor ? closeFrames : floor;
    e->currentWidth = 0.0f;
    e->currentHeight = 0.0f;
    e->status = status;
    e->drawMode = drawMode;
    const float alpha = LoadFloat(kGreyLevel);
    GuestPtr<Float4> top(kElementTopColourAddress), bottom(kElementBottomColourAddress);
    top->x = 0.0f, top->y = 0.0f, top->z = 0.0f, top->w = alpha;
    bottom->x = 0.0f, bottom->y = LoadFloat(kPanelGreen), bottom->z = LoadFloat(kPanelBlue), bottom->w = alpha;
    e->topColour = topColour != 0 ? *GuestPtr<Float4>(topColour) : *top;
    e->bottomColour = bottomColour != 0 ? *GuestPtr<Float4>(bottomColour) : *bottom;
    e->state = kElementOpening;
    if (status != 0) Store32(status, kElementOpening);
    return e.Address();
}
GUEST_ROUTINE_AT(0x82104548, SpawnScreenElementTask);

// ---- the screen task ---------------------------------------------------------------------

void UpdateScreenTask(GuestPtr<TaskNode>) {
    GuestPtr<TaskNode> current = framework::Scheduler()->current;
    if (!current) return;
    GuestPtr<ScreenWork> work = WorkOf(current.Address());
    GuestPtr<ScreenDescriptor> d = work->descriptor;
    if (!d) return;
    if ((d->state & kScreenOpening) != 0u && RunScreenOpening(work) == 0) d->state = kScreenActive;
    uint32_t s = d->state;
    if ((s & kScreenActive) != 0u) {
        uint32_t result = UpdateMenuScreen(work);
        if (result != 0) d->state = result;
        return;
    }
    if ((s & kScreenCovered) != 0u && (d->flags & kPageRunWhileCovered) != 0u && d->routine != 0u)
        CallGuest<void>(d->routine);
    s = d->state;
    const GuestAddress below = work->below.Address();
    if ((s & kScreenClosing) != 0u) {
        if (IsScreenNode(below)) {
            GuestPtr<ScreenDescriptor> db = DescriptorOf(below);
            if (db) {
                if ((d->flags & kPageClosesBelow) != 0u || (s & kCloseBelowToo) != 0u) {
                    if ((db->flags & kPageRunBelowOnClose) != 0u && db->routine != 0u) CallGuest<void>(db->routine);
                    db->state = kScreenClosing;
                } else if ((s & kClosePropagates) != 0u) {
                    db->state = kScreenCloseEverything | (s & kCloseNoTransition);
                } else {
                    db->state = kScreenActive;
                }
            }
        }
        d->state = (s & kCloseNoTransition) != 0u ? kScreenClosed : kScreenClosingTransition;
    } else if ((s & kScreenCloseAtOnce) != 0u) {
        d->state = kScreenClosed;
    } else if ((s & kScreenClosingTransition) != 0u) {
        if ((s & kCloseNoTransition) != 0u || RunScreenClosing(work) == 0) d->state = kScreenClosed;
    } else if ((s & kScreenClosed) != 0u) {
        if (work->above.Address() != 0 || current->childCount != 0) return;
        if (IsScreenNode(below)) {
            GuestPtr<ScreenWork> bw = WorkOf(below);
            bw->above = GuestPtr<TaskNode>();
            if (bw->descriptor) bw->inputEnable = bw->descriptor->inputEnableValue.get();
        }
        d->state = kScreenEnded;
        Screens()->top = GuestPtr<TaskNode>(below);
        current->command = framework::kTaskCommandEnd;
        if (Screens()->openCount != 0) Screens()->openCount = Screens()->openCount - 1;
    } else if ((s & kScreenResume) != 0u) {
        d->state = kScreenActive;
        framework::EndCurrentTaskDescendants();
    }
}
GUEST_ROUTINE_AT(0x82104A28, UpdateScreenTask);

// ---- opening ------------------------------------------------------------------------------

int32_t OpenScreen(GuestPtr<ScreenDescriptor> page, uint32_t title, uint32_t argument, GuestAddress block) {
    GuestPtr<ScreenManagerBlock> stack = Screens();
    const int32_t n = stack->openCount;
    if (n >= static_cast<int32_t>(kMaxOpenScreens)) return -1;
    GuestStackFrame frame(16);
    GuestAddress name = frame.Take(16);
    crt::sprintf(name, 16, image::kScreenNameFormat, n);
    // Departure: the task is spawned before the count is
    // raised, and an exhausted task pool opens nothing (the console raised
    // the count and wrote the screen's fields at page 0).
    GuestPtr<TaskNode> node = framework::SpawnTask(stack->end, 0, -n, name, 0, GUEST_ADDRESS_OF(UpdateScreenTask),
                                                   GUEST_ADDRESS_OF(EndScreenTask));
    if (!node) {
        ZUK_LOG_WARN("game", "no task node for menu screen {} (page {:08X})", n, page.Address());
        return -1;
    }
    stack->openCount = n + 1;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    GuestPtr<ScreenWork> work = WorkOf(node.Address());
    work->screenId = n;
    work->offsetX = LoadFloat(kColumnGap);
    work->offsetY = LoadFloat(kScreenOffsetY);
    stack->workAreas[n] = work.Address();
    const GuestAddress oldTop = stack->top.Address();
    work->below = GuestPtr<TaskNode>(oldTop);
    stack->top = node;
    if (IsScreenNode(oldTop)) {
        WorkOf(oldTop)->above = node;
        WorkOf(oldTop)->inputEnable = 0;
    }
    work->openedWith = page;
    work->cursor = 0;
    work->noWrap = 0;
    work->word10 = 1;
    work->frameCounter = 0;
    work->inputEnable = 0;
    work->float04 = 1.0f;
    work->move = 0;
    PlaceMenuScreen(work, page, work);
    int32_t row;
    if ((page->flags & kPageStartAtRemembered) != 0u) {
        row = page->rememberedRow;
    } else {
        row = page->initialRow;
        page->rememberedRow = row;
    }
    work->cursor = row;
    if (argument != 0) page->argument = argument;
    if ((page->flags & kPageNotifyOnOpen) != 0u) {
        if (page->routine != 0u) CallGuest<void>(page->routine, n);
        if (page->routine2 != 0u) CallGuest<void>(page->routine2, static_cast<uint32_t>(page->argument));
    }
    MeasureMenuScreen(work, 1);
    if ((page->flags & kPageCoversBelow) != 0u && stack->openCount >= 2) {
        GuestAddress below = work->below.Address();
        if (IsScreenNode(below) && DescriptorOf(below)) DescriptorOf(below)->state = kScreenCovered;
    }
    work->inputRecord = kScreenPadCopyAddress;
    work->inputEnable = page->inputEnableValue.get();
    work->above = GuestPtr<TaskNode>();
    work->openKind = page->openKind.get();
    work->closeKind = page->closeKind.get();
    work->openRate = work->panelWidth / static_cast<float>(page->openFrames.get());
    work->closeRate = work->panelWidth / static_cast<float>(page->closeFrames.get());
    if (block != 0) std::memcpy(page->block, HostPtr(block), sizeof page->block);
    if ((page->flags & kPageOpenedOnce) == 0u) {
        work->cursor = page->initialRow.get();
        page->flags = page->flags | kPageOpenedOnce;
    }
    if (title != 0) page->titleText = title;
    stack->topLocked = (page->flags & kPageLocked) != 0u ? 1u : 0u;
    return n;
}
GUEST_ROUTINE_AT(0x82104C60, OpenScreen);

// ---- the menu frame -------------------------------------------------------------------------

namespace {

struct MenuInput {
    uint32_t held = 0, edge = 0, released = 0, repeat = 0;
    uint32_t confirmMask = kMenuConfirm;
    bool silent = false;
    bool top = false;
    bool Confirmed() const { return (edge & confirmMask) != 0; }
};

GuestPtr<MenuEntry> EntryAt(GuestPtr<ScreenDescriptor> d, int32_t row) {
    return GuestPtr<MenuEntry>(d->entries + static_cast<uint32_t>(row) * sizeof(MenuEntry));
}

void Sound(const MenuInput& in, int32_t effect) {
    if (!in.silent) MenuSound(effect);
}

// Help texts of kinds 2, 3 and 12: nothing when neither id has an index.
void ShowHelp(uint32_t help, uint32_t base, uint16_t prompt, int32_t value) {
    if (!HasTextIndex(base) && !HasTextIndex(help)) return;
    DrawInfoPanelText(help, HasTextIndex(base) ? base + static_cast<uint32_t>(value) : 0u, prompt, 0);
}

// What an action code does to the page (kinds 5, 6 and 7); the result word.
uint32_t ApplyAction(uint32_t kind, uint32_t code, GuestPtr<ScreenDescriptor> d) {
    uint32_t state = 0, result = 0;
    switch (code) {
        case 2:
            state = kScreenClosing, result = kScreenClosing;
            break;
        case 3:
            if (kind == kRowCall) return 0;
            state = kScreenClosed, result = kScreenClosed;
            break;
        case 4:
            state = kScreenCovered, result = kScreenCovered;
            break;
        case 5:
            state = kind == kRowCommand ? 0x20u : kScreenCovered;
            result = state;
            break;
        case 6:
            state = 0x20, result = 0x20;
            Screens()->closingWord = Screens()->closingWord | 0x4;
            CallRegistered<&frontend::SetObjectListFlags20>();
            break;
        case 7:
            state = kScreenCovered, result = kScreenCovered;
            Screens()->closingWord = Screens()->closingWord | 0x1;
            CallRegistered<&frontend::MarkObjectListFlags10>();
            break;
        case 8:
            if (kind == kRowCall) return 0;
            state = kScreenClosing | kCloseBelowToo, result = state;
            break;
        default:
            return 0;
    }
    d->state = state;
    return kind == kRowCall ? 0u : result;
}

void SpinnerAction(GuestPtr<MenuSpinnerItem> s, const MenuInput& in) {
    const int32_t k = (in.held & kMenuTimesTen) != 0 ? 10 : 1;
    const bool repeats = s->repeat != 0u;
    int32_t shown = s->shown;
    if ((in.edge & kMenuDecrease) != 0 || (repeats && (in.repeat & kMenuDecrease) != 0))
        shown = AddWrapped(shown, -MulWrapped(k, s->step));
    if ((in.edge & kMenuIncrease) != 0 || (repeats && (in.repeat & kMenuIncrease) != 0))
        shown = AddWrapped(shown, MulWrapped(k, s->step));
    const bool wraps = s->clamp == 0u;
    if (shown < s->lowest) shown = wraps ? s->highest : s->lowest;
    else if (shown > s->highest) shown = wraps ? s->lowest : s->highest;
    s->shown = shown;
    if (s->variable != 0u) Store32(s->variable, static_cast<uint32_t>(shown));
    if (s->helpFlag == 1u && in.top) DrawInfoPanelText(s->helpText, s->helpText2, s->promptKind, 0);
}

void SwitchAction(GuestPtr<MenuValueItem> v, const MenuInput& in) {
    const uint32_t type = v->type;
    const GuestAddress variable = v->variable;
    if ((v->flags & 0x8) != 0u && variable != 0 && IsIntegerType(type)) v->shown = ReadVariable(variable, type);
    const uint32_t word = v->repeat != 0u ? in.repeat : in.edge;
    if ((word & (kMenuIncrease | kMenuDecrease)) != 0) v->shown = v->shown == 0 ? 1 : 0;
    if (variable != 0) WriteVariable(variable, type, v->shown);
    if (v->helpFlag == 1u && in.top) ShowHelp(v->helpText, v->helpBase, v->promptKind, v->shown);
}

void OptionAction(GuestPtr<MenuOptionItem> o, GuestPtr<ScreenDescriptor> d, const MenuInput& in) {
    const uint32_t flags = o->flags, type = o->type;
    const GuestAddress variable = o->variable;
    const bool hasTable = o->optionTable != 0u && o->optionText != 0u;
    const int32_t count = o->count;
    auto tableValue = [&](int32_t index) {
        return ReadVariable(o->optionTable + static_cast<uint32_t>(index) * TypeWidth(type), type);
    };
    if (in.Confirmed() && o->routine != 0u) {
        MenuSound(kSoundConfirm);
        CallGuest<void>(o->routine);
    }
    // Departure: an item without a variable has none to read or write (the console used page 0).
    if ((flags & 0x8) != 0u && variable != 0) {
        if (IsIntegerType(type)) {
            int32_t value = ReadVariable(variable, type);
            if (hasTable) {
                int32_t current = o->current;
                bool same = current >= 0 && current < count && tableValue(current) == value;
                if (!same) {
                    int32_t found = 0;
                    const int32_t limit = std::min<int32_t>(count, kMaxMenuRows);
                    for (int32_t n = 0; n < limit; ++n) {
                        if (tableValue(n) == value) {
                            found = n;
                            break;
                        }
                    }
                    o->current = found;
                }
            } else if (o->current != value) {
                o->current = value;
            }
        } else if (type == 8) {
            float value = LoadFloat(variable);
            if (!(o->currentFloat == value)) o->currentFloat = value;
        }
    }
    const bool timesTen = (in.held & kMenuTimesTen) != 0;
    const bool repeats = o->repeat != 0u;
    const uint32_t word = repeats ? in.repeat : in.edge;
    bool changed = false;
    if (type == 8) {
        float current = o->currentFloat;
        float m;
        if (!repeats) {
            m = timesTen ? LoadFloat(kLargeFloatStep) : 1.0f;
        } else {
            float mult = o->multiplier;
            if (timesTen && (flags & 0x10) != 0u && mult > LoadFloat(image::kAt820069F4))
                mult = std::min(mult * LoadFloat(image::kAt82000948), LoadFloat(image::kAt82000928));
            if (!timesTen || (in.released & (kMenuIncrease | kMenuDecrease)) == 0) mult = 1.0f;
            if (mult < 1.0f) mult = 1.0f;
            o->multiplier = mult;
            m = mult;
        }
        const float step = o->stepFloat;
        if ((word & kMenuDecrease) != 0) current = __builtin_fmaf(-step, m, current), changed = true;
        if ((word & kMenuIncrease) != 0) current = __builtin_fmaf(step, m, current), changed = true;
        const bool wraps = o->noWrap == 0;
        if (current < o->lowestFloat) current = wraps ? o->highestFloat : o->lowestFloat;
        else if (current > o->highestFloat) current = wraps ? o->lowestFloat : o->highestFloat;
        o->currentFloat = current;
        if (variable != 0) StoreFloat(variable, current);
    } else {
        const int32_t k = timesTen ? 10 : 1;
        int32_t current = o->current;
        if ((word & kMenuDecrease) != 0) {
            Sound(in, kSoundValueChanged);
            current = AddWrapped(current, -k);
            changed = true;
        }
        if ((word & kMenuIncrease) != 0) {
            Sound(in, kSoundValueChanged);
            current = AddWrapped(current, k);
            changed = true;
        }
        const bool wraps = o->noWrap == 0;
        if ((flags & 0x80) != 0u) {
            if (current < o->lowest) current = wraps ? count : o->lowest.get();
            else if (current > count) current = wraps ? o->lowest.get() : count;
        } else {
            const int32_t last = AddWrapped(count, -1);
            if (current < 0) current = wraps ? last : 0;
            else if (current > last) current = wraps ? 0 : last;
        }
        o->current = current;
        if (variable != 0 && IsIntegerType(type)) {
            if (!hasTable) WriteVariable(variable, type, current);
            else if (current >= 0 && current < count) WriteVariable(variable, type, tableValue(current));
        }
    }
    if (changed && (flags & 0x4) != 0u) {
        if (o->routine1 != 0u) {
            uint32_t argument = o->routineArg != 0u ? o->routineArg.get() : d->argument.get();
            CallGuest<void>(o->routine1, argument);
        }
        if (o->routine != 0u) CallGuest<void>(o->routine);
    }
    if (type != 8 && (flags & 0x80) == 0u && o->helpFlag == 1u && in.top)
        ShowHelp(o->helpText, o->helpBase, o->promptKind, o->current);
}

uint32_t RowAction(GuestPtr<ScreenWork> screen, GuestPtr<ScreenDescriptor> d, GuestPtr<MenuEntry> entry,
                   const MenuInput& in) {
    const uint32_t kind = entry->kind;
    const GuestAddress item = entry->item;
    // Departure: a row without its item record does nothing (the console read page 0).
    if (item == 0) return 0;
    uint32_t result = 0;
    switch (kind) {
        case kRowSpinner:
            SpinnerAction(GuestPtr<MenuSpinnerItem>(item), in);
            break;
        case kRowSwitch:
            SwitchAction(GuestPtr<MenuValueItem>(item), in);
            break;
        case kRowOption:
            OptionAction(GuestPtr<MenuOptionItem>(item), d, in);
            break;
        case kRowCommand: {
            GuestPtr<MenuCommandItem> c(item);
            if (in.Confirmed()) {
                MenuSound(kSoundConfirm);
                result = ApplyAction(kind, c->action, d);
                if (c->routine != 0u) CallGuest<void>(c->routine);
                if (c->routine2 != 0u) CallGuest<void>(c->routine2);
            }
            if (c->helpFlag == 1u && in.top) DrawInfoPanelText(c->helpText, c->helpText2, c->promptKind, 0);
            break;
        }
        case kRowCall: {
            GuestPtr<MenuCallItem> c(item);
            if (in.Confirmed()) {
                MenuSound(kSoundConfirm);
                ApplyAction(kind, c->action, d);
                if (c->routine != 0u) CallGuest<void>(c->routine);
                if (c->routineArg != 0u) {
                    uint32_t argument;
                    if (c->argMode == 1u) {
                        argument = screen->inputRecord;
                    } else if (c->argMode == 2u) {
                        argument = static_cast<uint32_t>(screen->cursor.get());
                        screen->lastRowArgument = screen->cursor.get();
                    } else {
                        argument = c->argument;
                    }
                    uint32_t answer = CallGuest<uint32_t>(c->routineArg, argument);
                    if (answer == 1) d->state = kScreenClosing;
                    else if (answer == 2) CallRegistered<&frontend::ClearObjectListFlags>();
                }
            }
            if (c->helpFlag == 1u && in.top) DrawInfoPanelText(c->helpText, c->helpText2, c->promptKind, 0);
            break;
        }
        case kRowTask: {
            GuestPtr<MenuTaskItem> t(item);
            if (in.Confirmed()) {
                MenuSound(kSoundConfirm);
                result = ApplyAction(kind, t->action, d);
                SpawnTaskWithBaseVtable(framework::Scheduler()->current, 0, 0, item + offsetof(MenuTaskItem, name),
                                        t->start, t->update, t->end);
            }
            if (t->helpFlag == 1u && in.top) DrawInfoPanelText(t->helpText, t->helpText2, t->promptKind, 0);
            break;
        }
        case kRowSubPage: {
            GuestPtr<ScreenDescriptor> sub(item);
            if (in.Confirmed()) {
                MenuSound(kSoundScreenOpens);
                const uint32_t flags = d->flags;
                uint32_t title = (flags & kPageSubTitleFromRow)    ? entry->text.get()
                                 : (flags & kPageSubTitleFromPage) ? d->titleText.get()
                                                                   : 0u;
                uint32_t argument = (flags & kPageSubArgument) != 0u ? d->argument.get() : 0u;
                GuestAddress block =
                    (flags & kPageSubNoBlock) != 0u ? 0u : d.Address() + offsetof(ScreenDescriptor, block);
                OpenScreen(sub, title, argument, block);
            }
            if (sub->helpFlag == 1u && in.top) DrawInfoPanelText(sub->helpText, sub->helpText2, sub->promptKind, 0);
            break;
        }
        case kRowBack: {
            GuestPtr<MenuBackItem> b(item);
            if (in.Confirmed()) {
                MenuSound(kSoundScreenCloses);
                d->state = kScreenClosing;
            }
            if (b->helpFlag == 1u && in.top) DrawInfoPanelText(b->helpText, b->helpText2, b->promptKind, 0);
            break;
        }
        case kRowList: {
            GuestPtr<ListRecord> l(item);
            if ((in.repeat & kMenuDecrease) != 0 && CanMoveListCursor(item, -1) != 0) {
                Sound(in, kSoundValueChanged);
                MoveListCursor(item, -1);
            } else if ((in.repeat & kMenuIncrease) != 0 && CanMoveListCursor(item, 1) != 0) {
                Sound(in, kSoundValueChanged);
                MoveListCursor(item, 1);
            }
            int32_t index = (l->flags & 0x08000000u) != 0u ? 0 : (l->index & 0xFFFF);
            ShowHelp(l->menu.helpText, l->menu.helpBase, l->menu.promptKind, index);
            break;
        }
        default:
            break;
    }
    return result;
}

}  // namespace

uint32_t UpdateMenuScreen(GuestPtr<ScreenWork> screen) {
    GuestPtr<ScreenDescriptor> d = screen->descriptor;
    if (!d) return 0;
    const uint32_t flags = d->flags;
    screen->rowHeight = RowHeightFor(flags);
    render::SetFloatParamWithFloor(RowTextDepth(screen->screenId));
    MeasureMenuScreen(screen, 0);

    MenuInput in;
    in.silent = (flags & kPageSilent) != 0u;
    in.top = screen->above.Address() == 0;
    if (framework::GetFieldAt32(flow::kSceneKindWordAddress) == 0) in.confirmMask |= kMenuConfirmAlt;
    const GuestAddress record = screen->inputRecord;
    if (screen->inputEnable == 1u && (Screens()->closingWord & 0x2) == 0u && record != 0) {
        in.held = Load32(record);
        in.edge = Load32(record + 4);
        in.released = Load32(record + 8);
        in.repeat = Load32(record + 12);
        const uint32_t n = d->cursorRepeat != 0u ? in.repeat : in.edge;
        const bool sideways = (in.held & (kMenuIncrease | kMenuDecrease)) != 0;
        if ((n & kMenuPrevious) != 0 && !sideways) {
            screen->move = -1;
            Sound(in, kSoundCursorMoved);
        }
        if ((n & kMenuNext) != 0 && !sideways) {
            screen->move = 1;
            Sound(in, kSoundCursorMoved);
        }
    }

    const int32_t n = VisitedRows(d);
    uint32_t result = 0;
    bool runRow = false;
    // A cursor at either end of the integers steps past it as the console's registers do.
    screen->cursor = AddWrapped(screen->cursor, screen->move);
    WrapMenuCursor(screen);
    // Departure: a page without rows keeps the cursor at 0
    // and runs no row, a cursor left outside the page is brought inside, and
    // the search for an available row makes one pass over the rows (the
    // console searched for ever, or read the entry before the list).
    if (n <= 0) {
        screen->cursor = 0;
    } else {
        if (screen->cursor < 0) screen->cursor = 0;
        if (screen->cursor > n - 1) screen->cursor = n - 1;
        runRow = true;
        for (int32_t tries = 0; FilterEntryForCharacter(EntryAt(d, screen->cursor)->availability) == 0; ++tries) {
            if (tries >= n) {
                screen->cursor = 0;
                runRow = false;
                break;
            }
            if (screen->move == 0) screen->move = 1;
            screen->cursor = screen->cursor + (screen->move < 0 ? -1 : 1);
            WrapMenuCursor(screen);
        }
        if (runRow) {
            const bool noWrap = screen->noWrap != 0u;
            const bool back = screen->move < 0;
            int32_t row = screen->cursor;
            bool found = false;
            for (int32_t tries = 0; tries < 33; ++tries) {
                uint32_t kind = EntryAt(d, row)->kind;
                if (kind != kRowHeading && kind != kRowScreenText && kind != kRowHeading2 && kind != kRowSpacer) {
                    found = true;
                    break;
                }
                if (back) {
                    if (--row < 0) row = noWrap ? 0 : n - 1;
                } else {
                    if (++row > n - 1) row = noWrap ? n - 1 : 0;
                }
            }
            screen->cursor = found ? row : 0;
            GuestPtr<MenuEntry> entry = EntryAt(d, screen->cursor);
            const uint32_t kind = entry->kind;
            if (kind >= kRowSpinner && kind <= kRowList) result = RowAction(screen, d, entry, in);
        }
    }
    screen->move = 0;

    const bool second = (flags & kPageSecondRoutine) != 0u;
    const GuestAddress routine = second ? d->routine2.get() : d->routine.get();
    if (routine != 0) {
        const uint32_t argument =
            second ? ((flags & kPageRoutineTakesInput) != 0u ? screen->inputRecord.get() : d->argument.get())
                   : screen.Address();
        if ((flags & kPageRoutineEveryFrame) != 0u) {
            CallGuest<void>(routine, argument);
        } else if ((flags & kPageRoutineOnConfirm) != 0u && in.Confirmed()) {
            if (second) MenuSound(kSoundConfirm);
            CallGuest<void>(routine, argument);
            if (!second) MenuSound(kSoundConfirm);
        }
    }
    screen->cursorKind = d->entries != 0u ? EntryAt(d, screen->cursor)->kind.get() : kRowEnd;
    DrawMenuScreen(screen);
    DrawScreenPanel(screen);
    screen->frameCounter = screen->frameCounter + 1;
    Screens()->cursorRow = screen->cursor;
    return result;
}
GUEST_ROUTINE_AT(0x82104F38, UpdateMenuScreen);

int32_t OpenScreenForPad(GuestAddress padRecord) {
    if (padRecord == 0) return -1;
    GuestPtr<ScreenManagerBlock> stack = Screens();
    stack->padRecord = padRecord;
    const int32_t player = flow::GetGameState()->opener;
    int32_t pad = Load8(padRecord + 127);
    if (player == 0 || player == 1) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(player);
        if (f->humanControlled == 1) pad = f->padNumber;
    }
    stack->padIndex = pad;
    GuestAddress page = GetScreenDescriptor(static_cast<uint32_t>(stack->screenSetId.get()));
    if (!NoScreenOpen() || stack->closingWord != 0u) return -1;
    MenuSound(kSoundScreenOpens);
    return OpenScreen(GuestPtr<ScreenDescriptor>(page), 0, 0, 0);
}
GUEST_ROUTINE_AT(0x82106460, OpenScreenForPad);

int32_t OpenScreenWithSound(GuestPtr<ScreenDescriptor> page, GuestAddress padRecord) {
    if (padRecord != 0) Screens()->padRecord = padRecord;
    if (Screens()->closingWord != 0u) return -1;
    MenuSound(kSoundScreenOpens);
    return OpenScreen(page, 0, 0, 0);
}
GUEST_ROUTINE_AT(0x82106540, OpenScreenWithSound);

void WriteSpriteRow(GuestAddress object, int32_t row, float x, float y, float z, float f4, float f5, uint32_t colour,
                    uint32_t byte1, uint32_t word16, float f6, float f7, float f8, uint32_t byte2) {
    const GuestAddress at = Load32(object + 92) + 80u * static_cast<uint32_t>(row);
    StoreFloat(at + 0, x);
    StoreFloat(at + 4, y);
    StoreFloat(at + 8, z);
    StoreFloat(at + 12, 1.0f);
    const GuestAddress source = colour < 21 ? render::kSpriteColourPresetsAddress + 16u * colour : colour;
    std::memcpy(HostPtr(at + 32), HostPtr(source), 16);
    StoreFloat(at + 48, f4);
    StoreFloat(at + 52, f5);
    StoreFloat(at + 64, f6);
    StoreFloat(at + 68, f7);
    StoreFloat(at + 56, f8);
    Store16(at + 72, static_cast<uint16_t>(word16));
    Store8(at + 74, 4);
    Store8(at + 75, static_cast<uint8_t>(byte2));
    Store8(at + 76, static_cast<uint8_t>(byte1));
}
GUEST_ROUTINE_AT(0x821065B0, WriteSpriteRow);

}  // namespace game::frontend
