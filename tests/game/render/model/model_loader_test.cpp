// The model resource loader: the element lists, a whole model file loaded
// (graph, textures, materials, meshes, morph set, detail group, collision
// and further elements), the cases the loader refuses, the copy of a loaded
// model, and the morph sets, detail groups and mesh bounds it builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../device/texture_fixture.h"
#include "game/platform/empty_routines.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/render/collision/collision_shape.h"
#include "game/render/materials/texture_entry.h"
#include "game/render/mesh/mesh_bounds.h"
#include "game/render/model/collision_mesh.h"
#include "game/render/model/detail_levels.h"
#include "game/render/model/model_data.h"
#include "game/render/model/model_element_lists.h"
#include "game/render/model/model_loader.h"
#include "game/render/model/morph_targets.h"
#include "game/render/render_math.h"
#include "model_file_plan.h"
#include "model_loader_fixture.h"
#include "par_builder.h"
#include "standins/graphics/xgraphics.h"
#include "standins/xapi/file.h"
#include "support/collision_tables.h"
#include "support/log_capture.h"

namespace game::render::testing {
namespace {

using framework::Float4;
using loader_testing::ModelFilePlan;
using loader_testing::Version;

using loader_testing::LoaderTest;

// ---- element lists -------------------------------------------------------------------------

TEST_F(LoaderTest, ShapeKindsChooseTheirClassAndOthersCreateNothing) {
    GuestPtr<ModelResource> r = NewResource();
    struct Case {
        uint32_t kind;
        GuestAddress classWord;
    };
    const Case cases[] = {{0, 0},
                          {1, kSphereShapeClass},
                          {2, image::kBoxShapeClass},
                          {3, image::kCapsuleShapeClass},
                          {4, image::kCapsuleShapeClass},
                          {5, image::kMeshShapeClass},
                          {6, image::kPlainShapeClass},
                          {7, 0xFFFFFFFF},
                          {8, 0},
                          {0xFFFFFFFF, 0}};
    uint32_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GuestPtr<CollisionShape> shape = CreatePcoElement(r, Node(r, 0), c.kind);
        if (c.classWord == 0) {
            EXPECT_FALSE(shape);
        } else {
            ASSERT_TRUE(shape);
            ++expected;
            if (c.classWord != 0xFFFFFFFF) {
                EXPECT_EQ(shape->classWord, c.classWord);
            }
            EXPECT_EQ(shape->owner, r);
            EXPECT_EQ(Entry(r, kPcoList, int32_t(expected - 1)), shape.Address());
        }
        EXPECT_EQ(Count(r, kPcoList), expected);
    }
}

TEST_F(LoaderTest, AMeshElementReservesTheIndexListsAndClearingLeavesOneRoot) {
    GuestPtr<ModelResource> r = NewResource();
    for (uint32_t k = 1; k <= 3; ++k) {
        GuestPtr<ModelMesh> mesh = CreatePmeElement(r, kGeometryHeap, 0x1, 3, 0, 3, 1, 0, 0);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->owner, r);
        EXPECT_TRUE(mesh->storage);
        for (const ElementList* lists : {r->indexListsA, r->indexListsB})
            for (int i = 0; i < 3; ++i) EXPECT_GE((lists[i].items.capacity - lists[i].items.begin) / 4, k);
    }
    CreatePmaElement(r);
    CreatePteElement(r);
    CreatePmuElement(r);
    CreatePblElement(r, GuestPtr<ModelMesh>(Entry(r, kMeshList, 0)));
    CreatePloElement(r, Node(r, 0));
    CreatePcmElement(r, 3, 0, 1);
    CreatePbtElement(r);
    CreatePikElement(r);
    CreatePcoElement(r, GuestPtr<SceneNode>(nullptr), 1);
    CreateResourceNode(r);
    r->counts[0] = 9, r->word1D8 = 7;
    for (int pass = 0; pass < 2; ++pass) {  // clearing twice is harmless
        ClearModelResource(r);
        EXPECT_EQ(r->nodes.count, 1u);
        EXPECT_EQ(r->nodes.first, r->root.Address());
        for (uint32_t list = 0; list < 10; ++list) EXPECT_EQ(Count(r, ModelElementList(list)), 0u) << list;
        EXPECT_EQ(r->counts[0], 0u);
        EXPECT_EQ(r->word1D8, 0u);
    }
}

