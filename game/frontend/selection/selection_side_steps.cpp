// State 2 of the selection screen: each side gathers its buttons, joins, and
// runs its own steps (team size, character, option page, level, done); then
// equal looks are settled, the previews follow and the screen moves on once
// both sides are decided.
#include "game/frontend/selection/selection_side_steps.h"

#include "game/fight/skeleton/drift_element.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/flow/match/mode_start.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/variant_table.h"
#include "game/frontend/selection/selection_cursors.h"
#include "game/frontend/selection/selection_grid.h"
#include "game/frontend/selection/selection_items.h"
#include "game/frontend/selection/drawing/selection_labels.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_prompts.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/frontend/selection/selection_setup.h"
#include "game/frontend/selection/selection_sides.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/screens/button_assignments.h"
#include "game/text/text_tables.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

constexpr uint32_t kConfirm = 0x40, kBack = 0x4020, kNextVariant = 0x200;
constexpr uint32_t kLess = 0x800, kMore = 0x400, kAnyKey = 0x7E60;
constexpr uint16_t kPromptCharacter = 0x1, kPromptPage = 0x2, kPromptTeam = 0x4, kPromptLevel = 0x8;
constexpr int32_t kNoPad = -1;
constexpr int32_t kVariantSound = 13;
constexpr int32_t kPages = kInfoPanelPages;

GuestPtr<fight::FighterRecord> Fighter(int32_t side) { return fight::GetFighterRecord(side & 1); }
int16_t GameMode() { return flow::GetGameState()->gameMode; }
bool NoPages(int32_t code) { return code == 24 || code == 30 || code == 31 || code == 32; }

// One side's buttons of the frame.
struct SideInput {
    uint32_t press = 0;
    uint32_t step = 0;
    int32_t confirmPad = kNoPad;  // the first free pad pressing 0x40
    int32_t backPad = kNoPad;     // the first free pad pressing 0x4000 or 0x20
};

// What one frame of the state carries between the sides and the hand-off.
struct Frame {
    uint32_t changedA = 0, changedB = 0;
    int16_t stepAtStart[2] = {};
};

struct Screen {
    GuestPtr<SelectionScreenTask> task;
    GuestPtr<IdListTable> table;
    Frame frame;

    GuestPtr<GridSidePanel> Panel(int32_t s) const { return task->sidePanel[s & 1]; }
    int32_t Cell(int32_t s) const { return CallVirtual<int32_t>(Panel(s).Address(), frontend::kSidePanelGetCurrent); }
    // The row of a cell (null outside the grid).
    const IdListRow* Row(int32_t cell) const {
        return (table && cell >= 0 && cell < kGridCells) ? &table->rows[cell] : nullptr;
    }
    int32_t Code(int32_t cell) const {
        const IdListRow* r = Row(cell);
        return r ? int32_t(r->rowId) : 0;
    }
    GuestPtr<GridCell> GridCellAt(int32_t cell) const {
        const GuestAddress cells = Selection()->gridCellTable;
        if (cells == 0 || cell < 0 || cell >= kGridCells) return GuestPtr<GridCell>();
        return GuestPtr<GridCell>(Load32(cells + 4u * uint32_t(cell)));
    }
    uint32_t NameWord(int32_t cell) const {
        const int32_t code = Code(cell);
        return code > 0 ? CallRegistered<&text::GetCharacterTableWord>(uint32_t(code)) : 0u;
    }
    bool Team() const { return task->teamSelect != 0; }
};

void ClosePrompt(GuestPtr<SelectionScreenTask> task, int32_t s) {
    if (const GuestAddress prompt = task->sidePrompt[s]) {
        GuestPtr<SidePrompt>(prompt)->mode = kPromptClose;
        task->sidePrompt[s] = 0;
    }
}

// The prompt of a step: its text and the column it stands in.
void ShowPrompt(GuestPtr<SelectionScreenTask> task, int32_t s, int32_t step, uint16_t flag) {
    if ((task->sidePromptFlags[s] & flag) != 0) return;
    ClosePrompt(task, s);
    const int16_t mode = GameMode();
    uint32_t text = 0x03000001;
    bool other = false;
    switch (step) {
        case 0:
            text = 0x03000009;
            break;
        case 1:
            text = (mode == flow::kGameModeWatch || mode == flow::kGameModeShowcase || mode == flow::kGameModeViewer ||
                    mode == flow::kGameModeCharacterCode)
                       ? 0x03000006
                       : 0x03000001;
            break;
        case 3:
            text = (mode == flow::kGameModeWatch || mode == flow::kGameModeShowcase || mode == flow::kGameModeViewer ||
                    mode == flow::kGameModeCharacterCode)
                       ? 0x03000006
                       : 0x03000004;
            other = mode == flow::kGameModePractice || mode == flow::kGameModeWatch;
            break;
        case 2:
            text = (mode == flow::kGameModeWatch || mode == flow::kGameModeShowcase || mode == flow::kGameModeViewer)
                       ? 0x03000007
                       : 0x03000002;
            break;
        case 4:
            text = (mode == flow::kGameModeWatch || mode == flow::kGameModeShowcase || mode == flow::kGameModeViewer)
                       ? 0x03000007
                       : 0x03000005;
            other = mode == flow::kGameModePractice || mode == flow::kGameModeWatch;
            break;
        default:
            text = 0x03000003;
            break;
    }
    const SelectionImageData& d = g_selectionImageData;
    GuestPtr<framework::TaskNode> node =
        CallRegistered<&framework::SpawnTaskUnderCurrent>(0u, 0, d.promptName, 0u, 0u, 0u);
    if (node) {
        GuestPtr<SidePrompt> prompt(node.Address());
        prompt->side = other ? (s ^ 1) : s;
        prompt->text = CallRegistered<&text::LookupText>(text, flow::GetGameState()->textLanguage);
        prompt->word58 = 0;
        node->descriptor = GuestPtr<framework::TaskDescriptor>(d.promptDescriptor);
    }
    task->sidePrompt[s] = node.Address();
    task->sidePromptFlags[s] = uint16_t(task->sidePromptFlags[s] | flag);
}

