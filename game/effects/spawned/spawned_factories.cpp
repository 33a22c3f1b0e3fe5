// The two object factories: a type id becomes an emitter, a particle system
// and a renderer, three tasks under one pool root; the set-ups that spawn
// them, the point and value sources the emitter reads, and the colour codes.
#include "game/effects/spawned/spawned_factories.h"

#include <cmath>
#include <cstring>

#include "game/effects/spawned/driven_particles.h"
#include "game/effects/spawned/emitter.h"
#include "game/effects/spawned/mesh_renderers.h"
#include "game/effects/spawned/particle_system.h"
#include "game/effects/spawned/renderers.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_anchors.h"
#include "game/effects/spawned/sprite_renderer.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/platform/chain_pool.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/effects/point_sources.h"
#include "game/platform/mersenne_twister.h"
#include "game/records/fighter_record.h"
#include "zuk/log.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

namespace {

constexpr uint32_t kObjectTaskFlags = 0x0380;
constexpr uint32_t kSecondFamily = 0x00100000;
constexpr uint32_t kDrivenMode = 0x00200000;
constexpr uint32_t kParticleBytes = sizeof(Particle);

enum class Layout { Generic, Plain, Matrix };

struct RendererKind {
    uint32_t recordSize;
    Layout layout;
    uint32_t taskFlags;
    GuestAddress (*start)();
    GuestAddress (*run)();
    GuestAddress (*end)();
};

// Where a layout keeps the words the factories fill.
struct LayoutPlaces {
    uint32_t count, style, colour, ownColour, particleSystem, ownNode;
};
constexpr LayoutPlaces kGenericPlaces{32, 36, 40, 44, 60, 64};
constexpr LayoutPlaces kPlainPlaces{48, 52, 56, 0, 60, 64};
constexpr LayoutPlaces kMatrixPlaces{48, 52, 56, 60, 76, 80};

const LayoutPlaces& PlacesOf(Layout layout) {
    return layout == Layout::Generic ? kGenericPlaces : layout == Layout::Plain ? kPlainPlaces : kMatrixPlaces;
}

// One warning per kind of refused request, so a bad table does not flood the log.
void WarnOnce(bool& warned, const char* what, int32_t value) {
    if (warned) return;
    warned = true;
    ZUK_LOG_WARN("game", "spawned object not created: {} {} is outside its table", what, value);
}

GuestPtr<SpawnedObjectType> TypeRecord(int32_t typeId) {
    static bool warned = false;
    const SpawnedImageData& d = g_spawnedImageData;
    if (typeId < 0 || static_cast<uint32_t>(typeId) >= d.typeCount || d.typeTable == 0) {
        WarnOnce(warned, "type id", typeId);
        return GuestPtr<SpawnedObjectType>();
    }
    return GuestPtr<SpawnedObjectType>(d.typeTable + sizeof(SpawnedObjectType) * static_cast<uint32_t>(typeId));
}

// The style record of `styleIndex` (the type's default for a negative one);
// 0 with `ok` false for an index past the style table.
GuestAddress StyleOf(GuestPtr<SpawnedObjectType> type, int32_t styleIndex, bool& ok) {
    static bool warned = false;
    const SpawnedImageData& d = g_spawnedImageData;
    // A type without a default style leaves its renderer nothing to read: nothing is made.
    if (styleIndex < 0) {
        if (type->defaultStyle == 0) ok = false;
        return type->defaultStyle;
    }
    if (static_cast<uint32_t>(styleIndex) >= d.styleCount) {
        WarnOnce(warned, "style", styleIndex);
        ok = false;
        return 0;
    }
    return d.styleTable + 16u * static_cast<uint32_t>(styleIndex);
}

bool ColourIndexFits(int32_t index) {
    static bool warned = false;
    if (static_cast<uint32_t>(index) < g_spawnedImageData.colourCount) return true;
    WarnOnce(warned, "colour", index);
    return false;
}

GuestAddress ColourEntry(int32_t index) { return g_spawnedImageData.colourTable + 16u * static_cast<uint32_t>(index); }

// The hue of colour code 0..255: a code below 192 names its hue in steps of
// HueStep, 255 the owner's character hue; the others keep `hue`.
float CodeHue(int32_t code, GuestAddress owner, float hue) {
    const SpawnedImageData& d = g_spawnedImageData;
    if (code < 192) return static_cast<float>(code) * d.hueStep;
    if (code == 255 && owner != 0) {
        const int32_t character = GuestPtr<fight::FighterRecord>(owner)->characterId;
        // Departure: a character id past the hue table keeps the hue (the console read past it).
        if (static_cast<uint32_t>(character) < d.characterHueCount && d.characterHueTable != 0)
            return LoadFloat(d.characterHueTable + 4u * static_cast<uint32_t>(character));
    }
    return hue;
}

// The pool root of an object: shared or the owner's, in the family its flags name.
GuestPtr<TaskNode> ChoosePoolRoot(uint32_t flags, GuestAddress owner) {
    static bool warned = false;
    const int32_t fighterIndex = owner == 0 ? -1 : static_cast<int8_t>(Load8(owner));
    // Departure: an owner whose fighter index is neither 0 nor 1 names no pool (the
    // console read past the pool table).
    if (owner != 0 && fighterIndex != 0 && fighterIndex != 1) {
        WarnOnce(warned, "owner's fighter index", fighterIndex);
        return GuestPtr<TaskNode>();
    }
    int32_t pool = owner == 0 ? 1 : fighterIndex + 2;
    if (flags & kSecondFamily) pool += 5;
    return fight::PoolRoot(pool);
}

template <typename R>
GuestPtr<TaskNode> SpawnObjectTask(GuestPtr<TaskNode> root, uint32_t flags, int32_t priority,
                                   R (*start)(GuestPtr<TaskNode>), R (*update)(GuestPtr<TaskNode>),
                                   R (*end)(GuestPtr<TaskNode>)) {
    GuestPtr<TaskNode> node = framework::SpawnTask(root, flags, priority, 0, guest::AddressOf(start),
                                                   guest::AddressOf(update), guest::AddressOf(end));
    if (node) node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    return node;
}

GuestAddress WorkOf(GuestPtr<TaskNode> node) { return node.Address() + framework::kTaskWorkOffset; }

// The common steps of every renderer set-up.
GuestAddress SetUpRenderer(GuestPtr<TaskNode> root, int32_t count, uint32_t recordSize, Layout layout,
                           uint32_t taskFlags, void (*start)(GuestPtr<TaskNode>), void (*run)(GuestPtr<TaskNode>),
                           void (*end)(GuestPtr<TaskNode>)) {
    GuestPtr<TaskNode> node = SpawnObjectTask(root, taskFlags, 5, start, run, end);
    if (!node) return 0;
    const GuestAddress work = WorkOf(node);
    const uint32_t bytes = recordSize * static_cast<uint32_t>(count > 0 ? count : 0);
    if (fight::PoolAlloc(EffectBlockPool(), bytes, GuestPtr<be<uint32_t>>(work + 12)) == 0) {
        fight::MarkObjectDead(node);
        return 0;
    }
    const LayoutPlaces& at = PlacesOf(layout);
    Store32(work + at.ownNode, node.Address());
    Store32(work + at.count, static_cast<uint32_t>(count));
    Store32(work + at.particleSystem, 0);
    if (layout != Layout::Plain) Store32(work + at.colour, work + at.ownColour);
    if (layout == Layout::Matrix)
        framework::Mat44Identity(GuestPtr<framework::Matrix44>(work + offsetof(MatrixRenderer, transform)));
    return work;
}

// The renderer set-up of a type id, and its layout.
using SetUp = GuestAddress (*)(GuestPtr<TaskNode>, int32_t);

SetUp SetUpOfA(int32_t typeId, Layout& layout) {
    layout = Layout::Matrix;
    switch (typeId) {
        case 4:
            return &SetUpRendererType4;
        case 10:
            layout = Layout::Plain;
            return &SetUpRendererType10;
        case 12:
        case 13:
            return &SetUpRendererType12;
        case 17:
            return &SetUpRendererType17;
        case 36:
            layout = Layout::Plain;
            return &SetUpRendererType36;
        case 37:
            return &SetUpRendererType37;
        default:
            layout = Layout::Generic;
            return &SetUpGenericRenderer;
    }
}

SetUp SetUpOfB(int32_t typeId, Layout& layout) {
    layout = Layout::Matrix;
    switch (typeId) {
        case 23:
        case 28:
            return &SetUpRendererType4;
        case 24:
        case 25:
        case 26:
        case 27:
            return &SetUpRendererType12;
        case 17:
        case 18:
        case 47:
        case 48:
            return &SetUpRendererType17;
        case 53:
            return &SetUpRendererType37;
        default:
            layout = Layout::Generic;
            return &SetUpGenericRenderer;
    }
}

void CopyBytes(GuestAddress dst, GuestAddress src, uint32_t bytes) {
    if (src == 0) return;  // a type without the record leaves the zeros of the spawn
    std::memcpy(HostPtr(dst), HostPtr(src), bytes);
}

// The emitter's and particle system's fields both factories fill alike.
void FillObject(GuestPtr<ObjectEmitter> emitter, GuestPtr<ParticleSystem> ps, GuestPtr<SpawnedObjectType> type,
                float lifetime, uint32_t flags, int32_t count, GuestAddress handleCell) {
    ObjectEmitter& e = *emitter;
    const SpawnedObjectType& t = *type;
    e.lifetime = lifetime;
    CopyBytes(emitter.Address() + offsetof(ObjectEmitter, launch), t.emissionTemplate, sizeof(LaunchTemplate));
    CopyBytes(emitter.Address() + offsetof(ObjectEmitter, rate), t.emissionRate, sizeof(ChannelDescriptor));
    e.rateScale = static_cast<float>(t.rateScale);
    InitRandomValueSource(GuestPtr<RandomValueSource>(emitter.Address() + offsetof(ObjectEmitter, valueSource)),
                          t.valueBase.x, t.valueBase.w, t.valueRange.x, t.valueRange.w);
    e.emitValueA = static_cast<float>(t.emitValueA);
    e.emitValueB = static_cast<float>(t.emitValueB);
    e.flags = flags;
    e.totalCount = count;
    ps->channelBlock = static_cast<uint32_t>(t.channelBlock);
    ps->driftParams = static_cast<uint32_t>(t.driftParams);
    ps->handleCell = handleCell;
}

void CopyPosition(GuestPtr<ObjectEmitter> emitter, GuestAddress position) {
    for (int i = 0; i < 3; ++i)
        emitter->position[i] = position != 0 ? LoadFloat(position + 4u * static_cast<uint32_t>(i)) : 0.0f;
}

}  // namespace

