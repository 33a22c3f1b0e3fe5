#include "game/platform/chain_pool.h"

namespace game::platform {

void InitNodeChain(GuestPtr<NodeChain> chain, uint32_t count, uint32_t stride) {
    GuestAddress base = chain->nodeArray;
    for (uint32_t i = 0; i < count; ++i) {
        GuestPtr<ChainNode> node(base + i * stride);
        node->index = i;
        node->prev = i == 0 ? GuestPtr<ChainNode>(nullptr) : GuestPtr<ChainNode>(base + (i - 1) * stride);
        node->next = i + 1 == count ? GuestPtr<ChainNode>(nullptr) : GuestPtr<ChainNode>(base + (i + 1) * stride);
    }
    chain->chainHead = GuestPtr<ChainNode>(count ? base : 0);
    chain->firstActive = nullptr;
    chain->chainTail = GuestPtr<ChainNode>(count ? base + (count - 1) * stride : 0);
}
GUEST_ROUTINE(InitNodeChain);

namespace {

void AppendAtEnd(GuestPtr<NodeChain> chain, GuestPtr<ChainNode> node) {
    GuestPtr<ChainNode> last = chain->chainTail;
    node->prev = last;
    node->next = nullptr;
    if (last) last->next = node;
    chain->chainTail = node;
}

void InsertBefore(GuestPtr<NodeChain> chain, GuestPtr<ChainNode> node, GuestPtr<ChainNode> before) {
    GuestPtr<ChainNode> prev = before->prev;
    node->prev = prev;
    node->next = before;
    before->prev = node;
    if (chain->firstActive == before) chain->firstActive = node;
    if (prev) prev->next = node;
    else chain->chainHead = node;
}

}  // namespace

int32_t TakeChainNode(GuestPtr<NodeChain> chain, GuestPtr<be<uint32_t>> out, int32_t key, uint32_t tieMode) {
    if (chain->chainHead == chain->firstActive) {
        *out = 0;
        return 0;
    }
    GuestPtr<ChainNode> node = chain->chainHead;
    node->priority = key;
    GuestPtr<ChainNode> following = node->next;
    if (following) {
        chain->chainHead = following;
        following->prev = nullptr;
    }
    if (!chain->firstActive) {
        chain->firstActive = node;
        if (following) AppendAtEnd(chain, node);
        *out = node.Address();
        return 1;
    }
    GuestPtr<ChainNode> at = chain->firstActive;
    while (at && at->priority < key) at = at->next;
    if (!at) {
        AppendAtEnd(chain, node);
    } else if (at->priority > key || tieMode == kTieBeforeEquals) {
        InsertBefore(chain, node, at);
    } else if (tieMode == kTieAfterFirstEqual) {
        GuestPtr<ChainNode> after = at->next;
        node->prev = at;
        node->next = after;
        at->next = node;
        if (after) after->prev = node;
        else chain->chainTail = node;
    } else {
        while (at && at->priority == key) at = at->next;
        if (at) InsertBefore(chain, node, at);
        else AppendAtEnd(chain, node);
    }
    *out = node.Address();
    return 1;
}
GUEST_ROUTINE(TakeChainNode);

void ReleaseChainNode(GuestPtr<NodeChain> chain, GuestPtr<be<uint32_t>> ref) {
    GuestPtr<ChainNode> node(static_cast<uint32_t>(*ref));
    GuestPtr<ChainNode> prev = node->prev;
    GuestPtr<ChainNode> next = node->next;
    if (prev) {
        if (chain->firstActive == node) chain->firstActive = next;
        prev->next = next;
        if (next) next->prev = prev;
        else chain->chainTail = prev;
        GuestPtr<ChainNode> first = chain->chainHead;
        node->next = first;
        node->prev = nullptr;
        if (first) first->prev = node;
        chain->chainHead = node;
    } else {
        chain->firstActive = next;
    }
    *ref = next.Address();
}
GUEST_ROUTINE(ReleaseChainNode);

}  // namespace game::platform
