// The computer opponent's per-frame step: by the fighter's style the think
// path, a copy of the opponent's pads or the style's action object; the think
// dispatcher with its timers and button sequences; the generated-button latch;
// the pad words from the command words; and the binding of action objects.
#include "game/opponent/cpu_step.h"

#include <cstddef>

#include "game/fight/records/fighter_variables.h"
#include "game/input/pad_state.h"
#include "game/opponent/cpu_attack.h"
#include "game/opponent/cpu_movement.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "guest/machine.h"
#include "game/opponent/cpu_readers.h"
#include "game/opponent/cpu_sequence.h"
#include "game/opponent/cpu_stage_edge.h"
#include "game/opponent/cpu_tactic.h"

namespace game::opponent {

using fight::FighterRecord;

namespace {

GuestPtr<CpuControlRecord> Rec(GuestAddress record) { return GuestPtr<CpuControlRecord>(record); }
GuestPtr<FighterRecord> Fighter(GuestAddress f) { return GuestPtr<FighterRecord>(f); }

// The four pad words a computer fighter's update reads next frame: the held
// and pressed pad words, then the held and pressed action-button words.
be<uint32_t>& PadHeld(GuestPtr<FighterRecord> f) { return f->rawPadWords[0]; }
be<uint32_t>& PadPressed(GuestPtr<FighterRecord> f) { return f->rawPadWords[1]; }
be<uint32_t>& ButtonsHeld(GuestPtr<FighterRecord> f) { return f->buttonsA; }
be<uint32_t>& ButtonsPressed(GuestPtr<FighterRecord> f) { return f->buttonsB; }

int32_t Truncate(float v) { return guest::ConvertToS32Saturating(static_cast<double>(v)); }

// The second motion slot's motion time and motion value (its end frame).
float SlotTime(GuestPtr<FighterRecord> f) { return f->slots[1].clock; }
float SlotValue(GuestPtr<FighterRecord> f) { return f->slots[1].endFrame; }

constexpr int32_t kWiggleDirections[8] = {2, 1, 2, 1, 2, 1, 2, 1};

bool ThinkStyle(uint32_t v) { return v == 3 || (v >= 44 && v <= 62); }
bool ObjectStyle(uint32_t v) {
    return (v >= 5 && v <= 16) || (v >= 19 && v <= 28) || (v >= 31 && v <= 34) || v == 37 || v == 38;
}

}  // namespace

void RunCpuStep(GuestAddress block, GuestAddress fighter) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    GuestPtr<CpuPresetBlock> b(block);
    const int32_t n = f->fighterIndex & 1;
    const int32_t v = f->controlMode;
    if (v != b->previousStyle[n]) b->styleChange[n] = 0;
    b->previousStyle[n] = v;
    const uint32_t u = static_cast<uint32_t>(v);
    if (ThinkStyle(u)) {
        RunCpuThink(fighter);
    } else if (u == 4) {
        CopyOpponentInput(fighter);
    } else if (ObjectStyle(u)) {
        const GuestAddress object = CpuPresetBlockOf(n)->currentAction;
        CallVirtual<void>(object, 1, fighter);
    }
}
GUEST_ROUTINE_AT(0x820FC750, RunCpuStep);

void CopyOpponentInput(GuestAddress fighter) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    GuestPtr<FighterRecord> o = f->opponent;
    // Departure: a fighter without an opponent
    // copies nothing instead of reading the null page.
    if (o.Address() == 0) return;
    PadHeld(f) = PadHeld(o).get();
    PadPressed(f) = PadPressed(o).get();
    ButtonsHeld(f) = ButtonsHeld(o).get();
    ButtonsPressed(f) = ButtonsPressed(o).get();
}
GUEST_ROUTINE(CopyOpponentInput);

