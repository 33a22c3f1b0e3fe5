// Shader constant parameters.
#include "game/records/image_constants.h"
#include "game/render/materials/shader_constant_param.h"

#include <bit>
#include <cstring>

#include "game/platform/memory.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/materials/shader_constant_table.h"
#include "game/render/materials/shader_semantics.h"
#include "game/render/device/textures.h"
#include "standins/graphics/d3d.h"

namespace game::render {

namespace {

GuestAddress DeviceRecord() {
    GuestPtr<GraphicsRoot> root = GraphicsRootRecord();
    if (!root || !root->wrapper) return 0;
    return root->wrapper->device;
}

GuestAddress CacheOf(GuestPtr<ShaderConstantParam> param) {
    return param.Address() + offsetof(ShaderConstantParam, cache);
}

// The four cached words into the parameter's register of one file, with the
// register's group bit.
void UploadCache(GuestPtr<ShaderConstantParam> param, bool pixel) {
    const GuestAddress device = DeviceRecord();
    const uint32_t reg = param->registerIndex;
    if (device == 0 || !ConstantRunFits(reg, 1)) return;
    if (pixel) d3d::D3DStorePixelConstants(device, reg, CacheOf(param), 1, ConstantGroupMask(reg, 1));
    else d3d::D3DStoreVertexConstants(device, reg, CacheOf(param), 1, ConstantGroupMask(reg, 1));
}

// A single-value set: upload when the value changed or an upload is pending.
void SetValue(GuestPtr<ShaderConstantParam> param, GuestAddress source, uint32_t count, bool pixel) {
    const uint32_t changed = StoreConstantsIfChanged(param, source, count);
    if (changed == 0 && param->uploadPending == 0) return;
    UploadCache(param, pixel);
    param->uploadPending = 0;
}

void SetFloat(GuestPtr<ShaderConstantParam> param, float value, bool pixel) {
    GuestStackFrame frame(4);
    const GuestAddress word = frame.Take(4, 4);
    StoreFloat(word, value);
    SetValue(param, word, 1, pixel);
}

// `count` registers straight from the source, the cache keeping its first
// `cached` floats; a run past register 255 is not stored.
void StoreRegisters(GuestPtr<ShaderConstantParam> param, GuestAddress source, uint32_t count, uint32_t cached,
                    bool pixel) {
    StoreConstantsIfChanged(param, source, cached);
    const GuestAddress device = DeviceRecord();
    const uint32_t reg = param->registerIndex;
    if (device == 0 || !ConstantRunFits(reg, count)) return;
    if (pixel) d3d::D3DStorePixelConstants(device, reg, source, count, ConstantGroupMask(reg, count));
    else d3d::D3DStoreVertexConstants(device, reg, source, count, ConstantGroupMask(reg, count));
}

void BindTexture(GuestPtr<ShaderConstantParam> param, GuestAddress texture) {
    const GuestAddress device = DeviceRecord();
    const uint32_t sampler = param->registerIndex;
    // The recording device marks the sampler's fetch group itself.
    if (device != 0) d3d::D3DSetTexture(device, sampler, GetTextureBaseResource(texture));
    CallVirtual<void>(texture, 0, sampler);
}

}  // namespace

void SetParamValue(GuestAddress param, GuestAddress source, uint32_t count, bool pixel) {
    SetValue(GuestPtr<ShaderConstantParam>(param), source, count, pixel);
}

// ---- the base part and its delegate ------------------------------------------------------

uint32_t StoreConstantsIfChanged(GuestPtr<ShaderConstantParam> param, GuestAddress source, uint32_t count) {
    const GuestAddress cache = CacheOf(param);
    // Departure: the cache holds four floats; a wider compare would read past it.
    const uint32_t n = count < 4 ? count : 4;
    if (n == 0) return 0;
    uint32_t from[4], held[4];
    std::memcpy(from, HostPtr(source), 4 * n);
    std::memcpy(held, HostPtr(cache), 4 * n);
    // Equal bits are equal floats unless they are a NaN; otherwise the float
    // comparison decides (so -0.0 equals 0.0).
    bool same = true;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t a = __builtin_bswap32(from[i]), b = __builtin_bswap32(held[i]);
        if (a == b && (a & 0x7FFFFFFFu) <= 0x7F800000u) continue;
        if (std::bit_cast<float>(a) == std::bit_cast<float>(b)) continue;
        same = false;
        break;
    }
    if (same) return 0;
    std::memcpy(HostPtr(cache), from, 4 * n);
    return 1;
}
GUEST_ROUTINE_AT(0x822C5AC0, StoreConstantsIfChanged);

void ForwardToMemberVirtual1(GuestPtr<ShaderConstantParam> param, GuestAddress a, GuestAddress b) {
    CallVirtualDirect<&InvokeSemanticDelegate>(param->appliedDelegate, 1, a, b);
}
GUEST_ROUTINE_AT(0x822C5B40, ForwardToMemberVirtual1);

void SemanticDefault(GuestPtr<ShaderConstantParam> param) { CallParamUpload(param.Address()); }
GUEST_ROUTINE_AT(0x822C6F88, SemanticDefault);

