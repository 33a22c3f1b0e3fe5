// The fixture models' meshes and the image values their draw goes through
// (model_meshes.h says what each piece holds).
#include "tools/fixture_game/model_meshes.h"
#include "tools/fixture_game/particle_data.h"

#include <cstring>
#include <string>
#include <vector>

#include "game/records/image_constants.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/model/par_builder.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/model_draw_values.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

using guest::testing::PmdFile;
using guest::testing::PmdRecord;

// One box of a model: the node it hangs on (the node's index in the model's
// transform section), its half extents and its centre in the node's frame.
// A box may hang on a second node too (drawn at both), and may name the
// bones that skin it.
struct MeshBox {
    const char* name;
    int32_t node;
    float half[3];
    float centre[3];
    int32_t alsoOn = -1;
    std::vector<uint32_t> bones = {};
    bool castsShadow = true;  // drawn into the shadow map too (the stage's floor only receives)
    bool strip = false;       // one draw group, a triangle strip over the corners (kBoxStrip)
    uint32_t blend = 0;       // the blend kind: 0 opaque, 1 alpha blended, 2 added
    bool packed = false;      // stored packed: three floats a position, expanded to four as the model builds
};

// Words and floats for a mesh's data area: big-endian, or in a little-endian
// file's order (`little`).
struct DataBytes {
    std::vector<uint8_t> b;
    bool little = false;
    void U16(uint16_t v) {
        if (little) b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
        else b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v));
    }
    void U32(uint32_t v) {
        if (little) U16(uint16_t(v)), U16(uint16_t(v >> 16));
        else U16(uint16_t(v >> 16)), U16(uint16_t(v));
    }
    void F32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
};

// Where the data area of a mesh record starts (the record's fields end at
// +312; the area is 16-byte aligned after them).
constexpr uint32_t kMeshDataOffset = 320;
// The mesh record's kind (a plain mesh), the draw modes of its groups (0 a
// triangle list, 1 a triangle strip with the restart index; the storage's
// draw takes the device's primitive type of the mode from its table), its
// vertex format (positions only, four floats each in this section version)
// and the draw group record's stride.
constexpr uint32_t kMeshKind = 1, kListMode = 0, kStripMode = 1, kPositionsOnly = 0x1, kGroupStride = 24;
// The vertex format's blend weights and blend indices.
constexpr uint32_t kBlendWeights = 0x80, kBlendIndices = 0x100;
// The vertex format's packed bit: the record's vertices are stored packed.
constexpr uint32_t kPackedVertices = 0x400;
// The vertex component type codes the record names (positions and the
// rest as the storage's defaults hold them).
constexpr uint32_t kTypeCodes[10] = {7, 2, 7, 7, 7, 7, 7, 7, 1, 2};
// The type code of half floats (two bytes a value, widened to floats in the
// storage).
constexpr uint32_t kHalfType = 6;

// How far the views see, in world units.
constexpr float kViewFarDistance = 100.0f;

// The half float nearest `f` for the small values of the boxes' corners
// (normal numbers and zero; the mantissa rounded to nearest).
uint16_t HalfBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    if ((bits & 0x7FFFFFFFu) == 0 || exponent <= 0) return sign;
    const uint32_t mantissa = (bits & 0x7FFFFFu) + 0x1000u;  // rounded at bit 13
    const uint32_t carried = static_cast<uint32_t>(exponent) + (mantissa >> 23);
    return static_cast<uint16_t>(sign | (carried << 10) | ((mantissa & 0x7FFFFFu) >> 13));
}

