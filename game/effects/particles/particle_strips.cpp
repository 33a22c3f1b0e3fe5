// Lightning strips: the strip manager and host singletons, the quad strips
// with their flashes, the billboard quads a flash bursts, and the bolts with
// their paths, ribbons and branches.
#include "game/effects/particles/particle_strips.h"

#include <algorithm>
#include <cmath>

#include "game/camera/blend_set.h"
#include "game/effects/effect_image.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_sprites.h"
#include "game/effects/particles/particle_tasks.h"
#include "game/effects/render_sets.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/framework/task_end.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/view_records.h"

namespace game::effects {

using framework::Float4;
using framework::Matrix44;
using framework::TaskNode;
using framework::native::Vec4;

namespace {

template <class T>
GuestPtr<T> As(GuestPtr<TaskNode> node) {
    return GuestPtr<T>(node.Address());
}
template <class T>
GuestPtr<T> AsAddress(GuestAddress a) {
    return GuestPtr<T>(a);
}

uint32_t FrameRate() { return input::PadTime()->framesPerSecond; }
float Half() { return LoadFloat(kAnimMinRateAddress); }

GuestPtr<EffectSetHeader> HeaderOf(GuestPtr<RenderSet> set) {
    return GuestPtr<EffectSetHeader>(set ? static_cast<GuestAddress>(set->header) : 0u);
}

GuestPtr<StripManagerTaskNode> Manager() { return GuestPtr<StripManagerTaskNode>(Load32(kStripManagerNodeAddress)); }

Vec4 Sub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
Vec4 Add(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Vec4 Scale(const Vec4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
float Length3(const Vec4& v) { return std::sqrt(framework::native::LengthSq3(v)); }

// The unit vector along `v`, or `none` when `v` has no length.
// Departure: the console normalised a zero vector, which gave directions and
// places that are not numbers.
Vec4 UnitOr(const Vec4& v, const Vec4& none) {
    return framework::native::LengthSq3(v) > 0.0f ? framework::native::Normalize3(v) : none;
}

// The eye of the view being recorded: the blended position of its camera's
// children.
Vec4 CurrentEye() {
    GuestStackFrame frame(16);
    GuestPtr<Float4> eye = frame.Alloc<Float4>();
    eye->x = 0.0f, eye->y = 0.0f, eye->z = 0.0f, eye->w = 1.0f;
    if (GuestPtr<render::ViewRecord> view = render::CurrentViewRecord())
        camera::BlendCameraChildPositions(camera::BlendSetPtr(view.Address() + render::kViewCameraBlendSetOffset), eye);
    return framework::native::Load(*eye);
}

// The sprite-list fields every strip quad and bolt writes at its start.
void WriteElementList(GuestPtr<TaskNode> node, uint16_t count, GuestAddress elements, GuestAddress transform) {
    GuestPtr<EffectDrawRecord> d(node.Address() + kEffectDrawRecordOffset);
    d->shown = 0;
    d->elementCount = count;
    d->word00 = 0;
    d->elementForm = 2;
    StoreFloat(node.Address() + 120, LoadFloat(image::kParticleDrawScale));
    d->byte0A = 1;
    d->meshFlag = 0;
    d->elements = elements;
    d->transform = transform;
    d->byte1D = 1;
    d->pad_19[0] = d->pad_19[1] = d->pad_19[2] = 0;
}

void SetQuadAlpha(GuestAddress quad, float alpha) {
    for (uint32_t i = 0; i < 4; ++i) StoreFloat(quad + 64 * i + 44, alpha);
}

// Takes one bolt step from the manager's budget for this frame; false when
// none is left (or there is no manager: the bolt waits).
bool TakeBoltStep() {
    GuestPtr<StripManagerTaskNode> m = Manager();
    if (!m || m->boltBudget == 0) return false;
    m->boltBudget = m->boltBudget - 1;
    return true;
}

// Words +108 and +112 of a bolt's parent (the strip, or the bolt a branch came from).
void AddToParentWord(GuestPtr<TaskNode> node, uint32_t offset) {
    if (GuestPtr<TaskNode> parent = node->parent)
        Store32(parent.Address() + offset, Load32(parent.Address() + offset) + 1);
}

// Fires a registered strip: its flash starts in its next update.
void FireStrip(GuestAddress strip) {
    if (strip != 0) AsAddress<QuadStripNode>(strip)->phase = 1;
}

}  // namespace

// ---- 0x82177f00 .. 0x82179388 ----

void SetRandomStripLife(GuestPtr<TaskNode> node) {
    const float r = framework::RandomFloatB();
    const float f = std::fma(r, LoadFloat(image::kAt82003F68), LoadFloat(image::kAt82003F90));
    As<QuadStripNode>(node)->life = TruncateToInt32(f * static_cast<float>(FrameRate() * 20u));
}
GUEST_ROUTINE_AT(0x82177F00, SetRandomStripLife);

void BuildLightningPath(GuestPtr<TaskNode> node) {
    using namespace framework::native;
    const ParticleImageData& c = g_particleImageData;
    GuestPtr<BoltNode> b = As<BoltNode>(node);
    const uint32_t n = b->capacity;
    GuestPtr<Float4> p(b->points);
    if (n < 2) {  // never started with fewer than three slots
        b->pointCount = 0;
        return;
    }
    p[0] = b->start;
    p[n - 1] = b->end;
    const Vec4 start = Load(b->start);
    const Vec4 v = Sub(Load(b->end), start);
    const Vec4 mid = Add(Scale(v, LoadFloat(kAnimMinRateAddress)), start);
    GuestStackFrame frame(64);
    GuestPtr<Float4> axis = frame.Alloc<Float4>(), dir = frame.Alloc<Float4>();
    GuestPtr<framework::Quaternion> q = frame.Alloc<framework::Quaternion>();
    Store(*axis, Cross3(Cross3(Sub(mid, CurrentEye()), v), v));
    const float step = b->spacing;
    const float gap = step * c.pulseScale;  // ArcGapFactor
    // One step from `from` towards `towards`; false when they are closer than the gap.
    const auto place = [&](uint32_t to, uint32_t from, uint32_t towards) {
        const Vec4 d = Sub(Load(p[towards]), Load(p[from]));
        if (Length3(d) < gap) return false;
        Store(*dir, Normalize3(d));
        const float angle = std::fma(framework::RandomFloatB(), c.arcAngleSpread, -c.arcAngleOffset);
        framework::QuatFromAxisAngle(q, angle, axis);
        framework::QuatRotateVector(dir, q, dir);
        Store(p[to], Add(Scale(Load(*dir), step), Load(p[from])));
        return true;
    };
    uint32_t count = 2, f = 1, back = n - 2;
    while (count < n) {
        if (!place(f, f - 1, back + 1)) break;
        ++count, ++f;
        if (count >= n) break;
        if (!place(back, back + 1, f - 1)) break;
        ++count, --back;
    }
    for (uint32_t j = back + 1, to = f; j < n; ++j, ++to) p[to] = p[j];
    b->pointCount = count;
}
GUEST_ROUTINE_AT(0x82177F78, BuildLightningPath);

int32_t BuildRibbonStrip(GuestPtr<TaskNode> node, GuestPtr<EffectElement> out, float width, GuestPtr<Float4> points,
                         int32_t count) {
    using namespace framework::native;
    if (count <= 0) return 0;
    const uint32_t shape = As<BoltNode>(node)->endShape;
    const Vec4 eye = CurrentEye();
    Vec4 prev{0.0f, 0.0f, 0.0f, 1.0f}, offset{0.0f, 0.0f, 0.0f, 0.0f};
    float d = 0.5f * width;
    const float floor = width * LoadFloat(image::kAt820007DC);
    const int32_t third = count / 3;
    const float a = 0.0f;
    float t = 0.0f;
    const auto pair = [&](int32_t i, const Vec4& first, const Vec4& second) {
        Store(out[2 * i].position, first);
        out[2 * i].u = a, out[2 * i].v = t;
        Store(out[2 * i + 1].position, second);
        out[2 * i + 1].u = 1.0f - a, out[2 * i + 1].v = t;
        t = t == 0.0f ? 1.0f : 0.0f;
    };
    for (int32_t i = 0; i + 1 < count; ++i) {
        if (shape == 2 && i > third) d = std::max(d * LoadFloat(image::kAt82003F68), floor);
        const Vec4 p = Load(points[i]), q = Load(points[i + 1]);
        const Vec4 side = UnitOr(Cross3(Sub(p, eye), Sub(q, p)), Vec4{0.0f, 0.0f, 0.0f, 0.0f});
        offset = Scale(Add(side, prev), 0.5f * d);
        prev = side;
        pair(i, Add(p, offset), Sub(p, offset));
    }
    // A square end keeps the last step's offset (none for a single point).
    const Vec4 last = Load(points[count - 1]);
    if (shape == 1) pair(count - 1, Add(last, offset), Sub(last, offset));
    else pair(count - 1, last, last);
    return 2 * count;
}
GUEST_ROUTINE_AT(0x82178258, BuildRibbonStrip);

void SetUpLightningArc(GuestPtr<TaskNode> node, uint32_t mode, GuestPtr<Float4> start, GuestPtr<Float4> end, float step,
                       float width, float budget, float param4, GuestAddress fadeSource, float fadeFactor,
                       GuestPtr<RenderSet> set) {
    GuestPtr<BoltNode> b = As<BoltNode>(node);
    node->wordC = 1;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kBoltDescriptor);
    node->hookEnabled = 1;
    b->start = *start;
    b->end = *end;
    b->endShape = mode;
    b->spacing = step == 0.0f ? LoadFloat(kAnimMinRateAddress) : step;  // ArcDefaultStep
    b->width = width == 0.0f ? 1.0f : width;
    b->budget = budget == 0.0f ? g_particleImageData.arcDefaultParam3 : budget;
    b->param4 = param4;
    b->intensitySource = fadeSource;
    b->brightness = fadeFactor;
    b->set = set;
}
GUEST_ROUTINE_AT(0x82178510, SetUpLightningArc);

void StartBoltTask(GuestPtr<TaskNode> node) {
    GuestPtr<BoltNode> b = As<BoltNode>(node);
    AddToParentWord(node, 108);
    const float d = framework::Vec3Distance(GuestPtr<Float4>(node.Address() + offsetof(BoltNode, start)),
                                            GuestPtr<Float4>(node.Address() + offsetof(BoltNode, end)));
    const uint32_t n = static_cast<uint32_t>(TruncateToInt64(LoadFloat(image::kTwo) * (d / b->spacing)));
    b->capacity = n;
    // The size in 64 bits: a tiny or negative spacing gives a count whose
    // size wraps in 32 bits; such a bolt gets no block.
    const uint64_t size = static_cast<uint64_t>(n) * kBoltBytesPerPoint;
    if (n < 3 || size > 0xFFFFFFFFull) {
        b->block = 0;
        return;
    }
    b->blockSize = static_cast<uint32_t>(size);
    fight::PoolAlloc(EffectBlockPool(), static_cast<uint32_t>(size),
                     GuestPtr<be<uint32_t>>(node.Address() + offsetof(BoltNode, block)));
    if (b->block == 0) return;
    const GuestAddress elements = b->block + kBoltPointBytes * n;
    b->points = b->block;
    b->elements = elements;
    render::AssignSetEntry(node.Address(), b->set.Address(), 0);
    WriteElementList(node, 0, elements, node.Address() + offsetof(BoltNode, transform));
    framework::Mat44Identity(GuestPtr<Matrix44>(node.Address() + offsetof(BoltNode, transform)));
}
GUEST_ROUTINE_AT(0x821785E0, StartBoltTask);

void EmptyTaskRoutineA(GuestPtr<TaskNode>) {}
GUEST_ROUTINE_AT(0x8217877C, EmptyTaskRoutineA);

void InitStripManagerTask(GuestPtr<TaskNode> node) {
    GuestPtr<StripManagerTaskNode> m = As<StripManagerTaskNode>(node);
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kStripManagerDescriptor);
    node->wordC = 1;
    m->state = 0;
    m->running = 0;
    m->firedCount = 0;
    m->frameCounter = 0;
    m->count = 0;
    m->generation = 0;
    for (uint8_t& mark : m->marks) mark = 0;
}
GUEST_ROUTINE_AT(0x82178780, InitStripManagerTask);

void EndStripManagerTask(GuestPtr<TaskNode>) { Store32(kStripManagerNodeAddress, 0); }
GUEST_ROUTINE_AT(0x821787D0, EndStripManagerTask);

void InitQuadStripTask(GuestPtr<TaskNode> node, GuestPtr<RenderSet> source) {
    GuestPtr<QuadStripNode> s = As<QuadStripNode>(node);
    s->set = source;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kQuadStripDescriptor);
    node->wordC = 1;
    GuestPtr<EffectSetHeader> h = HeaderOf(source);
    if (h && h->pointCount >= 2) {
        PrepareRenderEntry(source, 0, GuestPtr<Float4>(node.Address() + offsetof(QuadStripNode, start)),
                           EffectScratchA());
    } else {
        s->start.x = 0.0f, s->start.y = LoadFloat(image::kAt82004194), s->start.z = LoadFloat(image::kAt82005080);
        s->chosenPoint.x = 0.0f, s->chosenPoint.y = 0.0f, s->chosenPoint.z = LoadFloat(image::kAt82005080);
    }
    // A source without a header reads its header fields as 0.
    Store32(node.Address() + offsetof(QuadStripNode, boltSpacing), h ? Load32(h.Address() + 4) : 0u);
    Store32(node.Address() + offsetof(QuadStripNode, boltBudget), h ? Load32(h.Address() + 8) : 0u);
    GuestPtr<Float4> scratch = EffectScratchA();
    const GuestAddress sa = scratch.Address();
    if (h) {
        framework::Mat44GetAxisScales(GuestPtr<Matrix44>(h.Address() + offsetof(EffectSetHeader, transform)),
                                      framework::FloatPtr(sa), framework::FloatPtr(sa + 4),
                                      framework::FloatPtr(sa + 8));
    } else {
        scratch->x = 0.0f, scratch->y = 0.0f, scratch->z = 0.0f;
    }
    s->boltWidth = scratch->x;
    s->quadWidth = scratch->z == 0.0f ? LoadFloat(image::kAt8200B768) : static_cast<float>(scratch->z);
    s->quadHeight = scratch->y == 0.0f ? LoadFloat(image::kAt82003E60) : static_cast<float>(scratch->y);
    s->mode = TruncateToInt32(h ? LoadFloat(h.Address() + kSetTranslationX) : 0.0f);
    s->previousPoint = 0x0000FFFF;
    s->childrenStarted = 0;
    s->childrenReady = 0;
    s->phase = 0;
    s->intensity = LoadFloat(image::kTwo);
    s->boltParam4 = Half();
    SetRandomStripLife(node);
    s->frameCounter = TruncateToInt32(static_cast<float>(s->life) * framework::RandomFloatB());
}
GUEST_ROUTINE_AT(0x821787F0, InitQuadStripTask);