// ---- set-ups ----------------------------------------------------------------------------------

GuestPtr<ObjectEmitter> AllocSpawnedObjectTask(GuestPtr<TaskNode> poolRoot) {
    GuestPtr<TaskNode> node =
        SpawnObjectTask(poolRoot, kObjectTaskFlags, 4, &StartEmitterTask, &RunEmitterTask, &EndEmitterTask);
    if (!node) return GuestPtr<ObjectEmitter>();
    GuestPtr<ObjectEmitter> e(WorkOf(node));
    e->ownNode = node;
    e->startDelay = 0.0f;
    e->emittedCount = 0;
    e->particleSystem = 0;
    return e;
}
GUEST_ROUTINE(AllocSpawnedObjectTask);

GuestPtr<ParticleSystem> SetUpParticleSystem(GuestPtr<TaskNode> poolRoot, int32_t count, uint32_t flags) {
    GuestPtr<TaskNode> node = SpawnObjectTask(
        poolRoot, kObjectTaskFlags, 3, &ResetObjectLink,
        (flags & kDrivenMode) ? &UpdateDrivenParticleSystem : &UpdateParticleSystem, &EndParticleSystem);
    if (!node) return GuestPtr<ParticleSystem>();
    GuestPtr<ParticleSystem> ps(WorkOf(node));
    const uint32_t n = static_cast<uint32_t>(count > 0 ? count : 0);
    if (fight::PoolAlloc(EffectBlockPool(), n * kParticleBytes,
                         GuestPtr<be<uint32_t>>(ps.Address() + offsetof(ParticleSystem, particles))) == 0) {
        fight::MarkObjectDead(node);
        return GuestPtr<ParticleSystem>();
    }
    ps->ownNode = node;
    ps->capacity = count;
    ps->handleCell = 0;
    ps->ringIndex = 0;
    platform::InitNodeChain(GuestPtr<platform::NodeChain>(ps.Address()), n, kParticleBytes);
    ps->flags = flags;
    ps->emitter = 0;
    ps->rendererNode = GuestPtr<TaskNode>();
    return ps;
}
GUEST_ROUTINE(SetUpParticleSystem);

