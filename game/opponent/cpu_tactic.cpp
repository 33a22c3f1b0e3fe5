// The computer opponent's tactic decision: one call per think step keeps the
// fighter's current tactic, starts one from the opponent's situation (the
// character rules, the three families of the idle choice) or runs the
// current one, and starts action sequences that the searches find.
#include "game/opponent/cpu_tactic.h"

#include <algorithm>
#include <cmath>

#include "game/fight/collision/attack_prediction.h"
#include "game/opponent/cpu_candidates.h"
#include "game/opponent/cpu_readers.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_sequence.h"
#include "game/opponent/cpu_session.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "guest/machine.h"
#include "game/opponent/cpu_stage_edge.h"

namespace game::opponent {

using fight::FighterRecord;

namespace {

int32_t Truncate(float v) { return guest::ConvertToS32Saturating(static_cast<double>(v)); }

// Where a family of the idle choice goes next.
enum class Next { Family2, Family3 };

class TacticCall {
public:
    explicit TacticCall(GuestAddress record)
        : record_(record),
          r_(record),
          f_(r_->ownFighter.get()),
          o_(r_->opponentFighter.get()),
          image_(g_cpuImageData) {}

    int32_t Run();

private:
    // ---- what the decision reads -------------------------------------------------------
    int32_t OState() const { return o_->shortVariables[22]; }
    float OTime() const { return o_->slots[1].clock; }
    int32_t OFrame() const { return Truncate(OTime()); }
    int32_t OCharacter() const { return o_->characterNumber; }
    int32_t FSv(int k) const { return f_->shortVariables[k]; }
    int32_t OSv(int k) const { return o_->shortVariables[k]; }
    bool FBv(int k) const { return f_->byteVariables[k] != 0; }
    bool OBv(int k) const { return o_->byteVariables[k] != 0; }
    float T(int k) const { return image_.tacticThresholds[k - 1]; }
    bool FlagsHave(uint32_t bits) const { return (r_->opponentStateFlags & bits) != 0; }
    bool OwnCrouchBit() const { return (r_->ownStateFlags & 0x80u) != 0; }
    // F is in short variable 0 = 12 or short variable 1 = 2.
    bool OwnSpecialStance() const { return FSv(0) == 12 || FSv(1) == 2; }
    int32_t MotionShort(int32_t offset) const { return CpuMotionShort(motion_, offset); }
    int32_t WindowEnd() const { return MotionShort(image_.windowEndOffset); }
    int32_t WindowLength() const {
        if (motion_ == 0) return 0;
        return static_cast<uint16_t>(WindowEnd() - MotionShort(image_.windowStartOffset));
    }
    int32_t FighterShort(GuestPtr<FighterRecord> x, int32_t offset) const {
        return offset < 0 ? 0 : static_cast<int16_t>(Load16(x.Address() + static_cast<uint32_t>(offset)));
    }
    int32_t PhaseWord() const { return FighterShort(o_, image_.phaseWordOffset); }
    int32_t FollowUpWord() const { return FighterShort(o_, image_.followUpWordOffset); }
    uint32_t GateWord() const {
        const int32_t at = image_.gateWordOffset;
        return at < 0 ? 0u : Load32(o_.Address() + static_cast<uint32_t>(at));
    }
    float RatioValue() const {
        const int32_t at = image_.ratioValueOffset;
        return at < 0 ? 0.0f : LoadFloat(f_.Address() + static_cast<uint32_t>(at));
    }
    // O's reference point within 1.0 of F's position in x and in z.
    bool ReferencePointNear() const {
        const int32_t at = image_.referencePointOffset;
        if (at < 0) return false;
        const GuestAddress sub = Load32(o_.Address() + static_cast<uint32_t>(at));
        if (sub == 0) return false;
        const GuestAddress point = sub + static_cast<uint32_t>(image_.referencePointXOffset);
        return std::fabs(LoadFloat(point) - f_->position[0]) < 1.0f &&
               std::fabs(LoadFloat(point + 8) - f_->position[2]) < 1.0f;
    }
    bool Evaluate() const { return fight::PredictIncomingAttack(f_) > 0.0f; }
    int32_t Band() const { return GetFighterBandIndex(record_, o_.Address()); }
    int32_t Side() const { return ChooseCpuSidestepSide(record_); }
    // chosenDirection and moveDirection := the sidestep side.
    void FaceSidestepSide() {
        const int32_t side = Side();
        r_->chosenDirection = side;
        r_->moveDirection = side;
    }
    int32_t Lead() {
        const int32_t lead = GetOpponentFramesToWindow(record_);
        r_->opponentLeadFrames = lead;
        return lead;
    }
    void ClearPressBits() { r_->commandButtons = r_->commandButtons & ~0xC0u; }
    void Draw(be<float>& into) { into = scale_ * RandomRoundRobin(); }

