// The materials' side of the fixture game: the vertex
// and pixel shader sets of the start-up resource file, the semantic and
// fixed parameter names the shader constants are bound by, and the class
// tables of the shader parameters and of the primitive material (this
// header builds the sets, which the start-up resource file holds;
// material_files.cpp places the names and the class tables).
//
// A shader set is a PAR file (version 2): each entry's element holds the
// shader's 16-byte key (its name), its attribute the catalogue id a
// material's variant key looks up, its extra word the size of its
// microcode, and its data the recording device's shader container (the
// constants by name, set, register and count). A material finds its shaders
// by the two variant keys its flag words, the mesh and the device's pass
// make; an id the sets lack binds nothing and the draw is refused, so a
// material added later (a mesh's) either asks for an id listed here or
// brings its own entry.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "standins/graphics/shaders.h"
#include "tools/fixture_game/bytes.h"

namespace fixture {

class FixtureGame;

// One shader of a set: its key and catalogue id, and what draws with it.
struct FixtureShader {
    const char* name;  // the key, at most 15 characters
    uint32_t id;       // the variant key that finds it
    const char* role;
};

// The semantics' and the fixed parameters' counts.
inline constexpr uint32_t kSemanticCount = 77;
inline constexpr uint32_t kFixedParamCount = 6;

// The made-up name of semantic `index` (0..76) and of fixed parameter
// `index` (0..5) as the image holds them.
inline std::string FixtureSemanticName(uint32_t index) {
    char name[8];
    std::snprintf(name, sizeof(name), "sem%02u", index);
    return name;
}

inline std::string FixtureFixedParamName(uint32_t index) { return "fix" + std::to_string(index); }

namespace material_detail {

// Semantics whose handlers bind a texture (a sampler's): 59..72 and 74..76.
inline bool BindsTexture(uint32_t semantic) { return semantic >= 59 && semantic != 73; }

// Semantics the shaders leave out: the textures' byte (16) and the shadow
// set-up's scaled vector (24) read fields nothing in the headless frame
// writes (a texture object's +89, the set-up's +416), so their values would
// follow the heap's earlier contents.
inline bool LeftOut(uint32_t semantic) { return semantic == 16 || semantic == 24; }

// The device layer's fixed vertex registers, which no parameter takes.
inline constexpr uint32_t kFixedRegistersFirst = 220;

struct Constant {
    std::string name;  // as the shader declares it: the parameter drops the first character
    uint32_t set;      // 0 vertex constant, 1 pixel constant, 2 sampler
    uint32_t reg;
    uint32_t count;
};

inline Bytes Microcode(const std::vector<Constant>& constants) {
    Writer w;
    w.U32(d3d::kMicrocodeMagic)
        .U32(d3d::kMicrocodeHeaderSize + d3d::kMicrocodeEntrySize * static_cast<uint32_t>(constants.size()))
        .U32(static_cast<uint32_t>(constants.size()));
    for (const Constant& c : constants) w.Text(c.name, d3d::kMicrocodeNameSize).U32(c.set).U32(c.reg).U32(c.count);
    return w.Take();
}

// A vertex shader's constants: every semantic but the samplers' (and those
// left out), three
// registers apart below the fixed ones, and the fixed parameters' names.
inline std::vector<Constant> VertexConstants() {
    std::vector<Constant> out;
    uint32_t reg = 0;
    for (uint32_t s = 0; s < kSemanticCount; ++s) {
        if (BindsTexture(s) || LeftOut(s)) continue;
        out.push_back({"$" + FixtureSemanticName(s), 0, reg, 3});
        reg += 3;
    }
    for (uint32_t f = 0; f < kFixedParamCount; ++f) {
        out.push_back({"$" + FixtureFixedParamName(f), 0, reg, 1});
        reg += 1;
    }
    if (reg > kFixedRegistersFirst) std::fprintf(stderr, "fixture_game: the vertex constants reach %u\n", reg);
    return out;
}

// A pixel shader's: every semantic but those left out, the samplers' in sampler slots 0..15 by
// turn, the others as pixel constants, then the fixed parameters' names as
// pixel constants too (a name no semantic matches keeps its default handler,
// which uploads the parameter's own values).
inline std::vector<Constant> PixelConstants() {
    std::vector<Constant> out;
    uint32_t reg = 0, sampler = 0;
    for (uint32_t s = 0; s < kSemanticCount; ++s) {
        if (LeftOut(s)) continue;
        if (BindsTexture(s)) {
            out.push_back({"$" + FixtureSemanticName(s), 2, sampler, 1});
            sampler = (sampler + 1) % 16;
        } else {
            out.push_back({"$" + FixtureSemanticName(s), 1, reg, 3});
            reg += 3;
        }
    }
    for (uint32_t f = 0; f < kFixedParamCount; ++f) {
        out.push_back({"$" + FixtureFixedParamName(f), 1, reg, 1});
        reg += 1;
    }
    return out;
}

// The batches' shaders: a transform (the product of the view and the
// projection) and a colour; the pixel side a colour and the bound texture.
inline std::vector<Constant> BatchVertexConstants() {
    return {{"$" + FixtureSemanticName(40), 0, 0, 4}, {"$" + FixtureSemanticName(3), 0, 4, 1}};
}
inline std::vector<Constant> BatchPixelConstants() {
    return {{"$" + FixtureSemanticName(3), 1, 0, 1}, {"$" + FixtureSemanticName(62), 2, 0, 1}};
}

// A PAR file (version 2, big-endian) of shaders: element = key, attribute =
// id, extra word = microcode size, data (shader i's microcode) 16-byte
// aligned in entry order.
inline Bytes ShaderSet(const std::vector<FixtureShader>& shaders, const std::vector<Bytes>& microcodes) {
    const auto round16 = [](uint32_t v) { return (v + 15) & ~15u; };
    const uint32_t n = static_cast<uint32_t>(shaders.size());
    const uint32_t offsets = 16, elements = offsets + round16(4 * n), attributes = elements + 32 * n;
    const uint32_t extra = attributes + round16(4 * n);
    uint32_t at = round16(extra + 4 * n);
    Bytes f(at, 0);
    f[0] = 'P', f[1] = 'A', f[2] = 'R', f[3] = 1;
    SetBe32(f, 4, 2);
    SetBe32(f, 8, n);
    f[12] = 1;
    for (uint32_t i = 0; i < n; ++i) {
        const Bytes& microcode = microcodes[i];
        SetBe32(f, offsets + 4 * i, at);
        const std::string name(shaders[i].name);
        std::copy_n(name.begin(), std::min<size_t>(15, name.size()), f.begin() + elements + 32 * i);
        SetBe32(f, attributes + 4 * i, shaders[i].id);
        SetBe32(f, extra + 4 * i, static_cast<uint32_t>(microcode.size()));
        f.resize(round16(at + static_cast<uint32_t>(microcode.size())), 0);
        std::copy(microcode.begin(), microcode.end(), f.begin() + at);
        at = static_cast<uint32_t>(f.size());
    }
    return f;
}

}  // namespace material_detail

inline const std::vector<FixtureShader>& FixtureVertexShaders() {
    static const std::vector<FixtureShader> shaders = {
        {"batch_vs", 0x0000A000,
         "the batches drawn in screen space with vertex colours (the text, panels and sprites)"},
        {"quad_vs", 0x00002200, "a flat primitive drawn in screen space without vertex colours (the frame's quad)"},
        {"mesh_vs", 0x00000000, "the models' meshes, each on its node (the bodies', props' and stage's boxes)"},
        {"skinned_vs", 0x00000002, "the models' meshes skinned by their bones (the bone palette)"},
        {"blended_vs", 0x00000004, "the models' meshes blended by a morph set"},
        {"shadow_vs", 0x00000020, "the models' meshes drawn into the shadow map"},
        {"shadow_skin_vs", 0x00000022, "the skinned meshes drawn into the shadow map"},
        {"shadow_blend_vs", 0x00000024, "the blended meshes drawn into the shadow map"},
    };
    return shaders;
}

inline const std::vector<FixtureShader>& FixturePixelShaders() {
    static const std::vector<FixtureShader> shaders = {
        {"batch_ps", 0x00000000, "the batches' pixels"},
        {"quad_ps", 0x00000001, "the frame's quad's pixels"},
        {"mesh_ps", 0x00000040, "the models' meshes' pixels"},
        {"shadow_ps", 0x00000020, "the shadow map's depths"},
    };
    return shaders;
}

// Shader set kind 0 (vertex) or 1 (pixel), as the start-up resource file
// holds it in its entries 2 and 3.
inline Bytes FixtureShaderSetFile(uint32_t kind) {
    // The batches are drawn many times a frame: their shaders declare only
    // what such a shader needs (its transform and colour, its texture); the
    // quad's, drawn about once a frame, declare every semantic.
    // The meshes' shaders declare every semantic too, so that a mesh's draw
    // applies each of them with the mesh, its node and its material at hand.
    const bool vertex = kind == 0;
    const std::vector<FixtureShader>& shaders = vertex ? FixtureVertexShaders() : FixturePixelShaders();
    std::vector<Bytes> microcodes = {material_detail::Microcode(vertex ? material_detail::BatchVertexConstants()
                                                                       : material_detail::BatchPixelConstants())};
    const Bytes every =
        material_detail::Microcode(vertex ? material_detail::VertexConstants() : material_detail::PixelConstants());
    while (microcodes.size() < shaders.size()) microcodes.push_back(every);
    return material_detail::ShaderSet(shaders, microcodes);
}

void AddMaterialFiles(FixtureGame& game);

}  // namespace fixture
