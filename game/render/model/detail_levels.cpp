// Detail level groups.
#include "game/records/image_constants.h"
#include "game/render/model/detail_levels.h"

#include <cmath>
#include <cstring>

#include "game/platform/memory.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/model/model_elements.h"
#include "game/render/model/model_resource.h"
#include "game/render/model/scene_node.h"
#include "game/render/render_math.h"

namespace game::render {

namespace {

GuestPtr<platform::WordVector> LevelsOf(GuestPtr<PloElement> element) {
    return GuestPtr<platform::WordVector>(element.Address() + offsetof(PloElement, levels));
}

// A node of the destination model with the index `node` has in its own; 0
// when it has none there.
GuestPtr<SceneNode> Counterpart(GuestPtr<ModelResource> owner, GuestPtr<SceneNode> node) {
    const int32_t index = node ? GetNodeIndex(node) : -1;
    if (index < 0) return GuestPtr<SceneNode>(nullptr);
    return ResolveNodeIndex(owner, static_cast<uint32_t>(index));
}

}  // namespace

GuestPtr<PloElement> PloElementConstruct(GuestPtr<PloElement> element, GuestPtr<ModelResource> owner,
                                         GuestPtr<SceneNode> pivot) {
    PloElement& e = *element;
    e.owner = owner;
    e.pivot = pivot;
    e.levels.begin = 0;
    e.levels.end = 0;
    e.levels.capacity = 0;
    e.name[0] = 0;
    // Departure: a group without a pivot (a copy whose pivot has no counterpart) sets no
    // mode; the console wrote through the null node.
    if (pivot) SetNodeTransformMode(pivot, 7);
    platform::VectorReserveWords(LevelsOf(element), 32);
    return element;
}
GUEST_ROUTINE_AT(0x822BA708, PloElementConstruct);

GuestPtr<PloLevel> AddPloLevel(GuestPtr<PloElement> element, GuestPtr<SceneNode> node, float limit) {
    GuestPtr<PloLevel> level(platform::OperatorNew(sizeof(PloLevel)));
    level->limit = limit;
    level->node = node;
    platform::VectorAppendWord(LevelsOf(element), level.Address());
    if (node) node->nodeListObject = element.Address();
    return level;
}
GUEST_ROUTINE_AT(0x822BA778, AddPloLevel);

GuestPtr<PloLevel> GetPloLevel(GuestPtr<PloElement> element, uint32_t index) {
    return GuestPtr<PloLevel>(Load32(element->levels.begin + 4 * index));
}
GUEST_ROUTINE_AT(0x822BA5B8, GetPloLevel);

void ClearPloLevels(GuestPtr<PloElement> element) {
    const platform::WordVector& v = element->levels;
    for (GuestAddress at = v.begin; at < v.end; at += 4) {
        GuestPtr<PloLevel> level(Load32(at));
        if (!level) continue;
        if (level->node) level->node->nodeListObject = 0;
        platform::OperatorDelete(level.Address());
    }
    platform::VectorEraseAll(LevelsOf(element));
}
GUEST_ROUTINE_AT(0x822BA7E8, ClearPloLevels);

void BuildPloElement(GuestPtr<PloElement> element, GuestAddress record) {
    GuestStrNCopy(element->name, reinterpret_cast<const char*>(HostPtr(record + 12)), 31);
    GuestPtr<ModelResource> owner = element->owner;
    element->pivot = ResolveNodeIndex(owner, Load32(record + 44));
    const int32_t count = static_cast<int32_t>(Load32(record + 48));
    if (count <= 0) return;
    const int32_t stride = static_cast<int32_t>(Load32(record + 56)) / count;
    GuestAddress entry = record + Load32(record + 4) + Load32(record + 52);
    for (int32_t i = 0; i < count; ++i, entry += static_cast<uint32_t>(stride))
        AddPloLevel(element, ResolveNodeIndex(owner, Load32(entry)), LoadFloat(entry + 4));
}
GUEST_ROUTINE_AT(0x822BA848, BuildPloElement);

void CopyPloElement(GuestPtr<PloElement> destination, GuestPtr<PloElement> source) {
    GuestStrNCopy(destination->name, source->name, 31);
    GuestPtr<ModelResource> owner = destination->owner;
    destination->pivot = Counterpart(owner, source->pivot);
    const platform::WordVector& v = source->levels;
    for (uint32_t i = 0; i < platform::VectorWordCount(v); ++i) {
        GuestPtr<PloLevel> level(Load32(v.begin + 4 * i));
        AddPloLevel(destination, Counterpart(owner, level->node), level->limit);
    }
}
GUEST_ROUTINE_AT(0x822BA928, CopyPloElement);

void PloElementDestruct(GuestAddress address) {
    GuestPtr<PloElement> element(address);
    ClearPloLevels(element);
    if (element->levels.begin != 0) platform::OperatorDelete(element->levels.begin);
    element->levels.begin = 0;
    element->levels.end = 0;
    element->levels.capacity = 0;
}
GUEST_ROUTINE_AT(0x822BAA00, PloElementDestruct);

void RefreshPloElement(GuestPtr<PloElement> element) {
    GuestPtr<GraphicsRoot> root = GraphicsRootRecord();
    if (!root || !root->wrapper) return;
    GuestPtr<RenderDeviceWrapper> wrapper = root->wrapper;
    // Departure: a group whose pivot is missing has no distance; the console read
    // through the null node.
    if (!element->pivot) return;
    GuestStackFrame frame(16);
    GuestPtr<framework::Float4> p = frame.Alloc<framework::Float4>();
    GetNodePivotWorldPosition(p, element->pivot);
    const TransformState& t = wrapper->transform;
    const float dx = p->x - t.eye[0], dy = p->y - t.eye[1], dz = p->z - t.eye[2];
    const float inner = std::fmaf(dy, dy, dz * dz);
    const float s = std::fmaf(dx, dx, inner);
    const float d = std::sqrt(s);
    const float angle = AngleFromRatio(LoadFloat(image::kDetailViewAngleA), LoadFloat(kDetailViewAngleBAddress));
    const float r = static_cast<float>(t.fov / angle);
    const float y = r * (d - LoadFloat(image::kDetailDistanceOffset));
    bool taken = false;
    const platform::WordVector& v = element->levels;
    for (GuestAddress at = v.begin; at < v.end; at += 4) {
        GuestPtr<PloLevel> level(Load32(at));
        bool show = false;
        if (!taken) {
            const float limit = level->limit;
            show = limit == 0.0f || y < limit;
            taken = show;
        }
        if (level->node) SetNodeShown(level->node, show ? 1 : 0);
    }
}
GUEST_ROUTINE_AT(0x822BA5C8, RefreshPloElement);

}  // namespace game::render
