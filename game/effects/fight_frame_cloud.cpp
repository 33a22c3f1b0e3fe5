// The fight frame: a task that keeps, every frame, the fighters' midpoint, the
// camera's position and viewing axis and the box matrix stretched between the
// fighters, and that spawns the cloud of sprites wandering around them.
#include "game/camera/blend_set.h"
#include "game/effects/effect_image.h"
#include "game/effects/particle_effects.h"
#include "game/effects/particle_task_helpers.h"
#include "game/fight/records/fighter_records.h"
#include "game/framework/math_routines.h"
#include "game/render/view_records.h"

namespace game::effects {

using framework::Float4;
using framework::Matrix44;
using framework::TaskNode;
using image::K;

namespace {

using particle_tasks::As;

// Image values of the frame.
constexpr GuestAddress kHalf = 0x820007D0;             // 0.5
constexpr GuestAddress kOne = 0x820007C8;              // 1.0
constexpr GuestAddress kZero = 0x820007CC;             // 0.0
constexpr GuestAddress kBoxMargin = 0x82003F4C;
constexpr GuestAddress kBoxScaleY = 0x8200EDB4;
constexpr GuestAddress kBoxScaleZ = 0x82008830;
constexpr GuestAddress kDefaultCloudSize = 0x82004110;
constexpr GuestAddress kCloudSpeed = 0x82000938;
constexpr GuestAddress kCloudLifeScale = 0x82003F88;

GuestPtr<Float4> ReferencePoint(int32_t fighter) {
    return GuestPtr<Float4>(fight::GetFighterRecord(fighter).Address() + offsetof(fight::FighterRecord, bodyX));
}

void SetPoint(Float4& v, float x, float y, float z, float w) { v.x = x, v.y = y, v.z = z, v.w = w; }
void SetRow(be<float> (&row)[4], float x, float y, float z, float w) { row[0] = x, row[1] = y, row[2] = z, row[3] = w; }

}  // namespace

// ---- the fight frame: 0x8217e340 .. 0x8217e6b8, its start 0x8217efd0 ----

void InitFightFrameTask(GuestPtr<TaskNode> node, uint32_t owner) {
    GuestPtr<FightFrameTask> f = As<FightFrameTask>(node);
    node->descriptor = GuestPtr<framework::TaskDescriptor>(kFightFrameDescriptor);
    f->owner = owner;
    const float zero = K(kZero), one = K(kOne);
    SetPoint(f->midpoint, zero, zero, zero, one);
    SetPoint(f->camera, zero, zero, zero, one);
    SetPoint(f->viewAxis, zero, zero, zero, one);
    framework::Mat44Identity(GuestPtr<Matrix44>(node.Address() + offsetof(FightFrameTask, box)));
}
GUEST_ROUTINE_AT(0x8217e340, InitFightFrameTask);

void UpdateFightFrameTask(GuestPtr<TaskNode> node) {
    GuestPtr<FightFrameTask> f = As<FightFrameTask>(node);
    const GuestPtr<Float4> f0 = ReferencePoint(0), f1 = ReferencePoint(1);
    const GuestPtr<Float4> mid(node.Address() + offsetof(FightFrameTask, midpoint));
    framework::Vec3Add(mid, f1, f0);
    framework::Vec3Scale(mid, K(kHalf), mid);
    // The fighter line, with a height of 1 so that fighters on one spot still
    // give a length.
    GuestPtr<Float4> d = EffectScratchA();
    framework::Vec4Sub(d, f1, f0);
    d->y = K(kOne);
    const float length = framework::Vec3Length(d);
    const framework::GameAngle theta = framework::AngleAtan2Positive(d->z, d->x);
    guest::GuestStackFrame frame(3 * sizeof(Matrix44));
    GuestPtr<Matrix44> r = frame.Alloc<Matrix44>(), t = frame.Alloc<Matrix44>(), s = frame.Alloc<Matrix44>();
    framework::Mat44Identity(r);
    framework::Mat44RotationY(r, theta);
    // The negated midpoint as the translation.
    d->w = K(kOne);
    d->x = d->y = d->z = K(kZero);
    framework::Vec3Sub(d, d, mid);
    framework::Mat44Identity(t);
    SetRow(t->m[3], d->x, d->y, d->z, K(kOne));
    const float halfSpan = length * K(kHalf) + K(kBoxMargin);
    framework::Mat44Identity(s);
    framework::Mat44ScaleAxes(s, s, 1.0f / halfSpan, K(kBoxScaleY), K(kBoxScaleZ));
    const GuestPtr<Matrix44> box(node.Address() + offsetof(FightFrameTask, box));
    framework::Mat44Multiply(box, r, t);
    framework::Mat44Multiply(box, s, box);
    // The camera: the third column of the view's matrix (the word at +1644)
    // and the weighted position of its blend set.
    GuestPtr<render::ViewRecord> view = render::CurrentViewRecord();
    GuestPtr<Matrix44> camera = view->viewMatrix;
    SetPoint(f->viewAxis, camera->m[0][2], camera->m[1][2], camera->m[2][2], K(kOne));
    camera::BlendCameraChildPositions(camera::BlendSetPtr(view.Address() + offsetof(render::ViewRecord, camera)),
                                      GuestPtr<Float4>(node.Address() + offsetof(FightFrameTask, camera)));
}
GUEST_ROUTINE_AT(0x8217e3c8, UpdateFightFrameTask);

void SpawnSwarmHost(uint32_t owner, GuestPtr<TaskNode> parent) {
    if (GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0)) InitFightFrameTask(node, owner);
}
GUEST_ROUTINE_AT(0x8217e658, SpawnSwarmHost);

void StartFightFrameTask(GuestPtr<TaskNode> node) {
    GuestPtr<FightFrameTask> f = As<FightFrameTask>(node);
    // The sprite size: the set header's +4 when positive, else the default
    // (also without a set or a header).
    float size = K(kDefaultCloudSize);
    if (f->owner != 0u) {
        const GuestAddress header = Load32(f->owner);
        if (header != 0u) {
            const float headerSize = LoadFloat(header + 4);
            if (headerSize > 0.0f) size = headerSize;
        }
    }
    GuestPtr<TaskNode> cloud = framework::SpawnTask(node, 0x0183, 0, 0, 0, 0, 0);
    if (!cloud) return;
    InitCloudTask(cloud, GuestPtr<RenderSet>(f->owner), 0, size, K(kCloudSpeed), K(kCloudLifeScale), node);
}
GUEST_ROUTINE_AT(0x8217efd0, StartFightFrameTask);

GUEST_PENDING_AT(0x8217e778, InitCloudTask,
                 (GuestPtr<TaskNode> node, GuestPtr<RenderSet> set, int32_t entry, float size, float speed,
                  float lifeScale, GuestPtr<TaskNode> frame),
                 node, set, entry, size, speed, lifeScale, frame);

}  // namespace game::effects
