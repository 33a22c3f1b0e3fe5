// The computer opponent's action routines. Each action object drives one
// fighter (F) against its opponent (O): its Update runs once a frame from the
// step, tests conditions of both fighters and writes F's generated buttons
// through the object's own latch. The object's second state word is the
// routine's state, the third its counter.
#include "game/opponent/cpu_actions.h"

#include <cstddef>

#include "game/fight/records/fighter_variables.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_sequence.h"
#include "game/opponent/cpu_session.h"
#include "game/opponent/cpu_step.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "guest/machine.h"

namespace game::opponent {

using fight::FighterRecord;

namespace {

// Button masks: the four keypad directions and the buttons the routines press.
constexpr uint32_t kUp = 0x2000, kDown = 0x1000, kLeft = 0x0800, kRight = 0x0400;
constexpr uint32_t kGuard = 0x40;

// One frame's view of an action object.
struct Action {
    explicit Action(GuestAddress object)
        : o(object), latch(object + offsetof(CpuActionObject, latch)), own(o->fighter), opp(o->opponent) {}

    bool Own(int32_t n) const { return TestCpuCondition(latch, own, n) != 0; }
    // Departure: an object bound while its
    // fighter had no opponent reads the opponent's tests and variables as 0
    // instead of reading the null page.
    bool Opp(int32_t n) const { return opp != 0 && TestCpuCondition(latch, opp, n) != 0; }
    void Write(uint32_t mask) const { WriteGeneratedButtons(latch, own, mask); }
    GuestPtr<FighterRecord> F() const { return GuestPtr<FighterRecord>(own); }
    GuestPtr<FighterRecord> O() const { return GuestPtr<FighterRecord>(opp); }
    int32_t OwnShort(int k) const { return F()->shortVariables[k]; }
    int32_t OppShort(int k) const { return opp != 0 ? static_cast<int32_t>(O()->shortVariables[k].get()) : 0; }
    bool OwnByte(int k) const { return F()->byteVariables[k] != 0; }
    bool OppByte(int k) const { return opp != 0 && O()->byteVariables[k] != 0; }
    be<int32_t>& state() const { return o->state[1]; }
    be<int32_t>& counter() const { return o->state[2]; }

    // Departure: an object that drives no
    // fighter (never bound) does nothing instead of writing into the null page.
    bool Bound() const { return own != 0; }

    // The wait step: while the fighter is not free (test 3) but short
    // variable 0 is set, hold 0x40; otherwise release and move to state 1.
    void Wait() const {
        if (!Own(3) && OwnShort(0) != 0) {
            Write(kGuard);
            return;
        }
        Write(0);
        state() = 1;
    }

    // Any of byte variables 16..20 (and 15 with `with15`) raised.
    bool Raised(bool with15 = false) const {
        if (with15 && OwnByte(15)) return true;
        for (int k = 16; k <= 20; ++k)
            if (OwnByte(k)) return true;
        return false;
    }
    // The abort check after the state step: a raised flag while the opponent's
    // short variable 1 is not 1 cuts the input (and with `reset` the state).
    void Abort(bool reset, bool with15 = false) const {
        if (Raised(with15) && OppShort(1) != 1) {
            Write(0);
            if (reset) state() = 0;
        }
    }

    // The answer to the opponent's motion once its window is near.
    void AnswerMotion() const {
        const GuestAddress motion = CpuCurrentMotion(opp);
        if (motion == 0) {
            Write(0);
            return;
        }
        const int32_t start = CpuMotionShort(motion, g_cpuImageData.windowStartOffset);
        const int32_t time = guest::ConvertToS32Saturating(static_cast<double>(O()->slots[1].clock.get()));
        if (time < start - 2) {
            Write(0);
            return;
        }
        if (Opp(20) || Opp(22)) {
            // The draw is taken only when test 19 holds.
            Write(Opp(19) && RandomIntRoundRobin(2) != 0 ? kLeft | kGuard : kRight | kGuard);
        } else if (Opp(21)) {
            Write(kLeft | kGuard);
        }
    }