// ---- loading -----------------------------------------------------------------------------

class LoaderVersions : public LoaderTest, public ::testing::WithParamInterface<Version> {};

TEST_P(LoaderVersions, AFixtureModelLoadsWithItsGraphAndEveryElement) {
    ModelFilePlan plan;
    plan.file = GetParam();
    Place(plan);
    GuestPtr<ModelResource> r = NewResource();
    ASSERT_EQ(Load(r), 1u);

    // Nodes in record order, the root first, linked as the records say.
    ASSERT_EQ(r->nodes.count, 4u);
    EXPECT_EQ(Node(r, 0), r->root);
    const char* names[] = {"root", "body", "arm", "hand"};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_STREQ(Node(r, i)->name, names[i]);
    for (uint32_t i = 0; i < 4; ++i) {
        const auto& n = plan.nodes[i];
        GuestPtr<SceneNode> node = Node(r, i);
        EXPECT_EQ(IndexOf(r, node->parent), n.parent) << i;
        EXPECT_EQ(IndexOf(r, node->firstChild), n.child) << i;
        EXPECT_EQ(IndexOf(r, node->nextSibling), n.sibling) << i;
        EXPECT_EQ(IndexOf(r, node->scaleSource), n.scaleSource) << i;
    }
    // The tree was brought up to date: a child's world matrix holds its
    // parent's translation.
    EXPECT_FLOAT_EQ(Node(r, 3)->worldMatrix.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(Node(r, 3)->worldMatrix.m[3][2], 3.0f);

    const bool collisionMeshes = ModelFilePlan::AtLeast(plan.file, 3, 0, 7);
    const bool blends = ModelFilePlan::AtLeast(plan.file, 3, 0, 12);
    const bool chains = ModelFilePlan::AtLeast(plan.file, 3, 3, 0);
    EXPECT_EQ(Count(r, kMeshList), 2u);
    EXPECT_EQ(Count(r, kMaterialList), 2u);
    EXPECT_EQ(Count(r, kTextureList), 2u);
    EXPECT_EQ(Count(r, kPblList), 1u);
    EXPECT_EQ(Count(r, kPloList), 1u);
    EXPECT_EQ(Count(r, kPmuList), 1u);
    EXPECT_EQ(Count(r, kPcoList), 1u);
    EXPECT_EQ(Count(r, kPcmList), collisionMeshes ? 1u : 0u);
    EXPECT_EQ(Count(r, kPbtList), blends ? 1u : 0u);
    EXPECT_EQ(Count(r, kPikList), chains ? 1u : 0u);
    EXPECT_EQ(r->counts[0], 4u);
    EXPECT_EQ(r->counts[1], 1u);
    EXPECT_EQ(r->counts[2], 1u);

    // Textures from the package, materials pointing at them, the layer set.
    GuestPtr<TextureEntry> skin(Entry(r, kTextureList, 0)), cloth(Entry(r, kTextureList, 1));
    EXPECT_STREQ(skin->name, "skin");
    EXPECT_STREQ(cloth->name, "cloth");
    EXPECT_TRUE(skin->texture);
    GuestPtr<TextureLayerSet> layers(Entry(r, kPmuList, 0));
    EXPECT_EQ(layers->entries[0], skin);
    EXPECT_EQ(layers->entries[1], cloth);
    GuestPtr<ParamBlockObject> m0(Entry(r, kMaterialList, 0)), m1(Entry(r, kMaterialList, 1));
    EXPECT_EQ(Load32(m0.Address() + 132), skin.Address());
    EXPECT_EQ(Load32(m0.Address() + 224), cloth.Address());
    EXPECT_EQ(Load32(m1.Address() + 132), cloth.Address());
    EXPECT_EQ(GetLinkLayerSet(m0), layers.Address());
    // No file was opened: every image came from the package.
    EXPECT_TRUE(xapi::RequestedFilePaths().empty());

    // Meshes with their storages, draw groups on the materials, bindings.
    GuestPtr<ModelMesh> base(Entry(r, kMeshList, 0)), target(Entry(r, kMeshList, 1));
    for (GuestPtr<ModelMesh> mesh : {base, target}) {
        ASSERT_TRUE(mesh->storage);
        EXPECT_EQ(mesh->storage->vertexCount, 3u);
        EXPECT_NE(mesh->storage->vertexDeclaration, 0u);
        ASSERT_EQ(platform::VectorWordCount(mesh->drawGroups.items), 2u);
        EXPECT_EQ(GuestPtr<MeshDrawGroup>(GetPointerArrayEntryAt120(mesh.Address(), 1))->material, m1.Address());
        ASSERT_EQ(platform::VectorWordCount(mesh->bindings.items), 1u);
    }
    EXPECT_EQ(GuestPtr<MeshNodeBinding>(Load32(base->bindings.items.begin))->node, Node(r, 1));

    // The morph set on mesh 0 with mesh 1 as its target.
    GuestPtr<PblElement> morph(Entry(r, kPblList, 0));
    EXPECT_EQ(morph->baseMesh, base.Address());
    EXPECT_EQ(base->pblElement, morph.Address());
    ASSERT_EQ(platform::VectorWordCount(morph->targets), 1u);
    GuestPtr<PblTarget> t(Load32(morph->targets.begin));
    EXPECT_EQ(t->mesh, target.Address());
    EXPECT_FLOAT_EQ(t->weight, 0.5f);
    EXPECT_STREQ(t->name, "shape0");
    EXPECT_EQ(target->kind, 2u);

    // The detail group: pivot node 2 (mode 7), levels on nodes 3 and 1.
    GuestPtr<PloElement> group(Entry(r, kPloList, 0));
    EXPECT_EQ(group->pivot, Node(r, 2));
    EXPECT_EQ(Node(r, 2)->transformMode, 7);
    ASSERT_EQ(platform::VectorWordCount(group->levels), 2u);
    EXPECT_EQ(GetPloLevel(group, 0)->node, Node(r, 3));
    EXPECT_FLOAT_EQ(GetPloLevel(group, 0)->limit, 10.0f);
    EXPECT_EQ(Node(r, 3)->nodeListObject, group.Address());

    // The shape at node 1, read from its record.
    GuestPtr<CollisionShape> shape(Entry(r, kPcoList, 0));
    EXPECT_EQ(shape->node, Node(r, 1));
    EXPECT_STREQ(shape->name, "shape");
    if (collisionMeshes) {
        EXPECT_EQ(GuestPtr<CollisionMeshData>(Entry(r, kPcmList, 0))->faceCount, 1u);
    }
    if (blends) {
        EXPECT_EQ(GuestPtr<PbtElement>(Entry(r, kPbtList, 0))->countA, 1u);
    }
    if (chains) {
        EXPECT_EQ(GuestPtr<PikElement>(Entry(r, kPikList, 0))->end, Node(r, 3));
    }

    // The bounding sphere around both meshes' spheres.
    EXPECT_GT(float(r->sphereRadius), 0.0f);
    EXPECT_FLOAT_EQ(r->sphereCentre[3], 1.0f);
    for (GuestPtr<ModelMesh> mesh : {base, target}) {
        for (int k = 0; k < 3; ++k) {
            const float c = Load32(mesh.Address() + 168 + 4 * k) ? LoadFloat(mesh.Address() + 168 + 4 * k) : 0.0f;
            const float d = c - float(r->sphereCentre[k]);
            EXPECT_LE(std::fabs(d), float(r->sphereRadius) + 1e-4f);
        }
    }

    // A second load of the same resource empties it first.
    Place(plan);
    ASSERT_EQ(Load(r), 1u);
    EXPECT_EQ(r->nodes.count, 4u);
    EXPECT_EQ(Count(r, kMeshList), 2u);
}

INSTANTIATE_TEST_SUITE_P(Files, LoaderVersions,
                         ::testing::Values(Version{3, 0, 5}, Version{3, 0, 7}, Version{3, 0, 12}, Version{3, 3, 0}),
                         [](const auto& info) {
                             return "v" + std::to_string(info.param[0]) + "_" + std::to_string(info.param[1]) + "_" +
                                    std::to_string(info.param[2]);
                         });

TEST_F(LoaderTest, AVersion2_2_0FixtureIsRefusedWholeAndItsLayoutLoadsAs3_0_0) {
    // The oldest layout: collision shapes, but no collision meshes, pose
    // blends or direction records. Model data below major version 3 is
    // neither prepared nor loaded: the validator refuses it, and the loader
    // empties the resource and leaves the block as it was.
    ModelFilePlan plan;
    plan.file = {2, 2, 0};
    guest::testing::PmdFile file = plan.Build();
    std::vector<std::string> tags;
    for (const auto& section : file.sections()) tags.push_back(section.tag);
    EXPECT_NE(std::find(tags.begin(), tags.end(), "PCO"), tags.end());
    for (const char* absent : {"PCM", "PBT", "PIK"}) EXPECT_EQ(std::find(tags.begin(), tags.end(), absent), tags.end());
    bytes_ = file.Build(false);
    file_ = PlaceBytes(bytes_.data(), Size());
    const std::vector<uint8_t> before(HostPtr(file_), HostPtr(file_) + Size());
    EXPECT_EQ(ValidateModelData(file_, Size()), 0u);
    GuestPtr<ModelResource> r = NewResource();
    CreateResourceNode(r);
    EXPECT_EQ(Load(r), 0u);
    EXPECT_EQ(r->nodes.count, 1u);
    for (uint32_t list = 0; list < 10; ++list) EXPECT_EQ(Count(r, ModelElementList(list)), 0u);
    EXPECT_EQ(std::vector<uint8_t>(HostPtr(file_), HostPtr(file_) + Size()), before);
    // The same sections in a 3.0.0 file load: the graph, the shape, and
    // nothing of the later sections.
    plan.file = {3, 0, 0};
    Place(plan);
    ASSERT_EQ(Load(r), 1u);
    ASSERT_EQ(r->nodes.count, 4u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(IndexOf(r, Node(r, i)->parent), plan.nodes[i].parent) << i;
    EXPECT_EQ(Count(r, kMeshList), 2u);
    EXPECT_EQ(Count(r, kPcoList), 1u);
    for (ModelElementList list : {kPcmList, kPbtList, kPikList}) EXPECT_EQ(Count(r, list), 0u);
}

TEST_F(LoaderTest, RefusedFilesLeaveTheResourceEmpty) {
    struct Case {
        const char* name;
        bool nullData;
        Version version;
        int cutBytes;     // the size handed to the loader is this much short
        int dropSection;  // index of a section left out, or -1
        int8_t pmeMajor;  // the PME section's major version
        char letter;      // the file's first letter
    };
    const Case cases[] = {
        {"no data", true, {3, 0, 0}, 0, -1, 3, 'P'},
        {"major version 2", false, {2, 2, 0}, 0, -1, 3, 'P'},
        {"not a model file", false, {3, 0, 0}, 0, -1, 3, 'Q'},
        {"size short by one byte", false, {3, 3, 0}, 1, -1, 3, 'P'},
        {"chain section missing", false, {3, 3, 0}, 0, 11, 3, 'P'},
        {"collision meshes missing", false, {3, 0, 7}, 0, 8, 3, 'P'},
        {"mesh section below its minimum", false, {3, 0, 0}, 0, -1, 2, 'P'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFilePlan plan;
        plan.file = c.version;
        guest::testing::PmdFile file = plan.Build();
        if (c.dropSection >= 0) file.sections().erase(file.sections().begin() + c.dropSection);
        file.Section("PME").version[0] = c.pmeMajor;
        bytes_ = file.Build(false);
        bytes_[0] = static_cast<uint8_t>(c.letter);
        file_ = PlaceBytes(bytes_.data(), Size());
        const std::vector<uint8_t> before(HostPtr(file_), HostPtr(file_) + Size());
        GuestPtr<ModelResource> r = NewResource();
        CreateResourceNode(r);
        const uint32_t result =
            LoadModelResource(r, c.nullData ? 0 : file_, 0, 0, kGeometryHeap, 0, 0, Size() - c.cutBytes, 0);
        EXPECT_EQ(result, 0u);
        // Without data nothing happens; otherwise the resource was emptied.
        EXPECT_EQ(r->nodes.count, c.nullData ? 2u : 1u);
        for (uint32_t list = 0; list < 10; ++list) EXPECT_EQ(Count(r, ModelElementList(list)), 0u);
        // A refused block is left as it was.
        EXPECT_EQ(std::vector<uint8_t>(HostPtr(file_), HostPtr(file_) + Size()), before);
    }
}

TEST_F(LoaderTest, AnOlderFileExpectsTheListedBlendSectionInPlaceOfCollisionMeshes) {
    ModelFilePlan plan;
    plan.file = {3, 0, 5};
    guest::testing::PmdFile file = plan.Build();
    // A collision-mesh section where the 3.0.5 file has its blend section.
    for (auto& s : file.sections())
        if (s.tag == "PBT") s.tag = "PCM";
    bytes_ = file.Build(false);
    file_ = PlaceBytes(bytes_.data(), Size());
    EXPECT_EQ(Load(NewResource()), 0u);
}

TEST_F(LoaderTest, EdgeCasesOfGroupsMeshesAndTexturesWithoutAPackage) {
    // A group whose count word is 0 builds nothing and is not counted; a
    // model without meshes has the unit centre and radius 0; without a
    // package the textures are looked for as loose files in the model folder.
    ModelFilePlan plan;
    plan.file = {3, 0, 7};
    plan.groupCountWord = 0;
    plan.meshes.clear();
    plan.morphBase = 0;
    StoreFloat(kOneAddress, 1.0f), StoreFloat(kZeroAddress, 0.0f);
    // Without meshes the morph set names none: it is left out.
    guest::testing::PmdFile file = plan.Build();
    file.Section("PBL").records.clear();
    bytes_ = file.Build(false);
    file_ = PlaceBytes(bytes_.data(), Size());
    GuestPtr<ModelResource> r = NewResource();
    std::strcpy(r->directory, "models\\");
    ASSERT_EQ(LoadModelResource(r, file_, 0, 0, kGeometryHeap, 0, 0, Size(), 0), 1u);
    EXPECT_EQ(Count(r, kPloList), 0u);
    EXPECT_EQ(r->counts[1], 0u);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(r->sphereCentre[k], 1.0f);
    EXPECT_FLOAT_EQ(r->sphereRadius, 0.0f);
    const std::vector<std::string> paths = xapi::RequestedFilePaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_NE(paths[0].find("skin.tex"), std::string::npos) << paths[0];
    EXPECT_NE(paths[1].find("cloth.tex"), std::string::npos) << paths[1];
    EXPECT_NE(paths[0].find("models"), std::string::npos) << paths[0];
}

TEST_F(LoaderTest, NodeIndexesPastTheListGiveNoLinks) {
    ModelFilePlan plan;
    plan.nodes[2].sibling = 9;
    plan.nodes[2].parent = -1;
    plan.nodes[3].scaleSource = 4;
    Place(plan);
    GuestPtr<ModelResource> r = NewResource();
    ASSERT_EQ(Load(r), 1u);
    EXPECT_FALSE(Node(r, 2)->nextSibling);
    EXPECT_FALSE(Node(r, 2)->parent);
    EXPECT_FALSE(Node(r, 3)->scaleSource);
}

TEST_F(LoaderTest, TheValidatorRefusesMorphAndDetailIndexesOutsideTheirLists) {
    struct Case {
        const char* name;
        int32_t morphBase, morphTarget, pivot, level;
    };
    const Case cases[] = {
        {"base mesh past the list", 2, 1, 2, 3},   {"negative base mesh", -1, 1, 2, 3},
        {"target mesh past the list", 0, 2, 2, 3}, {"pivot past the nodes", 0, 1, 4, 3},
        {"negative pivot", 0, 1, -1, 3},           {"level node past the nodes", 0, 1, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFilePlan plan;
        plan.morphBase = c.morphBase;
        plan.morphTargets = {{c.morphTarget, 0.5f}};
        plan.groupPivot = c.pivot;
        plan.levels = {{c.level, 1.0f}};
        Place(plan);
        EXPECT_EQ(ValidateModelData(file_, Size()), 0u);
        EXPECT_EQ(Load(NewResource()), 0u);
    }
    // A record off a word boundary is refused too (the builders read words).
    {
        ModelFilePlan plan;
        Place(plan);
        const uint32_t entry = guest::testing::PmdFile::kFirstSection + 20 + 4;  // PTR table A, record 1
        Store32(file_ + entry, Load32(file_ + entry) + 2);
        EXPECT_EQ(ValidateModelData(file_, Size()), 0u);
    }
    // A target index of -1 is no target, and a group that builds nothing is
    // not checked.
    ModelFilePlan plan;
    plan.morphTargets = {{-1, 0.5f}};
    plan.groupPivot = 99;
    plan.groupCountWord = 0;
    Place(plan);
    GuestPtr<ModelResource> r = NewResource();
    ASSERT_EQ(Load(r), 1u);
    EXPECT_EQ(GuestPtr<PblTarget>(Load32(GuestPtr<PblElement>(Entry(r, kPblList, 0))->targets.begin))->mesh, 0u);
}

// ---- copies -----------------------------------------------------------------------------

TEST_F(LoaderTest, ACloneEqualsItsSource) {
    ModelFilePlan plan;
    Place(plan);
    GuestPtr<ModelResource> source = NewResource();
    ASSERT_EQ(Load(source), 1u);
    GuestPtr<ModelResource> copy = NewResource();
    CopyModelResource(source, copy, 0);

    ASSERT_EQ(copy->nodes.count, source->nodes.count);
    for (uint32_t i = 0; i < 4; ++i) {
        GuestPtr<SceneNode> s = Node(source, i), d = Node(copy, i);
        // The copy's root keeps its constructed settings; only its links
        // are copied.
        if (i > 0) {
            EXPECT_STREQ(d->name, s->name);
        }
        EXPECT_EQ(d->owner, copy);
        EXPECT_EQ(IndexOf(copy, d->parent), IndexOf(source, s->parent)) << i;
        EXPECT_EQ(IndexOf(copy, d->firstChild), IndexOf(source, s->firstChild)) << i;
        EXPECT_EQ(IndexOf(copy, d->nextSibling), IndexOf(source, s->nextSibling)) << i;
        EXPECT_EQ(IndexOf(copy, d->scaleSource), IndexOf(source, s->scaleSource)) << i;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) EXPECT_FLOAT_EQ(d->worldMatrix.m[row][col], s->worldMatrix.m[row][col]);
    }
    for (uint32_t list = 0; list < 10; ++list)
        EXPECT_EQ(Count(copy, ModelElementList(list)), Count(source, ModelElementList(list))) << list;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(copy->counts[k], source->counts[k]);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(copy->sphereCentre[k], source->sphereCentre[k]);
    EXPECT_FLOAT_EQ(copy->sphereRadius, source->sphereRadius);

    // Materials point at the copy's own textures and layer set.
    for (int32_t m = 0; m < 2; ++m) {
        const GuestAddress s = Entry(source, kMaterialList, m), d = Entry(copy, kMaterialList, m);
        for (uint32_t field : {132u, 224u}) {
            const int32_t index = GetTextureEntryIndex(GuestPtr<TextureEntry>(Load32(s + field)));
            EXPECT_EQ(Load32(d + field), Entry(copy, kTextureList, index)) << field;
        }
    }
    EXPECT_EQ(GetLinkLayerSet(GuestPtr<ParamBlockObject>(Entry(copy, kMaterialList, 0))), Entry(copy, kPmuList, 0));
    // Meshes share their storages; the morph set and group name the copy's.
    GuestPtr<ModelMesh> sourceMesh(Entry(source, kMeshList, 0)), copyMesh(Entry(copy, kMeshList, 0));
    EXPECT_EQ(copyMesh->storage, sourceMesh->storage);
    EXPECT_EQ(sourceMesh->storage->referenceCount, 2u);
    GuestPtr<PblElement> morph(Entry(copy, kPblList, 0));
    EXPECT_EQ(morph->baseMesh, copyMesh.Address());
    EXPECT_EQ(GuestPtr<PblTarget>(Load32(morph->targets.begin))->mesh, Entry(copy, kMeshList, 1));
    GuestPtr<PloElement> group(Entry(copy, kPloList, 0));
    EXPECT_EQ(group->pivot, Node(copy, 2));
    EXPECT_EQ(GetPloLevel(group, 0)->node, Node(copy, 3));
    EXPECT_EQ(GuestPtr<CollisionShape>(Entry(copy, kPcoList, 0))->node, Node(copy, 1));
    EXPECT_EQ(GuestPtr<PikElement>(Entry(copy, kPikList, 0))->owner, copy);

    // Nodes added to the source after the load are copied only when asked.
    CreateResourceNode(source);
    GuestPtr<ModelResource> recorded = NewResource(), live = NewResource();
    CopyModelResource(source, recorded, 0);
    CopyModelResource(source, live, 1);
    EXPECT_EQ(recorded->nodes.count, 4u);
    EXPECT_EQ(live->nodes.count, 5u);
}

// ---- morph sets ------------------------------------------------------------------------------

class MorphTest : public LoaderTest {
protected:
    MorphTest() {
        r_ = NewResource();
        for (int i = 0; i < 6; ++i) meshes_.push_back(CreatePmeElement(r_, 1, 0x1, 3, 0, 3, 1, 0, 0));
        set_ = CreatePblElement(r_, meshes_[0]);
    }
    GuestPtr<ModelResource> r_;
    std::vector<GuestPtr<ModelMesh>> meshes_;
    GuestPtr<PblElement> set_;
};

TEST_F(MorphTest, TheRefreshChoosesAtMostFourTargetsAboveTheThreshold) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> targets;  // mesh (-1: none), weight
        std::vector<float> chosen;
    };
    const Case cases[] = {
        {"five above: the first four", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {1, 2, 3, 4}},
        {"negative weight kept", {{1, -0.8f}}, {-0.8f}},
        {"below the threshold", {{1, 0.05f}, {2, -0.05f}, {3, 0.5f}}, {0.5f}},
        {"no mesh never chosen", {{-1, 9.0f}, {2, 0.25f}}, {0.25f}},
        {"not a number is chosen", {{1, std::nanf("")}}, {std::nanf("")}},
        {"no targets", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPblTargets(set_);
        for (auto [mesh, weight] : c.targets)
            AddPblTarget(set_, mesh < 0 ? GuestPtr<ModelMesh>(nullptr) : meshes_[mesh], weight);
        RefreshPblElement(set_);
        for (uint32_t k = 0; k < 4; ++k) {
            if (k < c.chosen.size()) {
                if (std::isnan(c.chosen[k])) EXPECT_TRUE(std::isnan(float(set_->activeWeights[k])));
                else EXPECT_FLOAT_EQ(set_->activeWeights[k], c.chosen[k]);
                EXPECT_NE(set_->activeStorages[k], 0u);
            } else {
                EXPECT_EQ(Load32(set_.Address() + 88 + 4 * k), 0u);
                EXPECT_EQ(set_->activeStorages[k], 0u);
            }
        }
    }
    // The weight source lends its weights before the choice.
    ClearPblTargets(set_);
    AddPblTarget(set_, meshes_[1], 0.0f);
    GuestPtr<PblElement> other = CreatePblElement(r_, meshes_[2]);
    AddPblTarget(other, meshes_[3], 0.75f);
    set_->weightSource = other.Address();
    RefreshPblElement(set_);
    EXPECT_FLOAT_EQ(set_->activeWeights[0], 0.75f);
    EXPECT_EQ(set_->activeStorages[0], meshes_[1]->storage.Address());
}

TEST_F(MorphTest, TwoActiveTargetsBindTwoStreamsAndClearTheOtherStages) {
    Activate();
    AddPblTarget(set_, meshes_[1], 0.5f);
    AddPblTarget(set_, meshes_[2], 0.5f);
    RefreshPblElement(set_);
    BindMorphStreams(set_);
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(w()->flagsB[1 + k], k < 2 ? 1 : 0) << k;
        EXPECT_EQ(w()->flagsB[5 + k], k < 2 ? 1 : 0) << k;
    }
    UnbindMorphStreams(set_);
    for (uint32_t k = 0; k < 2; ++k) EXPECT_EQ(w()->flagsB[1 + k], 0) << k;
}

// ---- detail groups -------------------------------------------------------------------------

TEST_F(LoaderTest, TheScaledDistanceShowsOneLevel) {
    GuestPtr<ModelResource> r = NewResource();
    GuestPtr<SceneNode> pivot = CreateResourceNode(r);
    std::vector<GuestPtr<SceneNode>> nodes;
    for (int i = 0; i < 3; ++i) nodes.push_back(CreateResourceNode(r));
    GuestPtr<PloElement> group = CreatePloElement(r, pivot);
    // The view-angle inputs give an angle A with fov / A = 1: the scaled
    // distance is the distance minus the offset.
    StoreFloat(image::kDetailDistanceOffset, 0.0f);
    StoreFloat(image::kDetailViewAngleA, 1.0f);
    StoreFloat(kDetailViewAngleBAddress, 1.0f);
    ts().fov = AngleFromRatio(1.0f, 1.0f);
    struct Case {
        std::vector<float> limits;
        float distance;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {{10, 20, 0}, 15, {false, true, false}},
        {{10, 20, 0}, 25, {false, false, true}},
        {{10, 20}, 30, {false, false}},
        {{0, 10, 20}, 5, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        ClearPloLevels(group);
        for (size_t i = 0; i < c.limits.size(); ++i) AddPloLevel(group, nodes[i], c.limits[i]);
        pivot->worldMatrix = framework::Matrix44{};
        for (int k = 0; k < 4; ++k) pivot->worldMatrix.m[k][k] = 1.0f;
        for (int k = 0; k < 4; ++k) pivot->rotatePivot.x = 0, pivot->rotatePivot.y = 0, pivot->rotatePivot.z = 0;
        pivot->rotatePivot.w = 1.0f;
        ts().eye[0] = c.distance, ts().eye[1] = 0.0f, ts().eye[2] = 0.0f;
        RefreshPloElement(group);
        for (size_t i = 0; i < c.limits.size(); ++i) EXPECT_EQ((nodes[i]->flags & kNodeShown) != 0, c.shown[i]) << i;
    }
    PloElementDestruct(group.Address());
    for (GuestPtr<SceneNode> n : nodes) EXPECT_EQ(n->nodeListObject, 0u);
    EXPECT_EQ(group->levels.begin, 0u);
}

// ---- mesh bounds ---------------------------------------------------------------------------

TEST_F(LoaderTest, MeshBoundsFollowShownBindingsAndTheirDetailLevels) {
    ModelFilePlan plan;
    Place(plan);
    GuestPtr<ModelResource> r = NewResource();
    ASSERT_EQ(Load(r), 1u);
    GuestPtr<ModelMesh> mesh(Entry(r, kMeshList, 0));
    GuestPtr<MeshNodeBinding> binding(Load32(mesh->bindings.items.begin));
    GuestPtr<SceneNode> node = binding->node;
    // Node 1 sits at x = 1: the storage box (-1..1, -2..2, -3..3) moves there.
    EXPECT_FLOAT_EQ(binding->base.sphere[0], 1.0f);
    EXPECT_FLOAT_EQ(binding->base.sphereRadius, std::sqrt(1.0f + 4.0f + 9.0f));
    EXPECT_EQ(binding->base.sphereComputed, 1);
    EXPECT_EQ(mesh->anyBindingShown, 1);

    // Unforced and unchanged: the sphere stays, the mesh box comes from the
    // cached node box.
    binding->base.sphere[0] = 42.0f;
    EXPECT_EQ(UpdateMeshBounds(mesh, 0), 1u);
    EXPECT_FLOAT_EQ(binding->base.sphere[0], 42.0f);
    EXPECT_FLOAT_EQ(mesh->sphereCentre.x, 1.0f);
    // A world change recomputes it and clears the flag.
    node->flags = node->flags | kNodeWorldChanged;
    UpdateMeshBounds(mesh, 0);
    EXPECT_FLOAT_EQ(binding->base.sphere[0], 1.0f);
    EXPECT_EQ(node->flags & kNodeWorldChanged, 0u);

    // Detail levels: switch off gives 2; thresholds by the scaled distance.
    struct Case {
        uint8_t detailSwitch;
        float eyeX;
        uint32_t level;
    };
    ts().detailThreshold0 = 100.0f;
    ts().detailThreshold1 = 50.0f;
    const float k = static_cast<float>(std::atan(1.0)) * 2.0f;  // the scale constant of this suite
    const float radius = binding->base.sphereRadius;
    const Case cases[] = {{0, 1000.0f, 2},
                          {1, 1.0f + radius + 200.0f * k, 0},
                          {1, 1.0f + radius + 75.0f * k, 1},
                          {1, 1.0f + radius + 10.0f * k, 2},
                          {1, 1.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eyeX);
        w()->byteStates[kStateDetailLevels] = c.detailSwitch;
        ts().eye[0] = c.eyeX, ts().eye[1] = 0.0f, ts().eye[2] = 0.0f;
        UpdateMeshBounds(mesh, 0);
        EXPECT_EQ(binding->detailLevel, c.level);
    }

    // No shown binding: nothing changes and the answer is 0.
    SetObjectFlagBit0(node, 0);
    mesh->sphereRadius = 7.0f;
    binding->detailLevel = 9;
    EXPECT_EQ(UpdateMeshBounds(mesh, 1), 0u);
    EXPECT_FLOAT_EQ(mesh->sphereRadius, 7.0f);
    EXPECT_EQ(binding->detailLevel, 9u);
}

}  // namespace
}  // namespace game::render::testing
