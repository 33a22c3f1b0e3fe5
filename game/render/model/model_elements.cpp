#include "game/records/image_constants.h"
#include "game/render/model/model_elements.h"

#include <bit>
#include <cstring>

#include "game/framework/math/math_native.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/device/device_constants.h"
#include "game/render/model/scene_node.h"
#include "zuk/log.h"

namespace game::render {

namespace {

GuestAddress AllocateArray(uint32_t count, uint32_t entrySize, uint32_t limit) {
    return platform::OperatorNew(count >= limit ? 0xFFFFFFFFu : count * entrySize);
}

void SetIdentity(framework::Matrix44& m) {
    const float one = LoadFloat(kOneAddress);
    const float zero = LoadFloat(kZeroAddress);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? one : zero;
}

// Node pointers for `count` node indices (words) at `indices`.
GuestAddress NodeArray(GuestPtr<ModelResource> owner, uint32_t count, GuestAddress indices) {
    GuestAddress array = AllocateArray(count, 4, 0x40000000);
    if (array == 0) return 0;
    for (uint32_t i = 0; i < count; ++i)
        Store32(array + 4 * i, ResolveNodeIndex(owner, Load32(indices + 4 * i)).Address());
    return array;
}

// The parent links from the end node's parent up to and including the root.
// Departure: the walk stops after as many steps as the owner has nodes, so a
// cycle of parent links ends (the console followed it for ever).
template <class Visit>
uint32_t WalkChain(GuestPtr<PikElement> element, Visit visit) {
    const uint32_t limit = element->owner ? static_cast<uint32_t>(element->owner->nodes.count) : 0;
    uint32_t steps = 0;
    for (GuestPtr<SceneNode> node = element->end->parent; node && steps < limit; node = node->parent) {
        visit(steps, node);
        ++steps;
        if (node == element->root) break;
    }
    return steps;
}

GuestAddress CopyArray(GuestAddress source, uint32_t count, uint32_t entrySize, uint32_t limit) {
    const GuestAddress array = AllocateArray(count, entrySize, limit);
    if (count != 0) std::memmove(HostPtr(array), HostPtr(source), size_t{count} * entrySize);
    return array;
}

void FreeArray(be<GuestAddress>& word) {
    if (word != 0) platform::OperatorDelete(word);
    word = 0;
}

}  // namespace

ModelImageData g_modelImageData;

GuestPtr<SceneNode> ResolveNodeIndex(GuestPtr<ModelResource> owner, uint32_t index) {
    // An index past the node count is null, which is what a well-formed list
    // gives after its end; checking the count first also bounds the walk on a
    // list whose links form a cycle.
    if (index >= owner->nodes.count) return GuestPtr<SceneNode>(nullptr);
    GuestAddress node = owner->nodes.first;
    for (uint32_t i = 0; i < index && node != 0; ++i) node = GuestPtr<SceneNode>(node)->member.next;
    return GuestPtr<SceneNode>(node);
}

void InitPbtElement(GuestPtr<PbtElement> element, GuestPtr<ModelResource> owner) {
    element->owner = owner;
    element->name[0] = 0;
    element->countA = 0;
    element->arrayA = 0;
    element->countB = 0;
    element->arrayB = 0;
    element->countC = 0;
    element->arrayC = 0;
}
GUEST_ROUTINE_AT(0x822C2140, InitPbtElement);

void SetPoseBlendNodes(GuestPtr<PbtElement> blend, GuestAddress source, uint32_t count) {
    blend->countA = count;
    blend->arrayA = CopyArray(source, count, 4, 0x40000000);
}
GUEST_ROUTINE(SetPoseBlendNodes);

GuestAddress SetPoseBlendTargets(GuestPtr<PbtElement> blend, uint32_t targetCount, GuestAddress pairSource) {
    const uint64_t pairs = uint64_t{blend->countA} * targetCount;
    blend->countB = targetCount;
    blend->countC = static_cast<uint32_t>(pairs);
    const GuestAddress targets = AllocateArray(targetCount, kPbtValueEntrySize, 0x71C71C8);
    blend->arrayB = targets;
    blend->arrayC = platform::OperatorNew(pairs > 0x3FFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(pairs) * 4);
    std::memset(HostPtr(targets), 0, size_t{targetCount} * kPbtValueEntrySize);
    if (pairs != 0) std::memmove(HostPtr(blend->arrayC), HostPtr(pairSource), static_cast<size_t>(pairs) * 4);
    return targets;
}
GUEST_ROUTINE(SetPoseBlendTargets);

void ReleasePoseBlend(GuestPtr<PbtElement> blend) {
    FreeArray(blend->arrayA);
    FreeArray(blend->arrayB);
    FreeArray(blend->arrayC);
}
GUEST_ROUTINE_AT(0x822C2168, ReleasePoseBlend);

void CopyPoseBlend(GuestPtr<PbtElement> destination, GuestPtr<PbtElement> source) {
    CopyModelName(destination->name, source.Address() + offsetof(PbtElement, name));
    SetPoseBlendNodes(destination, source->arrayA, source->countA);
    const GuestAddress targets = SetPoseBlendTargets(destination, source->countB, source->arrayC);
    const uint32_t count = source->countB;
    for (uint32_t j = 0; j < count; ++j) {
        const GuestAddress from = source->arrayB + kPbtValueEntrySize * j;
        const GuestAddress to = targets + kPbtValueEntrySize * j;
        CopyModelName(reinterpret_cast<char*>(HostPtr(to)), from);
        Store32(to + 32, Load32(from + 32));
    }
}
GUEST_ROUTINE_AT(0x822C22E0, CopyPoseBlend);

void ApplyPoseBlend(GuestPtr<PbtElement> blend) {
    if (blend->countA == 0) return;
    GuestStackFrame frame(3 * sizeof(framework::Float4));
    GuestPtr<framework::Float4> v0(frame.Take(16, 16)), v1(frame.Take(16, 16)), v2(frame.Take(16, 16));
    const float threshold = g_modelImageData.poseWeightThreshold;
    for (uint32_t i = 0; i < blend->countA; ++i) {  // the count is read again on every pass
        GuestPtr<SceneNode> node(Load32(blend->arrayA + 4 * i));
        // Departure: a null node (an index outside the node list) is skipped; the console
        // read its vectors near guest 0.
        if (!node) continue;
        using framework::native::Load;
        using framework::native::Vec4;
        Vec4 sums[3] = {Load(node->restTranslation), Load(node->restRotation), Load(node->restScale)};
        const uint32_t targets = blend->countB;
        for (uint32_t j = 0; j < targets; ++j) {
            const float weight = LoadFloat(blend->arrayB + kPbtValueEntrySize * j + 32);
            if (weight < threshold) continue;  // a NaN weight is not below: it contributes
            GuestPtr<SceneNode> target(Load32(blend->arrayC + 4 * (j + targets * i)));
            if (!target) continue;  // a missing pair node adds nothing
            const Vec4 to[3] = {Load(target->translation), Load(target->rotation), Load(target->scale)};
            const Vec4 base[3] = {Load(node->restTranslation), Load(node->restRotation), Load(node->restScale)};
            for (int k = 0; k < 3; ++k) {
                sums[k].x += weight * (to[k].x - base[k].x);
                sums[k].y += weight * (to[k].y - base[k].y);
                sums[k].z += weight * (to[k].z - base[k].z);
            }
        }
        framework::native::Store(*v0, sums[0]);
        framework::native::Store(*v1, sums[1]);
        framework::native::Store(*v2, sums[2]);
        SetNodeTranslation(node, v0);
        SetNodeRotation(node, v1, 1);
        SetNodeScale(node, v2);
    }
}
GUEST_ROUTINE_AT(0x822C2380, ApplyPoseBlend);

void BuildPbtElement(GuestPtr<PbtElement> element, GuestAddress record) {
    GuestPtr<ModelResource> owner = element->owner;
    CopyModelName(element->name, record + 12);
    const GuestAddress base = record + Load32(record + 4);

    const uint32_t countA = Load32(record + 44);
    element->countA = countA;
    element->arrayA = NodeArray(owner, countA, base + Load32(record + 48));

    const uint32_t countB = Load32(record + 56);
    element->countB = countB;
    const GuestAddress arrayB = AllocateArray(countB, kPbtValueEntrySize, 0x71C71C8);
    element->arrayB = arrayB;
    if (countB != 0 && arrayB != 0) {
        const int32_t stride = static_cast<int32_t>(Load32(record + 64)) / static_cast<int32_t>(countB);
        GuestAddress source = base + Load32(record + 60);
        for (uint32_t k = 0; k < countB; ++k, source += static_cast<uint32_t>(stride)) {
            const GuestAddress entry = arrayB + kPbtValueEntrySize * k;
            Store32(entry + 32, Load32(source + 32));
            CopyModelName(reinterpret_cast<char*>(HostPtr(entry)), source);
        }
    }

    const uint32_t countC = Load32(record + 68);
    element->countC = countC;
    element->arrayC = NodeArray(owner, countC, base + Load32(record + 72));
}
GUEST_ROUTINE_AT(0x822C25A0, BuildPbtElement);

GuestPtr<PikElement> InitDirectionRecord(GuestPtr<PikElement> record, GuestAddress kind) {
    record->owner = GuestPtr<ModelResource>(kind);
    record->name[0] = 0;
    std::memset(record->recordWord08, 0, 4);
    record->root = nullptr;
    record->end = nullptr;
    record->third = nullptr;
    record->words[0] = std::bit_cast<uint32_t>(0.0f);
    record->words[1] = std::bit_cast<uint32_t>(0.0f);
    record->words[2] = Load32(image::kMinusOne);
    record->words[3] = std::bit_cast<uint32_t>(0.0f);
    record->links = nullptr;
    record->linkCount = 0;
    return record;
}
GUEST_ROUTINE_AT(0x822C2780, InitDirectionRecord);

void ReleasePikLinks(GuestPtr<PikElement> element) {
    if (!element->links) return;
    platform::OperatorDelete(element->links.Address());
    element->links = GuestPtr<PikChainLink>(nullptr);
}
GUEST_ROUTINE_AT(0x822C27C8, ReleasePikLinks);

void CopyDirectionRecord(GuestPtr<PikElement> destination, GuestPtr<PikElement> source) {
    CopyModelName(destination->name, source.Address() + offsetof(PikElement, name));
    destination->root = source->root;
    destination->end = source->end;
    destination->third = source->third;
    for (int i = 0; i < 4; ++i) destination->words[i] = source->words[i];
}
GUEST_ROUTINE_AT(0x822C2808, CopyDirectionRecord);

void BuildPikElement(GuestPtr<PikElement> element, GuestAddress record) {
    GuestPtr<ModelResource> owner = element->owner;
    GuestPtr<SceneNode> end = ResolveNodeIndex(owner, Load32(record + 48));
    if (!end) {
        // Departure: the console marked the missing end node (a write near guest 0); the
        // record is refused instead.
        ZUK_LOG_WARN("io", "Model chain element refused: end node {} is not in the node list", Load32(record + 48));
        return;
    }
    CopyModelName(element->name, record + 12);
    std::memcpy(element->recordWord08, HostPtr(record + 8), 4);
    element->root = ResolveNodeIndex(owner, Load32(record + 44));
    element->end = end;
    SetObjectFlagBit0(end, 1);
    element->third = ResolveNodeIndex(owner, Load32(record + 52));
    for (uint32_t i = 0; i < 4; ++i) element->words[i] = Load32(record + 56 + 4 * i);

    const uint32_t count = WalkChain(element, [](uint32_t, GuestPtr<SceneNode>) {});
    element->linkCount = element->linkCount + count;
    const GuestAddress links = AllocateArray(element->linkCount, sizeof(PikChainLink), 0x199999A);
    element->links = GuestPtr<PikChainLink>(links);
    if (links == 0) return;
    WalkChain(element, [&](uint32_t k, GuestPtr<SceneNode> node) {
        GuestPtr<PikChainLink> link(links + sizeof(PikChainLink) * k);
        link->node = node;
        SetIdentity(link->matrixA);
        SetIdentity(link->matrixB);
    });
}
GUEST_ROUTINE_AT(0x822C2888, BuildPikElement);

}  // namespace game::render