void StartQuadStripTask(GuestPtr<TaskNode> node) {
    GuestPtr<QuadStripNode> s = As<QuadStripNode>(node);
    GuestPtr<be<uint32_t>> handle(node.Address() + offsetof(QuadStripNode, buffer));
    fight::PoolAlloc(EffectBlockPool(), kStripBufferBytes, handle);
    if (s->buffer == 0) return;
    // A strip started while eight are registered (or with no manager) runs unregistered.
    if (GuestPtr<StripManagerTaskNode> m = Manager()) {
        const int32_t count = m->count;
        if (count >= 0 && count < 8) {
            m->registry[count] = node.Address();
            m->count = count + 1;
        }
    }
    for (uint32_t q = 0; q < kStripQuadCount; ++q)
        for (uint32_t w = 0; w < kStripQuadBytes; w += 4)
            Store32(s->buffer + q * kStripQuadBytes + w, Load32(kQuadElementTemplateAddress + w));
}
GUEST_ROUTINE_AT(0x821789A8, StartQuadStripTask);

GuestAddress StripQuadElements(GuestPtr<TaskNode> quad) {
    GuestPtr<TaskNode> strip = quad->parent;
    const GuestAddress buffer = strip ? static_cast<GuestAddress>(As<QuadStripNode>(strip)->buffer) : 0u;
    const int32_t index = As<BillboardQuadNode>(quad)->index;
    // One rule for the quad's place: quad `index` of the buffer, and only the
    // buffer's five quads (a burst makes up to six children).
    if (buffer == 0 || index < 0 || index >= static_cast<int32_t>(kStripQuadCount)) return 0;
    return buffer + kStripQuadBytes * static_cast<uint32_t>(index);
}
GUEST_ROUTINE(StripQuadElements);