SideInput Gather(GuestPtr<SelectionScreenTask> task, int32_t s) {
    SideInput in;
    if (task->inputBlocked != 0) return in;
    GuestPtr<fight::FighterRecord> f = Fighter(s);
    if (f->humanControlled != 0) {
        in.press = uint32_t(f->buttonsB) & 0xFFFFu;
        in.step = f->directionB;
    } else if (f->controlKind != 0) {
        return in;
    } else {
        const int32_t taken = Fighter(s ^ 1)->padNumber;
        for (int32_t pad = 0; pad < 4; ++pad) {
            if (pad == taken) continue;
            const input::PadInputRecord& record = input::PadTime()->input.slots[pad];
            const uint32_t press = uint32_t(record.pressed) & 0xFFFFu;
            in.press |= press;
            in.step |= record.repeat;
            if ((press & kConfirm) != 0 && in.confirmPad == kNoPad) in.confirmPad = pad;
            if ((press & kBack) != 0 && in.backPad == kNoPad) in.backPad = pad;
        }
    }
    // Any key closes the side's prompt.
    if ((in.step & kAnyKey) != 0) ClosePrompt(task, s);
    return in;
}

void TakePad(int32_t s, int32_t candidate) {
    GuestPtr<fight::FighterRecord> f = Fighter(s);
    if (f->humanControlled != 0 || candidate == kNoPad) return;
    f->humanControlled = 1;
    f->padNumber = int8_t(candidate);
}

void AskForOverlay(GuestPtr<SelectionScreenTask> task, int32_t s, const SideInput& in) {
    GuestPtr<fight::FighterRecord> f = Fighter(s);
    int32_t pad = kNoPad;
    if (f->humanControlled != 0) pad = f->padNumber;
    else pad = in.backPad;
    if (pad >= 0) task->overlayRequest = uint8_t(1 + pad);
}

void ShowMemberSlot(GuestAddress address, bool shown) {
    if (address == 0) return;
    GuestPtr<MemberSlot> slot(address);
    const int32_t st = slot->state;
    if (shown)
        slot->state =
            (st == kMemberHidden || st == kMemberLeaving || st == kMemberAppearing) ? kMemberAppearing : kMemberEmpty;
    else
        slot->state =
            (st == kMemberEmpty || st == kMemberLeaving || st == kMemberAppearing) ? kMemberLeaving : kMemberHidden;
}

void ChooseMemberSlot(Screen& sc, int32_t s, int32_t index, int32_t cell, int32_t variant, int32_t state) {
    if (index < 0 || index >= kMemberSlots) return;
    const GuestAddress address = sc.task->memberSlot[s][index];
    if (address == 0) return;
    GuestPtr<MemberSlot> slot(address);
    const IdListRow* row = sc.Row(cell);
    const uint32_t v = (variant >= 0 && variant < 8) ? uint32_t(variant) : 0u;
    slot->member = int16_t(row ? row->firstImages[v] : 0);
    slot->state = state;
}

GuestPtr<fight::TeamMember> Member(int32_t s, int32_t index) {
    if (index < 0 || index >= fight::kTeamMembers) return GuestPtr<fight::TeamMember>();
    return GuestPtr<fight::TeamMember>(Fighter(s).Address() + offsetof(fight::FighterRecord, teamMembers) +
                                       uint32_t(sizeof(fight::TeamMember)) * uint32_t(index));
}

// The cell of a team member's character loses the side's taken bit.
void ReleaseMemberCell(Screen& sc, int32_t s, int32_t index) {
    GuestPtr<fight::TeamMember> m = Member(s, index);
    if (!m || !sc.table) return;
    const int32_t code = m->character;
    if (code < 0 || code > kMaxCharacterId) return;
    if (GuestPtr<GridCell> cell = sc.GridCellAt(sc.table->rowIndex[code]))
        cell->lockBits = uint8_t(cell->lockBits & ~(1u << s));
}

void TakeMemberCell(Screen& sc, int32_t s, int32_t cell, int32_t variant) {
    if (GuestPtr<GridCell> c = sc.GridCellAt(cell)) {
        c->lockBits = uint8_t(c->lockBits | (1u << s));
        c->takenVariant[s] = uint8_t(variant);
    }
}

