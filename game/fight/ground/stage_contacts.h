// Fighters held against the stage: the tracked point lists and the match
// hookup, the extent points, the wall contact state, the wall pass of a
// fighter point, the ground under a fighter, the edge probes and the
// per-frame stage update of one fighter and of the pair.
#pragma once

#include <cstdint>

#include "game/doors/fight.h"
#include "game/fight/ground/ground.h"
#include "game/fight/ground/ground_contact.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// `StageContactResult`: 0 no wall contact, 1 contact, 2 a wall slam that left
// the fighter's back to the wall, 3 one that left it facing the wall.
inline constexpr int32_t kNoWallContact = 0;
inline constexpr int32_t kWallContact = 1;
inline constexpr int32_t kSlamBackToWall = 2;
inline constexpr int32_t kSlamFacingWall = 3;

// Wall pass modes.
inline constexpr int32_t kPointPass = 0;
inline constexpr int32_t kSegmentPass = 1;

// ---- point lists and the match hookup ------------------------------------------------------

// SetUpStagePointLists: in the fight door (game/doors/fight.h), which lower rooms call it through.
void ResetStageRecord(GuestPtr<StageRecord> record);
// Clears both fighters' recorded points, pass results, edge flags and counters.
void ResetStagePointData(GuestPtr<StageRecord> record);  // 0x821241E8
// Variadic: point ids after `first`, ended by -1 (or any id outside 0..49).
// Reached by address: C++ callers pass the list through CallGuest.
void AddTrackedPoints(GuestPtr<StageRecord> record, int32_t first);
void AddPointSegment(GuestPtr<StageRecord> record, int32_t index, int32_t first, int32_t second);
// Match start. Also called LinkFightersToStage.
void HookUpStageForMatch(GuestPtr<FighterRecord> fighter0, GuestPtr<FighterRecord> fighter1);  // 0x82126CB0

// ---- extent points -----------------------------------------------------------------------

// Keeps the extent points 45..48 up to date; 1 when a turn reset them.
int32_t UpdateFighterExtentPoints(GuestPtr<StageRecord> record, GuestPtr<FighterRecord> fighter);
// Puts the fighter's extent points back to their defaults.
void ResetFighterExtentPoints(int32_t index);

// ---- wall contact state ------------------------------------------------------------------

void RecordWallContact(GuestPtr<StageRecord> record, GuestPtr<FighterRecord> fighter, GuestPtr<Float4> plane,
                       int32_t face, int32_t kind);
void UpdateFighterFrontDirection(GuestPtr<StageRecord> record, GuestPtr<FighterRecord> fighter);
void UpdateWallRelativeYaw(GuestPtr<StageRecord> record, GuestPtr<FighterRecord> fighter, GuestPtr<Float4> plane);
// Turns and tilts a fighter slammed into its last wall: 2 or 3.
int32_t OrientFighterToWall(GuestPtr<FighterRecord> fighter);
float WallPushBlendWeight(float deviation, float threshold);

// ---- the wall pass -----------------------------------------------------------------------

// Keeps tracked point k (mode 0) or segment k (mode 1) out of the walls;
// answers the contact result and leaves it in the point's pass result.
int32_t CollideFighterPointWithWalls(GuestPtr<FighterRecord> fighter, int32_t k, int32_t mode, int32_t link);

// ---- ground under a fighter ------------------------------------------------------------

// The ground under the fighter's root; raises its byte variables 50..52 for
// kind-12 and kind-4 faces. Does not test the ground flags.
float LookUpFighterRootGround(GuestPtr<GroundGrid> grid, GuestPtr<FighterRecord> fighter,
                              GuestPtr<be<uint32_t>> faceOut);
void UpdateFighterFaceAttributes(GuestPtr<GroundContactRecord> record, int32_t index, GuestAddress face);
// The replay's per-fighter ground step. Also called StepFighterGround.
void RecordFighterGroundKind(GuestPtr<FighterRecord> fighter);  // 0x82124BB8
float GetGroundUnderFighterPoint(GuestPtr<FighterRecord> fighter, int32_t point, GuestPtr<Float4> planeOut);

// ---- edge probes ---------------------------------------------------------------------------

int32_t UpdateFighterGroundHeight(GuestPtr<FighterRecord> fighter);
// 1 when the three probes around the point all lie over kind-12 ground. The
// direction is flattened, scaled and turned in place.
int32_t IsPointSurroundedByKind12(GuestPtr<Float4> point, GuestPtr<Float4> direction, float distance);

// ---- the stage update ----------------------------------------------------------------------

// Also called TestFighterAgainstStage.
int32_t UpdateFighterStageContacts(GuestPtr<FighterRecord> fighter, int32_t link, int32_t order);  // 0x82127D30
// Also called TestPairAgainstStage.
void UpdatePairStageContacts(GuestPtr<FighterRecord> fighterA, GuestPtr<FighterRecord> fighterB, int32_t link,
                             GuestPtr<be<int32_t>> outA, GuestPtr<be<int32_t>> outB);  // 0x82128448

}  // namespace game::fight
