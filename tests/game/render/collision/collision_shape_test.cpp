#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "collision_fixture.h"
#include "game/records/image_constants.h"
#include "game/render/model/model_data.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/model_resource.h"
#include "game/render/render_math.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"
#include "support/pmd_builder.h"

namespace game::render::collision_testing {
namespace {

using guest::testing::FakeRoutine;
using guest::testing::LogCapture;
using guest::testing::PmdFile;
using guest::testing::PmdRecord;
using guest::testing::PmdSectionPlan;

// ---- model files with PCO and PCM records ---------------------------------------------------

struct PcmPlan {
    std::vector<Vec4> vertices;
    std::vector<std::array<uint32_t, 3>> faces;
    uint32_t wide = 0;            // the record's +100 word
    bool writeWideFaces = false;  // faces written 32 bytes wide
    Vec4 boxMin{1, 2, 3, 0}, boxMax{4, 5, 6, 0};
    uint32_t faceArrayShift = 0;  // added to the face array offset
};

PmdRecord PcmRecordOf(const PcmPlan& p, const char* name = "mesh") {
    PmdRecord r;
    constexpr uint32_t kData = 112;
    r.Head(kData, 0, name);
    const uint32_t nv = static_cast<uint32_t>(p.vertices.size()), nf = static_cast<uint32_t>(p.faces.size());
    r.Word(44, nv).Word(48, 0).Word(52, 0).Word(56, nf).Word(60, 12 * nv + p.faceArrayShift).Word(64, 0);
    const float box[8] = {p.boxMin.x, p.boxMin.y, p.boxMin.z, p.boxMin.w,
                          p.boxMax.x, p.boxMax.y, p.boxMax.z, p.boxMax.w};
    for (uint32_t i = 0; i < 8; ++i) r.Float(68 + 4 * i, box[i]);
    r.Word(100, p.wide);
    for (uint32_t i = 0; i < nv; ++i)
        r.Float(kData + 12 * i, p.vertices[i].x)
            .Float(kData + 12 * i + 4, p.vertices[i].y)
            .Float(kData + 12 * i + 8, p.vertices[i].z);
    const uint32_t stride = p.writeWideFaces ? 32 : 24;
    for (uint32_t f = 0; f < nf; ++f) {
        const uint32_t at = kData + 12 * nv + stride * f;
        r.Float(at, 0).Float(at + 4, 1).Float(at + 8, 0).Float(at + 12, 0.5f + f);
        for (uint32_t k = 0; k < 3; ++k) {
            if (p.writeWideFaces) r.Word(at + 16 + 4 * k, p.faces[f][k]);
            else r.Half(at + 16 + 2 * k, static_cast<uint16_t>(p.faces[f][k]));
        }
        if (p.writeWideFaces) r.Word(at + 28, 0);
        else r.Half(at + 22, 0);
    }
    return r;
}

PcmPlan Square() {
    PcmPlan p;
    p.vertices = {{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 0, 1}};
    p.faces = {{0, 1, 2}, {0, 2, 3}};
    return p;
}

class ShapeFileTest : public CollisionTest {
protected:
    ShapeFileTest() {
        Store32(image::kSceneNodeClass, GUEST_ADDRESS_OF(DeleteSceneNode));
        resource_ = GuestPtr<ModelResource>(platform::OperatorNew(sizeof(ModelResource)));
        std::memset(HostPtr(resource_.Address()), 0, sizeof(ModelResource));
        ModelResourceConstruct(resource_);
    }