void StartStripQuadTask(GuestPtr<TaskNode> node) {
    const GuestAddress q = StripQuadElements(node);
    if (q != 0) SetQuadAlpha(q, 1.0f);
    WriteElementList(node, 4, q, node.Address() + offsetof(BillboardQuadNode, world));
}
GUEST_ROUTINE_AT(0x82178C08, StartStripQuadTask);

void UpdateStripQuadWait(GuestPtr<TaskNode> node) {
    GuestPtr<BillboardQuadNode> b = As<BillboardQuadNode>(node);
    b->frameCounter = b->frameCounter + 1;
    if (b->ready != 0) return;
    GuestPtr<QuadStripNode> strip = AsAddress<QuadStripNode>(node->parent.Address());
    if (!strip || strip->childrenStarted != strip->childrenReady) return;
    b->head.draw.shown = 1;
    b->frameCounter = 0;
    b->ready = 1;
}
GUEST_ROUTINE_AT(0x82178C98, UpdateStripQuadWait);

void UpdateStripQuadAlpha(GuestPtr<TaskNode> node) {
    GuestPtr<BillboardQuadNode> b = As<BillboardQuadNode>(node);
    const GuestAddress q = StripQuadElements(node);
    b->head.draw.elements = q;
    if (q == 0) return;
    SetQuadAlpha(q, b->ownFactor * LoadFloat(b->intensitySource));
}
GUEST_ROUTINE_AT(0x82178CE0, UpdateStripQuadAlpha);

