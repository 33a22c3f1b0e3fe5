// The class tables a model load calls through, as the game image holds them,
// placed for tests and fuzz harnesses: the model resource's (slot 0 deletes,
// slot 1 clears), the materials' (slot 0 deletes, slot 1 copies) and the
// collision shapes' (slot 0 destroys, slot 7 reads the record; the other
// slots as PlaceCollisionClassTables places them).
#pragma once

#include "game/records/image_constants.h"
#include "game/render/collision/collision_shape.h"
#include "game/render/model/model_element_lists.h"
#include "game/render/model/model_loader.h"
#include "game/render/materials/param_block.h"
#include "guest/kit.h"
#include "tests/support/collision_tables.h"

namespace guest::testing {

inline void PlaceModelClassTables() {
    using namespace game::render;
    Store32(::game::image::kModelResourceClass, GUEST_ADDRESS_OF(DeleteModelResource));
    Store32(::game::image::kModelResourceClass + 4, GUEST_ADDRESS_OF(ClearModelResource));
    Store32(::game::image::kMaterialBaseClass + 4 * kParamBlockSlotDelete, GUEST_ADDRESS_OF(DeleteParamBlock));
    Store32(::game::image::kMaterialBaseClass + 4 * kParamBlockSlotCopy, GUEST_ADDRESS_OF(CopyParamBlock));
    PlaceCollisionClassTables();
    for (GuestAddress table : {kSphereShapeClass, ::game::image::kCapsuleShapeClass, ::game::image::kBoxShapeClass,
                               ::game::image::kPlainShapeClass}) {
        Store32(table + 4 * kShapeSlotDestroy, GUEST_ADDRESS_OF(DestroyBaseShape));
        Store32(table + 4 * kShapeSlotSetUp, GUEST_ADDRESS_OF(LoadShapeFromRecord));
    }
    Store32(::game::image::kMeshShapeClass + 4 * kShapeSlotDestroy, GUEST_ADDRESS_OF(DestroyMeshShape));
    Store32(::game::image::kMeshShapeClass + 4 * kShapeSlotSetUp, GUEST_ADDRESS_OF(LoadShapeFromRecord));
}

}  // namespace guest::testing
