#include "game/render/model/model_elements.h"

#include <cstring>

#include "game/platform/memory.h"
#include "game/render/device_constants.h"
#include "zuk/log.h"

namespace game::render {

namespace {

// Copies at most 31 characters and always terminates. The console copied 31
// characters into uncleared memory, leaving a 31-character name without its
// terminator; the terminator is written here on purpose.
void CopyName(char* destination, GuestAddress source) {
    const char* text = reinterpret_cast<const char*>(HostPtr(source));
    size_t length = 0;
    while (length < 31 && text[length] != '\0') ++length;
    std::memcpy(destination, text, length);
    std::memset(destination + length, 0, 32 - length);
}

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
// The walk stops after as many steps as the owner has nodes, so a cycle of
// parent links ends (the console followed it for ever).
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

}  // namespace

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

void BuildPbtElement(GuestPtr<PbtElement> element, GuestAddress record) {
    GuestPtr<ModelResource> owner = element->owner;
    CopyName(element->name, record + 12);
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
            CopyName(reinterpret_cast<char*>(HostPtr(entry)), source);
        }
    }

    const uint32_t countC = Load32(record + 68);
    element->countC = countC;
    element->arrayC = NodeArray(owner, countC, base + Load32(record + 72));
}
GUEST_ROUTINE_AT(0x822C25A0, BuildPbtElement);

void ReleasePikLinks(GuestPtr<PikElement> element) {
    if (!element->links) return;
    platform::OperatorDelete(element->links.Address());
    element->links = GuestPtr<PikChainLink>(nullptr);
}
GUEST_ROUTINE_AT(0x822C27C8, ReleasePikLinks);

void BuildPikElement(GuestPtr<PikElement> element, GuestAddress record) {
    GuestPtr<ModelResource> owner = element->owner;
    GuestPtr<SceneNode> end = ResolveNodeIndex(owner, Load32(record + 48));
    if (!end) {
        // The console marked the missing end node (a write near guest 0); the
        // record is refused instead.
        ZUK_LOG_WARN("io", "Model chain element refused: end node {} is not in the node list", Load32(record + 48));
        return;
    }
    CopyName(element->name, record + 12);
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