void EndStripHostTask(GuestPtr<TaskNode>) { Store32(kStripHostNodeAddress, 0); }
GUEST_ROUTINE_AT(0x82179378, EndStripHostTask);

void SpawnQuadStripEffect(GuestPtr<RenderSet> source, GuestPtr<TaskNode> parent) {
    if (Load32(kStripHostNodeAddress) == 0) {
        GuestPtr<TaskNode> host = framework::SpawnTask(parent, 0x0380, 0, kStripHostName, 0, 0, 0);
        if (host) {
            As<PulseTimerNode>(host)->pulseState = 0;
            As<PulseTimerNode>(host)->pulseRequest = 0;
            host->wordC = 1;
            host->descriptor = GuestPtr<framework::TaskDescriptor>(image::kStripHostDescriptor);
        }
        Store32(kStripHostNodeAddress, host.Address());
    }
    if (Load32(kStripManagerNodeAddress) == 0) {
        GuestPtr<TaskNode> manager = framework::SpawnTask(parent, 0x0380, 0, kStripManagerName, 0, 0, 0);
        if (manager) InitStripManagerTask(manager);
        Store32(kStripManagerNodeAddress, manager.Address());
        if (!manager) return;
    }
    GuestPtr<TaskNode> strip =
        framework::SpawnTask(GuestPtr<TaskNode>(Load32(kStripManagerNodeAddress)), 0x0300, 0, kQuadStripName, 0, 0, 0);
    if (strip) InitQuadStripTask(strip, source);
}
GUEST_ROUTINE_AT(0x82179388, SpawnQuadStripEffect);

// ---- 0x8217bb18 .. 0x8217bf28 ----

