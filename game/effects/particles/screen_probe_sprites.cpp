// The screen-probe fader (the model-point effect) with its orbit sprite and
// screen sprites, the ground rings of a chain and the spin sprite's set-up.
// The fader turns how much of its point the screen probe sees into a smooth
// intensity; the sprites read it, and the fader's projected position,
// through pointers into the fader's node.
#include "game/effects/particles/screen_probe_sprites.h"

#include <cmath>
#include <cstring>

#include "game/effects/effect_image.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_task_helpers.h"
#include "game/effects/particles/screen_probe.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/effects/render_sets.h"
#include "game/render/draw/sprite_entries.h"
#include "game/framework/math/math_native.h"
#include "game/framework/random.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/render/draw/immediate_draw.h"

namespace game::effects {

using framework::Float4;
using framework::Matrix44;
using framework::TaskNode;
using framework::native::Vec4;
namespace native = framework::native;

namespace {

using particle_tasks::As;
using particle_tasks::FrameStep;
using particle_tasks::HeaderOf;

// The sprite list of one inline sprite drawn with the shared render block.
void WriteSpriteList(GuestPtr<TaskNode> node) {
    GuestPtr<EffectDrawRecord> d(node.Address() + kEffectDrawRecordOffset);
    d->word00 = 0;
    d->elementForm = 2;
    d->elementCount = 1;
    d->byte0A = 1;
    d->elements = node.Address() + 112;
    d->transform = kDripListTableAddress;
    d->pad_19[0] = d->pad_19[1] = d->pad_19[2] = 0;
    d->byte1D = 0;
}

// Sprite 0 of the node, hidden until its update shows it.
void PlaceHiddenSprite(GuestPtr<TaskNode> node, GuestAddress position, float width, float height) {
    render::SetSpriteEntry(GuestPtr<render::SpriteList>(node.Address()), 0, position, width, height,
                           kDefaultSpriteColourAddress, 0, 0, 1.0f, 1.0f, LoadFloat(image::kHiddenSpriteDepth), 0);
}

GuestPtr<ParticleRecord> Entries(GuestPtr<TaskNode> node) {
    return GuestPtr<ParticleRecord>(GuestPtr<EffectDrawRecord>(node.Address() + kEffectDrawRecordOffset)->elements);
}

}  // namespace

float GetCaptionWindowConstant() { return LoadFloat(image::kCaptionWindowConstant); }
GUEST_ROUTINE_AT(0x82174DC0, GetCaptionWindowConstant);

// ---- 0x8217a620 .. 0x8217afb8 ----

void InitScreenSpriteTask(GuestPtr<TaskNode> node, GuestPtr<RenderSet> set, int32_t texture, float size, float a,
                          float b, GuestPtr<Float4> position, uint32_t word) {
    GuestPtr<SingleSpriteNode> s = As<SingleSpriteNode>(node);
    s->fade = a;
    s->flareShrink = b;
    s->fadeLimit = static_cast<int32_t>(set.Address());
    s->flareIntensity = word;
    s->alphaSource = position.Address();
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kScreenSpriteDescriptor);
    render::AssignSetEntry(node.Address(), set.Address(), texture);
    WriteSpriteList(node);
    PlaceHiddenSprite(node, position.Address(), size, size);
    node->hookEnabled = 1;
    s->fadeCounter = 0;
}
GUEST_ROUTINE_AT(0x8217a620, InitScreenSpriteTask);

void InitOrbitSpriteTask(GuestPtr<TaskNode> node, GuestPtr<RenderSet> set, GuestPtr<Float4> position,
                         GuestPtr<be<float>> sizes, GuestAddress level) {
    GuestPtr<OrbitSpriteNode> o = As<OrbitSpriteNode>(node);
    o->set = set;
    o->level = level;
    o->position = position.Address();
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kOrbitSpriteDescriptor);
    render::AssignSetEntry(node.Address(), set.Address(), 0);
    WriteSpriteList(node);
    PlaceHiddenSprite(node, position.Address(), sizes[0], sizes[1]);
    node->hookEnabled = 1;
    o->state = 0;
}
GUEST_ROUTINE_AT(0x8217a8d8, InitOrbitSpriteTask);

