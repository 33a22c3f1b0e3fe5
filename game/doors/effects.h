// The effects door: the routines of game/effects/ that lower rooms call up. Each is
// declared here alone; the header of its source includes this door.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
struct GroundContactRecord;
}  // namespace game::fight

namespace game::framework {
struct Float4;
struct TaskNode;
}  // namespace game::framework

namespace game::framework::native {
struct Vec4;
}

namespace game::effects {

struct DeferredEventStream;
struct ForceFieldManager;
struct ForceFieldNode;
struct GustForceNode;
using framework::Float4;

// ---- game/effects/particles/particle_pool.h -----------------------------------------------------

// The sound front-end's entry: five to eight more puffs for the fighter
// when the pool exists. Also called RequestFighterPuffs and
// PulseFighterVoiceActivity.
void AddPoolEmissions(int32_t fighter);  // 0x8217a600

// ---- game/effects/fighters/event_stream.h -------------------------------------------------------

void AppendEventRecord(GuestPtr<DeferredEventStream> stream, int32_t type, GuestAddress payload, int32_t length);
void RecordCommandEvent(GuestPtr<DeferredEventStream> stream, GuestPtr<fight::FighterRecord> fighter, int32_t wordCount,
                        GuestAddress words);
void RecordSpawnEvent(int32_t group, GuestPtr<fight::FighterRecord> fighter, int32_t effectId);

// ---- game/effects/stage/stage_effects.h ---------------------------------------------------------

// The stage table index of the selected stage and variant (it may lie outside
// the tables' 39 entries: callers check).
int32_t GetStageTableIndex();  // 0x8211fb50

// Writes the current stage's four colour words into the surface colour
// table. Also called SetStageSurfaceColours.
void ApplyStageEffectWords();  // guest 0x8211FD00

// 1 when the value differs from the stage's first slot byte, else 0.
int32_t StageSlotDiffers(int32_t value);  // 0x8211fcb8

// ---- game/effects/spawned/spawned_factories.h ---------------------------------------------------

// A colour code as hue, saturation, value and alpha (hue in sextants) into
// `out` (or nowhere when null): negative codes and codes from 256 take a
// colour table entry, codes 0..255 change the base (0, 1, 1, 1 when null).
// Answers 1 - code for a negative code, else -1. Also called LookupFloat4Entry.
int32_t ColourCodeToHsva(GuestPtr<framework::Float4> out, int32_t code, GuestPtr<framework::Float4> base,
                         GuestPtr<fight::FighterRecord> owner);

// Creates one object of `typeId` (`position` three floats or 0, `point` three
// floats or 0 for the current anchor; `owner` a fighter record or 0).
void ObjectFactoryA(int32_t typeId, int32_t count, float lifetime, int32_t styleIndex, int32_t colourIndex,
                    GuestAddress position, GuestAddress point, uint32_t extraFlags, GuestAddress owner,
                    GuestAddress handleCell);

// The same for the second family; answers the object's handle or 0.
GuestAddress ObjectFactoryB(int32_t typeId, int32_t count, float lifetime, int32_t styleIndex, int32_t colourCode,
                            GuestAddress position, GuestAddress point, GuestAddress owner, int32_t laneIndex,
                            uint32_t extraFlags, float alphaScale, GuestAddress handleCell);

// ---- game/effects/trails/trail_objects.h --------------------------------------------------------

// The same for all 15 slots. Also called ReleaseFighterLinkedObjects.
void DetachAllTrails(GuestPtr<fight::FighterRecord> fighter);

// Lets go of one of the fighter's trails: it fades out from its next update.
// Also called ReleaseFighterLinkedObject.
void DetachTrail(GuestPtr<fight::FighterRecord> fighter, int32_t slot);

// A fighter trail (commands 1000 and 1024): answers its ribbon's task node,
// or 0 (a timed object for modes from 8 on, a refused slot, full pools).
// Also called SpawnCommandObject.
GuestAddress StartTrail(GuestPtr<fight::FighterRecord> fighter, int32_t slot, int32_t life, int32_t target,
                        int32_t mode, int32_t hueCode, int32_t flags, float scale);

// ---- game/effects/stage/force_fields.h ----------------------------------------------------------

// Publishes v and its unit direction in the two direction globals.
void EffectEmitterHelperA(GuestPtr<framework::Float4> v);  // 0x8211c0f0

// Also called CreateEffectFromManager.
GuestPtr<ForceFieldNode> SpawnLinkedEffectTask(GuestPtr<ForceFieldManager> manager, int32_t kind);  // 0x8211eba8
void StartGustForceA(GuestPtr<GustForceNode> node, float strength, float pitch, float yaw,
                     GuestPtr<framework::Float4> position, float lifetime, float travelPitch,
                     float travelYaw);  // 0x8211dfe0 (also called PlaceEffectA)
void StartGustForceB(GuestPtr<GustForceNode> node, float strength, float pitch, float yaw,
                     GuestPtr<framework::Float4> position, float lifetime, float travelPitch,
                     float travelYaw);  // 0x8211e0c0 (also called PlaceEffectB)

// ---- game/effects/fighters/ground_effects.h -----------------------------------------------------

// Tracks the fighter's attachment tip: kind-4 particles where it dips over
// ground of surface kind 5, a ground burst and a scraping sound where the
// attachment crosses a ground face (the post step asks for it every frame).
void EmitFighterGroundEffect(GuestAddress fighter);  // 0x82122F18

// The impact ring, square, two bursts and a sound at the fighter's bone 2,
// sized by the character's weight (the stage ground's first contact with
// surface kind 4). Also called StartKind4ContactEffect.
void SpawnGroundImpactEffects(GuestPtr<fight::FighterRecord> fighter);  // 0x821233A0

// ---- game/effects/fighters/fighter_points.h -----------------------------------------------------

// The guest address of matrix m of the fighter's current bone bank (32-bit
// arithmetic, as the console computes it).
GuestAddress FighterBankMatrix(GuestPtr<fight::FighterRecord> fighter, uint32_t m);

// The same as a host value, for callers that compute on it at once.
framework::native::Vec4 FighterPointPosition(GuestPtr<fight::FighterRecord> fighter, int32_t point);

// The world position of the fighter's named point: bones 0..31, bone offsets
// 32..44, root-frame points 45..49, the contact midpoint 268; any other id is
// taken as 0.
void GetFighterPointPosition(GuestPtr<fight::FighterRecord> fighter, int32_t point,
                             GuestPtr<Float4> out);  // 0x8211F870

// The surface kind under the fighter's root while the ground is active, else 0.
int32_t GetPlayerGroundState(GuestPtr<fight::GroundContactRecord> stage,
                             GuestPtr<fight::FighterRecord> fighter);  // 0x8211F810

// Plays positional sound 23 at the fighter.
uint32_t PlayPositionalSound23(GuestPtr<fight::FighterRecord> fighter, int32_t variant);  // 0x82120D10

// A motion-command handler that evaluates point 5 and changes nothing.
void ProbeFighterPoint(GuestPtr<fight::FighterRecord> fighter, int32_t ignored);  // 0x82120CE0

// ---- game/effects/fighters/fighter_point_codes.h ------------------------------------------------

// The world position of a fighter's point code (bits 0..11 the point number,
// 12..15 flags that choose the special point record for points 21..29) into
// `out` (null: nothing is computed). Answers 0, except for point 35, which
// writes nothing and answers the current anchor (0 without one). Also called
// ComputeFighterPointPosition.
GuestAddress GetFighterPointCodePosition(GuestPtr<framework::Float4> out, int32_t code,
                                         GuestPtr<fight::FighterRecord> fighter);

// ---- game/effects/fighters/fighter_script.h -----------------------------------------------------

// Variable `index` (0..255) of the owner's fighter. Also called GetObjectTableShort.
int32_t GetScriptVariable(GuestPtr<fight::FighterRecord> owner, int32_t index);  // 0x821A3F70

// Zeroes all 512 script variables and clears both fighters' trail tables
// (no task ends). Also called ResetObjectTable.
void ResetScriptVariables();  // 0x821A4078

// Runs a motion script for the fighter (0: nothing runs, result 0); the result
// is what the script leaves. Also called SelectObjectTableRow.
int32_t RunFighterScript(GuestPtr<fight::FighterRecord> owner, GuestAddress script);  // 0x821A4C80

// Tells the running script to end. Also called MarkScriptEnd.
void StopScript();  // 0x821A4CC8

// ---- game/effects/spawned/particle_system.h -----------------------------------------------------

// Rebuilds the shared table of 16 random vectors. Also called BuildSharedScatterTable.
void InitDiscRimTable();

// Normalises in place when at least the minimum length (0), else leaves it
// (-1). Also called NormalizeIfLong.
int32_t NormalizeIfLongEnough(GuestPtr<framework::Float4> vector);

// The start routine that clears a new object's link word. Also called
// ClearObjectLinkWord.
void ResetObjectLink(GuestPtr<framework::TaskNode> node);

// Steps one animated channel {value, rate} and answers its new value. Also
// called StepObjectChannel.
float StepChannel(GuestAddress channel, GuestAddress descriptor, uint32_t wrapBits, uint32_t bounceBits, float step);

// ---- game/effects/particles/spray_recipes.h -----------------------------------------------------

// Normalises three floats in place (0), or replaces a too short vector by a
// random one (-1). Also called NormalizeOrRandomDirection.
int32_t NormaliseOrRandomDirection(GuestPtr<framework::Float4> vector);

// The preset object set `kind` (0..9) at `point`.
void SpawnObjectAtPoint(GuestAddress point, GuestAddress position, uint32_t kind);

// Sixteen two-particle sprays at random points between bones 17 and 21 of
// the fighter's current bone matrices, aimed along the bones' travel back to
// the previous frame's. Also called SpawnSegmentSprays.
void SpawnObjectBetweenModelPoints(GuestPtr<fight::FighterRecord> fighter);

// ---- game/effects/trails/trail_sampler.h --------------------------------------------------------

// Fills a trail sampler (a point source record: bone, points A and B, each
// 0 or three floats) and picks its routine pair by which points are given.
// Also called SetPointSource.
void SetUpTrailSampler(GuestAddress sampler, uint32_t bone, GuestAddress pointA, GuestAddress pointB);

// ---- game/effects/fighters/fighter_captions.h ---------------------------------------------------

// Motion command 2025: the caption of text index `textIndex` for `time`
// converted into frames (the other half of ShowFighterEffectText).
void ShowCaptionCommand(GuestPtr<fight::FighterRecord> fighter, int32_t textIndex, int32_t time, int32_t spare,
                        int32_t height);  // 0x82121EB0

// Spawns a caption of text `text` (1-based) of the fighter's kind-13 set for
// `frames` frames under the running task; a height other than -1 places it
// higher or lower. Nothing while the game state keeps captions off, for body
// 24, a text below 1 or one that begins with '('. The spare is not read.
// Called by the voice lines with the text index + 1 (one half of what was
// called ShowFighterEffectText, also ShowVoiceSubtitle).
void ShowFighterCaption(GuestPtr<fight::FighterRecord> fighter, int32_t text, int32_t frames, int32_t spare,
                        int32_t height);  // 0x82121D38

// ---- game/effects/fighters/companion_effects.h --------------------------------------------------

// A sprite for the tracked node, with the chance the grid entry attribute
// gives; a child of the running task's parent. Also called SpawnGlowCompanion.
void SpawnTrackedObjectSprite(GuestPtr<framework::TaskNode> tracked);  // 0x82119050

// ---- game/effects/spawned/mesh_renderers.h ------------------------------------------------------

void SweepPoints(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> in, int32_t pointCount, int32_t axis,
                 int32_t steps, int32_t inclusive, float startAngle, float endAngle);

// ---- game/effects/fighters/character_effects.h --------------------------------------------------

// The same dust, stronger, and a camera shake when `shake` >= 1. Also called
// EmitGroundImpactEffect.
void EmitBodyDustAndShake(GuestPtr<fight::FighterRecord> fighter, int32_t kind, int32_t shake, float intensity,
                          int32_t spare);  // 0x82122A50

// Surface particles at the eight body bones, set on the ground; a negative
// kind takes the one under the fighter. Also called
// EmitGroundEffectAtBodyPoints.
void EmitDustAtBodyBones(GuestPtr<fight::FighterRecord> fighter, int32_t kind, float intensity,
                         int32_t spare);  // 0x82122930

// Surface particles at the fighter's point, coloured by the ground under the
// fighter. Also called EmitGroundEffectAtFighterPoint.
void EmitDustAtPoint(GuestPtr<fight::FighterRecord> fighter, int32_t point, int32_t spare);  // 0x82122E70

// The same, coloured by the ground under the point. Also called
// EmitGroundEffectUnderPoint.
void EmitDustAtPointGround(GuestPtr<fight::FighterRecord> fighter, int32_t point, int32_t spare);  // 0x82122ED0

// The ground tracking's dust at the fighter's point, lowered a little; a
// negative kind takes the one under the fighter. Also called
// EmitGroundEffectAtPoint.
void EmitTrackedPointDust(GuestPtr<fight::FighterRecord> fighter, int32_t point, int32_t kind);  // 0x82123AC8

// 1 unless the ground under the fighter's point is of surface kind 12 (also
// when no face lies under it). Also called TestPointGroundKind.
int32_t IsPointOffSurfaceKind12(GuestPtr<fight::FighterRecord> fighter, int32_t point);  // 0x82121C20

// (point - the plane's point) . the plane's normal (+48). Also called
// DistanceToFacePlane.
float PointPlaneDistance(GuestAddress plane, GuestPtr<framework::Float4> point);  // 0x82124038

// The effect command: bursts, surface particles, a force burst, a shake and
// a sound at a fighter point or point group. `pointWord` bit 12 keeps the
// fighter's own surface kind; `modeWord` holds the intensity percent (bits
// 0-11) and the mode (12-15).
void SpawnScriptEffect(GuestPtr<fight::FighterRecord> fighter, int32_t pointWord, int32_t modeWord,
                       int32_t spreadPercent, int32_t sound, int32_t shake, int32_t force);  // 0x82123B50

// `count` flutter particles of effect kind 4 at the point. Also called
// SpawnSurfaceEffectAt.
void EmitFreeSlotParticles(GuestPtr<framework::Float4> point, int32_t count);  // 0x82122c88

// Surface particles of effect kind 0 at the point. Also called
// EmitSurfaceEffect.
void EmitSurfaceParticles(GuestPtr<framework::Float4> point, int32_t kind, int32_t variant,
                          float intensity);  // 0x82122180

}  // namespace game::effects
