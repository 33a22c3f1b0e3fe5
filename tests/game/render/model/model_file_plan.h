// A small but complete model file for the loader's tests: four nodes, two
// meshes with two draw groups each, two materials, two textures (from a
// texture package), a layer set, a morph set, a detail group, a collision
// shape and, by file version, a collision mesh, a pose blend and a direction
// record. Each part can be changed before the file is built.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "../mesh/mesh_fixture.h"
#include "support/pmd_builder.h"

namespace game::render::loader_testing {

using Version = std::array<int8_t, 3>;

struct NodePlan {
    std::string name;
    int32_t parent = -1, child = -1, sibling = -1, scaleSource = -1;
    uint32_t mode = 0;
    float translation[3] = {0, 0, 0};
};

struct ModelFilePlan {
    Version file{3, 3, 0};
    std::vector<NodePlan> nodes = {
        {"root", -1, 1, -1, -1, 0, {0, 0, 0}},
        {"body", 0, 3, 2, -1, 0, {1, 0, 0}},
        {"arm", 0, -1, -1, 1, 0, {0, 2, 0}},
        {"hand", 1, -1, -1, -1, 1, {0, 0, 3}},
    };
    std::vector<mesh_testing::MeshPlan> meshes;
    uint32_t materialCount = 2;
    std::vector<std::string> textures = {"skin", "cloth"};
    // The morph set: base mesh and (target mesh, weight) pairs.
    int32_t morphBase = 0;
    std::vector<std::pair<int32_t, float>> morphTargets = {{1, 0.5f}};
    // The detail group: pivot and (node, limit) levels; a count word of 0
    // makes the record build nothing.
    int32_t groupPivot = 2;
    std::vector<std::pair<int32_t, float>> levels = {{3, 10.0f}, {1, 0.0f}};
    int32_t groupCountWord = -1;  // -1: the levels' number
    uint32_t shapeKind = 1;
    int32_t shapeNode = 1;

    ModelFilePlan() {
        for (int i = 0; i < 2; ++i) {
            mesh_testing::MeshPlan m;
            m.name = i == 0 ? "base" : "target";
            m.format = 0x1;  // positions only
            m.vertexCount = 3;
            mesh_testing::Bytes v;
            for (uint32_t k = 0; k < 3; ++k) v.F32(float(k) + float(i)).F32(float(k) * 2).F32(-1).F32(1);
            m.vertices = v.b;
            m.indexCount = 3;
            m.indices = mesh_testing::Bytes().U16(0).U16(1).U16(2).b;
            m.groups = {{0, 0, 3, 4, 0, 2}, {1, 0, 3, 4, 0, 2}};
            m.primaryNode = i == 0 ? 1 : 3;
            m.bindingNodes = {static_cast<uint32_t>(m.primaryNode)};
            m.bindingCount = 1;
            m.boundsMin[0] = -1.0f - float(i), m.boundsMin[1] = -2.0f, m.boundsMin[2] = -3.0f, m.boundsMin[3] = 1.0f;
            m.boundsMax[0] = 1.0f + float(i), m.boundsMax[1] = 2.0f, m.boundsMax[2] = 3.0f, m.boundsMax[3] = 1.0f;
            meshes.push_back(m);
        }
    }

    static bool AtLeast(const Version& v, int8_t a, int8_t b, int8_t c) {
        const int8_t key[3] = {a, b, c};
        for (int i = 0; i < 3; ++i)
            if (v[i] != key[i]) return v[i] > key[i];
        return true;
    }

