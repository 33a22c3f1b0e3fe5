// Shader constant parameters: one 84-byte object per constant a shader
// declares, with its name, register, cached value and the delegate that
// applies it (its semantic handler, or a re-send of the cached value). The
// vertex class writes the vertex constant file, the pixel class the pixel
// file and texture samplers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::render {

struct ShaderConstantTable;

// The delegate a parameter is applied through: slot 1 of its class calls
// `routine` with the target as first argument.
struct SemanticDelegate {
    be<GuestAddress> classWord;  // +0x00
    be<GuestAddress> target;     // +0x04
    be<GuestAddress> routine;    // +0x08
};
static_assert(sizeof(SemanticDelegate) == 12);

// Also called ShaderSemanticBinding (its first 80 bytes).
struct ShaderConstantParam {
    be<GuestAddress> classWord;           // +0x00
    char name[32];                        // +0x04
    be<float> cache[4];                   // +0x24
    SemanticDelegate delegate;            // +0x34
    be<GuestAddress> appliedDelegate;     // +0x40
    GuestPtr<ShaderConstantTable> table;  // +0x44
    uint8_t uploadPending;                // +0x48
    uint8_t byte49;                       // +0x49
    uint8_t pad_4A[2];                    // +0x4A
    be<GuestAddress> texture;             // +0x4C  pixel class: the bound texture object
    be<uint16_t> registerIndex;           // +0x50  register, or sampler of a texture parameter
    uint8_t pad_52[2];                    // +0x52
};
static_assert(offsetof(ShaderConstantParam, name) == 4 && offsetof(ShaderConstantParam, cache) == 36);
static_assert(offsetof(ShaderConstantParam, delegate) == 52 && offsetof(ShaderConstantParam, appliedDelegate) == 64);
static_assert(offsetof(ShaderConstantParam, table) == 68 && offsetof(ShaderConstantParam, uploadPending) == 72);
static_assert(offsetof(ShaderConstantParam, byte49) == 73 && offsetof(ShaderConstantParam, texture) == 76);
static_assert(offsetof(ShaderConstantParam, registerIndex) == 80);
static_assert(sizeof(ShaderConstantParam) == 84);

// Class words (image data: their tables are placed by the image or tests).
inline constexpr GuestAddress kSemanticDelegateBaseClass = image::kAt8200404C;
// The four floats the pixel class's default set writes.

// Class-table slots of a parameter.
enum ShaderParamSlot : uint32_t {
    kParamSlotBindSemantic = 0,
    kParamSlotUpload = 1,
    kParamSlotNoValue = 2,
    kParamSlotDelete = 3,
    kParamSlotSetFloat = 4,
    kParamSlotSetVec2 = 6,
    kParamSlotSetVec3 = 7,
    kParamSlotSetVec4 = 8,
    kParamSlotSetVec4Array = 11,
    kParamSlotSetMatrix = 12,
    kParamSlotSetTexture = 13,
};

// ---- the base part and its delegate ------------------------------------------------------
// The base constructor (guest 0x822C72D0; also called ShaderConstantParamConstruct).
GuestPtr<ShaderConstantParam> ConstructSemanticBinding(GuestPtr<ShaderConstantParam> param);
// Restores the base class words; frees when bit 0 of `flags` is set
// (guest 0x822C6FA8; also called ShaderConstantParamDelete).
GuestPtr<ShaderConstantParam> DestroySemanticBinding(GuestPtr<ShaderConstantParam> param, uint32_t flags);
// Applies a parameter: slot 1 of the delegate at +64 with (a, b) (guest 0x822C5B40).
void ForwardToMemberVirtual1(GuestPtr<ShaderConstantParam> param, GuestAddress a, GuestAddress b);
// Slot 1 of the delegate class: the routine with the target first (guest 0x822C72C0).
void InvokeSemanticDelegate(GuestPtr<SemanticDelegate> delegate, GuestAddress a, GuestAddress b);
// The default routine: the parameter's slot 1, its upload (guest 0x822C6F88;
// also called CallParamUpload).
void SemanticDefault(GuestPtr<ShaderConstantParam> param);
// Copies `count` floats into the cache and answers 1 when one differs (as
// floats; a NaN always differs), else 0 (guest 0x822C5AC0).
uint32_t StoreConstantsIfChanged(GuestPtr<ShaderConstantParam> param, GuestAddress source, uint32_t count);