    // ---- named outcomes ----------------------------------------------------------------
    void StartSequence(int32_t n) {
        LinkCpuRecord(record_, f_.Address());
        SelectCpuAction(record_, n);
        MarkCpuSequenceRunning(record_);
        RunCpuSequence(record_);
    }
    int32_t Press(int32_t t) {
        r_->callCounter = 0;
        r_->commandButtons = r_->commandButtons | 0x40u;
        r_->tactic = t;
        return 1;
    }
    int32_t Tactic3() {
        r_->tactic = 3;
        r_->chosenDirection = 2;
        r_->callCounter = 0;
        r_->commandButtons = r_->commandButtons | 0x80u;
        return 1;
    }
    int32_t Tactic14() {
        r_->chosenDirection = 0;
        r_->tacticVariant = 2;
        r_->commandButtons = 0x80;
        r_->tactic = 14;
        return 2;
    }
    int32_t Sidestep(int32_t timer) {
        ClearPressBits();
        FaceSidestepSide();
        r_->tacticAge = 0;
        r_->tacticTimer = timer;
        r_->tactic = 7;
        return 3;
    }
    int32_t Retreat() {
        r_->tacticAge = 0;
        r_->moveDirection = 8;
        r_->chosenDirection = 8;
        r_->tactic = 6;
        return 2;
    }
    int32_t Counter(int32_t t) {
        r_->tacticVariant = 1;
        r_->tactic = t;
        r_->commandButtons = 0;
        return 6;
    }
    int32_t CounterChoice() {
        int32_t t = 4;
        if (FlagsHave(0x800)) t = RandomIntRoundRobin(2) == 0 ? 4 : 5;
        return Counter(t);
    }
    int32_t Launch(int32_t n) {
        StartSequence(n);
        r_->moveDirection = 0;
        r_->tactic = 0;
        r_->commandButtons = 0;
        return 0;
    }
    int32_t Punish(int32_t limit) {
        const int32_t n = FindCpuSequence(record_, limit);
        return n >= 1 ? Launch(n) : Retreat();
    }
    int32_t Clear() {
        r_->tacticVariant = 0;
        r_->tactic = 0;
        r_->commandButtons = 0;
        return 0;
    }
    int32_t Strike() {
        r_->tacticAge = 0;
        r_->tacticTimer = 60;
        r_->tactic = 8;
        r_->commandButtons = 0;
        return 3;
    }
    int32_t Guard() {
        r_->moveDirection = 0;
        r_->commandButtons = 0x40;
        return 1;
    }
    int32_t Press2() {
        r_->callCounter = 0;
        r_->commandButtons = 0x40;
        r_->tactic = 2;
        return 1;
    }
    int32_t Drop() {
        r_->tactic = 0;
        r_->commandButtons = 0;
        return 0;
    }
    // The tactic table's endings.
    int32_t Abandon(bool withDirection) {
        if (withDirection) r_->moveDirection = 0;
        r_->redecideFlag = 1;
        r_->commandButtons = 0;
        r_->tactic = 0;
        return 0;
    }
    int32_t Hold() {
        r_->tacticAge = 0;
        r_->responseMark = 0;
        return 1;
    }
    int32_t Keep() {
        r_->commandButtons = 0;
        return 3;
    }
    int32_t CountdownEnd() {
        r_->tactic = 0;
        r_->moveDirection = 0;
        r_->redecideFlag = 1;
        r_->commandButtons = 0;
        return 0;
    }

