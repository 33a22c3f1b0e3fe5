// libFuzzer options: -max_len=65536
// A model file's shape (PCO) and collision mesh (PCM) records, behind the
// checked entry: what it accepts becomes collision meshes and shapes, whose
// bounds, pair tests, casts and nearest points must end and read only the
// records' own data. The file's mesh (PME) records are built into render
// meshes as the loader builds them, so that the shapes of files linking
// render meshes search those too, with their storage locked by each search
// and held locked by the shape.
#include <cstddef>
#include <cstring>

#include "fuzz/guest_world.h"
#include "fuzz/mesh_world.h"
#include "game/platform/empty_routines.h"
#include "game/platform/memory.h"
#include "game/render/collision/collision_casts.h"
#include "game/render/collision/collision_shape.h"
#include "game/render/model/collision_mesh.h"
#include "game/render/model/model_data.h"
#include "game/render/model/model_element_lists.h"
#include "game/render/model/model_resource.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "tests/support/collision_tables.h"

namespace {

using namespace game::render;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kFile = 0x20000000;
constexpr GuestAddress kScratch = 0x1FFE0000;  // section views, matrices, vectors
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint32_t kMaxShapes = 8;
constexpr uint32_t kMaxMeshes = 8;
constexpr uint32_t kMeshNodes = 6;

void CheckGuards(uint32_t fileSize) {
    for (uint32_t i = 0; i < kGuard; ++i) {
        if (guest::Load8(kFile - kGuard + i) != kGuardByte) __builtin_trap();
        if (guest::Load8(kFile + fileSize + i) != kGuardByte) __builtin_trap();
    }
}

void SetUp() {
    zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
    fuzz::SilenceLogCategory("io");
    fuzz::SilenceLogCategory("cpu");
    guest::testing::PlaceCollisionClassTables();
    CollisionImageData& k = g_collisionImageData;
    for (int i = 0; i < 4; ++i) k.defaultNodeMatrix[i][i] = 1.0f;
    k.k1 = 1e-5f, k.separationEpsilon = 1e-6f, k.reverse = -1.0f, k.planeEpsilon = 1e-7f;
    k.e1 = 1e-6f, k.e2 = 1e-6f, k.far = 1e7f, k.probeDistance = 100.0f, k.rayLength = 50.0f, k.meshRayLength = 50.0f;
    guest::StoreFloat(0x820147C8, 1e-6f);
    fuzz::PlaceMeshImageTables();
}

struct View {
    GuestAddress section = 0, tableA = 0, data = 0;
    // The record count as the loader takes it: a signed word, so a negative
    // one (which the checks let through as no records) walks none.
    uint32_t count() const {
        const int32_t n = section ? static_cast<int32_t>(guest::Load32(section + 16)) : 0;
        return n > 0 ? static_cast<uint32_t>(n) : 0u;
    }
    GuestAddress Record(uint32_t i) const { return data + guest::Load32(tableA + 4 * i); }
};

// The sections in file order, as the loader finds them.
void FindSections(View& pme, View& pco, View& pcm) {
    static const char* kTags[] = {"PTR", "PME", "PMA", "PTE", "PBL", "PLO", "PMU", "PCO", "PCM"};
    GuestAddress position = kFile + guest::Load32(kFile + 8);
    // The file's version says which of the two it has, as the reader takes it.
    const bool hasPco = CompareThreeByteKey(kFile, 2, 2, 0), hasPcm = CompareThreeByteKey(kFile, 3, 0, 7);
    for (const char* tag : kTags) {
        if ((std::strcmp(tag, "PCO") == 0 && !hasPco) || (std::strcmp(tag, "PCM") == 0 && !hasPcm)) return;
        std::memcpy(guest::HostPtr(kScratch), tag, 3);
        const GuestAddress next =
            FindModelSection(position, kScratch + 16, kScratch + 20, kScratch + 24, kScratch + 28, kScratch, 0, 0);
        if (next == 0) return;
        View v{guest::Load32(kScratch + 16), guest::Load32(kScratch + 20), guest::Load32(kScratch + 28)};
        if (std::strcmp(tag, "PME") == 0) pme = v;
        if (std::strcmp(tag, "PCO") == 0) pco = v;
        if (std::strcmp(tag, "PCM") == 0) pcm = v;
        position = next;
    }
}

GuestPtr<Float4> Vec(GuestAddress at, float x, float y, float z) {
    guest::StoreFloat(at, x), guest::StoreFloat(at + 4, y), guest::StoreFloat(at + 8, z), guest::StoreFloat(at + 12, 1);
    return GuestPtr<Float4>(at);
}

void Exercise(uint32_t fileSize) {
    View pme, pco, pcm;
    FindSections(pme, pco, pcm);
    GuestPtr<ModelResource> owner(game::platform::OperatorNew(sizeof(ModelResource)));
    std::memset(guest::HostPtr(owner.Address()), 0, sizeof(ModelResource));
    // Render meshes, owned by a model with nodes for their bindings; the
    // shapes' model lists them.
    GuestPtr<ModelResource> meshOwner = fuzz::NewModelResource(kMeshNodes);
    GuestAddress renderMeshes[kMaxMeshes];
    const uint32_t renderCount = pme.count() < kMaxMeshes ? pme.count() : kMaxMeshes;
    const GuestAddress renderList = game::platform::OperatorNew(4 * kMaxMeshes);
    for (uint32_t i = 0; i < renderCount; ++i) {
        renderMeshes[i] = fuzz::BuildPmeMesh(meshOwner, pme.section, GuestPtr<PmeRecord>(pme.Record(i))).Address();
        guest::Store32(renderList + 4 * i, renderMeshes[i]);
    }
    owner->elementLists[kMeshList].items.begin = renderList;
    owner->elementLists[kMeshList].items.end = renderList + 4 * renderCount;
    CheckGuards(fileSize);
    GuestAddress meshes[kMaxMeshes];
    const uint32_t meshCount = pcm.count() < kMaxMeshes ? pcm.count() : kMaxMeshes;
    const GuestAddress list = game::platform::OperatorNew(4 * kMaxMeshes);
    for (uint32_t i = 0; i < meshCount; ++i) {
        const GuestAddress record = pcm.Record(i);
        GuestPtr<CollisionMeshData> m(game::platform::OperatorNew(sizeof(CollisionMeshData)));
        InitCollisionMesh(m, owner);
        // Sized from the record's words as the loader sizes it (records lie
        // at any byte of the file).
        AllocateCollisionMeshArrays(m, guest::Load32(record + offsetof(PcmRecord, vertexCount)),
                                    PcmRecordWideFaces(pcm.section, record),
                                    guest::Load32(record + offsetof(PcmRecord, faceCount)));
        ReadCollisionMeshData(m, pcm.section, record);
        meshes[i] = m.Address();
        guest::Store32(list + 4 * i, m.Address());
    }
    owner->elementLists[kPcmList].items.begin = list;
    owner->elementLists[kPcmList].items.end = list + 4 * meshCount;
    CheckGuards(fileSize);

    GuestAddress shapes[kMaxShapes];
    uint32_t shapeCount = 0;
    for (uint32_t i = 0; i < pco.count() && shapeCount < kMaxShapes; ++i) {
        const GuestAddress record = pco.Record(i);
        const uint32_t kind = guest::Load32(record + 8);
        GuestPtr<CollisionShape> s(game::platform::OperatorNew(sizeof(PairShape)));
        switch (kind) {
            case 1:
                ShapeSphereConstruct(s, owner, nullptr);
                break;
            case 2:
                ShapeBoxConstruct(s, owner, nullptr);
                break;
            case 3:
            case 4:
                ShapeCapsuleConstruct(s, owner, nullptr);
                break;
            case 5:
                ConstructMeshShape(s, owner, nullptr);
                break;
            case 6:
                ConstructAuxiliaryShape(s, owner, nullptr);
                break;
            case 7:
                ShapePlainConstructSeven(s, owner, nullptr);
                break;
            default:
                game::platform::OperatorDelete(s.Address());
                continue;
        }
        LoadShapeFromRecord(s, pco.section, GuestPtr<ShapeRecord>(record));
        shapes[shapeCount++] = s.Address();
    }
    CheckGuards(fileSize);

    const GuestPtr<Matrix44> ma(kScratch + 64), mb(kScratch + 128);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) ma->m[r][c] = r == c ? 1.0f : 0.0f, mb->m[r][c] = r == c ? 1.0f : 0.0f;
    mb->m[3][0] = 0.25f;
    const GuestPtr<Float4> push(kScratch + 192), hit(kScratch + 208), normal(kScratch + 224);
    const GuestPtr<Float4> p0 = Vec(kScratch + 240, -3, 2, -1), p1 = Vec(kScratch + 256, 3, -2, 1);
    for (uint32_t i = 0; i < shapeCount; ++i) {
        GuestPtr<CollisionShape> a(shapes[i]);
        for (uint32_t j = 0; j < shapeCount; ++j)
            (void)guest::CallVirtual<uint32_t>(a.Address(), kShapeSlotCollide, shapes[j], push, ma, mb);
        (void)CastSegmentOnCollisionMesh(a, p0, p1, hit, normal, mb);
        (void)CastRayOnCollisionMesh(a, p0, p1, hit, ma);
        if (a->kind == kShapeMesh) {
            const GuestPtr<MeshShape> mesh(a.Address());
            (void)MeshShapeSegmentTest(mesh, p0, p1, hit, mb);
            (void)ClosestPointOnMeshShape(hit, mesh, p0);
            // The pair tests again while the shape holds its render mesh locked.
            LockShapeGeometry(mesh);
            for (uint32_t j = 0; j < shapeCount; ++j)
                (void)guest::CallVirtual<uint32_t>(shapes[j], kShapeSlotCollide, a, push, ma, mb);
            UnlockShapeGeometry(mesh);
        }
        if (a->kind == kShapeSphere) (void)CastRayOnSphere(a, p0, p1, hit, nullptr);
        if (a->kind == kShapeBox) (void)TestBoxRay(a, p0, p1, hit, nullptr);
        if (a->kind == kShapeCapsule || a->kind == kShapeCapsuleThree) (void)CapsuleSegmentTest(a, p0, p1, hit, mb);
        GuestPtr<CollisionShape> copy(game::platform::OperatorNew(sizeof(PairShape)));
        ConstructCollisionShape(copy, owner, nullptr);
        CopyCollisionShape(copy, a);
        game::platform::OperatorDelete(copy.Address());
    }
    CheckGuards(fileSize);

