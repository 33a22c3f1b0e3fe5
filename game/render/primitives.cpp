// Primitive objects.
#include "game/render/primitives.h"

namespace game::render {

GUEST_PENDING(PrimitiveObjectConstruct, (GuestPtr<PrimitiveObject> object), object);
GUEST_PENDING(SetupPrimitiveVertices,
              (GuestPtr<PrimitiveObject> object, uint32_t vertexCount, uint32_t formatFlags, uint32_t vertexBufferMode),
              object, vertexCount, formatFlags, vertexBufferMode);
GUEST_PENDING(SetPrimitiveVertexPosition,
              (GuestPtr<PrimitiveObject> object, uint32_t index, float x, float y, float z, float w), object, index, x,
              y, z, w);
GUEST_PENDING(SetPrimitiveVertexTexCoord, (GuestPtr<PrimitiveObject> object, uint32_t index, float u, float v), object,
              index, u, v);
GUEST_PENDING(SetPrimitiveTexture, (GuestPtr<PrimitiveObject> object, GuestAddress texture), object, texture);
GUEST_PENDING(DrawPrimitiveObject, (GuestPtr<PrimitiveObject> object, GuestAddress worldMatrix, uint8_t materialPass),
              object, worldMatrix, materialPass);

}  // namespace game::render