    // A prepared file whose PCM section has the given version and records.
    GuestAddress BuildFile(int8_t pcmMinor, int8_t pcmRevision, std::vector<PmdRecord> pcm, bool littleEndian,
                           uint32_t* size = nullptr, std::vector<PmdRecord> pco = {}, int8_t pcoMinor = 1,
                           int8_t pcoRevision = 1) {
        PmdFile file(3, 0, 7);
        file.AddRequired(3, 0, 7);
        PmdSectionPlan& co = file.Section("PCO");
        co.version[0] = 2, co.version[1] = pcoMinor, co.version[2] = pcoRevision;
        co.records = std::move(pco);
        PmdSectionPlan& cm = file.Section("PCM");
        cm.version[0] = 0, cm.version[1] = pcmMinor, cm.version[2] = pcmRevision;
        cm.records = std::move(pcm);
        for (size_t i = 0; i < file.sections().size(); ++i) {
            if (file.sections()[i].tag == "PCM") pcmSection_ = file.SectionOffset(i);
            if (file.sections()[i].tag == "PCO") pcoSection_ = file.SectionOffset(i);
        }
        const std::vector<uint8_t> bytes = file.Build(littleEndian);
        block_ = PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (size) *size = static_cast<uint32_t>(bytes.size());
        return block_;
    }
    GuestAddress Record(uint32_t sectionOffset, uint32_t index) const {
        const GuestAddress section = block_ + sectionOffset;
        const GuestAddress tableA = section + Load32(section + 8);
        const GuestAddress data = tableA + 8 * Load32(section + 16);
        return data + Load32(tableA + 4 * index);
    }
    GuestAddress PcmSection() const { return block_ + pcmSection_; }
    GuestAddress PcmRecordAt(uint32_t i) const { return Record(pcmSection_, i); }
    GuestAddress PcoSection() const { return block_ + pcoSection_; }
    GuestAddress PcoRecordAt(uint32_t i) const { return Record(pcoSection_, i); }

    // An element sized as the loader sizes it, then read.
    GuestPtr<CollisionMeshData> ReadMesh(GuestAddress record) {
        GuestPtr<CollisionMeshData> m(platform::OperatorNew(sizeof(CollisionMeshData)));
        InitCollisionMesh(m, resource_);
        AllocateCollisionMeshArrays(m, Load32(record + offsetof(PcmRecord, vertexCount)),
                                    PcmRecordWideFaces(PcmSection(), record),
                                    Load32(record + offsetof(PcmRecord, faceCount)));
        ReadCollisionMeshData(m, PcmSection(), record);
        return m;
    }
    void AppendTo(uint32_t list, std::vector<GuestAddress> entries) {
        const GuestAddress words = platform::OperatorNew(4 * static_cast<uint32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) Store32(words + 4 * static_cast<uint32_t>(i), entries[i]);
        resource_->elementLists[list].items.begin = words;
        resource_->elementLists[list].items.end = words + 4 * static_cast<uint32_t>(entries.size());
    }

    GuestPtr<ModelResource> resource_;
    GuestAddress block_ = 0;
    uint32_t pcmSection_ = 0, pcoSection_ = 0;
};

TEST_F(ShapeFileTest, CollisionMeshRecordsReadByTheirSectionVersion) {
    struct Case {
        int8_t minor, revision;
        uint32_t recordWide;
        uint32_t expectWide;
        bool boxCopied;
    };
    const Case cases[] = {{0, 0, 1, 0, false}, {0, 1, 1, 0, true}, {0, 2, 1, 1, true}, {0, 2, 0, 0, true}};
    for (bool little : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << "0.0." << int(c.revision) << " wide " << c.recordWide << " little " << little);
            PcmPlan plan = Square();
            plan.wide = c.recordWide;
            plan.writeWideFaces = c.expectWide != 0;
            uint32_t size = 0;
            const GuestAddress block = BuildFile(c.minor, c.revision, {PcmRecordOf(plan)}, little, &size);
            ASSERT_EQ(PrepareModelDataChecked(block, size), 1u);
            GuestPtr<CollisionMeshData> m = ReadMesh(PcmRecordAt(0));
            EXPECT_STREQ(m->name, "mesh");
            EXPECT_EQ(m->wideFaces, c.expectWide);
            EXPECT_EQ(m->vertexCount, 4u);
            EXPECT_EQ(m->faceCount, 2u);
            EXPECT_EQ(LoadFloat(m->vertices + 12 * 2), 1.0f);
            EXPECT_EQ(LoadFloat(m->vertices + 12 * 2 + 8), 1.0f);
            const uint32_t stride = c.expectWide ? 32 : 24;
            EXPECT_EQ(LoadFloat(m->faces + stride + 12), 1.5f);
            const uint32_t lastIndex = c.expectWide ? Load32(m->faces + stride + 24) : Load16(m->faces + stride + 20);
            EXPECT_EQ(lastIndex, 3u);
            EXPECT_EQ(float(m->boxMin.x), c.boxCopied ? 1.0f : 0.0f);
            EXPECT_EQ(float(m->boxMax.z), c.boxCopied ? 6.0f : 0.0f);
        }
    }
}

