// The fixture body's node controllers. Every number here is ours: a hat and a
// belt on fixed transforms, an earring that swings, eyes that look at the
// opponent, a collar, a sleeve, a strap, a bracer, a scarf and a pauldron that
// follow or aim at the body's bones, and a strand of hair of three particles
// (and a follower strand beside it) that falls on the head's ellipsoid and
// the back's plane.
#include "tools/fixture_game/body_controllers.h"

#include <cstring>

namespace fixture {

namespace {

// The body's bones by node number (fighter_files.cpp: BodySkeleton).
enum BodyBone : uint8_t {
    kHips = 0,
    kChest = 2,
    kNeck = 3,
    kHead = 4,
    kShoulderL = 5,
    kUpperArmL = 6,
    kForearmL = 7,
    kUpperArmR = 10,
    kForearmR = 11,
    kHandR = 12,
};
constexpr uint8_t kNone = 255;

// Controller types of the node build.
enum NodeType : uint8_t {
    kSecondary = 3,  // a secondary bone (60..85): a local transform, or a look-at target on bones 62 and 70
    kEulerFollow = 4,
    kTwistFollow = 5,
    kAimBetweenPoints = 6,
    kAimWithTwist = 7,
    kSlerpFollow = 8,
    kSwingTwistFollow = 9,
    kFixedTransform = 10,
    kParticle = 11,
    kEllipsoid = 12,
    kPlane = 13,
    kNothing = 14,  // a node no build reads: it holds a node number free
    kAttachmentScaled = 15,
    kPeriodicSwing = 16,
    kConeLookAt = 17,
};

// The secondary bones the look-at targets live on, and the first secondary one.
constexpr int kFirstSecondary = 60, kLookAtA = 62, kLookAtB = 70, kLastSecondary = 85;

class Node {
public:
    Node(std::string name, uint8_t type, uint8_t parent) : plan_{std::move(name), {}} {
        plan_.bytes[61] = parent;
        plan_.bytes[62] = kNone;  // the build gives the node its own number
        plan_.bytes[63] = type;
    }
    Node& First(float x, float y, float z) { return F(0, x).F(4, y).F(8, z); }
    Node& At(float x, float y, float z) { return F(16, x).F(20, y).F(24, z); }
    Node& Angles(float x, float y, float z) { return F(32, x).F(36, y).F(40, z); }
    Node& P(float p1, float p2, float p3 = 0.0f) { return F(48, p1).F(52, p2).F(56, p3); }
    Node& Byte(int at, uint8_t v) {
        plan_.bytes[at] = v;
        return *this;
    }
    Node& U16(int at, uint16_t v) {
        return Byte(at, static_cast<uint8_t>(v >> 8)).Byte(at + 1, static_cast<uint8_t>(v));
    }
    // Node numbers the controller reads beside its parent.
    Node& Related(uint8_t at58, uint8_t at59, uint8_t at60) { return Byte(58, at58).Byte(59, at59).Byte(60, at60); }
    NodeRecordPlan Take() { return plan_; }

private:
    Node& F(int at, float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        for (int k = 0; k < 4; ++k) plan_.bytes[at + k] = static_cast<uint8_t>(u >> (24 - 8 * k));
        return *this;
    }
    NodeRecordPlan plan_;
};

// A particle of the hair: its rest length (first.x), weight and damping in
// the build's units (1/256 and 1/512), elevation and heading limits (1/128
// and 1/64 of a turn each way), gravity mode, the colliders and linked
// particles it names (node numbers), and whether the effects' force moves it.
Node Particle(const char* name, uint8_t parent, float length, uint16_t weight, uint8_t gravity,
              std::vector<uint8_t> colliders, std::vector<uint8_t> links, bool forced) {
    Node n(name, kParticle, parent);
    n.First(length, 0.0f, 0.0f).At(0.06f, 0.0f, -0.05f).Angles(0.0f, 0.0f, -0.25f);
    n.U16(48, weight).U16(50, 460);
    n.Byte(52, 40).Byte(53, static_cast<uint8_t>(-40)).Byte(54, 24).Byte(55, static_cast<uint8_t>(-24));
    n.Byte(56, gravity).Byte(57, static_cast<uint8_t>(colliders.size()));
    n.Byte(58, static_cast<uint8_t>(links.size())).Byte(59, forced ? 0 : 1);
    for (size_t k = 0; k < colliders.size() && k < 4; ++k) n.Byte(4 + static_cast<int>(k), colliders[k]);
    for (size_t k = 0; k < links.size() && k < 4; ++k) n.Byte(8 + static_cast<int>(k), links[k]);
    return n;
}

}  // namespace

std::vector<NodeRecordPlan> BodyControllerNodes(int boneCount) {
    // Node numbers from the body's last bone on: fillers up to the first
    // matrix the pose does not build (bone 30, matrix 32), the controllers,
    // fillers up to the secondary bones, the secondary bones, and fillers to
    // the last secondary bone, so that the part's bones (numbered after the
    // body's) lie past them.
    constexpr uint8_t kHat = 30, kHeadShape = 40, kBackPlane = 41, kHairRoot = 42;
    std::vector<NodeRecordPlan> nodes;
    auto fill = [&](int upTo) {
        while (boneCount + static_cast<int>(nodes.size()) < upTo)
            nodes.push_back(Node("spare" + std::to_string(boneCount + nodes.size()), kNothing, kNone).Take());
    };
    fill(kHat);
    nodes.push_back(Node("hat", kFixedTransform, kHead).At(0.1f, 0.0f, 0.0f).P(1.0f, 1.0f, 1.0f).Take());
    nodes.push_back(Node("belt", kAttachmentScaled, kHips).At(0.0f, -0.05f, 0.0f).P(1.0f, 1.0f).Take());
    nodes.push_back(Node("earring", kPeriodicSwing, kHead).At(0.02f, -0.04f, 0.08f).P(0.05f, 0.0f).Take());
    nodes.push_back(Node("eyes", kConeLookAt, kHead).At(0.04f, 0.0f, 0.06f).P(40.0f, 30.0f).Take());
    nodes.push_back(Node("collar", kEulerFollow, kNeck).P(0.5f, 0.0f).Related(0, 1, kHead).Take());
    nodes.push_back(Node("sleeve_l", kTwistFollow, kForearmL).At(0.1f, 0.0f, 0.0f).P(0.5f, 0.0f).Take());
    nodes.push_back(Node("strap", kAimBetweenPoints, kChest).First(0.1f, 0.0f, 0.0f).Related(0, 0, kHandR).Take());
    nodes.push_back(Node("bracer_r", kAimWithTwist, kUpperArmR)
                        .First(0.05f, 0.0f, 0.0f)
                        .P(0.3f, 0.0f)
                        .Related(0, kForearmR, kHandR)
                        .Take());
    nodes.push_back(Node("scarf", kSlerpFollow, kChest).P(0.5f, 0.0f).Related(0, kNeck, kHead).Take());
    nodes.push_back(Node("pauldron_l", kSwingTwistFollow, kShoulderL)
                        .P(0.5f, 0.5f)
                        .Related(kForearmL, kShoulderL, kUpperArmL)
                        .Take());
    nodes.push_back(Node("head_shape", kEllipsoid, kHead).At(0.08f, 0.0f, 0.0f).P(0.12f, 0.14f, 0.12f).Take());
    nodes.push_back(Node("back_plane", kPlane, kChest).First(0.0f, 0.0f, -1.0f).At(0.0f, 0.0f, -0.12f).Take());
    nodes.push_back(Particle("hair_1", kHead, 0.08f, 3, 0, {kHeadShape, kBackPlane}, {}, true).Take());
    nodes.push_back(Particle("hair_2", kHairRoot, 0.08f, 3, 0, {kHeadShape}, {kHairRoot}, true).Take());
    nodes.push_back(Particle("hair_3", kHairRoot + 1, 0.07f, 4, 5, {kBackPlane}, {kHairRoot + 1}, false).Take());
    // A follower: no weight of its own, it keeps the first strand's turn.
    nodes.push_back(Particle("hair_side", kHead, 0.06f, 0, 0, {}, {kHairRoot}, false).Take());
    fill(kFirstSecondary);
    nodes.push_back(Node("brow", kSecondary, kHead).At(0.06f, 0.02f, 0.0f).P(1.0f, 1.0f, 1.0f).Take());
    fill(kLookAtA);
    nodes.push_back(Node("look_l", kSecondary, kHead).At(0.05f, 0.0f, 0.04f).P(1.0f, 1.0f, 1.0f).Take());
    fill(kLookAtB);
    nodes.push_back(Node("look_r", kSecondary, kHead).At(0.05f, 0.0f, -0.04f).P(1.0f, 1.0f, 1.0f).Take());
    fill(kLastSecondary + 1);
    return nodes;
}

std::string BodyControllerNote(int boneCount) {
    const size_t count = BodyControllerNodes(boneCount).size();
    return "body node controllers: " + std::to_string(count) +
           " node records after the bones (a fixed and an attachment-scaled transform, a periodic swing, a cone "
           "look-at, euler, twist, slerp and swing-twist followers, two aims, an ellipsoid and a plane collider, "
           "a hair chain of three particles and a follower, a secondary local transform and the two look-at "
           "targets, spare nodes between them)";
}

}  // namespace fixture