void EmitBoltBranches(GuestPtr<TaskNode> node) {
    using namespace framework::native;
    GuestPtr<BoltNode> b = As<BoltNode>(node);
    float m = b->budget;
    GuestPtr<Float4> p(b->points);
    // Departure: fewer than three points have no bend (a count of 0 would never end the walk).
    if (b->pointCount < 3) return;
    Vec4 d = UnitOr(Sub(Load(p[1]), CurrentEye()), Vec4{0.0f, 0.0f, 1.0f, 0.0f});
    GuestStackFrame frame(16);
    GuestPtr<Float4> tip = frame.Alloc<Float4>();
    for (uint32_t i = 1; i < b->pointCount - 1; ++i) {
        const Vec4 e = d;
        const Vec4 pi = Load(p[i]);
        d = UnitOr(Sub(Load(p[i + 1]), pi), e);
        const float dot = Dot3(e, d);
        const float a = framework::AcosF(dot) * LoadFloat(image::kRadiansToAngle);
        if (i < (2u * b->pointCount) / 3u && a > LoadFloat(image::kAt82009F00)) {
            const float q =
                dot * std::fma(framework::RandomFloatB(), LoadFloat(image::kAt82003F2C), LoadFloat(image::kAt82003FE0));
            if (q < m) {
                const Vec4 v = Sub(pi, Load(b->end));
                const float s = (framework::RandomFloatB() + 1.0f) * LoadFloat(image::kAt82000930);
                Store(*tip, Add(Scale(e, s * Length3(v)), pi));
                GuestPtr<TaskNode> child = framework::SpawnTask(node->parent, 0x0309, 0, kBoltName, 0, 0, 0);
                if (child)
                    SetUpLightningArc(child, 2, p + i, tip, b->spacing, b->width, m * a, b->param4, b->intensitySource,
                                      (b->brightness / b->budget) * m, b->set);
            }
        }
        m = m * (1.0f - a);
    }
}
GUEST_ROUTINE_AT(0x8217BB18, EmitBoltBranches);

