// The node-controller tests' fixture: the image constants of the controllers
// filled with distinct values, a node table layout that writes ModelNode
// records, an owner block and a bone set in guest memory.
#pragma once

#include <cstring>
#include <initializer_list>
#include <vector>

#include "game/effects/effect_globals.h"
#include "game/fight/skeleton/node_controllers.h"
#include "game/fight/skeleton/particle_chain.h"
#include "game/render/collision/collision_geometry.h"
#include "pose_fixture.h"
#include "support/node_image_data.h"

namespace node_testing {

using namespace pose_testing;
using game::framework::Float4;

// x applied first, then y (row vectors).
inline Mat44 Then(const Mat44& x, const Mat44& y) { return game::framework::native::Multiply(y, x); }

// One node of a table, as the model data would hold it.
struct NodePlan {
    uint8_t type = 0;
    uint8_t parent = 255;
    uint8_t bone = 0;
    float first[3] = {0, 0, 0};
    float translation[3] = {0, 0, 0};
    float angles[3] = {0, 0, 0};
    float p[3] = {0, 0, 0};
    uint8_t related58 = 0, related59 = 0, related60 = 0;
    // Particles (type 11): what the packed fields hold.
    bool particle = false;
    float restLength = 0.0f;
    uint16_t weightUnits = 0, dampingUnits = 0;
    int8_t elevation[2] = {0, 0};  // +52, +53
    int8_t heading[2] = {0, 0};    // +54, +55
    uint8_t gravityMode = 0;
    std::vector<uint8_t> colliders, links;
    uint8_t forceOff = 0;
};

inline NodePlan Node(uint8_t type, uint8_t parent = 255, uint8_t bone = 0) {
    NodePlan n;
    n.type = type;
    n.parent = parent;
    n.bone = bone;
    return n;
}

inline NodePlan Particle(uint8_t parent, float restLength, std::initializer_list<uint8_t> links = {},
                         std::initializer_list<uint8_t> colliders = {}) {
    NodePlan n = Node(11, parent);
    n.particle = true;
    n.restLength = restLength;
    n.links = links;
    n.colliders = colliders;
    n.weightUnits = 256;
    n.dampingUnits = 256;
    n.elevation[0] = -100;
    n.elevation[1] = 100;
    n.heading[0] = -100;
    n.heading[1] = 100;
    return n;
}

// A node table of model data.
struct NodeTableLayout {
    std::vector<NodePlan> nodes;

    NodeTableLayout& Add(const NodePlan& n) {
        nodes.push_back(n);
        return *this;
    }
    int Count() const { return static_cast<int>(nodes.size()); }

    void WriteAt(GuestAddress at) const {
        std::memset(guest::HostPtr(at), 0, 64 * nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            const NodePlan& n = nodes[i];
            const GuestAddress a = at + 64 * static_cast<GuestAddress>(i);
            GuestPtr<ModelNode> node(a);
            for (int k = 0; k < 3; ++k) {
                guest::StoreFloat(a + 4 * k, n.first[k]);
                guest::StoreFloat(a + 16 + 4 * k, n.translation[k]);
                guest::StoreFloat(a + 32 + 4 * k, n.angles[k]);
                guest::StoreFloat(a + 48 + 4 * k, n.p[k]);
            }
            if (n.particle) {
                guest::StoreFloat(a, n.restLength);
                for (int k = 0; k < 4; ++k) {
                    guest::Store8(a + 4 + k, k < static_cast<int>(n.colliders.size()) ? n.colliders[k] : 0);
                    guest::Store8(a + 8 + k, k < static_cast<int>(n.links.size()) ? n.links[k] : 0);
                }
                guest::Store16(a + 48, n.weightUnits);
                guest::Store16(a + 50, n.dampingUnits);
                guest::Store8(a + 52, static_cast<uint8_t>(n.elevation[0]));
                guest::Store8(a + 53, static_cast<uint8_t>(n.elevation[1]));
                guest::Store8(a + 54, static_cast<uint8_t>(n.heading[0]));
                guest::Store8(a + 55, static_cast<uint8_t>(n.heading[1]));
                guest::Store8(a + 56, n.gravityMode);
                guest::Store8(a + 57, static_cast<uint8_t>(n.colliders.size()));
                guest::Store8(a + 58, static_cast<uint8_t>(n.links.size()));
                guest::Store8(a + 59, n.forceOff);
            } else {
                guest::Store8(a + 58, n.related58);
                guest::Store8(a + 59, n.related59);
            }
            guest::Store8(a + 60, n.related60);
            guest::Store8(a + 61, n.parent);
            guest::Store8(a + 62, n.bone);
            guest::Store8(a + 63, n.type);
        }
    }
};

class NodeTest : public PoseTest {
protected:
    NodeTest() {
        guest::testing::FillNodeImageData();
        std::memset(guest::HostPtr(kControllerStepGlobalsAddress), 0, sizeof(ControllerStepGlobals));
        ControllerStep()->workBoneBase = 256;  // no work bones until a test places them
    }

    GuestPtr<ModelNode> PlaceTable(const NodeTableLayout& layout) {
        const GuestAddress at = Alloc(64 * (layout.nodes.empty() ? 1 : layout.Count()));
        layout.WriteAt(at);
        return GuestPtr<ModelNode>(at);
    }

    GuestPtr<FighterPoseBlock> PlaceOwner() { return GuestPtr<FighterPoseBlock>(Alloc(sizeof(FighterPoseBlock))); }

    GuestPtr<be<int32_t>> PlaceWord(int32_t value) {
        GuestPtr<be<int32_t>> w(Alloc(4));
        *w = value;
        return w;
    }

    // A set of 256 identity matrices.
    GuestPtr<Matrix44> PlaceBones() {
        GuestPtr<Matrix44> bones(Alloc(64 * 256));
        for (int b = 0; b < 256; ++b) game::framework::native::Store(bones[b], Identity());
        return bones;
    }

    static Mat44 LoadM(GuestPtr<Matrix44> m) { return game::framework::native::Load(*m); }
    static void StoreM(GuestPtr<Matrix44> m, const Mat44& v) { game::framework::native::Store(*m, v); }
};

}  // namespace node_testing