void RunCpuThink(GuestAddress fighter) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    const GuestAddress record = CpuRecordOf(f->fighterIndex).Address();
    GuestPtr<CpuControlRecord> r = Rec(record);
    ClearCpuFrameDecision(*r);
    r->edgeProbeDone = 0;
    r->edgeResult[0] = 0;
    r->edgeResult[1] = 0;
    if (RunCpuThinkDispatcher(record) != 0) return;
    GuestStackFrame frame(16);
    const GuestAddress at = frame.Take(8, 4);
    ComposeCpuPadWords(record, at, at + 4);
    const uint32_t a = Load32(at), bw = Load32(at + 4);
    PadPressed(f) = (PadHeld(f) ^ a) & a;
    PadHeld(f) = a;
    ButtonsPressed(f) = (ButtonsHeld(f) ^ bw) & bw;
    ButtonsHeld(f) = bw;
}
GUEST_ROUTINE(RunCpuThink);

void WriteGeneratedButtons(GuestAddress latch, GuestAddress fighter, uint32_t mask) {
    GuestPtr<GeneratedInputRecord> l(latch);
    GuestPtr<FighterRecord> f = Fighter(fighter);
    const int32_t n = f->fighterIndex & 1;
    const uint32_t frame = input::PadTime()->frameCounter;
    if (frame != l->frameStamp[n] + 1u) l->previousMask = 0;
    const uint32_t previous = l->previousMask;
    l->previousMask = mask;
    PadHeld(f) = mask;
    PadPressed(f) = mask & ~previous;
    l->frameStamp[n] = frame;
}
GUEST_ROUTINE(WriteGeneratedButtons);

