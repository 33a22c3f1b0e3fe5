#include "game/render/model/collision_mesh.h"

#include <cstddef>
#include <cstring>

#include "game/platform/memory.h"
#include "game/render/model/model_data.h"
#include "zuk/log.h"

namespace game::render {

namespace {

// Requested sizes: a count past the largest that fits in 32 bits asks for
// 0xFFFFFFFF bytes, which the allocation refuses.
uint32_t VertexArrayBytes(uint32_t count) { return count <= 0x15555555u ? 12u * count : 0xFFFFFFFFu; }
uint32_t FaceArrayBytes(uint32_t wide, uint32_t count) {
    if (wide != 0) return count <= 0x7FFFFFFu ? 32u * count : 0xFFFFFFFFu;
    return count <= 0xAAAAAAAu ? 24u * count : 0xFFFFFFFFu;
}

void CopyName31(char* destination, const char* source) { guest::GuestStrNCopy(destination, source, 31); }

// The words of a PCM record the reader uses, read one by one.
struct PcmFields {
    uint32_t dataOffset, vertexCount, vertexArray, faceCount, faceArray;
};
PcmFields ReadPcmFields(GuestAddress record) {
    return {Load32(record + offsetof(PcmRecord, dataOffset)), Load32(record + offsetof(PcmRecord, vertexCount)),
            Load32(record + offsetof(PcmRecord, vertexArray)), Load32(record + offsetof(PcmRecord, faceCount)),
            Load32(record + offsetof(PcmRecord, faceArray))};
}

}  // namespace

// ---- the element's life ----------------------------------------------------------------

void ReleaseCollisionMeshArrays(GuestAddress element) {
    GuestPtr<CollisionMeshData> mesh(element);
    if (mesh->vertices != 0) {
        platform::OperatorDelete(mesh->vertices);
        mesh->vertices = 0;
    }
    if (mesh->faces != 0) {
        platform::OperatorDelete(mesh->faces);
        mesh->faces = 0;
    }
}
GUEST_ROUTINE_AT(0x822BB668, ReleaseCollisionMeshArrays);

void ReadCollisionMeshData(GuestPtr<CollisionMeshData> mesh, GuestAddress header, GuestAddress record) {
    // Read field by field, never bound as a record: only the checked
    // preparation holds a file's records to word boundaries.
    const PcmFields r = ReadPcmFields(record);
    CollisionMeshData& m = *mesh;
    CopyName31(m.name, reinterpret_cast<const char*>(HostPtr(record + offsetof(PcmRecord, name))));
    const uint32_t wide = PcmRecordWideFaces(header, record);
    // Departure: it copied the record's counts
    // worth of bytes into arrays sized by whatever the loader passed, and read
    // the face width by its own rule. Here a record whose counts or face width
    // differ from the element's sizing copies no array, so nothing is written
    // past them.
    if (r.vertexCount != m.vertexCount || r.faceCount != m.faceCount || (wide != 0) != (m.wideFaces != 0)) {
        ZUK_LOG_WARN("io", "Collision mesh record at {:08X} does not match its element's sizing: arrays left empty",
                     record);
    } else {
        const GuestAddress base = record + r.dataOffset;
        if (m.vertexCount != 0)
            std::memmove(HostPtr(m.vertices), HostPtr(base + r.vertexArray), size_t{12} * m.vertexCount);
        m.wideFaces = wide;
        if (m.faceCount != 0)
            std::memmove(HostPtr(m.faces), HostPtr(base + r.faceArray), FaceArrayBytes(wide, m.faceCount));
    }
    if (CompareThreeByteKey(header, 0, 0, 1)) std::memmove(&m.boxMin, HostPtr(record + offsetof(PcmRecord, box)), 32);
}
GUEST_ROUTINE_AT(0x822BB6C8, ReadCollisionMeshData);

void CopyCollisionMesh(GuestPtr<CollisionMeshData> destination, GuestPtr<CollisionMeshData> source) {
    CollisionMeshData& d = *destination;
    const CollisionMeshData& s = *source;
    CopyName31(d.name, s.name);
    // Departure: a 31-character name is kept
    // terminated (the console left +35 as it was).
    d.name[31] = 0;
    d.vertexCount = s.vertexCount;
    d.faceCount = s.faceCount;
    d.vertices = platform::OperatorNew(VertexArrayBytes(s.vertexCount));
    if (s.vertexCount != 0) std::memmove(HostPtr(d.vertices), HostPtr(s.vertices), size_t{12} * s.vertexCount);
    d.wideFaces = s.wideFaces;
    const uint32_t faceBytes = FaceArrayBytes(d.wideFaces, d.faceCount);
    d.faces = platform::OperatorNew(faceBytes);
    if (s.faceCount != 0) std::memmove(HostPtr(d.faces), HostPtr(s.faces), faceBytes);
    std::memmove(&d.boxMin, &s.boxMin, 32);
}
GUEST_ROUTINE_AT(0x822BB798, CopyCollisionMesh);

void InitCollisionMesh(GuestPtr<CollisionMeshData> mesh, GuestPtr<ModelResource> owner) {
    CollisionMeshData& m = *mesh;
    m.owner = owner;
    m.name[0] = 0;
    m.word24 = 0;
    m.vertexCount = 0;
    m.wideFaces = 0;
    m.faceCount = 0;
    m.vertices = 0;
    m.faces = 0;
    std::memset(&m.boxMin, 0, 32);
}
GUEST_ROUTINE_AT(0x822BDFF8, InitCollisionMesh);

void AllocateCollisionMeshArrays(GuestPtr<CollisionMeshData> mesh, uint32_t vertexCount, uint32_t wideFaces,
                                 uint32_t faceCount) {
    CollisionMeshData& m = *mesh;
    m.wideFaces = wideFaces;
    m.vertexCount = vertexCount;
    m.faceCount = faceCount;
    m.vertices = platform::OperatorNew(VertexArrayBytes(vertexCount));
    std::memset(HostPtr(m.vertices), 0, size_t{12} * vertexCount);
    const uint32_t faceBytes = FaceArrayBytes(wideFaces, faceCount);
    m.faces = platform::OperatorNew(faceBytes);
    std::memset(HostPtr(m.faces), 0, faceBytes);
}
GUEST_ROUTINE_AT(0x822BE038, AllocateCollisionMeshArrays);

uint32_t PcmRecordWideFaces(GuestAddress header, GuestAddress record) {
    return CompareThreeByteKey(header, 0, 0, 2) ? Load32(record + offsetof(PcmRecord, wideFaces)) : 0u;
}
GUEST_ROUTINE(PcmRecordWideFaces);

}  // namespace game::render