GuestAddress SetUpGenericRenderer(GuestPtr<TaskNode> poolRoot, int32_t count) {
    return SetUpRenderer(poolRoot, count, sizeof(SpriteEntry), Layout::Generic, 0x0385, &StartSpriteRenderer,
                         &RunSpriteRenderer, &EndSpriteRenderer);
}
GUEST_ROUTINE(SetUpGenericRenderer);

GuestAddress SetUpRendererType4(GuestPtr<TaskNode> poolRoot, int32_t count) {
    // The type-4 renderer ends as the streak-quad renderer does (same record size).
    return SetUpRenderer(poolRoot, count, 256, Layout::Matrix, 0x0089, &StartRendererType4, &RunRendererType4,
                         &EndRendererType17);
}
GUEST_ROUTINE(SetUpRendererType4);

GuestAddress SetUpRendererType10(GuestPtr<TaskNode> poolRoot, int32_t count) {
    return SetUpRenderer(poolRoot, count, 2176, Layout::Plain, 0x0389, &StartRendererType10, &RunRendererType10,
                         &EndRendererType10);
}
GUEST_ROUTINE(SetUpRendererType10);

GuestAddress SetUpRendererType12(GuestPtr<TaskNode> poolRoot, int32_t count) {
    return SetUpRenderer(poolRoot, count, 3072, Layout::Matrix, 0x0089, &StartRendererType12, &RunRendererType12,
                         &EndRendererType12);
}
GUEST_ROUTINE(SetUpRendererType12);

