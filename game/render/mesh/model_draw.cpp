// A model resource in the frame: refresh, visible meshes, depth order, lights
// and draws.
#include "game/render/mesh/model_draw.h"

#include <cmath>
#include <utility>

#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/transform_state.h"
#include "game/render/materials/texture_entry.h"
#include "game/render/mesh/bone_palette.h"
#include "game/render/mesh/mesh_bounds.h"
#include "game/render/mesh/mesh_draw.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/detail_levels.h"
#include "game/render/model/model_elements.h"
#include "game/render/model/model_loader.h"
#include "game/render/model/morph_targets.h"

namespace game::render {

namespace {

GuestPtr<RenderDeviceWrapper> ModelDrawWrapper() { return GraphicsRootRecord()->wrapper; }

template <class Visit>
void ForEach(GuestPtr<ModelResource> resource, ModelElementList list, Visit visit) {
    // The length is read again at every step.
    for (uint32_t i = 0; i < platform::VectorWordCount(resource->elementLists[list].items); ++i)
        if (const GuestAddress e = Load32(resource->elementLists[list].items.begin + 4 * i)) visit(e);
}

GuestPtr<platform::WordVector> IndexList(GuestPtr<ModelResource> resource, bool listB, uint32_t k) {
    return GuestPtr<platform::WordVector>(
        resource.Address() + (listB ? offsetof(ModelResource, indexListsB) : offsetof(ModelResource, indexListsA)) +
        sizeof(ElementList) * k);
}

// Departure: the depth key of mesh index `i` of the mesh list whose begin and end words
// are at `record` (the sort table word names it); an index past the mesh
// list sorts as the lowest key (the console read past the list).
float DepthKey(GuestAddress record, uint32_t i) {
    const GuestAddress begin = Load32(record), end = Load32(record + 4);
    if (i >= (end - begin) / 4) return -INFINITY;
    const GuestAddress mesh = Load32(begin + 4 * i);
    return mesh ? LoadFloat(mesh + offsetof(ModelMesh, viewDepth)) : -INFINITY;
}

// An index with its key.
// Departure: the keys cannot change while a list is sorted, so each is read
// once (the console read both keys at every comparison); the comparisons and so
// the order are the same.
struct Keyed {
    uint32_t index;
    float key;
};

// The introspective sort of the console's library: quicksort around a median
// of three (of nine above 40 elements) down to runs of 32, heap sort once the
// budget runs out, insertion sort for the rest. Runs on a host copy of the
// indices (their order is all that is written back).
template <class T, class Before>
class IndexSort {
public:
    explicit IndexSort(Before before) : before_(before) {}

    void Sort(T* first, T* last, int64_t budget) {
        while (last - first > 32 && budget > 0) {
            T* mid = Partition(first, last);
            budget = budget / 2 + budget / 4;
            if (mid - first < last - mid) {
                Sort(first, mid, budget);
                first = mid;
            } else {
                Sort(mid, last, budget);
                last = mid;
            }
        }
        if (last - first > 32) HeapSort(first, last);
        else if (last - first >= 2) InsertionSort(first, last);
    }

private:
    bool Less(const T& a, const T& b) const { return before_(a, b); }
    void Median3(T* a, T* b, T* c) {
        if (Less(*b, *a)) std::swap(*a, *b);
        if (Less(*c, *b)) std::swap(*b, *c);
        if (Less(*b, *a)) std::swap(*a, *b);
    }
    T* Partition(T* first, T* last) {
        T* mid = first + (last - first) / 2;
        const ptrdiff_t n = last - first;
        if (n > 40) {
            const ptrdiff_t step = (n + 1) / 8;
            Median3(first, first + step, first + 2 * step);
            Median3(mid - step, mid, mid + step);
            Median3(last - 1 - 2 * step, last - 1 - step, last - 1);
            Median3(first + step, mid, last - 1 - step);
        } else {
            Median3(first, mid, last - 1);
        }
        const T pivot = *mid;
        T* lo = first;
        T* hi = last;
        for (;;) {
            while (Less(*lo, pivot)) ++lo;
            --hi;
            while (Less(pivot, *hi)) --hi;
            if (lo >= hi) return lo;
            std::swap(*lo, *hi);
            ++lo;
        }
    }
    void SiftDown(T* base, ptrdiff_t hole, ptrdiff_t n, T value) {
        const ptrdiff_t top = hole;
        ptrdiff_t child = 2 * hole + 2;
        for (; child < n; child = 2 * child + 2) {
            if (Less(base[child], base[child - 1])) --child;
            base[hole] = base[child];
            hole = child;
        }
        if (child == n) {
            base[hole] = base[n - 1];
            hole = n - 1;
        }
        for (ptrdiff_t parent = (hole - 1) / 2; hole > top && Less(base[parent], value); parent = (hole - 1) / 2) {
            base[hole] = base[parent];
            hole = parent;
        }
        base[hole] = value;
    }
    void HeapSort(T* first, T* last) {
        const ptrdiff_t n = last - first;
        for (ptrdiff_t parent = n / 2; parent-- > 0;) SiftDown(first, parent, n, first[parent]);
        for (ptrdiff_t end = n; end > 1; --end) {
            const T value = first[end - 1];
            first[end - 1] = first[0];
            SiftDown(first, 0, end - 1, value);
        }
    }
    void InsertionSort(T* first, T* last) {
        for (T* i = first + 1; i < last; ++i) {
            const T value = *i;
            T* j = i;
            if (Less(value, *first)) {
                for (; j > first; --j) *j = *(j - 1);
            } else {
                for (; Less(value, *(j - 1)); --j) *j = *(j - 1);
            }
            *j = value;
        }
    }

