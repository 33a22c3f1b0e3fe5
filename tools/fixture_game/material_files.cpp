// The materials' side of the fixture game: the shader sets the boot load
// registers, so that every material pass (the frame's screen quad, the
// debug text's and the panels' batches, the primitive objects) finds its
// two shaders and draws, and applying a shader runs the semantic handler
// of each of its constants; the semantic and fixed parameter names those
// constants are bound by; the class tables of the two shader parameter
// classes, of the semantic delegate and of the primitive material.
#include "tools/fixture_game/material_files.h"

#include <algorithm>
#include <cstdio>

#include "game/records/image_constants.h"
#include "game/render/materials/shader_semantics.h"
#include "standins/graphics/shaders.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

namespace {

using namespace ::game::image;

// The semantic names' addresses, in the order the binding compares them.
constexpr uint32_t kSemanticNames[] = {
    kSemanticName00, kSemanticName01, kSemanticName02, kSemanticName03, kSemanticName04, kSemanticName05,
    kSemanticName06, kSemanticName07, kSemanticName08, kSemanticName09, kSemanticName10, kSemanticName11,
    kSemanticName12, kSemanticName13, kSemanticName14, kSemanticName15, kSemanticName16, kSemanticName17,
    kSemanticName18, kSemanticName19, kSemanticName20, kSemanticName21, kSemanticName22, kSemanticName23,
    kSemanticName24, kSemanticName25, kSemanticName26, kSemanticName27, kSemanticName28, kSemanticName29,
    kSemanticName30, kSemanticName31, kSemanticName32, kSemanticName33, kSemanticName34, kSemanticName35,
    kSemanticName36, kSemanticName37, kSemanticName38, kSemanticName39, kSemanticName40, kSemanticName41,
    kSemanticName42, kSemanticName43, kSemanticName44, kSemanticName45, kSemanticName46, kSemanticName47,
    kSemanticName48, kSemanticName49, kSemanticName50, kSemanticName51, kSemanticName52, kSemanticName53,
    kSemanticName54, kSemanticName55, kSemanticName56, kSemanticName57, kSemanticName58, kSemanticName59,
    kSemanticName60, kSemanticName61, kSemanticName62, kSemanticName63, kSemanticName64, kSemanticName65,
    kSemanticName66, kSemanticName67, kSemanticName68, kSemanticName69, kSemanticName70, kSemanticName71,
    kSemanticName72, kSemanticName73, kSemanticName74, kSemanticName75, kSemanticName76,
};
static_assert(std::size(kSemanticNames) == kSemanticCount && kSemanticCount == ::game::render::kSemanticCount);
static_assert(kFixedParamCount == 6);
constexpr uint32_t kFixedParamNames[] = {kFixedParamName0, kFixedParamName1, kFixedParamName2,
                                         kFixedParamName3, kFixedParamName4, kFixedParamName5};

struct ClassSlot {
    uint32_t slot;
    uint32_t routine;
};

void PutClass(FixtureGame& game, uint32_t table, std::initializer_list<ClassSlot> slots) {
    for (const ClassSlot& s : slots) game.Put32(table + 4 * s.slot, s.routine);
}

}  // namespace

void AddMaterialFiles(FixtureGame& game) {
    for (uint32_t s = 0; s < std::size(kSemanticNames); ++s) game.PutText(kSemanticNames[s], FixtureSemanticName(s));
    for (uint32_t f = 0; f < std::size(kFixedParamNames); ++f)
        game.PutText(kFixedParamNames[f], FixtureFixedParamName(f));
    game.Note(
        "image: the 77 shader semantic names (sem00 .. sem76, in the order the binding compares them) and "
        "the six fixed parameter names (fix0 .. fix5)");

    // The shader parameters' classes: slot 0 binds the semantic by name, 1
    // uploads, 2 sends no value, 3 deletes, 4, 6, 7 and 8 set one to four
    // floats, 11 an array of registers, 12 a matrix, 13 (pixel) a texture.
    PutClass(game, kVertexConstantParamClass,
             {{0, 0x822C74E0},
              {1, 0x822B9148},
              {2, 0x822B95CC},
              {3, 0x822B89A0},
              {4, 0x822B91B0},
              {6, 0x822B9268},
              {7, 0x822B9318},
              {8, 0x822B93C8},
              {11, 0x822B9B30},
              {12, 0x822B9478}});
    PutClass(game, kPixelConstantParamClass,
             {{0, 0x822C74E0},
              {1, 0x822B9680},
              {2, 0x822B9D20},
              {3, 0x822B8A28},
              {4, 0x822B9778},
              {6, 0x822B9830},
              {7, 0x822B98E0},
              {8, 0x822B9990},
              {11, 0x822B9BA8},
              {12, 0x822B9C20},
              {13, 0x822B9CA0}});
    PutClass(game, kSemanticDelegateClass, {{1, 0x822C72C0}});
    game.Note(
        "image: the class tables of the vertex and pixel shader parameters (slot 0 the semantic binding, 1 the "
        "upload, 2 no value, 3 delete, 4/6/7/8 one to four floats, 11 a register array, 12 a matrix, 13 a "
        "texture) and of the semantic delegate (slot 1 its call)");
    // The primitive material: slot 0 deletes, slot 6 binds its shaders.
    PutClass(game, kPrimitiveMaterialClass, {{0, 0x822A4010}, {6, 0x822A3EF8}});
    game.Note("image: the primitive material's class table (slot 0 delete, slot 6 the shader binding)");

    std::string vertex, pixel;
    for (const FixtureShader& s : FixtureVertexShaders())
        vertex += (vertex.empty() ? "" : "; ") + std::string(s.name) + " id " + std::to_string(s.id) + " " + s.role;
    for (const FixtureShader& s : FixturePixelShaders())
        pixel += (pixel.empty() ? "" : "; ") + std::string(s.name) + " id " + std::to_string(s.id) + " " + s.role;
    game.Note("the start-up resource file's shader sets (entries 2 and 3): vertex shaders " + vertex +
              "; pixel shaders " + pixel +
              "; the quad's vertex shader declares each semantic but the samplers' and the fixed parameters, its "
              "pixel shader each semantic (the texture ones as samplers) and the fixed parameters, both without the "
              "textures' byte (16) and the shadow set-up's scaled vector (24); the batches' shaders a transform, a "
              "colour and the texture");
}

}  // namespace fixture
