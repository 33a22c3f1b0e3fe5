// The computer opponent's movement choice: walking toward or away from the
// opponent, sidestepping or standing, once per think step, weighted by the
// distance band and the level's parameter row and steered away from the
// stage edge.
#include "game/opponent/cpu_movement.h"

#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/opponent/cpu_stage_edge.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"

namespace game::opponent {

using fight::FighterRecord;

namespace {

GuestPtr<CpuControlRecord> Rec(GuestAddress record) { return GuestPtr<CpuControlRecord>(record); }

// Movement direction bits: toward and away from the opponent.
constexpr int32_t kMoveToward = 4;
constexpr int32_t kMoveAway = 8;
// Think steps of a movement, and of one that turns into a sidestep.
constexpr int32_t kMoveSteps = 180;
constexpr int32_t kSidestepSteps = 360;
// Steps an escape may go on while the fighter stays near the edge.
constexpr int32_t kEscapeSteps = 60;
// A running movement near the edge ends while this many steps are left.
constexpr int32_t kEdgeStopTimer = 61;
// The weight row of the opponent's character-27 rule.
constexpr int32_t kOpponentRuleWeightRow = 7;

// The escape directions of the free probe directions, in the order they are
// collected (direction 0 gives none).
struct EscapeCandidate {
    uint32_t bit;
    int32_t direction;
};
constexpr EscapeCandidate kEscapeCandidates[] = {{0x02, 2}, {0x04, 2}, {0x08, 10}, {0x20, 9},
                                                 {0x40, 1}, {0x80, 1}, {0x10, 8}};

// The movement parameter row of the level with the area-3 adjustment.
int32_t MoveRow(GuestPtr<CpuControlRecord> r, int32_t adjust) {
    int32_t row = r->level + adjust;
    if (row > kCpuMaxLevel) row = kCpuMaxLevel;
    // Departure: a level below 0 reads row 0.
    if (row < 0) row = 0;
    return row;
}

}  // namespace

void ChooseCpuMovement(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (r->movementHold != 0) return;
    // Departure: a record without a fighter
    // chooses nothing instead of reading the null page.
    if (r->ownFighter == 0) return;
    GuestPtr<FighterRecord> f(r->ownFighter);
    GuestPtr<FighterRecord> o(r->opponentFighter);
    const CpuImageData& image = g_cpuImageData;
    if (f->byteVariables[15] != 0) return;

    // 2. The parameter row.
    const int32_t adjust = CpuStyleAreaAdjust(f->controlMode, 3);
    r->areaAdjust[2] = adjust;
    const float* params = image.moveParams[MoveRow(r, adjust)];
    const float full = image.fullChance;

    // 3. An escape in progress.
    if (r->escapeMode == 1) {
        if (IsCpuFighterNearStageEdge(record) == 0) {
            r->moveUrge = image.moveUrgeAfterEscape;
            r->moveActive = 0;
        } else if (r->moveDirection != 0) {
            r->escapeCounter = r->escapeCounter + 1;
            if (r->escapeCounter <= kEscapeSteps) return;
            r->moveUrge = full;
            r->moveActive = 0;
        }
    }
    // 4.
    r->escapeMode = 0;
    r->escapeCounter = 0;
    if (r->moveTimer > 0) r->moveTimer = r->moveTimer - 1;

    // 5. A running movement.
    if (r->moveActive != 0) {
        if (r->sidestepPending != 0) {
            if (f->byteVariables[32] != 0) return;
            r->sidestepPending = 0;
        } else if (r->moveDirection != 0) {
            const int32_t direction = r->moveDirection;
            const int32_t band = r->distanceBand;
            if (IsCpuFighterNearStageEdge(record) != 0 && r->moveTimer >= kEdgeStopTimer) {
                r->moveDirection = 0;
            } else if ((band == 1 && direction == kMoveToward) || (band >= 4 && direction == kMoveAway)) {
                r->moveDirection = 0;
            } else if (r->moveTimer > 0) {
                return;
            } else {
                r->moveDirection = 0;
            }
        }
    }

    // 6. A new choice.
    r->moveTimer = 0;
    const int32_t level = r->level;
    const int32_t character = f->characterNumber;
    if (f->byteVariables[10] != 0 && character != 22 && character != 5 && level != 0)
        r->moveUrge = r->moveUrge - image.moveUrgeStep;
    const float bar = (r->moveUrge + full) * RandomRoundRobin();
    const int32_t band = r->distanceBand;
    float w = band >= 1 && band <= 4 ? params[band - 1] : params[4];
    if ((r->ownStateFlags & 0x80u) != 0) w = w + params[6];
    if (f->byteVariables[32] != 0 && level >= 3) {
        w = w + full;
        r->sidestepPending = 1;
    }
    if (w < bar) {
        r->moveActive = 0;
        r->moveDirection = 0;
        return;
    }
    r->moveActive = 1;

    // 6.6 Away from the edge.
    if (band < 4 && IsCpuFighterNearStageEdge(record) == 1) {
        const uint32_t free = r->freeDirections;
        int32_t candidates[kCpuEdgeProbeCount] = {};
        int32_t count = 0;
        for (const EscapeCandidate& c : kEscapeCandidates)
            if ((free & c.bit) != 0) candidates[count++] = c.direction;
        const int32_t pick = RandomIntRoundRobin(count);
        const int32_t direction = count > 0 && pick >= 0 && pick < count ? candidates[pick] : 0;
        r->moveDirection = direction;
        r->escapeDirection = direction;
        if (direction != 0 && r->sidestepPending == 0) {
            r->escapeMode = 1;
            r->escapeCounter = 0;
        }
        return;
    }

    // 6.7 The weighted draw.
    int32_t row = band;
    if (o.Address() != 0 && o->characterNumber == 27 && level >= 5) {
        const int32_t s = o->shortVariables[3];
        if (s >= 104 && s <= 106) row = kOpponentRuleWeightRow;
    }
    const int32_t n = RandomIntRoundRobin(100);
    // Departure: a band outside the weight
    // table draws nothing instead of reading past it.
    if (row >= 0 && row < kCpuMoveWeightRows) {
        uint32_t sum = 0;
        for (int32_t k = 0; k < kCpuMoveWeightSlots; ++k) {
            sum += image.moveWeights[row][k];
            if (static_cast<uint32_t>(n) <= sum) {
                r->moveDirection = image.moveDirections[k];
                break;
            }
        }
    }
    // 6.8
    r->moveTimer = kMoveSteps;
    if (r->sidestepPending != 0) {
        r->escapeDirection = ChooseCpuSidestepSide(record);
        r->moveTimer = kSidestepSteps;
    }
}
GUEST_ROUTINE(ChooseCpuMovement);

}  // namespace game::opponent