    Before before_;
};

template <class Before>
void SortIndices(GuestAddress first, GuestAddress end, int32_t budget, Before before) {
    if (end <= first) return;
    const uint32_t n = (end - first) / 4;
    // The indices are sorted in a host array of their own: at most as many
    // as it holds; a longer range is left as it is.
    constexpr uint32_t kMaxIndices = 4096;
    if (n < 2 || n > kMaxIndices) return;
    const GuestAddress record = Load32(kSortTableWordAddress);
    Keyed items[kMaxIndices];
    for (uint32_t i = 0; i < n; ++i) {
        items[i].index = Load32(first + 4 * i);
        items[i].key = DepthKey(record, items[i].index);
    }
    IndexSort<Keyed, Before>(before).Sort(items, items + n, budget);
    for (uint32_t i = 0; i < n; ++i) Store32(first + 4 * i, items[i].index);
}

}  // namespace

void RefreshPloElements(GuestPtr<ModelResource> resource) {
    ForEach(resource, kPloList, [](GuestAddress e) { RefreshPloElement(GuestPtr<PloElement>(e)); });
}
GUEST_ROUTINE_AT(0x822ACBF0, RefreshPloElements);

void RefreshElementLists(GuestPtr<ModelResource> resource) {
    ForEach(resource, kPblList, [](GuestAddress e) { RefreshPblElement(GuestPtr<PblElement>(e)); });
    ForEach(resource, kPbtList, [](GuestAddress e) { ApplyPoseBlend(GuestPtr<PbtElement>(e)); });
    ForEach(resource, kTextureList, [](GuestAddress e) { SelectTextureEntryFrame(GuestPtr<TextureEntry>(e)); });
}
GUEST_ROUTINE_AT(0x822ACB78, RefreshElementLists);

uint32_t ComputeModelBounds(GuestPtr<ModelResource> resource) {
    ModelResource& r = *resource;
    r.viewTestEnabled = 0;
    const float k0 = LoadFloat(kBoundsInitialMinimumAddress), k1 = LoadFloat(kBoundsInitialMaximumAddress);
    float minimum[3] = {k0, k0, k0}, maximum[3] = {k1, k1, k1};
    if (platform::VectorWordCount(r.elementLists[kMeshList].items) == 0) return 0;
    ForEach(resource, kMeshList, [&](GuestAddress e) {
        GuestPtr<ModelMesh> mesh(e);
        if (!UpdateMeshBounds(mesh, 0)) return;
        const float centre[3] = {mesh->sphereCentre.x, mesh->sphereCentre.y, mesh->sphereCentre.z};
        const float radius = mesh->sphereRadius;
        for (int j = 0; j < 3; ++j) {
            if (centre[j] - radius < minimum[j]) minimum[j] = centre[j] - radius;
            if (centre[j] + radius > maximum[j]) maximum[j] = centre[j] + radius;
        }
        r.viewTestEnabled = 1;
    });
    ForEach(resource, kMeshList, [](GuestAddress e) {
        if (GuestPtr<SceneNode> bone = GetMeshRootBone(GuestPtr<ModelMesh>(e), -1)) SetNodeWorldChanged(bone, 0);
    });
    if (r.viewTestEnabled == 0) return 0;
    const float half = LoadFloat(kHalfAddress);
    float h[3];
    for (int j = 0; j < 3; ++j) {
        h[j] = (maximum[j] - minimum[j]) * half;
        r.sphereCentre[j] = minimum[j] + h[j];
    }
    r.sphereCentre[3] = LoadFloat(kOneAddress);
    r.sphereRadius = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    return 1;
}
GUEST_ROUTINE_AT(0x822ACC40, ComputeModelBounds);

uint32_t RefreshModelResource(GuestPtr<ModelResource> resource) {
    RefreshPloElements(resource);
    UpdateNodeTree(resource);
    RefreshElementLists(resource);
    return ComputeModelBounds(resource) & 0xFF;
}
GUEST_ROUTINE_AT(0x822AD960, RefreshModelResource);

void PrepareModelLights(GuestPtr<ModelResource> resource) {
    GuestPtr<RenderDeviceWrapper> wrapper = ModelDrawWrapper();
    const uint32_t k = GetRenderModeClass(wrapper);
    if (resource->passClassEnabled[k] == 0) return;
    bool any = false;
    for (uint32_t s = 0; s < 16; ++s)
        if (GetLocalLightEnabled(wrapper, s) & 0xFF) any = true;
    ForEach(resource, kMeshList, [&](GuestAddress e) {
        if (any) SelectBindingLights(GuestPtr<ModelMesh>(e));
        else ClearMeshBindingBlocks(GuestPtr<ModelMesh>(e));
    });
}
GUEST_ROUTINE_AT(0x822ACE00, PrepareModelLights);

uint32_t DrawModelIndexList(GuestPtr<ModelResource> resource, GuestAddress list) {
    GuestPtr<RenderDeviceWrapper> wrapper = ModelDrawWrapper();
    const uint32_t k = GetRenderModeClass(wrapper);
    if (resource->passClassEnabled[k] == 0) return 0;
    const bool mode1 = wrapper->renderMode == 1;
    if (mode1 && Load8(wrapper.Address() + 255) == 0) return 0;
    uint32_t sum = 0;
    const GuestAddress begin = Load32(list), end = Load32(list + 4);
    for (GuestAddress at = begin; at < end; at += 4) {
        // Departure: an index past the mesh list draws nothing (the console read past it).
        GuestPtr<ModelMesh> mesh(ElementListEntry(resource, kMeshList, static_cast<int32_t>(Load32(at))));
        if (!mesh) continue;
        if (BeginChildDraw(mesh) == 0) continue;
        sum += DrawChildObject(mesh);
    }
    return sum;
}
GUEST_ROUTINE_AT(0x822ACEB0, DrawModelIndexList);

uint32_t DrawModelListB(GuestPtr<ModelResource> resource) {
    const uint32_t k = GetRenderModeClass(ModelDrawWrapper());
    return DrawModelIndexList(resource, IndexList(resource, true, k).Address());
}
GUEST_ROUTINE_AT(0x822AD018, DrawModelListB);

uint8_t CollectVisibleMeshes(GuestPtr<ModelResource> resource, uint8_t useMeshTest) {
    GuestPtr<RenderDeviceWrapper> wrapper = ModelDrawWrapper();
    const uint32_t k = GetRenderModeClass(wrapper);
    const uint32_t mode = wrapper->renderMode;
    ModelResource& r = *resource;
    r.passClassEnabled[k] = 0;
    if (r.viewTestEnabled == 0) return 0;
    r.passClassEnabled[k] =
        static_cast<uint8_t>(TestSphereVisible(wrapper, resource.Address() + offsetof(ModelResource, sphereCentre),
                                               resource.Address() + offsetof(ModelResource, viewDepth), 0));
    if (r.passClassEnabled[k] == 0) return 0;
    GuestPtr<platform::WordVector> a = IndexList(resource, false, k), b = IndexList(resource, true, k);
    platform::VectorResizeWords(a, 0);
    platform::VectorResizeWords(b, 0);
    const bool strict = mode == 1 || mode == 2;
    const uint8_t level = strict ? 0 : 1;
    uint32_t n = 0;
    ForEach(resource, kMeshList, [&](GuestAddress e) {
        GuestPtr<ModelMesh> m(e);
        bool takesPart = true;
        if (strict && platform::VectorWordCount(m->bindings.items) != 0) {
            GuestPtr<MeshNodeBinding> first(Load32(m->bindings.items.begin));
            GuestPtr<SceneNode> node = first ? first->node : GuestPtr<SceneNode>(nullptr);
            GuestPtr<PloElement> group(node ? uint32_t(node->nodeListObject) : 0u);
            if (group && platform::VectorWordCount(group->levels) != 0)
                takesPart = GetPloLevel(group, platform::VectorWordCount(group->levels) - 1)->node == node;
        }
        if (takesPart) {
            const uint32_t flag = useMeshTest ? CollectMeshForPass(m, level) : m->queuedThisFrame[k];
            if (flag & 0xFF) {
                platform::VectorAppendWord(m->blendKind != 0 ? b : a, n);
                r.passClassEnabled[k] = 1;
            }
        }
        ++n;
    });
    return r.passClassEnabled[k];
}
GUEST_ROUTINE_AT(0x822AE9E8, CollectVisibleMeshes);

void SortIndexListAscending(GuestAddress first, GuestAddress end, int32_t budget, GuestAddress) {
    SortIndices(first, end, budget, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
}
GUEST_ROUTINE_AT(0x822B07C8, SortIndexListAscending);

void SortIndexListDescending(GuestAddress first, GuestAddress end, int32_t budget, GuestAddress) {
    SortIndices(first, end, budget, [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
}
GUEST_ROUTINE_AT(0x822B08E0, SortIndexListDescending);

void SortModelDrawLists(GuestPtr<ModelResource> resource) {
    const uint32_t k = GetRenderModeClass(ModelDrawWrapper());
    if (resource->passClassEnabled[k] == 0) return;
    ForEach(resource, kMeshList, [](GuestAddress e) { SortMeshPassList(e); });
    Store32(kSortTableWordAddress, resource.Address() + offsetof(ModelResource, elementLists));
    for (bool listB : {false, true}) {
        GuestPtr<platform::WordVector> list = IndexList(resource, listB, k);
        const uint32_t n = platform::VectorWordCount(*list);
        if (n < 2) continue;
        if (listB) SortIndexListDescending(list->begin, list->end, static_cast<int32_t>(n), 0);
        else SortIndexListAscending(list->begin, list->end, static_cast<int32_t>(n), 0);
    }
}
GUEST_ROUTINE_AT(0x822B09F8, SortModelDrawLists);

uint32_t DrawModelListA(GuestPtr<ModelResource> resource) {
    const uint32_t k = GetRenderModeClass(ModelDrawWrapper());
    if (!CollectVisibleMeshes(resource, 1)) return 0;
    SortModelDrawLists(resource);
    PrepareModelLights(resource);
    return DrawModelIndexList(resource, IndexList(resource, false, k).Address());
}
GUEST_ROUTINE_AT(0x822B0AD8, DrawModelListA);

GuestPtr<ModelResource> CloneModelResource(GuestPtr<ModelResource> resource, uint8_t useLiveCounts) {
    GuestPtr<ModelResource> copy(platform::OperatorNew(sizeof(ModelResource)));
    if (!copy) return copy;
    ModelResourceConstruct(copy);
    CopyModelResource(resource, copy, useLiveCounts);
    return copy;
}
GUEST_ROUTINE_AT(0x822B0778, CloneModelResource);

GuestAddress DeleteMeshSkeleton(GuestAddress skeleton, uint32_t flags) {
    GuestPtr<MeshSkeleton> s(skeleton);
    if (s->bones.begin != 0) platform::OperatorDelete(s->bones.begin);
    s->bones.begin = 0;
    s->bones.end = 0;
    s->bones.capacity = 0;
    if (flags & 1) platform::OperatorDelete(skeleton);
    return skeleton;
}
GUEST_ROUTINE_AT(0x822B0710, DeleteMeshSkeleton);

}  // namespace game::render