GuestAddress SetUpRendererType17(GuestPtr<TaskNode> poolRoot, int32_t count) {
    return SetUpRenderer(poolRoot, count, 256, Layout::Matrix, 0x0289, &StartRendererType17, &RunRendererType17,
                         &EndRendererType17);
}
GUEST_ROUTINE(SetUpRendererType17);

GuestAddress SetUpRendererType36(GuestPtr<TaskNode> poolRoot, int32_t count) {
    return SetUpRenderer(poolRoot, count, 4224, Layout::Plain, 0x0389, &StartRendererType36, &RunRendererType36,
                         &EndRendererType36);
}
GUEST_ROUTINE(SetUpRendererType36);

GuestAddress SetUpRendererType37(GuestPtr<TaskNode> poolRoot, int32_t count) {
    return SetUpRenderer(poolRoot, count, 3328, Layout::Matrix, 0x0089, &StartRendererType37, &RunRendererType37,
                         &EndRendererType37);
}
GUEST_ROUTINE(SetUpRendererType37);

// ---- sources ----------------------------------------------------------------------------------

void InitPositionSource(GuestPtr<PositionSource> source, GuestAddress pointA, GuestAddress pointB) {
    PositionSource& s = *source;
    auto load = [](Float4& p, GuestAddress from) {
        p.x = from ? LoadFloat(from) : 0.0f;
        p.y = from ? LoadFloat(from + 4) : 0.0f;
        p.z = from ? LoadFloat(from + 8) : 0.0f;
        p.w = 1.0f;
    };
    load(s.pointA, pointA);
    load(s.pointB, pointB);
    if (pointA != 0 && pointB == 0) {
        s.pointRoutine = GUEST_ADDRESS_OF(PointSourceFixed);
        s.secondRoutine = GUEST_ADDRESS_OF(PointSourceFixed);
    } else {
        s.pointRoutine = GUEST_ADDRESS_OF(PointSourceFixedPair);
        s.secondRoutine = GUEST_ADDRESS_OF(PositionSourceRandomOnSegment);
    }
}
GUEST_ROUTINE(InitPositionSource);

