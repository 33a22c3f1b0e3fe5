// The fixture body's node controllers: node records the instance description
// carries after the body's bone records, which the fighter's node build turns
// into the controllers its pose step runs every frame (followers, aims, fixed
// and swinging transforms, look-at targets, a strand of hair as a particle
// chain with an ellipsoid and a plane to collide with).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// One node record of the instance description (64 bytes, as the node build
// reads it) and its name; the description writes the name's offset itself.
struct NodeRecordPlan {
    std::string name;
    std::array<uint8_t, 64> bytes;
};

// The records the body's description carries after its `boneCount` bone
// records (node number = bone number throughout: the build keeps a stored
// bone below 32 and gives every other node its own number).
std::vector<NodeRecordPlan> BodyControllerNodes(int boneCount);

// What they are, for CONTENTS.txt.
std::string BodyControllerNote(int boneCount);

}  // namespace fixture