void UpdateOrbitSpriteTask(GuestPtr<TaskNode> node) {
    GuestPtr<OrbitSpriteNode> o = As<OrbitSpriteNode>(node);
    GuestPtr<Float4> tracked(o->position);
    if (o->state == 0) {
        o->state = 1;
    } else if (o->state == 1) {
        GuestPtr<ParticleRecord> e = Entries(node);
        const float level = LoadFloat(o->level);
        if (level == 0.0f) {
            e->inUse = 0;
        } else {
            e->inUse = 1;
            e->base = *tracked;
            e->colour.w = level;
            const Vec4 centre{LoadFloat(image::kAt82003D10), LoadFloat(image::kAt82003D0C), 0.0f, 1.0f};
            Vec4 d1 = native::Load(o->previous), d2 = native::Load(*tracked);
            d1 = Vec4{d1.x - centre.x, d1.y - centre.y, 0.0f, d1.w - centre.w};
            d2 = Vec4{d2.x - centre.x, d2.y - centre.y, 0.0f, d2.w - centre.w};
            // No zero guard: a position on the centre gives NaN and no turn.
            d1 = native::Normalize3(d1), d2 = native::Normalize3(d2);
            const float q = native::Dot3(d1, d2);
            float turn = 0.0f;
            if (LoadFloat(image::kOrbitTurnDotLow) < q && q < LoadFloat(image::kOrbitTurnDotHigh)) {
                float angle = framework::AcosF(q) * LoadFloat(image::kRadiansToAngle);
                if (native::Cross3(d1, d2).z > 0.0f) angle = -angle;
                turn = angle * LoadFloat(kSparkAttractScaleAddress);
                const float step = FrameStep();
                const float most = step * LoadFloat(image::kAt820007DC),
                            least = step * LoadFloat(image::kSecondTurnOffset);
                if (turn > most) turn = most;
                if (turn < least) turn = least;
            }
            float t = e->turn - turn;
            if (t > 1.0f) t = t - 1.0f;
            if (t < 0.0f) t = t + 1.0f;
            e->turn = t;
        }
    }
    o->previous = *tracked;
}
GUEST_ROUTINE_AT(0x8217a9b0, UpdateOrbitSpriteTask);

void SetUpModelPointEffect(GuestPtr<TaskNode> node, GuestPtr<RenderSet> set) {
    const ParticleImageData& c = g_particleImageData;
    GuestPtr<ScreenProbeFaderNode> f = As<ScreenProbeFaderNode>(node);
    f->mpDataSet = set;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(c.modelPointDescriptor);
    GuestStackFrame frame(64);
    GuestPtr<Float4> point = frame.Alloc<Float4>(), second = frame.Alloc<Float4>();
    GuestPtr<be<float>> sizes = frame.Alloc<Float4>().Cast<be<float>>();
    // A set without a header counts as one without points and with a zero
    // transform and duration.
    GuestPtr<EffectSetHeader> h = HeaderOf(set);
    native::Store(*point, Vec4{0.0f, c.arcDefaultParam3, 0.0f, 1.0f});  // MpDefaultHeight
    native::Store(*second, Vec4{0.0f, 0.0f, 0.0f, 0.0f});
    if (h && h->pointCount > 0) PrepareRenderEntry(set, 0, point, second);
    GuestPtr<ScreenProbeRecord> probe = ScreenProbe();
    ResetScreenProbe(probe);
    probe->level = c.mpLightLevel;
    SetScreenProbePoint(probe, point);
    f->mpProgress = 0.0f;
    f->mpValue = 0.0f;
    float sx = particle_tasks::HeaderAxisScales(h).x;
    const float d = h ? static_cast<float>(h->streakLength) : 0.0f;
    if (sx == 0.0f) sx = c.mpDefaultScale;
    const float size = sx * c.mpSizeScale;
    float frames = static_cast<float>(input::PadTime()->framesPerSecond) * (d == 0.0f ? c.puffGapScale : d);
    if (frames < 1.0f) frames = 1.0f;
    f->mpProgressStep = 1.0f / frames;
    node->hookEnabled = 1;
    const GuestAddress anchor = node.Address() + offsetof(ScreenProbeFaderNode, mpAnchor);
    const GuestAddress progress = node.Address() + offsetof(ScreenProbeFaderNode, mpProgress);
    if (GuestPtr<TaskNode> sprite = framework::SpawnTask(node, 0x0306, 0, kOrbitSpriteName, 0, 0, 0)) {
        sizes[0] = size, sizes[1] = size;
        InitOrbitSpriteTask(sprite, set, GuestPtr<Float4>(anchor), sizes, progress);
    }
    for (uint32_t u = 1;; ++u) {
        GuestPtr<EffectSetHeader> hu = HeaderOf(set);
        if (!hu || u >= hu->pointCount) break;
        PrepareRenderEntry(set, static_cast<int32_t>(u), point, second);
        GuestPtr<TaskNode> child = framework::SpawnTask(node, 0x0302, 0, kScreenSpriteName, 0, 0, 0);
        if (!child) continue;
        const float scale = c.flareTargetY;  // MpChildScale
        InitScreenSpriteTask(child, set, TruncateToInt32(point->x), point->z * scale, point->y,
                             1.0f - second->x * scale, GuestPtr<Float4>(anchor), progress);
    }
}
GUEST_ROUTINE_AT(0x8217abe8, SetUpModelPointEffect);

