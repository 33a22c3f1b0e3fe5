// The materials' side of the fixture game (material_files.cpp): the vertex
// and pixel shader sets of the start-up resource file, the semantic and
// fixed parameter names the shader constants are bound by, and the class
// tables of the shader parameters and of the primitive material.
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

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fixture_game/bytes.h"

namespace fixture {

class FixtureGame;

// One shader of a set: its key and catalogue id, and what draws with it.
struct FixtureShader {
    const char* name;  // the key, at most 15 characters
    uint32_t id;       // the variant key that finds it
    const char* role;
};
const std::vector<FixtureShader>& FixtureVertexShaders();
const std::vector<FixtureShader>& FixturePixelShaders();

// Shader set kind 0 (vertex) or 1 (pixel), as the start-up resource file
// holds it in its entries 2 and 3.
Bytes FixtureShaderSetFile(uint32_t kind);

// The made-up name of semantic `index` (0..76) and of fixed parameter
// `index` (0..5) as the image holds them.
std::string FixtureSemanticName(uint32_t index);
std::string FixtureFixedParamName(uint32_t index);

void AddMaterialFiles(FixtureGame& game);

}  // namespace fixture
