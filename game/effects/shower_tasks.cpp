// The shower host (the sprite trio): it keeps what its showers read every
// frame (the camera and its axes, the fighters' low points and the box
// between the fighters) and starts one shower per texture entry of its set,
// at most three.
#include <cmath>

#include "game/camera/blend_set.h"
#include "game/effects/effect_image.h"
#include "game/effects/fighter_points.h"
#include "game/effects/particle_effects.h"
#include "game/effects/particle_task_helpers.h"
#include "game/fight/objects/sprite_entries.h"
#include "game/fight/records/fighter_records.h"
#include "game/framework/math_routines.h"
#include "game/render/immediate_draw.h"
#include "game/render/view_records.h"

namespace game::effects {

using framework::Float4;
using framework::Matrix44;
using framework::TaskNode;
using image::K;

namespace {

using particle_tasks::As;

constexpr GuestAddress kLowHeight = 0x820007DC;
constexpr GuestAddress kMidpointScale = 0x82003E48;
constexpr GuestAddress kHostBoxMargin = 0x820041BC;
constexpr GuestAddress kHostBoxScaleZ = 0x8200EE38;
// The showers' own words.
constexpr GuestAddress kTrioConstantA = 0x82008664, kTrioConstantB = 0x82006F1C, kTrioConstantC = 0x8200EE60;

// Fighter bytes: a fighter qualifies while one of the first two is set and
// none of the other four.
constexpr uint32_t kQualifyOffsets[2] = {163, 179};
constexpr uint32_t kBarOffsets[4] = {192, 209, 211, 230};

bool Qualifies(GuestPtr<fight::FighterRecord> r) {
    const GuestAddress a = r.Address();
    if (Load8(a + kQualifyOffsets[0]) == 0 && Load8(a + kQualifyOffsets[1]) == 0) return false;
    for (uint32_t offset : kBarOffsets)
        if (Load8(a + offset) != 0) return false;
    return true;
}

using particle_tasks::FighterReferencePoint;
using particle_tasks::Set4;

}  // namespace

// ---- the host's update: 0x8217f7c8 ----

void UpdateShowerHostTask(GuestPtr<TaskNode> node) {
    GuestPtr<ShowerHostTask> h = As<ShowerHostTask>(node);
    GuestPtr<render::ViewRecord> view = render::CurrentViewRecord();
    GuestPtr<Matrix44> m = view->viewMatrix;  // the word at +1644
    Set4(h->axisXNegated, -m->m[0][0], -m->m[1][0], -m->m[2][0], 1.0f);
    Set4(h->axisY, m->m[0][1], m->m[1][1], m->m[2][1], 1.0f);
    Set4(h->viewAxis, m->m[0][2], m->m[1][2], m->m[2][2], 1.0f);
    camera::BlendCameraChildPositions(camera::BlendSetPtr(view.Address() + offsetof(render::ViewRecord, camera)),
                                      GuestPtr<Float4>(node.Address() + offsetof(ShowerHostTask, camera)));
    for (int32_t f = 0; f < 2; ++f) {
        h->wasLow[f] = h->low[f];
        GuestPtr<fight::FighterRecord> r = fight::GetFighterRecord(f);
        uint8_t low = 0;
        if (Qualifies(r)) {
            const GuestPtr<Float4> point(node.Address() + offsetof(ShowerHostTask, lowPoint) + 16u * f);
            GetFighterPointPosition(r, 0, point);
            low = point->y < K(kLowHeight) ? 1 : 0;
        }
        h->low[f] = low;
        h->wentLow[f] = low & static_cast<uint8_t>(h->wasLow[f] ^ 1u);
    }
    const GuestPtr<Float4> f0 = FighterReferencePoint(0), f1 = FighterReferencePoint(1);
    GuestPtr<Float4> d = EffectScratchA();
    framework::Vec4Sub(d, f1, f0);
    d->y = 1.0f;
    const float length = framework::Vec3Length(d);
    const framework::GameAngle theta = framework::AngleAtan2(d->z, d->x);
    framework::Vec4Add(d, f1, f0);
    framework::Vec4Scale(d, K(kMidpointScale), d);
    particle_tasks::BuildFighterBox(GuestPtr<Matrix44>(node.Address() + offsetof(ShowerHostTask, box)), theta, d->x,
                                    d->y, d->z, length * 0.5f + K(kHostBoxMargin), 0.5f, K(kHostBoxScaleZ));
}
GUEST_ROUTINE_AT(0x8217f7c8, UpdateShowerHostTask);

// ---- the trio sprite (a shower's set-up): 0x82180620 ----

void SetUpTrioSprite(GuestPtr<TaskNode> node, GuestPtr<RenderSet> set, int32_t index, float size, float parameter,
                     float rateA, float rateB, float fifth, GuestAddress listTable, GuestPtr<TaskNode> parent) {
    GuestPtr<ShowerTask> s = As<ShowerTask>(node);
    s->speedScale = parameter;
    s->lifeScale = fifth;
    s->lift = K(kTrioConstantA);
    s->forceDamping = K(kTrioConstantB);
    s->forceScale = K(kTrioConstantC);
    s->count = 0;
    s->states = 0;
    s->records = 0;
    s->anchors = 0;
    s->drawWord = listTable;
    s->viewpoint = parent;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(kShowerDescriptor);
    node->wordC = 1;
    node->hookEnabled = 1;
    EffectDrawRecord& d = s->head.draw;
    d.word00 = 0;
    d.elementForm = 2;
    d.elementCount = 1;
    d.byte0A = 1;
    d.elements = node.Address() + offsetof(ShowerTask, sprite);
    d.transform = listTable;
    d.pad_19[0] = d.pad_19[1] = d.pad_19[2] = 0;
    d.byte1D = 0;
    GuestPtr<Float4> position = EffectScratchA();
    Set4(*position, static_cast<float>(index), 1.0f, 0.0f, 1.0f);
    fight::SetSpriteEntry(GuestPtr<render::SpriteList>(node.Address()), 0, position.Address(), size, size,
                          kDefaultSpriteColourAddress, 0, 0, 1.0f, 1.0f, 1.0f, 0);
    render::AssignSetEntry(node.Address(), set.Address(), index);
    s->spinScale = rateA;
    s->animRate = rateB;
}
GUEST_ROUTINE_AT(0x82180620, SetUpTrioSprite);

// ---- spawning and the host's start: 0x82180f08 ----

GuestPtr<TaskNode> SpawnSpriteTrio(GuestPtr<RenderSet> set, GuestPtr<TaskNode> parent) {
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
    if (!node) return node;
    As<ShowerHostTask>(node)->set = set;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(g_particleImageData.spriteTrioDescriptor);
    return node;
}
GUEST_ROUTINE(SpawnSpriteTrio);

void StartSpriteTrio(GuestPtr<TaskNode> node) {
    GuestPtr<ShowerHostTask> h = As<ShowerHostTask>(node);
    GuestPtr<RenderSet> set = h->set;
    if (!set) return;
    GuestPtr<EffectSetHeader> header = particle_tasks::HeaderOf(set);
    float parameters[3] = {0.0f, 0.0f, 0.0f};
    if (header) {
        parameters[0] = LoadFloat(header.Address() + kSetTranslationX);
        parameters[1] = LoadFloat(header.Address() + kSetTranslationY);
        parameters[2] = LoadFloat(header.Address() + kSetTranslationZ);
    }
    const ParticleImageData& c = g_particleImageData;
    const float step = particle_tasks::FrameStep();
    for (uint32_t i = 0; header && i < Load8(header.Address() + 1); ++i) {
        if (i >= 3) continue;
        float size = LoadFloat(header.Address() + 4 + 4 * i);
        if (!(size > 0.0f)) size = c.trioSizeDefault;
        float parameter = parameters[i];
        if (!(parameter > 0.0f)) parameter = c.trioParamDefault;
        if (GuestPtr<TaskNode> child = framework::SpawnTask(node, 0x0185, 0, 0, 0, 0, 0))
            SetUpTrioSprite(child, set, static_cast<int32_t>(i), size, parameter, step * c.trioRateA,
                            step * c.trioRateB, c.trioParam5, c.trioListTable, node);
    }
    h->wasLow[0] = h->wasLow[1] = 0;
    h->low[0] = h->low[1] = 0;
    h->wentLow[0] = h->wentLow[1] = 0;
}
GUEST_ROUTINE_AT(0x82180f08, StartSpriteTrio);

}  // namespace game::effects