int32_t RunCpuThinkDispatcher(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    GuestPtr<FighterRecord> f = Fighter(r->ownFighter);
    GuestPtr<FighterRecord> o = Fighter(r->opponentFighter);
    const CpuImageData& image = g_cpuImageData;
    const GuestAddress latch = record + offsetof(CpuControlRecord, latch);
    auto bv = [&](int k) { return f->byteVariables[k] != 0; };

    // 1. Countdown.
    const int32_t t = r->thinkCountdown;
    if (t > 0) r->thinkCountdown = t >= 62 ? 0 : t - 1;
    // 2. Think level.
    const int32_t style = f->controlMode;
    int32_t thinkLevel = r->level + CpuStyleAreaAdjust(style, 3);
    if (thinkLevel > kCpuMaxLevel) thinkLevel = kCpuMaxLevel;
    // Departure: a level below 0 reads row 0.
    if (thinkLevel < 0) thinkLevel = 0;
    // 3. Fight gate.
    if (flow::GetGameState()->sceneState != flow::kSceneStateFight || CpuData()->game.muteWord != 0) {
        r->commandButtons = 0;
        r->moveDirection = 0;
        r->actionButtonsEnabled = 0;
        return 0;
    }
    // 4. Reaction arming.
    if (r->movementHold == 0 && bv(4) && bv(14) && r->level >= 3) {
        const float u = image.drawScale * RandomRoundRobin();
        r->movementHold = 1;
        r->reactionCounter = 0;
        r->reactionPhase = u >= image.reactionThreshold ? 2 : 0;
    }
    // 5. Reaction release.
    if (!(bv(4) && bv(14)) && r->movementHold != 0 && r->reactionPhase == 2 && r->reactionCounter >= 91) {
        r->movementHold = 0;
        r->reactionCounter = 0;
        r->reactionPhase = 0;
    }
    // 6. Hold check.
    const int32_t holdLimit = RandomIntRoundRobin(30) + 30;
    if (r->holdCounter > holdLimit && bv(3) && r->movementHold == 0) {
        r->commandButtons = 0x40;
        r->thinkCountdown = 15;
        r->actionButtonsEnabled = 0;
        return 0;
    }
    r->holdCounter = bv(3) ? r->holdCounter + 1 : 0;
    // 7. Tap sequence.
    if (!bv(20)) {
        r->tapState = 0;
        r->tapAge = 0;
    } else {
        if (r->tapState == 0) {
            const float u = image.drawScale * RandomRoundRobin();
            const int32_t adjust = CpuStyleAreaAdjust(style, 2);
            r->areaAdjust[1] = adjust;
            float p = 0.0f;
            if (flow::GetGameState()->gameMode == flow::kGameModeMap) {
                p = r->workArea2[6];
            } else {
                int32_t row = r->level + adjust;
                if (row > kCpuMaxLevel) row = kCpuMaxLevel;
                // Departure: an opponent outside
                // the table (or none) gives the chance 0.
                if (const GuestAddress levels = CpuCharacterLevelRow(o.Address(), row)) p = LoadFloat(levels + 4u * 6);
            }
            if (p > u) {
                r->tapState = 1;
                r->tapAge = 0;
            } else {
                r->tapState = -1;
            }
        }
        if (r->tapAge >= 11) r->tapState = -1;
        r->tapAge = r->tapAge + 1;
        if (o.Address() != 0 && SlotTime(o) < image.opponentWindowTime) {
            const uint32_t chosen = r->tapChoice != 0 ? 0x200u : 0x100u;
            switch (r->tapState.get()) {
                case 1:
                    r->tapAge = 0;
                    r->tapState = 2;
                    return 1;
                case 2:
                    r->tapState = 3;
                    return 1;
                case 3: {
                    const int32_t x = RandomIntRoundRobin(2) == 1 ? 1 : 0;
                    r->tapChoice = x;
                    WriteGeneratedButtons(latch, f.Address(), x ? 0x200u : 0x100u);
                    r->commandButtons = x ? 0x100u : 0x200u;
                    r->actionButtonsEnabled = 1;
                    r->tapState = 4;
                    return 1;
                }
                case 4:
                case 6:
                    WriteGeneratedButtons(latch, f.Address(), 0);
                    r->commandButtons = 0;
                    r->actionButtonsEnabled = 1;
                    r->tapState = r->tapState + 1;
                    return 1;
                case 5:
                case 7:
                    WriteGeneratedButtons(latch, f.Address(), chosen);
                    r->commandButtons = 0;
                    r->actionButtonsEnabled = 1;
                    r->tapState = r->tapState == 7 ? 0 : 6;
                    return 1;
                default:
                    r->tapState = -1;
                    break;
            }
        }
    }
    // 8. Wiggle trigger.
    if (bv(17) && bv(14) && r->level >= 8) {
        const int32_t w = Truncate(SlotValue(f));
        if ((w == 80 || w == 90) && r->wiggleState == 0) r->wiggleState = 1;
    } else {
        r->wiggleCounter = 0;
        r->wiggleState = 0;
        r->wiggleIndex = 0;
        r->commandButtons = 0;
    }
    // 9. Wiggle sequence.
    if (r->wiggleState != 0) {
        if (r->wiggleCounter >= 34) {
            r->wiggleCounter = 0;
            r->wiggleState = 0;
            r->wiggleIndex = 0;
        }
        switch (r->wiggleState.get()) {
            case 1:
                r->wiggleState = 2;
                r->wiggleCounter = 0;
                r->wiggleIndex = 0;
                return 0;
            case 2:
                r->wiggleCounter = r->wiggleCounter + 1;
                if (r->wiggleCounter > 33 - r->level) {
                    r->wiggleState = 3;
                    r->wiggleIndex = 0;
                    return 0;
                }
                break;
            case 3: {
                int32_t index = r->wiggleIndex + 1;
                if (index >= 8) index = 0;
                r->wiggleIndex = index;
                r->commandButtons = 0;
                r->actionButtonsEnabled = 0;
                r->wiggleCounter = r->wiggleCounter + 1;
                r->moveDirection = kWiggleDirections[index];
                const int32_t w = Truncate(SlotValue(f));
                if (r->wiggleCounter < 18 || w == 80 || w == 90) return 0;
                r->wiggleCounter = 0;
                r->wiggleState = 0;
                r->wiggleIndex = 0;
                r->moveDirection = 0;
                r->commandButtons = 0;
                break;
            }
            default:
                break;
        }
    }
    // 10. Script interrupt and edge probe.
    if (bv(14)) NoteCpuSequenceInterrupt(record);
    ProbeStageEdgeRing(record);
    // 11.
    if (bv(14)) {
        r->commandButtons = 0;
        r->moveDirection = 0;
        r->redecideFlag = 0;
        for (auto& w : r->tacticScratch) w = 0;
        r->responseMark = 0;
        r->tacticAge = 0;
        r->tactic = 0;
    }
    // 12. Movement budget.
    if (r->moveActive == 0) r->moveUrge = r->moveUrge - image.moveParams[thinkLevel][8];
    else r->moveUrge = 0.0f;
    // 13. Readers.
    ClassifyCpuDistanceBand(record);
    CollectCpuStateFlags(record);
    WatchOpponentMotion(record);
    // 14. Character rules.
    if (o.Address() != 0) {
        const float d = f->fighterDistance;
        const int32_t s = o->shortVariables[10];
        const int32_t character = f->characterNumber;
        if (character == 1 && d > image.characterRuleDistance && s >= 6 && s <= 8) {
            const int32_t k = GetOwnBusyActionCode(record);
            if (k == 8 || k == 9) {
                r->commandButtons = 0x40;
                r->actionButtonsEnabled = 0;
                return 0;
            }
        } else if (character == 17 && d > image.characterRuleDistance && s >= 6 && s <= 8) {
            const int32_t k = GetOwnBusyActionCode(record);
            if (k >= 17 && k <= 19) {
                r->commandButtons = 0x40;
                r->actionButtonsEnabled = 0;
            }
        }
    }
    // 15.
    if ((r->opponentStateFlags & 0x400000u) != 0) {
        r->commandButtons = 0;
        r->moveDirection = 0;
        r->actionButtonsEnabled = 0;
        return 0;
    }
    // 16. Script.
    if (GetCpuSequencePhase(record) != 0) {
        RunCpuSequence(record);
        return 1;
    }
    // 17. Decision.
    if (r->sidestepPending != 0 || r->movementHold != 0) {
        r->decisionResult = 0;
    } else {
        const int32_t result = ChooseCpuTactic(record);
        r->decisionResult = f->cpuDataLoaded == 0 ? 0 : result;
    }
    // 18.
    if (r->decisionResult == 4) return 1;
    // 19.
    if (r->tacticVariant == 2) {
        r->moveDirection = 0;
        r->moveActive = 0;
        r->commandButtons = 0x80;
    }
    // 20.
    if (r->thinkCountdown < 6) {
        if (f->shortVariables[22] != 30) {
            if (r->decisionResult == 0) ChooseCpuMovement(record);
        } else {
            r->moveActive = 0;
            r->moveDirection = 0;
        }
    }
    // 21.
    if (r->decisionResult == 4) return 1;
    // 22. Attack.
    int32_t a = 0;
    const int32_t decision = r->decisionResult;
    if (r->thinkCountdown <= 0 && (decision == 0 || decision == 2 || decision == 5 || r->tacticVariant == 3)) {
        if (IsCpuFighterBusy(record) == 0) a = RollCpuAttackChance(record);
    }
    // 23.
    if (r->sidestepPending != 0) r->moveDirection = r->escapeDirection.get();
    // 24. Reaction.
    if (r->movementHold != 0) {
        switch (r->reactionPhase.get()) {
            case 0:
                r->reactionCounter = r->reactionCounter + 1;
                if (r->reactionCounter > 30) r->reactionPhase = 1;
                r->commandButtons = 0;
                r->moveDirection = 0;
                r->actionButtonsEnabled = 0;
                break;
            case 1: {
                const float u = image.drawScale * RandomRoundRobin();
                if (u < image.reactionThreshold)
                    r->commandButtons = ChooseCpuSidestepSide(record) == 1 ? 0x8000u : 0x10000u;
                else r->commandButtons = 0x40;
                r->reactionPhase = 2;
                r->moveDirection = 0;
                r->actionButtonsEnabled = 0;
                break;
            }
            case 2:
                r->reactionCounter = r->reactionCounter + 1;
                r->commandButtons = 0;
                r->moveDirection = 0;
                r->actionButtonsEnabled = 0;
                break;
            default:
                break;
        }
    }
    // 25.
    if (r->moveActive == 0) {
        r->escapeMode = 0;
        r->responseMark = 0;
    }
    return a;
}
GUEST_ROUTINE(RunCpuThinkDispatcher);

