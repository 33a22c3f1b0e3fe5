// Facing: the point that trails the opponent, the bearing to it, the
// direction-sector byte, the turn toward the opponent and the two facing byte
// variables derived from the bearings.
#include "game/fight/tasks/facing.h"

#include <cmath>
#include <cstdlib>

#include "game/flow/practice/practice_marker.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/records/slot_values.h"
#include "game/fight/tasks/fighter_motion.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::fight {

namespace {

constexpr GuestAddress kFacingFlagLimit = image::kAt820007DC;
constexpr GuestAddress kFacingSlotSpan = image::kAt82003F3C;
constexpr GuestAddress kTurnFactorFloor = image::kAt82003FB4;
constexpr GuestAddress kTurnUpperLimit = image::kAt82009F70;
constexpr GuestAddress kTurnLowerLimit = image::kAt820126A8;
constexpr GuestAddress kSectorScale = image::kAt82012FA4;
constexpr GuestAddress kBearingTooClose = image::kAt82000930;
constexpr GuestAddress kHolderAngleScale = image::kAt82075760;
// The pose state's offset-table block that names the holder entry.
constexpr uint32_t kHolderBlockOffset = 14504;
constexpr uint32_t kHolderEntryWordOffset = 14512;
constexpr uint32_t kSectorTableA = 184;
constexpr uint32_t kSectorTableB = 216;
constexpr uint16_t kTurnFloorMotionBit = 0x0020;

float Wrap(float a) { return framework::WrapSignedUnit(a); }

FighterPoseState& Pose(GuestPtr<FighterRecord> fighter) {
    return *GuestPtr<FighterPoseState>(fighter.Address() + kFighterPoseStateOffset);
}

}  // namespace

void UpdateFacingFlags(GuestAddress address) {
    GuestPtr<FighterRecord> fighter(address);
    FighterRecord& f = *fighter;
    if (flow::GetGameState()->sceneHold != 0) return;
    const bool holding = f.byteVariables[28] != 0;
    if (!holding) {
        if (f.variableBytesB[28] != 0) return;
    } else if (f.slots[1].endFrame - f.slots[1].clock < LoadFloat(kFacingSlotSpan)) {
        return;
    }
    const float limit = LoadFloat(kFacingFlagLimit);
    const float offset = f.throwTurn;
    SetFighterByteVariable(fighter, 10, std::fabs(Wrap(f.angle1668 + offset)) > limit ? 1 : 0, 4);
    SetFighterByteVariable(fighter, 47, std::fabs(Wrap(f.angle166C + offset)) > limit ? 1 : 0, 4);
    if (holding) SetFighterByteVariable(fighter, 10, f.byteVariables[47], 4);
}
GUEST_ROUTINE_AT(0x821CA5E8, UpdateFacingFlags);

void SetFighterParamFloats(GuestAddress address, float angle) {
    GuestPtr<FighterRecord> fighter(address);
    FighterRecord& f = *fighter;
    const float d = Wrap(angle);
    f.yaw = Wrap(f.yaw + d);
    f.facingYaw = Wrap(f.facingYaw + d);
    f.angle1668 = Wrap(f.angle1668 - d);
    f.angle166C = Wrap(f.angle166C - d);
    UpdateFacingFlags(address);
}
GUEST_ROUTINE_AT(0x821CD0A0, SetFighterParamFloats);

