// Shader constant semantics: the ordered table that binds a parameter whose
// name the engine knows to the handler that computes its value at draw time,
// and the handlers themselves. A handler is called with (parameter, mesh,
// material) when the parameter is applied and hands one value to one setter
// slot of the parameter.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::render {

struct ShaderConstantParam;

// The table's entries in comparison order: the guest address of the name
// (image data) and of the handler routine.
struct SemanticEntry {
    GuestAddress name;
    GuestAddress handler;
};
inline constexpr uint32_t kSemanticCount = 77;
extern const SemanticEntry kSemanticTable[kSemanticCount];

// Slot 0 of every parameter class: the first table name equal to the
// parameter's (exactly, case included) binds its handler with the parameter
// as target; an empty or unknown name keeps the default (guest 0x822C74E0).
void BindSemanticByName(GuestPtr<ShaderConstantParam> param);

// Calls the handler at guest address `routine` with (target, a, b) directly
// when it is one of the handlers below (or the default routine, or the empty
// routine) and a call of its address reaches it, and answers true; false
// when the call has to go through the function table.
bool CallSemanticHandlerDirectly(GuestAddress routine, GuestAddress target, GuestAddress a, GuestAddress b);

// Image constants the handlers read.
inline constexpr GuestAddress kSemanticByteOffsetAddress = image::kAt82007E18;  // C0
inline constexpr GuestAddress kSemanticByteScaleAddress = image::kAt82003FF4;   // K1
inline constexpr GuestAddress kSemanticAuxScaleAddress = image::kMinusOne;      // K2
inline constexpr GuestAddress kSemanticOneAddress = image::kOne;
inline constexpr GuestAddress kSemanticZeroAddress = image::kZero;

// ---- the handlers (param, mesh, material) -------------------------------------------------
// Single values: slot 4 a float, slot 7 three floats, slot 8 four floats.
void SetFromMaterialFloat148(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromTextureManagerFloat(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromMaterialColour(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromMaterialVec80(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromMaterialPlusDeviceVec(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
// Sets nothing unless the mesh blends.
void SetFromBlendElementVec(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromDeviceVec2928(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromDeviceVec2896(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromDeviceVec464(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
// Sets nothing when the material has no link layer set.
void SetFromLinkLayerFactors(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromTextureBytes(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromSlotRecord0(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromAuxBlockVec(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromAuxBlockScaledVec(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromDeviceSize(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromMaterialVec208(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
// Matrices: slot 12.
void SetTransformProduct12(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetTransformProduct012(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetTransformSlot5(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromAuxMatrix320(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromAuxMatrix256(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetFromDeviceMatrix2976(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetTransformProduct12Converted(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
// Arrays: slot 11. The lights the drawn binding chose (8 registers for a
// pixel shader with at most two lights, else 16); the bone palette or one
// identity block.
void SetLightArray(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetBonePalette(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
// Textures: slot 13.
void SetMaterialTextureSlot1(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetMaterialTextureSlot0(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetMaterialTextureSlot2(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetManagerTexture1084(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetManagerTexture1092(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetManagerTexture1248(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SetManagerTexture1392(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
// Slot 2 of the parameter with (mesh, material).
void CallParamSlot2(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);

// ---- the device layer's semantics (param, mesh, material) ---------------------------------
// Four image globals: floats C, B, A and a four-float vector, in this order.
inline constexpr GuestAddress kShaderGlobalCAddress = 0x8253EB84;
inline constexpr GuestAddress kShaderGlobalBAddress = 0x8253EB88;
inline constexpr GuestAddress kShaderGlobalAAddress = 0x8253EB8C;
inline constexpr GuestAddress kShaderGlobalVectorAddress = 0x8253EB90;
// The camera: eye (slot 7), the normalised view direction (slot 7), near and
// far (slot 6), near, far and 1.0 when the wrapper's word +396 is 1 (slot 7).
void SemanticViewPosition(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticViewDirection(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticProjectionPair(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticProjectionRange(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
// The negated direction of directional light 0 (slot 7); the two directional
// lights' directions and colours as one matrix (slot 12).
void SemanticLight0Direction(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticLightPair(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
// (A, C, A / 2, 1 / B) and the vector (slot 8).
void SemanticGlobalScalars(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticGlobalVector(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
// Transform slots and their products (slot 12); slot 1's inverse.
void SemanticSlot0(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticSlot1(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticSlot1Derived(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticSlot0x1(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticSlot2(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticSlot3(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticSlot0x3(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticSlot4(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticSlot6(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticSlot5x6(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
// The bone palette from the second world matrices, or one identity block (slot 11).
void SemanticBonePalette(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);

// ---- the material's, the link's and the shared objects' semantics (param, mesh, material) ---
// Material values: scalar +152 (slot 4); (+112, +116, +120, +128) and
// +160..+172 copied (slot 8); +160 and +176 in place (slot 8); (+192, +196,
// 0, 0) (slot 8). The wrapper's three floats +480 (slot 7); the shadow
// set-up's four floats +16 (slot 8, nothing without a set-up); the texture
// manager's two floats +1096 (slot 6). The link texture's UV transform as
// (scale x, scale y, offset x, 1 - scale y - offset y), or (1, 1, 0, 0)
// without a link texture (slot 8).
void SemanticMaterialScalarD(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticMaterialVectorC(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticMaterialVectorE(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticWrapperVector(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticLinkedQuad(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticAuxVector(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticGlobalsPair(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticMaterialVectorEDirect(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticMaterialVectorF(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticMaterialPairG(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
// Textures (slot 13): the link texture, or the manager's built-in +336; layer
// 1 of the link's layer set (nothing without a set); the texture words +96
// and +100 of the shadow set-up (nothing without a set-up); the wrapper's
// word +2960; material texture slot 3 (nothing when absent); slot 4, or the
// manager's built-in +336; the manager's word +1088; its built-in +1104.
void SemanticLinkedResource(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticEntryListObject1(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticGlobalsResourceA(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticAuxResourceA(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticAuxResourceB(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticWrapperResource(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticSubBlockResource(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticSecondaryResource(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);
void SemanticGlobalsResourceB(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material);

}  // namespace game::render