void Finish(GuestPtr<SelectionScreenTask> task, int32_t s) {
    if (const GuestAddress label = task->sideNameLabel[s]) {
        GuestPtr<ValueLabel> l(label);
        l->word78 = 1;
        l->pulse = g_selectionImageData.nameLabelShownScale;
    }
    task->sidePanel[s]->pulseMode = 1;
}

void SetLabel(GuestPtr<SelectionScreenTask> task, int32_t s, uint32_t value) {
    if (const GuestAddress label = task->sideNameLabel[s])
        CallRegistered<&SetValueLabel>(GuestPtr<ValueLabel>(label), value);
}

// ---- step 0: the team size ---------------------------------------------------------------------

void StepTeamSize(Screen& sc, int32_t s, const SideInput& in) {
    GuestPtr<SelectionScreenTask> task = sc.task;
    ShowPrompt(task, s, 0, kPromptTeam);
    GuestPtr<GridSidePanel> panel = sc.Panel(s);
    CallVirtual<int32_t>(panel.Address(), frontend::kSidePanelMoveCursor, s, uint32_t{0});
    const int32_t most = task->maxMembers;
    if ((in.step & kLess) != 0 || (in.step & kMore) != 0) {
        int32_t count = task->memberCount[s];
        if ((in.step & kLess) != 0) {
            if (--count < 1) count = 1;
            else CallRegistered<&flow::PlayMenuSoundC>(s);
        } else {
            if (++count > most) count = most;
            else CallRegistered<&flow::PlayMenuSoundC>(s);
        }
        task->memberCount[s] = int16_t(count);
        if (const GuestAddress p = task->countPanel[s]) GuestPtr<CountPanel>(p)->number = count;
    } else if ((in.press & kConfirm) != 0) {
        TakePad(s, in.confirmPad);
        CallRegistered<&flow::PlayMenuSoundA>(s);
        GuestPtr<fight::FighterRecord> f = Fighter(s);
        f->word4BDC = 2;
        f->progressTotal = task->memberCount[s];
        task->sideStep[s] = 1;
        panel->active = 1;
        if (panel->element != 0) GuestPtr<fight::DriftElement>(panel->element)->placed = 1;
        const int32_t cell = sc.Cell(s);
        CallVirtual<void>(panel.Address(), frontend::kSidePanelPlaceCursor, s, cell);
        SetLabel(task, s, sc.NameWord(cell));
        if (const GuestAddress p = task->countPanel[s]) GuestPtr<CountPanel>(p)->state = 2;
        task->memberIndex[s] = 0;
        ChooseMemberSlot(sc, s, 0, cell, panel->currentVariant, kMemberChoosing);
    } else if ((in.press & kBack) != 0) {
        TakePad(s, in.backPad);
        AskForOverlay(task, s, in);
    }
    // The slots follow the count every frame of the step.
    const int32_t count = task->memberCount[s];
    for (int32_t k = 0; k < most && k < kMemberSlots; ++k) ShowMemberSlot(task->memberSlot[s][k], k < count);
}

// ---- steps 1 and 3: the character ---------------------------------------------------------------

void PickRandomCell(Screen& sc, int32_t s) {
    int32_t cells[kGridCells];
    int32_t n = 0;
    for (int32_t i = 0; i < kGridCells; ++i) {
        if (sc.Code(i) <= 0) continue;
        GuestPtr<GridCell> c = sc.GridCellAt(i);
        if (c && ((c->lockBits & (1u << s)) != 0 || c->locked != 0)) continue;
        cells[n++] = i;
    }
    const uint32_t draw = CallRegistered<&framework::RandomNextA>();
    GuestPtr<GridSidePanel> panel = sc.Panel(s);
    CallVirtual<void>(panel.Address(), frontend::kSidePanelPlaceCursor, s, cells[draw % uint32_t(n)]);
    CallRegistered<&ClampVariantToUsable>(panel);
}

bool RandomCellHasChoice(Screen& sc, int32_t s) {
    for (int32_t i = 0; i < kGridCells; ++i) {
        if (sc.Code(i) <= 0) continue;
        GuestPtr<GridCell> c = sc.GridCellAt(i);
        if (!c || ((c->lockBits & (1u << s)) == 0 && c->locked == 0)) return true;
    }
    return false;
}

// The computer side of modes 1, 2, 4 and 6 takes its look at once.
void ChooseComputerLook(int32_t s) {
    const int32_t o = s ^ 1;
    GuestPtr<fight::FighterRecord> self = Fighter(s), other = Fighter(o);
    const int32_t code = CallRegistered<&flow::ResolveRandomSelections>(GuestAddress{0});
    int32_t variant = CallRegistered<&flow::PickRandomAllowedEntry>(
        int32_t(self->characterId), int32_t(self->appearanceSelector), code, int32_t{-1});
    int32_t page = CallRegistered<&flow::SelectEntriesForMode>(int32_t{-1});
    if (GameMode() == flow::kGameModeTeam) {
        variant = other->teamMembers[0].entry;
        page = other->teamMembers[0].item;
    }
    CallRegistered<&fight::SetFighterLook>(other.Address(), code, variant, page);
    other->active = 1;
}