// A box's twelve triangles over its corners (corner k has x from bit 0,
// y from bit 1, z from bit 2), each face wound outwards.
constexpr uint16_t kBoxTriangles[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                        2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
// The same box as one strip of 14 indices: its 12 triangles, two on each face.
constexpr uint16_t kBoxStrip[14] = {3, 7, 1, 5, 4, 7, 6, 3, 2, 1, 0, 4, 2, 6};

// How a model's meshes are stored, by the mesh section's version: plain
// float positions uploaded as they are (3.0.4, draw groups made from their
// index ranges), the earliest layout the legacy writer copies (3.0.2), or
// half-float positions with the record's own type codes, stored draw
// groups and 16-bit indices named (3.1.9).
enum class MeshForm { kPlain, kLegacy, kHalfFloats };

// `little`: the data area in a little-endian file's order (the record's
// fields follow the file's order as it is built).
PmdRecord BoxMesh(const MeshBox& box, MeshForm form = MeshForm::kPlain, bool little = false) {
    const bool half = form == MeshForm::kHalfFloats;
    PmdRecord r(kMeshDataOffset);
    r.Head(kMeshDataOffset, kMeshKind, box.name);
    r.Word(48, static_cast<uint32_t>(box.node))
        .Word(60, box.strip ? kStripMode : kListMode)
        .Word(64, kPositionsOnly)
        .Word(68, 8);
    uint32_t at = 0;
    auto put = [&](const std::vector<uint8_t>& bytes) {
        at = (at + 15) & ~15u;
        const uint32_t offset = at;
        if (!bytes.empty()) r.Bytes(kMeshDataOffset + offset, bytes.data(), static_cast<uint32_t>(bytes.size()));
        at += static_cast<uint32_t>(bytes.size());
        return offset;
    };
    // A plain box skinned by two bones carries blend weights (four floats)
    // and blend indices (four bytes) after each position: the corners at
    // the box's near end follow its first bone, those at the far end its
    // second.
    const bool skinned = form == MeshForm::kPlain && box.bones.size() == 2;
    if (skinned) r.Word(64, kPositionsOnly | kBlendWeights | kBlendIndices);
    // A packed plain box (this layout's packed positions are three floats)
    // is expanded into the storage's four as the model builds.
    const bool packed = form == MeshForm::kPlain && box.packed;
    if (packed) r.Word(64, kPositionsOnly | kPackedVertices);
    DataBytes vertices{{}, little};
    for (uint32_t k = 0; k < 8; ++k) {
        for (uint32_t axis = 0; axis < (packed ? 3u : 4u); ++axis) {
            const float v = axis == 3 ? 1.0f : box.centre[axis] + ((k >> axis) & 1 ? box.half[axis] : -box.half[axis]);
            if (half) vertices.U16(HalfBits(v));
            else vertices.F32(v);
        }
        if (!skinned) continue;
        const bool far = (k & 1) != 0;
        for (float w : {far ? 0.0f : 1.0f, far ? 1.0f : 0.0f, 0.0f, 0.0f}) vertices.F32(w);
        vertices.U32(0x00010000u);  // bone 0, bone 1, then two unused
    }
    const uint32_t vertexAt = put(vertices.b);
    r.Word(72, vertexAt).Word(76, static_cast<uint32_t>(vertices.b.size()));
    DataBytes indices{{}, little};
    if (box.strip)
        for (uint16_t i : kBoxStrip) indices.U16(i);
    else
        for (uint16_t i : kBoxTriangles) indices.U16(i);
    const uint32_t indexAt = put(indices.b);
    const uint32_t indexCount = box.strip ? 14 : 36;
    r.Word(80, indexCount).Word(84, indexAt).Word(88, static_cast<uint32_t>(indices.b.size()));
    // Draw groups of material 0 over corners 0..7: a strip box's one strip,
    // else two triangle lists, the first three faces' indices, then the
    // other three's.
    DataBytes groups{{}, little};
    if (box.strip)
        for (uint32_t w : {0u, 0u, indexCount, kStripMode, 0u, 7u}) groups.U32(w);
    else
        for (uint32_t w : {0u, 0u, 18u, kListMode, 0u, 7u, 0u, 18u, 18u, kListMode, 0u, 7u}) groups.U32(w);
    const uint32_t groupAt = put(groups.b);
    const uint32_t groupCount = box.strip ? 1 : 2;
    r.Word(92, groupCount).Word(96, groupAt).Word(100, groupCount * kGroupStride);
    DataBytes bones{{}, little};
    for (uint32_t b : box.bones) bones.U32(b);
    r.Word(104, static_cast<uint32_t>(box.bones.size())).Word(108, put(bones.b));
    for (uint32_t axis = 0; axis < 3; ++axis) {
        r.Float(144 + 4 * axis, box.centre[axis] - box.half[axis]);
        r.Float(160 + 4 * axis, box.centre[axis] + box.half[axis]);
    }
    r.Float(156, 1.0f).Float(172, 1.0f);
    DataBytes binding{{}, little};
    binding.U32(static_cast<uint32_t>(box.node));
    if (box.alsoOn >= 0) binding.U32(static_cast<uint32_t>(box.alsoOn));
    r.Word(176, box.alsoOn >= 0 ? 2 : 1).Word(180, put(binding.b));
    r.Word(120, box.blend);                                       // blended meshes draw after the opaque ones
    r.Word(124, box.castsShadow ? 1 : 0);                         // drawn into the shadow map
    r.Word(200, 1);                                               // drawn in the first pass (read from 3.0.6)
    r.Word(204, put({})).Word(208, 0);                            // no auxiliary block
    for (uint32_t k = 0; k < 3; ++k) r.Float(232 + 4 * k, 1.0f);  // position scale 1, offset 0
    r.Word(244, 1);                                               // writes depth (read from 3.1.3)
    for (uint32_t k = 0; k < 10; ++k) r.Word(272 + 4 * k, half && k == 0 ? kHalfType : kTypeCodes[k]);
    return r;
}

// The one material of a fixture model: its parameters; a textured one (the
// body's) has texture 0 in its link and its first slot and layer set 0, a
// plain one no texture and no layer set.
PmdRecord Material(bool textured) {
    const uint32_t none = 0xFFFFFFFF, first = textured ? 0u : none;
    PmdRecord r(320);
    r.Head(304, 0, textured ? "skin" : "plain");
    r.Word(44, 0).Word(48, 0);
    for (uint32_t k = 0; k < 16; ++k) r.Float(116 + 4 * k, k % 4 == 3 ? 1.0f : 0.75f);
    r.Word(188, first).Word(192, none).Word(200, first).Word(204, none);
    r.Word(212, first).Word(220, none).Word(256, none);
    r.Word(260, 0).Word(264, 0).Word(268, 0);
    return r;
}

// The body's texture: its name and file name "skin" (the texture package's
// image of that name), wrapping, unscaled, not animated.
PmdRecord SkinTexture() {
    PmdRecord r(368);
    r.Head(368, 0, "skin");
    r.Name(44, "skin");
    r.Word(304, 1).Word(308, 1).Float(312, 1.0f).Float(316, 1.0f).Float(320, 0.0f).Float(324, 0.0f);
    r.Word(328, 0).Word(332, 0).Word(336, 0).Word(340, 0).Word(344, 0).Word(348, 0).Word(352, 0);
    r.Float(356, 1.0f).Word(360, 0).Word(364, 0);
    return r;
}

// The turned stage's texture record: the skin's, named for the stage.
PmdRecord TurnedStageTexture() {
    PmdRecord r = SkinTexture();
    r.Head(368, 0, "turned");
    r.Name(44, "turned");
    return r;
}

// The body's layer set: one layer, texture 0.
PmdRecord SkinLayers() {
    PmdRecord r(128);
    r.Head(128, 0, "layers");
    r.Word(44, 1);
    for (uint32_t k = 0; k < 20; ++k) r.Word(48 + 4 * k, 0);
    return r;
}

// The body's other elements, each by the node indices of the fixture body.
// A morph set: the head's box morphs toward the open-mouthed head's.
PmdRecord HeadMorph(uint32_t base, uint32_t target) {
    PmdRecord r(64);
    r.Head(64, 0, "mouth");
    r.Word(44, base).Word(48, 1).Word(52, 0).Word(56, 48);
    r.Name(64, "open").Word(96, target).Float(100, 0.5f).Word(104, 0).Word(108, 0);
    return r;
}

// A detail group pivoting on the head: near it the jaw's level, farther the
// left toe's (neither carries a mesh).
PmdRecord HeadDetailGroup() {
    PmdRecord r(64);
    r.Head(64, 0, "detail");
    r.Word(44, 4).Word(48, 2).Word(52, 0).Word(56, 16);
    r.Word(64, 21).Float(68, 10.0f).Word(72, 16).Float(76, 0.0f);
    return r;
}

// The body's collision shapes: a sphere round the chest, a box round the
// hips, a capsule along the left shin, a mesh shape of the floor plate, and
// the two plain kinds: a block round the head (kind 6, sized as a box) and a
// rod along the right forearm (kind 7, sized as a capsule).
PmdRecord Shape(const char* name, uint32_t kind, uint32_t node, float radius, float length, int32_t mesh) {
    PmdRecord r(80);
    r.Head(80, kind, name);
    r.Word(44, node).Float(48, radius).Float(52, 0.15f).Float(56, 0.1f).Float(60, 0.15f);
    r.Float(64, 0.0f).Float(68, length).Word(72, static_cast<uint32_t>(mesh));
    return r;
}

// A collision mesh: one triangle of a plate under the feet, with its box.
PmdRecord FloorPlate() {
    PmdRecord r(112);
    r.Head(112, 0, "plate");
    r.Word(44, 3).Word(48, 0).Word(52, 0).Word(56, 1).Word(60, 36).Word(64, 0);
    const float box[8] = {-0.5f, 0.0f, -0.5f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f};
    for (uint32_t i = 0; i < 8; ++i) r.Float(68 + 4 * i, box[i]);
    r.Word(100, 0);
    const float v[9] = {-0.5f, 0.0f, -0.5f, 0.5f, 0.0f, -0.5f, 0.0f, 0.0f, 0.5f};
    for (uint32_t i = 0; i < 9; ++i) r.Float(112 + 4 * i, v[i]);
    r.Float(148, 0).Float(152, 1).Float(156, 0).Float(160, 0);
    r.Half(164, 0).Half(166, 1).Half(168, 2).Half(170, 0);
    return r;
}

// A pose blend: the jaw driven by one target ("open", weight 0.25), paired
// with the head.
PmdRecord JawBlend() {
    PmdRecord r(136);
    r.Head(80, 0, "jaw");
    r.Word(44, 1).Word(48, 0).Word(52, 0).Word(56, 1).Word(60, 16).Word(64, 36).Word(68, 1).Word(72, 52);
    r.Word(76, 0);
    r.Word(80, 21);
    r.Name(96, "open").Float(128, 0.25f);
    r.Word(132, 4);
    return r;
}

// A direction record: the left arm's chain from the shoulder to the hand.
PmdRecord LeftArmChain() {
    PmdRecord r(72);
    r.Name(12, "arm_l");
    r.Word(44, 5).Word(48, 8).Word(52, 1);
    for (uint32_t k = 0; k < 4; ++k) r.Float(56 + 4 * k, k == 3 ? 1.0f : 0.0f);
    return r;
}

const std::vector<MeshBox>& BodyMeshBoxes() {
    // Nodes of the fixture body (fighter_files.cpp): 0 hips, 2 chest, 4 head,
    // 6 and 7 the left upper arm and forearm, 8 and 12 the hands, 15 and 19
    // the feet. Each bone runs along its own x axis, so a box's centre lies
    // along x. One box is drawn at both hands; the left arm's is skinned by
    // the upper arm and the forearm.
    static const std::vector<MeshBox> boxes = {
        {"hips", 0, {0.12f, 0.1f, 0.16f}, {0.05f, 0.0f, 0.0f}},
        {"chest", 2, {0.14f, 0.12f, 0.18f}, {0.08f, 0.0f, 0.0f}},
        {"head", 4, {0.1f, 0.1f, 0.1f}, {0.1f, 0.0f, 0.0f}},
        {"hands", 8, {0.05f, 0.04f, 0.04f}, {0.04f, 0.0f, 0.0f}, 12},
        {"arm_l", 6, {0.2f, 0.05f, 0.05f}, {0.2f, 0.0f, 0.0f}, -1, {6, 7}},
        {"foot_l", 15, {0.08f, 0.04f, 0.05f}, {0.05f, 0.0f, 0.0f}},
        {"foot_r", 19, {0.08f, 0.04f, 0.05f}, {0.05f, 0.0f, 0.0f}, -1, {}, true, false, 0, true},
    };
    return boxes;
}

// The prop: its box on its own node, and two small tags on nodes under it
// that turn with the view (PropFacingNodes): one facing the viewer (the
// camera, or the light in the shadow pass), one turning about the vertical
// axis only, drawn as one triangle strip; before each a glow on its node,
// blended (the first added, the second alpha blended) and casting no
// shadow, so the model's second mesh list holds two.
const std::vector<MeshBox>& PropMeshBoxes() {
    static const std::vector<MeshBox> boxes = {
        {"prop", 0, {0.05f, 0.05f, 0.3f}, {0.0f, 0.0f, 0.0f}},
        {"tag_facing", 1, {0.04f, 0.04f, 0.01f}, {0.0f, 0.0f, 0.0f}},
        {"tag_turning", 2, {0.04f, 0.06f, 0.01f}, {0.0f, 0.0f, 0.0f}, -1, {}, true, true},
        {"glow_facing", 1, {0.06f, 0.06f, 0.005f}, {0.0f, 0.0f, 0.01f}, -1, {}, false, false, 2},
        {"glow_turning", 2, {0.06f, 0.08f, 0.005f}, {0.0f, 0.0f, 0.01f}, -1, {}, false, false, 1}};
    return boxes;
}

// The prop's facing nodes, children of its node (node 0) at the far end of
// its box: node 1 of facing kind 1 (the whole view), node 2 of facing kind
// 2 (about the vertical axis). A transform record of section version 2.0.3,
// unscaled, as the skeleton's.
std::vector<PmdRecord> PropFacingNodes() {
    struct Facing {
        const char* name;
        uint32_t kind, nextSibling;
        float z;
    };
    static constexpr Facing kFacing[] = {{"tag_facing", 1, 2, 0.35f}, {"tag_turning", 2, 0xFFFFFFFF, -0.35f}};
    std::vector<PmdRecord> nodes;
    for (const Facing& f : kFacing) {
        PmdRecord r(284);
        r.Head(284, 0, f.name);
        r.Word(44, 0).Word(48, 0xFFFFFFFF).Word(52, f.nextSibling).Word(56, 0);
        r.Float(68, f.z).Float(72, 1.0f);
        for (int k = 0; k < 4; ++k) r.Float(92 + 4 * k, 1.0f);    // scale
        for (int k = 0; k < 4; ++k) r.Float(204 + 20 * k, 1.0f);  // offset matrix: identity
        r.Word(268, 1).Word(272, f.kind).Float(276, 0.0f).Word(280, 0xFFFFFFFF);
        nodes.push_back(r);
    }
    return nodes;
}

// The stage's floor: a slab of 24 x 24 units under height 0 on the stage's
// one node.
const std::vector<MeshBox>& StageMeshBoxes() {
    static const std::vector<MeshBox> boxes = {
        {"floor", 0, {12.0f, 0.05f, 12.0f}, {0.0f, -0.05f, 0.0f}, -1, {}, false}};
    return boxes;
}

// The turned stage's floor, and a box standing on it on the turned node
// (node 1), clear of the fighters' start places.
const std::vector<MeshBox>& TurnedStageMeshBoxes() {
    static const std::vector<MeshBox> boxes = {
        {"floor", 0, {12.0f, 0.05f, 12.0f}, {0.0f, -0.05f, 0.0f}, -1, {}, false},
        {"plinth", 1, {0.4f, 0.3f, 0.4f}, {0.0f, 0.0f, 0.0f}},
    };
    return boxes;
}

// The stage's node, the root the floor hangs on (a transform record of
// section version 2.0.3, at the origin, unscaled); with `child` its child
// is node 1 (the node the following companion set's point names, the
// turned stage's turned node or the banded stage's raised node).
PmdRecord StageNode(bool child) {
    PmdRecord r(284);
    r.Head(284, 0, "stage");
    r.Word(44, 0xFFFFFFFF).Word(48, child ? 1 : 0xFFFFFFFF).Word(52, 0xFFFFFFFF).Word(56, 0);
    r.Float(72, 1.0f);
    for (int k = 0; k < 4; ++k) r.Float(92 + 4 * k, 1.0f);    // scale
    for (int k = 0; k < 4; ++k) r.Float(204 + 20 * k, 1.0f);  // offset matrix: identity
    r.Word(268, 1).Word(272, 0).Float(276, 0.0f).Word(280, 0xFFFFFFFF);
    return r;
}

// The companion node: a child of the stage's node off the centre along x,
// with nothing on it.
PmdRecord CompanionNode() {
    PmdRecord r(284);
    r.Head(284, 0, particles::kCompanionNodeName);
    r.Word(44, 0).Word(48, 0xFFFFFFFF).Word(52, 0xFFFFFFFF).Word(56, 0);
    r.Float(60, particles::kCompanionNodeX).Float(72, 1.0f);
    for (int k = 0; k < 4; ++k) r.Float(92 + 4 * k, 1.0f);    // scale
    for (int k = 0; k < 4; ++k) r.Float(204 + 20 * k, 1.0f);  // offset matrix: identity
    r.Word(268, 1).Word(272, 0).Float(276, 0.0f).Word(280, 0xFFFFFFFF);
    return r;
}

// The turned node: a child of the stage's node at the floor's corner side,
// composed from its scale and rotation (transform mode 2) with a turn about
// its vertical axis before its rotation and a tilt about x after it.
PmdRecord TurnedNode() {
    PmdRecord r(284);
    r.Head(284, 2, "turned");
    r.Word(44, 0).Word(48, 0xFFFFFFFF).Word(52, 0xFFFFFFFF).Word(56, 0);
    r.Float(60, 7.0f).Float(64, 0.3f).Float(68, 7.0f).Float(72, 1.0f);
    for (int k = 0; k < 4; ++k) r.Float(92 + 4 * k, 1.0f);    // scale
    r.Float(112, 0.6f);                                       // pre-rotation: about y
    r.Float(188, 0.2f);                                       // post-rotation: about x
    for (int k = 0; k < 4; ++k) r.Float(204 + 20 * k, 1.0f);  // offset matrix: identity
    r.Word(268, 1).Word(272, 0).Float(276, 0.0f).Word(280, 0xFFFFFFFF);
    return r;
}

// The raised node: a child of the stage's node above the centre, with
// nothing on it.
PmdRecord RaisedNode() {
    PmdRecord r(284);
    r.Head(284, 0, particles::kRaisedNodeName);
    r.Word(44, 0).Word(48, 0xFFFFFFFF).Word(52, 0xFFFFFFFF).Word(56, 0);
    r.Float(64, particles::kRaisedNodeY).Float(72, 1.0f);
    for (int k = 0; k < 4; ++k) r.Float(92 + 4 * k, 1.0f);    // scale
    for (int k = 0; k < 4; ++k) r.Float(204 + 20 * k, 1.0f);  // offset matrix: identity
    r.Word(268, 1).Word(272, 0).Float(276, 0.0f).Word(280, 0xFFFFFFFF);
    return r;
}

void AddBodyElements(PmdFile& file) {
    const uint32_t meshes = static_cast<uint32_t>(file.Section("PME").records.size());
    // The open-mouthed head: a box a little taller than the head's, the
    // morph set's target.
    file.Section("PME").records.push_back(BoxMesh({"head_open", 4, {0.1f, 0.12f, 0.1f}, {0.1f, -0.02f, 0.0f}}));
    auto version = [](guest::testing::PmdSectionPlan& s, int8_t a, int8_t b, int8_t c) {
        s.version[0] = a, s.version[1] = b, s.version[2] = c;
    };
    auto& morphs = file.Section("PBL");
    version(morphs, 2, 0, 0);
    morphs.records.push_back(HeadMorph(2, meshes));
    auto& groups = file.Section("PLO");
    version(groups, 2, 0, 0);
    groups.records.push_back(HeadDetailGroup());
    auto& shapes = file.Section("PCO");
    version(shapes, 2, 1, 1);
    shapes.records.push_back(Shape("chest", 1, 2, 0.2f, 0.0f, -1));
    shapes.records.push_back(Shape("hips", 2, 0, 0.0f, 0.0f, -1));
    shapes.records.push_back(Shape("shin_l", 4, 14, 0.06f, 0.42f, -1));
    shapes.records.push_back(Shape("plate", 5, 0, 0.0f, 0.0f, 0));
    shapes.records.push_back(Shape("head_block", 6, 4, 0.0f, 0.0f, -1));
    shapes.records.push_back(Shape("forearm_r", 7, 11, 0.05f, 0.3f, -1));
    auto& collision = file.Section("PCM");
    version(collision, 0, 0, 2);
    collision.records.push_back(FloorPlate());
    file.Section("PBT").records.push_back(JawBlend());
    file.Section("PIK").records.push_back(LeftArmChain());
}

}  // namespace

