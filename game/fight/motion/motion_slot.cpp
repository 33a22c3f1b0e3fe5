// Motion slots: command leaves and accessors, motion lookup and scripts, the
// per-frame update, motion start, end and follow-ups, frame values and motion
// switches.
#include "game/fight/motion/fighter_action.h"
#include "game/fight/motion/motion_track.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/motion_slot.h"

#include <cmath>

#include "game/doors/effects.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/records/slot_values.h"
#include "game/framework/accessors.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "guest/machine.h"

namespace game::fight {

namespace {

constexpr int32_t kNoScriptStep = -2;
constexpr int32_t kEndSlot = -3;
constexpr int kMaxUpdatePasses = 16;
constexpr int kSceneStateNoScript = 4;

// The six fields of the command context that a nested script run puts back.
struct SavedContext {
    uint32_t current, other, bit;
    int32_t index, otherIndex;
    int16_t motion;
};

SavedContext SaveContext(GuestPtr<FighterRecord> f) {
    return {f->currentSlot.Address(), f->otherSlot.Address(), f->currentSlotBit,
            f->currentSlotIndex,      f->otherSlotIndex,      f->runningMotion};
}

void RestoreContext(GuestPtr<FighterRecord> f, const SavedContext& c) {
    f->currentSlot = GuestPtr<MotionSlot>(c.current);
    f->currentSlotIndex = c.index;
    f->currentSlotBit = c.bit;
    f->runningMotion = c.motion;
    f->otherSlotIndex = c.otherIndex;
    f->otherSlot = GuestPtr<MotionSlot>(c.other);
}

GuestPtr<MotionBank> BankOf(GuestPtr<FighterRecord> f, int32_t motion) {
    return GuestPtr<MotionBank>(f->motionBanks + sizeof(MotionBank) * ((motion >> 12) & 15));
}

void FreeMotionEvents(GuestPtr<MotionSlot> s) {
    for (int k = 0; k < kMotionEventCount; ++k) s->events[k].frame = -1;
}

int32_t SceneState() { return flow::GetGameState()->sceneState; }

void SetAltFollowUp(GuestPtr<MotionSlot> s, ParamWords p) { s->altFollowUp[static_cast<int32_t>(p[0])] = p[1].get(); }

}  // namespace

void SelectMotionSlot(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s) {
    int32_t i = s->index;
    f->currentSlot = s;
    f->currentSlotIndex = i;
    uint32_t count = static_cast<uint32_t>(i) & 63;
    f->currentSlotBit = count >= 32 ? 0u : 1u << count;
    f->runningMotion = s->motionId.get();
    f->otherSlotIndex = 1 - i;
    f->otherSlot = FighterSlot(f, 1 - i);
}

// ---- command leaves and slot accessors ----------------------------------------------------

void ClearQueuedMotion(GuestPtr<MotionSlot> s) {
    s->queuedMotion = -1;
    s->keepQueue = 0;
}
GUEST_ROUTINE_AT(0x821BDFF8, ClearQueuedMotion);

int32_t ClearQueuedMotionCommand(GuestPtr<FighterRecord> f, int32_t, ParamWords) {
    ClearQueuedMotion(f->currentSlot);
    return 1;
}
GUEST_ROUTINE_AT(0x821BE010, ClearQueuedMotionCommand);

int32_t SaveQueuedMotionCommand(GuestPtr<FighterRecord> f, int32_t, ParamWords) {
    GuestPtr<MotionSlot> s = f->currentSlot;
    if (s->queuedMotion == kNoMotion) return 0;
    s->savedQueuedMotion = s->queuedMotion.get();
    s->savedKeepQueue = s->keepQueue.get();
    s->savedQueuedSlot = s->queuedSlot.get();
    s->savedQueuedStart = s->queuedStart.get();
    return 1;
}
GUEST_ROUTINE_AT(0x821BE030, SaveQueuedMotionCommand);

int32_t RestoreQueuedMotionCommand(GuestPtr<FighterRecord> f, int32_t, ParamWords) {
    GuestPtr<MotionSlot> s = f->currentSlot;
    if (s->savedQueuedMotion == kNoMotion) return 0;
    s->queuedMotion = s->savedQueuedMotion.get();
    s->keepQueue = s->savedKeepQueue.get();
    s->queuedSlot = s->savedQueuedSlot.get();
    s->queuedStart = s->savedQueuedStart.get();
    return 1;
}
GUEST_ROUTINE_AT(0x821BE070, RestoreQueuedMotionCommand);

int32_t SetAltFollowUpCommand(GuestPtr<FighterRecord> f, int32_t, ParamWords p) {
    SetAltFollowUp(f->currentSlot, p);
    return 1;
}
GUEST_ROUTINE_AT(0x821BE0B0, SetAltFollowUpCommand);

int32_t SetSlot0AltFollowUpCommand(GuestPtr<FighterRecord> f, int32_t, ParamWords p) {
    SetAltFollowUp(FighterSlot(f, 0), p);
    return 1;
}
GUEST_ROUTINE_AT(0x821BE0D8, SetSlot0AltFollowUpCommand);

int32_t SetSlot1AltFollowUpCommand(GuestPtr<FighterRecord> f, int32_t, ParamWords p) {
    SetAltFollowUp(FighterSlot(f, 1), p);
    return 1;
}
GUEST_ROUTINE_AT(0x821BE0F8, SetSlot1AltFollowUpCommand);

int32_t SetOtherSlotAltFollowUpCommand(GuestPtr<FighterRecord> f, int32_t, ParamWords p) {
    SetAltFollowUp(f->otherSlot, p);
    return 1;
}
GUEST_ROUTINE_AT(0x821BE118, SetOtherSlotAltFollowUpCommand);

int32_t AddMotionEventCommand(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p) {
    // Departure: without a frame word the console stored a negative word count, which
    // the dispatcher read as up to 255 words: such a request is refused.
    if (wordCount < 1) return 0;
    int32_t m = wordCount - 1;
    if (m > 8) return 0;
    GuestPtr<MotionSlot> s = f->currentSlot;
    int16_t frame = p[0];
    MotionEvent* free = nullptr;
    for (int k = 0; k < kMotionEventCount; ++k) {
        MotionEvent& e = s->events[k];
        if (e.frame == -1) {
            if (!free) free = &e;
            continue;
        }
        if (e.frame != frame || e.wordCount != m) continue;
        bool same = true;
        for (int32_t w = 0; w < m && same; ++w) same = e.command.words[w].get() == p[1 + w].get();
        if (same) return 0;
    }
    if (!free) return 0;
    free->wordCount = static_cast<uint8_t>(m);
    free->fired = 0;
    free->frame = frame;
    for (int32_t w = 0; w < m; ++w) free->command.words[w] = p[1 + w].get();
    return 1;
}
GUEST_ROUTINE_AT(0x821BE1E0, AddMotionEventCommand);

void ClearFollowUpMotions(GuestPtr<FighterRecord>, GuestPtr<MotionSlot> s) {
    s->followUp = -1;
    s->altFollowUp[2] = -1;
    s->altFollowUp[1] = -1;
    s->altFollowUp[0] = -1;
}
GUEST_ROUTINE_AT(0x821BE860, ClearFollowUpMotions);

int32_t IsThrowPending() { return MotionSwitch()->throwAttacker ? 1 : 0; }
GUEST_ROUTINE_AT(0x821BE878, IsThrowPending);

void SetSlotMark(GuestPtr<FighterRecord> f, int32_t value) {
    f->slots[1].mark = static_cast<int16_t>(value);
    f->slots[0].mark = 0;
}
GUEST_ROUTINE_AT(0x821BE8A0, SetSlotMark);

// SlotHasMotion is inline in the header; reached by address here.
GUEST_ROUTINE_AT(0x821BE8B0, SlotHasMotion);

// ---- motion lookup and scripts ----------------------------------------------------------

GuestPtr<MotionEntry> GetMotionEntry(GuestPtr<FighterRecord> f, int32_t motion) {
    // Departure: a block holds four banks: an id whose bank bits name another (the
    // markers -2 and -3 among them) has no entry, where the console read past
    // the block.
    if (motion == kNoMotion || ((motion >> 12) & 15) >= kMotionBankCount || f->motionBanks == 0u) return nullptr;
    return BankOf(f, motion)->entries + (motion & 0xFFF);
}

GuestAddress GetMotionScript(GuestPtr<FighterRecord> f, int32_t motion) {
    GuestPtr<MotionEntry> e = GetMotionEntry(f, motion);
    if (!e) return 0;
    int32_t offset = e->scriptOffset;
    if (offset == -1) return 0;
    return BankOf(f, motion)->scriptBase + static_cast<uint32_t>(offset);
}
GUEST_ROUTINE_AT(0x821BEDE8, GetMotionScript);

float ResolveMotionFrameValue(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s, int32_t v) {
    if (v < 0x6000) return static_cast<float>(v);
    if (v <= 0x6C00) {
        v += 0x1000;
        s = FighterSlot(f, 1 - s->index);
    }
    int32_t band = (v + 256) / 512;
    float o = static_cast<float>(v - 512 * band);
    float a;
    switch (band) {
        case 58:
            a = s->startTime;
            break;
        case 59:
            a = s->endFrame;
            break;
        case 60:
            a = s->clock;
            break;
        case 61:
            a = s->endFrame - s->clock;
            break;
        case 62:
            a = s->clock + s->rate;
            break;
        case 63:
            a = f->float1594;
            break;
        default:
            return 0.0f;
    }
    return a + o;
}
GUEST_ROUTINE_AT(0x821BEE40, ResolveMotionFrameValue);

void RecordSlotHistory(GuestPtr<FighterRecord> f, int32_t slotIndex, int32_t value) {
    GuestPtr<MotionSlot> s = FighterSlot(f, slotIndex);
    uint32_t n = s->historyNext;
    int16_t motion = s->motionId;
    s->historyMotion[n] = motion;
    s->historyAngle[n] = static_cast<int16_t>(value);
    s->historyClock[n] = motion == kNoMotion ? int16_t{0} : static_cast<int16_t>(FrameToInt(s->clock));
    s->historyTotal += 1u;
    s->historyNext = n + 1 >= static_cast<uint32_t>(kMotionHistorySize) ? 0u : n + 1;
}
GUEST_ROUTINE_AT(0x821BF148, RecordSlotHistory);

void QueueMotionSwitch(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords w, int32_t slotIndex) {
    GuestPtr<MotionSlot> p = f->currentSlot;
    GuestPtr<MotionSlot> t = FighterSlot(f, slotIndex);
    SavedContext saved = SaveContext(f);
    int32_t motion = 0;
    float start = 0.0f, at = 0.0f;
    if (wordCount == 1) {
        motion = w[0];
    } else if (wordCount == 2 || wordCount == 3) {
        if (wordCount == 3) {
            float x = ResolveMotionFrameValue(f, t, w[2]);
            at = FrameToInt(x) > FrameToInt(p->clock) ? x : 0.0f;
        }
        start = ResolveMotionFrameValue(f, t, w[1]);
        motion = w[0];
    }
    GuestPtr<MotionSwitchState> sw = MotionSwitch();
    if (sw->switchOpen != 0) {
        float g = sw->switchTime;
        if (g < 0.0f) {
            p->queuedMotion = static_cast<int16_t>(motion);
            p->queuedSlot = static_cast<int16_t>(slotIndex);
            p->queuedStart = start;
            p->queuedRaw = g;
            p->keepQueue = static_cast<int16_t>(sw->switchKeep.get());
            RestoreContext(f, saved);
            return;
        }
        if (g >= 0.0f) at = FrameToInt(g) > FrameToInt(p->clock) ? g : 0.0f;
    }
    if (at == 0.0f) sw->switchRequest = 1;
    t->followUpAt = at;
    t->followUp = static_cast<int16_t>(motion);
    t->followUpStart = start;
    t->referenceSlot = p->index.get();
    RestoreContext(f, saved);
}
GUEST_ROUTINE_AT(0x821BF630, QueueMotionSwitch);

int32_t SwitchCurrentSlotMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords w) {
    QueueMotionSwitch(f, wordCount, w, f->currentSlotIndex);
    return 1;
}
GUEST_ROUTINE_AT(0x821BF7B0, SwitchCurrentSlotMotion);

