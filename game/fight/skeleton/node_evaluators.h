// Node-controller evaluators: each writes its own bone's matrix into the bone
// array (from matrix 2 on) once per pose step, in list order.
#pragma once

#include "game/fight/skeleton/node_controllers.h"
#include "guest/kit.h"

namespace game::fight {

GuestAddress DestroyNodeController(GuestAddress record, uint32_t flags);
GuestPtr<Float4> GetAttachmentScaleVector(int32_t parentBone);
void EvaluateLocalTransform(GuestAddress record, GuestPtr<Matrix44> bones);
void EvaluateFixedTransform(GuestAddress record, GuestPtr<Matrix44> bones);
void EvaluateAttachmentScaledTransform(GuestAddress record, GuestPtr<Matrix44> bones);
void EvaluatePeriodicSwing(GuestAddress record, GuestPtr<Matrix44> bones);
void EvaluateEulerFollow(GuestAddress record, GuestPtr<Matrix44> bones);
void EvaluateTwistFollow(GuestAddress record, GuestPtr<Matrix44> bones);
void EvaluateSlerpFollow(GuestAddress record, GuestPtr<Matrix44> bones);
void EvaluateSwingTwistFollow(GuestAddress record, GuestPtr<Matrix44> bones);
float RelativeAngleX(GuestPtr<Matrix44> a, GuestPtr<Matrix44> b);
void EvaluateAimBetweenPoints(GuestAddress record, GuestPtr<Matrix44> bones);
void EvaluateAimWithTwist(GuestAddress record, GuestPtr<Matrix44> bones);
void EvaluateLookAtTarget(GuestAddress record, GuestPtr<Matrix44> bones);
void EvaluateConeLookAt(GuestAddress record, GuestPtr<Matrix44> bones);
float WrapToHalfUnit(float x);

}  // namespace game::fight