void AddModelMeshes(PmdFile& file, MeshedModel model, bool littleEndian) {
    auto& meshes = file.Section("PME");
    const std::vector<MeshBox>* boxes = &BodyMeshBoxes();
    MeshForm form = MeshForm::kPlain;
    meshes.version[0] = 3, meshes.version[1] = 0, meshes.version[2] = 4;
    if (model == MeshedModel::kProp) {
        boxes = &PropMeshBoxes(), form = MeshForm::kHalfFloats;
        meshes.version[1] = 1, meshes.version[2] = 9;
        auto& nodes = file.Section("PTR");
        nodes.records[0].Word(48, 1);  // the prop's node: its first child, the facing tag
        for (const PmdRecord& r : PropFacingNodes()) nodes.records.push_back(r);
    } else if (model == MeshedModel::kStage || model == MeshedModel::kCompanionStage ||
               model == MeshedModel::kTurnedStage || model == MeshedModel::kRaisedStage) {
        boxes = model == MeshedModel::kTurnedStage ? &TurnedStageMeshBoxes() : &StageMeshBoxes();
        form = MeshForm::kLegacy;
        meshes.version[2] = 2;
        auto& nodes = file.Section("PTR");
        nodes.version[0] = 2, nodes.version[1] = 0, nodes.version[2] = 3;
        nodes.records.push_back(StageNode(model != MeshedModel::kStage));
        if (model == MeshedModel::kCompanionStage) nodes.records.push_back(CompanionNode());
        if (model == MeshedModel::kTurnedStage) nodes.records.push_back(TurnedNode());
        if (model == MeshedModel::kRaisedStage) nodes.records.push_back(RaisedNode());
    }
    for (const MeshBox& box : *boxes) meshes.records.push_back(BoxMesh(box, form, littleEndian));
    auto& materials = file.Section("PMA");
    materials.version[0] = 2, materials.version[1] = 0, materials.version[2] = 8;
    materials.records.push_back(Material(model == MeshedModel::kBody));
    if (model == MeshedModel::kTurnedStage) {
        // A texture of its own (its package's), which the load converts
        // from the file's byte order with the rest; no material draws it.
        auto& textures = file.Section("PTE");
        textures.version[0] = 3, textures.version[1] = 0, textures.version[2] = 2;
        textures.records.push_back(TurnedStageTexture());
    }
    if (model != MeshedModel::kBody) return;
    auto& textures = file.Section("PTE");
    textures.version[0] = 3, textures.version[1] = 0, textures.version[2] = 2;
    textures.records.push_back(SkinTexture());
    auto& layers = file.Section("PMU");
    layers.version[0] = 2, layers.version[1] = 0, layers.version[2] = 0;
    layers.records.push_back(SkinLayers());
    AddBodyElements(file);
}