int32_t SwitchSlotZeroMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords w) {
    QueueMotionSwitch(f, wordCount, w, 0);
    return 1;
}
GUEST_ROUTINE_AT(0x821BF7D8, SwitchSlotZeroMotion);

int32_t SwitchSlotOneMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords w) {
    QueueMotionSwitch(f, wordCount, w, 1);
    return 1;
}
GUEST_ROUTINE_AT(0x821BF800, SwitchSlotOneMotion);

int32_t SwitchOtherSlotMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords w) {
    QueueMotionSwitch(f, wordCount, w, f->otherSlotIndex);
    return 1;
}
GUEST_ROUTINE_AT(0x821BF828, SwitchOtherSlotMotion);

int32_t RunMotionScriptNow(GuestPtr<FighterRecord> f, int32_t, ParamWords w) {
    int16_t motion = w[0];
    int16_t saved = f->runningMotion;
    f->runningMotion = motion;
    int32_t r = effects::RunFighterScript(f, GetMotionScript(f, motion));
    f->runningMotion = saved;
    return r;
}
GUEST_ROUTINE_AT(0x821BF850, RunMotionScriptNow);

int32_t QueueMotionScriptSwitches(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords w) {
    GuestPtr<MotionSwitchState> sw = MotionSwitch();
    sw->switchOpen = 1;
    sw->switchTime = LoadFloat(kNoValueFloatAddress);
    sw->switchKeep = 0;
    if (wordCount > 1) {
        if (w[1] == -2) sw->switchKeep = 1;
        else sw->switchTime = ResolveMotionFrameValue(f, f->currentSlot, w[1]);
    }
    int32_t r = RunMotionScriptNow(f, wordCount, w);
    sw->switchOpen = 0;
    return r;
}
GUEST_ROUTINE_AT(0x821BF8A8, QueueMotionScriptSwitches);