void InitRandomValueSource(GuestPtr<RandomValueSource> source, float baseX, float baseW, float rangeX, float rangeW) {
    source->base.x = baseX;
    source->base.w = baseW;
    source->range.x = rangeX;
    source->range.w = rangeW;
    source->generator = GUEST_ADDRESS_OF(DefaultRandomValueGenerator);
}
GUEST_ROUTINE(InitRandomValueSource);

void DefaultRandomValueGenerator(GuestPtr<Float4> out, GuestPtr<RandomValueSource> source) {
    const float r1 = framework::RandomFloatTaus();
    const float v = std::fma(r1, static_cast<float>(source->range.x), static_cast<float>(source->base.x));
    out->y = v;
    out->x = v;
    const float r2 = framework::RandomFloatTaus();
    out->w = std::fma(r2, static_cast<float>(source->range.w), static_cast<float>(source->base.w));
}
GUEST_ROUTINE(DefaultRandomValueGenerator);

uint32_t RandomCallback16(GuestAddress, int32_t mode, GuestPtr<be<int16_t>> maximum) {
    if (mode != 1) return platform::RandomNext32() & 0xFFFFu;
    const float u = platform::RandomUnitFloat();
    const int32_t n = static_cast<int32_t>(static_cast<int16_t>(*maximum)) + 1;
    const float scaled = static_cast<float>(static_cast<double>(n) * static_cast<double>(u));
    const float v = scaled * g_spawnedImageData.randomCallbackScale;
    return static_cast<uint32_t>(TruncateToInt32(v)) & 0xFFFFu;
}
GUEST_ROUTINE(RandomCallback16);

// ---- colours ----------------------------------------------------------------------------------

int32_t ComputeObjectColour(GuestPtr<Float4> out, int32_t code, GuestPtr<Float4> base, GuestAddress owner) {
    const SpawnedImageData& d = g_spawnedImageData;
    auto copyEntry = [&](int32_t index) {
        // Departure: a colour code past the colour table leaves `out` as it is (the
        // console read up to a megabyte past the table).
        if (!out || !ColourIndexFits(index)) return;
        std::memcpy(HostPtr(out.Address()), HostPtr(ColourEntry(index)), sizeof(Float4));
    };
    if (code < 0) {
        copyEntry(0);
        return 1 - code;
    }
    if (code >= 256) {
        copyEntry(code - 256);
        return -1;
    }
    float hue = base ? static_cast<float>(base->x) : 0.0f;
    const float saturation = base ? static_cast<float>(base->y) : d.defaultSaturation;
    const float value = base ? static_cast<float>(base->z) : d.defaultValue;
    const float alpha = base ? static_cast<float>(base->w) : d.defaultAlpha;
    if (code == 192 || code == 193) {
        if (out) *out = Float4{1.0f, 1.0f, 1.0f, 1.0f};
        return -1;
    }
    hue = CodeHue(code, owner, hue);
    if (out) framework::HsvToRgba(out, hue, saturation, value, alpha);
    return -1;
}
GUEST_ROUTINE(ComputeObjectColour);

