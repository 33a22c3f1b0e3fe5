// Builds the recording device's test shader container
// (standins/graphics/shaders.h) and places the parameter classes' tables, so
// that shader constant tables are built, applied and released for real.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "game/records/image_constants.h"
#include "game/render/materials/shader_constant_param.h"
#include "game/render/materials/shader_semantics.h"
#include "guest/kit.h"
#include "standins/graphics/shaders.h"

namespace guest::testing {

struct MicrocodeConstant {
    std::string name;  // as the shader declares it (the table drops the first character)
    uint32_t set;      // 0 vertex, 1 pixel, 2 sampler
    uint32_t registerIndex;
    uint32_t count = 1;
};

// The container's bytes (big-endian words).
inline std::vector<uint8_t> BuildMicrocode(const std::vector<MicrocodeConstant>& constants) {
    std::vector<uint8_t> out;
    auto word = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
    };
    const uint32_t size = d3d::kMicrocodeHeaderSize + d3d::kMicrocodeEntrySize * uint32_t(constants.size());
    word(d3d::kMicrocodeMagic);
    word(size);
    word(static_cast<uint32_t>(constants.size()));
    for (const MicrocodeConstant& c : constants) {
        char name[d3d::kMicrocodeNameSize] = {};
        std::strncpy(name, c.name.c_str(), sizeof(name) - 1);
        out.insert(out.end(), name, name + sizeof(name));
        word(c.set);
        word(c.registerIndex);
        word(c.count);
    }
    return out;
}

// The image's class tables of both parameter classes, with the semantic
// binding in slot 0 and the delegate class's invoke in slot 1.
inline void PlaceShaderParamClassTables() {
    using namespace game::render;
    Store32(::game::image::kSemanticDelegateClass + 4, GUEST_ADDRESS_OF(InvokeSemanticDelegate));
    const GuestAddress v = ::game::image::kVertexConstantParamClass, p = ::game::image::kPixelConstantParamClass;
    Store32(v + 4 * kParamSlotBindSemantic, GUEST_ADDRESS_OF(BindSemanticByName));
    Store32(v + 4 * kParamSlotUpload, GUEST_ADDRESS_OF(VertexParamUpload));
    Store32(v + 4 * kParamSlotNoValue, GUEST_ADDRESS_OF(NoOpParamOperation));
    Store32(v + 4 * kParamSlotDelete, GUEST_ADDRESS_OF(VertexConstantParamDelete));
    Store32(v + 4 * kParamSlotSetFloat, GUEST_ADDRESS_OF(VertexParamSetFloat));
    Store32(v + 4 * kParamSlotSetVec2, GUEST_ADDRESS_OF(VertexParamSetVec2));
    Store32(v + 4 * kParamSlotSetVec3, GUEST_ADDRESS_OF(VertexParamSetVec3));
    Store32(v + 4 * kParamSlotSetVec4, GUEST_ADDRESS_OF(VertexParamSetVec4));
    Store32(v + 4 * kParamSlotSetVec4Array, GUEST_ADDRESS_OF(VertexParamSetVec4Array));
    Store32(v + 4 * kParamSlotSetMatrix, GUEST_ADDRESS_OF(VertexParamSetMatrix));
    Store32(p + 4 * kParamSlotBindSemantic, GUEST_ADDRESS_OF(BindSemanticByName));
    Store32(p + 4 * kParamSlotUpload, GUEST_ADDRESS_OF(PixelParamUpload));
    Store32(p + 4 * kParamSlotNoValue, GUEST_ADDRESS_OF(PixelParamSetDefaultVec4));
    Store32(p + 4 * kParamSlotDelete, GUEST_ADDRESS_OF(PixelConstantParamDelete));
    Store32(p + 4 * kParamSlotSetFloat, GUEST_ADDRESS_OF(PixelParamSetFloat));
    Store32(p + 4 * kParamSlotSetVec2, GUEST_ADDRESS_OF(PixelParamSetVec2));
    Store32(p + 4 * kParamSlotSetVec3, GUEST_ADDRESS_OF(PixelParamSetVec3));
    Store32(p + 4 * kParamSlotSetVec4, GUEST_ADDRESS_OF(PixelParamSetVec4));
    Store32(p + 4 * kParamSlotSetVec4Array, GUEST_ADDRESS_OF(PixelParamSetVec4Array));
    Store32(p + 4 * kParamSlotSetMatrix, GUEST_ADDRESS_OF(PixelParamSetMatrix));
    Store32(p + 4 * kParamSlotSetTexture, GUEST_ADDRESS_OF(PixelParamSetTexture));
}

}  // namespace guest::testing
