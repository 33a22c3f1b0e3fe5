#include "game/records/image_constants.h"
#include "game/render/model/scene_node.h"

#include <cmath>

#include <cstring>

#include "game/platform/memory.h"
#include "game/render/model/model_data.h"
#include "game/render/model/model_resource.h"
#include "game/render/model/node_transform.h"
#include "game/render/render_math.h"

namespace game::render {

namespace {

using framework::Float4;
using framework::Matrix44;

// The resource whose tree walk must run again after a change to `node`.
void MarkTree(GuestPtr<SceneNode> node) {
    GuestPtr<ModelResource> owner = node->parent ? node->parent->owner : node->owner;
    if (owner) owner->treeChanged = 1;
}

void MarkOwnTree(GuestPtr<SceneNode> node) {
    if (node->owner) node->owner->treeChanged = 1;
}

// The most links a walk may follow: the node count of the resource that owns
// `node`. A node without owner allows a generous fixed number.
uint32_t LinkLimit(GuestPtr<SceneNode> node) {
    if (node && node->owner) return node->owner->nodes.count;
    return 0x10000;
}

void SetBit(GuestPtr<SceneNode> node, uint32_t bit, bool on) {
    const uint32_t flags = node->flags;
    node->flags = on ? (flags | bit) : (flags & ~bit);
}

// Active and shown: a change marks the tree.
void ChangeMarkedBit(GuestPtr<SceneNode> node, uint32_t bit, uint32_t value) {
    const bool on = (value & 0xFF) != 0;
    if (((node->flags & bit) != 0) == on) return;
    SetBit(node, bit, on);
    MarkTree(node);
}

void CopyVector(Float4& destination, GuestPtr<Float4> source) { destination = *source; }

bool AnyAngle(const Float4& v) {
    // A NaN compares unequal to zero, so it counts as an angle.
    return !(float(v.x) == 0.0f && float(v.y) == 0.0f && float(v.z) == 0.0f);
}

void SetVector(Float4& v, float x, float y, float z, float w) { v.x = x, v.y = y, v.z = z, v.w = w; }

void SetIdentity(Matrix44& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? 1.0f : 0.0f;
}

void CopyVectorAt(Float4& destination, GuestAddress source) { destination = *GuestPtr<Float4>(source); }

GuestPtr<Float4> VectorOf(GuestPtr<SceneNode> node, size_t offset) { return GuestPtr<Float4>(node.Address() + offset); }

}  // namespace

void CopyModelName(char* destination, GuestAddress source) {
    // Departure: the console copied 31 characters into uncleared memory, leaving a
    // 31-character name without its terminator; the terminator is written
    // here on purpose.
    const char* text = reinterpret_cast<const char*>(HostPtr(source));
    size_t length = 0;
    while (length < 31 && text[length] != '\0') ++length;
    std::memcpy(destination, text, length);
    std::memset(destination + length, 0, 32 - length);
}

void SetNodeLocalMatrix(GuestPtr<SceneNode> node, GuestPtr<Matrix44> matrix, uint32_t localChanged) {
    Mat44Copy(GuestPtr<Matrix44>(node.Address() + offsetof(SceneNode, localMatrix)), matrix);
    SetBit(node, kNodeLocalChanged, (localChanged & 0xFF) != 0);
    node->flags = node->flags & ~(kNodeTranslationDirty | kNodeRotationDirty | kNodeScaleDirty | kNodeScaleSourceDirty);
    MarkOwnTree(node);
}
GUEST_ROUTINE_AT(0x822B0D78, SetNodeLocalMatrix);

void SetNodeWorldMatrix(GuestPtr<SceneNode> node, GuestPtr<Matrix44> matrix) {
    Mat44Copy(GuestPtr<Matrix44>(node.Address() + offsetof(SceneNode, worldMatrix)), matrix);
    uint32_t flags = node->flags | kNodeLocalChanged | kNodeWorldChanged;
    flags &= ~(kNodeTranslationDirty | kNodeRotationDirty | kNodeScaleDirty | kNodeScaleSourceDirty | kNodeIdentity);
    node->flags = flags;
    MarkOwnTree(node);
}
GUEST_ROUTINE_AT(0x822B0DF0, SetNodeWorldMatrix);

void SetNodePostRotation(GuestPtr<SceneNode> node, GuestPtr<Float4> angles) {
    CopyVector(node->postRotation, angles);
    SetBit(node, kNodeHasPostRotation, AnyAngle(node->postRotation));
}
GUEST_ROUTINE_AT(0x822B0E48, SetNodePostRotation);

void SetNodePreRotation(GuestPtr<SceneNode> node, GuestPtr<Float4> angles) {
    CopyVector(node->preRotation, angles);
    SetBit(node, kNodeHasPreRotation, AnyAngle(node->preRotation));
}
GUEST_ROUTINE_AT(0x822B0EB0, SetNodePreRotation);

void DetachNodeFromParent(GuestPtr<SceneNode> node) {
    GuestPtr<SceneNode> parent = node->parent;
    if (parent) {
        if (parent->firstChild == node) {
            parent->firstChild = node->nextSibling;
        } else {
            // Departure: the console walked until it met the node, running off a chain
            // that lacks it; the walk now ends at a null link or after as many
            // steps as there are nodes, and then changes nothing.
            const uint32_t limit = LinkLimit(parent);
            GuestPtr<SceneNode> sibling = parent->firstChild;
            for (uint32_t steps = 0; sibling && steps < limit; ++steps, sibling = sibling->nextSibling) {
                if (sibling->nextSibling == node) {
                    sibling->nextSibling = node->nextSibling;
                    break;
                }
            }
        }
    }
    node->parent = nullptr;
    node->nextSibling = nullptr;
}
GUEST_ROUTINE_AT(0x822B0F18, DetachNodeFromParent);

void SetNodeTranslation(GuestPtr<SceneNode> node, GuestPtr<Float4> translation) {
    CopyVector(node->translation, translation);
    node->flags = node->flags | kNodeTranslationDirty;
    MarkTree(node);
}
GUEST_ROUTINE_AT(0x822B0F90, SetNodeTranslation);

void SetNodeRotation(GuestPtr<SceneNode> node, GuestPtr<Float4> angles, uint32_t withQuaternion) {
    CopyVector(node->rotation, angles);
    if (withQuaternion & 0xFF) NodeQuatFromEuler(VectorOf(node, offsetof(SceneNode, quaternion)), angles);
    node->flags = node->flags | kNodeRotationDirty;
    MarkTree(node);
}
GUEST_ROUTINE_AT(0x822B0FF0, SetNodeRotation);

void SetNodeScale(GuestPtr<SceneNode> node, GuestPtr<Float4> scale) {
    CopyVector(node->scale, scale);
    node->flags = node->flags | kNodeScaleDirty;
    const uint32_t limit = LinkLimit(node);
    uint32_t steps = 0;
    for (GuestPtr<SceneNode> child = node->firstChild; child && steps < limit; child = child->nextSibling, ++steps)
        if (child->scaleSource == node) child->flags = child->flags | kNodeScaleSourceDirty;
    MarkTree(node);
}
GUEST_ROUTINE_AT(0x822B10A0, SetNodeScale);

void SetObjectFlagBit0(GuestPtr<SceneNode> node, uint32_t value) { ChangeMarkedBit(node, kNodeActive, value); }
GUEST_ROUTINE_AT(0x822B1128, SetObjectFlagBit0);

void SetNodeShown(GuestPtr<SceneNode> node, uint32_t value) { ChangeMarkedBit(node, kNodeShown, value); }
GUEST_ROUTINE_AT(0x822B1188, SetNodeShown);

void SetNodeTransformMode(GuestPtr<SceneNode> node, int32_t mode) {
    node->transformMode = mode;
    node->flags = node->flags | kNodeTranslationDirty;
    MarkTree(node);
}
GUEST_ROUTINE_AT(0x822B11E8, SetNodeTransformMode);

void SetNodeInheritsTransform(GuestPtr<SceneNode> node, uint32_t value) {
    SetBit(node, kNodeInheritsTransform, (value & 0xFF) != 0);
}
GUEST_ROUTINE_AT(0x822B1228, SetNodeInheritsTransform);

void SetNodeWorldChanged(GuestPtr<SceneNode> node, uint32_t value) {
    SetBit(node, kNodeWorldChanged, (value & 0xFF) != 0);
}
GUEST_ROUTINE_AT(0x822B1248, SetNodeWorldChanged);

void SetNodeScaleSource(GuestPtr<SceneNode> node, GuestPtr<SceneNode> source) {
    node->scaleSource = source;
    node->flags = node->flags | kNodeScaleSourceDirty;
}
GUEST_ROUTINE_AT(0x822B1268, SetNodeScaleSource);

void GetNodePivotWorldPosition(GuestPtr<Float4> out, GuestPtr<SceneNode> node) {
    const Float4& p = node->rotatePivot;
    const Matrix44& w = node->worldMatrix;
    const float v[4] = {p.x, p.y, p.z, p.w};
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = v[0] * w.m[0][j] + v[1] * w.m[1][j] + v[2] * w.m[2][j] + v[3] * w.m[3][j];
    out->x = r[0];
    out->y = r[1];
    out->z = r[2];
    out->w = r[3];
}
GUEST_ROUTINE_AT(0x822B1280, GetNodePivotWorldPosition);

void UpdateNodeIdentityFlag(GuestPtr<SceneNode> node) {
    GuestPtr<Matrix44> reference(kNodeReferenceMatrixAddress);
    bool equal = true;
    for (int i = 0; i < 16 && equal; ++i)
        equal = float(node->worldMatrix.m[i / 4][i % 4]) == float(reference->m[i / 4][i % 4]);
    SetBit(node, kNodeIdentity, equal);
}
GUEST_ROUTINE_AT(0x822B12D0, UpdateNodeIdentityFlag);

void SetNodeSkinned(GuestPtr<SceneNode> node, uint32_t value) { SetBit(node, kNodeSkinned, (value & 0xFF) != 0); }
GUEST_ROUTINE_AT(0x822B1338, SetNodeSkinned);

void CopySceneNode(GuestPtr<SceneNode> destination, GuestPtr<SceneNode> source) {
    CopyModelName(destination->name, source.Address() + offsetof(SceneNode, name));
    destination->transformMode = source->transformMode;
    destination->facingKind = source->facingKind;
    destination->flags = source->flags;
    SetNodeTranslation(destination, VectorOf(source, offsetof(SceneNode, translation)));
    SetNodeRotation(destination, VectorOf(source, offsetof(SceneNode, rotation)), 1);
    SetNodeScale(destination, VectorOf(source, offsetof(SceneNode, scale)));
    destination->scalePivot = source->scalePivot;
    destination->scalePivotTranslation = source->scalePivotTranslation;
    destination->rotatePivot = source->rotatePivot;
    destination->rotatePivotTranslation = source->rotatePivotTranslation;
    SetNodePreRotation(destination, VectorOf(source, offsetof(SceneNode, preRotation)));
    SetNodePostRotation(destination, VectorOf(source, offsetof(SceneNode, postRotation)));
    Mat44Copy(GuestPtr<Matrix44>(destination.Address() + offsetof(SceneNode, offsetMatrix)),
              GuestPtr<Matrix44>(source.Address() + offsetof(SceneNode, offsetMatrix)));
    SetObjectFlagBit0(destination, uint32_t(source->flags) & kNodeActive);
    destination->recordValue = source->recordValue;
    destination->restTranslation = source->restTranslation;
    destination->restRotation = source->restRotation;
    destination->restScale = source->restScale;
    destination->restFlags = source->restFlags;
    destination->flags = destination->flags | kNodeComponentsDirty;
}
GUEST_ROUTINE_AT(0x822B1358, CopySceneNode);

int32_t GetNodeIndex(GuestPtr<SceneNode> node) {
    GuestPtr<ModelResource> owner = node->owner;
    if (!owner) return -1;
    const uint32_t count = owner->nodes.count;
    GuestAddress at = owner->nodes.first;
    for (uint32_t i = 0; at != 0 && i < count; ++i, at = GuestPtr<SceneNode>(at)->member.next)
        if (at == node.Address()) return static_cast<int32_t>(i);
    return -1;
}
GUEST_ROUTINE_AT(0x822B1D30, GetNodeIndex);

void SetNodeParent(GuestPtr<SceneNode> node, GuestPtr<SceneNode> parent) {
    DetachNodeFromParent(node);
    if (!parent && node->owner) parent = node->owner->root;
    // A node is never made its own child (the owner's root re-parented to the
    // root would otherwise close a cycle).
    if (!parent || parent == node) return;
    node->parent = parent;
    if (!parent->firstChild) {
        parent->firstChild = node;
    } else {
        const uint32_t limit = LinkLimit(parent);
        GuestPtr<SceneNode> last = parent->firstChild;
        for (uint32_t steps = 0; last->nextSibling && steps < limit; ++steps) last = last->nextSibling;
        last->nextSibling = node;
    }
    node->flags = node->flags | kNodeLocalChanged;
}
GUEST_ROUTINE_AT(0x822B1D70, SetNodeParent);

void ReadNodeRecord(GuestPtr<SceneNode> node, GuestAddress section, GuestAddress record) {
    SceneNode& n = *node;
    CopyModelName(n.name, record + 12);
    n.transformMode = static_cast<int32_t>(Load32(record + 8));
    CopyVectorAt(n.translation, record + 60);
    n.restTranslation = n.translation;
    CopyVectorAt(n.rotation, record + 76);
    n.restRotation = n.rotation;
    NodeQuatFromEuler(VectorOf(node, offsetof(SceneNode, quaternion)), VectorOf(node, offsetof(SceneNode, rotation)));
    CopyVectorAt(n.scale, record + 92);
    n.restScale = n.scale;
    CopyVectorAt(n.scalePivot, record + 124);
    CopyVectorAt(n.scalePivotTranslation, record + 140);
    CopyVectorAt(n.rotatePivot, record + 156);
    CopyVectorAt(n.rotatePivotTranslation, record + 172);
    SetNodePreRotation(node, GuestPtr<Float4>(record + 108));
    SetNodePostRotation(node, GuestPtr<Float4>(record + 188));
    std::memcpy(&n.offsetMatrix, HostPtr(record + 204), sizeof(Matrix44));
    n.facingKind = static_cast<int32_t>(Load32(record + 272));
    if (CompareThreeByteKey(section, 2, 0, 2)) n.recordValue = LoadFloat(record + 276);
    SetObjectFlagBit0(node, Load32(record + 268) != 0 ? 1 : 0);
    n.restFlags = n.flags;
    n.flags = n.flags | kNodeComponentsDirty;
}
GUEST_ROUTINE_AT(0x822B1DE8, ReadNodeRecord);

GuestPtr<SceneNode> SceneNodeConstruct(GuestPtr<SceneNode> node, GuestPtr<ModelResource> owner) {
    SceneNode& n = *node;
    n.member.classWord = image::kSceneNodeClass;
    n.member.owningList = 0;
    n.member.previous = 0;
    n.member.next = 0;
    n.owner = owner;
    n.transformMode = 0;
    n.facingKind = 0;
    n.flags = kNodeInitialFlags;
    std::memset(n.name, 0, sizeof(n.name));
    SetVector(n.translation, 0, 0, 0, 1);
    SetVector(n.rotation, 0, 0, 0, 0);
    SetVector(n.quaternion, 0, 0, 0, 0);
    SetVector(n.scale, 1, 1, 1, 1);
    for (Matrix44* m : {&n.rotationMatrix, &n.scaleMatrix, &n.inverseSourceScale, &n.localMatrix, &n.worldMatrix,
                        &n.drawWorldMatrix, &n.offsetMatrix, &n.skinMatrix})
        SetIdentity(*m);
    SetVector(n.preRotation, 0, 0, 0, 0);
    n.parent = nullptr;
    n.nextSibling = nullptr;
    n.firstChild = nullptr;
    n.scaleSource = nullptr;
    SetVector(n.restTranslation, 0, 0, 0, 1);
    SetVector(n.restRotation, 0, 0, 0, 0);
    SetVector(n.restScale, 1, 1, 1, 1);
    for (Float4* v : {&n.scalePivot, &n.scalePivotTranslation, &n.rotatePivot, &n.rotatePivotTranslation})
        SetVector(*v, 0, 0, 0, 1);
    SetVector(n.postRotation, 0, 0, 0, 1);
    n.recordValue = 0.0f;
    n.nodeListObject = 0;
    SetNodeParent(node, nullptr);
    return node;
}
GUEST_ROUTINE_AT(0x822B2050, SceneNodeConstruct);

void SceneNodeDestruct(GuestPtr<SceneNode> node) {
    node->member.classWord = image::kSceneNodeClass;
    // Departure: every child moves to the node's parent, or to the owner's root. The
    // console re-parented a root's children to the root itself for ever; a
    // child whose new parent would be the node being destroyed is detached
    // instead, and the loop takes at most as many steps as there are nodes.
    const uint32_t limit = LinkLimit(node);
    for (uint32_t steps = 0; node->firstChild && steps <= limit; ++steps) {
        GuestPtr<SceneNode> child = node->firstChild;
        GuestPtr<SceneNode> parent = node->parent;
        if (!parent && node->owner) parent = node->owner->root;
        if (parent == node) DetachNodeFromParent(child);
        else SetNodeParent(child, node->parent);
    }
    node->firstChild = nullptr;
    DetachNodeFromParent(node);
    node->member.classWord = kListMemberClassAddress;
    if (node->member.owningList != 0)
        ListUnlinkNode(GuestPtr<NodeList>(node->member.owningList), GuestPtr<ListMember>(node.Address()));
}
GUEST_ROUTINE_AT(0x822B2328, SceneNodeDestruct);

GuestPtr<SceneNode> DeleteSceneNode(GuestPtr<SceneNode> node, uint32_t flags) {
    SceneNodeDestruct(node);
    if (flags & 1) platform::OperatorDelete(node.Address());
    return node;
}
GUEST_ROUTINE_AT(0x822B23A0, DeleteSceneNode);

}  // namespace game::render
