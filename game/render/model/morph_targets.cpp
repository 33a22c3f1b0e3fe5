// Morph target sets.
#include "game/records/image_constants.h"
#include "game/render/model/morph_targets.h"

#include <cmath>
#include <cstring>

#include "game/platform/memory.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/model_resource.h"

namespace game::render {

namespace {

GuestPtr<platform::WordVector> TargetsOf(GuestPtr<PblElement> element) {
    return GuestPtr<platform::WordVector>(element.Address() + offsetof(PblElement, targets));
}

// strncpy of 31 characters into a 32-byte field: the byte +31 is left as it
// was, as the console leaves it.
void CopyMorphName31(char* destination, const char* source) { guest::GuestStrNCopy(destination, source, 31); }

GuestPtr<RenderDeviceWrapper> Wrapper() {
    GuestPtr<GraphicsRoot> root = GraphicsRootRecord();
    return root ? GuestPtr<RenderDeviceWrapper>(root->wrapper) : GuestPtr<RenderDeviceWrapper>(nullptr);
}

uint32_t StageState(uint32_t stage, uint32_t which) { return Load32(image::kMorphStageStates + 8 * stage + 4 * which); }

}  // namespace

GuestPtr<PblElement> PblElementConstruct(GuestPtr<PblElement> element, GuestPtr<ModelResource> owner,
                                         GuestPtr<ModelMesh> mesh) {
    PblElement& e = *element;
    e.owner = owner;
    e.baseMesh = mesh.Address();
    e.targets.begin = 0;
    e.targets.end = 0;
    e.targets.capacity = 0;
    e.weightSource = 0;
    e.name[0] = 0;
    e.byte24 = 0;
    if (mesh) SetMeshPblElement(mesh, element.Address());
    for (int i = 0; i < 3; ++i) e.activeWeights[i] = 0.0f;
    e.activeWeights[3] = 0.0f;
    for (auto& storage : e.activeStorages) storage = 0;
    platform::VectorReserveWords(TargetsOf(element), 32);
    return element;
}
GUEST_ROUTINE_AT(0x822BA258, PblElementConstruct);

GuestPtr<PblTarget> AddPblTarget(GuestPtr<PblElement> element, GuestPtr<ModelMesh> target, float weight) {
    GuestPtr<PblTarget> entry(platform::OperatorNew(sizeof(PblTarget)));
    entry->weight = weight;
    entry->mesh = target.Address();
    platform::VectorAppendWord(TargetsOf(element), entry.Address());
    if (target) SetMeshKind(target, 2);
    return entry;
}
GUEST_ROUTINE_AT(0x822BA2D8, AddPblTarget);

void ClearPblTargets(GuestPtr<PblElement> element) {
    const platform::WordVector& v = element->targets;
    for (GuestAddress at = v.begin; at < v.end; at += 4)
        if (const GuestAddress target = Load32(at)) platform::OperatorDelete(target);
    platform::VectorEraseAll(TargetsOf(element));
}
GUEST_ROUTINE_AT(0x822BA358, ClearPblTargets);

void BuildPblElement(GuestPtr<PblElement> element, GuestAddress record) {
    CopyMorphName31(element->name, reinterpret_cast<const char*>(HostPtr(record + 12)));
    GuestPtr<ModelResource> owner = element->owner;
    // Departure: the mesh indexes were checked against the mesh list by the validator;
    // a set built outside a validated block still gets no mesh for an index
    // past the list rather than a word past it.
    GuestPtr<ModelMesh> base(ElementListEntry(owner, kMeshList, static_cast<int32_t>(Load32(record + 44))));
    element->baseMesh = base.Address();
    if (base) SetMeshPblElement(base, element.Address());
    const int32_t count = static_cast<int32_t>(Load32(record + 48));
    if (count > 0) {
        const int32_t stride = static_cast<int32_t>(Load32(record + 56)) / count;
        GuestAddress entry = record + Load32(record + 4) + Load32(record + 52);
        for (int32_t i = 0; i < count; ++i, entry += static_cast<uint32_t>(stride)) {
            const int32_t index = static_cast<int32_t>(Load32(entry + 32));
            GuestPtr<ModelMesh> target(index < 0 ? 0 : ElementListEntry(owner, kMeshList, index));
            GuestPtr<PblTarget> t = AddPblTarget(element, target, LoadFloat(entry + 36));
            CopyMorphName31(t->name, reinterpret_cast<const char*>(HostPtr(entry)));
        }
    }
    if (base && base->storage) CreateMultiStreamVertexDeclaration(base->storage);
}
GUEST_ROUTINE_AT(0x822BA3B0, BuildPblElement);

void CopyPblElement(GuestPtr<PblElement> destination, GuestPtr<PblElement> source) {
    CopyMorphName31(destination->name, source->name);
    GuestPtr<ModelResource> owner = destination->owner;
    auto counterpart = [&](GuestAddress mesh) -> GuestAddress {
        if (mesh == 0) return 0;
        return ElementListEntry(owner, kMeshList, GetMeshIndexInModel(GuestPtr<ModelMesh>(mesh)));
    };
    GuestPtr<ModelMesh> base(counterpart(source->baseMesh));
    destination->baseMesh = base.Address();
    if (base) SetMeshPblElement(base, destination.Address());
    const platform::WordVector& v = source->targets;
    for (uint32_t i = 0; i < platform::VectorWordCount(v); ++i) {
        GuestPtr<PblTarget> s(Load32(v.begin + 4 * i));
        GuestPtr<PblTarget> t = AddPblTarget(destination, GuestPtr<ModelMesh>(counterpart(s->mesh)), s->weight);
        CopyMorphName31(t->name, s->name);
    }
}
GUEST_ROUTINE_AT(0x822BA498, CopyPblElement);

void PblElementDestruct(GuestAddress address) {
    GuestPtr<PblElement> element(address);
    ClearPblTargets(element);
    if (element->targets.begin != 0) platform::OperatorDelete(element->targets.begin);
    element->targets.begin = 0;
    element->targets.end = 0;
    element->targets.capacity = 0;
}
GUEST_ROUTINE_AT(0x822BA568, PblElementDestruct);

void RefreshPblElement(GuestPtr<PblElement> element) {
    PblElement& e = *element;
    const uint32_t n = platform::VectorWordCount(e.targets);
    if (e.weightSource != 0 && n > 0) {
        // Departure: the console trusted the source to have as many targets; a shorter
        // one lends only the weights it has.
        const platform::WordVector& from = GuestPtr<PblElement>(e.weightSource)->targets;
        const uint32_t m = platform::VectorWordCount(from) < n ? platform::VectorWordCount(from) : n;
        for (uint32_t i = 0; i < m; ++i)
            GuestPtr<PblTarget>(Load32(e.targets.begin + 4 * i))->weight =
                float(GuestPtr<PblTarget>(Load32(from.begin + 4 * i))->weight);
    }
    for (int i = 0; i < 4; ++i) {
        e.activeWeights[i] = 0.0f;
        e.activeStorages[i] = 0;
    }
    const float threshold = LoadFloat(image::kMorphWeightThreshold);
    uint32_t chosen = 0;
    for (uint32_t i = 0; i < n && chosen < 4; ++i) {
        GuestPtr<PblTarget> t(Load32(e.targets.begin + 4 * i));
        const float weight = t->weight;
        if (std::fabs(weight) < threshold || t->mesh == 0) continue;
        e.activeStorages[chosen] = GuestPtr<ModelMesh>(t->mesh)->storage.Address();
        e.activeWeights[chosen] = weight;
        ++chosen;
    }
}
GUEST_ROUTINE_AT(0x822BA118, RefreshPblElement);

void BindMorphStreams(GuestPtr<PblElement> element) {
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper();
    if (!wrapper) return;
    uint32_t stage = 0;
    for (; stage < 4; ++stage) {
        GuestPtr<GeometryStorage> storage(element->activeStorages[stage]);
        if (!storage) break;
        if (storage->kind == 2) continue;
        SetCachedStateByteB(wrapper, StageState(stage, 0), 1);
        SetCachedStateByteB(wrapper, StageState(stage, 1), 1);
        BindGeometryStream(storage, stage);
    }
    for (uint32_t j = stage; j < 4; ++j) {
        SetCachedStateByteB(wrapper, StageState(j, 0), 0);
        SetCachedStateByteB(wrapper, StageState(j, 1), 0);
    }
}
GUEST_ROUTINE_AT(0x822B9F38, BindMorphStreams);

void UnbindMorphStreams(GuestPtr<PblElement> element) {
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper();
    if (!wrapper) return;
    for (uint32_t stage = 0; stage < 4 && element->activeStorages[stage] != 0; ++stage) {
        SetCachedStateByteB(wrapper, StageState(stage, 0), 0);
        SetCachedStateByteB(wrapper, StageState(stage, 1), 0);
    }
}
GUEST_ROUTINE_AT(0x822BA018, UnbindMorphStreams);

void ClearMorphStates() {
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper();
    if (!wrapper) return;
    for (uint32_t state : {13u, 14u, 15u, 12u, 11u}) SetCachedStateByteB(wrapper, state, 0);
}
GUEST_ROUTINE_AT(0x822BA098, ClearMorphStates);

}  // namespace game::render