Bytes ModelTexturePackage(MeshedModel model) {
    namespace par = ::game::render::device_testing;
    if (model != MeshedModel::kBody) return par::BuildParFile({});
    return par::BuildParFile({{"skin.tex", 0, MctTextureImage(4, 4, 0xFFC08060)}});
}

void AddInstanceParts(Bytes& description) {
    // The sections go at the block's end, each on a word.
    auto end = [&] {
        description.resize((description.size() + 15) & ~size_t{15}, 0);
        return static_cast<uint32_t>(description.size());
    };
    // One material entry, the model's material: opaque, no alpha test.
    const uint32_t materials = end();
    SetBe32(description, materials, 0), SetBe32(description, materials + 4, 0);
    SetBe32(description, 20, 1), SetBe32(description, 24, materials);
    // The head's box as a depth-sorted part: its 36 indexes (32-bit) and its
    // eight corners (four floats each).
    const MeshBox& head = BodyMeshBoxes()[2];
    const uint32_t indices = end();
    for (uint32_t k = 0; k < 36; ++k) SetBe32(description, indices + 4 * k, kBoxTriangles[k]);
    const uint32_t vertices = end();
    for (uint32_t k = 0; k < 8; ++k)
        for (uint32_t axis = 0; axis < 4; ++axis)
            SetBeFloat(description, vertices + 16 * k + 4 * axis,
                       axis == 3 ? 1.0f : head.centre[axis] + ((k >> axis) & 1 ? head.half[axis] : -head.half[axis]));
    // Then the left arm's box as a depth-sorted skinned part: skinned on the
    // processor from its own mesh record (its corners follow the upper arm
    // and the forearm), its triangles sorted by depth each frame; the
    // record's index and corner words name the head's, which a skinned part
    // does not read.
    const MeshBox& arm = BodyMeshBoxes()[4];
    constexpr uint32_t kPartRecordSize = 52;
    const uint32_t record = end();
    description.resize(record + 2 * kPartRecordSize, 0);
    const struct {
        const MeshBox& box;
        uint16_t flags;
    } parts[] = {{head, 0x1}, {arm, 0x3}};  // depth-sorted; depth-sorted and skinned
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t at = record + kPartRecordSize * i;
        SetBe16(description, at + 2, parts[i].flags);
        std::memcpy(description.data() + at + 4, parts[i].box.name, std::strlen(parts[i].box.name));
        SetBe32(description, at + 36, 36);
        SetBe32(description, at + 40, indices);
        SetBe32(description, at + 44, 8);
        SetBe32(description, at + 48, vertices);
    }
    SetBe32(description, 28, 2), SetBe32(description, 32, record);
    // A binding of the skin texture and the head node (kind 0, which no
    // handler of the image's binding table takes): its two name tables of
    // one 32-byte name each, then its record.
    auto name = [&](const char* text) {
        const uint32_t at = end();
        description.resize(at + 32, 0);
        std::memcpy(description.data() + at, text, std::strlen(text));
        return at;
    };
    const uint32_t textureNames = name("skin"), nodeNames = name("head");
    const uint32_t binding = end();
    description.resize(binding + 96, 0);
    description[binding + 1] = 1, description[binding + 2] = 1, description[binding + 3] = 0;
    SetBe32(description, binding + 80, textureNames);
    SetBe32(description, binding + 84, nodeNames);
    SetBe32(description, 36, 1), SetBe32(description, 40, binding);
    // A texture animation of the skin (texture 0): a wrapped scroll, a
    // quarter of the texture a unit of time across and none down.
    const uint32_t scroll = end();
    description.resize(scroll + 36, 0);
    SetBe16(description, scroll, 0x0200);
    SetBeFloat(description, scroll + 4, 0.25f), SetBeFloat(description, scroll + 8, 0.25f);
    SetBeFloat(description, scroll + 28, 0.01f), SetBeFloat(description, scroll + 32, 0.0f);
    SetBe32(description, 72, 1), SetBe32(description, 76, scroll);
    // A window element: a skylight at the origin facing down (its matrix
    // turns y and z over), lit while the view, below it, sees a fighter
    // through it; its factor goes to the instance's word table.
    const uint32_t window = end();
    description.resize(window + 64, 0);
    for (uint32_t k = 0; k < 4; ++k) SetBeFloat(description, window + 20 * k, k == 1 || k == 2 ? -1.0f : 1.0f);
    SetBe16(description, 62, 1), SetBe32(description, 64, window);
}