    // ---- the steps ---------------------------------------------------------------------
    void Enter();
    bool RecoveryPunishDue();
    int32_t RecoveryPunish();
    bool CharacterRules(int32_t& result);
    bool RuleEleven(int32_t& result);
    bool RuleFifteen(int32_t& result);
    int32_t Dispatch();
    int32_t IdleChoice();
    bool FamilyOne(int32_t& result);
    bool FamilyTwo(int32_t& result);
    bool FamilyTwoMotion(int32_t& result);
    bool FamilyTwoBandZero(int32_t& result);
    int32_t FamilyThree();
    int32_t RunTactic(int32_t tactic);

    GuestAddress record_;
    GuestPtr<CpuControlRecord> r_;
    GuestPtr<FighterRecord> f_, o_;
    const CpuImageData& image_;
    float p_[kCpuLevelRowFloats] = {};
    int32_t level_ = 0;        // L, the effective level
    float scale_ = 0.0f;       // S, or S2 while F's byte variable 14 is set
    bool redrawMark_ = false;  // R
    GuestAddress motion_ = 0;
    int32_t band_ = 0;
};

void TacticCall::Enter() {
    // 1. The area-2 level adjustment by the style, and L.
    const int32_t adjust = CpuStyleAreaAdjust(f_->controlMode, 2);
    r_->areaAdjust[1] = adjust;
    // Departure: a level below 0 reads row 0.
    level_ = std::clamp(r_->level + adjust, 0, kCpuMaxLevel);
    // 2. The level parameter row.
    if (flow::GetGameState()->gameMode == flow::kGameModeMap) {
        for (int k = 0; k < kCpuLevelRowFloats; ++k) p_[k] = r_->workArea2[k];
    } else {
        // Departure: an opponent outside the
        // level table has every chance 0.
        const GuestAddress row = CpuCharacterLevelRow(o_.Address(), level_);
        if (row != 0)
            for (int k = 0; k < kCpuLevelRowFloats; ++k) p_[k] = LoadFloat(row + 4u * static_cast<uint32_t>(k));
    }
    // 3.
    r_->callCounter = r_->callCounter + 1;
    r_->tacticAge = r_->tacticAge + 1;
    // 4.
    scale_ = image_.drawScale;
    if (FBv(14)) {
        if (!FBv(15)) r_->waitCounter = 0;
        scale_ = image_.drawScaleAlt;
        r_->tacticAge = 200;
    }
    // 5.
    if (r_->tacticAge >= 61) {
        r_->responseMark = 0;
        r_->tacticAge = 0;
        if (r_->tactic == 6) {
            r_->commandButtons = 0;
            r_->tactic = 0;
        }
    }
    // 6.
    if (FlagsHave(0x40000) && r_->opponentMotionChanged == 0) {
        r_->redecideFlag = 1;
        r_->responseMark = 0;
        r_->tacticAge = 0;
    }
    // 7. The redraw when the opponent begins a new motion.
    redrawMark_ = false;
    if (r_->opponentMotionChanged != 0) {
        Draw(r_->drawA);
        Draw(r_->drawB);
        if (r_->responseMark == 0 && r_->tactic != 6) {
            r_->tactic = 0;
            r_->commandButtons = 0;
            r_->moveDirection = 0;
            r_->responseMark = 0;
            r_->tacticAge = 0;
        }
        r_->redecideFlag = 0;
        for (auto& w : r_->tacticScratch) w = 0;
        r_->chosenDirection = Side();
        redrawMark_ = FBv(15);
    }
}

bool TacticCall::RecoveryPunishDue() {
    if (RatioValue() > 1.0f) return false;
    const float x = scale_ * RandomRoundRobin();
    return x < image_.attackParams[level_][14];
}

int32_t TacticCall::RecoveryPunish() {
    r_->opponentRecoveryFrames = Truncate(o_->slots[1].endFrame) - Truncate(o_->slots[1].clock) + 8;
    r_->moveActive = 0;
    r_->sequenceStarted = 0;
    const int32_t n = FindCpuSequence(record_, r_->opponentRecoveryFrames);
    if (n >= 1) {
        r_->sequenceStarted = 1;
        StartSequence(n);
        r_->tactic = 0;
        ClearPressBits();
    }
    return kCpuTacticEndsStep;
}

// Rule 1: the opponent of character 11 by its state.
bool TacticCall::RuleEleven(int32_t& result) {
    const int32_t state = OState();
    const float t = OTime(), d = o_->fighterDistance;
    const bool free = !FBv(15);
    if (state == 22 && OFrame() == 43) {
        FaceSidestepSide();
    }
    switch (state) {
        case 12:
            if (t >= T(1) && t < T(2)) result = Strike();
            else if (t < T(3)) result = Guard();
            else return false;
            return true;
        case 11:
            result = Guard();
            return true;
        case 24:
            result = d > T(4) ? Strike() : Guard();
            return true;
        case 25:
            result = d > T(5) && free && t == T(1) ? Strike() : Guard();
            return true;
        case 26:
        case 27:
            result = d > T(5) && free ? Strike() : Guard();
            return true;
        case 28:
            if (!(t < T(6))) return false;
            result = d > T(5) && free ? Strike() : Guard();
            return true;
        case 10:
        case 22:
            result = d > T(7) && free ? Strike() : Guard();
            return true;
        case 23:
            if (!(t < T(8))) return false;
            result = d > T(7) && free ? Strike() : Guard();
            return true;
        default:
            return false;
    }
}

// Rule 2: the opponent of character 15 close by, on the frames of its states
// 13, 14 and 15.
bool TacticCall::RuleFifteen(int32_t& result) {
    const int32_t state = OState(), frame = OFrame();
    const bool decideNow = state == 13 && frame == 33;
    const bool drawFirst = (state == 14 && frame == 45) || (state == 15 && frame == 58);
    if (!decideNow && !drawFirst) return false;
    if (drawFirst && RandomIntRoundRobin(4) == 0) {
        result = Press2();
        return true;
    }
    if (FBv(10)) {
        result = Press2();
    } else {
        r_->tactic = 16;
        r_->commandButtons = 0;
        result = 6;
    }
    return true;
}

// The character rules; true when one ended the call with `result`.
bool TacticCall::CharacterRules(int32_t& result) {
    const int32_t character = OCharacter(), state = OState();
    const float p3 = p_[3];
    if (character == 11 && r_->tactic != 8 && (level_ >= 8 || r_->drawA < p3))
        if (RuleEleven(result)) return true;
    if (character == 15 && (level_ >= 7 || r_->drawA < p3) && o_->fighterDistance < 1.0f)
        if (RuleFifteen(result)) return true;
    if (character == 27 && (r_->drawB < p3 || level_ >= 4) && f_->fighterDistance < T(9)) {
        const int32_t frame = OFrame();
        if ((state == 20 && frame < 37) || (state == 21 && frame < 54)) {
            r_->callCounter = 0;
            r_->tacticScratch[3] = state;
            r_->tactic = 19;
            r_->commandButtons = r_->commandButtons | 0x80u;
            result = 1;
            return true;
        }
    }
    if (character == 29 && (state == 16 || state == 18) && r_->redecideFlag == 0 && (r_->drawB < p3 || level_ >= 4)) {
        if (Band() == 0 && r_->distanceBand != 1 && FSv(0) != 18 && FSv(0) != 12 && FSv(1) != 2) {
            ClearPressBits();
            FaceSidestepSide();
            r_->redecideFlag = 1;
            r_->tacticAge = 0;
            r_->tactic = 7;
            r_->tacticTimer = 55 + 5 * r_->distanceBand;
            result = 7;
            return true;
        }
        const float t = OTime();
        const bool near = f_->fighterDistance < T(7);
        if ((state == 16 && (t > T(10) || (t > T(12) && near))) ||
            (state == 18 && (t > T(11) || (t > T(13) && near)))) {
            result = Drop();
            return true;
        }
        r_->chosenDirection = 0;
        r_->tactic = 3;
        r_->commandButtons = 0x80;
        result = 1;
        return true;
    }
    if ((state == 17 || state == 19) && r_->redecideFlag == 0 && r_->drawB < p3) {
        if (Band() != 0) return false;
        if (OwnSpecialStance()) {
            if (state != 17) return false;
            result = Press2();
            return true;
        }
        ClearPressBits();
        FaceSidestepSide();
        r_->redecideFlag = 1;
        r_->tacticAge = 0;
        r_->tacticTimer = 45;
        r_->tactic = 7;
        result = 7;
        return true;
    }
    return false;
}

int32_t TacticCall::Run() {
    // Departure: a record without both fighter
    // references decides nothing instead of reading the null page.
    if (f_.Address() == 0 || o_.Address() == 0) {
        r_->commandButtons = 0;
        return 0;
    }
    motion_ = CpuCurrentMotion(o_.Address());
    Enter();
    if (r_->redecideFlag != 0) {
        if (OState() == 8 && !OBv(35)) return Dispatch();
        if (RecoveryPunishDue()) return RecoveryPunish();
        if ((r_->tactic == 3 || r_->tactic == 13) && OBv(35)) return Dispatch();
    }
    int32_t result = 0;
    if (CharacterRules(result)) return result;
    return Dispatch();
}

int32_t TacticCall::Dispatch() {
    const int32_t tactic = r_->tactic;
    if (tactic == kCpuNoTactic) return IdleChoice();
    if (tactic >= 2 && tactic <= kCpuLastTactic) return RunTactic(tactic);
    r_->commandButtons = 0;
    return 0;
}

int32_t TacticCall::IdleChoice() {
    band_ = Band();
    int32_t result = 0;
    if (FamilyOne(result)) return result;
    if (FamilyTwo(result)) return result;
    return FamilyThree();
}

// Family 1: the opponent of character 27 in its actions 104..106.
bool TacticCall::FamilyOne(int32_t& result) {
    const int32_t action = OSv(3);
    if (OCharacter() != 27 || action < 104 || action > 106) return false;
    const int32_t sv2 = OSv(2);
    if (sv2 == 1) r_->chosenDirectionB = Side();
    else if (sv2 != 2) return false;
    if (!(r_->drawB < image_.levelChances[level_])) {
        r_->moveDirection = 0;
        r_->chosenDirection = 0;
        r_->responseMark = 0;
        r_->tacticAge = 0;
        result = Drop();
        return true;
    }
    const int32_t distanceBand = r_->distanceBand;
    const bool farBand = distanceBand >= 4 && distanceBand <= 6;
    if (action == 106 && band_ == 0) {
        Lead();
        result = farBand && !OwnSpecialStance() ? Sidestep(30) : Tactic14();
        return true;
    }
    if (action == 104 && band_ == 0) {
        if (!OwnSpecialStance()) {
            result = Sidestep(30);
            return true;
        }
        if (o_->fighterDistance < T(14)) {
            result = Press(20);
            return true;
        }
        return false;
    }
    if (action == 105 && r_->tacticScratch[2] == 0 && (band_ == 0 || band_ == 1 || band_ == 7)) {
        r_->tacticScratch[2] = 1;
        if (farBand && FSv(0) != 18 && FSv(0) != 12 && FSv(1) != 2) {
            r_->tacticAge = 0;
            r_->tacticTimer = 180;
            const int32_t side = r_->chosenDirectionB;
            r_->moveDirection = side;
            r_->chosenDirection = side;
            ClearPressBits();
            r_->tactic = 17;
            result = 1;
        } else {
            r_->chosenDirection = 0;
            r_->tactic = 14;
            result = 2;
        }
        return true;
    }
    return false;
}

// Family 2: answers to the opponent's motion while an attack is predicted.
bool TacticCall::FamilyTwo(int32_t& result) {
    const bool mode14 = flow::GetGameState()->gameMode == flow::kGameModeMap;
    if (mode14 && f_->controlMode == 53) return false;
    if (!Evaluate() || FBv(15)) return false;
    const float chance = p_[3] * (FSv(16) != 0 ? T(15) : 1.0f);
    const float drawB = r_->drawB;
    if ((chance > drawB || level_ >= 4) && OState() == 9 && o_->characterId == 1 && OSv(3) == 8) {
        result = Punish(20);
        return true;
    }
    if (!(drawB < chance)) return false;
    if (motion_ == 0) {
        const int32_t state = OState();
        if (state == 2) {
            r_->tactic = 0;
            const int32_t lead = Lead();
            if (TryCpuResponse(record_) >= 1) {
                result = Sidestep(60);
                return true;
            }
            const int32_t n = FindCpuSequence(record_, lead);
            if (n >= 1) {
                StartSequence(n);
                ClearPressBits();
                result = kCpuTacticEndsStep;
            } else {
                result = Retreat();
            }
            return true;
        }
        if (state == 5 && OSv(19) == 4) {
            const int32_t lead = Lead();
            FaceSidestepSide();
            if (TryCpuResponse(record_) >= 1) {
                r_->tacticAge = 0;
                r_->tactic = 6;
                result = 2;
                return true;
            }
            // Departure: sequences are numbered
            // from 1 and 0 means "no action", as in every other case here, so
            // a search answer of 0 counts as none (the console launched it),
            // and with no sequence at all the fighter retreats.
            int32_t n = FindCpuSequence(record_, lead);
            if (n < 1) n = FindCpuSequenceFallback(record_);
            result = n >= 1 ? Launch(n) : Retreat();
            return true;
        }
        return false;
    }
    if (OFrame() >= WindowEnd()) return false;
    return FamilyTwoMotion(result);
}

// Family 2 against a motion before its window end, by the motion's class bits.
bool TacticCall::FamilyTwoMotion(int32_t& result) {
    const uint32_t k = static_cast<uint32_t>(MotionShort(image_.motionNumberOffset)) & 0xFFu;
    if ((k & 0x18u) != 0 && GateWord() == 0) return FamilyTwoBandZero(result);
    if ((k & 0x01u) != 0 && (k & 0x02u) == 0 && ((k & 0x08u) != 0 || (k & 0x5Bu) == 0x41u)) {
        Lead();
        result = Tactic14();
        return true;
    }
    if ((k & 0x03u) == 0x03u) {
        const int32_t lead = Lead();
        const int32_t response = TryCpuResponse(record_);
        if (response >= 1) {
            const int32_t kind = static_cast<uint16_t>(MotionShort(image_.motionKindOffset)) & 0x0FFF;
            if (kind >= 9 && kind <= 17) {
                if (band_ == 0) {
                    r_->tacticAge = 0;
                    ClearPressBits();
                    r_->tacticTimer = 60;
                    r_->tactic = 7;
                    result = 3;
                    return true;
                }
                if (OCharacter() == 29) return false;
                r_->tactic = 10;
                result = kCpuTacticEndsStep;
                return true;
            }
            r_->tacticAge = 0;
            r_->moveDirection = 8;
            r_->chosenDirection = 8;
            r_->tacticTimer = 40;
            r_->tactic = 7;
            ClearPressBits();
            result = 3;
            return true;
        }
        const int32_t n = FindCpuSequence(record_, lead);
        if (n >= 1) {
            result = Launch(n);
            return true;
        }
        if ((k & 0x5Bu) == 0x03u) {
            r_->moveDirection = 0;
            r_->chosenDirection = 0;
            r_->tactic = 9;
            result = 2;
            return true;
        }
    }
    return FamilyTwoBandZero(result);
}

// Family 2's last step, close to the opponent only.
bool TacticCall::FamilyTwoBandZero(int32_t& result) {
    if (band_ != 0) return false;
    if (OSv(19) == 4 && FollowUpWord() != 0) {
        const int32_t lead = Lead();
        if (TryCpuResponse(record_) >= 1) {
            r_->tacticAge = 0;
            r_->tacticTimer = 60;
            FaceSidestepSide();
            r_->tactic = 7;
            result = 3;
            return true;
        }
        const int32_t n = FindCpuSequence(record_, lead);
        if (n >= 1) {
            result = Launch(n);
            return true;
        }
    }
    if (motion_ == 0 || PhaseWord() != 8) return false;
    const int32_t lead = Lead();
    if (r_->distanceBand < 4) {
        if (TryCpuResponse(record_) >= 1) {
            result = 2;
            return true;
        }
        result = Punish(lead);
        return true;
    }
    const bool counter =
        p_[4] > r_->drawB && !FBv(15) && WindowLength() <= 8 && OState() != 8 && !OwnCrouchBit() && !FBv(17);
    if (counter) {
        if (FlagsHave(0x1000 | 0x200000)) {
            result = CounterChoice();
            return true;
        }
        if (FlagsHave(0x2000)) {
            result = Counter(5);
            return true;
        }
        return false;
    }
    if (FlagsHave(0x1000)) {
        if (!(r_->drawA < p_[0])) return false;
        result = Press(2);
        return true;
    }
    if (FlagsHave(0x2000) && r_->drawA < p_[2]) {
        result = Tactic3();
        return true;
    }
    return false;
}

// Family 3: the quick counter and the chance rolls by the opponent's flags.
int32_t TacticCall::FamilyThree() {
    if (!Evaluate()) return Clear();
    r_->tacticVariant = 0;
    const bool mode14 = flow::GetGameState()->gameMode == flow::kGameModeMap;
    const int32_t style = f_->controlMode;
    float q = p_[4] + (style == 57 ? image_.drawScaleAlt : 0.0f);
    float g = FBv(15) ? 1.0f : 0.0f;
    if (FSv(9) == 22) {
        q = std::min(q + T(16), image_.drawScale);
        g = 0.0f;
    }
    if (GetOwnBusyActionCode(record_) != 0) q = 0.0f;
    const int32_t phase = motion_ != 0 ? PhaseWord() : 0;
    const bool skipQuick = mode14 && style == 53 && motion_ != 0 && phase >= 6 && phase <= 8;
    if (!skipQuick) {
        const float drawB = r_->drawB;
        if (q > drawB && g == 0.0f && WindowLength() <= 8 && OState() != 8 && !OwnCrouchBit() && !FBv(17) && !FBv(18) &&
            !FBv(19) && Evaluate()) {
            if (FlagsHave(0x1000 | 0x200000)) return CounterChoice();
            if (FlagsHave(0x2000) && drawB < q * T(17)) return Counter(5);
        }
    }
    const float b = mode14 && style == 52 ? 0.0f : (OwnCrouchBit() ? T(1) : 0.0f);
    const int32_t lead = GetOpponentFramesToWindow(record_);
    auto scaled = [&](float x) { return redrawMark_ ? std::max(x * T(5), T(18)) : x; };
    const float drawA = r_->drawA;
    if (FlagsHave(0x1000)) {
        const bool wins = scaled(p_[0] + b) > drawA;
        if (lead < 4) return wins ? Press(2) : Clear();
        return redrawMark_ && wins ? Press(2) : 0;
    }
    if (FlagsHave(0x2000)) {
        if (lead >= 6 && !redrawMark_) return 0;
        return scaled(p_[2] + b) > drawA ? Tactic3() : 0;
    }
    if (FlagsHave(0x10000)) {
        if (!(p_[3] + b > drawA)) return Clear();
        r_->tacticAge = 0;
        r_->tactic = 6;
        ClearPressBits();
        FaceSidestepSide();
        return 2;
    }
    if (FlagsHave(0x200000) && lead < 4) return scaled(p_[5] + b) > drawA ? Tactic3() : 0;
    return Clear();
}

// One call of a running tactic.
int32_t TacticCall::RunTactic(int32_t tactic) {
    const bool released = FlagsHave(0x20000 | 0x40000);
    // A countdown of tactics 13, 15 and 18: true while it has not run out.
    auto countDown = [&] {
        const int32_t before = r_->waitCounter;
        r_->moveDirection = 0;
        r_->commandButtons = 0x80;
        r_->chosenDirection = 2;
        r_->waitCounter = before - 1;
        return before > 1;
    };
    auto enterWait = [&](int32_t next, int32_t base, int32_t spread) {
        r_->tactic = next;
        r_->moveDirection = 0;
        r_->chosenDirection = 2;
        r_->commandButtons = 0x80;
        r_->waitCounter = base + RandomIntRoundRobin(spread);
    };
    switch (tactic) {
        case 2:
            r_->commandButtons = r_->commandButtons | 0x40u;
            if (!released) return 1;
            if (OState() == 8 && motion_ != 0 && !(WindowEnd() < OFrame())) return Hold();
            return Abandon(false);
        case 3:
            enterWait(13, 20, 10);
            return 1;
        case 4:
        case 5:
            if (FlagsHave(0x80000)) {
                r_->commandButtons = tactic == 4 ? 0x2000u : 0x4000u;
            } else {
                r_->commandButtons = 0;
                r_->redecideFlag = 1;
            }
            r_->responseMark = 0;
            r_->tacticAge = 0;
            return 6;
        case 6:
            r_->moveDirection = r_->chosenDirection.get();
            if (!released && r_->tacticAge < 101) return 2;
            r_->moveDirection = 0;
            if (OState() == 8) {
                r_->responseMark = 0;
                r_->tacticAge = 0;
                r_->tactic = 0;
                r_->tacticVariant = 0;
            } else {
                r_->redecideFlag = 1;
                r_->commandButtons = 0;
            }
            return 0;
        case 7: {
            const int32_t before = r_->tacticTimer;
            r_->tacticTimer = before - 1;
            r_->moveDirection = r_->chosenDirection.get();
            if (before > 1 && Band() == 0) return Keep();
            return Abandon(true);
        }
        case 8: {
            r_->moveDirection = r_->chosenDirection.get();
            const int32_t state = OState(), frame = OFrame();
            if ((state == 12 && frame >= 66) || (state == 28 && frame >= 58)) return Abandon(true);
            return Keep();
        }
        case 9:
            if (GetOpponentFramesToWindow(record_) < 6) {
                r_->moveDirection = 0;
                r_->redecideFlag = 1;
                r_->commandButtons = 0x10;
                r_->responseMark = 0;
                r_->tacticAge = 0;
                return 0;
            }
            return 1;
        case 10:
        case 11: {
            if (FBv(15)) {
                r_->moveDirection = 0;
                if (tactic == 10) {
                    r_->commandButtons = 0x40;
                } else {
                    r_->chosenDirection = 2;
                    r_->commandButtons = 0x80;
                }
                return 1;
            }
            const int32_t n = FindCpuSequence(record_, r_->opponentLeadFrames);
            if (n < 1) return 0;
            StartSequence(n);
            r_->moveDirection = 0;
            r_->tactic = 0;
            return kCpuTacticEndsStep;
        }
        case 12:
            enterWait(13, 10, 10);
            return 5;
        case 13:
            return countDown() ? 1 : CountdownEnd();
        case 14:
            enterWait(15, 90, 30);
            return 1;
        case 15:
            return countDown() && !OBv(35) ? 1 : CountdownEnd();
        case 16: {
            if (OCharacter() == 15 && level_ >= 7) {
                if (FBv(10)) {
                    r_->commandButtons = 0x40;
                    r_->tactic = 2;
                    return 1;
                }
                const int32_t state = OState(), frame = OFrame();
                if ((state == 13 && frame == 34) || (state == 14 && frame == 46) || (state == 15 && frame == 65)) {
                    r_->commandButtons = 0x2000;
                } else {
                    r_->commandButtons = 0;
                    r_->redecideFlag = 1;
                }
                r_->responseMark = 0;
                r_->tacticAge = 0;
                return 6;
            }
            r_->tactic = 2;
            return 6;
        }
        case 17: {
            const int32_t band = Band();
            const float x = scale_ * RandomRoundRobin();
            if (x < image_.levelChances[level_] && ReferencePointNear()) {
                r_->moveDirection = 0;
                r_->commandButtons = 0x80;
                r_->chosenDirection = 2;
                r_->tactic = 15;
                r_->waitCounter = 60;
                return 1;
            }
            const int32_t before = r_->tacticTimer;
            r_->tacticTimer = before - 1;
            r_->moveDirection = r_->chosenDirection.get();
            if (before > 1 && (band == 0 || band == 1 || band == 7)) return Keep();
            return Abandon(true);
        }
        case 18:
            return countDown() && OState() == r_->tacticScratch[3] ? 1 : CountdownEnd();
        case 19:
            enterWait(18, 20, 10);
            return 1;
        case 20: {
            const int32_t band = Band();
            r_->commandButtons = r_->commandButtons | 0x40u;
            if (released || motion_ == 0) return Abandon(false);
            return band == 0 ? Hold() : Abandon(true);
        }
        default:
            r_->commandButtons = 0;
            return 0;
    }
}

}  // namespace

int32_t ChooseCpuTactic(GuestAddress record) { return TacticCall(record).Run(); }
GUEST_ROUTINE_AT(0x820F6410, ChooseCpuTactic);

}  // namespace game::opponent