void ApplySlotVariableOverride(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s) {
    if (!s || s->motionId == kNoMotion) return;
    s->savedVariables = 0;
    uint64_t set = s->setMask, clear = s->clearMask;
    s->overrideMask = set | clear;
    uint64_t saved = 0;
    for (int i = 0; i < 64; ++i) {
        uint64_t bit = uint64_t{1} << i;
        if (f->byteVariables[i] != 0) saved |= bit;
        s->savedVariables = saved;
        if (set & bit) SetFighterByteVariable(f, i, 1, kSourceCommand);
        if (clear & bit) SetFighterByteVariable(f, i, 0, kSourceCommand);
    }
}
GUEST_ROUTINE_AT(0x821BFAF0, ApplySlotVariableOverride);

void RestoreSlotVariableOverride(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s) {
    if (!s || s->motionId == kNoMotion) return;
    uint64_t mask = s->overrideMask, saved = s->savedVariables;
    for (int i = 0; i < 64; ++i)
        if (mask >> i & 1) f->byteVariables[i] = static_cast<uint8_t>(saved >> i & 1);
}
GUEST_ROUTINE_AT(0x821BFBA0, RestoreSlotVariableOverride);

void RunSlotMotionScript(GuestPtr<FighterRecord> f, int32_t slotIndex) {
    GuestPtr<MotionSlot> s = FighterSlot(f, slotIndex);
    SelectMotionSlot(f, s);
    int32_t motion = s->motionId;
    if (motion == kNoMotion || motion == kNoScriptStep) return;
    s->scriptRan = 1;
    effects::RunFighterScript(f, GetMotionScript(f, motion));
}
GUEST_ROUTINE_AT(0x821BFCA0, RunSlotMotionScript);