Bytes StageModelEntry(bool followingCompanion, bool raisedPoints) {
    PmdFile model(3, 0, 0);
    model.AddRequired();
    AddModelMeshes(model, followingCompanion ? MeshedModel::kCompanionStage
                          : raisedPoints     ? MeshedModel::kRaisedStage
                                             : MeshedModel::kStage);
    namespace par = ::game::render::device_testing;
    // The instance description holds the stage's effect sets (particle_data.h).
    return par::BuildParFile({{"stage", 0, model.Build(false)},
                              {"package", 0, par::BuildParFile({})},
                              {"effects", 0, particles::StageEffectDescription(followingCompanion, raisedPoints)}});
}

Bytes TurnedStageModelFile(bool littleEndian) {
    PmdFile model(3, 0, 0);
    model.AddRequired();
    AddModelMeshes(model, MeshedModel::kTurnedStage, littleEndian);
    return model.Build(littleEndian);
}

Bytes TurnedStageModelEntry() {
    namespace par = ::game::render::device_testing;
    // The model file in the file's byte order: every section still unmarked.
    return par::BuildParFile({{"stage", 0, TurnedStageModelFile(true)},
                              {"package", 0, par::BuildParFile({{"turned.tex", 0, MctTextureImage(4, 4, 0xFF6080C0)}})},
                              {"effects", 0, particles::StageEffectDescription(false)}});
}