GuestPtr<ShaderConstantParam> DestroySemanticBinding(GuestPtr<ShaderConstantParam> param, uint32_t flags) {
    param->classWord = image::kShaderParamBaseClass;
    param->delegate.classWord = kSemanticDelegateBaseClass;
    if (flags & 1) platform::OperatorDelete(param.Address());
    return param;
}
GUEST_ROUTINE_AT(0x822C6FA8, DestroySemanticBinding);

void InvokeSemanticDelegate(GuestPtr<SemanticDelegate> delegate, GuestAddress a, GuestAddress b) {
    const GuestAddress routine = delegate->routine, target = delegate->target;
    if (CallSemanticHandlerDirectly(routine, target, a, b)) return;
    CallGuest<void>(routine, target, a, b);
}
GUEST_ROUTINE_AT(0x822C72C0, InvokeSemanticDelegate);

GuestPtr<ShaderConstantParam> ConstructSemanticBinding(GuestPtr<ShaderConstantParam> param) {
    ShaderConstantParam& p = *param;
    p.classWord = image::kShaderParamBaseClass;
    p.delegate.classWord = image::kSemanticDelegateClass;
    p.delegate.target = param.Address();
    p.delegate.routine = GUEST_ADDRESS_OF(SemanticDefault);
    p.appliedDelegate = param.Address() + offsetof(ShaderConstantParam, delegate);
    p.table = nullptr;
    p.uploadPending = 1;
    p.byte49 = 0;
    p.texture = 0;
    p.name[0] = 0;
    for (auto& v : p.cache) v = 0.0f;
    return param;
}
GUEST_ROUTINE_AT(0x822C72D0, ConstructSemanticBinding);

// ---- construction and the table's helpers -----------------------------------------------

GuestPtr<ShaderConstantParam> VertexConstantParamConstruct(GuestPtr<ShaderConstantParam> param) {
    ConstructSemanticBinding(param);
    param->registerIndex = 0;
    param->classWord = image::kVertexConstantParamClass;
    return param;
}
GUEST_ROUTINE_AT(0x822B90F0, VertexConstantParamConstruct);

void VertexConstantParamDestruct(GuestPtr<ShaderConstantParam> param) {
    param->classWord = image::kVertexConstantParamClass;
    DestroySemanticBinding(param, 0);
}
GUEST_ROUTINE_AT(0x822B9138, VertexConstantParamDestruct);

GuestPtr<ShaderConstantParam> PixelConstantParamConstruct(GuestPtr<ShaderConstantParam> param) {
    ConstructSemanticBinding(param);
    param->registerIndex = 0;
    param->classWord = image::kPixelConstantParamClass;
    return param;
}
GUEST_ROUTINE_AT(0x822B95D0, PixelConstantParamConstruct);

void PixelConstantParamDestruct(GuestPtr<ShaderConstantParam> param) {
    param->classWord = image::kPixelConstantParamClass;
    DestroySemanticBinding(param, 0);
}
GUEST_ROUTINE_AT(0x822B9618, PixelConstantParamDestruct);

namespace {

// A deleting destructor of one parameter or, with flags bit 1, of the array
// whose count word lies before `param` (destroyed last to first); bit 0
// frees. Answers the address that was (or would be) freed.
GuestAddress DeleteParams(GuestPtr<ShaderConstantParam> param, uint32_t flags,
                          void (*destruct)(GuestPtr<ShaderConstantParam>)) {
    if (flags & 2) {
        const GuestAddress block = param.Address() - 4;
        for (uint32_t i = Load32(block); i > 0; --i)
            destruct(GuestPtr<ShaderConstantParam>(param.Address() + sizeof(ShaderConstantParam) * (i - 1)));
        if (flags & 1) platform::OperatorDelete(block);
        return block;
    }
    destruct(param);
    if (flags & 1) platform::OperatorDelete(param.Address());
    return param.Address();
}

}  // namespace

GuestAddress VertexConstantParamDelete(GuestPtr<ShaderConstantParam> param, uint32_t flags) {
    return DeleteParams(param, flags, &VertexConstantParamDestruct);
}
GUEST_ROUTINE_AT(0x822B89A0, VertexConstantParamDelete);

GuestAddress PixelConstantParamDelete(GuestPtr<ShaderConstantParam> param, uint32_t flags) {
    return DeleteParams(param, flags, &PixelConstantParamDestruct);
}
GUEST_ROUTINE_AT(0x822B8A28, PixelConstantParamDelete);

void InitShaderConstantParam(GuestPtr<ShaderConstantParam> param, GuestPtr<ShaderConstantTable> table,
                             uint32_t registerIndex, GuestAddress name) {
    param->table = table;
    param->registerIndex = static_cast<uint16_t>(registerIndex);
    GuestStrNCopy(param->name, reinterpret_cast<const char*>(HostPtr(name)), sizeof(param->name) - 1);
    param->name[sizeof(param->name) - 1] = 0;
    CallVirtual<void>(param.Address(), kParamSlotBindSemantic);
}
GUEST_ROUTINE_AT(0x822B9628, InitShaderConstantParam);