void UpdateScreenProbeFader(GuestPtr<TaskNode> node) {
    GuestPtr<ScreenProbeFaderNode> f = As<ScreenProbeFaderNode>(node);
    GuestPtr<ScreenProbeRecord> probe = ScreenProbe();
    probe->request = 1;
    UpdateScreenProbe(probe);
    UpdateScreenProbeIntensity(probe);
    if (f->state == 0) {
        f->state = 1;
        return;
    }
    if (f->state != 1) return;
    const float target = probe->intensity;
    f->mpValue = target;
    const float p = f->mpProgress;
    if (target == 0.0f && p < LoadFloat(image::kAt820040CC)) f->mpProgress = 0.0f;
    else f->mpProgress = native::Fmadd(target - p, f->mpProgressStep, p);
    // The projected position copied bit for bit.
    const GuestAddress anchor = node.Address() + offsetof(ScreenProbeFaderNode, mpAnchor);
    Store32(anchor, Load32(probe.Address() + offsetof(ScreenProbeRecord, projectedX)));
    Store32(anchor + 4, Load32(probe.Address() + offsetof(ScreenProbeRecord, projectedY)));
    f->mpAnchor.z = CallRegistered<&GetCaptionWindowConstant>();
}
GUEST_ROUTINE_AT(0x8217ae88, UpdateScreenProbeFader);

GuestPtr<TaskNode> SpawnModelPointEffect(GuestPtr<RenderSet> set, GuestPtr<TaskNode> parent) {
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0x0300, 0, g_particleImageData.modelPointName, 0, 0, 0);
    if (node) SetUpModelPointEffect(node, set);
    return node;
}
GUEST_ROUTINE_AT(0x8217af58, SpawnModelPointEffect);

void Mat44FromTranslation(GuestPtr<Matrix44> out, GuestPtr<Float4> position) {
    framework::Mat44Identity(out);
    GuestPtr<be<uint32_t>> row(out.Address() + 48), from(position.Address());
    row[0] = from[0], row[1] = from[1], row[2] = from[2];  // bit for bit
    StoreFloat(out.Address() + 60, 1.0f);
}
GUEST_ROUTINE_AT(0x8217afb8, Mat44FromTranslation);

// ---- 0x8217b078 .. 0x8217b528 ----