void ConfirmCharacter(Screen& sc, int32_t s, int32_t step, int32_t r, const SideInput& in) {
    GuestPtr<SelectionScreenTask> task = sc.task;
    GuestPtr<GridSidePanel> panel = sc.Panel(s);
    const int32_t o = s ^ 1;
    TakePad(s, in.confirmPad);
    if (GuestPtr<GridCell> c = sc.GridCellAt(panel->current)) {
        if ((c->lockBits & (1u << s)) != 0 || c->locked != 0) return;
        if (sc.Team() && (c->lockBits & (1u << o)) != 0 && c->takenVariant[o] == panel->currentVariant) return;
    }
    if (r == kRandomCell) {
        // Departure: no cell to pick from: nothing is confirmed this frame (a modulo of
        // 0 on the console).
        if (!RandomCellHasChoice(sc, s)) {
            ZUK_LOG_WARN("game", "Selection side {}: no cell to pick at random", s);
            return;
        }
        PickRandomCell(sc, s);
    }
    const int32_t cell = panel->current;
    if (GuestPtr<GridCell> e = sc.GridCellAt(cell);
        e && (((e->lockBits & (1u << o)) != 0 && e->takenVariant[o] == panel->currentVariant) || e->locked != 0)) {
        CallRegistered<&PickLowerVariant>(panel, int32_t(panel->currentVariant));
    } else if (sc.Cell(o) == sc.Cell(s) && sc.Panel(o)->currentVariant == panel->currentVariant) {
        CallRegistered<&PickLowerVariant>(panel, int32_t(sc.Panel(o)->currentVariant));
    }
    task->sideLookExtra[s] = 1;
    const int32_t code = sc.Code(cell);
    const int32_t variant = panel->currentVariant;
    GuestPtr<fight::FighterRecord> f = Fighter(s);
    if (!sc.Team() || task->memberIndex[s] == 0) {
        const int16_t a = f->requestedCharacter, b = f->requestedEntry, c = f->requestedItem;
        CallRegistered<&fight::SetFighterCharacterEx>(f.Address(), code, variant, int32_t{1});
        f->requestedCharacter = a;
        f->requestedEntry = b;
        f->requestedItem = c;
    }
    sc.frame.changedB |= 1u << s;
    if (!sc.Team()) sc.frame.changedA |= 1u << s;
    CallRegistered<&flow::PlayMenuSoundA>(s);
    const int32_t index = task->memberIndex[s];
    if (sc.Team()) {
        if (GuestPtr<fight::TeamMember> m = Member(s, index)) {
            m->character = int16_t(code);
            m->entry = int16_t(variant);
            m->item = 1;
        }
        ChooseMemberSlot(sc, s, index, cell, variant, kMemberChosen);
        if (index == 0) sc.frame.changedA |= 1u << s;
    }
    const int16_t mode = GameMode();
    if ((mode == flow::kGameModeArcade || mode == flow::kGameModeTimeAttack || mode == flow::kGameModeTeam ||
         mode == flow::kGameModeSurvival) &&
        task->sideJoined[o] == 0)
        ChooseComputerLook(s);
    if (flow::GetGameState()->modeSetB != 0) {
        task->sideStep[s] = int16_t(step == 3 ? 4 : 2);
        if (sc.Team()) sc.frame.changedB |= 1u << s;
        return;
    }
    if (mode == flow::kGameModeVersus) {
        task->sideStep[s] = 5;
        SetLabel(task, s, g_selectionImageData.nameLabelBlank);
    } else if (mode == flow::kGameModeTeam || mode == flow::kGameModeTeamVersus) {
        TakeMemberCell(sc, s, cell, variant);
        task->memberIndex[s] = int16_t(index + 1);
        if (index + 1 >= task->memberCount[s]) {
            task->sideStep[s] = 6;
            Finish(task, s);
        }
    } else if (mode == flow::kGameModePractice) {
        if (step == 3) {
            task->sideStep[s] = 6;
        } else {
            task->sideStep[s] = 7;
            task->sideStep[o] = 3;
        }
        Finish(task, s);
        CallRegistered<&StartSidePresentation>(task, s);
    } else {
        task->sideStep[s] = int16_t(mode == flow::kGameModeOnline ? 7 : 6);
        CallRegistered<&StartSidePresentation>(task, s);
        Finish(task, s);
    }
}

void BackFromCharacter(Screen& sc, int32_t s, int32_t step, const SideInput& in) {
    GuestPtr<SelectionScreenTask> task = sc.task;
    const int32_t o = s ^ 1;
    TakePad(s, in.backPad);
    CallRegistered<&flow::PlayMenuSoundB>(s);
    if (!sc.Team()) {
        if (step == 3) {
            CallRegistered<&ResetPlayerSelection>(task, s);
            CallRegistered<&ReleaseSideFighter>(task, o);
            sc.frame.changedA |= 1u << o;
            sc.frame.changedB |= 1u << o;
            task->sideStep[o] = 8;
        } else if (GameMode() != flow::kGameModeOnline) {
            AskForOverlay(task, s, in);
        }
        return;
    }
    const int32_t index = task->memberIndex[s];
    if (index <= 0) {
        if (task->memberCountSet[s] == 0) {
            task->sideStep[s] = 0;
            if (const GuestAddress label = task->sideNameLabel[s]) {
                GuestPtr<ValueLabel> l(label);
                l->fade = 0.0f;
                l->word78 = 0;
                l->value = 0;
            }
            GuestPtr<GridSidePanel> panel = sc.Panel(s);
            panel->active = 0;
            if (panel->element != 0) GuestPtr<fight::DriftElement>(panel->element)->placed = 0;
            if (const GuestAddress p = task->countPanel[s]) GuestPtr<CountPanel>(p)->state = 0;
            Fighter(s)->word4BDC = 1;
        } else {
            task->memberIndex[s] = 0;
            AskForOverlay(task, s, in);
        }
        return;
    }
    task->memberIndex[s] = int16_t(index - 1);
    if (index < kMemberSlots) ShowMemberSlot(task->memberSlot[s][index], true);
    if (const GuestAddress slot = task->memberSlot[s][index - 1]) GuestPtr<MemberSlot>(slot)->state = kMemberChoosing;
    ReleaseMemberCell(sc, s, index - 1);
}