TEST_F(ShapeFileTest, ARecordAtAnyByteIsReadAsAnAlignedOne) {
    // A record reached without the checked preparation may start at any
    // byte: the record and its data read one byte past a word give what they
    // give in place.
    PcmPlan plan = Square();
    plan.wide = 1;
    plan.writeWideFaces = true;
    uint32_t size = 0;
    BuildFile(0, 2, {PcmRecordOf(plan)}, false, &size);
    ASSERT_EQ(PrepareModelDataChecked(block_, size), 1u);
    constexpr uint32_t kRecordBytes = 112 + 12 * 4 + 32 * 2;
    for (uint32_t shift : {1u, 2u, 3u}) {
        SCOPED_TRACE(shift);
        const GuestAddress moved = Alloc(kRecordBytes + 8) + shift;
        std::memmove(HostPtr(moved), HostPtr(PcmRecordAt(0)), kRecordBytes);
        GuestPtr<CollisionMeshData> m = ReadMesh(moved);
        EXPECT_STREQ(m->name, "mesh");
        EXPECT_EQ(m->wideFaces, 1u);
        EXPECT_EQ(m->vertexCount, 4u);
        EXPECT_EQ(m->faceCount, 2u);
        EXPECT_EQ(LoadFloat(m->vertices + 12 * 2 + 8), 1.0f);
        EXPECT_EQ(LoadFloat(m->faces + 32 + 12), 1.5f);
        EXPECT_EQ(Load32(m->faces + 32 + 24), 3u);
        EXPECT_EQ(float(m->boxMin.x), 1.0f);
        EXPECT_EQ(float(m->boxMax.z), 6.0f);
    }
}

TEST_F(ShapeFileTest, AShapeRecordAtAnyByteIsReadAsAnAlignedOne) {
    uint32_t size = 0;
    BuildFile(0, 2, {}, true, &size, {ShapeRecordOf(3, "capsule", 1)}, 1, 1);
    ASSERT_EQ(PrepareModelDataChecked(block_, size), 1u);
    AppendTo(kPcmList, {0x22220000, 0x22220010});
    constexpr uint32_t kRecordBytes = 80;
    for (uint32_t shift : {1u, 2u, 3u}) {
        SCOPED_TRACE(shift);
        const GuestAddress moved = Alloc(kRecordBytes + 8) + shift;
        std::memmove(HostPtr(moved), HostPtr(PcoRecordAt(0)), kRecordBytes);
        GuestPtr<CollisionShape> s(Alloc(sizeof(PairShape)));
        ShapeCapsuleConstruct(s, resource_, nullptr);
        ReadShapeRecord(s, PcoSection(), GuestPtr<ShapeRecord>(moved));
        EXPECT_STREQ(s->name, "capsule");
        EXPECT_EQ(s->kind, 3u);
        EXPECT_EQ(float(s->radius), 0.75f);
        EXPECT_EQ(float(s->size.y), 4.0f);
        EXPECT_EQ(float(s->length), 3.0f);
        EXPECT_EQ(s->meshData.Address(), 0x22220010u);
    }
}

TEST_F(ShapeFileTest, ARecordRunningPastTheFileIsRefusedEvenInASectionAlreadyConverted) {
    // A prepared file is in host order: its sections convert no record
    // again, and a record table word naming a record that runs past the
    // file's end must still be refused. A shape record 8 bytes before the
    // end; a mesh record whose words up to +64 lie in the file (no vertices,
    // no faces) and whose box does not.
    for (bool pco : {true, false}) {
        SCOPED_TRACE(pco ? "PCO" : "PCM");
        uint32_t size = 0;
        if (pco) BuildFile(0, 2, {}, true, &size, {ShapeRecordOf(1, "ball", -1)}, 1, 1);
        else BuildFile(0, 1, {PcmRecordOf(Square())}, true, &size);  // a box, no face width word
        ASSERT_EQ(PrepareModelDataChecked(block_, size), 1u);
        const GuestAddress section = pco ? PcoSection() : PcmSection();
        const GuestAddress tableA = section + Load32(section + 8);
        const GuestAddress data = tableA + 8 * Load32(section + 16);
        const GuestAddress record = (block_ + size - (pco ? 8 : 68)) & ~3u;
        if (!pco)
            for (uint32_t at : {4u, 44u, 48u, 56u, 60u}) Store32(record + at, 0);
        Store32(tableA, record - data);
        EXPECT_EQ(PrepareModelDataChecked(block_, size), 0u);
    }
}

