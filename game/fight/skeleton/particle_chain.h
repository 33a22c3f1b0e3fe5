// Particle chains: the particles' own routines before and after the chain
// step, the collider frames and segment test, the chain step itself, the
// chain roots, and the pose steps that run a model's controller lists.
#pragma once

#include <cstdint>

#include "game/fight/skeleton/node_controllers.h"
#include "game/framework/math/math_native.h"
#include "guest/kit.h"

namespace game::fight {

// ---- particle class routines (record, address of matrix 2) ----------------------------------

GuestAddress DestroyParticle(GuestAddress record, uint32_t flags);
void LinkParticle(GuestPtr<ChainParticle> particle, GuestPtr<BoneControllerEntry> map, int32_t group);
void PrepareParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones);
void StartParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones);
void IntegrateParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones);
void PlaceFollowerParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones);
void IntegrateAttachmentParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones);
void FinishParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones);
void ReadyParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones);
void OrientParticleBone(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones);
void FinishFollowerParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones);
void FinishAttachmentParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones);
void UpdateColliderFrame(GuestPtr<ChainCollider> collider, GuestPtr<Matrix44> bones);

// Restarts a chain: the root's matrix becomes the identity and its particles
// start again on their next step. Also called ResetAttachedObject.
void ResetChainRoot(GuestPtr<ChainRootNode> root);  // 0x82169b60

// ---- the segment test ----------------------------------------------------------------------

// Tests the world segment a..b against a collider; to-world and to-collider
// of 0 take the collider's own matrices. `push` (or 0) holds a reference
// point on entry and the displacement of b on a contact. Answers 0 for no
// contact, else flag bits (1 a inside, 2 b inside, 4 the line crosses).
uint32_t TestColliderSegment(GuestPtr<ChainCollider> collider, GuestPtr<Float4> a, GuestPtr<Float4> b,
                             GuestPtr<be<float>> t1, GuestPtr<be<float>> t2, GuestPtr<Float4> push,
                             GuestPtr<Matrix44> toWorld, GuestPtr<Matrix44> toCollider);
uint32_t IntersectSegmentEllipsoid(GuestPtr<Float4> a, GuestPtr<Float4> b, GuestPtr<Float4> scale,
                                   GuestPtr<be<float>> t1, GuestPtr<be<float>> t2, GuestPtr<Float4> push);

// ---- host-side: the ellipsoid test on host values ------------------------------------
// Host values, not guest records: the arithmetic of IntersectSegmentEllipsoid,
// shared by the chain step. `push` may be null.
uint32_t IntersectSegmentEllipsoidNative(const framework::native::Vec4& a, const framework::native::Vec4& b,
                                         const framework::native::Vec4& scale, float& t1, float& t2,
                                         framework::native::Vec4* push);

// ---- the chain step --------------------------------------------------------------------------

int32_t GetParticleAnchor(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones, GuestPtr<Float4> out);
void LoadChainParticle(GuestPtr<ParticleWorkRecord> record, GuestPtr<ChainParticle> particle);
void ConstrainToAnchor(GuestPtr<ParticleWorkRecord> record, GuestPtr<ParticleWorkRecord> work,
                       GuestPtr<Matrix44> bones);
void SimulateParticleChain(GuestPtr<ChainRootNode> root, GuestPtr<Matrix44> bones);

// ---- chain roots and the list walks ------------------------------------------------------------

void SetRootRotation(GuestPtr<Float4> pivot, GuestPtr<Float4> axis, float angle);
void TrackChainRootRotation(GuestPtr<ChainRootNode> root, GuestPtr<Matrix44> bones, uint8_t measure);
// Runs a slot list (lists +0) and a chain list (lists +4) without measuring.
void RunNodeControllerLists(GuestAddress lists, GuestPtr<Matrix44> bones);  // 0x8216be10
// The controller step of a model that is not a fighter. Also called
// ApplyChainMatrices.
void RunModelNodeControllers(GuestPtr<ModelControllerBlock> block, GuestPtr<Matrix44> bones,
                             int32_t hold);  // 0x8214b060

// ---- the secondary pose step -------------------------------------------------------------------

// Runs a fighter's controller lists and chains on its bone set (address of
// matrix 0) and, in mode 0, blends the 26 secondary bones.
void BlendNodePoses(GuestPtr<FighterPoseBlock> block, GuestPtr<Matrix44> bones, int32_t hold,
                    int32_t mode);  // 0x8214c448
void BlendTransform(GuestPtr<SecondaryBlendSet> set, GuestPtr<Matrix44> bones);

}  // namespace game::fight
