// The renderer tasks of the spawned objects: each kind keeps one record per
// particle in a block of the effect pool and gives it back when it ends.
#include "game/effects/spawned/renderers.h"

#include <cmath>

#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/framework/task.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

// The ribbon kind's update, written with the ribbon renderer.

namespace {

constexpr uint32_t kListEnabled = 0x01000000;

struct HeaderValues {
    uint8_t flag2, byte31;
    bool writeByte31;
    float param2;
};

// The draw header of a mesh renderer: `table` the matrix the list uses (0: none).
void WriteDrawHeader(GuestAddress r, GuestAddress ps, GuestAddress style, GuestAddress table, const HeaderValues& v) {
    Store32(r, 0);
    Store32(r + 4, 2);  // one 64-bit big-endian 2
    Store16(r + 8, 0);
    Store8(r + 10, (GuestPtr<ParticleSystem>(ps)->flags & kListEnabled) ? 1 : 0);
    Store8(r + 11, 1);
    Store32(r + 16, table);
    Store32(r + 20, fight::ObjectControl()->effectTextureSet);
    Store8(r + 24, static_cast<uint8_t>(GuestPtr<StyleRecord>(style)->drawSlot));
    Store8(r + 25, 0);
    Store8(r + 26, 0);
    Store8(r + 29, v.flag2);
    Store8(r + 30, 1);
    if (v.writeByte31) Store8(r + 31, v.byte31);
    StoreFloat(r + 32, 0.0f);
    StoreFloat(r + 36, 0.0f);
    StoreFloat(r + 40, v.param2);
}

GuestPtr<MeshVertex> Vertex(GuestAddress records, uint32_t recordSize, int32_t record, uint32_t vertex) {
    return GuestPtr<MeshVertex>(records + recordSize * static_cast<uint32_t>(record) + sizeof(MeshVertex) * vertex);
}

void SetRgb(MeshVertex& v, const Float4& c) {
    v.r = static_cast<float>(c.x);
    v.g = static_cast<float>(c.y);
    v.b = static_cast<float>(c.z);
}

// Gives the renderer's record block back: `count` at `countAt` of the work
// area, the block in its `records` word.
void FreeRecords(GuestPtr<TaskNode> node, uint32_t countAt, uint32_t recordSize) {
    const GuestAddress work = node.Address() + framework::kTaskWorkOffset;
    GuestPtr<be<uint32_t>> records(work + offsetof(GenericRenderer, records));
    if (*records == 0) return;
    const uint32_t count = Load32(work + countAt);
    fight::PoolFree(EffectBlockPool(), count * recordSize, records);
}

}  // namespace

// ---- draw headers and records -------------------------------------------------------------------

void InitMatrixDrawHeader(GuestPtr<MatrixRenderer> renderer) {
    const GuestAddress r = renderer.Address();
    WriteDrawHeader(r, renderer->particleSystem, renderer->style, r + offsetof(MatrixRenderer, transform),
                    HeaderValues{2, 0, false, 1.0f});
}
GUEST_ROUTINE(InitMatrixDrawHeader);

void InitStreakDrawHeader(GuestPtr<MatrixRenderer> renderer) {
    const GuestAddress r = renderer.Address();
    WriteDrawHeader(r, renderer->particleSystem, renderer->style, r + offsetof(MatrixRenderer, transform),
                    HeaderValues{2, 8, true, g_spawnedImageData.sideTurnAngle});
}
GUEST_ROUTINE(InitStreakDrawHeader);

void InitDiscDrawHeader(GuestPtr<PlainRenderer> renderer) {
    WriteDrawHeader(renderer.Address(), renderer->particleSystem, renderer->style, 0,
                    HeaderValues{0, 0, false, g_spawnedImageData.cubeScale});
}
GUEST_ROUTINE(InitDiscDrawHeader);

void InitQuadRecords(GuestPtr<MatrixRenderer> renderer) {
    const MatrixRenderer& r = *renderer;
    const Float4 colour = *GuestPtr<Float4>(r.colour);
    const bool corners = GuestPtr<StyleRecord>(r.style)->frames == 0;
    static constexpr float kU[4] = {0.0f, 1.0f, 0.0f, 1.0f}, kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int32_t i = 0; i < r.count; ++i) {
        for (uint32_t k = 0; k < 4; ++k) {
            MeshVertex& v = *Vertex(r.records, 256, i, k);
            v.stripStart = k < 2 ? 1 : 0;
            if (corners) v.u = kU[k], v.v = kV[k];
            SetRgb(v, colour);
        }
    }
}
GUEST_ROUTINE(InitQuadRecords);

void InitRayBurstRecords(GuestPtr<MatrixRenderer> renderer) {
    const MatrixRenderer& r = *renderer;
    const Float4 colour = *GuestPtr<Float4>(r.colour);
    for (int32_t i = 0; i < r.count; ++i) {
        for (uint32_t k = 0; k < 48; ++k) {
            MeshVertex& v = *Vertex(r.records, 3072, i, k);
            v.stripStart = k % 3 < 2 ? 1 : 0;
            v.w = 1.0f;
            SetRgb(v, colour);
        }
    }
    const SpawnedImageData& d = g_spawnedImageData;
    InitRandomRayDirections(GuestPtr<Float4>(r.records + 3072u * static_cast<uint32_t>(r.count)), 16 * r.count,
                            d.rayLengthBase, d.rayLengthRange);
}
GUEST_ROUTINE(InitRayBurstRecords);

