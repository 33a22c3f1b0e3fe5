// The shader parameter state: the singleton of change bytes, constant
// handlers and the shader registry. Only the change bytes that the transform
// state, the lights and the fog set are named so far.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::render {

struct ShaderParamState {
    uint8_t pad_000[0x600];     // +0x000  constant handlers and the shader registry
    uint8_t viewChanged;        // +0x600  the view matrix changed
    uint8_t projectionChanged;  // +0x601  the projection matrix changed
    uint8_t viewProjChanged;    // +0x602  either of the two above
    uint8_t screenChanged;      // +0x603  the screen matrix (slot 3) changed
    uint8_t dirLightsChanged;   // +0x604  a directional light changed
    uint8_t fogChanged;         // +0x605  the fog changed
    uint8_t pad_606[0x3A];      // +0x606
};
static_assert(offsetof(ShaderParamState, viewChanged) == 1536);
static_assert(offsetof(ShaderParamState, fogChanged) == 1541);
static_assert(sizeof(ShaderParamState) == 1600);

// The word that holds the shader parameter state's address.
inline constexpr GuestAddress kShaderParamStateWordAddress = 0x825D7AE8;
inline GuestPtr<ShaderParamState> ShaderParams() {
    return GuestPtr<ShaderParamState>(Load32(kShaderParamStateWordAddress));
}

// The shader parameter state, created on first use.
GuestPtr<ShaderParamState> GetShaderParamState();

// Drops one reference of the shader whose 8-byte key is at `key`; 1 when it
// was registered, else 0.
uint32_t ReleaseShaderByKey(GuestPtr<ShaderParamState> state, GuestAddress key);
// Registers the shader named `name` (a new node only when no node has its
// key) and takes a reference; the address of the node's 16-byte key.
GuestAddress AddShaderByName(GuestPtr<ShaderParamState> state, uint32_t type, GuestAddress data, uint32_t nameIndex,
                             GuestAddress name);
// Unbinds the current vertex and pixel shaders.
void ClearCurrentShaders(GuestPtr<ShaderParamState> state);
// Forgets which shaders were bound this frame.
void EndFrameShaders(GuestPtr<ShaderParamState> state);

}  // namespace game::render