int32_t ColourCodeToHsva(GuestPtr<Float4> out, int32_t code, GuestPtr<Float4> base,
                         GuestPtr<fight::FighterRecord> owner) {
    auto tableColour = [&](int32_t index) {
        if (!out) return;
        // Departure: a code past the colour table takes entry 0's colour, as negative
        // codes do (the console read past the table); a missing table leaves
        // `out` as it is.
        if (!ColourIndexFits(index)) {
            if (!ColourIndexFits(0)) return;
            index = 0;
        }
        GuestPtr<Float4> entry(ColourEntry(index));
        framework::RgbToHsv(out, entry->x, entry->y, entry->z, entry->w);
    };
    if (code < 0) {
        tableColour(0);
        return 1 - code;
    }
    if (code >= 256) {
        tableColour(code - 256);
        return -1;
    }
    float hue = base ? static_cast<float>(base->x) : 0.0f;
    float saturation = base ? static_cast<float>(base->y) : 1.0f;
    const float value = base ? static_cast<float>(base->z) : 1.0f;
    const float alpha = base ? static_cast<float>(base->w) : 1.0f;
    if (code == 192 || code == 193) saturation = 0.0f;
    hue = CodeHue(code, owner.Address(), hue);
    if (out) *out = Float4{hue, saturation, value, alpha};
    return -1;
}
GUEST_ROUTINE(ColourCodeToHsva);

// ---- factories --------------------------------------------------------------------------------

void ObjectFactoryA(int32_t typeId, int32_t count, float lifetime, int32_t styleIndex, int32_t colourIndex,
                    GuestAddress position, GuestAddress point, uint32_t extraFlags, GuestAddress owner,
                    GuestAddress handleCell) {
    GuestPtr<SpawnedObjectType> type = TypeRecord(typeId);
    if (!type) return;
    bool ok = true;
    const GuestAddress style = StyleOf(type, styleIndex, ok);
    if (!ok || (colourIndex >= 0 && !ColourIndexFits(colourIndex))) return;
    const GuestAddress colour =
        colourIndex < 0 ? static_cast<GuestAddress>(type->defaultColour) : ColourEntry(colourIndex);
    if (colour == 0) return;  // a type without a default colour: nothing for its renderer to read
    const uint32_t flags = type->typeFlags | extraFlags;
    GuestPtr<TaskNode> root = ChoosePoolRoot(flags, owner);
    if (!root) return;

    GuestPtr<ObjectEmitter> emitter = AllocSpawnedObjectTask(root);
    if (!emitter) return;
    GuestPtr<ParticleSystem> ps = SetUpParticleSystem(root, count, flags);
    if (!ps) {
        fight::MarkObjectDead(emitter->ownNode);
        return;
    }
    Layout layout;
    const GuestAddress renderer = SetUpOfA(typeId, layout)(root, count);
    if (renderer == 0) {
        fight::MarkObjectDead(emitter->ownNode);
        fight::MarkObjectDead(ps->ownNode);
        return;
    }
    const LayoutPlaces& at = PlacesOf(layout);
    Store32(renderer + at.style, style);
    Store32(renderer + at.colour, colour);
    Store32(renderer + at.particleSystem, ps.Address());

    emitter->particleSystem = ps.Address();
    ps->emitter = emitter.Address();
    ps->rendererNode = GuestPtr<TaskNode>(Load32(renderer + at.ownNode));

    FillObject(emitter, ps, type, lifetime, flags, count, handleCell);
    if (point == 0) {
        ps->anchor = fight::CountAnchorChild();
    } else {
        InitPositionSource(GuestPtr<PositionSource>(emitter.Address() + offsetof(ObjectEmitter, pointSource)), point,
                           0);
        ps->anchor = 0;
    }
    CopyPosition(emitter, position);
}
GUEST_ROUTINE(ObjectFactoryA);