// ---- construction and the table's helpers -----------------------------------------------
GuestPtr<ShaderConstantParam> VertexConstantParamConstruct(GuestPtr<ShaderConstantParam> param);  // 0x822B90F0
GuestPtr<ShaderConstantParam> PixelConstantParamConstruct(GuestPtr<ShaderConstantParam> param);   // 0x822B95D0
void VertexConstantParamDestruct(GuestPtr<ShaderConstantParam> param);                            // 0x822B9138
void PixelConstantParamDestruct(GuestPtr<ShaderConstantParam> param);                             // 0x822B9618
// Deleting destructors (class slot 3): one parameter, or with flags bit 1 the
// array whose count word precedes it; bit 0 frees. Answer the address freed.
GuestAddress VertexConstantParamDelete(GuestPtr<ShaderConstantParam> param, uint32_t flags);  // 0x822B89A0
GuestAddress PixelConstantParamDelete(GuestPtr<ShaderConstantParam> param, uint32_t flags);   // 0x822B8A28
// Owner, register and name, then binds its semantic (slot 0).
// Departure: a name is kept to 31 characters and always terminated (the console
// copied 32 and left a 32-character name unterminated) (guest 0x822B9628).
void InitShaderConstantParam(GuestPtr<ShaderConstantParam> param, GuestPtr<ShaderConstantTable> table,
                             uint32_t registerIndex, GuestAddress name);
// The first parameter of the table with the name, or 0 (guest 0x822B9D98).
GuestAddress FindShaderConstantParam(GuestPtr<ShaderConstantTable> table, GuestAddress name);

// ---- single values ------------------------------------------------------------------------
// Caches `count` floats from `source` and uploads the cache when one changed
// or an upload is pending.
void SetParamValue(GuestAddress param, GuestAddress source, uint32_t count, bool pixel);