void ComposeCpuPadWords(GuestAddress record, GuestAddress outA, GuestAddress outB) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    Store32(outA, 0);
    Store32(outB, 0);
    const uint32_t c = r->commandButtons;
    uint32_t a = 0;
    bool closed = false;
    if (c & 0x2000u) {
        a = 0x0440;
        r->actionButtonsEnabled = 0;
        closed = true;
    }
    if (c & 0x4000u) {
        a = 0x0840;
        r->actionButtonsEnabled = 0;
        closed = true;
    }
    if (!closed) {
        const uint32_t d = static_cast<uint32_t>(r->moveDirection.get()) & 0xFFu;
        if (d & 2u) a |= 0x1000;
        if (d & 1u) a |= 0x2000;
        if (d & 4u) a |= 0x0400;
        if (d & 8u) a |= 0x0800;
    }
    if (c & 0x0040u) a = 0x0040;
    if (c & 0x0080u) a = 0x1040;
    if (c & 0x8000u) a = 0x2040;
    if (c & 0x10000u) a = 0x1040;
    if (c & 0x0010u) a = 0x2040;
    uint32_t b = 0;
    if (r->actionButtonsEnabled != 0) {
        if (c & 0x0100u) b |= 0x01;
        if (c & 0x0200u) b |= 0x02;
        if (c & 0x0400u) b |= 0x04;
        if (c & 0x0800u) b |= 0x08;
    }
    Store32(outA, a);
    Store32(outB, b);
}
GUEST_ROUTINE(ComposeCpuPadWords);