void RunMotionExitScript(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s) {
    if (!s || s->motionId == kNoMotion || s->startScriptRunning != 0) return;
    SavedContext saved = SaveContext(f);
    SelectMotionSlot(f, s);
    s->scriptRan = 0;
    s->exitScriptRunning = 1;
    effects::RunFighterScript(f, GetMotionScript(f, s->motionId));
    s->exitScriptRunning = 0;
    RestoreContext(f, saved);
}
GUEST_ROUTINE_AT(0x821BFD38, RunMotionExitScript);

// ---- motion end, follow-up and queued motions -------------------------------------------

void EndSlotMotion(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s) {
    if (f->actionOwner.Address() == s.Address() && (f->action || f->actionEntry != 0u)) {
        int32_t e = f->actionClass;
        f->byteVariables[34] = 0;
        f->byteVariables[57] = 0;
        f->byteVariables[35] = 0;
        if (e != 0) {
            f->savedActionClass = e;
            f->savedAction = f->action;
            f->savedActionEntry = f->actionEntry.get();
        }
        f->actionEndRequest = 1;
    }
    FreeMotionEvents(s);
    RunMotionExitScript(f, s);
    RestoreSlotVariableOverride(f, s);
    ResetFighterMotionSlots(s);
    effects::StopScript();
}
GUEST_ROUTINE_AT(0x821C15B8, EndSlotMotion);

