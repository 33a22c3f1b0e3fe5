// Shader constant tables: the record of one compiled shader with its
// constant parameters, which the device layer's shader registry keeps as its
// nodes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::render {

// 80 bytes, no class word. The registry's fields: +12 reference count,
// +16 name key, +32/+36 name-tree links, +73 set on the device this frame.
struct ShaderConstantTable {
    be<GuestAddress> shader;          // +0x00  the device shader, 0 when none
    be<GuestAddress> constantTable;   // +0x04
    be<uint32_t> kind;                // +0x08  0 vertex shader, else pixel shader
    be<uint32_t> refCount;            // +0x0C
    uint8_t key[16];                  // +0x10
    be<GuestAddress> treeLeft;        // +0x20
    be<GuestAddress> treeRight;       // +0x24
    be<GuestAddress> params;          // +0x28  first 84-byte parameter, the count word before it
    be<uint32_t> paramCount;          // +0x2C
    be<GuestAddress> fixedParams[6];  // +0x30
    uint8_t applyPending;             // +0x48  parameters to be applied at the next bind
    uint8_t bound;                    // +0x49  set on the device this frame
    uint8_t pad_4A[6];                // +0x4A
};
static_assert(offsetof(ShaderConstantTable, refCount) == 12);
static_assert(offsetof(ShaderConstantTable, key) == 16);
static_assert(offsetof(ShaderConstantTable, treeLeft) == 32);
static_assert(offsetof(ShaderConstantTable, treeRight) == 36);
static_assert(offsetof(ShaderConstantTable, params) == 40);
static_assert(offsetof(ShaderConstantTable, paramCount) == 44);
static_assert(offsetof(ShaderConstantTable, applyPending) == 72);
static_assert(offsetof(ShaderConstantTable, bound) == 73);
static_assert(sizeof(ShaderConstantTable) == 80);

// Clears the record and copies the entry's four words (the name key) to +16;
// also called ShaderNodeConstruct.
void InitShaderConstantTable(GuestPtr<ShaderConstantTable> table, GuestAddress entry);  // 0x822B8930
// Creates the shader of the kind from the microcode and its parameters; a
// size of -1, 0 or 1 is measured first. Also called ShaderNodeSetup.
void CreateShaderConstantTable(GuestPtr<ShaderConstantTable> table, uint32_t kind, GuestAddress microcode,
                               uint32_t microcodeSize);  // 0x822B9080
// Sets the shader on the device; +73 = 1. Also called SetShaderNodeOnDevice.
void BindShaderConstantTable(GuestPtr<ShaderConstantTable> table);  // 0x822B8B98
// +73 = 0. Also called ClearShaderNodeFrameFlag.
void ClearShaderBoundFlag(GuestPtr<ShaderConstantTable> table);  // 0x822B8D20
// Marks every parameter to be applied again. Also called UnlinkResourceNode.
void MarkShaderParamsPending(GuestPtr<ShaderConstantTable> table);  // 0x822B8BF8
// Every parameter writes its value; +72 = 0. Also called ApplyShaderNodeParams.
void ApplyShaderParams(GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material);  // 0x822B8C78
// Unsets and releases the shader and its parameters. Also called
// ReleaseShaderNodeShader.
void ReleaseShaderConstantTable(GuestPtr<ShaderConstantTable> table);  // 0x822B8AB0
// The same, kept at its own address (guest 0x822B8D30).
void ReleaseShaderConstantTableForwarder(GuestPtr<ShaderConstantTable> table);
// Builds one parameter per constant of the constant-table object (a vertex
// shader's registers 220..243 get none) and finds the six fixed ones;
// answers 1 (guest 0x822B8D38).
uint32_t BuildShaderConstantParams(GuestPtr<ShaderConstantTable> table);

// The register of each fixed constant id 0..10 (-1: none), image data.
inline constexpr uint32_t kShaderConstantRegisters = 256;

// The dirty bits of the register groups that `count` registers from `first`
// touch (bit 63 - g for group g); 0 for a register with bit 8 set.
uint64_t ConstantGroupMask(uint32_t first, uint32_t count);
// True when the run lies inside the 256 registers of a file; a run that does
// not is logged once and must not be stored.
bool ConstantRunFits(uint32_t first, uint32_t count);

// The shader constant shadow: one register, or `count` registers, of a
// fixed constant id (nothing for an id the register table maps to none),
// written into the device's vertex constants with their dirty bits.
// Departure: a run past register 255 is not stored (the console wrote it into
// the other file or past the device record).
void SetShaderConstantVec4(uint32_t id, GuestAddress source);  // 0x822B94F8
// Also called CommitShaderConstants.
void SetShaderConstantRange(uint32_t id, uint32_t count, GuestAddress source);  // 0x822B9570

// The fixed parameters of a table, applied with (mesh, material) around a draw:
// slots +48 and +52 (returns 1), +56, +60, +64 (1 when the slot holds a
// parameter, else 0) (guest 0x822B9E58, 0x822B9EA8, 0x822B9ED8, 0x822B9F08).
uint32_t ApplyFixedParams01(GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material);
uint32_t ApplyFixedParam2(GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material);
uint32_t ApplyFixedParam3(GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material);
uint32_t ApplyFixedParam4(GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material);

}  // namespace game::render