GuestAddress FindShaderConstantParam(GuestPtr<ShaderConstantTable> table, GuestAddress name) {
    const int32_t count = static_cast<int32_t>(uint32_t(table->paramCount));
    const char* wanted = reinterpret_cast<const char*>(HostPtr(name));
    for (int32_t i = 0; i < count; ++i) {
        const GuestAddress param = table->params + sizeof(ShaderConstantParam) * static_cast<uint32_t>(i);
        if (std::strcmp(GuestPtr<ShaderConstantParam>(param)->name, wanted) == 0) return param;
    }
    return 0;
}
GUEST_ROUTINE_AT(0x822B9D98, FindShaderConstantParam);

// ---- the vertex class ---------------------------------------------------------------------

void VertexParamUpload(GuestPtr<ShaderConstantParam> param) { UploadCache(param, false); }
GUEST_ROUTINE_AT(0x822B9148, VertexParamUpload);

void VertexParamSetFloat(GuestPtr<ShaderConstantParam> param, float value) { SetFloat(param, value, false); }
GUEST_ROUTINE_AT(0x822B91B0, VertexParamSetFloat);

// The vector setters are inline in the header.
GUEST_ROUTINE_AT(0x822B9268, VertexParamSetVec2);

GUEST_ROUTINE_AT(0x822B9318, VertexParamSetVec3);

GUEST_ROUTINE_AT(0x822B93C8, VertexParamSetVec4);

void VertexParamSetMatrix(GuestPtr<ShaderConstantParam> param, GuestAddress source) {
    StoreRegisters(param, source, 4, 4, false);
}
GUEST_ROUTINE_AT(0x822B9478, VertexParamSetMatrix);

void VertexParamSetFloatArray(GuestPtr<ShaderConstantParam> param, GuestAddress source, uint32_t count) {
    if (count != 0) StoreRegisters(param, source, count, 1, false);
}
GUEST_ROUTINE_AT(0x822B9A40, VertexParamSetFloatArray);

void VertexParamSetVec2Array(GuestPtr<ShaderConstantParam> param, GuestAddress source, uint32_t count) {
    if (count != 0) StoreRegisters(param, source, count, 2, false);
}
GUEST_ROUTINE_AT(0x822B9AB8, VertexParamSetVec2Array);

void VertexParamSetVec4Array(GuestPtr<ShaderConstantParam> param, GuestAddress source, uint32_t count) {
    if (count != 0) StoreRegisters(param, source, count, 4, false);
}
GUEST_ROUTINE_AT(0x822B9B30, VertexParamSetVec4Array);

// ---- the pixel class ----------------------------------------------------------------------

void NoOpParamOperation(GuestPtr<ShaderConstantParam>) {}
GUEST_ROUTINE_AT(0x822B95CC, NoOpParamOperation);

void PixelParamUpload(GuestPtr<ShaderConstantParam> param) {
    if (param->texture != 0) BindTexture(param, param->texture);
    else UploadCache(param, true);
}
GUEST_ROUTINE_AT(0x822B9680, PixelParamUpload);

void PixelParamSetFloat(GuestPtr<ShaderConstantParam> param, float value) { SetFloat(param, value, true); }
GUEST_ROUTINE_AT(0x822B9778, PixelParamSetFloat);

// The vector setters are inline in the header.
GUEST_ROUTINE_AT(0x822B9830, PixelParamSetVec2);

GUEST_ROUTINE_AT(0x822B98E0, PixelParamSetVec3);

GUEST_ROUTINE_AT(0x822B9990, PixelParamSetVec4);

void PixelParamSetVec4Array(GuestPtr<ShaderConstantParam> param, GuestAddress source, uint32_t count) {
    if (count != 0) StoreRegisters(param, source, count, 4, true);
}
GUEST_ROUTINE_AT(0x822B9BA8, PixelParamSetVec4Array);

void PixelParamSetMatrix(GuestPtr<ShaderConstantParam> param, GuestAddress source) {
    StoreRegisters(param, source, 4, 4, true);
}
GUEST_ROUTINE_AT(0x822B9C20, PixelParamSetMatrix);

void PixelParamSetTexture(GuestPtr<ShaderConstantParam> param, GuestAddress texture) {
    if (texture == 0 || GuestPtr<TextureObject>(texture)->valid == 0) return;
    BindTexture(param, texture);
    param->texture = texture;
}
GUEST_ROUTINE_AT(0x822B9CA0, PixelParamSetTexture);

void PixelParamSetDefaultVec4(GuestPtr<ShaderConstantParam> param) {
    const GuestAddress device = DeviceRecord();
    const uint32_t reg = param->registerIndex;
    if (device == 0 || !ConstantRunFits(reg, 1)) return;
    d3d::D3DStorePixelConstants(device, reg, image::kPixelDefaultVec4, 1, ConstantGroupMask(reg, 1));
}
GUEST_ROUTINE_AT(0x822B9D20, PixelParamSetDefaultVec4);

}  // namespace game::render
