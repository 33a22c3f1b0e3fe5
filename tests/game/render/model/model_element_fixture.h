// Fixture of the material and texture-entry tests: the texture fixture plus a
// constructed model resource whose element lists a test sets word by word,
// and section headers of a given version.
#pragma once

#include <cstring>
#include <vector>

#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/model/model_resource.h"
#include "game/render/model/scene_node.h"
#include "../device/texture_fixture.h"

namespace game::render::testing {

class ModelElementTest : public device_testing::TextureTest {
protected:
    ModelElementTest() {
        Store32(image::kSceneNodeClass, GUEST_ADDRESS_OF(DeleteSceneNode));
        resource_ = GuestPtr<ModelResource>(platform::OperatorNew(sizeof(ModelResource)));
        ModelResourceConstruct(resource_);
    }
    ~ModelElementTest() override {
        // The lists name elements the tests release themselves.
        for (ElementList& list : resource_->elementLists) list.items.end = list.items.begin;
        ModelResourceDestruct(resource_);
        platform::OperatorDelete(resource_.Address());
    }

    // Sets one of the resource's lists to `words` (the resource frees the array).
    void Fill(ModelElementList list, const std::vector<GuestAddress>& words) {
        const GuestAddress array = platform::OperatorNew(4 * static_cast<uint32_t>(words.size() + 1));
        for (size_t i = 0; i < words.size(); ++i) Store32(array + 4 * static_cast<uint32_t>(i), words[i]);
        platform::WordVector& v = resource_->elementLists[list].items;
        v.begin = array;
        v.end = array + 4 * static_cast<uint32_t>(words.size());
        v.capacity = v.end;
    }
    // A section header whose version triple is (major, minor, patch).
    GuestAddress Header(int8_t major, int8_t minor, int8_t patch) {
        const GuestAddress h = Alloc(16);
        Store8(h + 4, static_cast<uint8_t>(major));
        Store8(h + 5, static_cast<uint8_t>(minor));
        Store8(h + 6, static_cast<uint8_t>(patch));
        return h;
    }

    GuestPtr<ModelResource> resource_;
};

}  // namespace game::render::testing
