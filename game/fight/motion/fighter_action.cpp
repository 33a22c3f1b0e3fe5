// The fighter's action record: its hand-over at a motion start, the window
// of the owner slot's clock and the deferred end.
#include "game/fight/motion/fighter_action.h"

#include <algorithm>
#include <cstdlib>

#include "game/fight/collision/collision_parts.h"
#include "game/fight/motion/hit_chain.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_damage.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

namespace game::fight {

namespace {

constexpr int32_t kPartWhileActive = 19;

uint8_t& Byte(GuestPtr<FighterRecord> f, int n) { return f->byteVariables[n]; }

uint64_t ActionPartMask(GuestPtr<FighterRecord> f) {
    int32_t i = f->fighterIndex;
    GuestPtr<PlayerSetupTable> table = GetPlayerSetupTable();
    uint32_t m = PlayerSetupMask(i);
    if (flow::GetGameState()->short0A != 0 && (m & table->entries[i & 1].word034) != 0) return 0x6F0C0;
    return 0xFFFD;
}

bool PartsFollowAction(GuestPtr<FighterRecord> f) {
    return flow::GetGameState()->matchRunning != 0 && f->loadState2 == kLoadStateReady;
}

GuestAddress PartBlock(GuestPtr<FighterRecord> f) { return f.Address() + offsetof(FighterRecord, partBlock); }

void ClearSavedAction(GuestPtr<FighterRecord> f) {
    f->savedActionClass = 0;
    f->savedAction = nullptr;
    f->savedActionEntry = 0;
}

// The attack values of the window, from the current action's level.
void UpdateAttackValues(GuestPtr<FighterRecord> f, GuestPtr<ActionRecord> a, GuestPtr<MotionSlot> owner) {
    f->attackFlag = 0;
    for (int n = 0; n < 13; ++n) f->attackValues[n] = -1;
    if (!a || a->attackLevel == -1) return;
    int32_t raw = static_cast<uint16_t>(a->attackLevel.get());
    int32_t level = raw & 0x7FFF;
    f->attackFlag = static_cast<int16_t>(raw >> 15);
    uint32_t b = f->params->flags.get() & 0xFF;
    int32_t s = a->windowStart;
    GuestAddress table = flow::GetGameState()->levelWindowTable;
    GuestAddress entry = table + (level <= 8 ? 0x338u : 0x380u) + 8u * static_cast<uint32_t>(level);
    int32_t t = FrameToInt(owner->clock);
    int32_t bonus = static_cast<int16_t>(f->attackBonus.get() & 0xFFFF);
    int32_t lo = 0, hi = 0, n;
    bool low = level <= 8;
    if (low) {
        if ((b & 0x60) == 0x60) lo = -2, hi = 0;
        else if (b & 0x40) lo = 2, hi = -2;
        else if (b & 0x20) lo = -4, hi = 2;
        f->attackValues[0] = static_cast<int16_t>(level);
        n = level == 0 ? 0 : std::min(level + bonus, 8);
        f->attackValues[2] = static_cast<int16_t>(n);
    } else {
        if ((b & 0x18) == 0x18) lo = -1, hi = -3;
        else if (b & 0x10) lo = 3, hi = -3;
        else if (b & 0x08) lo = -4, hi = 0;
        f->attackValues[1] = static_cast<int16_t>(level - 9);
        n = level == 9 ? 0 : std::min(level - 9 + bonus, 8);
        f->attackValues[3] = static_cast<int16_t>(n);
        if (Byte(f, 57) == 0 && Byte(f, 34) == 0) f->attackValues[12] = static_cast<int16_t>(n);
    }
    if (Byte(f, 57) != 0 || Byte(f, 34) != 0) return;
    int32_t from = s + std::min(static_cast<int32_t>(static_cast<int16_t>(Load16(entry))) + lo, 0);
    int32_t to = s + std::max(static_cast<int32_t>(static_cast<int16_t>(Load16(entry + 2))) + hi, 0);
    if (t >= from && t <= to) f->attackValues[low ? 4 : 5] = static_cast<int16_t>(n);
    if (t >= s && t <= a->windowEnd) {
        int first = low ? 6 : 7;
        for (int k = 0; k < 3; ++k) f->attackValues[first + 2 * k] = static_cast<int16_t>(n);
    }
}

}  // namespace

void UpdateFighterActionWindow(GuestPtr<FighterRecord> f) {
    GuestPtr<ActionRecord> a = f->action;
    GuestPtr<MotionSlot> owner = f->actionOwner;
    if (Byte(f, 27) == 0) {
        f->shortVariables[2] = 0;
        UpdateFighterMotionValue(f);
    } else {
        uint8_t old33 = Byte(f, 33), old35 = Byte(f, 35);
        Byte(f, 33) = 0;
        Byte(f, 35) = 0;
        if (a) {
            int32_t t = FrameToInt(owner->clock);
            int32_t start = a->windowStart, end = a->windowEnd;
            if (t < start) {
                f->shortVariables[2] = 1;
            } else if (t <= end) {
                Byte(f, 33) = 1;
                f->shortVariables[2] = 2;
            } else if (static_cast<float>(start) > owner->previousClock) {
                // The whole window lay inside the last clock step.
                Byte(f, 33) = 1;
                f->shortVariables[2] = 2;
            } else {
                Byte(f, 35) = 1;
                f->shortVariables[2] = 3;
            }
            if (Byte(f, 34) != 0 || Byte(f, 57) != 0) {
                Byte(f, 33) = 0;
                Byte(f, 35) = 0;
            }
            if (old33 == 0 && Byte(f, 33) == 1) {
                SpawnContactEffect(f, a.Address());
                if (a->refresh > 0) {
                    float v = f->damageUnit * f->params->refreshScale;
                    f->pendingDamage = v;
                    f->hitDamage = v;
                    ApplyPendingDamage(f, 100, 0);
                }
            }
            if (old35 == 0 && Byte(f, 35) == 1) AddMatchStat3(f);
        }
    }
    UpdateAttackValues(f, a, owner);
}
GUEST_ROUTINE_AT(0x821C0228, UpdateFighterActionWindow);

void ClearFighterAction(GuestPtr<FighterRecord> f) {
    Byte(f, 27) = 0;
    Byte(f, 34) = 0;
    Byte(f, 57) = 0;
    Byte(f, 35) = 0;
    Byte(f, 33) = 0;
    f->actionClass = 0;
    f->actionKind = 0;
    f->word16A8 = -1;
    f->action = nullptr;
    f->actionEntry = 0;
    f->word16AC = -1;
    ClearSavedAction(f);
    if (PartsFollowAction(f)) {
        SetPartFlagsByMask(PartBlock(f), ActionPartMask(f));
        SetPartFlagById(PartBlock(f), kPartWhileActive, 0);
    }
}
GUEST_ROUTINE_AT(0x821C0618, ClearFighterAction);

void ApplyFighterActionEnd(GuestPtr<FighterRecord> f) {
    switch (f->actionEndRequest.get()) {
        case 1:
            ClearFighterAction(f);
            break;
        case 2:
            Byte(f, 34) = 0;
            Byte(f, 57) = 0;
            Byte(f, 35) = 0;
            ClearSavedAction(f);
            break;
        case 3:
            Byte(f, 57) = 0;
            Byte(f, 35) = 0;
            ClearSavedAction(f);
            break;
        default:
            return;
    }
    f->actionEndRequest = 0;
}
GUEST_ROUTINE_AT(0x821C0708, ApplyFighterActionEnd);

int32_t ReplacementActionKind(int32_t shortVariable4) {
    switch (shortVariable4) {
        case 1:
        case 2:
        case 4:
        case 7:
            return 1;
        case 5:
            return 2;
        case 6:
            return 3;
        default:
            return 0;
    }
}

bool HandOverFighterAction(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s, GuestPtr<MotionEntry> e,
                           GuestPtr<MotionBank> bank) {
    uint64_t partMask = ActionPartMask(f);
    GuestPtr<ActionRecord> cur = f->action;
    if (!cur) {
        ClearFighterAction(f);
    } else {
        float start = static_cast<float>(cur->windowStart.get());
        if (start > s->previousClock && (cur->windowStart != cur->windowEnd || start == s->followUpAt)) {
            ClearFighterAction(f);
        } else {
            int32_t cls = f->actionClass;
            Byte(f, 34) = 0;
            Byte(f, 57) = 0;
            Byte(f, 35) = 0;
            if (cls != 0) {
                f->savedActionClass = cls;
                f->savedAction = cur;
                f->savedActionEntry = f->actionEntry.get();
            }
            f->actionEndRequest = 1;
        }
    }
    // The entry's place comes from the data file (any boundary).
    int32_t ref = static_cast<int16_t>(Load16(e.Address() + offsetof(MotionEntry, actionRef)));
    if (ref == -1) {
        f->actionStarts = 0;
        return false;
    }
    // The action start.
    f->actionStarts = f->actionStarts + 1;
    f->actionOwner = s;
    for (int k = 0; k < 4; ++k) f->actionPosition[k] = Load32(f.Address() + offsetof(FighterRecord, position) + 4 * k);
    f->actionEndRequest = 2;
    if (ref & 0x1000) {
        f->action = nullptr;
        f->actionEntry = bank->actionEntries + ((2u * static_cast<uint32_t>(ref)) & 0xFFFFDFFEu);
        if (PartsFollowAction(f)) {
            SetPartFlagsByMask(PartBlock(f), partMask);
            SetPartFlagById(PartBlock(f), kPartWhileActive, 0);
        }
        return false;
    }
    Byte(f, 27) = 1;
    GuestPtr<ActionRecord> x = bank->actions + ref;
    f->action = x;
    f->actionCopy = x;
    f->actionEntry = 0;
    uint64_t m = x ? x->partMask.get() : 0;
    uint8_t kept33 = Byte(f, 33), kept35 = Byte(f, 35);
    UpdateFighterActionWindow(f);
    if (Byte(f, 33) != 0) {
        ClearSavedAction(f);
        Byte(f, 34) = 0;
        f->actionEndRequest = 3;
    }
    Byte(f, 33) = Byte(f, 33) | kept33;
    Byte(f, 35) = Byte(f, 35) | kept35;
    ComputeHitChainWords(f);
    UpdateFighterMotionValue(f);
    if (PartsFollowAction(f)) SetPartFlagsByMask(PartBlock(f), partMask | m);

    int32_t kind16 = f->colourA;
    uint32_t low = static_cast<uint32_t>(m);
    uint32_t sel = kind16 == 28 ? 0x300000u : 0xF00000u;
    int32_t cls, kind;
    bool replace = false;
    if ((low & sel) == 0) {
        cls = 3;
        kind = (low & 0xC6F0C0u) == 0 ? 4 : 5;
        if (kind16 == 28 && (low & 0xC6F0C0u) == 0 && f->short8C == 11) {
            cls = 1;
            kind = 0;
        }
    } else {
        int32_t v = (x->attackLevel == -1 || Byte(f, 34) != 0 || Byte(f, 57) != 0)
                        ? -1
                        : (static_cast<uint16_t>(x->attackLevel.get()) & 0x7FFF);
        cls = v >= 9 ? 2 : 1;
        if ((x->flags & 0x10) && x->short0A == 0 && std::abs(static_cast<int32_t>(x->short0C)) < 20) cls = 4;
        if (kind16 == 11 || kind16 == 22) {
            kind = 0;
            replace = true;
        } else if (kind16 == 28) {
            kind = 0;
            if (f->short8C == 11) cls = 1;
        } else {
            kind = (low & 0x100000u) == 0 ? 1 : 0;
        }
    }
    f->actionClass = cls;
    f->actionKind = kind;
    if (f->loadState2 == kLoadStateReady) SetPartFlagById(PartBlock(f), kPartWhileActive, 1);
    return replace;
}

}  // namespace game::fight
