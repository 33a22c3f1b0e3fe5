// Sorted node chains: a fixed array of nodes kept in one doubly linked chain
// whose front holds the free nodes and whose back holds the used nodes in
// ascending key order. Taking a node moves it from the front into its sorted
// place; releasing moves it back to the very front. The spawned-object code
// and the file-read request queue both keep their nodes this way.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

struct ChainNode {
    GuestPtr<ChainNode> prev;  // +0x00  0 for the chain's first node
    GuestPtr<ChainNode> next;  // +0x04  0 for the chain's last node
    be<int32_t> priority;      // +0x08  sort key of a used node (smaller first)
    be<uint32_t> index;        // +0x0C  the node's index in the array (owners may reuse it)
};
static_assert(offsetof(ChainNode, priority) == 8);
static_assert(offsetof(ChainNode, index) == 0x0C);
static_assert(sizeof(ChainNode) == 0x10);

struct NodeChain {
    GuestPtr<ChainNode> chainHead;    // +0x00  head of the whole chain
    GuestPtr<ChainNode> firstActive;  // +0x04  0 when no node is used
    GuestPtr<ChainNode> chainTail;    // +0x08  last node of the chain
    be<uint32_t> nodeArray;           // +0x0C  address of the node array
};
static_assert(offsetof(NodeChain, nodeArray) == 0x0C);
static_assert(sizeof(NodeChain) == 0x10);

// How a new node is placed among used nodes of an equal key.
enum ChainTieMode : uint32_t {
    kTieBeforeEquals = 0,     // ahead of every equal key (last in, first out)
    kTieAfterFirstEqual = 1,  // right behind the first node of the equal run
    kTieAfterEquals = 2,      // behind the whole run (first in, first out); any other value too
};

// Links `count` nodes, `stride` bytes apart from the array address in the
// header's fourth word, all free, in array order.
void InitNodeChain(GuestPtr<NodeChain> chain, uint32_t count, uint32_t stride);
// Takes the first free node, gives it `key` and links it among the used
// nodes; stores its address in *out and answers 1, or stores 0 and answers 0
// when no node is free. Also called TakeChainElement.
int32_t TakeChainNode(GuestPtr<NodeChain> chain, GuestPtr<be<uint32_t>> out, int32_t key, uint32_t tieMode);
// Frees the used node held in *ref and stores its former successor in *ref,
// so that a walk over the used nodes can release the node it stands on.
void ReleaseChainNode(GuestPtr<NodeChain> chain, GuestPtr<be<uint32_t>> ref);

}  // namespace game::platform