void StepCharacter(Screen& sc, int32_t s, int32_t step, SideInput in) {
    GuestPtr<SelectionScreenTask> task = sc.task;
    const int32_t o = s ^ 1;
    if (step == 3) {
        // The other side's player chooses for this side.
        SideInput other;
        if (task->inputBlocked == 0) {
            other.press = uint32_t(Fighter(o)->buttonsB) & 0xFFFFu;
            other.step = Fighter(o)->directionB;
        }
        if ((other.step & kAnyKey) != 0) ClosePrompt(task, s);
        in = other;
    }
    CallRegistered<&flow::SetModeSlotWord>(s);
    ShowPrompt(task, s, step, kPromptCharacter);
    GuestPtr<GridSidePanel> panel = sc.Panel(s);
    const int32_t r = sc.Cell(s);
    const int32_t n = CallVirtual<int32_t>(panel.Address(), frontend::kSidePanelMoveCursor, s, in.step);
    if (n != r) {
        if (!sc.Team()) sc.frame.changedA |= 1u << s;
        sc.frame.changedB |= 1u << s;
        CallRegistered<&ClampVariantToUsable>(panel);
        if (sc.Team()) {
            if (GuestPtr<GridCell> c = sc.GridCellAt(n); c && ((c->lockBits & (1u << s)) != 0 || c->locked != 0))
                panel->currentVariant = int16_t((c->lockBits & (1u << s)) != 0 ? int32_t(c->takenVariant[s]) : -1);
        }
        task->sideLookExtra[s] = 1;
        CallRegistered<&flow::PlayMenuSoundC>(s);
        return;
    }
    if ((in.press & kConfirm) != 0 || task->timeUp != 0) {
        ConfirmCharacter(sc, s, step, r, in);
        return;
    }
    if ((in.press & kBack) != 0) {
        BackFromCharacter(sc, s, step, in);
        return;
    }
    if ((in.press & kNextVariant) == 0) return;
    GuestPtr<GridCell> c = sc.GridCellAt(panel->current);
    if (sc.Team() && c && ((c->lockBits & (1u << s)) != 0 || c->locked != 0)) return;
    int32_t skip = -1;
    if (sc.Cell(o) == r) skip = sc.Panel(o)->currentVariant;
    else if (sc.Team() && c && (c->lockBits & (1u << o)) != 0) skip = c->takenVariant[o];
    if (CallRegistered<&StepVariantForward>(panel, skip) == 1) {
        sc.frame.changedA |= 1u << s;
        sc.frame.changedB |= 1u << s;
        CallRegistered<&ClampVariantToUsable>(panel);
        CallRegistered<&sound::PlaySoundEffect>(kVariantSound, 0.0f);
    }
}

// ---- steps 2 and 4: the option page -------------------------------------------------------------

void ConfirmPage(Screen& sc, int32_t s, int32_t step, GuestPtr<InfoPanelTask> info, int32_t cell) {
    GuestPtr<SelectionScreenTask> task = sc.task;
    const int32_t o = s ^ 1;
    if (info) info->slideState = 2;
    const int16_t mode = GameMode();
    const int32_t code = sc.Code(cell);
    if (mode == flow::kGameModeVersus) {
        task->sideStep[s] = 5;
    } else if (mode == flow::kGameModePractice || mode == flow::kGameModeWatch) {
        CallRegistered<&StartSidePresentation>(task, s);
        if (step == 4) {
            task->sideStep[s] = 6;
        } else {
            task->sideStep[s] = 7;
            task->sideStep[o] = 3;
        }
        SetLabel(task, s, sc.NameWord(cell));
        Finish(task, s);
    } else if (sc.Team()) {
        const int32_t index = task->memberIndex[s];
        GuestPtr<fight::TeamMember> m = Member(s, index);
        if (m) {
            m->item = int16_t((info ? int32_t(info->page) : 0) + 1);
            TakeMemberCell(sc, s, cell, m->entry);
        }
        task->memberIndex[s] = int16_t(index + 1);
        if (index + 1 < task->memberCount[s]) {
            task->sideStep[s] = 1;
        } else {
            task->sideStep[s] = 6;
            Finish(task, s);
        }
        SetLabel(task, s, sc.NameWord(cell));
    } else {
        CallRegistered<&StartSidePresentation>(task, s);
        task->sideStep[s] = 6;
        SetLabel(task, s, sc.NameWord(cell));
        Finish(task, s);
    }
    if (code != 24) CallRegistered<&flow::PlayMenuSoundA>(s);
    if (const GuestAddress item = task->sideItem[s]) GuestPtr<SideItem>(item)->valueSet = 1;
}