TEST_F(ShapeFileTest, TheValidatorRefusesFacesAndArraysTheMeshCannotHold) {
    struct Case {
        const char* what;
        uint32_t badIndex;  // written over face 1's last index when not 0
        uint32_t shift;     // face array moved by this many bytes
        uint32_t accepted;
    };
    const Case cases[] = {
        {"sound", 0, 0, 1},
        {"index at the vertex count", 4, 0, 0},
        {"index far past", 0xFFFF, 0, 0},
        {"faces past the section", 0, 4096, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PcmPlan plan = Square();
        if (c.badIndex) plan.faces[1][2] = c.badIndex;
        plan.faceArrayShift = c.shift;
        uint32_t size = 0;
        const GuestAddress block = BuildFile(0, 2, {PcmRecordOf(plan)}, true, &size);
        std::vector<uint8_t> before(HostPtr(block), HostPtr(block) + size);
        EXPECT_EQ(ValidateModelData(block, size), c.accepted);
        EXPECT_EQ(PrepareModelDataChecked(block, size), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(std::memcmp(before.data(), HostPtr(block), size), 0);
        }
    }
}

TEST_F(ShapeFileTest, ARecordThatDisagreesWithItsSizingCopiesNoArray) {
    PcmPlan plan = Square();
    uint32_t size = 0;
    const GuestAddress block = BuildFile(0, 2, {PcmRecordOf(plan)}, false, &size);
    ASSERT_EQ(PrepareModelDataChecked(block, size), 1u);
    LogCapture log("io");
    GuestPtr<CollisionMeshData> m(platform::OperatorNew(sizeof(CollisionMeshData)));
    InitCollisionMesh(m, resource_);
    AllocateCollisionMeshArrays(m, 4, 1, 2);  // sized wide, the record is narrow
    ReadCollisionMeshData(m, PcmSection(), PcmRecordAt(0));
    EXPECT_EQ(LoadFloat(m->vertices + 24), 0.0f);
    EXPECT_EQ(Load32(m->faces + 12), 0u);
    EXPECT_EQ(m->wideFaces, 1u);
    EXPECT_EQ(log.CategoryLines().size(), 1u);
}

TEST_F(ShapeFileTest, ElementsInitialiseSizeCopyAndReleaseTheirArrays) {
    for (uint32_t wide : {0u, 1u}) {
        SCOPED_TRACE(wide);
        GuestPtr<CollisionMeshData> m(platform::OperatorNew(sizeof(CollisionMeshData)));
        std::memset(HostPtr(m.Address()), 0xCD, sizeof(CollisionMeshData));
        InitCollisionMesh(m, resource_);
        EXPECT_EQ(m->owner.Address(), resource_.Address());
        EXPECT_EQ(m->name[0], 0);
        EXPECT_EQ(m->vertices, 0u);
        ReleaseCollisionMeshArrays(m.Address());
        EXPECT_EQ(m->faces, 0u);
        AllocateCollisionMeshArrays(m, 3, wide, 1);
        const uint32_t stride = wide ? 32 : 24;
        for (uint32_t i = 0; i < 36; ++i) EXPECT_EQ(Load8(m->vertices + i), 0u);
        for (uint32_t i = 0; i < stride; ++i) {
            EXPECT_EQ(Load8(m->faces + i), 0u);
            Store8(m->faces + i, static_cast<uint8_t>(i + 1));
        }
        std::strcpy(m->name, "abcde");
        GuestPtr<CollisionMeshData> copy(platform::OperatorNew(sizeof(CollisionMeshData)));
        std::memset(HostPtr(copy.Address()), 0xEE, sizeof(CollisionMeshData));
        InitCollisionMesh(copy, nullptr);
        CopyCollisionMesh(copy, m);
        EXPECT_STREQ(copy->name, "abcde");
        for (uint32_t i = 5; i < 32; ++i) EXPECT_EQ(copy->name[i], 0);
        EXPECT_EQ(copy->wideFaces, wide);
        for (uint32_t i = 0; i < stride; ++i) EXPECT_EQ(Load8(copy->faces + i), i + 1);
        EXPECT_NE(copy->faces, m->faces);
        ReleaseCollisionMeshArrays(copy.Address());
        ReleaseCollisionMeshArrays(copy.Address());  // twice is harmless
        EXPECT_EQ(copy->vertices, 0u);
        EXPECT_EQ(copy->faces, 0u);
    }
}

TEST_F(ShapeFileTest, ACopiedThirtyOneCharacterNameStaysTerminated) {
    GuestPtr<CollisionMeshData> m = MeshData(Floor(1.0f)), copy = MeshData({});
    std::memset(m->name, 'x', 31);
    m->name[31] = 0;
    copy->name[31] = 'y';
    CopyCollisionMesh(copy, m);
    EXPECT_EQ(std::string(copy->name), std::string(31, 'x'));
}

// ---- shapes from PCO records -------------------------------------------------------------------

TEST_F(ShapeFileTest, ShapeRecordsLinkMeshesByTheirSectionVersion) {
    struct Case {
        int8_t minor, revision;
        int32_t index;
        bool render, data;
    };
    const Case cases[] = {{0, 9, 1, false, false},  {1, 0, 1, true, false},  {1, 1, 1, false, true},
                          {1, 1, -1, false, false}, {1, 1, 2, false, false}, {1, 0, 5, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "2." << int(c.minor) << "." << int(c.revision) << " index " << c.index);
        uint32_t size = 0;
        const GuestAddress block =
            BuildFile(0, 2, {}, true, &size, {ShapeRecordOf(1, "ball", c.index)}, c.minor, c.revision);
        ASSERT_EQ(PrepareModelDataChecked(block, size), 1u);
        AppendTo(kMeshList, {0x11110000, 0x11110010});
        AppendTo(kPcmList, {0x22220000, 0x22220010});
        GuestPtr<CollisionShape> s(Alloc(sizeof(PairShape)));
        ShapeSphereConstruct(s, resource_, nullptr);
        LoadShapeFromRecord(s, PcoSection(), GuestPtr<ShapeRecord>(PcoRecordAt(0)));
        EXPECT_EQ(s->renderMesh, c.render ? 0x11110010u : 0u);
        EXPECT_EQ(s->meshData.Address(), c.data ? 0x22220010u : 0u);
        EXPECT_STREQ(s->name, "ball");
        EXPECT_EQ(float(s->radius), 0.75f);
        EXPECT_EQ(float(s->boundingRadius), 0.75f);
    }
}

TEST_F(ShapeFileTest, NamesKeepThirtyOneCharactersAndCapsulesTheirKind) {
    uint32_t size = 0;
    const std::string longName(40, 'n');
    const GuestAddress block =
        BuildFile(0, 2, {}, false, &size, {ShapeRecordOf(3, longName, -1), ShapeRecordOf(4, std::string(31, 'm'), -1)});
    ASSERT_EQ(PrepareModelDataChecked(block, size), 1u);
    for (uint32_t i = 0; i < 2; ++i) {
        GuestPtr<CollisionShape> s(Alloc(sizeof(PairShape)));
        ShapeCapsuleConstruct(s, resource_, nullptr);
        EXPECT_EQ(s->kind, 4u);
        ReadShapeRecord(s, PcoSection(), GuestPtr<ShapeRecord>(PcoRecordAt(i)));
        EXPECT_EQ(s->kind, 3u + i);
        EXPECT_EQ(std::string(s->name), std::string(31, i == 0 ? 'n' : 'm'));
        EXPECT_EQ(float(s->length), 3.0f);
    }
}

TEST_F(ShapeFileTest, ConstructionAttachesTheNodeAndClearsTheRecord) {
    GuestPtr<SceneNode> node = CreateResourceNode(resource_);
    node->flags = 0;
    GuestPtr<CollisionShape> s(Alloc(sizeof(MeshShape)));
    std::memset(HostPtr(s.Address()), 0xAB, sizeof(MeshShape));
    ConstructMeshShape(s, resource_, node);
    EXPECT_EQ(s->classWord, image::kMeshShapeClass);
    EXPECT_EQ(s->kind, 5u);
    EXPECT_EQ(node->transformMode, 5);
    EXPECT_EQ(node->flags & kNodeActive, kNodeActive);
    EXPECT_EQ(s->contactPartner.Address(), 0u);
    EXPECT_EQ(float(s->boundingRadius), 0.0f);
    EXPECT_EQ(float(s->boundsMax.z), 0.0f);
    EXPECT_EQ(GuestPtr<MeshShape>(s.Address())->locked, 0);
    const struct {
        GuestPtr<CollisionShape> (*construct)(GuestPtr<CollisionShape>, GuestPtr<ModelResource>, GuestPtr<SceneNode>);
        uint32_t kind;
        GuestAddress classWord;
    } kinds[] = {{ShapeSphereConstruct, 1, kSphereShapeClass},
                 {ShapeBoxConstruct, 2, image::kBoxShapeClass},
                 {ShapeCapsuleConstruct, 4, image::kCapsuleShapeClass},
                 {ConstructAuxiliaryShape, 6, image::kPlainShapeClass},
                 {ShapePlainConstructSeven, 7, image::kPlainShapeClass}};
    for (const auto& k : kinds) {
        GuestPtr<CollisionShape> shape(Alloc(sizeof(PairShape)));
        k.construct(shape, resource_, nullptr);
        EXPECT_EQ(shape->kind, k.kind);
        EXPECT_EQ(shape->classWord, k.classWord);
    }
}

TEST_F(ShapeFileTest, BoundsFollowTheKind) {
    struct Case {
        uint32_t kind;
        float radius, length, sx, sy, sz;
        float bounding;
        Vec4 lo, hi;
    };
    const Case cases[] = {
        {1, 2.0f, 0, 0, 0, 0, 2.0f, {-2, -2, -2, 0}, {2, 2, 2, 0}},
        {2, 0, 0, 2, 4, 4, 3.0f, {-1, -2, -2, 0}, {1, 2, 2, 0}},
        {6, 0, 0, 2, 4, 4, 3.0f, {-1, -2, -2, 0}, {1, 2, 2, 0}},
        {4, 0.5f, 3.0f, 0, 0, 0, 1.5f, {-0.5f, -1.5f, -0.5f, 0}, {0.5f, 1.5f, 0.5f, 0}},
        {3, 2.0f, 3.0f, 0, 0, 0, 2.0f, {-2, -1.5f, -2, 0}, {2, 1.5f, 2, 0}},
        {7, 1.5f, 3.0f, 0, 0, 0, 1.5f, {-1.5f, -1.5f, -1.5f, 0}, {1.5f, 1.5f, 1.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GuestPtr<CollisionShape> s(Alloc(sizeof(PairShape)));
        ConstructCollisionShape(s, resource_, nullptr);
        s->kind = c.kind, s->radius = c.radius, s->length = c.length;
        s->size.x = c.sx, s->size.y = c.sy, s->size.z = c.sz;
        ComputeShapeBounds(s);
        EXPECT_NEAR(float(s->boundingRadius), c.bounding, 1e-5f);
        const Vec4 lo = Read(ToGuest(&s->boundsMin)), hi = Read(ToGuest(&s->boundsMax));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(lo[k], c.lo[k]);
            EXPECT_EQ(hi[k], c.hi[k]);
        }
    }
    GuestPtr<CollisionShape> mesh(Alloc(sizeof(MeshShape)));
    ConstructMeshShape(mesh, resource_, nullptr);
    mesh->meshData = MeshData(Floor(1.0f));
    mesh->meshData->boxMax.x = 3.0f, mesh->meshData->boxMax.y = 4.0f;
    ComputeShapeBounds(mesh);
    EXPECT_EQ(float(mesh->boundingRadius), 5.0f);
    EXPECT_EQ(float(mesh->halfExtents.x), 1.5f);
    EXPECT_EQ(float(mesh->halfExtents.y), 2.0f);
    EXPECT_EQ(float(mesh->boundsMax.y), 4.0f);
    // Kind 5 without any mesh and kind 0 keep what they had.
    mesh->meshData = nullptr;
    mesh->boundingRadius = 9.0f;
    ComputeShapeBounds(mesh);
    EXPECT_EQ(float(mesh->boundingRadius), 9.0f);
}

TEST_F(ShapeFileTest, CopiesLinkTheRecordAtTheSamePositionOfTheirModel) {
    std::vector<GuestAddress> own, other;
    for (int i = 0; i < 3; ++i) {
        own.push_back(MeshData(Floor(1.0f)).Address());
        other.push_back(MeshData(Floor(1.0f)).Address());
    }
    for (GuestAddress m : own) GuestPtr<CollisionMeshData>(m)->owner = resource_;
    AppendTo(kPcmList, own);
    GuestPtr<ModelResource> target(platform::OperatorNew(sizeof(ModelResource)));
    std::memset(HostPtr(target.Address()), 0, sizeof(ModelResource));
    std::swap(resource_, target);
    AppendTo(kPcmList, other);
    std::swap(resource_, target);

    GuestPtr<CollisionShape> source(Alloc(sizeof(MeshShape))), copy(Alloc(sizeof(MeshShape)));
    ConstructMeshShape(source, resource_, nullptr);
    ConstructMeshShape(copy, target, nullptr);
    std::strcpy(source->name, "hull");
    source->meshData = own[2];
    source->boundingRadius = 7.0f;
    CopyCollisionShape(copy, source);
    EXPECT_EQ(copy->meshData.Address(), other[2]);
    EXPECT_STREQ(copy->name, "hull");
    EXPECT_EQ(float(copy->boundingRadius), 7.0f);
    EXPECT_EQ(FindMeshDataIndex(own[1]), 1);
    // A record its owner does not list links nothing.
    GuestPtr<CollisionMeshData> stray = MeshData(Floor(1.0f));
    stray->owner = resource_;
    EXPECT_EQ(FindMeshDataIndex(stray), -1);
    source->meshData = stray;
    CopyCollisionShape(copy, source);
    EXPECT_EQ(copy->meshData.Address(), 0u);
}

TEST_F(ShapeFileTest, TheGeometryLockKeepsTheLatestDataAndTheDestructorReleasesIt) {
    // A render mesh with a heap storage: the locks answer its vertex and index data.
    GuestPtr<ModelMesh> mesh(Alloc(sizeof(ModelMesh)));
    ModelMeshConstruct(mesh, resource_);
    CreateMeshStorage(mesh, kGeometryHeap, 0x1, 3, kIndex16, 6, 1, 0, 0);
    ASSERT_TRUE(mesh->storage);
    GuestPtr<MeshShape> s(Alloc(sizeof(MeshShape)));
    ConstructMeshShape(GuestPtr<CollisionShape>(s.Address()), resource_, nullptr);
    // Without a render mesh nothing locks or unlocks.
    LockShapeGeometry(s);
    EXPECT_EQ(s->locked, 0);
    s->locked = 1;
    UnlockShapeGeometry(s);
    EXPECT_EQ(s->locked, 1);
    s->locked = 0;
    s->base.renderMesh = mesh.Address();
    EXPECT_EQ(GetLockedVertexData(s), 0u);
    LockShapeGeometry(s);
    LockShapeGeometry(s);
    EXPECT_EQ(s->locked, 1);
    EXPECT_EQ(GetLockedVertexData(s), uint32_t(mesh->storage->vertexData));
    EXPECT_EQ(GetMeshShapeLockedIndices(s), uint32_t(mesh->storage->indexData));
    DestroyMeshShapeBody(s);
    EXPECT_EQ(s->locked, 0);
    EXPECT_EQ(s->base.classWord, kCollisionShapeClass);
    // A render mesh without a storage locks nothing.
    GuestPtr<ModelMesh> bare(Alloc(sizeof(ModelMesh)));
    ModelMeshConstruct(bare, resource_);
    s->base.renderMesh = bare.Address();
    LockShapeGeometry(s);
    EXPECT_EQ(GetMeshShapeLockedIndices(s), 0u);
    DestroyModelMesh(mesh.Address());
}

TEST_F(ShapeFileTest, TheGuardedNormalisationWritesNoFourthWord) {
    GuestPtr<Float4> v = Vector({3, 4, 0, 7});
    Vec3NormalizeGuarded(v, v);
    EXPECT_FLOAT_EQ(float(v->x), 0.6f);
    EXPECT_FLOAT_EQ(float(v->y), 0.8f);
    EXPECT_EQ(float(v->w), 7.0f);
    GuestPtr<Float4> zero = Vector({0, 0, 0, 2}), out = Vector({5, 5, 5, 5});
    Vec3NormalizeGuarded(out, zero);
    EXPECT_EQ(float(out->x), 0.0f);
    EXPECT_EQ(float(out->w), 5.0f);
}

}  // namespace
}  // namespace game::render::collision_testing