    for (uint32_t i = 0; i < shapeCount; ++i) game::platform::OperatorDelete(shapes[i]);
    for (uint32_t i = 0; i < meshCount; ++i) {
        ReleaseCollisionMeshArrays(meshes[i]);
        game::platform::OperatorDelete(meshes[i]);
    }
    game::platform::OperatorDelete(list);
    game::platform::OperatorDelete(owner.Address());
    for (uint32_t i = 0; i < renderCount; ++i) {
        DestroyModelMesh(renderMeshes[i]);
        game::platform::OperatorDelete(renderMeshes[i]);
    }
    game::platform::OperatorDelete(renderList);
    fuzz::DeleteModelResource(meshOwner);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = (SetUp(), true);
    (void)ready;
    if (size > 0x10000) return 0;
    const uint32_t fileSize = static_cast<uint32_t>(size);
    std::memset(guest::HostPtr(kFile - kGuard), kGuardByte, kGuard);
    if (fileSize != 0) std::memcpy(guest::HostPtr(kFile), data, fileSize);
    std::memset(guest::HostPtr(kFile + fileSize), kGuardByte, kGuard);
    if (PrepareModelDataChecked(kFile, fileSize)) Exercise(fileSize);
    CheckGuards(fileSize);
    std::memset(guest::HostPtr(kFile - kGuard), 0, fileSize + 2 * kGuard);
    return 0;
}
