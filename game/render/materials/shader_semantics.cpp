// Shader constant semantics and their handlers.
#include "game/records/image_constants.h"
#include "game/render/materials/shader_semantics.h"

#include <cstring>
#include <initializer_list>

#include "game/platform/empty_routines.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/mesh/bone_palette.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/materials/param_block.h"
#include "game/render/materials/shader_constant_param.h"
#include "game/render/materials/shader_constant_table.h"
#include "game/render/render_math.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/shadow/shadow_setup.h"
#include "game/render/device/transform_state.h"

namespace game::render {

// Names at their image addresses, in the order they are compared; several
// names share a handler, and four bind the empty routine (0x8229A710).
const SemanticEntry kSemanticTable[kSemanticCount] = {
    {image::kSemanticName00, 0x822C5B58}, {image::kSemanticName01, 0x822C5B70}, {image::kSemanticName02, 0x822C5B88},
    {image::kSemanticName03, 0x822C5BA8}, {image::kSemanticName04, 0x822C5BA8}, {image::kSemanticName05, 0x822C5BC0},
    {image::kSemanticName06, 0x822C5BD8}, {image::kSemanticName07, 0x822C5C48}, {image::kSemanticName08, 0x822C5C98},
    {image::kSemanticName09, 0x822C5CE8}, {image::kSemanticName10, 0x822C5D50}, {image::kSemanticName11, 0x822C5D70},
    {image::kSemanticName12, 0x822C5D90}, {image::kSemanticName13, 0x822C5DB0}, {image::kSemanticName14, 0x822C5DD0},
    {image::kSemanticName15, 0x822C5E20}, {image::kSemanticName16, 0x822C5ED8}, {image::kSemanticName17, 0x822C6028},
    {image::kSemanticName18, 0x822C7458}, {image::kSemanticName19, 0x822C6048}, {image::kSemanticName20, 0x822C6068},
    {image::kSemanticName21, 0x822C60E8}, {image::kSemanticName22, 0x822C6140}, {image::kSemanticName23, 0x822C6168},
    {image::kSemanticName24, 0x822C61E8}, {image::kSemanticName25, 0x822C6258}, {image::kSemanticName26, 0x822C62C8},
    {image::kSemanticName27, 0x822C62E8}, {image::kSemanticName28, 0x822C6358}, {image::kSemanticName29, 0x822C63E0},
    {image::kSemanticName30, 0x822C63F8}, {image::kSemanticName31, 0x822C6410}, {image::kSemanticName32, 0x822C6428},
    {image::kSemanticName33, 0x822C6478}, {image::kSemanticName34, 0x822C6490}, {image::kSemanticName35, 0x822C64E8},
    {image::kSemanticName36, 0x822C6FF8}, {image::kSemanticName37, 0x822C6540}, {image::kSemanticName38, 0x822C65C8},
    {image::kSemanticName39, 0x822C6620}, {image::kSemanticName40, 0x822C6678}, {image::kSemanticName41, 0x822C7070},
    {image::kSemanticName42, 0x822C6700}, {image::kSemanticName43, 0x822C67A8}, {image::kSemanticName44, 0x8229A710},
    {image::kSemanticName45, 0x8229A710}, {image::kSemanticName46, 0x822C6830}, {image::kSemanticName47, 0x822C6888},
    {image::kSemanticName48, 0x822C68E0}, {image::kSemanticName49, 0x822C6938}, {image::kSemanticName50, 0x8229A710},
    {image::kSemanticName51, 0x822C69C0}, {image::kSemanticName52, 0x822C69E8}, {image::kSemanticName53, 0x822C7330},
    {image::kSemanticName54, 0x822C6A10}, {image::kSemanticName55, 0x822C7110}, {image::kSemanticName56, 0x822C71E8},
    {image::kSemanticName57, 0x822C6A30}, {image::kSemanticName58, 0x8229A710}, {image::kSemanticName59, 0x822C6BC0},
    {image::kSemanticName60, 0x822C6C28}, {image::kSemanticName61, 0x822C6C80}, {image::kSemanticName62, 0x822C6CE8},
    {image::kSemanticName63, 0x822C6D50}, {image::kSemanticName64, 0x822C6DA0}, {image::kSemanticName65, 0x822C6EE8},
    {image::kSemanticName66, 0x822C6DC0}, {image::kSemanticName67, 0x822C6DE8}, {image::kSemanticName68, 0x822C6E10},
    {image::kSemanticName69, 0x822C6E30}, {image::kSemanticName70, 0x822C6E80}, {image::kSemanticName71, 0x822C6EE8},
    {image::kSemanticName72, 0x822C6F08}, {image::kSemanticName73, 0x822C6F98}, {image::kSemanticName74, 0x822C6F28},
    {image::kSemanticName75, 0x822C6F48}, {image::kSemanticName76, 0x822C6F68},
};

void BindSemanticByName(GuestPtr<ShaderConstantParam> param) {
    ShaderConstantParam& p = *param;
    if (p.name[0] == 0) return;
    for (const SemanticEntry& e : kSemanticTable) {
        if (std::strcmp(p.name, reinterpret_cast<const char*>(HostPtr(e.name))) != 0) continue;
        p.delegate.routine = e.handler;
        p.delegate.target = param.Address();
        return;
    }
}
GUEST_ROUTINE_AT(0x822C74E0, BindSemanticByName);

namespace {

GuestPtr<RenderDeviceWrapper> SemanticsWrapper() { return GraphicsRootRecord()->wrapper; }
GuestAddress Manager() { return ShaderParams().Address(); }
GuestAddress Aux() { return SemanticsWrapper()->shadowSetup.Address(); }

// Where the handlers' sources lie.
constexpr uint32_t kMaterialFloat148 = 148, kMaterialColour = 64, kMaterialVec80 = 80, kMaterialVec96 = 96;
constexpr uint32_t kMaterialVec208 = 208;
constexpr uint32_t kDeviceAmbient = 2880, kDeviceFogColour = 2896, kDeviceFogVector = 2928, kDeviceVec464 = 464;
constexpr uint32_t kDeviceMatrix2976 = 2976;
constexpr uint32_t kManagerFloat = 1080, kManagerTextureWordA = 1084, kManagerTextureWordB = 1092;
constexpr uint32_t kManagerTexture0 = 480, kManagerTexture1 = 624, kManagerTexture1248 = 1248;
constexpr uint32_t kManagerTexture1392 = 1392;
constexpr uint32_t kAuxVector = 16, kAuxScaled = 416, kAuxMatrix256 = 256, kAuxMatrix320 = 320;
constexpr uint32_t kTextureByte = 89;
constexpr uint32_t kPblVector = 88;
constexpr uint32_t kLayerFactors = 60;

// A value built in the handler's frame and handed to one setter slot.
void SendFloats(GuestPtr<ShaderConstantParam> param, uint32_t slot, float x, float y, float z, float w) {
    GuestStackFrame frame(16);
    const GuestAddress v = frame.Take(16, 16);
    StoreFloat(v, x), StoreFloat(v + 4, y), StoreFloat(v + 8, z), StoreFloat(v + 12, w);
    CallParamSetVector(param.Address(), slot, v);
}

// `count` floats read into the frame (a three-float setter reads only x, y, z).
void SendCopy(GuestPtr<ShaderConstantParam> param, uint32_t slot, GuestAddress from, uint32_t count) {
    SendFloats(param, slot, LoadFloat(from), LoadFloat(from + 4), LoadFloat(from + 8),
               count > 3 ? LoadFloat(from + 12) : 0.0f);
}

void SendMatrix(GuestPtr<ShaderConstantParam> param, GuestAddress matrix) {
    CallParamSetMatrix(param.Address(), matrix);
}

void SendTexture(GuestPtr<ShaderConstantParam> param, GuestAddress texture) {
    CallParamSetTexture(param.Address(), texture);
}

// out = the product of the transform slots, each fetched in the order given.
void SlotProduct(GuestPtr<Matrix44> out, std::initializer_list<uint32_t> slots) {
    GuestPtr<RenderDeviceWrapper> wrapper = SemanticsWrapper();
    bool first = true;
    for (uint32_t slot : slots) {
        GuestPtr<Matrix44> m = GetTransformMatrix(wrapper, slot);
        if (first) Mat44Copy(out, m);
        else MultiplyMatricesKeepingLast(out.Address(), out.Address(), m.Address());
        first = false;
    }
}

// The bone palette built in `mode` (three registers per bone), or one
// identity 4 x 3 block for a mesh without skinning.
void SendBonePalette(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, uint32_t mode) {
    constexpr uint32_t kBoneBytes = kPaletteLimit * 3 * 16;
    GuestStackFrame frame(kBoneBytes);
    if (mesh == 0 || GetModelByte196IfEnabled(GuestPtr<ModelMesh>(mesh)) == 0) {
        const GuestAddress identity = frame.Take(64, 16);
        const float one = LoadFloat(kSemanticOneAddress), zero = LoadFloat(kSemanticZeroAddress);
        for (uint32_t k = 0; k < 16; ++k) StoreFloat(identity + 4 * k, k % 5 == 0 ? one : zero);
        CallParamSetVec4Array(param.Address(), identity, 3u);
        return;
    }
    const GuestAddress bones = frame.Take(kBoneBytes, 16);
    const uint32_t n = BuildBoneMatrices(GuestPtr<ModelMesh>(mesh), bones, mode);
    CallParamSetVec4Array(param.Address(), bones, 3 * n);
}

}  // namespace

void SetFromMaterialFloat148(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    CallParamSetFloat(param.Address(), LoadFloat(material + kMaterialFloat148));
}
GUEST_ROUTINE_AT(0x822C5B58, SetFromMaterialFloat148);

void SetFromTextureManagerFloat(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    CallParamSetFloat(param.Address(), LoadFloat(Manager() + kManagerFloat));
}
GUEST_ROUTINE_AT(0x822C5B88, SetFromTextureManagerFloat);

void SetFromMaterialColour(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    SendCopy(param, kParamSlotSetVec4, material + kMaterialColour, 4);
}
GUEST_ROUTINE_AT(0x822C5BA8, SetFromMaterialColour);

void SetFromMaterialVec80(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    SendCopy(param, kParamSlotSetVec3, material + kMaterialVec80, 3);
}
GUEST_ROUTINE_AT(0x822C5BC0, SetFromMaterialVec80);

void SetFromMaterialPlusDeviceVec(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    const GuestAddress a = material + kMaterialVec96, b = SemanticsWrapper().Address() + kDeviceAmbient;
    SendFloats(param, kParamSlotSetVec3, LoadFloat(a) + LoadFloat(b), LoadFloat(a + 4) + LoadFloat(b + 4),
               LoadFloat(a + 8) + LoadFloat(b + 8), 0.0f);
}
GUEST_ROUTINE_AT(0x822C5BD8, SetFromMaterialPlusDeviceVec);

void SetFromBlendElementVec(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress) {
    // Departure: a draw without a mesh (a primitive object's material pass)
    // has no blend element and sets nothing (the console read through the
    // null word).
    if (mesh == 0) return;
    if (IsMeshBlended(GuestPtr<ModelMesh>(mesh)) == 0) return;
    SendCopy(param, kParamSlotSetVec4, GetMeshPblElement(GuestPtr<ModelMesh>(mesh)) + kPblVector, 4);
}
GUEST_ROUTINE_AT(0x822C5CE8, SetFromBlendElementVec);

void SetFromDeviceVec2928(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendCopy(param, kParamSlotSetVec4, SemanticsWrapper().Address() + kDeviceFogVector, 4);
}
GUEST_ROUTINE_AT(0x822C5D50, SetFromDeviceVec2928);

void SetFromDeviceVec2896(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendCopy(param, kParamSlotSetVec3, SemanticsWrapper().Address() + kDeviceFogColour, 3);
}
GUEST_ROUTINE_AT(0x822C5D70, SetFromDeviceVec2896);

void SetFromDeviceVec464(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendCopy(param, kParamSlotSetVec3, SemanticsWrapper().Address() + kDeviceVec464, 3);
}
GUEST_ROUTINE_AT(0x822C5D90, SetFromDeviceVec464);

void SetFromLinkLayerFactors(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    const GuestAddress set = GetLinkLayerSet(GuestPtr<ParamBlockObject>(material));
    // Departure: the console read the factors through the layer set without a test; a
    // material without one sets nothing here.
    if (set == 0) return;
    SendCopy(param, kParamSlotSetVec4, set + kLayerFactors, 4);
}
GUEST_ROUTINE_AT(0x822C5DD0, SetFromLinkLayerFactors);

void SetFromTextureBytes(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    GuestPtr<ParamBlockObject> block(material);
    const GuestAddress textures[4] = {GetLinkTexture(block), GetTextureSlot1(block), GetTextureSlot0(block),
                                      GetTextureSlot3(block)};
    const float offset = LoadFloat(kSemanticByteOffsetAddress), scale = LoadFloat(kSemanticByteScaleAddress);
    float v[4];
    for (int i = 0; i < 4; ++i) {
        const float raw = textures[i] != 0 ? static_cast<float>(Load8(textures[i] + kTextureByte)) : offset;
        v[i] = scale * (raw - offset);
    }
    SendFloats(param, kParamSlotSetVec4, v[0], v[1], v[2], v[3]);
}
GUEST_ROUTINE_AT(0x822C5ED8, SetFromTextureBytes);

void SetFromSlotRecord0(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendCopy(param, kParamSlotSetVec3, GetSlotRecord(SemanticsWrapper(), 0).Address(), 3);
}
GUEST_ROUTINE_AT(0x822C60E8, SetFromSlotRecord0);

void SetFromAuxBlockVec(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    const GuestAddress aux = Aux();
    // Departure: without the shadow set-up there is nothing to read (the console read
    // through the null word).
    if (aux == 0) return;
    SendFloats(param, kParamSlotSetVec4, LoadFloat(aux + kAuxVector), LoadFloat(aux + kAuxVector + 4),
               LoadFloat(aux + kAuxVector + 8), GetShadowTexelScale(GuestPtr<ShadowMapSetup>(aux)));
}
GUEST_ROUTINE_AT(0x822C6168, SetFromAuxBlockVec);

void SetFromAuxBlockScaledVec(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    const GuestAddress aux = Aux();
    if (aux == 0) return;
    const float k = LoadFloat(kSemanticAuxScaleAddress);
    SendFloats(param, kParamSlotSetVec3, k * LoadFloat(aux + kAuxScaled), k * LoadFloat(aux + kAuxScaled + 4),
               k * LoadFloat(aux + kAuxScaled + 8), 0.0f);
}
GUEST_ROUTINE_AT(0x822C61E8, SetFromAuxBlockScaledVec);

void SetFromDeviceSize(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    GuestPtr<RenderDeviceWrapper> wrapper = SemanticsWrapper();
    SendFloats(param, kParamSlotSetVec4, static_cast<float>(uint32_t(wrapper->backBufferWidth)),
               static_cast<float>(uint32_t(wrapper->backBufferHeight)), 0.0f, 0.0f);
}
GUEST_ROUTINE_AT(0x822C6358, SetFromDeviceSize);

void SetFromMaterialVec208(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    SendCopy(param, kParamSlotSetVec4, material + kMaterialVec208, 4);
}
GUEST_ROUTINE_AT(0x822C6478, SetFromMaterialVec208);

void SetTransformProduct12(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    GuestStackFrame frame(sizeof(Matrix44));
    GuestPtr<Matrix44> m(frame.Take(sizeof(Matrix44), 16));
    SlotProduct(m, {1, 2});
    SendMatrix(param, m.Address());
}
GUEST_ROUTINE_AT(0x822C6678, SetTransformProduct12);

void SetTransformProduct012(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    GuestStackFrame frame(sizeof(Matrix44));
    GuestPtr<Matrix44> m(frame.Take(sizeof(Matrix44), 16));
    SlotProduct(m, {0, 1, 2});
    SendMatrix(param, m.Address());
}
GUEST_ROUTINE_AT(0x822C6700, SetTransformProduct012);

void SetTransformSlot5(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendMatrix(param, GetTransformMatrix(SemanticsWrapper(), 5).Address());
}
GUEST_ROUTINE_AT(0x822C6888, SetTransformSlot5);

void SetFromAuxMatrix320(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    if (Aux() != 0) SendMatrix(param, Aux() + kAuxMatrix320);
}
GUEST_ROUTINE_AT(0x822C69C0, SetFromAuxMatrix320);

void SetFromAuxMatrix256(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    if (Aux() != 0) SendMatrix(param, Aux() + kAuxMatrix256);
}
GUEST_ROUTINE_AT(0x822C69E8, SetFromAuxMatrix256);

void SetFromDeviceMatrix2976(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendMatrix(param, SemanticsWrapper().Address() + kDeviceMatrix2976);
}
GUEST_ROUTINE_AT(0x822C6A10, SetFromDeviceMatrix2976);

void SetLightArray(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress) {
    GuestStackFrame frame(256);
    const GuestAddress buffer = frame.Take(256, 16);  // zeroed: four lights of four registers
    uint32_t n = 0;
    // Departure: the console read the light list of the drawn binding without a test;
    // a mesh without one sends no lights here.
    const GuestAddress list = mesh != 0 ? GetMeshBindingBlock80(GuestPtr<ModelMesh>(mesh)) : 0u;
    if (list != 0) {
        GuestPtr<RenderDeviceWrapper> wrapper = SemanticsWrapper();
        const float one = LoadFloat(kSemanticOneAddress);
        // The buffer holds four lights; a longer list sends its first four.
        n = Load32(list) < 4 ? Load32(list) : 4u;
        for (uint32_t i = 0; i < n; ++i) {
            const GuestAddress r = GetSlotRecordAfterTwo(wrapper, Load32(list + 4 + 4 * i)).Address();
            const GuestAddress at = buffer + 64 * i;
            // Position, direction and cone, colour, falloff coefficients.
            const float values[16] = {LoadFloat(r + 32),
                                      LoadFloat(r + 36),
                                      LoadFloat(r + 40),
                                      one,
                                      LoadFloat(r + 16),
                                      LoadFloat(r + 20),
                                      LoadFloat(r + 24),
                                      LoadFloat(r + 52),
                                      LoadFloat(r + 0),
                                      LoadFloat(r + 4),
                                      LoadFloat(r + 8),
                                      one,
                                      LoadFloat(r + 64),
                                      LoadFloat(r + 68),
                                      0.0f,
                                      0.0f};
            for (uint32_t k = 0; k < 16; ++k) StoreFloat(at + 4 * k, values[k]);
        }
        StoreFloat(buffer + 12, static_cast<float>(n));
    }
    const bool pixel = param->table && param->table->kind != 0;
    CallParamSetVec4Array(param.Address(), buffer, pixel && n <= 2 ? 8u : 16u);
}
GUEST_ROUTINE_AT(0x822C6A30, SetLightArray);

void SetMaterialTextureSlot1(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    const GuestAddress texture = GetTextureSlot1(GuestPtr<ParamBlockObject>(material));
    SendTexture(param, texture != 0 ? texture : Manager() + kManagerTexture1);
}
GUEST_ROUTINE_AT(0x822C6C80, SetMaterialTextureSlot1);

void SetMaterialTextureSlot0(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    const GuestAddress texture = GetTextureSlot0(GuestPtr<ParamBlockObject>(material));
    SendTexture(param, texture != 0 ? texture : Manager() + kManagerTexture0);
}
GUEST_ROUTINE_AT(0x822C6CE8, SetMaterialTextureSlot0);

void SetMaterialTextureSlot2(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    const GuestAddress texture = GetTextureSlot2(GuestPtr<ParamBlockObject>(material));
    if (texture != 0) SendTexture(param, texture);
}
GUEST_ROUTINE_AT(0x822C6D50, SetMaterialTextureSlot2);

void SetManagerTexture1084(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendTexture(param, Load32(Manager() + kManagerTextureWordA));
}
GUEST_ROUTINE_AT(0x822C6DA0, SetManagerTexture1084);

void SetManagerTexture1092(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendTexture(param, Load32(Manager() + kManagerTextureWordB));
}
GUEST_ROUTINE_AT(0x822C6F08, SetManagerTexture1092);

void SetManagerTexture1248(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendTexture(param, Manager() + kManagerTexture1248);
}
GUEST_ROUTINE_AT(0x822C6F48, SetManagerTexture1248);

void SetManagerTexture1392(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendTexture(param, Manager() + kManagerTexture1392);
}
GUEST_ROUTINE_AT(0x822C6F68, SetManagerTexture1392);

void CallParamSlot2(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress material) {
    CallVirtual<void>(param.Address(), kParamSlotNoValue, mesh, material);
}
GUEST_ROUTINE_AT(0x822C6F98, CallParamSlot2);

void SetTransformProduct12Converted(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    GuestStackFrame frame(2 * sizeof(Matrix44));
    GuestPtr<Matrix44> m(frame.Take(sizeof(Matrix44), 16));
    GuestPtr<Matrix44> n(frame.Take(sizeof(Matrix44), 16));
    SlotProduct(m, {1, 2});
    Mat44Copy(n, m);
    // The routine at 0x822CA328, which the device layer uses as the matrix
    // inverse: M = inverse(N).
    Mat44Inverse(m, n);
    SendMatrix(param, m.Address());
}
GUEST_ROUTINE_AT(0x822C7070, SetTransformProduct12Converted);

void SetBonePalette(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress) {
    SendBonePalette(param, mesh, 0);
}
GUEST_ROUTINE_AT(0x822C7110, SetBonePalette);

// ---- the device layer's semantics ---------------------------------------------------------

namespace {

void SendSlot(GuestPtr<ShaderConstantParam> param, uint32_t slot) {
    SendMatrix(param, GetTransformMatrix(SemanticsWrapper(), slot).Address());
}

void SendSlotProduct(GuestPtr<ShaderConstantParam> param, uint32_t a, uint32_t b) {
    GuestStackFrame frame(sizeof(Matrix44));
    GuestPtr<Matrix44> m(frame.Take(sizeof(Matrix44), 16));
    SlotProduct(m, {a, b});
    SendMatrix(param, m.Address());
}

// The wrapper's word +396 (the cached destination blend factor), read as
// the image reads it for the projection range.
constexpr uint32_t kProjectionModeWord = 396;

}  // namespace

void SemanticViewPosition(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    CallParamSetVector(param.Address(), kParamSlotSetVec3,
                       SemanticsWrapper().Address() + offsetof(RenderDeviceWrapper, transform.eye));
}
GUEST_ROUTINE_AT(0x822C6028, SemanticViewPosition);

void SemanticViewDirection(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    const TransformState& t = SemanticsWrapper()->transform;
    GuestStackFrame frame(32);
    const GuestAddress d = frame.Take(16, 16);
    StoreFloat(d, t.target[0] - t.eye[0]), StoreFloat(d + 4, t.target[1] - t.eye[1]);
    StoreFloat(d + 8, t.target[2] - t.eye[2]);
    Vec3NormalizeGuardedB(Vec3Ptr(d), Vec3Ptr(d));
    CallParamSetVector(param.Address(), kParamSlotSetVec3, d);
}
GUEST_ROUTINE_AT(0x822C7458, SemanticViewDirection);

void SemanticProjectionPair(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    const TransformState& t = SemanticsWrapper()->transform;
    SendFloats(param, kParamSlotSetVec2, t.nearZ, t.farZ, 0.0f, 0.0f);
}
GUEST_ROUTINE_AT(0x822C6048, SemanticProjectionPair);

void SemanticLight0Direction(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    const GuestAddress d = GetSlotRecordBody(SemanticsWrapper(), 0);
    SendFloats(param, kParamSlotSetVec3, -LoadFloat(d), -LoadFloat(d + 4), -LoadFloat(d + 8), 0.0f);
}
GUEST_ROUTINE_AT(0x822C6068, SemanticLight0Direction);

void SemanticProjectionRange(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    GuestPtr<RenderDeviceWrapper> wrapper = SemanticsWrapper();
    const float mode = Load32(wrapper.Address() + kProjectionModeWord) == 1 ? 1.0f : 0.0f;
    SendFloats(param, kParamSlotSetVec3, wrapper->transform.nearZ, wrapper->transform.farZ, mode, 0.0f);
}
GUEST_ROUTINE_AT(0x822C6258, SemanticProjectionRange);

void SemanticGlobalScalars(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    const float a = LoadFloat(kShaderGlobalAAddress), b = LoadFloat(kShaderGlobalBAddress);
    SendFloats(param, kParamSlotSetVec4, a, LoadFloat(kShaderGlobalCAddress), a * 0.5f, 1.0f / b);
}
GUEST_ROUTINE_AT(0x822C62E8, SemanticGlobalScalars);

void SemanticGlobalVector(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    CallParamSetVector(param.Address(), kParamSlotSetVec4, kShaderGlobalVectorAddress);
}
GUEST_ROUTINE_AT(0x822C63E0, SemanticGlobalVector);

void SemanticSlot0(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) { SendSlot(param, 0); }
GUEST_ROUTINE_AT(0x822C6490, SemanticSlot0);

void SemanticSlot1(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) { SendSlot(param, 1); }
GUEST_ROUTINE_AT(0x822C64E8, SemanticSlot1);

void SemanticSlot0x1(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) { SendSlotProduct(param, 0, 1); }
GUEST_ROUTINE_AT(0x822C6540, SemanticSlot0x1);

void SemanticSlot2(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) { SendSlot(param, 2); }
GUEST_ROUTINE_AT(0x822C65C8, SemanticSlot2);

void SemanticSlot3(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) { SendSlot(param, 3); }
GUEST_ROUTINE_AT(0x822C6620, SemanticSlot3);

void SemanticSlot0x3(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) { SendSlotProduct(param, 0, 3); }
GUEST_ROUTINE_AT(0x822C67A8, SemanticSlot0x3);

void SemanticSlot4(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) { SendSlot(param, 4); }
GUEST_ROUTINE_AT(0x822C6830, SemanticSlot4);

void SemanticSlot6(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) { SendSlot(param, 6); }
GUEST_ROUTINE_AT(0x822C68E0, SemanticSlot6);

void SemanticSlot5x6(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) { SendSlotProduct(param, 5, 6); }
GUEST_ROUTINE_AT(0x822C6938, SemanticSlot5x6);

void SemanticSlot1Derived(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    GuestStackFrame frame(sizeof(Matrix44));
    GuestPtr<Matrix44> m(frame.Take(sizeof(Matrix44), 16));
    Mat44Copy(m, GetTransformMatrix(SemanticsWrapper(), 1));
    Mat44Inverse(m, m);
    SendMatrix(param, m.Address());
}
GUEST_ROUTINE_AT(0x822C6FF8, SemanticSlot1Derived);

void SemanticLightPair(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    GuestPtr<RenderDeviceWrapper> wrapper = SemanticsWrapper();
    GuestStackFrame frame(sizeof(Matrix44));
    const GuestAddress m = frame.Take(sizeof(Matrix44), 16);  // zeroed: rows of a disabled light stay 0
    for (uint32_t i = 0; i < 2; ++i) {
        if (GetDirLightEnabled(wrapper, i) == 0) continue;
        const GuestAddress d = GetSlotRecordBody(wrapper, i);
        const GuestAddress colour = GetSlotRecord(wrapper, i).Address();
        for (uint32_t k = 0; k < 3; ++k) {
            StoreFloat(m + 16 * i + 4 * k, -LoadFloat(d + 4 * k));
            StoreFloat(m + 16 * (2 + i) + 4 * k, LoadFloat(colour + 4 * k));
        }
    }
    SendMatrix(param, m);
}
GUEST_ROUTINE_AT(0x822C7330, SemanticLightPair);

void SemanticBonePalette(GuestPtr<ShaderConstantParam> param, GuestAddress mesh, GuestAddress) {
    SendBonePalette(param, mesh, 1);
}
GUEST_ROUTINE_AT(0x822C71E8, SemanticBonePalette);

// ---- the material's, the link's and the shared objects' semantics ----------------------

namespace {

// The texture manager's words past its lookup tables, read as the image
// reads them: a texture address at +1088, two floats at +1096, a built-in
// texture object at +336 (the third of the first five) and at +1104 (the
// first of the last three).
constexpr uint32_t kManagerTextureWordC = 1088, kManagerPair = 1096;
constexpr uint32_t kManagerTexture336 = 336, kManagerTexture1104 = 1104;
// The shadow set-up's two texture words.
constexpr uint32_t kAuxTextureA = 96, kAuxTextureB = 100;

constexpr uint32_t kMaterialScalarD = offsetof(ParamBlockObject, scalar2);
constexpr uint32_t kMaterialVectorC = offsetof(ParamBlockObject, colour3);
constexpr uint32_t kMaterialScalarC = offsetof(ParamBlockObject, scalar0);
constexpr uint32_t kMaterialVectorE = offsetof(ParamBlockObject, vector0);
constexpr uint32_t kMaterialVectorF = offsetof(ParamBlockObject, vector1);
constexpr uint32_t kMaterialPairG = offsetof(ParamBlockObject, scalar3);

// Departure: a texture word of the shadow set-up; without the set-up nothing is read
// or set (the console read through the null word).
void SendAuxTexture(GuestPtr<ShaderConstantParam> param, uint32_t offset) {
    const GuestAddress aux = Aux();
    if (aux == 0) return;
    SendTexture(param, Load32(aux + offset));
}

}  // namespace

void SemanticMaterialScalarD(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    CallParamSetFloat(param.Address(), LoadFloat(material + kMaterialScalarD));
}
GUEST_ROUTINE_AT(0x822C5B70, SemanticMaterialScalarD);

void SemanticMaterialVectorC(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    const GuestAddress c = material + kMaterialVectorC;
    SendFloats(param, kParamSlotSetVec4, LoadFloat(c), LoadFloat(c + 4), LoadFloat(c + 8),
               LoadFloat(material + kMaterialScalarC));
}
GUEST_ROUTINE_AT(0x822C5C48, SemanticMaterialVectorC);

void SemanticMaterialVectorE(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    SendCopy(param, kParamSlotSetVec4, material + kMaterialVectorE, 4);
}
GUEST_ROUTINE_AT(0x822C5C98, SemanticMaterialVectorE);

void SemanticWrapperVector(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendCopy(param, kParamSlotSetVec3, SemanticsWrapper().Address() + offsetof(RenderDeviceWrapper, float1E0), 3);
}
GUEST_ROUTINE_AT(0x822C5DB0, SemanticWrapperVector);

void SemanticLinkedQuad(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    const GuestAddress texture = GetLinkTexture(GuestPtr<ParamBlockObject>(material));
    if (texture == 0) {
        SendFloats(param, kParamSlotSetVec4, 1.0f, 1.0f, 0.0f, 0.0f);
        return;
    }
    // The link's scale pair and offset pair, refreshed by the fetch above.
    const GuestAddress scale = texture + offsetof(TextureObject, pair68);
    const GuestAddress offset = texture + offsetof(TextureObject, pair70);
    const float sy = LoadFloat(scale + 4), oy = LoadFloat(offset + 4);
    SendFloats(param, kParamSlotSetVec4, LoadFloat(scale), sy, LoadFloat(offset), 1.0f - sy - oy);
}
GUEST_ROUTINE_AT(0x822C5E20, SemanticLinkedQuad);

void SemanticAuxVector(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    const GuestAddress aux = Aux();
    // Departure: without the shadow set-up there is nothing to read (the console read
    // through the null word).
    if (aux == 0) return;
    SendCopy(param, kParamSlotSetVec4, aux + kAuxVector, 4);
}
GUEST_ROUTINE_AT(0x822C6140, SemanticAuxVector);

void SemanticGlobalsPair(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    const GuestAddress pair = Manager() + kManagerPair;
    SendFloats(param, kParamSlotSetVec2, LoadFloat(pair), LoadFloat(pair + 4), 0.0f, 0.0f);
}
GUEST_ROUTINE_AT(0x822C62C8, SemanticGlobalsPair);

void SemanticMaterialVectorEDirect(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    CallParamSetVector(param.Address(), kParamSlotSetVec4, material + kMaterialVectorE);
}
GUEST_ROUTINE_AT(0x822C63F8, SemanticMaterialVectorEDirect);

void SemanticMaterialVectorF(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    CallParamSetVector(param.Address(), kParamSlotSetVec4, material + kMaterialVectorF);
}
GUEST_ROUTINE_AT(0x822C6410, SemanticMaterialVectorF);

void SemanticMaterialPairG(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    const GuestAddress g = material + kMaterialPairG;
    SendFloats(param, kParamSlotSetVec4, LoadFloat(g), LoadFloat(g + 4), 0.0f, 0.0f);
}
GUEST_ROUTINE_AT(0x822C6428, SemanticMaterialPairG);

void SemanticLinkedResource(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    const GuestAddress texture = GetLinkTexture(GuestPtr<ParamBlockObject>(material));
    SendTexture(param, texture != 0 ? texture : Manager() + kManagerTexture336);
}
GUEST_ROUTINE_AT(0x822C6BC0, SemanticLinkedResource);

void SemanticEntryListObject1(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    const GuestAddress set = GetLinkLayerSet(GuestPtr<ParamBlockObject>(material));
    if (set == 0) return;
    SendTexture(param, GetLayerTexture(GuestPtr<TextureLayerSet>(set), 1));
}
GUEST_ROUTINE_AT(0x822C6C28, SemanticEntryListObject1);

void SemanticAuxResourceA(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendAuxTexture(param, kAuxTextureA);
}
GUEST_ROUTINE_AT(0x822C6DC0, SemanticAuxResourceA);

void SemanticAuxResourceB(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendAuxTexture(param, kAuxTextureB);
}
GUEST_ROUTINE_AT(0x822C6DE8, SemanticAuxResourceB);

void SemanticWrapperResource(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendTexture(param, SemanticsWrapper()->word0B90);
}
GUEST_ROUTINE_AT(0x822C6E10, SemanticWrapperResource);

void SemanticSubBlockResource(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    const GuestAddress texture = GetTextureSlot3(GuestPtr<ParamBlockObject>(material));
    if (texture != 0) SendTexture(param, texture);
}
GUEST_ROUTINE_AT(0x822C6E30, SemanticSubBlockResource);

void SemanticSecondaryResource(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress material) {
    const GuestAddress texture = GetTextureSlot4(GuestPtr<ParamBlockObject>(material));
    SendTexture(param, texture != 0 ? texture : Manager() + kManagerTexture336);
}
GUEST_ROUTINE_AT(0x822C6E80, SemanticSecondaryResource);

void SemanticGlobalsResourceA(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendTexture(param, Load32(Manager() + kManagerTextureWordC));
}
GUEST_ROUTINE_AT(0x822C6EE8, SemanticGlobalsResourceA);

void SemanticGlobalsResourceB(GuestPtr<ShaderConstantParam> param, GuestAddress, GuestAddress) {
    SendTexture(param, Manager() + kManagerTexture1104);
}
GUEST_ROUTINE_AT(0x822C6F28, SemanticGlobalsResourceB);

// ---- calling a handler -----------------------------------------------------------------

namespace {

template <auto Handler>
inline bool CallHandler(GuestAddress routine, GuestAddress target, GuestAddress a, GuestAddress b) {
    if (!guest::CallReachesDirectly<Handler>(routine)) return false;
    Handler(GuestPtr<ShaderConstantParam>(target), a, b);
    return true;
}

}  // namespace

bool CallSemanticHandlerDirectly(GuestAddress routine, GuestAddress target, GuestAddress a, GuestAddress b) {
    switch (routine) {
        case 0x822C5B58:
            return CallHandler<&SetFromMaterialFloat148>(routine, target, a, b);
        case 0x822C5B88:
            return CallHandler<&SetFromTextureManagerFloat>(routine, target, a, b);
        case 0x822C5BA8:
            return CallHandler<&SetFromMaterialColour>(routine, target, a, b);
        case 0x822C5BC0:
            return CallHandler<&SetFromMaterialVec80>(routine, target, a, b);
        case 0x822C5BD8:
            return CallHandler<&SetFromMaterialPlusDeviceVec>(routine, target, a, b);
        case 0x822C5CE8:
            return CallHandler<&SetFromBlendElementVec>(routine, target, a, b);
        case 0x822C5D50:
            return CallHandler<&SetFromDeviceVec2928>(routine, target, a, b);
        case 0x822C5D70:
            return CallHandler<&SetFromDeviceVec2896>(routine, target, a, b);
        case 0x822C5D90:
            return CallHandler<&SetFromDeviceVec464>(routine, target, a, b);
        case 0x822C5DD0:
            return CallHandler<&SetFromLinkLayerFactors>(routine, target, a, b);
        case 0x822C5ED8:
            return CallHandler<&SetFromTextureBytes>(routine, target, a, b);
        case 0x822C60E8:
            return CallHandler<&SetFromSlotRecord0>(routine, target, a, b);
        case 0x822C6168:
            return CallHandler<&SetFromAuxBlockVec>(routine, target, a, b);
        case 0x822C61E8:
            return CallHandler<&SetFromAuxBlockScaledVec>(routine, target, a, b);
        case 0x822C6358:
            return CallHandler<&SetFromDeviceSize>(routine, target, a, b);
        case 0x822C6478:
            return CallHandler<&SetFromMaterialVec208>(routine, target, a, b);
        case 0x822C6678:
            return CallHandler<&SetTransformProduct12>(routine, target, a, b);
        case 0x822C6700:
            return CallHandler<&SetTransformProduct012>(routine, target, a, b);
        case 0x822C6888:
            return CallHandler<&SetTransformSlot5>(routine, target, a, b);
        case 0x822C69C0:
            return CallHandler<&SetFromAuxMatrix320>(routine, target, a, b);
        case 0x822C69E8:
            return CallHandler<&SetFromAuxMatrix256>(routine, target, a, b);
        case 0x822C6A10:
            return CallHandler<&SetFromDeviceMatrix2976>(routine, target, a, b);
        case 0x822C6A30:
            return CallHandler<&SetLightArray>(routine, target, a, b);
        case 0x822C6C80:
            return CallHandler<&SetMaterialTextureSlot1>(routine, target, a, b);
        case 0x822C6CE8:
            return CallHandler<&SetMaterialTextureSlot0>(routine, target, a, b);
        case 0x822C6D50:
            return CallHandler<&SetMaterialTextureSlot2>(routine, target, a, b);
        case 0x822C6DA0:
            return CallHandler<&SetManagerTexture1084>(routine, target, a, b);
        case 0x822C6F08:
            return CallHandler<&SetManagerTexture1092>(routine, target, a, b);
        case 0x822C6F48:
            return CallHandler<&SetManagerTexture1248>(routine, target, a, b);
        case 0x822C6F68:
            return CallHandler<&SetManagerTexture1392>(routine, target, a, b);
        case 0x822C6F98:
            return CallHandler<&CallParamSlot2>(routine, target, a, b);
        case 0x822C7070:
            return CallHandler<&SetTransformProduct12Converted>(routine, target, a, b);
        case 0x822C7110:
            return CallHandler<&SetBonePalette>(routine, target, a, b);
        case 0x822C6028:
            return CallHandler<&SemanticViewPosition>(routine, target, a, b);
        case 0x822C7458:
            return CallHandler<&SemanticViewDirection>(routine, target, a, b);
        case 0x822C6048:
            return CallHandler<&SemanticProjectionPair>(routine, target, a, b);
        case 0x822C6068:
            return CallHandler<&SemanticLight0Direction>(routine, target, a, b);
        case 0x822C6258:
            return CallHandler<&SemanticProjectionRange>(routine, target, a, b);
        case 0x822C62E8:
            return CallHandler<&SemanticGlobalScalars>(routine, target, a, b);
        case 0x822C63E0:
            return CallHandler<&SemanticGlobalVector>(routine, target, a, b);
        case 0x822C6490:
            return CallHandler<&SemanticSlot0>(routine, target, a, b);
        case 0x822C64E8:
            return CallHandler<&SemanticSlot1>(routine, target, a, b);
        case 0x822C6540:
            return CallHandler<&SemanticSlot0x1>(routine, target, a, b);
        case 0x822C65C8:
            return CallHandler<&SemanticSlot2>(routine, target, a, b);
        case 0x822C6620:
            return CallHandler<&SemanticSlot3>(routine, target, a, b);
        case 0x822C67A8:
            return CallHandler<&SemanticSlot0x3>(routine, target, a, b);
        case 0x822C6830:
            return CallHandler<&SemanticSlot4>(routine, target, a, b);
        case 0x822C68E0:
            return CallHandler<&SemanticSlot6>(routine, target, a, b);
        case 0x822C6938:
            return CallHandler<&SemanticSlot5x6>(routine, target, a, b);
        case 0x822C6FF8:
            return CallHandler<&SemanticSlot1Derived>(routine, target, a, b);
        case 0x822C7330:
            return CallHandler<&SemanticLightPair>(routine, target, a, b);
        case 0x822C71E8:
            return CallHandler<&SemanticBonePalette>(routine, target, a, b);
        case 0x822C5B70:
            return CallHandler<&SemanticMaterialScalarD>(routine, target, a, b);
        case 0x822C5C48:
            return CallHandler<&SemanticMaterialVectorC>(routine, target, a, b);
        case 0x822C5C98:
            return CallHandler<&SemanticMaterialVectorE>(routine, target, a, b);
        case 0x822C5DB0:
            return CallHandler<&SemanticWrapperVector>(routine, target, a, b);
        case 0x822C5E20:
            return CallHandler<&SemanticLinkedQuad>(routine, target, a, b);
        case 0x822C6140:
            return CallHandler<&SemanticAuxVector>(routine, target, a, b);
        case 0x822C62C8:
            return CallHandler<&SemanticGlobalsPair>(routine, target, a, b);
        case 0x822C63F8:
            return CallHandler<&SemanticMaterialVectorEDirect>(routine, target, a, b);
        case 0x822C6410:
            return CallHandler<&SemanticMaterialVectorF>(routine, target, a, b);
        case 0x822C6428:
            return CallHandler<&SemanticMaterialPairG>(routine, target, a, b);
        case 0x822C6BC0:
            return CallHandler<&SemanticLinkedResource>(routine, target, a, b);
        case 0x822C6C28:
            return CallHandler<&SemanticEntryListObject1>(routine, target, a, b);
        case 0x822C6DC0:
            return CallHandler<&SemanticAuxResourceA>(routine, target, a, b);
        case 0x822C6DE8:
            return CallHandler<&SemanticAuxResourceB>(routine, target, a, b);
        case 0x822C6E10:
            return CallHandler<&SemanticWrapperResource>(routine, target, a, b);
        case 0x822C6E30:
            return CallHandler<&SemanticSubBlockResource>(routine, target, a, b);
        case 0x822C6E80:
            return CallHandler<&SemanticSecondaryResource>(routine, target, a, b);
        case 0x822C6EE8:
            return CallHandler<&SemanticGlobalsResourceA>(routine, target, a, b);
        case 0x822C6F28:
            return CallHandler<&SemanticGlobalsResourceB>(routine, target, a, b);
        case 0x822C6F88:
            if (!guest::CallReachesDirectly<&SemanticDefault>(routine)) return false;
            SemanticDefault(GuestPtr<ShaderConstantParam>(target));
            return true;
        case 0x8229A710:
            return guest::CallReachesDirectly<&platform::DoNothing>(routine);
        default:
            return false;
    }
}

}  // namespace game::render
