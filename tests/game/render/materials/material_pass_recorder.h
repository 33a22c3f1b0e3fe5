// Draws of real primitive objects, seen at their material pass: slot 6 of the
// primitive material's class table (image data) holds a fake that hands the
// primitive to `onDraw` and lets the draw go ahead. A draw needs a device
// wrapper under the graphics root and, for a material pass, shader sets
// counted as loaded; `PrepareDrawing` gives a fixture without them both.
#pragma once

#include <cstdint>
#include <functional>

#include "game/records/image_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/primitives.h"
#include "game/render/materials/param_block.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/materials/texture_entry.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {

class MaterialPassRecorder {
public:
    using P = GuestPtr<PrimitiveObject>;
    static constexpr GuestAddress kPassAddress = 0x82FF0340;
    static constexpr GuestAddress kSlot = image::kPrimitiveMaterialClass + 4 * kParamBlockSlotBindShaders;

    MaterialPassRecorder() : replaced_(Load32(kSlot)) {
        Store32(kSlot, kPassAddress);
        pass.Invokes([this](GuestAddress material, uint32_t, uint32_t, uint32_t) {
            if (onDraw) onDraw(P(material - kPrimitiveMaterialOffset));
            return 1u;
        });
    }
    // The slot gets back what it held: the fake's address is registered for
    // the recorder's life only.
    ~MaterialPassRecorder() { Store32(kSlot, replaced_); }
    MaterialPassRecorder(const MaterialPassRecorder&) = delete;
    MaterialPassRecorder& operator=(const MaterialPassRecorder&) = delete;

    // The texture bound to the primitive's material, 0 when none.
    static GuestAddress TextureOf(P p) {
        GuestPtr<TextureEntry> link = p->material.base.linkEntry;
        return link ? link->texture.Address() : 0u;
    }

    // A primitive object made in place as the game makes its own.
    static P Make(GuestAddress at, uint32_t count, uint32_t format, uint32_t vertexBufferMode) {
        P p(at);
        PrimitiveObjectConstruct(p);
        SetupPrimitiveVertices(p, count, format, vertexBufferMode);
        return p;
    }

    // Puts `wrapper` under a graphics root when there is none, and makes a
    // material pass possible: an id count without a table finds nothing and
    // answers the state's missing entry.
    static void PrepareDrawing(const std::function<GuestAddress(uint32_t)>& alloc, GuestAddress wrapper) {
        if (!GraphicsRootRecord()) {
            GuestPtr<GraphicsRoot> root(alloc(sizeof(GraphicsRoot)));
            root->wrapper = GuestPtr<RenderDeviceWrapper>(wrapper);
            Store32(kGraphicsRootWordAddress, root.Address());
        }
        if (!ShaderParams()) Store32(kShaderParamStateWordAddress, alloc(sizeof(ShaderParamState)));
        if (ShaderParams()->vertexIdCount == 0u) ShaderParams()->vertexIdCount = 1;
    }

    std::function<void(P)> onDraw;
    // (material, mesh, flags, extra) -> 1.
    guest::testing::FakeRoutine<uint32_t(GuestAddress, uint32_t, uint32_t, uint32_t)> pass{kPassAddress};

private:
    GuestAddress replaced_;
};

}  // namespace game::render::device_testing