    // The answer of state 2 of CpuActionWaitThenAnswer.
    void AnswerTests20And21() const {
        if (Opp(20)) {
            Write(kGuard);
        } else if (Opp(21)) {
            Write(kDown | kGuard);
        } else if (OppShort(1) == 1) {
            Write(0);
            state() = 0;
        }
    }

    GuestPtr<CpuActionObject> o;
    GuestAddress latch;
    GuestAddress own;
    GuestAddress opp;
};

bool InFight() { return flow::GetGameState()->sceneState == flow::kSceneStateFight; }

// 0: wait. 1: hold `mask` until test `enter` holds. 2: hold it while test
// `stay` holds, then back to waiting.
void HoldChain(GuestAddress object, uint32_t mask, int32_t enter, int32_t stay) {
    const Action a(object);
    if (!a.Bound()) return;
    switch (a.state()) {
        case 0:
            a.Wait();
            break;
        case 1:
            a.Write(mask);
            if (a.Own(enter)) a.state() = 2;
            break;
        case 2:
            a.Write(mask);
            if (!a.Own(stay)) a.state() = 0;
            break;
        default:
            break;
    }
}

// 0: wait. 1: hold `mask`; test 9 moves on, test 6 releases. 2: hold it while
// test 9 holds. Then the abort check.
void HoldWhileTest9(GuestAddress object, uint32_t mask) {
    const Action a(object);
    if (!a.Bound()) return;
    switch (a.state()) {
        case 0:
            a.Wait();
            break;
        case 1:
            a.Write(mask);
            if (a.Own(9)) a.state() = 2;
            if (a.Own(6)) {
                a.Write(0);
                a.state() = 0;
            }
            break;
        case 2:
            a.Write(mask);
            if (!a.Own(9)) a.state() = 0;
            break;
        default:
            break;
    }
    a.Abort(false);
}

// 0: wait. 1: press `mask` for one frame. 2: release until short variable 2
// is 0. Then the abort check.
void TapButton(const Action& a, uint32_t mask) {
    switch (a.state()) {
        case 0:
            a.Wait();
            break;
        case 1:
            a.Write(mask);
            a.state() = 2;
            break;
        case 2:
            a.Write(0);
            if (a.OwnShort(2) == 0) a.state() = 0;
            break;
        default:
            break;
    }
    a.Abort(false);
}

// 0: wait. 1: set short variable 29 to `value`. 2: wait up to 61 frames for
// test `test`. 3: wait for it to end. Nothing while the opponent's byte
// variable 51 is set.
void SignalVariable29(GuestAddress object, int32_t value, int32_t test) {
    const Action a(object);
    if (!a.Bound() || a.OppByte(51)) return;
    switch (a.state()) {
        case 0:
            a.Wait();
            break;
        case 1:
            fight::SetFighterShortVariable(a.F(), 29, value, fight::kSourceFighter);
            a.Write(0);
            a.counter() = 0;
            a.state() = 2;
            break;
        case 2:
            if (a.Own(test)) {
                a.state() = 3;
            } else {
                a.counter() = a.counter() + 1;
                if (a.counter() > 60) {
                    a.counter() = 0;
                    a.state() = 0;
                }
            }
            a.Write(0);
            break;
        case 3:
            if (!a.Own(test)) a.state() = 0;
            a.Write(0);
            break;
        default:
            break;
    }
}

// 0: wait. 1: press `mask` once. 2: wait up to 61 frames for byte variable 5.
// 3: wait for it to clear.
void TapThenWaitVariable5(GuestAddress object, uint32_t mask) {
    const Action a(object);
    if (!a.Bound()) return;
    switch (a.state()) {
        case 0:
            a.Wait();
            break;
        case 1:
            a.Write(mask);
            a.counter() = 0;
            a.state() = 2;
            break;
        case 2:
            a.Write(0);
            if (a.OwnByte(5)) {
                a.state() = 3;
            } else {
                a.counter() = a.counter() + 1;
                if (a.counter() > 60) a.state() = 0;
            }
            break;
        case 3:
            a.Write(0);
            if (!a.OwnByte(5)) a.state() = 0;
            break;
        default:
            break;
    }
}

// Writes `mask` while the fighter's byte variable 32 is clear.
void HoldUnlessVariable32(GuestAddress object, uint32_t mask) {
    const Action a(object);
    if (a.Bound() && !a.OwnByte(32)) a.Write(mask);
}

// Writes `mask` unless test 2 holds.
void PressUnlessTest2(GuestAddress object, uint32_t mask) {
    const Action a(object);
    if (a.Bound() && !a.Own(2)) a.Write(mask);
}

// The keypad directions 6, 3, 2, 1, 4, 7, 8, 9 as button masks.
constexpr uint32_t kWalkDirections[8] = {kRight, kDown | kRight, kDown, kDown | kLeft,
                                         kLeft,  kUp | kLeft,    kUp,   kUp | kRight};

}  // namespace

// ---- Update routines -------------------------------------------------------------------

void CpuActionWaitStep(GuestAddress object) {
    const Action a(object);
    if (!a.Bound()) return;
    a.Write(!a.Own(3) && a.OwnShort(0) != 0 ? kGuard : 0);
}
GUEST_ROUTINE(CpuActionWaitStep);

void CpuActionDownPressChain(GuestAddress object) {
    const Action a(object);
    if (!a.Bound()) return;
    switch (a.state()) {
        case 0:
            a.Wait();
            break;
        case 1:
            a.Write(kDown | kGuard);
            if (a.Own(5)) a.state() = 2;
            break;
        case 2:
            a.Write(kDown);
            if (a.Own(4)) a.state() = 3;
            break;
        case 3:
            if (!a.Own(4)) a.state() = 0;
            break;
        default:
            break;
    }
    a.Abort(true);
}
GUEST_ROUTINE(CpuActionDownPressChain);

void CpuActionPress40UnlessTest2(GuestAddress object) { PressUnlessTest2(object, kGuard); }
GUEST_ROUTINE(CpuActionPress40UnlessTest2);

void CpuActionDownHoldChain(GuestAddress object) { HoldChain(object, kDown | kGuard, 6, 5); }
GUEST_ROUTINE(CpuActionDownHoldChain);

void CpuActionAnswerTests20And21(GuestAddress object) {
    const Action a(object);
    if (!a.Bound()) return;
    a.Write(a.Opp(20) ? kGuard : a.Opp(21) ? kDown | kGuard : 0);
    if (a.Own(7)) a.Write(kGuard);
}
GUEST_ROUTINE(CpuActionAnswerTests20And21);

void CpuActionAnswerTests19And18(GuestAddress object) {
    const Action a(object);
    if (!a.Bound()) return;
    a.Write(a.Opp(19) ? kGuard : (a.Opp(18) || a.Opp(21)) ? kDown | kGuard : 0);
    if (a.Own(7)) a.Write(kGuard);
}
GUEST_ROUTINE(CpuActionAnswerTests19And18);

void CpuActionPressDir6UnlessTest2(GuestAddress object) { PressUnlessTest2(object, kRight | kGuard); }
GUEST_ROUTINE(CpuActionPressDir6UnlessTest2);

void CpuActionPressDir4UnlessTest2(GuestAddress object) { PressUnlessTest2(object, kLeft | kGuard); }
GUEST_ROUTINE(CpuActionPressDir4UnlessTest2);

void CpuActionDir6HoldChain(GuestAddress object) { HoldChain(object, kRight, 9, 9); }
GUEST_ROUTINE(CpuActionDir6HoldChain);

void CpuActionDir4HoldChain(GuestAddress object) { HoldChain(object, kLeft, 9, 9); }
GUEST_ROUTINE(CpuActionDir4HoldChain);

void CpuActionDownHoldWhileTest9(GuestAddress object) { HoldWhileTest9(object, kDown); }
GUEST_ROUTINE(CpuActionDownHoldWhileTest9);

void CpuActionUpHoldWhileTest9(GuestAddress object) { HoldWhileTest9(object, kUp); }
GUEST_ROUTINE(CpuActionUpHoldWhileTest9);

void CpuActionTapButton200(GuestAddress object) {
    const Action a(object);
    if (a.Bound()) TapButton(a, 0x200);
}
GUEST_ROUTINE(CpuActionTapButton200);

void CpuActionTapButton100(GuestAddress object) {
    const Action a(object);
    if (!a.Bound()) return;
    if (!InFight()) {
        a.Write(0);
        a.state() = 0;
        return;
    }
    TapButton(a, 0x100);
}
GUEST_ROUTINE(CpuActionTapButton100);

void CpuActionTapButton20(GuestAddress object) {
    const Action a(object);
    if (a.Bound()) TapButton(a, 0x20);
}
GUEST_ROUTINE(CpuActionTapButton20);

void CpuActionTapRandomPair(GuestAddress object) {
    const Action a(object);
    if (!a.Bound()) return;
    auto release = [&] {
        a.Write(0);
        a.state() = 0;
    };
    switch (a.state()) {
        case 0:
            a.Wait();
            break;
        case 1:
            a.Write(RandomIntRoundRobin(2) != 0 ? 0x140 : 0x240);
            a.state() = 2;
            break;
        case 2:
            if (a.Own(11)) {
                a.Write(0);
                a.state() = 3;
            }
            if (a.Own(7)) release();
            if (a.OwnShort(2) == 0) release();
            break;
        case 3:
            if (!a.Own(11)) release();
            if (a.Own(7)) release();
            break;
        default:
            break;
    }
    a.Abort(false, true);
}
GUEST_ROUTINE(CpuActionTapRandomPair);

void CpuActionSignalVariable29A(GuestAddress object) { SignalVariable29(object, 1, 28); }
GUEST_ROUTINE(CpuActionSignalVariable29A);

void CpuActionSignalVariable29B(GuestAddress object) { SignalVariable29(object, 2, 29); }
GUEST_ROUTINE(CpuActionSignalVariable29B);

void CpuActionAnswerOpponentMotion(GuestAddress object) {
    const Action a(object);
    if (!a.Bound()) return;
    if (a.Own(7)) a.Write(kGuard);
    else a.AnswerMotion();
}
GUEST_ROUTINE(CpuActionAnswerOpponentMotion);

void CpuActionWatchVariable9(GuestAddress object) {
    const Action a(object);
    if (!a.Bound()) return;
    switch (a.state()) {
        case 0:
            if (a.Own(7)) a.Write(kGuard);
            else if (a.OwnShort(9) != 20) a.AnswerMotion();
            if (a.OwnShort(9) == 20) a.state() = 1;
            break;
        case 1:
            if (a.OwnShort(9) == 20) {
                // The counter is cleared only here: a stay that leaves
                // through state 2 keeps it for the next.
                a.counter() = a.counter() + 1;
                if (a.counter() > 90) {
                    a.counter() = 0;
                    a.state() = 0;
                }
            } else {
                a.state() = 2;
            }
            break;
        case 2:
        case 3: {
            const int32_t n = RandomIntRoundRobin(3);
            a.Write(n == 1 ? 0x100 : n == 2 ? 0x20 : 0x200);
            a.state() = 0;
            break;
        }
        default:
            break;
    }
}
GUEST_ROUTINE(CpuActionWatchVariable9);

// ---- the walk of style 25 --------------------------------------------------------------

void CpuActionStartClearDirection(GuestAddress object) { CpuWalkDirection(object) = 0; }
GUEST_ROUTINE(CpuActionStartClearDirection);

void PickRandomCpuDirection(GuestAddress object) {
    const int32_t n = RandomIntRoundRobin(8);
    CpuWalkDirection(object) = static_cast<uint32_t>(n) < 8u ? kWalkDirections[n] : kUp;
}
GUEST_ROUTINE(PickRandomCpuDirection);

void CpuActionRandomWalk(GuestAddress object) {
    const Action a(object);
    if (!a.Bound()) return;
    if (!InFight()) {
        a.Write(0);
        a.state() = 0;
        return;
    }
    be<uint32_t>& direction = CpuWalkDirection(object);
    switch (a.state()) {
        case 0:
            if (a.Own(3) || a.OwnShort(0) == 0) {
                PickRandomCpuDirection(object);
                a.state() = 1;
            } else {
                a.Write(kGuard);
            }
            break;
        case 1:
            if (a.Own(9)) {
                PickRandomCpuDirection(object);
                a.Write(direction);
                a.counter() = 0;
                a.state() = 2;
            } else {
                a.Write(direction);
            }
            if (a.Own(6)) {
                a.Write(0);
                a.state() = 0;
            }
            break;
        case 2:
            a.Write(direction);
            if (a.Own(9)) {
                // A new direction drawn here is first written next frame.
                const int32_t n = RandomIntRoundRobin(30);
                if (n + 60 < a.counter()) {
                    a.counter() = 0;
                    PickRandomCpuDirection(object);
                } else {
                    a.counter() = a.counter() + 1;
                }
            } else {
                a.counter() = 0;
                a.state() = 0;
            }
            break;
        default:
            break;
    }
    a.Abort(false);
}
GUEST_ROUTINE(CpuActionRandomWalk);

// ---- answers after a wait --------------------------------------------------------------

void CpuActionWaitThenAnswer(GuestAddress object) {
    const Action a(object);
    if (!a.Bound()) return;
    switch (a.state()) {
        case 0:
            a.Wait();
            break;
        case 1:
            if (a.Raised() && a.OppShort(1) != 1) a.state() = 2;
            if (a.Own(7)) a.state() = 2;
            break;
        case 2:
            a.AnswerTests20And21();
            break;
        default:
            break;
    }
}
GUEST_ROUTINE(CpuActionWaitThenAnswer);

void CpuActionDownThenAnswer(GuestAddress object) {
    const Action a(object);
    if (!a.Bound()) return;
    switch (a.state()) {
        case 0:
            a.Wait();
            break;
        case 1:
            a.Write(kDown | kGuard);
            if (a.Own(5)) a.state() = 2;
            break;
        case 2:
            if (a.Raised()) {
                if (a.OppShort(1) != 1) a.state() = 3;
            } else {
                a.Write(kDown);
            }
            if (!a.Own(6)) a.state() = 0;
            break;
        case 3:
            a.AnswerTests20And21();
            break;
        default:
            break;
    }
}
GUEST_ROUTINE(CpuActionDownThenAnswer);

// ---- holds while byte variable 32 is clear, and taps that wait for byte variable 5 -----

void CpuActionHoldUp40(GuestAddress object) { HoldUnlessVariable32(object, kUp | kGuard); }
GUEST_ROUTINE(CpuActionHoldUp40);

void CpuActionStartNothing(GuestAddress) {}
GUEST_ROUTINE(CpuActionStartNothing);

void CpuActionHoldUpDir6And40(GuestAddress object) { HoldUnlessVariable32(object, kUp | kRight | kGuard); }
GUEST_ROUTINE(CpuActionHoldUpDir6And40);

void CpuActionHoldUpDir4And40(GuestAddress object) { HoldUnlessVariable32(object, kUp | kLeft | kGuard); }
GUEST_ROUTINE(CpuActionHoldUpDir4And40);

void CpuActionTapUpThenWaitVariable5(GuestAddress object) { TapThenWaitVariable5(object, kUp); }
GUEST_ROUTINE(CpuActionTapUpThenWaitVariable5);

void CpuActionTapDownThenWaitVariable5(GuestAddress object) { TapThenWaitVariable5(object, kDown); }
GUEST_ROUTINE(CpuActionTapDownThenWaitVariable5);

// ---- the classes' tables ---------------------------------------------------------------

void PlaceCpuActionClassTables() {
    CpuImageData& image = g_cpuImageData;
    for (int32_t i = 0; i < kCpuActionObjectCount; ++i) {
        const bool walk = kCpuActionStyles[i] == kCpuWalkObjectStyle;
        if (image.actionClassWords[i] == 0) image.actionClassWords[i] = kCpuActionClassTables + 8u * i;
        const GuestAddress table = image.actionClassWords[i];
        Store32(table, walk ? GUEST_ADDRESS_OF(CpuActionStartClearDirection) : GUEST_ADDRESS_OF(CpuActionStartNothing));
        Store32(table + 4, walk ? GUEST_ADDRESS_OF(CpuActionRandomWalk) : image.actionUpdateRoutines[i]);
    }
}

}  // namespace game::opponent