void StepPage(Screen& sc, int32_t s, int32_t step, SideInput in) {
    GuestPtr<SelectionScreenTask> task = sc.task;
    const int32_t o = s ^ 1;
    if (const GuestAddress level = task->sideLevelSelector[s];
        level != 0 && GuestPtr<SideLevelObject>(level)->shown != 0)
        return;
    if (step == 4) {
        SideInput other;
        if (task->inputBlocked == 0) {
            other.press = uint32_t(Fighter(o)->buttonsB) & 0xFFFFu;
            other.step = Fighter(o)->directionB;
        }
        if ((other.step & kAnyKey) != 0) ClosePrompt(task, s);
        in = other;
    }
    GuestPtr<GridSidePanel> panel = sc.Panel(s);
    GuestPtr<InfoPanelTask> info(task->sideInfoPanel[s]);
    const int32_t cell = panel->current;
    const int32_t code = sc.Code(cell);
    if (NoPages(code)) {
        task->stepEntered[s] = 1;
        if (info) info->page = 0;
        in.press = kConfirm;
        in.step = 0;
    } else {
        ShowPrompt(task, s, step, kPromptPage);
        CallRegistered<&fight::SetFighterOptionWords>(Fighter(s).Address(), int32_t{0}, int32_t{-1}, int32_t{-1});
        if (const GuestAddress item = task->sideItem[s]) GuestPtr<SideItem>(item)->valueSet = 0;
    }
    CallVirtual<int32_t>(panel.Address(), frontend::kSidePanelMoveCursor, s, uint32_t{0});
    if (task->stepEntered[s] == 0) {
        SetLabel(task, s, g_selectionImageData.nameLabelBlank);
        if (info) {
            info->slideState = 0;
            info->variant = panel->currentVariant;
            info->character = int16_t(code);
            info->previewPage = -1;
            GuestStackFrame frame(16);
            GuestPtr<be<uint32_t>> text = frame.Alloc<be<uint32_t>>();
            for (int32_t page = 0; page < kPages; ++page)
                info->pageUsable[page] = uint8_t(
                    CallRegistered<&GetIndexedTextPointer>(code, int32_t(panel->currentVariant), page, text) & 0xFF);
            info->page = int16_t(task->sideLookExtra[s] - 1);
        }
        task->stepEntered[s] = 1;
    }
    if (info && CallRegistered<&ScrollInfoPanelText>(info, in.step) != 0) return;
    if ((in.step & (kLess | kMore)) != 0) {
        if (!info) return;
        const int32_t before = info->page;
        const int32_t page = CallRegistered<&StepScreenPageIndex>(info, in.step);
        if (page != before) {
            if (!sc.Team() || task->memberIndex[s] == 0)
                CallRegistered<&fight::RequestFighterPartReload>(Fighter(s), page + 1, int32_t{0});
            CallRegistered<&flow::PlayMenuSoundC>(s);
            if (info->scrollShown != 0) CallRegistered<&ToggleSelectionInfoElement>(info);
            info->iconFirstLine[0] = -1;
            info->lineCount = 0;
            info->topLine = 0;
        }
        task->sideLookExtra[s] = int16_t(page + 1);
    } else if ((in.press & kConfirm) != 0) {
        ConfirmPage(sc, s, step, info, cell);
    } else if ((in.press & kBack) != 0) {
        CallRegistered<&flow::PlayMenuSoundB>(s);
        if (info) info->slideState = 2;
        SetLabel(task, s, sc.NameWord(cell));
        task->sideStep[s] = int16_t(step == 4 ? 3 : 1);
    }
}

// ---- step 5: the level ----------------------------------------------------------------------------

void StepLevel(Screen& sc, int32_t s, const SideInput& in) {
    GuestPtr<SelectionScreenTask> task = sc.task;
    if (const GuestAddress info = task->sideInfoPanel[s]; info != 0 && GuestPtr<InfoPanelTask>(info)->shown != 0)
        return;
    ShowPrompt(task, s, 5, kPromptLevel);
    GuestPtr<SideLevelObject> level(task->sideLevelSelector[s]);
    const int32_t cell = sc.Panel(s)->current;
    if (task->stepEntered[s] == 0) {
        SetLabel(task, s, g_selectionImageData.nameLabelBlank);
        if (level) {
            level->state = 0;
            CallRegistered<&SetSideLevel>(level, int32_t(Fighter(s)->levelSetting));
        }
        task->stepEntered[s] = 1;
    }
    CallVirtual<void>(sc.Panel(s).Address(), frontend::kSidePanelRefresh, s);
    if ((in.step & (kLess | kMore)) != 0) {
        if (level) {
            const int32_t before = level->level;
            if (CallRegistered<&StepSideLevel>(level, in.step) != before) CallRegistered<&flow::PlayMenuSoundC>(s);
        }
    } else if ((in.press & kConfirm) != 0) {
        if (level) level->state = 2;
        SetLabel(task, s, sc.NameWord(cell));
        task->sideStep[s] = 6;
        CallRegistered<&StartSidePresentation>(task, s);
        CallRegistered<&flow::PlayMenuSoundA>(s);
        Finish(task, s);
    } else if ((in.press & kBack) != 0) {
        if (level) level->state = 2;
        CallRegistered<&flow::PlayMenuSoundB>(s);
        if (flow::GetGameState()->modeSetB != 0 && !NoPages(sc.Code(cell))) {
            task->sideStep[s] = 2;
        } else {
            SetLabel(task, s, sc.NameWord(cell));
            task->sideStep[s] = 1;
        }
    }
}