void InitRibbonRecords(GuestPtr<MatrixRenderer> renderer) {
    const MatrixRenderer& r = *renderer;
    const Float4 colour = *GuestPtr<Float4>(r.colour);
    for (int32_t i = 0; i < r.count; ++i) {
        for (uint32_t k = 0; k < 48; ++k) {
            MeshVertex& v = *Vertex(r.records, 3072, i, k);
            v.w = 1.0f;
            SetRgb(v, colour);
        }
    }
}
GUEST_ROUTINE(InitRibbonRecords);

void InitDiscRecords(GuestPtr<PlainRenderer> renderer) {
    const PlainRenderer& r = *renderer;
    const Float4 colour = *GuestPtr<Float4>(r.colour);
    for (int32_t i = 0; i < r.count; ++i) {
        for (uint32_t k = 0; k < 34; ++k) {
            MeshVertex& v = *Vertex(r.records, 2176, i, k);
            v.stripStart = k < 2 ? 1 : 0;
            v.w = 1.0f;
            SetRgb(v, colour);
        }
    }
}
GUEST_ROUTINE(InitDiscRecords);

void InitRandomRayDirections(GuestPtr<Float4> out, int32_t n, float lengthBase, float lengthRange) {
    if (n <= 0) return;
    GuestStackFrame frame(80);
    GuestPtr<framework::Matrix44> m = frame.Alloc<framework::Matrix44>();
    // The first axis of the unit-axis table, the X axis (also without the table).
    GuestPtr<Float4> axis = frame.Alloc<Float4>();
    if (g_spawnedImageData.unitAxisTable != 0) *axis = *GuestPtr<Float4>(g_spawnedImageData.unitAxisTable);
    else *axis = Float4{1.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < n; ++i) {
        const float r1 = framework::RandomFloatTaus();
        const float r2 = framework::RandomFloatTaus();
        const float r3 = framework::RandomFloatTaus();
        framework::Mat44FromEulerXYZ(m, r1, r2, r3);
        GuestPtr<Float4> ray(out.Address() + 16u * static_cast<uint32_t>(i));
        framework::TransformNormal(ray, m, axis);
        ray->w = std::fma(framework::RandomFloatTaus(), lengthRange, lengthBase);
    }
}
GUEST_ROUTINE(InitRandomRayDirections);

// ---- start routines ----------------------------------------------------------------------------------

void StartRendererType4(GuestPtr<TaskNode> node) {
    node->word44 = 0;
    GuestPtr<MatrixRenderer> r(node.Address() + framework::kTaskWorkOffset);
    InitMatrixDrawHeader(r);
    InitQuadRecords(r);
}
GUEST_ROUTINE(StartRendererType4);

void StartRendererType17(GuestPtr<TaskNode> node) {
    node->word44 = 0;
    GuestPtr<MatrixRenderer> r(node.Address() + framework::kTaskWorkOffset);
    InitStreakDrawHeader(r);
    InitQuadRecords(r);
}
GUEST_ROUTINE(StartRendererType17);

void StartRendererType37(GuestPtr<TaskNode> node) {
    node->word44 = 0;
    GuestPtr<MatrixRenderer> r(node.Address() + framework::kTaskWorkOffset);
    InitMatrixDrawHeader(r);
    InitRayBurstRecords(r);
}
GUEST_ROUTINE(StartRendererType37);

void StartRendererType12(GuestPtr<TaskNode> node) {
    node->word44 = 0;
    GuestPtr<MatrixRenderer> r(node.Address() + framework::kTaskWorkOffset);
    InitMatrixDrawHeader(r);
    InitRibbonRecords(r);
}
GUEST_ROUTINE(StartRendererType12);

void StartRendererType10(GuestPtr<TaskNode> node) {
    node->word44 = 0;
    GuestPtr<PlainRenderer> r(node.Address() + framework::kTaskWorkOffset);
    InitDiscDrawHeader(r);
    InitDiscRecords(r);
}
GUEST_ROUTINE(StartRendererType10);

// ---- end routines ----------------------------------------------------------------------------------

void EndSpriteRenderer(GuestPtr<TaskNode> node) {
    FreeRecords(node, offsetof(GenericRenderer, count), sizeof(SpriteEntry));
}
GUEST_ROUTINE(EndSpriteRenderer);

void EndRendererType10(GuestPtr<TaskNode> node) { FreeRecords(node, offsetof(PlainRenderer, count), 2176); }
GUEST_ROUTINE(EndRendererType10);

void EndRendererType12(GuestPtr<TaskNode> node) { FreeRecords(node, offsetof(MatrixRenderer, count), 3072); }
GUEST_ROUTINE(EndRendererType12);

// Also the end routine of the type-4 renderer (records of the same size).
void EndRendererType17(GuestPtr<TaskNode> node) { FreeRecords(node, offsetof(MatrixRenderer, count), 256); }
GUEST_ROUTINE(EndRendererType17);

void EndRendererType36(GuestPtr<TaskNode> node) { FreeRecords(node, offsetof(PlainRenderer, count), 4224); }
GUEST_ROUTINE(EndRendererType36);

void EndRendererType37(GuestPtr<TaskNode> node) { FreeRecords(node, offsetof(MatrixRenderer, count), 3328); }
GUEST_ROUTINE(EndRendererType37);

}  // namespace game::effects