void UpdateBoltTask(GuestPtr<TaskNode> node) {
    GuestPtr<BoltNode> b = As<BoltNode>(node);
    if (b->block == 0) {
        AddToParentWord(node, 112);
        EndRunningTask();
        return;
    }
    const GuestAddress elements = b->block + kBoltPointBytes * b->capacity;
    b->points = b->block;
    b->elements = elements;
    b->head.draw.elements = elements;
    switch (static_cast<uint32_t>(b->step)) {
        case 0:
            if (!TakeBoltStep()) return;
            BuildLightningPath(node);
            b->step = 1;
            break;
        case 1: {
            if (!TakeBoltStep()) return;
            const float brightness = LoadFloat(b->intensitySource) * b->brightness;
            for (uint32_t i = 0; i < 2 * b->capacity; ++i) {
                const GuestAddress e = elements + 64 * i;
                for (uint32_t w = 0; w < 16; ++w) Store32(e + 4 * w, 0);
                for (uint32_t w = 7; w <= 10; ++w) StoreFloat(e + 4 * w, 1.0f);
                StoreFloat(e + 44, brightness);
            }
            b->head.draw.elementCount = static_cast<uint16_t>(BuildRibbonStrip(node, GuestPtr<EffectElement>(elements),
                                                                               b->width, GuestPtr<Float4>(b->points),
                                                                               static_cast<int32_t>(b->pointCount)));
            b->step = 2;
            break;
        }
        case 2:
            if (!TakeBoltStep()) return;
            EmitBoltBranches(node);
            AddToParentWord(node, 112);
            b->step = 3;
            break;
        case 3:
            if (GuestPtr<TaskNode> parent = node->parent) {
                if (Load32(parent.Address() + 108) == Load32(parent.Address() + 112)) {
                    b->head.draw.shown = 1;
                    b->step = 4;
                }
            }
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x8217BD30, UpdateBoltTask);

void UpdateStripManagerTask(GuestPtr<TaskNode> node) {
    GuestPtr<StripManagerTaskNode> m = As<StripManagerTaskNode>(node);
    const int32_t r = static_cast<int32_t>(FrameRate());
    const int32_t n = std::min<int32_t>(std::max<int32_t>(m->count, 0), 8);
    m->boltBudget = 5;
    // The counter and targets wrap in 32 bits, as the console's words do.
    const auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    const auto plainWait = [&] {
        m->frameCounter = 0;
        m->state = 10;
        m->target = 3 * r;
    };
    switch (static_cast<int32_t>(m->state)) {
        case 0:
            m->frameCounter = wrap(int64_t{m->frameCounter} + 1);
            if (m->frameCounter > 6 * r) m->state = 1;
            break;
        case 1: {
            if (n == 0) {
                m->state = 2;
                break;
            }
            int32_t k = 0;
            for (int32_t i = 0; i < n; ++i) {
                const GuestAddress strip = m->registry[i];
                if (strip != 0 && AsAddress<QuadStripNode>(strip)->mode != 0) {
                    k = i;
                    break;
                }
            }
            FireStrip(m->registry[k]);
            m->running = m->running + 1;
            m->frameCounter = 0;
            m->state = 5;
            break;
        }
        case 2: {
            const uint32_t pick = framework::RandomNextB() % 140;
            if (pick < 80) m->state = n != 0 ? 3 : 8;
            else if (pick < 120) m->state = 6;
            else m->state = 8;
            break;
        }
        case 3: {
            // No registered strip: nothing to pick; a plain wait instead.
            if (n == 0) {
                plainWait();
                break;
            }
            for (int32_t k = 0; k < n; ++k) m->delays[k] = 65535;
            uint8_t g = static_cast<uint8_t>(m->generation + 1);
            m->generation = g;
            if (g == 255) {
                m->generation = 1;
                g = 1;
                for (uint8_t& mark : m->marks)
                    if (mark == 255) mark = 1;
            }
            const uint32_t first = framework::RandomNextB() % static_cast<uint32_t>(n);
            uint32_t i = first;
            while (m->marks[i] >= g) {
                i = (i + 1) % static_cast<uint32_t>(n);
                if (i == first) break;
            }
            m->marks[i] = static_cast<uint8_t>(g + 1);
            m->delays[i] = TruncateToInt32(static_cast<float>(4 * r) * framework::RandomFloatB());
            m->state = 4;
            m->firedCount = 0;
            m->frameCounter = 0;
            [[fallthrough]];
        }
        case 4:
            for (int32_t k = 0; k < n; ++k) {
                if (m->delays[k] > m->frameCounter) continue;
                FireStrip(m->registry[k]);
                m->running = m->running + 1;
                m->firedCount = m->firedCount + 1;
            }
            if (m->firedCount == 1) m->state = 5;
            break;
        case 5:
            if (m->running != 0) break;
            m->target = 4 * r;
            if (wrap(4 * r - int64_t{m->frameCounter}) < r) m->target = wrap(int64_t{m->frameCounter} + r);
            m->state = 10;
            break;
        case 6:
            m->frameCounter = 0;
            m->state = 7;
            m->target = TruncateToInt32(static_cast<float>(4 * r) * framework::RandomFloatB());
            break;
        case 7: {
            if (m->frameCounter < m->target) break;
            if (GuestPtr<PulseTimerNode> host{Load32(kStripHostNodeAddress)}; host && host->pulseState == 0)
                host->pulseRequest = host->pulseRequest | 4u;
            if (wrap(int64_t{m->target} - m->frameCounter) < r) m->target = wrap(int64_t{m->frameCounter} + r);
            m->state = 10;
            m->target =
                wrap(int64_t{m->target} - TruncateToInt32(LoadFloat(image::kOrthoDepthScale) * static_cast<float>(r)));
            break;
        }
        case 8:
        case 9:
            plainWait();
            break;
        case 10:
            if (m->frameCounter >= m->target) m->state = 2;
            break;
        default:
            break;
    }
    m->frameCounter = wrap(int64_t{m->frameCounter} + 1);
}
GUEST_ROUTINE_AT(0x8217BF28, UpdateStripManagerTask);

// ---- 0x8217c3d0 ----

void SpawnBillboardBurst(GuestPtr<TaskNode> emitter) {
    using namespace framework::native;
    const ParticleImageData& c = g_particleImageData;
    GuestPtr<QuadStripNode> e = As<QuadStripNode>(emitter);
    const float w = e->quadWidth, h = e->quadHeight;
    const Vec4 origin = Load(e->start);
    const Vec4 d = Sub(CurrentEye(), origin);
    // An eye on the start, or straight above or below it, faces the quads
    // along the world's axes.
    const Vec4 right = UnitOr(Cross3(d, Vec4{0.0f, 1.0f, 0.0f, 0.0f}), Vec4{1.0f, 0.0f, 0.0f, 0.0f});
    const Vec4 up = UnitOr(Cross3(right, d), Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    const Vec4 ed = UnitOr(d, Vec4{0.0f, 0.0f, 1.0f, 0.0f});
    const Vec4 g = UnitOr(Vec4{d.x, 0.0f, d.z, d.w}, Vec4{0.0f, 0.0f, 1.0f, 0.0f});
    float pitch = framework::AcosF(Dot3(ed, g)) * c.radiansToAngle;
    if (ed.y > 0.0f) pitch = -pitch;

    GuestStackFrame frame(96);
    GuestPtr<Matrix44> rotation = frame.Alloc<Matrix44>();
    GuestPtr<Float4> at = frame.Alloc<Float4>();
    framework::Mat44FromEulerXYZ(rotation, pitch, c.quadYawConstant, 0.0f);
    const GuestAddress intensity = emitter.Address() + offsetof(QuadStripNode, publishedIntensity);

    const float r1 = framework::RandomFloatB();
    float a = std::fma(r1, c.burstOffsetSpread, c.burstOffsetBase) * w;
    const float r2 = framework::RandomFloatB();
    const float b = std::fma(r2, c.burstOffsetSpread, c.burstOffsetBase) * h;
    if (framework::RandomNextB() & 1) a = -a;
    const Vec4 p0 = Add(Add(origin, Scale(right, a)), Scale(up, b));
    int32_t count = 0;
    if (GuestPtr<TaskNode> q = framework::SpawnTask(emitter, 0x0309, 0, 0, 0, 0, 0)) {
        Store(*at, p0);
        SetUpBillboardQuad(q, e->set, 0, at, rotation, intensity, w, h, 1.0f);
        count = 1;
    }

    const int32_t k = TruncateToInt32(e->boltBudget * c.burstCountScale);
    int32_t n = static_cast<int32_t>(2u - static_cast<uint32_t>(k));
    if (n > 5) n = 5;
    uint32_t mask = 0;
    for (int32_t i = 0; i < n; ++i) mask |= 1u << (framework::RandomNextB() & 7);
    const float one = 1.0f, flip = g_spawnedImageData.flipConstant;
    const float dirA = LoadFloat(kEmitSpreadConstantAddress), dirB = c.burstDirConstantB;
    const float table[8][2] = {{dirA, one},  {one, one},   {one, dirA},  {one, flip},
                               {dirB, flip}, {flip, flip}, {flip, dirB}, {flip, one}};
    for (uint32_t i = 0; i < 8; ++i) {
        if ((mask & (1u << i)) == 0) continue;
        const float q1 = framework::RandomFloatB(), q2 = framework::RandomFloatB(), q3 = framework::RandomFloatB();
        const float s = std::fma(q3, c.burstRingSpread, c.burstRingBase) * w;
        const float q4 = framework::RandomFloatB();
        const float t = std::fma(q4, c.burstRingSpread, c.burstRingBase) * h;
        const Vec4 p = Add(Add(p0, Scale(right, table[i][0] * s)), Scale(up, table[i][1] * t));
        GuestPtr<TaskNode> q = framework::SpawnTask(emitter, 0x0309, 0, 0, 0, 0, 0);
        if (!q) continue;
        const float f = std::fma(q2, c.burstSpreadConstant, c.burstAlphaBase);
        const float m = std::fma(q1, c.burstSpreadConstant, c.quadYawConstant);
        Store(*at, p);
        SetUpBillboardQuad(q, e->set, count, at, rotation, intensity, m * w, m * h, f);
        ++count;
    }
}
GUEST_ROUTINE_AT(0x8217C3D0, SpawnBillboardBurst);

void EmitFlashFans(GuestPtr<TaskNode> node) {
    using namespace framework::native;
    GuestPtr<QuadStripNode> s = As<QuadStripNode>(node);
    const GuestAddress chosen = node.Address() + offsetof(QuadStripNode, chosenPoint);
    const GuestAddress intensity = node.Address() + offsetof(QuadStripNode, intensity);
    GuestStackFrame frame(112);
    GuestPtr<Float4> at = frame.Alloc<Float4>(), dir = frame.Alloc<Float4>();
    GuestPtr<Matrix44> turn = frame.Alloc<Matrix44>();
    *at = s->chosenPoint;
    at->y = s->chosenPoint.y - LoadFloat(image::kFlashGlowDrop);
    if (GuestPtr<TaskNode> glow = framework::SpawnTask(node, 0x0303, 0, image::kFlashGlowDescriptor, 0, 0, 0))
        InitTimedSpriteTask(glow, s->set, at, LoadFloat(image::kAt8200091C), LoadFloat(image::kSpritePositionStep),
                            intensity);
    Vec4 level = Load(s->chosenPoint);
    level.y = 0.0f;
    // A point on the vertical through the centre fans out along x.
    const Vec4 d = UnitOr(level, Vec4{1.0f, 0.0f, 0.0f, level.w});
    for (int fan = 0; fan < 2; ++fan) {
        const uint32_t sparks = framework::RandomNextB() % 3 + 2;
        for (uint32_t i = 0; i < sparks; ++i) {
            const float a =
                std::fma(framework::RandomFloatB(), LoadFloat(image::kBoxScaleZ), LoadFloat(image::kAt820086B0));
            const float spread = a * LoadFloat(image::kAt820007DC);
            const float angle = fan == 0 ? Half() - spread : Half() + spread;
            framework::Mat44RotationY(turn, angle);
            Store(*dir, d);
            framework::TransformNormal(dir, turn, dir);
            if (GuestPtr<TaskNode> spark =
                    framework::SpawnTask(node->parent, 0x0305, 0, image::kFlashSparkDescriptor, 0, 0, 0))
                SetUpSpinningFlake(spark, s->set, GuestPtr<Float4>(chosen), dir);
        }
    }
}
GUEST_ROUTINE_AT(0x8217C7C8, EmitFlashFans);

void UpdateFlashEmitterTask(GuestPtr<TaskNode> node) {
    using namespace framework::native;
    GuestPtr<QuadStripNode> s = As<QuadStripNode>(node);
    s->frameCounter = s->frameCounter + 1;
    if (s->buffer == 0) {
        EndRunningTask();
        return;
    }
    const float base = LoadFloat(image::kTwo);
    const uint32_t fps = FrameRate();
    switch (static_cast<uint32_t>(s->phase)) {
        case 1: {
            GuestStackFrame frame(32);
            GuestPtr<Float4> second = frame.Alloc<Float4>(), from = frame.Alloc<Float4>();
            const int32_t index = PickRandomRenderEntry(node);
            PrepareRenderEntry(s->set, index, GuestPtr<Float4>(node.Address() + offsetof(QuadStripNode, chosenPoint)),
                               second);
            const Vec4 chosen = Load(s->chosenPoint);
            const float k =
                std::fma(framework::RandomFloatB(), LoadFloat(image::kBodyMargin), LoadFloat(image::kAt82003F90));
            Vec4 p = Add(Scale(Sub(Load(s->start), chosen), k), chosen);
            p.y = s->start.y;
            Store(*from, p);
            s->intensity = base;
            if (GuestPtr<TaskNode> bolt = framework::SpawnTask(node, 0x0309, 0, kBoltName, 0, 0, 0))
                SetUpLightningArc(bolt, 1, from,
                                  GuestPtr<Float4>(node.Address() + offsetof(QuadStripNode, chosenPoint)),
                                  s->boltSpacing, s->boltWidth, s->boltBudget, s->boltParam4,
                                  node.Address() + offsetof(QuadStripNode, intensity), 1.0f, s->set);
            if (s->buffer != 0) SpawnBillboardBurst(node);
            s->phase = 2;
            break;
        }
        case 2:
            if (s->childrenStarted != s->childrenReady) break;
            s->frameCounter = 0;
            s->phase = 3;
            if (s->mode == 1) EmitFlashFans(node);
            break;
        case 3:
            if (static_cast<uint32_t>(s->frameCounter) < (fps >> 3)) {
                const uint32_t r = framework::RandomNextB();
                s->intensity = base * static_cast<float>((r & 3) + 1) * LoadFloat(image::kAt820007DC);
            } else {
                s->phase = 4;
                s->frameCounter = 0;
                s->intensity = base;
            }
            s->publishedIntensity = s->intensity;
            break;
        case 4: {
            if (GuestPtr<PulseTimerNode> host{Load32(kStripHostNodeAddress)}; host && host->pulseState == 0)
                host->pulseRequest = host->pulseRequest | (s->mode == 0 ? 2u : 1u);
            if (s->intensity == 0.0f) {
                framework::EndCurrentTaskDescendants();
                s->frameCounter = 0;
                SetRandomStripLife(node);
                if (GuestPtr<StripManagerTaskNode> m = Manager()) m->running = m->running - 1;
                s->phase = 0;
            } else {
                const float v = s->intensity * LoadFloat(image::kAt82006F1C);
                s->intensity = v < LoadFloat(image::kAt82000958) ? 0.0f : v;
                const float f = 1.0f - static_cast<float>(s->frameCounter) / static_cast<float>(fps);
                if (framework::RandomFloatB() < f * LoadFloat(image::kAt82003F84)) s->intensity = s->intensity * base;
                if (base < s->intensity) s->intensity = base;
            }
            s->publishedIntensity = s->intensity;
            break;
        }
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x8217C9D8, UpdateFlashEmitterTask);

// ---- routines whose addresses are not known ----

void SetUpBillboardQuad(GuestPtr<TaskNode> node, GuestPtr<RenderSet> set, int32_t index, GuestPtr<Float4> position,
                        GuestPtr<Matrix44> rotation, GuestAddress intensitySource, float width, float height,
                        float ownFactor) {
    GuestPtr<BillboardQuadNode> q = As<BillboardQuadNode>(node);
    q->index = index;
    q->ownFactor = ownFactor;
    q->intensitySource = intensitySource;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(g_particleImageData.billboardQuadDescriptor);
    render::AssignSetEntry(node.Address(), set.Address(), 1);
    const float flip = g_spawnedImageData.flipConstant;
    const float sx = (framework::RandomNextB() & 1) ? 1.0f : flip;
    const float sy = (framework::RandomNextB() & 1) ? 1.0f : flip;
    GuestPtr<Matrix44> m(node.Address() + offsetof(BillboardQuadNode, world));
    framework::Mat44Identity(m);
    framework::Mat44ScaleAxes(m, m, width * sx, height * sy, 1.0f);
    framework::Mat44MultiplyRotation(m, m, rotation);
    Store32(m.Address() + 48, Load32(position.Address()));
    Store32(m.Address() + 52, Load32(position.Address() + 4));
    Store32(m.Address() + 56, Load32(position.Address() + 8));
    StoreFloat(m.Address() + 60, 1.0f);
    node->hookEnabled = 1;
}
GUEST_ROUTINE(SetUpBillboardQuad);

void UpdateArcFade(GuestPtr<TaskNode> node) {
    GuestPtr<BoltNode> b = As<BoltNode>(node);
    if (b->block == 0 || b->head.draw.shown != 1) return;
    for (uint32_t i = 0; i < b->head.draw.elementCount; ++i)
        StoreFloat(b->elements + 64 * i + 44, LoadFloat(b->intensitySource) * b->brightness);
}
GUEST_ROUTINE(UpdateArcFade);

}  // namespace game::effects
