// Fakes of the texture-creation, material-pass and shader-table neighbours of
// the device layer's frame routines: creating a texture is recorded and gives
// the object a resource with a small texture header and memory; primitives
// are the real objects, and every material pass of a primitive draw (slot 6
// of the primitive material's class, image data) records the draw with the
// device's binding and the material's texture at the time, then lets it go
// ahead.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "game/records/image_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/primitives.h"
#include "game/render/device/textures.h"
#include "game/render/materials/shader_param_state.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/xgraphics.h"
#include "../materials/material_pass_recorder.h"
#include "../materials/shader_fakes.h"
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
    FrameFakes(Alloc alloc, GuestPtr<RenderDeviceWrapper> wrapper)
        : alloc_(std::move(alloc)), wrapper_(wrapper), replacedCreate_(Load32(kCreateSlot)) {
        Store32(kCreateSlot, createTexture.address());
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
        MaterialPassRecorder::PrepareDrawing(alloc_, wrapper_.Address());
        recorder.onDraw = [this](P p) {
            const d3d::Mirrors& s = d3d::State();
            const auto& vp = wrapper_->viewport;
            draws.push_back({p.Address(),
                             MaterialPassRecorder::TextureOf(p),
                             s.renderTargets[0],
                             s.depthStencil,
                             p->word068,
                             p->byte065,
                             {vp[0], vp[1], vp[2], vp[3]}});
            if (onDraw) onDraw(p.Address());
        };
    }

    // The texture class's create slot gets back what it held (the material
    // slot is the recorder's to restore).
    ~FrameFakes() { Store32(kCreateSlot, replacedCreate_); }
    FrameFakes(const FrameFakes&) = delete;
    FrameFakes& operator=(const FrameFakes&) = delete;

    // A primitive object made as the device layer makes its own: constructed,
    // `count` vertices of the format set up.
    P MakePrimitive(uint32_t count, uint32_t format, uint32_t vertexBufferMode) {
        return MaterialPassRecorder::Make(alloc_(sizeof(PrimitiveObject)), count, format, vertexBufferMode);
    }

    // The positions and texture coordinates of a primitive's vertices, read
    // from its vertex memory (-1 for an element the format does not have).
    struct VertexView {
        std::vector<ScreenVertex> operator[](GuestAddress object) const {
            P p(object);
            std::vector<ScreenVertex> out(p->capacity);
            const uint32_t format = p->formatFlags;
            for (uint32_t i = 0; i < out.size(); ++i) {
                const GuestAddress v = p->vertexData + i * p->stride;
                if ((format & (kVertexHasPosition4 | kVertexHasPosition2 | kVertexHasPosition3)) != 0u) {
                    out[i].x = LoadFloat(v + p->elementOffset[kElementPosition]);
                    out[i].y = LoadFloat(v + p->elementOffset[kElementPosition] + 4);
                }
                if ((format & kVertexHasTexCoord) != 0u) {
                    out[i].u = LoadFloat(v + p->elementOffset[kElementTexCoord]);
                    out[i].v = LoadFloat(v + p->elementOffset[kElementTexCoord] + 4);
                }
            }
            return out;
        }
    };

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
    ShaderTableWatch shaders;
    MaterialPassRecorder recorder;

    std::map<GuestAddress, GuestAddress> headers;
    VertexView vertices;
    std::vector<PrimitiveDraw> draws;
    // Called with the primitive after each recorded draw.
    std::function<void(GuestAddress)> onDraw;
    std::vector<size_t> stateCallsAtCreate;

private:
    static constexpr GuestAddress kCreateSlot = image::kTextureObjectClass + 4 * kTextureSlotCreate;
    Alloc alloc_;
    GuestPtr<RenderDeviceWrapper> wrapper_;
    GuestAddress replacedCreate_;
};

}  // namespace game::render::device_testing