    guest::testing::PmdRecord Node(const NodePlan& n) const {
        guest::testing::PmdRecord r(284);
        r.Head(284, n.mode, n.name);
        r.Word(44, static_cast<uint32_t>(n.parent)).Word(48, static_cast<uint32_t>(n.child));
        r.Word(52, static_cast<uint32_t>(n.sibling)).Word(56, 0);
        for (int k = 0; k < 3; ++k) r.Float(60 + 4 * k, n.translation[k]);
        r.Float(72, 1.0f);
        for (int k = 0; k < 4; ++k) r.Float(92 + 4 * k, 1.0f);    // scale
        for (int k = 0; k < 4; ++k) r.Float(204 + 20 * k, 1.0f);  // offset matrix: identity
        r.Word(268, 1).Word(272, 0).Float(276, 0.0f).Word(280, static_cast<uint32_t>(n.scaleSource));
        return r;
    }
    guest::testing::PmdRecord Material(uint32_t i) const {
        guest::testing::PmdRecord r(320);
        r.Head(304, 0, "material" + std::to_string(i));
        r.Word(44, 0).Word(48, 0);
        for (uint32_t k = 0; k < 16; ++k) r.Float(116 + 4 * k, 0.5f + float(k));
        // Link texture i, slot 0 texture 1 - i, the layer set for material 0;
        // no other slot.
        r.Word(188, i).Word(192, 0xFFFFFFFF).Word(200, 1 - i).Word(204, 0xFFFFFFFF);
        r.Word(212, i == 0 ? 0 : 0xFFFFFFFF).Word(220, 0xFFFFFFFF).Word(256, 0xFFFFFFFF);
        r.Word(260, 0).Word(264, 0).Word(268, 0);
        return r;
    }
    guest::testing::PmdRecord Texture(const std::string& name) const {
        guest::testing::PmdRecord r(368);
        r.Head(368, 0, name);
        r.Name(44, name);
        r.Word(304, 1).Word(308, 1).Float(312, 1.0f).Float(316, 1.0f).Float(320, 0.0f).Float(324, 0.0f);
        r.Word(328, 0).Word(332, 0).Word(336, 0).Word(340, 0).Word(344, 0).Word(348, 0).Word(352, 0);
        r.Float(356, 1.0f).Word(360, 0).Word(364, 0);
        return r;
    }
    guest::testing::PmdRecord LayerSet() const {
        guest::testing::PmdRecord r(128);
        r.Head(128, 0, "layers");
        r.Word(44, 2);
        for (uint32_t k = 0; k < 20; ++k) r.Word(48 + 4 * k, 0);
        r.Word(48, 0).Word(52, 1);
        return r;
    }
    guest::testing::PmdRecord Morph() const {
        guest::testing::PmdRecord r(64);
        r.Head(64, 0, "morph");
        const uint32_t n = static_cast<uint32_t>(morphTargets.size());
        r.Word(44, static_cast<uint32_t>(morphBase)).Word(48, n).Word(52, 0).Word(56, 48 * n);
        for (uint32_t e = 0; e < n; ++e) {
            r.Name(64 + 48 * e, "shape" + std::to_string(e));
            r.Word(64 + 48 * e + 32, static_cast<uint32_t>(morphTargets[e].first));
            r.Float(64 + 48 * e + 36, morphTargets[e].second);
            r.Word(64 + 48 * e + 40, 0).Word(64 + 48 * e + 44, 0);
        }
        return r;
    }
    guest::testing::PmdRecord Group() const {
        guest::testing::PmdRecord r(64);
        r.Head(64, 0, "detail");
        const uint32_t n = static_cast<uint32_t>(levels.size());
        r.Word(44, static_cast<uint32_t>(groupPivot));
        r.Word(48, groupCountWord >= 0 ? static_cast<uint32_t>(groupCountWord) : n).Word(52, 0).Word(56, 8 * n);
        for (uint32_t e = 0; e < n; ++e)
            r.Word(64 + 8 * e, static_cast<uint32_t>(levels[e].first)).Float(64 + 8 * e + 4, levels[e].second);
        return r;
    }
    guest::testing::PmdRecord Shape() const {
        guest::testing::PmdRecord r(80);
        r.Head(80, shapeKind, "shape");
        r.Word(44, static_cast<uint32_t>(shapeNode)).Float(48, 0.75f).Float(52, 2).Float(56, 4).Float(60, 4);
        r.Float(64, 0).Float(68, 3.0f).Word(72, 0xFFFFFFFF);
        return r;
    }
    guest::testing::PmdRecord CollisionMesh() const {
        guest::testing::PmdRecord r(112);
        r.Head(112, 0, "floor");
        r.Word(44, 3).Word(48, 0).Word(52, 0).Word(56, 1).Word(60, 36).Word(64, 0);
        for (uint32_t i = 0; i < 8; ++i) r.Float(68 + 4 * i, float(i));
        r.Word(100, 0);
        const float v[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (uint32_t i = 0; i < 9; ++i) r.Float(112 + 4 * i, v[i]);
        r.Float(148, 0).Float(152, 1).Float(156, 0).Float(160, 0);
        r.Half(164, 0).Half(166, 1).Half(168, 2).Half(170, 0);
        return r;
    }
    guest::testing::PmdRecord Blend() const {
        guest::testing::PmdRecord r(136);
        r.Head(80, 0, "blend");
        r.Word(44, 1).Word(48, 0).Word(52, 0).Word(56, 1).Word(60, 16).Word(64, 36).Word(68, 1).Word(72, 52);
        r.Word(76, 0);
        r.Word(80, 2);  // driven node 2
        r.Name(96, "smile").Float(128, 0.25f);
        r.Word(132, 3);  // its pair node
        return r;
    }
    guest::testing::PmdRecord Direction() const {
        guest::testing::PmdRecord r(72);
        r.Name(12, "chain");
        r.Word(44, 0).Word(48, 3).Word(52, 1);
        for (uint32_t k = 0; k < 4; ++k) r.Float(56 + 4 * k, float(k));
        return r;
    }

    guest::testing::PmdFile Build() const {
        guest::testing::PmdFile f(file[0], file[1], file[2]);
        f.AddRequired(file[0], file[1], file[2]);
        for (auto& s : f.sections()) {
            auto version = [&](int8_t a, int8_t b, int8_t c) { s.version[0] = a, s.version[1] = b, s.version[2] = c; };
            if (s.tag == "PTR") {
                version(2, 0, 3);
                for (const NodePlan& n : nodes) s.records.push_back(Node(n));
            } else if (s.tag == "PME") {
                version(3, 0, 4);
                for (const auto& m : meshes) s.records.push_back(m.Build());
            } else if (s.tag == "PMA") {
                version(2, 0, 8);
                for (uint32_t i = 0; i < materialCount; ++i) s.records.push_back(Material(i));
            } else if (s.tag == "PTE") {
                version(3, 0, 2);
                for (const auto& t : textures) s.records.push_back(Texture(t));
            } else if (s.tag == "PBL") {
                version(2, 0, 0);
                s.records.push_back(Morph());
            } else if (s.tag == "PLO") {
                version(2, 0, 0);
                s.records.push_back(Group());
            } else if (s.tag == "PMU") {
                version(2, 0, 0);
                s.records.push_back(LayerSet());
            } else if (s.tag == "PCO") {
                version(2, 1, 1);
                s.records.push_back(Shape());
            } else if (s.tag == "PCM") {
                version(0, 0, 2);
                s.records.push_back(CollisionMesh());
            } else if (s.tag == "PBT" && AtLeast(file, 3, 0, 7)) {
                s.records.push_back(Blend());
            } else if (s.tag == "PIK") {
                s.records.push_back(Direction());
            }
        }
        return f;
    }
};

}  // namespace game::render::loader_testing