void TurnFighterTowardTarget(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    float a = f.angle1668;
    // Byte variable 10 keeps the back toward the opponent unless 40 says front.
    if (f.byteVariables[40] == 0 && f.byteVariables[10] != 0) a = a + 0.5f;
    a = Wrap(a);
    if (f.byteVariables[28] != 0 && f.byteVariables[20] == 0) return;
    f.turnTarget = a;
    float factor;
    if (f.turnWord >= 1) {
        factor = f.turnFloats[0] + f.turnFloats[2];
        if (factor <= 0.0f) factor = 0.0f;
        if (factor >= 1.0f) factor = 1.0f;
        f.turnWord = f.turnWord - 1;
    } else {
        factor = f.turnFloats[1];
    }
    f.turnFloats[0] = factor;
    const GuestAddress motion = f.action.Address();
    if (motion != 0 && (Load16(motion + 52) & kTurnFloorMotionBit) != 0 && f.byteVariables[57] != 0) {
        if (factor <= LoadFloat(kTurnFactorFloor)) factor = LoadFloat(kTurnFactorFloor);
    }
    float t = factor * a;
    if (t >= 0.0f) {
        if (LoadFloat(kTurnUpperLimit) <= t) t = LoadFloat(kTurnUpperLimit);
    } else if (t <= LoadFloat(kTurnLowerLimit)) {
        t = LoadFloat(kTurnLowerLimit);
    }
    f.turnApplied = t;
    SetFighterParamFloats(fighter.Address(), t);
    f.facingYaw = Pose(fighter).motionPhaseB + f.yaw;
    if (f.byteVariables[28] == 0) f.throwTurn = 0.0f;
}
GUEST_ROUTINE_AT(0x821CD120, TurnFighterTowardTarget);

void UpdateFighterFacing(GuestAddress address) {
    GuestPtr<FighterRecord> fighter(address);
    FighterRecord& f = *fighter;
    const FighterRecord& o = *f.opponent;

    // 1. The tracked point trails the opponent's reference point.
    const float k = f.floatCurrent[3] * o.floatCurrent[4];
    for (int i = 0; i < 3; ++i)
        f.vector1654[i] = framework::native::Fmadd(o.position[i] - f.vector1654[i], k, f.vector1654[i]);

    // 2-3. Distance and bearing.
    const float dx = f.vector1654[0] - f.position[0];
    const float dz = f.vector1654[2] - f.position[2];
    f.fighterDistance = std::sqrt(dx * dx + dz * dz);
    float bearing = Wrap(framework::AngleAtan2(dx, dz) - f.yaw);

    // 4. A hold turns the bearing by the holder entry's quarter code.
    if (f.byteVariables[28] != 0) {
        const GuestAddress e = GetOffsetTableEntryOrDefault(
            address + kHolderBlockOffset, static_cast<int32_t>(Load32(address + kHolderEntryWordOffset)));
        const uint32_t q = Load16(e + 16) & 0xF000u;
        bearing = bearing - static_cast<float>(q) * LoadFloat(kHolderAngleScale);
    }

    // 5. Too close: the old bearing stays.
    const GuestAddress tooClose = kTooCloseWordsAddress + 4u * static_cast<uint32_t>(f.fighterIndex);
    Store32(tooClose, 0);
    if (LoadFloat(kBearingTooClose) < f.fighterDistance) f.angle1668 = bearing;
    else Store32(tooClose, 1);

    // 6. The pose-corrected bearing.
    FighterPoseState& pose = Pose(fighter);
    f.angle166C = f.angle1668 - pose.motionPhaseB;

    // 7. The direction-sector byte.
    const int16_t s9 = f.shortVariables[9];
    if (!(f.byteVariables[20] != 0 && (s9 == 0 || s9 == 2 || s9 == 3))) {
        uint32_t table = (f.byteVariables[3] != 0 || f.byteVariables[18] != 0) ? kSectorTableB : kSectorTableA;
        if (flow::GetGameState()->gameMode == flow::kGameModePractice && CallRegistered<&flow::AnyMoveListFlag>() == 1)
            table = kSectorTableB;
        f.sectorTable = f.link7C.Address() + table;
        // Departure: a fighter without character
        // data (data word 0) read its sector byte near address 0; here the
        // byte keeps its previous value.
        if (f.link7C.Address() != 0) {
            int32_t n = ConvertToS32Saturating(static_cast<double>(LoadFloat(kSectorScale) * Wrap(f.angle166C)));
            if (n > 2047) n = 2047;
            const int32_t s = n >> 7;
            const int32_t index = s >= -16 ? 15 - s : 31;
            f.contactTableIndex = static_cast<int32_t>(static_cast<int8_t>(Load8(f.sectorTable + index)));
        }
    }

    // 8. The turn.
    TurnFighterTowardTarget(fighter);
}
GUEST_ROUTINE_AT(0x821CD410, UpdateFighterFacing);

}  // namespace game::fight