// True when the `N` floats at `source` (host view) equal the cache's as floats
// (so a NaN never does, and -0.0 equals 0.0): exactly when the full set would
// find nothing changed. Most draws set values that did not change; this
// answers them inline with one lane swap of each side, one compare and one
// mask (anything else takes the full set). Lanes past `N` are zero on both
// sides.
template <uint32_t N>
inline bool SameAsCache(const ShaderConstantParam& param, const uint8_t* source) {
    static_assert(std::endian::native == std::endian::little && N <= 4);
    using Bytes = char __attribute__((vector_size(16)));
    using Floats = float __attribute__((vector_size(16)));
    Bytes a = {}, b = {};
    std::memcpy(&a, source, 4 * N);
    std::memcpy(&b, param.cache, 4 * N);
#if defined(__clang__)
    a = __builtin_shufflevector(a, a, 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    b = __builtin_shufflevector(b, b, 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
#else
    const Bytes swap = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12};
    a = __builtin_shuffle(a, swap);
    b = __builtin_shuffle(b, swap);
#endif
    const Floats x = reinterpret_cast<Floats&>(a), y = reinterpret_cast<Floats&>(b);
    const auto equal = x == y;
    return __builtin_ia32_movmskps(reinterpret_cast<const Floats&>(equal)) == 0xF;
}

// The vector setters: nothing to do for an unchanged value with no upload
// pending, else the full set (which finds nothing to do for such a value
// either). The check runs when neither the parameter nor the source lies in
// the top range (where HostPtr adds a page), so both are read from the one
// base without a per-address adjustment; other addresses take the full set.
// Both addresses are widened once, before the range checks, so that the
// checks and the reads use the same registers and the reads' offsets need no
// further step of their own.
template <uint32_t N>
inline void SetParamValueIfChanged(GuestPtr<ShaderConstantParam> param, GuestAddress source, bool pixel) {
    const uint64_t at = param.Address(), from = source;
    if (at < 0xE0000000u && from < 0xE0000000u) [[likely]] {
        const uint8_t* base = g_memoryBase;
        const auto& p = *reinterpret_cast<const ShaderConstantParam*>(base + at);
        if (SameAsCache<N>(p, base + from) && p.uploadPending == 0) [[likely]]
            return;
    }
    SetParamValue(param.Address(), source, N, pixel);
}

// ---- the vertex class ---------------------------------------------------------------------
void VertexParamUpload(GuestPtr<ShaderConstantParam> param);                                // 0x822B9148
void VertexParamSetFloat(GuestPtr<ShaderConstantParam> param, float value);                 // 0x822B91B0
inline void VertexParamSetVec2(GuestPtr<ShaderConstantParam> param, GuestAddress source) {  // 0x822B9268
    SetParamValueIfChanged<2>(param, source, false);
}
inline void VertexParamSetVec3(GuestPtr<ShaderConstantParam> param, GuestAddress source) {  // 0x822B9318
    SetParamValueIfChanged<3>(param, source, false);
}
inline void VertexParamSetVec4(GuestPtr<ShaderConstantParam> param, GuestAddress source) {  // 0x822B93C8
    SetParamValueIfChanged<4>(param, source, false);
}
void VertexParamSetMatrix(GuestPtr<ShaderConstantParam> param, GuestAddress source);                      // 0x822B9478
void VertexParamSetFloatArray(GuestPtr<ShaderConstantParam> param, GuestAddress source, uint32_t count);  // 0x822B9A40
void VertexParamSetVec2Array(GuestPtr<ShaderConstantParam> param, GuestAddress source, uint32_t count);   // 0x822B9AB8
void VertexParamSetVec4Array(GuestPtr<ShaderConstantParam> param, GuestAddress source, uint32_t count);   // 0x822B9B30

// ---- the pixel class ----------------------------------------------------------------------
void NoOpParamOperation(GuestPtr<ShaderConstantParam> param);                              // 0x822B95CC
void PixelParamUpload(GuestPtr<ShaderConstantParam> param);                                // 0x822B9680
void PixelParamSetFloat(GuestPtr<ShaderConstantParam> param, float value);                 // 0x822B9778
inline void PixelParamSetVec2(GuestPtr<ShaderConstantParam> param, GuestAddress source) {  // 0x822B9830
    SetParamValueIfChanged<2>(param, source, true);
}
inline void PixelParamSetVec3(GuestPtr<ShaderConstantParam> param, GuestAddress source) {  // 0x822B98E0
    SetParamValueIfChanged<3>(param, source, true);
}
inline void PixelParamSetVec4(GuestPtr<ShaderConstantParam> param, GuestAddress source) {  // 0x822B9990
    SetParamValueIfChanged<4>(param, source, true);
}
void PixelParamSetVec4Array(GuestPtr<ShaderConstantParam> param, GuestAddress source, uint32_t count);  // 0x822B9BA8
void PixelParamSetMatrix(GuestPtr<ShaderConstantParam> param, GuestAddress source);                     // 0x822B9C20
// Binds a valid texture object to the parameter's sampler and keeps it; an
// invalid one changes nothing (guest 0x822B9CA0).
void PixelParamSetTexture(GuestPtr<ShaderConstantParam> param, GuestAddress texture);
void PixelParamSetDefaultVec4(GuestPtr<ShaderConstantParam> param);  // 0x822B9D20

// ---- calling a parameter's slots ----------------------------------------------------------
// Slot `slot` of a parameter called as CallVirtual calls it, but the vertex or
// the pixel class's own routine called directly when the slot holds its
// address and a call of that address reaches it (the register record is then
// left as it was): the per-draw setters and uploads skip the call's argument
// marshalling and table look-up.
template <auto Vertex, auto Pixel, class... A>
inline void CallParamSlot(GuestAddress param, uint32_t slot, A... args) {
    const GuestAddress target = guest::VirtualSlotTarget(param, slot);
    if (guest::CallReachesDirectly<Vertex>(target)) [[likely]]
        return Vertex(GuestPtr<ShaderConstantParam>(param), args...);
    if (guest::CallReachesDirectly<Pixel>(target)) [[likely]]
        return Pixel(GuestPtr<ShaderConstantParam>(param), args...);
    guest::CallGuest<void>(target, param, args...);
}
inline void CallParamUpload(GuestAddress param) {
    CallParamSlot<&VertexParamUpload, &PixelParamUpload>(param, kParamSlotUpload);
}
inline void CallParamSetFloat(GuestAddress param, float value) {
    CallParamSlot<&VertexParamSetFloat, &PixelParamSetFloat>(param, kParamSlotSetFloat, value);
}
// Slots 6, 7 and 8 (two to four floats at `source`); any other slot is called
// as CallVirtual calls it.
inline void CallParamSetVector(GuestAddress param, uint32_t slot, GuestAddress source) {
    switch (slot) {
        case kParamSlotSetVec2:
            return CallParamSlot<&VertexParamSetVec2, &PixelParamSetVec2>(param, slot, source);
        case kParamSlotSetVec3:
            return CallParamSlot<&VertexParamSetVec3, &PixelParamSetVec3>(param, slot, source);
        case kParamSlotSetVec4:
            return CallParamSlot<&VertexParamSetVec4, &PixelParamSetVec4>(param, slot, source);
        default:
            return CallVirtual<void>(param, slot, source);
    }
}
inline void CallParamSetVec4Array(GuestAddress param, GuestAddress source, uint32_t count) {
    CallParamSlot<&VertexParamSetVec4Array, &PixelParamSetVec4Array>(param, kParamSlotSetVec4Array, source, count);
}
inline void CallParamSetMatrix(GuestAddress param, GuestAddress source) {
    CallParamSlot<&VertexParamSetMatrix, &PixelParamSetMatrix>(param, kParamSlotSetMatrix, source);
}
// Only the pixel class binds textures.
inline void CallParamSetTexture(GuestAddress param, GuestAddress texture) {
    CallParamSlot<&PixelParamSetTexture, &PixelParamSetTexture>(param, kParamSlotSetTexture, texture);
}

}  // namespace game::render