int32_t StopSlotMotion(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s, int32_t wordCount, ParamWords p) {
    int32_t v = wordCount > 0 ? static_cast<int32_t>(p[0]) : 0;
    if (v > 0 && FrameToInt(s->clock) < v) {
        // A follow-up request that ends the slot at frame v.
        GuestStackFrame frame(8);
        GuestPtr<be<int16_t>> words(frame.Take(6, 4));
        words[0] = static_cast<int16_t>(kEndSlot);
        words[1] = 0;
        words[2] = static_cast<int16_t>(v);
        QueueMotionSwitch(f, 3, words, s->index);
    } else {
        EndSlotMotion(f, s);
    }
    return 1;
}
GUEST_ROUTINE_AT(0x821C1680, StopSlotMotion);

int32_t StopCurrentSlotMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p) {
    return StopSlotMotion(f, f->currentSlot, wordCount, p);
}
GUEST_ROUTINE_AT(0x821C1700, StopCurrentSlotMotion);

int32_t StopSlotZeroMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p) {
    return StopSlotMotion(f, FighterSlot(f, 0), wordCount, p);
}
GUEST_ROUTINE_AT(0x821C1718, StopSlotZeroMotion);

int32_t StopSlotOneMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p) {
    return StopSlotMotion(f, FighterSlot(f, 1), wordCount, p);
}
GUEST_ROUTINE_AT(0x821C1730, StopSlotOneMotion);

int32_t StopOtherSlotMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p) {
    return StopSlotMotion(f, f->otherSlot, wordCount, p);
}
GUEST_ROUTINE_AT(0x821C1748, StopOtherSlotMotion);

// ---- motion start -----------------------------------------------------------------------

void ResetMotionSlot(GuestPtr<FighterRecord> f, int32_t slotIndex, int32_t motion, int32_t, int32_t clip0,
                     int32_t clip1, int32_t clipFlag, int32_t noExit, float startTime) {
    GuestPtr<MotionSlot> s = FighterSlot(f, slotIndex);
    GuestPtr<MotionSlot> o = FighterSlot(f, 1 - slotIndex);
    uint8_t* bytes = f->byteVariables;
    if (noExit == 0) {
        if (motion == s->motionId) {
            s->restarted = 1;
        } else {
            s->restarted = 0;
            uint8_t before = bytes[4];
            RunMotionExitScript(f, s);
            if (before != 0 && bytes[4] != 0) bytes[32] = 1;
        }
    } else {
        s->restarted = 0;
    }
    s->scriptRan = 0;
    s->followUp = -1;
    s->motionId = static_cast<int16_t>(motion);
    s->altFollowUp[2] = -1;
    s->altFollowUp[1] = -1;
    s->altFollowUp[0] = -1;
    if (s->keepQueue == 0) {
        s->queuedMotion = -1;
        s->keepQueue = 0;
    }
    FreeMotionEvents(s);
    GuestPtr<MotionEntry> e = GetMotionEntry(f, motion);
    if (!e) return;  // no motion (or an id outside the block's banks)
    GuestPtr<MotionEntry> other = GetMotionEntry(f, o->motionId);

    float scale = LoadFloat(kEntryScaleAddress);
    s->clock = startTime;
    s->startTime = startTime;
    s->holdFlag = 0;
    s->framesPassed = 0;
    float entryRate = e->rate;
    if (entryRate >= 0.0f) {
        float r = entryRate * scale;
        s->rate = r;
        s->rateTarget = r;
        s->rampTicks = 0.0f;
        s->approach = 0.0f;
    }
    s->ticks = 0;
    s->endReached = 0;

    RestoreSlotVariableOverride(f, s);
    bytes[22] = 1;
    bytes[55] = 1;
    bytes[56] = 1;
    bytes[43] = 0;
    s->setMask = e->setMask.get();
    s->clearMask = e->clearMask.get();
    ApplySlotVariableOverride(f, s);

    f->slotFloats[slotIndex] = 1.0f;

    s->trackMode = 0;
    float d = 0.0f;
    float minRate = LoadFloat(kMinTrackRateAddress);
    for (int n = 0; n < 2; ++n) {
        const TrackEntry& t = e->tracks[n];
        GuestPtr<MotionTrack> p(s->tracks[0].Address() + sizeof(MotionTrack) * n);
        int32_t clip = (n == 0 ? clip0 : clip1);
        if (clip == -1) clip = t.clipId;
        if (clipFlag != 0) clip |= 0x4000;
        int32_t ok =
            SetUpMotionTrack(f, p, clip, t.weightRow, 0, t.flags, t.blend * scale, t.rate * scale,
                             static_cast<float>(t.startFrame.get()), static_cast<float>(t.endFrame.get()), startTime);
        if (ok) {
            float rate = p->rate;
            float frames = p->length / (rate > minRate ? rate : minRate);
            if (frames > d) d = frames;
        }
        if (t.flags & 15) s->trackMode = static_cast<int16_t>(t.flags & 15);
    }
    s->endFrame = e->endFrame == -2 ? d : static_cast<float>(e->endFrame.get());
    if (!other) f->poseState.bone1Rotation = nullptr;  // fighter +15908

    bool replaceKind = false;
    if (!other || other->actionRef == -1) replaceKind = HandOverFighterAction(f, s, e, BankOf(f, motion));
    if (SceneState() == kSceneStateNoScript) return;

    s->scriptRan = 0;
    s->startScriptRunning = 1;
    if (motion != kNoMotion && motion != kNoScriptStep) {
        SelectMotionSlot(f, s);
        effects::RunFighterScript(f, GetMotionScript(f, motion));
        if (replaceKind) f->actionKind = ReplacementActionKind(f->shortVariables[4]);
    }
    s->startScriptRunning = 0;
    LatchSlotTimes(f, slotIndex);
    f->word2734 = 0;
}
GUEST_ROUTINE_AT(0x821C1760, ResetMotionSlot);