// ---- steps 6 and 7: done ------------------------------------------------------------------------

void StepDone(Screen& sc, int32_t s, int32_t step, const SideInput& in) {
    GuestPtr<SelectionScreenTask> task = sc.task;
    CallVirtual<int32_t>(sc.Panel(s).Address(), frontend::kSidePanelMoveCursor, s, uint32_t{0});
    if (step == 7 || task->sideJoined[s ^ 1] == 0 || (in.press & kBack) == 0) return;
    if (const GuestAddress label = task->sideNameLabel[s]) {
        GuestPtr<ValueLabel> l(label);
        l->pulse = 0.0f;
        l->word78 = 0;
    }
    task->sideStep[s] = 1;
    CallRegistered<&ReleaseSideFighter>(task, s);
    if (!sc.Team()) {
        sc.frame.changedA |= 1u << s;
    } else {
        const int32_t index = task->memberIndex[s] - 1;
        task->memberIndex[s] = int16_t(index < 0 ? 0 : index);
        ReleaseMemberCell(sc, s, index);
    }
    sc.frame.changedB |= 1u << s;
    CallRegistered<&flow::PlayMenuSoundB>(s);
    if (Fighter(s)->word1540 == 0) CallRegistered<&flow::ResetModeProgressTables>();
}

void RunSide(Screen& sc, int32_t s) {
    GuestPtr<SelectionScreenTask> task = sc.task;
    CallRegistered<&flow::ClearModeSlotWord>(s);
    const SideInput in = Gather(task, s);
    GuestPtr<fight::FighterRecord> f = Fighter(s);
    if (task->sideJoined[s] == 0) {
        if (f->controlKind == 0) {
            CallRegistered<&ShowSidePanel>(task, s);
            task->sideStep[s] = int16_t(task->teamSelect == 0 ? 1 : 0);
            sc.frame.changedA |= 1u << s;
            sc.frame.changedB |= 1u << s;
        }
        return;
    }
    f->active = 1;
    switch (task->sideStep[s]) {
        case 0:
            StepTeamSize(sc, s, in);
            break;
        case 1:
            StepCharacter(sc, s, 1, in);
            break;
        case 2:
            StepPage(sc, s, 2, in);
            break;
        case 3:
            StepCharacter(sc, s, 3, in);
            break;
        case 4:
            StepPage(sc, s, 4, in);
            break;
        case 5:
            StepLevel(sc, s, in);
            break;
        case 6:
            StepDone(sc, s, 6, in);
            break;
        case 7:
            StepDone(sc, s, 7, in);
            break;
        default:
            break;
    }
}

// ---- after both sides ---------------------------------------------------------------------------

void SettleLooks(Screen& sc) {
    GuestPtr<SelectionScreenTask> task = sc.task;
    Frame& fr = sc.frame;
    for (int32_t s = 0; s < 2; ++s) {
        if (task->sideStep[s] == 3 && task->sideJoined[s] == 0) {
            CallRegistered<&ShowSidePanel>(task, s);
            fr.changedA |= 1u << s;
            fr.changedB |= 1u << s;
        }
    }
    for (int32_t s = 0; s < 2; ++s)
        if (task->sideStep[s] == 8) task->sideStep[s] = 1;
    GuestPtr<GridSidePanel> p0 = sc.Panel(0), p1 = sc.Panel(1);
    const int32_t c0 = sc.Cell(0), c1 = sc.Cell(1);
    if (c0 >= 0 && c0 == c1) {
        uint32_t m = fr.changedA & 3u;
        if (sc.Team() && m == 0) m = fr.changedB & 3u;
        if (p0->currentVariant == p1->currentVariant) {
            if (m == 1 || m == 3) CallRegistered<&PickLowerVariant>(p0, int32_t(p1->currentVariant));
            else if (m == 2) CallRegistered<&PickLowerVariant>(p1, int32_t(p0->currentVariant));
        }
    } else if (!sc.Team()) {
        if ((fr.changedA & 1u) != 0) CallRegistered<&ClampVariantToUsable>(p0);
        if ((fr.changedA & 2u) != 0) CallRegistered<&ClampVariantToUsable>(p1);
    } else {
        for (int32_t s = 0; s < 2; ++s) {
            if (((fr.changedA | fr.changedB) & (1u << s)) == 0) continue;
            const int32_t o = s ^ 1;
            GuestPtr<GridSidePanel> panel = sc.Panel(s);
            GuestPtr<GridCell> c = sc.GridCellAt(s == 0 ? c0 : c1);
            const int32_t v = (c && (c->lockBits & (1u << o)) != 0) ? int32_t(c->takenVariant[o]) : -1;
            if (v == panel->currentVariant) CallRegistered<&PickLowerVariant>(panel, v);
        }
    }
    for (int32_t s = 0; s < 2; ++s) {
        if (task->sideStep[s] == 0) continue;
        GuestPtr<GridSidePanel> panel = sc.Panel(s);
        if (GuestPtr<GridCell> c = sc.GridCellAt(panel->current)) c->shownVariant[s] = uint8_t(panel->currentVariant);
    }
    if (sc.Team()) {
        for (int32_t s = 0; s < 2; ++s)
            if (task->sideStep[s] == 1)
                ChooseMemberSlot(sc, s, task->memberIndex[s], sc.Panel(s)->current, sc.Panel(s)->currentVariant,
                                 kMemberChoosing);
    }
    const SelectionImageData& d = g_selectionImageData;
    auto place = [](GuestPtr<GridSidePanel> panel, float value) {
        if (panel->element != 0) GuestPtr<fight::DriftElement>(panel->element)->labelFactor = value;
    };
    if (c1 < c0) {
        place(p0, d.labelPlacement);
        place(p1, d.labelPlacement);
        CallRegistered<&UpdatePanelHighlights>(p0, p1);
    } else if (c0 < c1) {
        place(p0, d.labelPlacement);
        place(p1, d.labelPlacement);
        CallRegistered<&UpdatePanelHighlights>(p1, p0);
    } else {
        place(p0, d.labelSharedPlacement[0]);
        place(p1, d.labelSharedPlacement[1]);
        CallRegistered<&UpdatePanelHighlights>(p0, p1);
    }
}

