// Model elements built straight from records of a prepared model-data block:
// PBT elements (tables of nodes and named float values) and PIK elements (a
// chain of nodes from an end node up to a root node).
#pragma once

#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/render/model/scene_node.h"
#include "guest/kit.h"

namespace game::render {

// Also called NodePoseBlend: array A holds the driven nodes, array B the
// targets (name and weight), array C the A x B pair nodes (node i, target j at
// j + B x i).
struct PbtElement {
    GuestPtr<ModelResource> owner;  // +0x00
    char name[32];                  // +0x04
    be<uint32_t> countA;            // +0x24
    be<GuestAddress> arrayA;        // +0x28  countA node pointers
    be<uint32_t> countB;            // +0x2C
    be<GuestAddress> arrayB;        // +0x30  countB entries: +0 name (32 bytes), +32 float
    be<uint32_t> countC;            // +0x34
    be<GuestAddress> arrayC;        // +0x38  countC node pointers
};
static_assert(offsetof(PbtElement, name) == 4 && offsetof(PbtElement, countA) == 36);
static_assert(offsetof(PbtElement, arrayA) == 40 && offsetof(PbtElement, countB) == 44);
static_assert(offsetof(PbtElement, arrayB) == 48 && offsetof(PbtElement, countC) == 52);
static_assert(offsetof(PbtElement, arrayC) == 56);
static_assert(sizeof(PbtElement) == 60);

inline constexpr uint32_t kPbtValueEntrySize = 36;

struct PikChainLink {
    GuestPtr<SceneNode> node;     // +0x00
    uint8_t pad_04[12];           // +0x04
    framework::Matrix44 matrixA;  // +0x10
    framework::Matrix44 matrixB;  // +0x50
    uint8_t pad_90[16];           // +0x90
};
static_assert(offsetof(PikChainLink, matrixA) == 16 && offsetof(PikChainLink, matrixB) == 80);
static_assert(sizeof(PikChainLink) == 160);

// Also called DirectionRecord: the owner is its kind word, the three nodes its
// parameter words and the four words at +0x40 its direction.
struct PikElement {
    GuestPtr<ModelResource> owner;  // +0x00
    char name[32];                  // +0x04
    uint8_t recordWord08[4];        // +0x24  the record's word +8, as stored
    GuestPtr<SceneNode> root;       // +0x28
    GuestPtr<SceneNode> end;        // +0x2C
    GuestPtr<SceneNode> third;      // +0x30
    uint8_t pad_34[12];             // +0x34
    be<uint32_t> words[4];          // +0x40  from record +56
    GuestPtr<PikChainLink> links;   // +0x50
    be<uint32_t> linkCount;         // +0x54
    uint8_t pad_58[8];              // +0x58
};
static_assert(offsetof(PikElement, recordWord08) == 36 && offsetof(PikElement, root) == 40);
static_assert(offsetof(PikElement, end) == 44 && offsetof(PikElement, third) == 48);
static_assert(offsetof(PikElement, words) == 64 && offsetof(PikElement, links) == 80);
static_assert(offsetof(PikElement, linkCount) == 84);
static_assert(sizeof(PikElement) == 96);

// ---- host memory: values of the game image ---------------------------------------------

struct ModelImageData {
    // Pose-blend targets whose weight is below it do not contribute.
    float poseWeightThreshold = 0.0f;
};
// Filled by the image loader or a test.
extern ModelImageData g_modelImageData;

// Node `index` of the owner's node list (0 = the first), or null when the
// list has fewer nodes.
GuestPtr<SceneNode> ResolveNodeIndex(GuestPtr<ModelResource> owner, uint32_t index);

// Owner set, name empty, counts and arrays 0 (guest 0x822C2140).
void InitPbtElement(GuestPtr<PbtElement> element, GuestPtr<ModelResource> owner);
// Fills the element from a PBT record of a prepared block; the owner must be
// set (guest 0x822C25A0).
void BuildPbtElement(GuestPtr<PbtElement> element, GuestAddress record);
// Fills the element from a PIK record: the three nodes, the four words and one
// link per node from the end node's parent up to the root node. A record whose
// end node is not in the node list is refused and leaves the element as it
// was (guest 0x822C2888).
void BuildPikElement(GuestPtr<PikElement> element, GuestAddress record);
// Frees the link array (guest 0x822C27C8).
void ReleasePikLinks(GuestPtr<PikElement> element);

// Pose blends.
// Node count = count; a new array of the `count` node pointers at `source`.
void SetPoseBlendNodes(GuestPtr<PbtElement> blend, GuestAddress source, uint32_t count);
// Target count = `targetCount`, pair count = nodes x targets; a new, cleared
// target array and a new array of the pair nodes at `pairSource`. Returns the
// target array. The node count must be set first.
GuestAddress SetPoseBlendTargets(GuestPtr<PbtElement> blend, uint32_t targetCount, GuestAddress pairSource);
// Frees the node, target and pair arrays (guest 0x822C2168).
void ReleasePoseBlend(GuestPtr<PbtElement> blend);
// The source's name, nodes, targets (names and weights) and pair nodes, in
// arrays of the destination's own (guest 0x822C22E0).
void CopyPoseBlend(GuestPtr<PbtElement> destination, GuestPtr<PbtElement> source);
// Moves every node from its rest values towards its targets' current values
// by their weights (additive; a weight below the image's threshold adds
// nothing) and writes the results through the node setters. A node or pair
// node that is null is skipped (guest 0x822C2380).
void ApplyPoseBlend(GuestPtr<PbtElement> blend);

// Direction records.
// Kind word = `kind`; name empty; parameter words 0; direction (0, 0, K, 0)
// with K the image's float at 0x820007E8; link words 0 (guest 0x822C2780).
// Also called InitPikElement.
GuestPtr<PikElement> InitDirectionRecord(GuestPtr<PikElement> record, GuestAddress kind);
// The name, the three parameter words and the direction; the kind, the word
// at +0x24 and the link words are not copied (guest 0x822C2808).
void CopyDirectionRecord(GuestPtr<PikElement> destination, GuestPtr<PikElement> source);

}  // namespace game::render
