// Fakes of the texture-creation, primitive and shader-table neighbours of the
// device layer's frame routines: creating a texture is recorded and gives
// the object a resource with a small texture header and memory, primitives keep their vertices here, and every draw
// of a primitive records the device's binding at the time.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "game/render/device_wrapper.h"
#include "game/render/primitives.h"
#include "game/render/shader_param_state.h"
#include "game/render/textures.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/xgraphics.h"
#include "shader_fakes.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {

struct ScreenVertex {
    float x = -1, y = -1, u = -1, v = -1;
};

// One draw of a screen primitive with the device's binding at the time.
struct PrimitiveDraw {
    GuestAddress primitive, texture, renderTarget, depthStencil;
    uint32_t word068;
    uint8_t byte065;
    uint32_t viewport[4];
    bool operator==(const PrimitiveDraw&) const = default;
};

class FrameFakes {
public:
    using P = GuestPtr<PrimitiveObject>;
    using Alloc = std::function<GuestAddress(uint32_t)>;

    // Texture objects are the real ones; slot 2 (create) of their class
    // table is recorded and gives the object a resource with a 16 x 16
    // header, valid, level field 1.
    FrameFakes(Alloc alloc, GuestPtr<RenderDeviceWrapper> wrapper) : alloc_(std::move(alloc)), wrapper_(wrapper) {
        Store32(kTextureObjectClassAddress + 4 * kTextureSlotCreate, createTexture.address());
        createTexture.Invokes(
            [this](GuestAddress object, uint32_t kind, uint32_t width, uint32_t height, uint32_t code, uint32_t) {
                stateCallsAtCreate.push_back(StateCalls());
                GuestPtr<TextureResource> r(alloc_(sizeof(TextureResource)));
                r->header = HeaderOf(object);
                r->width = static_cast<uint16_t>(width);
                r->height = static_cast<uint16_t>(height);
                r->kind = kind;
                r->formatCode = code;
                r->levelField = 1;
                r->refCount = 1;
                GuestPtr<TextureObject> o(object);
                o->resource = r.Address();
                o->valid = 1;
            });
        primitiveConstruct.Invokes([](P p) {
            std::memset(HostPtr(p.Address()), 0xAA, sizeof(PrimitiveObject));
            return p;
        });
        setupVertices.Invokes([this](P p, uint32_t count, uint32_t, uint32_t) {
            vertices[p.Address()].assign(count, ScreenVertex{});
            return 1u;
        });
        position.Invokes([this](P p, uint32_t i, float x, float y, float, float) {
            auto& v = vertices[p.Address()];
            ASSERT_LT(i, v.size());
            v[i].x = x;
            v[i].y = y;
        });
        texCoord.Invokes([this](P p, uint32_t i, float u, float v) {
            auto& vs = vertices[p.Address()];
            ASSERT_LT(i, vs.size());
            vs[i].u = u;
            vs[i].v = v;
        });
        setTexture.Invokes([this](P, GuestAddress texture) { texture_ = texture; });
        draw.Invokes([this](P p, GuestAddress, uint8_t) {
            const d3d::Mirrors& s = d3d::State();
            const auto& vp = wrapper_->viewport;
            draws.push_back({p.Address(),
                             texture_,
                             s.renderTargets[0],
                             s.depthStencil,
                             p->word068,
                             p->byte065,
                             {vp[0], vp[1], vp[2], vp[3]}});
            return 1u;
        });
    }

    // A 16 x 16 texture header with memory per object.
    GuestAddress HeaderOf(GuestAddress object) {
        auto it = headers.find(object);
        if (it != headers.end()) return it->second;
        GuestAddress header = alloc_(d3d::kTextureHeaderSize);
        xg::XGInitTextureHeader2D(16, 16, 1, 0, 0x06, header);
        xg::XGOffsetResourceAddress(header, alloc_(16 * 16 * 4));
        headers[object] = header;
        return header;
    }

    // Render-state calls logged so far (resource calls do not count).
    static size_t StateCalls() {
        size_t n = 0;
        for (const d3d::Call& c : d3d::Log()) {
            std::string_view name = c.name;
            if (name.starts_with("D3DSet") && name != "D3DSetDepthStencilSurface" && name != "D3DSetRenderTarget") ++n;
        }
        return n;
    }

    // The level field of the object's resource.
    static uint32_t LevelField(GuestAddress object) {
        return GuestPtr<TextureResource>(GuestPtr<TextureObject>(object)->resource)->levelField;
    }

    std::vector<uint32_t> CreatedCodes() const {
        std::vector<uint32_t> codes;
        for (auto& c : createTexture.calls()) codes.push_back(std::get<4>(c));
        return codes;
    }

    guest::testing::FakeRoutine<void(GuestAddress, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)> createTexture{
        0x82FF0300};
    guest::testing::FakeRoutine<P(P)> primitiveConstruct{&PrimitiveObjectConstruct};
    guest::testing::FakeRoutine<uint32_t(P, uint32_t, uint32_t, uint32_t)> setupVertices{&SetupPrimitiveVertices};
    guest::testing::FakeRoutine<void(P, uint32_t, float, float, float, float)> position{&SetPrimitiveVertexPosition};
    guest::testing::FakeRoutine<void(P, uint32_t, float, float)> texCoord{&SetPrimitiveVertexTexCoord};
    guest::testing::FakeRoutine<void(P, GuestAddress)> setTexture{&SetPrimitiveTexture};
    guest::testing::FakeRoutine<uint32_t(P, GuestAddress, uint8_t)> draw{&DrawPrimitiveObject};
    ShaderTableFakes shaders;

    std::map<GuestAddress, GuestAddress> headers;
    std::map<GuestAddress, std::vector<ScreenVertex>> vertices;
    std::vector<PrimitiveDraw> draws;
    std::vector<size_t> stateCallsAtCreate;

private:
    Alloc alloc_;
    GuestPtr<RenderDeviceWrapper> wrapper_;
    GuestAddress texture_ = 0;
};

}  // namespace game::render::device_testing
