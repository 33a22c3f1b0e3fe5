// A model resource in the frame: its per-frame refresh (detail groups, node
// tree, morph sets, pose blends, texture frames, bounds), the collection of
// its visible meshes per pass class, their depth order, the lights and the
// draws of its two mesh index lists, and the clone.
#pragma once

#include <cstdint>

#include "game/render/model/model_resource.h"
#include "guest/kit.h"
#include "game/render/mesh/model_mesh.h"

namespace game::render {

// The word that names the mesh-list record of the resource being sorted.
inline constexpr GuestAddress kSortTableWordAddress = 0x825D7B1C;

// 1 when the bounds are valid after the refresh (guest 0x822AD960).
uint32_t RefreshModelResource(GuestPtr<ModelResource> resource);
void RefreshPloElements(GuestPtr<ModelResource> resource);   // 0x822ACBF0
void RefreshElementLists(GuestPtr<ModelResource> resource);  // 0x822ACB78
// The sphere around every mesh with a shown binding; 1 when there is one
// (guest 0x822ACC40).
uint32_t ComputeModelBounds(GuestPtr<ModelResource> resource);
// Every mesh's bindings choose their lights, or lose them when no light is
// on (guest 0x822ACE00).
void PrepareModelLights(GuestPtr<ModelResource> resource);
// Draws the meshes whose indices the list at `list` holds; the sum of the
// draw results (guest 0x822ACEB0).
uint32_t DrawModelIndexList(GuestPtr<ModelResource> resource, GuestAddress list);
// Class-table operations: list B, and collect, order, light and draw list A
// (guest 0x822AD018, 0x822B0AD8).
uint32_t DrawModelListB(GuestPtr<ModelResource> resource);
uint32_t DrawModelListA(GuestPtr<ModelResource> resource);
// Fills the index lists of the current pass class; the pass class's result
// byte (guest 0x822AE9E8).
uint8_t CollectVisibleMeshes(GuestPtr<ModelResource> resource, uint8_t useMeshTest);
// Orders the meshes' pass lists and list A (ascending depth) and B
// (descending) of the current pass class (guest 0x822B09F8).
void SortModelDrawLists(GuestPtr<ModelResource> resource);
// Sort the mesh indices in [first, end) by depth key through the sort table
// word; `budget` is the element count, `compare` unused (guest 0x822B07C8,
// 0x822B08E0).
void SortIndexListAscending(GuestAddress first, GuestAddress end, int32_t budget, GuestAddress compare);
void SortIndexListDescending(GuestAddress first, GuestAddress end, int32_t budget, GuestAddress compare);
// A new resource copied from this one; 0 when it cannot be allocated
// (guest 0x822B0778).
GuestPtr<ModelResource> CloneModelResource(GuestPtr<ModelResource> resource, uint8_t useLiveCounts);

// The skeleton's deleting destructor: frees its bone vector, then the record
// when bit 0 of `flags` is set (guest 0x822B0710).
GuestAddress DeleteMeshSkeleton(GuestAddress skeleton, uint32_t flags);

}  // namespace game::render