// ---- action objects --------------------------------------------------------------------

namespace {

void BindActionObject(GuestAddress object, GuestAddress fighter) {
    GuestPtr<CpuActionObject> a(object);
    a->fighter = fighter;
    a->opponent = fighter != 0 ? Fighter(fighter)->opponent.Address() : 0;
    for (auto& w : a->state) w = 0;
}

}  // namespace

void LoadCpuPresets(int32_t fighterNumber) {
    GuestPtr<FighterRecord> f = fight::GetFighterRecord(fighterNumber);
    const int32_t style = f->controlMode;
    if (static_cast<uint32_t>(style - 5) > 36u || style == 17 || style == 18 || style == 29 || style == 30 ||
        style == 39 || style == 40) {
        ClearCpuSequenceState(CpuRecordOf(fighterNumber).Address());
        fight::SetFighterShortVariable(f, 29, 0, 4);
        return;
    }
    if (style == 35 || style == 36 || style == 41) return;
    GuestPtr<CpuPresetBlock> block = CpuPresetBlockOf(f->fighterIndex);
    const GuestAddress object = CpuActionObjectFor(style);
    block->currentAction = object;
    BindActionObject(object, f.Address());
    CallVirtual<void>(object, 0);
}
GUEST_ROUTINE_AT(0x820FE770, LoadCpuPresets);

void LoadCpuPresetsA() { LoadCpuPresets(0); }
GUEST_ROUTINE_AT(0x820FEC80, LoadCpuPresetsA);

void LoadCpuPresetsB() { LoadCpuPresets(1); }
GUEST_ROUTINE_AT(0x820FEC88, LoadCpuPresetsB);

void ResetCpuPresetBlock(GuestAddress block) {
    GuestPtr<CpuPresetBlock> b(block);
    b->previousStyle[0] = 0;
    b->previousStyle[1] = 0;
    b->styleChange[0] = 0;
    b->styleChange[1] = 0;
    BindDefaultCpuAction(block);
}
GUEST_ROUTINE(ResetCpuPresetBlock);

void BindDefaultCpuAction(GuestAddress block) {
    const GuestAddress object = CpuActionObjectFor(5);
    GuestPtr<CpuPresetBlock>(block)->currentAction = object;
    BindActionObject(object, fight::GetFighterRecord(1).Address());
    CallVirtual<void>(object, 0);
}
GUEST_ROUTINE(BindDefaultCpuAction);

}  // namespace game::opponent