namespace {

// Routines of the game the tables name, by their console addresses (those
// without one by their placeholders).
constexpr uint32_t kDrawLayerModelPulsed = 0x821EEE58;
constexpr uint32_t kDrawModelListA = 0x822B0AD8;
constexpr uint32_t kDrawModelListB = 0x822AD018;
constexpr uint32_t kMeshNodeBindingDelete = 0x822B4158;
constexpr uint32_t kDeleteParamBlock = 0x822AB2F8;
constexpr uint32_t kCopyParamBlock = 0x822AAE50;
constexpr uint32_t kBindParamBlockShaders = 0x822ABDC0;
// One of the material's empty routines: a plain material applies nothing
// once its shaders are bound.
constexpr uint32_t kMaterialAfterBind = 0x822AB0AC;
constexpr uint32_t kInstanceMaterialCopySurfaces = 0x821F2E40;
constexpr uint32_t kApplyInstanceMaterialBlend = 0x821F3FD8;
constexpr uint32_t kRecordEntryType8 = 0x82208480;

// The view records' render object's class table.
constexpr uint32_t kRenderObjectClass = 0x82014440;
// The task runner's draw table: a routine per task kind (the flags' low five
// bits); the fighters' draw tasks are of kind 15.
constexpr uint32_t kTaskDrawTable = 0x8252EF18;
constexpr uint32_t kFighterDrawTaskKind = 15;

struct Slot {
    uint32_t slot;
    uint32_t routine;
    const char* role;
};

// The render object is the view's render set-up list: set up on the view's
// entry array, emptied at each pass's start, a model appended for the
// draw and for the shadow pass, a matrix appended, a layer's state block
// recorded, and the list drawn at the pass's end. The float notices (the
// fade, the intensity) and the viewport name nothing.
const std::vector<Slot>& RenderObjectSlots() {
    static const std::vector<Slot> slots = {
        {1, PlaceholderAddress("game::render::InitRenderSetupList"), "set up on the view's entries"},
        {2, PlaceholderAddress("game::render::ClearRenderSetupList"), "emptied as a pass starts"},
        {4, PlaceholderAddress("game::render::AppendDrawModelEntry"), "a model to draw"},
        {6, PlaceholderAddress("game::render::AppendAuxiliaryModelEntry"), "a model for the shadow pass"},
        {7, PlaceholderAddress("game::render::AppendMatrixEntry"), "a matrix"},
        {11, kRecordEntryType8, "a layer's state block"},
        {14, PlaceholderAddress("game::render::DrawRenderSetupList"), "the list drawn"},
    };
    return slots;
}

}  // namespace