void InitRingChainTask(GuestPtr<TaskNode> node, GuestPtr<Float4> centre, GuestPtr<RenderSet> set, int32_t count) {
    const ParticleImageData& c = g_particleImageData;
    GuestPtr<RingChainNode> r = As<RingChainNode>(node);
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kRingChainDescriptor);
    r->centre = *centre;
    r->set = set;
    r->remaining = count;
    r->frameCounter = 0;
    r->startScale = c.ringChainStartScale;
    r->endScale = c.ringChainEndScale;
    r->lifetime = c.ringChainLifeSeconds * static_cast<float>(particle_tasks::FramesPerSecond());
    // Four vertex elements drawn through the ring's own world matrix; the
    // node may come from the pool with another task's bytes.
    std::memset(HostPtr(node.Address() + kEffectDrawRecordOffset), 0, offsetof(RingChainNode, remaining) - 80);
    EffectDrawRecord& d = r->head.draw;
    d.elementForm = 2;
    d.elementCount = 4;
    d.byte0A = 1;
    d.elements = c.ringChainElements;
    d.transform = node.Address() + offsetof(RingChainNode, world);
}
GUEST_ROUTINE_AT(0x8217B078, InitRingChainTask);

void UpdateRingChainTask(GuestPtr<TaskNode> node) {
    GuestPtr<RingChainNode> r = As<RingChainNode>(node);
    const int32_t n = r->frameCounter + 1;
    r->frameCounter = n;
    const int32_t h = input::PadTime()->framesPerSecond >> 1;
    const float life = r->lifetime;
    if (static_cast<float>(n) > life) EndRunningTask();
    const float a = n < h ? static_cast<float>(n) / static_cast<float>(h)
                          : 1.0f - static_cast<float>(n - h) / (life - static_cast<float>(h));
    // Departure: a ring without its element table has nothing to fade (the console
    // wrote at guest address 44).
    if (const GuestAddress elements = r->head.draw.elements)
        for (uint32_t k = 0; k < 4; ++k) GuestPtr<EffectElement>(elements + 64 * k)->colour.w = a;
    const float start = r->startScale;
    const float s = native::Fmadd(r->endScale - start, static_cast<float>(n) / life, start);
    const GuestPtr<Matrix44> world(node.Address() + offsetof(RingChainNode, world));
    const GuestPtr<Float4> centre(node.Address() + offsetof(RingChainNode, centre));
    Mat44FromTranslation(world, centre);
    framework::Mat44ScaleAxes(world, world, s, 0.0f, s);
    if (r->remaining != 0 && s - start > LoadFloat(image::kAt82000934)) {
        if (GuestPtr<TaskNode> next = framework::SpawnTask(node->parent, 0x0309, 0, kRingChainName, 0, 0, 0))
            InitRingChainTask(next, centre, r->set, r->remaining - 1);
        r->remaining = 0;
    }
}
GUEST_ROUTINE_AT(0x8217b1d8, UpdateRingChainTask);

void InitSpinSpriteTask(GuestPtr<TaskNode> node, GuestPtr<Float4> position, GuestPtr<RenderSet> set) {
    GuestPtr<SpinSpriteNode> s = As<SpinSpriteNode>(node);
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kSpinSpriteDescriptor);
    render::AssignSetEntry(node.Address(), set.Address(), 3);
    // Departure: a set without a header gives size 1.0 (the console read the header
    // float at guest address 72).
    GuestPtr<EffectSetHeader> h = HeaderOf(set);
    float size = h ? LoadFloat(image::kTwo) * LoadFloat(h.Address() + kSetTranslationZ) : 0.0f;
    if (size == 0.0f) size = 1.0f;
    s->size = size;
    WriteSpriteList(node);
    const int32_t dir = (framework::RandomNextB() & 0x80) ? -1 : 1;
    s->direction = dir;
    render::SetSpriteEntry(GuestPtr<render::SpriteList>(node.Address()), 0, position.Address(), size, 0.5f * size,
                           kDefaultSpriteColourAddress, 1, 0, static_cast<float>(dir), 1.0f, 1.0f, 0);
    s->sprite.offset.y = s->sprite.sizes[1];
    s->frameCounter = 0;
    s->halfRate = input::PadTime()->framesPerSecond >> 1;
    node->hookEnabled = 1;
}
GUEST_ROUTINE_AT(0x8217b3b0, InitSpinSpriteTask);

}  // namespace game::effects