int32_t StartQueuedMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords w) {
    GuestPtr<MotionSlot> s = f->currentSlot;
    int32_t q = s->queuedMotion;
    if (q == kNoMotion) return 0;
    if (f->knockOutState != 0) {
        s->queuedMotion = -1;
        s->keepQueue = 0;
        return 0;
    }
    int32_t t = s->queuedSlot;
    float start = s->queuedStart;
    if (wordCount != 0 && w[0] == 2) {
        if (f->byteVariables[28] != 0) {
            GuestAddress source = FighterClipSource(f, 2).Address();
            GuestAddress entry = GetOffsetTableEntryOrDefault(source, FighterClipSource(f, 2)->reference.motion);
            uint32_t h = Load16(entry + 16);
            f->angle1668 = f->angle1668 + LoadFloat(kQueuedTurnScaleAddress) * static_cast<float>(h & 0xF000);
        }
        if (t == s->index) {
            ResetMotionSlot(f, t, q, 0, -1, -1, 0, 0, start);
            s->keepQueue = 0;
            s->queuedMotion = -1;
        } else {
            ResetMotionSlot(f, t, q, 0, -1, -1, 0, 0, start);
            EndSlotMotion(f, s);
        }
    } else {
        ResetMotionSlot(f, t, q, 0, -1, -1, 0, 0, start);
        s->keepQueue = 0;
        s->queuedMotion = -1;
    }
    FighterSlot(f, t)->chained = 1;
    return 1;
}
GUEST_ROUTINE_AT(0x821C2040, StartQueuedMotion);

void ChainSlotMotion(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s) {
    if (s->followUp == kNoMotion) return;
    const uint8_t* bytes = f->byteVariables;
    if (s->altFollowUp[0] != -1 && bytes[57] != 0) s->followUp = s->altFollowUp[0].get();
    if (s->altFollowUp[1] != -1 && bytes[34] != 0) s->followUp = s->altFollowUp[1].get();
    if (s->altFollowUp[2] != -1 && bytes[34] != 0 && f->opponent->count15B8 >= 4) s->followUp = s->altFollowUp[2].get();
    GuestPtr<MotionSlot> r = FighterSlot(f, s->referenceSlot);
    float reference = (s->index == 1 && r->index == 0) ? r->latchedClock : r->clock;
    if (s->followUpAt > reference) return;
    int32_t n = s->followUp;
    if (n == kEndSlot) {
        EndSlotMotion(f, s);
    } else {
        ResetMotionSlot(f, s->index, n, 0, -1, -1, 0, 0, s->followUpStart);
        s->chained = 1;
    }
}
GUEST_ROUTINE_AT(0x821C2198, ChainSlotMotion);