void UpdatePreviews(Screen& sc) {
    GuestPtr<SelectionScreenTask> task = sc.task;
    for (int32_t s = 0; s < 2; ++s) {
        GuestPtr<GridSidePanel> panel = sc.Panel(s);
        GuestPtr<fight::FighterRecord> f = Fighter(s);
        const int32_t cell = panel->current;
        const int32_t code = sc.Code(cell);
        if ((sc.frame.changedA & (1u << s)) != 0) {
            if (code < 1) {
                CallRegistered<&fight::SetFighterLook>(f.Address(), kRandomCell, s, int32_t{1});
            } else {
                CallRegistered<&fight::SetFighterLook>(f.Address(), code, int32_t(panel->currentVariant),
                                                       int32_t(task->sideLookExtra[s]));
                if (!sc.Team()) {
                    f->gridRowShown = int16_t(code);
                    f->variantShown = panel->currentVariant;
                    if (const GuestAddress item = task->sideItem[s])
                        CallRegistered<&SetSelectionItemValue>(GuestPtr<SideItem>(item),
                                                               SideItemImage(cell, panel->currentVariant));
                }
            }
        }
        if ((sc.frame.changedB & (1u << s)) != 0) SetLabel(task, s, sc.NameWord(cell));
    }
    for (int32_t s = 0; s < 2; ++s) {
        GuestPtr<fight::FighterRecord> f = Fighter(s);
        if (sc.Code(sc.Panel(s)->current) < 1) {
            CallRegistered<&fight::SetFighterOptionWords>(f.Address(), int32_t{0}, int32_t{-1}, int32_t{-1});
        } else if (task->sideJoined[s] != 0 && task->teamSelect == 0 &&
                   CallRegistered<&fight::EvaluateFighterRule>(f, int32_t{1}) != 0) {
            if (task->sideStep[s] != 2 && task->sideStep[s] != 4)
                CallRegistered<&fight::SetFighterOptionWords>(f.Address(), int32_t{1}, int32_t{-1}, int32_t{-1});
            if (const GuestAddress item = task->sideItem[s]) GuestPtr<SideItem>(item)->request = kItemReset;
        }
    }
}

void HandOff(Screen& sc) {
    GuestPtr<SelectionScreenTask> task = sc.task;
    bool decided = true, ready = true;
    for (int32_t s = 0; s < 2; ++s) {
        const bool joined = task->sideJoined[s] != 0;
        const bool d = !joined || task->sideStep[s] == 6 || task->sideStep[s] == 7;
        decided = decided && d;
        ready = ready && d && (!joined || task->teamSelect != 0 || Fighter(s)->displayEnableMain != 0);
    }
    if (ready) task->state = 3;
    if (decided) CallRegistered<&flow::SetSceneKindForMode>(flow::kSceneKindWordAddress, int32_t{0});
    for (int32_t s = 0; s < 2; ++s)
        if (task->sideStep[s] != sc.frame.stepAtStart[s]) task->stepEntered[s] = 0;
}

}  // namespace

void RunSideSelectionState(GuestPtr<SelectionScreenTask> task) {
    Screen sc{task, Selection()->gridRowTablePointer, {}};
    if (!task->sidePanel[0] || !task->sidePanel[1]) return;
    sc.frame.stepAtStart[0] = task->sideStep[0];
    sc.frame.stepAtStart[1] = task->sideStep[1];
    RunSide(sc, 0);
    RunSide(sc, 1);
    SettleLooks(sc);
    UpdatePreviews(sc);
    HandOff(sc);
}
GUEST_ROUTINE(RunSideSelectionState);

}  // namespace game::frontend
