// The fixture game's prop model, loaded by the model loader: its two tags
// and their blended glows hang on nodes that turn with the view, and every
// draw group of its meshes is drawn in a mode the geometry draw knows (a
// triangle list or strip), so each draw counts its triangles; the body's
// instance description names its depth-sorted parts.
#include <string_view>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/render/device/transform_state.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/node_transform.h"
#include "game/render/model_instance.h"
#include "model_loader_fixture.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/model_meshes.h"
#include "tools/fixture_game/particle_data.h"

namespace game::render::testing {
namespace {

using guest::testing::PmdFile;
using guest::testing::PmdRecord;
using loader_testing::LoaderTest;

// The prop's model data as the fighters' part files hold it: its one node
// (the skeleton's), then what the fixture's meshes add.
std::vector<uint8_t> PropModelData() {
    PmdFile file(3, 3, 0);
    file.AddRequired(3, 3, 0);
    auto& nodes = file.Section("PTR");
    nodes.version[0] = 2, nodes.version[1] = 0, nodes.version[2] = 3;
    PmdRecord r(284);
    r.Head(284, 0, "prop");
    r.Word(44, 0xFFFFFFFF).Word(48, 0xFFFFFFFF).Word(52, 0xFFFFFFFF).Word(56, 0);
    r.Float(72, 1.0f);
    for (int k = 0; k < 4; ++k) r.Float(92 + 4 * k, 1.0f);
    for (int k = 0; k < 4; ++k) r.Float(204 + 20 * k, 1.0f);
    r.Word(268, 1).Word(272, 0).Float(276, 0.0f).Word(280, 0xFFFFFFFF);
    nodes.records.push_back(r);
    fixture::AddModelMeshes(file, fixture::MeshedModel::kProp);
    return file.Build(false);
}

class FixtureModelsTest : public LoaderTest {
protected:
    FixtureModelsTest() {
        g_geometryImageData.primitiveTypes[0] = 4;
        g_geometryImageData.primitiveTypes[1] = 6;
        bytes_ = PropModelData();
        file_ = PlaceBytes(bytes_.data(), Size());
        prop_ = NewResource();
        EXPECT_EQ(Load(prop_), 1u);
    }
    GuestPtr<ModelResource> prop_;
};

TEST_F(FixtureModelsTest, ThePropsTagsHangOnNodesThatFaceTheView) {
    GuestPtr<SceneNode> root = Node(prop_, 0);
    const struct {
        uint32_t node;
        int32_t kind;
    } cases[] = {{1, 1}, {2, 2}};
    for (const auto& c : cases) {
        GuestPtr<SceneNode> n = Node(prop_, c.node);
        ASSERT_TRUE(n) << c.node;
        EXPECT_EQ(n->facingKind, c.kind) << c.node;
        EXPECT_EQ(n->parent, root) << c.node;
    }
    EXPECT_EQ(root->firstChild, Node(prop_, 1));
    EXPECT_EQ(Node(prop_, 1)->nextSibling, Node(prop_, 2));

    // Seen from a camera on the x axis, the facing node's frame is the
    // camera's facing matrix at the node's place; the turning one keeps its
    // vertical axis.
    for (int k = 0; k < 3; ++k) ts().eye[k] = k == 0 ? 20.0f : 0.0f, ts().target[k] = 0.0f, ts().up[k] = 0.0f;
    ts().up[1] = 1.0f;
    ts().changeWord = ts().changeWord | kViewStale | kCameraFacingStale;
    const GuestPtr<RenderDeviceWrapper> wrapper = GraphicsRootRecord()->wrapper;
    for (uint32_t i : {1u, 2u}) {
        GuestPtr<SceneNode> n = Node(prop_, i);
        BuildFacingNodeMatrix(n);
        const GuestPtr<framework::Matrix44> facing =
            i == 1 ? GetCameraFacingMatrix(wrapper) : GetCameraYawMatrix(wrapper);
        const framework::Matrix44& world = n->worldMatrix;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(float(world.m[row][col]), float(facing->m[row][col]), 1e-5f) << i << " " << row << col;
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(float(world.m[3][col]),
                        float(n->translation.x) * (col == 0) + float(n->translation.y) * (col == 1) +
                            float(n->translation.z) * (col == 2),
                        1e-5f)
                << i;
        EXPECT_NEAR(float(world.m[1][1]), i == 2 ? 1.0f : float(facing->m[1][1]), 1e-5f) << i;
    }
}

TEST_F(FixtureModelsTest, EveryDrawGroupIsAListOrAStripAndDrawsItsTriangles) {
    const uint32_t meshes = Count(prop_, kMeshList);
    ASSERT_EQ(meshes, 5u);
    uint32_t strips = 0;
    for (uint32_t i = 0; i < meshes; ++i) {
        GuestPtr<ModelMesh> mesh(Entry(prop_, kMeshList, static_cast<int32_t>(i)));
        const platform::WordVector& groups = mesh->drawGroups.items;
        ASSERT_GT(platform::VectorWordCount(groups), 0u) << i;
        for (uint32_t g = 0; g < platform::VectorWordCount(groups); ++g) {
            GuestPtr<MeshDrawGroup> group(Load32(groups.begin + 4 * g));
            const uint32_t mode = group->mode, count = group->indexCount;
            ASSERT_LT(mode, 2u) << i << " " << g;
            strips += mode;
            // 12 triangles a box: two lists of 18 indices, or one strip of 14.
            const uint32_t expected = mode == 0 ? count / 3 : count - 2;
            EXPECT_EQ(expected, mode == 0 ? 6u : 12u) << i << " " << g;
            EXPECT_EQ(
                DrawGeometryStorage(mesh->storage, mode, group->firstIndex, count, group->minVertex, group->maxVertex),
                expected)
                << i << " " << g;
        }
    }
    EXPECT_EQ(strips, 1u);
    // The tags' glows are blended: added, then alpha blended.
    const uint32_t blends[5] = {0, 0, 0, 2, 1};
    for (uint32_t i = 0; i < meshes; ++i)
        EXPECT_EQ(GuestPtr<ModelMesh>(Entry(prop_, kMeshList, static_cast<int32_t>(i)))->blendKind, blends[i]) << i;
}

// The body's instance description names two depth-sorted parts: the head,
// and the left arm, skinned on the processor (version 6 gives it its own
// skinned copy of its mesh).
TEST(FixtureInstancePartsTest, TheHeadAndTheSkinnedLeftArmAreDepthSortedParts) {
    fixture::Bytes description(112, 0);
    fixture::AddInstanceParts(description);
    ASSERT_EQ(fixture::GetBe32(description, 28), 2u);
    const uint32_t records = fixture::GetBe32(description, 32);
    const struct {
        const char* name;
        uint16_t flags;
    } cases[] = {{"head", kMeshDepthSorted}, {"arm_l", kMeshDepthSorted | kMeshSkinned}};
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t at = records + kVmpMeshRecordSize * i;
        ASSERT_LE(at + kVmpMeshRecordSize, description.size());
        EXPECT_EQ(description[at + 2] << 8 | description[at + 3], cases[i].flags) << i;
        EXPECT_STREQ(reinterpret_cast<const char*>(description.data() + at + 4), cases[i].name) << i;
        EXPECT_EQ(fixture::GetBe32(description, at + 36), 36u) << i;
    }
}

// The course's last stage: its model's second node, a child of the stage's
// node off the centre, is the node its description's following companion
// set (one binding more than the plain description's) names as its first
// point, so that set's point stands outside the companion follow bounds.
class FixtureStageModelTest : public LoaderTest {};

TEST_F(FixtureStageModelTest, TheFollowingCompanionSetsPointNamesTheNodeOffTheCentre) {
    PmdFile file(3, 0, 0);
    file.AddRequired();
    fixture::AddModelMeshes(file, fixture::MeshedModel::kCompanionStage);
    bytes_ = file.Build(false);
    file_ = PlaceBytes(bytes_.data(), Size());
    GuestPtr<ModelResource> stage = NewResource();
    ASSERT_EQ(Load(stage), 1u);
    const GuestPtr<SceneNode> root = Node(stage, 0), companion = Node(stage, 1);
    ASSERT_TRUE(root && companion);
    EXPECT_STREQ(companion->name, fixture::particles::kCompanionNodeName);
    EXPECT_EQ(companion->parent, root);
    EXPECT_EQ(root->firstChild, companion);
    EXPECT_FLOAT_EQ(companion->translation.x, fixture::particles::kCompanionNodeX);
    EXPECT_FLOAT_EQ(companion->translation.z, 0.0f);

    const fixture::Bytes plain = fixture::particles::StageEffectDescription();
    const fixture::Bytes following = fixture::particles::StageEffectDescription(true);
    const uint32_t count = fixture::GetBe32(following, offsetof(VmpBlock, bindingCount));
    ASSERT_EQ(count, fixture::GetBe32(plain, offsetof(VmpBlock, bindingCount)) + 1);
    const uint32_t last =
        fixture::GetBe32(following, offsetof(VmpBlock, bindingRecords)) + kVmpBindingRecordSize * (count - 1);
    EXPECT_EQ(following[last + 3], fixture::particles::kCompanionKind);
    EXPECT_EQ(following[last + 2], 1u);
    const uint32_t names = fixture::GetBe32(following, last + offsetof(VmpBindingRecord, nodeNames));
    ASSERT_LT(names, following.size());
    EXPECT_STREQ(reinterpret_cast<const char*>(following.data() + names), fixture::particles::kCompanionNodeName);
}

// The turned stage's model, stored in the little-endian byte order, loads as
// the same model written big-endian does: the preparer converts its node,
// mesh and material records, so both loads hold the same nodes (the turned
// one composed with its turns before and after its rotation), the same
// vertices and the same draw groups.
TEST_F(FixtureStageModelTest, TheTurnedStageStoredLittleEndianLoadsAsItsBigEndianForm) {
    struct Loaded {
        std::vector<uint8_t> bytes;
        GuestPtr<ModelResource> model;
    };
    auto load = [&](bool little) {
        Loaded l{fixture::TurnedStageModelFile(little), {}};
        bytes_ = l.bytes;
        file_ = PlaceBytes(bytes_.data(), Size());
        l.model = NewResource();
        EXPECT_EQ(Load(l.model), 1u) << little;
        return l;
    };
    const Loaded big = load(false), little = load(true);
    ASSERT_TRUE(big.model && little.model);
    EXPECT_NE(big.bytes, little.bytes);
    for (uint32_t i = 0; i < 2; ++i) {
        const GuestPtr<SceneNode> a = Node(big.model, i), b = Node(little.model, i);
        ASSERT_TRUE(a && b) << i;
        EXPECT_STREQ(a->name, b->name) << i;
        EXPECT_EQ(a->transformMode, b->transformMode) << i;
        EXPECT_EQ(uint32_t(a->flags) & (kNodeHasPreRotation | kNodeHasPostRotation),
                  uint32_t(b->flags) & (kNodeHasPreRotation | kNodeHasPostRotation))
            << i;
        UpdateNodeLocalMatrix(a, 1);
        UpdateNodeLocalMatrix(b, 1);
        EXPECT_EQ(std::memcmp(&a->localMatrix, &b->localMatrix, sizeof(Matrix44)), 0) << i;
    }
    const GuestPtr<SceneNode> turned = Node(little.model, 1);
    EXPECT_EQ(turned->transformMode, 2);
    EXPECT_EQ(uint32_t(turned->flags) & (kNodeHasPreRotation | kNodeHasPostRotation),
              kNodeHasPreRotation | kNodeHasPostRotation);
    // Its rotations turn the box: the local matrix is no plain translation.
    EXPECT_NE(float(turned->localMatrix.m[0][0]), 1.0f);

    ASSERT_EQ(Count(big.model, kMeshList), 2u);
    ASSERT_EQ(Count(little.model, kMeshList), 2u);
    for (int32_t i = 0; i < 2; ++i) {
        const GuestPtr<ModelMesh> a(Entry(big.model, kMeshList, i)), b(Entry(little.model, kMeshList, i));
        EXPECT_STREQ(a->name, b->name) << i;
        const GeometryStorage &sa = *a->storage, &sb = *b->storage;
        ASSERT_EQ(uint32_t(sa.vertexDataSize), uint32_t(sb.vertexDataSize)) << i;
        ASSERT_GT(uint32_t(sa.vertexDataSize), 0u) << i;
        EXPECT_EQ(std::memcmp(HostPtr(sa.vertexData), HostPtr(sb.vertexData), sa.vertexDataSize), 0) << i;
        const platform::WordVector &ga = a->drawGroups.items, &gb = b->drawGroups.items;
        ASSERT_EQ(platform::VectorWordCount(ga), platform::VectorWordCount(gb)) << i;
        for (uint32_t g = 0; g < platform::VectorWordCount(ga); ++g) {
            const GuestPtr<MeshDrawGroup> x(Load32(ga.begin + 4 * g)), y(Load32(gb.begin + 4 * g));
            EXPECT_EQ(uint32_t(x->firstIndex), uint32_t(y->firstIndex)) << i << " " << g;
            EXPECT_EQ(uint32_t(x->indexCount), uint32_t(y->indexCount)) << i << " " << g;
        }
    }
}

// The banded stage: its model's second node, a child of the stage's node
// above the centre, is the node its description's particle arrays and point
// pairs (and no other set) name as their first point; the description holds
// the plain one's sets, no more.
TEST_F(FixtureStageModelTest, TheRaisedNodeStandsAboveTheCentreAndTheArraysAndPointPairsStartThere) {
    PmdFile file(3, 0, 0);
    file.AddRequired();
    fixture::AddModelMeshes(file, fixture::MeshedModel::kRaisedStage);
    bytes_ = file.Build(false);
    file_ = PlaceBytes(bytes_.data(), Size());
    GuestPtr<ModelResource> stage = NewResource();
    ASSERT_EQ(Load(stage), 1u);
    const GuestPtr<SceneNode> root = Node(stage, 0), raised = Node(stage, 1);
    ASSERT_TRUE(root && raised);
    EXPECT_STREQ(raised->name, fixture::particles::kRaisedNodeName);
    EXPECT_EQ(raised->parent, root);
    EXPECT_EQ(root->firstChild, raised);
    EXPECT_FLOAT_EQ(raised->translation.x, 0.0f);
    EXPECT_FLOAT_EQ(raised->translation.y, fixture::particles::kRaisedNodeY);
    EXPECT_FLOAT_EQ(raised->translation.z, 0.0f);

    const fixture::Bytes plain = fixture::particles::StageEffectDescription();
    const fixture::Bytes raisedSets = fixture::particles::StageEffectDescription(false, true);
    const uint32_t count = fixture::GetBe32(raisedSets, offsetof(VmpBlock, bindingCount));
    ASSERT_EQ(count, fixture::GetBe32(plain, offsetof(VmpBlock, bindingCount)));
    const uint32_t records = fixture::GetBe32(raisedSets, offsetof(VmpBlock, bindingRecords));
    uint32_t named = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = records + kVmpBindingRecordSize * i;
        const uint8_t kind = raisedSets[at + 3];
        if (raisedSets[at + 2] == 0) continue;  // a set without points
        const uint32_t names = fixture::GetBe32(raisedSets, at + offsetof(VmpBindingRecord, nodeNames));
        ASSERT_LT(names, raisedSets.size());
        const bool raisedFirst = std::string_view(reinterpret_cast<const char*>(raisedSets.data() + names)) ==
                                 fixture::particles::kRaisedNodeName;
        const bool expected = kind == fixture::particles::kArraysKind || kind == fixture::particles::kPointPairKind;
        EXPECT_EQ(raisedFirst, expected) << "set " << i << " of kind " << int{kind};
        named += raisedFirst ? 1 : 0;
    }
    EXPECT_EQ(named, 2u);
}

}  // namespace
}  // namespace game::render::testing
