// The fighters' placement on the stage before a round.
#include "game/flow/scenes/placement.h"

#include "game/fight/ground/ground.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/records/fighter_variables.h"
#include "game/flow/match_records.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/frontend/grid/map_cursor.h"
#include "game/frontend/menus/screens.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::flow {

namespace {

// Game-image floats.
constexpr GuestAddress kUnitFloat = image::kOne;  // 1.0; fighter 1's side factor
constexpr GuestAddress kHalfTurn = image::kHalf;
constexpr GuestAddress kQuarterTurn = image::kAt820007DC;  // the first turn offset and the facing correction
constexpr GuestAddress kFighter0SideFactor = image::kMinusOne;
constexpr GuestAddress kOptionPageZShift = image::kAt82003F88;
constexpr GuestAddress kDefaultSeparation = image::kAt82007DFC;
constexpr GuestAddress kSeparationByKind[4] = {image::kSeparationKind0, image::kAt82003F68, image::kAt82003F4C,
                                               image::kAt820040F0};

constexpr int kOptionPageFour = 4;
constexpr int32_t kFifthCharacter = 5;
constexpr int32_t kPlacementByteVariables[4] = {51, 49, 50, 52};

GuestPtr<StageStartEntry> StageStartEntryFor(const StageSelection& stage) {
    int32_t id = stage.stageId;
    int32_t kind = static_cast<int32_t>(static_cast<uint32_t>(stage.stageKind) & 0xFF);
    int32_t variant = id >> 8;
    int32_t index;
    switch (kind) {
        case 12:
            index = 12 + variant;
            break;
        case 13:
            index = 14 + variant;
            break;
        case 14:
            index = 16 + variant;
            break;
        case 15:
            index = 20 + variant;
            break;
        case 16:
            index = 29 + variant;
            break;
        default:
            index = kind;
            break;
    }
    return GuestPtr<StageStartEntry>(kStageStartTableAddress) + index;
}

}  // namespace

float GetFrontEndTurn() {
    if (frontend::GetFrontEndObject() == 0) return 0.0f;
    int32_t variant = CurrentStage()->stageVariant;
    // Departure: a negative variant takes the shared ninth code instead of reading before
    // the table (a deliberate bound: the console only tested "below 8").
    uint32_t index = variant >= 0 && variant < 8 ? static_cast<uint32_t>(variant) : 8u;
    uint32_t code = Load8(kStageOrientationTableAddress + index);
    uint32_t wanted = CallRegistered<&frontend::GetCurrentCellLinks>();
    int32_t turns = 4;
    if (code == wanted) {
        turns = 0;
    } else {
        uint32_t rotated = code;
        for (int32_t m = 1; m <= 3; ++m) {
            rotated = ((rotated << 1) | (rotated >> 3)) & 0xF;
            if (rotated == wanted) {
                turns = m;
                break;
            }
        }
    }
    return framework::WrapSignedUnit(static_cast<float>(turns) * LoadFloat(kQuarterTurn));
}
GUEST_ROUTINE_AT(0x821D5758, GetFrontEndTurn);

void PositionFightersForStage(int32_t selector, int32_t separationKind, int32_t turnKind) {
    GameState& game = *GetGameState();
    const StageStartEntry& e = *StageStartEntryFor(*CurrentStage());
    const float half = LoadFloat(kHalfTurn);
    const float quarter = LoadFloat(kQuarterTurn);
    const float centreX = e.centreX, centreZ = e.centreZ;
    float dx, dz, base;
    if (game.word1F0 == 1) {
        dx = LoadFloat(image::kZero);
        dz = dx;
        base = e.direction;
        if (game.short0A != 0 && frontend::GetFrontEndObject() != 0) {
            float turned = static_cast<float>(e.direction) + GetFrontEndTurn();
            base = half + turned;
        }
    } else {
        dx = static_cast<float>(game.savedCentre[0]) - centreX;
        dz = static_cast<float>(game.savedCentre[2]) - centreZ;
        GuestStackFrame frame(16);
        GuestPtr<framework::Float4> v = frame.Alloc<framework::Float4>();
        const float rx = e.radiusX, rz = e.radiusZ;
        if (rz > 0.0f) {
            float u = dx * (1.0f / rx);
            float w = dz * (1.0f / rz);
            StoreFloat(v.Address(), u);
            StoreFloat(v.Address() + 8, w);
            float length = framework::Vec3LengthXZ(v);
            if (length > 1.0f) {
                float s = static_cast<float>(1.0 / static_cast<double>(length));
                u *= s;
                w *= s;
            }
            dx = u * rx;
            dz = w * rz;
        } else {
            StoreFloat(v.Address(), dx);
            StoreFloat(v.Address() + 8, dz);
            float length = framework::Vec3LengthXZ(v);
            if (length > rx) {
                float s = rx / length;
                dx *= s;
                dz *= s;
            }
        }
        base = 0.0f;
    }
    const float theta = framework::AngleAtan2(dx, dz);
    const float direction = base + (half - theta);
    const float midX = centreX + dx;
    float midZ = centreZ + dz;
    if (IsOptionPageOpen(kOptionPageFour)) midZ -= LoadFloat(kOptionPageZShift);

    float separation = LoadFloat(kDefaultSeparation);
    if (IsCharacter19Active() != 0 && game.sceneState == kSceneStateFighterEntrance) {
        if (fight::GetFighterRecord(0)->characterId == kFifthCharacter ||
            fight::GetFighterRecord(1)->characterId == kFifthCharacter)
            separation = LoadFloat(image::kCharacterFiveSeparation);
    } else if (game.attractFlag == 1) {
        separation = LoadFloat(image::kAttractSeparation);
    }
    if (static_cast<uint32_t>(separationKind) < 4) separation = LoadFloat(kSeparationByKind[separationKind]);

    GuestStackFrame frame(16);
    framework::FloatPtr sinOut = frame.Alloc<be<float>>();
    framework::FloatPtr cosOut = frame.Alloc<be<float>>();
    framework::AngleSinCos(direction, sinOut, cosOut);
    const float stepX = separation * static_cast<float>(*cosOut);
    const float stepZ = separation * static_cast<float>(*sinOut);

    float turn[2] = {0.0f, 0.0f};
    switch (turnKind) {
        case 1:
            turn[1] = quarter;
            break;
        case 2:
            turn[0] = quarter;
            break;
        case 3:
            turn[1] = half;
            break;
        case 4:
            turn[0] = half;
            break;
        case 5:
            turn[1] = LoadFloat(image::kSecondTurnOffset);
            break;
        case 6:
            turn[0] = LoadFloat(image::kSecondTurnOffset);
            break;
        default:
            break;
    }

    for (int32_t i = 0; i < 2; ++i) {
        if (selector != -1 && selector != i) continue;
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        for (int32_t slot : kPlacementByteVariables) fight::SetFighterByteVariable(f, slot, 0, 15);
        const float k = LoadFloat(i == 0 ? kFighter0SideFactor : kUnitFloat);
        const float x = framework::native::Fmadd(k, stepX, midX);
        const float z = framework::native::Fmadd(k, stepZ, midZ);
        const float y = fight::GetGroundPlane(x, z, GuestPtr<framework::Float4>(), 0, 0);
        const float facing = (framework::native::Fmadd(static_cast<float>(i), half, turn[i]) - direction) + quarter;
        fight::ApplyFighterRoundParams(f.Address(), x, y, z, facing);
        fight::ClearFighterFloatFields(f);
    }
}
GUEST_ROUTINE_AT(0x821B25C8, PositionFightersForStage);

}  // namespace game::flow