GuestAddress ObjectFactoryB(int32_t typeId, int32_t count, float lifetime, int32_t styleIndex, int32_t colourCode,
                            GuestAddress position, GuestAddress point, GuestAddress owner, int32_t laneIndex,
                            uint32_t extraFlags, float alphaScale, GuestAddress handleCell) {
    static bool laneWarned = false;
    const SpawnedImageData& d = g_spawnedImageData;
    GuestPtr<SpawnedObjectType> type = TypeRecord(typeId);
    if (!type) return 0;
    bool ok = true;
    const GuestAddress style = StyleOf(type, styleIndex, ok);
    if (!ok || (colourCode >= 256 && !ColourIndexFits(colourCode - 256))) return 0;
    // Lanes 0..29 are single lanes; the shared lanes from 30 on come from the
    // lane tables, and an index past them (or a negative one) creates nothing.
    const bool singleLane = laneIndex >= 0 && laneIndex < kFirstSharedLane;
    if (!singleLane && (laneIndex < 0 || static_cast<uint32_t>(laneIndex) >= d.laneTableLength ||
                        d.laneMaskTable == 0 || d.laneCountTable == 0)) {
        WarnOnce(laneWarned, "lane", laneIndex);
        return 0;
    }
    const uint32_t flags = type->typeFlags | extraFlags;
    GuestPtr<TaskNode> root = ChoosePoolRoot(flags, owner);
    if (!root) return 0;

    GuestPtr<ObjectEmitter> emitter = AllocSpawnedObjectTask(root);
    if (!emitter) return 0;
    if (singleLane) {
        emitter->laneMask = 4u << laneIndex;
    } else {
        emitter->laneMask = Load32(d.laneMaskTable + 4u * static_cast<uint32_t>(laneIndex));
        count *= static_cast<int32_t>(Load32(d.laneCountTable + 4u * static_cast<uint32_t>(laneIndex)));
    }
    GuestPtr<ParticleSystem> ps = SetUpParticleSystem(root, count, flags);
    if (!ps) {
        fight::MarkObjectDead(emitter->ownNode);
        return 0;
    }
    Layout layout;
    const GuestAddress renderer = SetUpOfB(typeId, layout)(root, count);
    if (renderer == 0) {
        fight::MarkObjectDead(emitter->ownNode);
        fight::MarkObjectDead(ps->ownNode);
        return 0;
    }
    const LayoutPlaces& at = PlacesOf(layout);
    GuestPtr<Float4> own(renderer + at.ownColour);
    ComputeObjectColour(own, colourCode, GuestPtr<Float4>(), owner);
    own->w = own->w * alphaScale;
    Store32(renderer + at.style, style);
    Store32(renderer + at.particleSystem, ps.Address());
    GuestPtr<TaskNode> rendererNode(Load32(renderer + at.ownNode));
    if (layout == Layout::Matrix && typeId >= 24 && typeId <= 27)
        GuestPtr<MatrixRenderer>(renderer)->variant = (typeId == 25 || typeId == 27) ? 2 : 0;
    if (typeId == 52) rendererNode->flags = 0x0388;
    if (owner != 0) {
        GuestPtr<TaskNode> ownerNode = GuestPtr<fight::FighterRecord>(owner)->mainDisplayTask;
        if (ownerNode) rendererNode->runMask = static_cast<uint16_t>(ownerNode->runMask);
    }

    emitter->particleSystem = ps.Address();
    ps->emitter = emitter.Address();
    ps->rendererNode = rendererNode;

    FillObject(emitter, ps, type, lifetime, flags, count, handleCell);
    InitPositionSource(GuestPtr<PositionSource>(emitter.Address() + offsetof(ObjectEmitter, pointSource)),
                       point != 0 ? point : d.defaultPointB, 0);
    ps->anchor = 0;
    CopyPosition(emitter, position != 0 ? position : d.defaultPositionB);
    emitter->laneCursor = 0;
    ps->owner = GuestPtr<fight::FighterRecord>(owner);
    return ps->ownNode.Address();
}
GUEST_ROUTINE(ObjectFactoryB);

}  // namespace game::effects