void AddModelDrawValues(FixtureGame& game) {
    using namespace ::game::image;
    game.Note("the models' meshes (in the fighters' character data and part files and the stage file): a body of " +
              std::to_string(BodyMeshBoxes().size() + 1) +
              " box meshes (hips, chest, head and its open-mouthed target, both hands in one, the left arm skinned "
              "by two bones, the feet) with a textured material, a layer set, a morph set, a detail group, four "
              "collision shapes and a collision mesh, a pose blend and a direction chain, and in its instance "
              "description a material entry, the head as a depth-sorted part, the left arm as a depth-sorted part "
              "skinned on the processor, a binding, a scrolling texture animation of the skin and a window element "
              "facing down; a prop of one box of "
              "half floats and two small tags on facing nodes under it (one facing the view, one turning about the "
              "vertical axis, drawn as a triangle strip), each with a blended glow; the stage's floor slab on a node "
              "of its own; "
              "every other "
              "box's groups triangle lists");
    std::string roles;
    for (const Slot& s : RenderObjectSlots()) {
        game.Put32(kRenderObjectClass + 4 * s.slot, s.routine);
        roles += (roles.empty() ? "" : ", ") + std::to_string(s.slot) + " " + s.role;
    }
    game.Note("image: the view records' render object class (" + roles + ")");

    game.Put32(kTaskDrawTable + 4 * kFighterDrawTaskKind, kDrawLayerModelPulsed);
    game.Note(
        "image: the task draw table's entry of the fighters' draw tasks (kind 15): the pulsed layer model draw "
        "(the model, its bone matrices and, while the fighter casts one, its shadow)");

    game.Put32(kInstanceMaterialClass + 0, PlaceholderAddress("game::render::DeleteInstanceMaterial"));
    game.Put32(kInstanceMaterialClass + 4, kCopyParamBlock);
    game.Put32(kInstanceMaterialClass + 4 * 6, kInstanceMaterialCopySurfaces);
    game.Put32(kInstanceMaterialClass + 4 * 7, kApplyInstanceMaterialBlend);
    game.Note(
        "image: the instance material's class (0 delete, 1 copy, 6 the shader binding with the entry's selectors, "
        "7 its blend applied)");

    game.Put32(kModelResourceClass + 4 * 3, kDrawModelListA);
    game.Put32(kModelResourceClass + 4 * 4, kDrawModelListB);
    game.Put32(kMeshNodeBindingClass, kMeshNodeBindingDelete);
    game.Put32(kMaterialBaseClass + 0, kDeleteParamBlock);
    game.Put32(kMaterialBaseClass + 4, kCopyParamBlock);
    game.Put32(kMaterialBaseClass + 4 * 6, kBindParamBlockShaders);
    game.Put32(kMaterialBaseClass + 4 * 7, kMaterialAfterBind);
    game.Note(
        "image: the model resource's two draw slots (3 collects, orders and draws list A; 4 draws list B), the "
        "mesh node binding's delete and the material's class (0 delete, 1 copy, 6 the shader binding, 7 after "
        "the binding: nothing)");

    // The collision shapes' classes: slot 0 destroys and frees a shape (a
    // mesh shape with its locks), slot 7 reads its record and makes its
    // bounds. Their pair, ray and segment tests name nothing: no run of the
    // game tests a model's shapes against each other.
    const uint32_t destroyBase = PlaceholderAddress("game::render::DestroyBaseShape");
    const uint32_t setUp = PlaceholderAddress("game::render::LoadShapeFromRecord");
    for (uint32_t table : {kSphereShapeClass_25EF8, kCapsuleShapeClass, kBoxShapeClass, kPlainShapeClass})
        game.Put32(table, destroyBase), game.Put32(table + 4 * 7, setUp);
    game.Put32(kMeshShapeClass, PlaceholderAddress("game::render::DestroyMeshShape"));
    game.Put32(kMeshShapeClass + 4 * 7, setUp);
    game.Note(
        "image: the collision shapes' classes (sphere, capsule, box, plain and mesh shapes: 0 destroy, 7 read the "
        "record)");

    // The vertex components' value counts and the type codes' value sizes
    // (the storage lays a vertex out by them), and the extremes a model's
    // bounds start from.
    constexpr uint8_t kValueCounts[10] = {4, 4, 2, 2, 2, 2, 4, 4, 4, 4};
    constexpr uint8_t kValueSizes[9] = {1, 1, 2, 2, 4, 4, 2, 4, 8};
    for (uint32_t j = 0; j < 10; ++j) game.Put8(kComponentValueCounts + j, kValueCounts[j]);
    for (uint32_t c = 0; c < 9; ++c) game.Put8(kTypeValueSizes + c, kValueSizes[c]);
    game.PutFloat(kAt820205AC, 1.0e30f);
    game.PutFloat(kAt82021C5C, -1.0e30f);
    // The vertex declaration's element type of each type code (texture
    // coordinates apart), and each component's usage and usage index:
    // fixture values the recording device takes as they are.
    for (uint32_t c = 0; c < 9; ++c) {
        game.Put32(kDeclTypes + 4 * c, 0x2A0000 + c);
        game.Put32(kDeclTexCoordTypes + 4 * c, 0x2B0000 + c);
    }
    constexpr uint8_t kUsages[10] = {0, 3, 5, 5, 5, 5, 10, 10, 2, 1};
    constexpr uint8_t kUsageIndices[10] = {0, 0, 0, 1, 2, 3, 0, 1, 0, 0};
    for (uint32_t j = 0; j < 10; ++j)
        game.Put8(kDeclUsages + j, kUsages[j]), game.Put8(kDeclUsageIndices + j, kUsageIndices[j]);
    game.Note(
        "image: the vertex components' value counts, the component types' sizes, the declaration's element types, "
        "usages and usage indices, and the bounds' starting minimum (1e30) and maximum (-1e30)");

    // The block the headless world and the window read before the start-up
    // (ApplyModelDrawValues): the render object's class word the start-up
    // gives the five view records, the storages' default type codes (the
    // record's own codes only from a later section version) and the device's
    // primitive types of a list (4) and a strip (6), and the render object's
    // slot that takes the fog.
    Bytes block(4 * kModelDrawValuesWords, 0);
    auto word = [&](uint32_t i, uint32_t v) {
        for (int k = 0; k < 4; ++k) block[4 * i + k] = uint8_t(v >> (24 - 8 * k));
    };
    word(0, kModelDrawValuesMagic);
    word(1, kRenderObjectClass);
    for (uint32_t j = 0; j < kModelDrawTypeCodes; ++j) word(2 + j, kTypeCodes[j]);
    word(2 + kModelDrawTypeCodes, 4);
    word(3 + kModelDrawTypeCodes, 6);
    word(kModelDrawFogSlotWord, kRenderObjectFogSlot);
    // The shadow pass's camera and box: a view of 60 degrees from 1 to 40
    // units, and a box over the floor (24 x 24) from below it to above the
    // fighters' heads, so that the light volume is the camera's frustum
    // clipped to the stage.
    const float shadow[kModelDrawShadowWords] = {1.0f, 40.0f, 60.0f, 0.0f, -12.0f, -1.0f, 12.0f, 8.0f};
    for (uint32_t k = 0; k < kModelDrawShadowWords; ++k) {
        uint32_t bits;
        std::memcpy(&bits, &shadow[k], 4);
        word(kModelDrawShadowWord + k, bits);
    }
    // The views' screen values, for the console's 1280 x 720 screen: its size
    // and half size; alpha 128 at intensity 1.0; the lens scale 1.0, for the
    // fixture's cameras give their lens value as the cotangent of half their
    // vertical field of view (1.0 for a quarter turn), with the horizontal
    // scale of a 16:9 screen (9/16) and the vertical scale 1.0, so that a
    // pixel is square; the shifts that turn a centre's offset from the
    // screen's middle into the projection's units (one over each half size);
    // and the pixel-to-clip entries (x: 2/width, then -1; y: -2/height, then
    // +1; depth -1).
    const float view[kModelDrawViewWords] = {1280.0f, 720.0f,        640.0f,        360.0f, 128.0f, 1.0f, 0.5625f,
                                             1.0f,    1.0f / 640.0f, 1.0f / 360.0f, 2.0f,   -2.0f,  -1.0f};
    for (uint32_t k = 0; k < kModelDrawViewWords; ++k) {
        uint32_t bits;
        std::memcpy(&bits, &view[k], 4);
        word(kModelDrawViewWord + k, bits);
    }
    game.PutBytes(kModelDrawValuesAddress, block);
    // The views' far distance (the projections' depth range ends there; at 0
    // the range is empty and every projection is not a number). The near
    // distance's word has other readers in the fight and stays 0.
    game.PutFloat(::game::render::kFarDepthLimitAddress, kViewFarDistance);
    // The factor that turns a perspective's field of view (in degrees, as the
    // device's camera and the shadow pass give it) into half its angle in
    // radians.
    game.PutFloat(::game::image::kFovToHalfAngle, 3.14159265f / 360.0f);
    // The light volume's six faces by the frustum's corners (0..3 the near
    // end, 4..7 the far end, each (-x, -y), (+x, -y), (+x, +y), (-x, +y)),
    // each listed around its edge: near, far, bottom, right, top, left.
    const uint8_t faces[24] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7};
    game.PutBytes(::game::image::kShadowFaceTable, Bytes(faces, faces + sizeof faces));
    game.Note(
        "image: the model draw's host-side values (a fixture block the headless world reads, "
        "ApplyModelDrawValues): the view records' render object class, the mesh storages' default type codes, "
        "the primitive types of a list and a strip, the render object's fog slot, the shadow pass's camera (1 to 40 "
        "units, 60 degrees) and box (x and z within 12, y from -1 to 8), the views' screen values (a 1280 x 720 "
        "screen, alpha 128 at intensity 1, lens scale 1, aspects 9/16 and 1, shifts 1/640 and 1/360, "
        "pixel-to-clip 2, -2 and -1) and their far distance (100 units); the perspective's factor from a field "
        "of view in degrees to half its angle in radians, and the light volume's six faces by the frustum's "
        "corners");
}

}  // namespace fixture