// ---- the slot update --------------------------------------------------------------------

void RunDueMotionEvents(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s) {
    for (int k = 0; k < kMotionEventCount; ++k) {
        MotionEvent& e = s->events[k];
        if (e.frame == -1 || e.fired != 0) continue;
        int32_t t = FrameToInt(s->clock);  // read again: a command may move the clock
        if (e.frame > t) continue;
        e.fired = 1;
        GuestPtr<CommandRecord> command(s.Address() + offsetof(MotionSlot, events) + sizeof(MotionEvent) * k +
                                        offsetof(MotionEvent, command));
        RunFighterCommand(f, e.wordCount, command);
    }
}
GUEST_ROUTINE_AT(0x821BE160, RunDueMotionEvents);

void UpdateMotionSlot(GuestPtr<FighterRecord> f, int32_t slotIndex) {
    GuestPtr<MotionSlot> s = FighterSlot(f, slotIndex);
    GuestPtr<MotionSwitchState> sw = MotionSwitch();
    s->passCount = static_cast<int16_t>(s->passCount + 1);
    while (s->passCount <= kMaxUpdatePasses) {
        SelectMotionSlot(f, s);
        ChainSlotMotion(f, s);
        RunDueMotionEvents(f, s);
        int32_t motion = s->motionId;
        if (motion != kNoMotion && motion != kNoScriptStep) {
            s->scriptRan = 1;
            sw->switchOpen = 0;
            sw->switchRequest = 0;
            effects::RunFighterScript(f, GetMotionScript(f, motion));
            if (sw->switchRequest != 0) ChainSlotMotion(f, s);
        }
        LatchSlotTimes(f, slotIndex);
        float angle = framework::WrapSignedUnit(f->angle1668) * LoadFloat(kHistoryAngleScaleAddress);
        RecordSlotHistory(f, slotIndex, FrameToInt(angle));
        if (s->chained != 0 && s->scriptRan == 0) RunSlotMotionScript(f, slotIndex);
        f->slotFrameStep = input::PadTime()->frameStepFactor.get();
        if (AdvanceSlot(f, slotIndex) == 0) return;
        s->passCount = static_cast<int16_t>(s->passCount + 1);
    }
    // Too many passes in one update: slot 0 falls back to motion 0 from frame
    // 0, slot 1 is ended.
    if (slotIndex == 0) ResetMotionSlot(f, 0, 0, 0, -1, -1, 0, 0, 0.0f);
    else EndSlotMotion(f, s);
}
GUEST_ROUTINE_AT(0x821C22C0, UpdateMotionSlot);

void LatchSlotTimes(GuestPtr<FighterRecord> f, int32_t slotIndex) {
    GuestPtr<MotionSlot> s = FighterSlot(f, slotIndex);
    if (s->motionId == kNoMotion) return;
    s->latchedClock = s->clock.get();
    for (int n = 0; n < 2; ++n) {
        GuestPtr<MotionTrack> t = s->tracks[n];
        if (t) t->latchedClock = t->clock.get();
    }
}
GUEST_ROUTINE_AT(0x821C4F80, LatchSlotTimes);

// ---- accessors of the current slot ------------------------------------------------------

float GetFighterMotionFloat8(GuestPtr<FighterRecord> f) { return f->currentSlot->clock; }
GUEST_ROUTINE_AT(0x821BF228, GetFighterMotionFloat8);

float GetFighterMotionFloat16(GuestPtr<FighterRecord> f) { return f->currentSlot->endFrame; }
GUEST_ROUTINE_AT(0x821BF238, GetFighterMotionFloat16);

float GetFighterActionValue(GuestPtr<FighterRecord> f) {
    GuestPtr<ActionRecord> a = f->action;
    if (!a) return LoadFloat(kNoValueFloatAddress);
    return static_cast<float>(a->windowEnd.get());
}
GUEST_ROUTINE_AT(0x821BF248, GetFighterActionValue);

}  // namespace game::fight
