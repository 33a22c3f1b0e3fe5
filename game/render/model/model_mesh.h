// Model meshes: the mesh record's release and the sorting of its binding
// lists. The record's layout belongs to the mesh build; these routines use
// only the offsets named here.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {

// Word vectors (begin, end, capacity) of a mesh that its destruction frees.
inline constexpr uint32_t kMeshVectorOffsets[6] = {200, 120, 96, 80, 64, 40};
// Binding lists per render-mode class c: begin word at +64 + 16c, end at +68 + 16c.
inline constexpr uint32_t kMeshBindingListsOffset = 64;
// The depth key of a binding.
inline constexpr uint32_t kBindingDepthKeyOffset = 124;
// The wrapper byte that enables the sort.
inline constexpr uint32_t kWrapperSortEnableOffset = 257;

// Releases what a mesh holds: its storage, draw groups, node bindings and
// bones (address unknown).
void ReleaseModelMesh(GuestAddress mesh);
// ReleaseModelMesh, then frees the mesh's vectors and clears them; the mesh
// itself is not freed (guest 0x822B8498).
void DestroyModelMesh(GuestAddress mesh);
// Sorts the binding list of the current render-mode class by depth key,
// ascending, when the wrapper's sort byte is set; a key that is not a number
// sorts after every number (guest 0x822B8538).
void SortMeshPassList(GuestAddress mesh);

}  // namespace game::render

namespace game::render {

// Locks a model mesh's vertex or index storage for reading and answers its
// data (0 when there is none), and the two unlocks (guest 0x822B3B28,
// 0x822B3B30, 0x822B3B38, 0x822B3B40).
GuestAddress ForwardToModelDataA(GuestAddress mesh, uint32_t lockFlags);
void ForwardToModelDataB(GuestAddress mesh);
GuestAddress ForwardToModelDataC(GuestAddress mesh, uint32_t lockFlags);
void ForwardToModelDataD(GuestAddress mesh);

}  // namespace game::render
