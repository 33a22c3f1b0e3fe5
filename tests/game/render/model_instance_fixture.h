// Fixture of the model-instance tests and fuzz harness: a model file of the
// loader's plan in a data file (letters PAR) with its texture package and an
// instance description (letters VMP) built section by section.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/records/image_constants.h"
#include "game/render/model_instance.h"
#include "model/model_loader_fixture.h"

namespace game::render::instance_testing {

// A big-endian byte block written by offset.
struct BeBlock {
    std::vector<uint8_t> b;
    void Fit(uint32_t end) {
        if (b.size() < end) b.resize(end, 0);
    }
    BeBlock& U8(uint32_t at, uint8_t v) { return Fit(at + 1), b[at] = v, *this; }
    BeBlock& U16(uint32_t at, uint16_t v) {
        return Fit(at + 2), b[at] = uint8_t(v >> 8), b[at + 1] = uint8_t(v), *this;
    }
    BeBlock& U32(uint32_t at, uint32_t v) {
        Fit(at + 4);
        for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (24 - 8 * k));
        return *this;
    }
    BeBlock& F32(uint32_t at, float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(at, v);
    }
    BeBlock& Text(uint32_t at, const std::string& s) {
        Fit(at + static_cast<uint32_t>(s.size()) + 1);
        std::memcpy(&b[at], s.data(), s.size());
        return *this;
    }
    uint32_t End() const { return static_cast<uint32_t>(b.size()); }
};

struct VmpMesh {
    std::string name = "base";
    uint16_t flags = 0;
    std::vector<uint32_t> indices = {0, 1, 2};
    uint32_t vertexCount = 3;
    std::vector<float> vertices = std::vector<float>(12, 0.0f);  // 4 floats per plain vertex, 12 per skinned vertex
};
struct VmpBinding {
    uint8_t kind = 0;
    std::vector<std::string> materials, nodes;
};
struct VmpLink {
    std::vector<std::string> names;
    uint32_t item = 0;
};

// An instance description; every section is placed whatever the version.
struct VmpPlan {
    uint32_t version = 6;
    char tag[3] = {'V', 'M', 'P'};
    std::vector<std::string> nodes = {"body", "arm"};
    std::vector<std::pair<uint32_t, uint32_t>> materials = {{0, 1}, {0x100, 0}};  // flags, blend type
    std::vector<VmpMesh> meshes = {VmpMesh{}};
    std::vector<VmpBinding> bindings = {VmpBinding{}};
    std::vector<VmpLink> links = {VmpLink{{"arm"}, 1}};
    std::vector<uint8_t> items = std::vector<uint8_t>(32, 0);  // two 16-byte end items by default
    uint32_t itemCount = 2;
    uint16_t wordCount = 3;
    bool pointerBlock = true;

    std::vector<uint8_t> Build() const {
        BeBlock v;
        v.Fit(80);
        v.b[0] = uint8_t(tag[0]), v.b[1] = uint8_t(tag[1]), v.b[2] = uint8_t(tag[2]);
        v.U32(4, version);
        auto align = [&]() { v.Fit((v.End() + 15) & ~15u); };
        // Nodes: the name area, then the records.
        align();
        const uint32_t names = v.End();
        std::vector<uint32_t> nameAt;
        for (const auto& n : nodes) nameAt.push_back(v.End() - names), v.Text(v.End(), n);
        align();
        const uint32_t nodeRecords = v.End();
        for (size_t i = 0; i < nodes.size(); ++i) v.U32(nodeRecords + 64 * uint32_t(i) + 44, nameAt[i]);
        v.Fit(nodeRecords + 64 * uint32_t(nodes.size()));
        v.U32(8, uint32_t(nodes.size())).U32(12, names).U32(16, nodeRecords);
        align();
        const uint32_t mats = v.End();
        for (size_t i = 0; i < materials.size(); ++i)
            v.U32(mats + 8 * uint32_t(i), materials[i].first).U32(mats + 8 * uint32_t(i) + 4, materials[i].second);
        v.U32(20, uint32_t(materials.size())).U32(24, mats);
        align();
        const uint32_t meshRecords = v.End();
        v.Fit(meshRecords + 52 * uint32_t(meshes.size()));
        for (size_t i = 0; i < meshes.size(); ++i) {
            const uint32_t r = meshRecords + 52 * uint32_t(i);
            const VmpMesh& m = meshes[i];
            v.U16(r + 2, m.flags).Text(r + 4, m.name);
            align();
            const uint32_t list = v.End();
            for (size_t k = 0; k < m.indices.size(); ++k) v.U32(list + 4 * uint32_t(k), m.indices[k]);
            align();
            const uint32_t source = v.End();
            for (size_t k = 0; k < m.vertices.size(); ++k) {
                const bool id = (m.flags & kMeshSkinned) && k % 12 >= 8;
                if (id) v.U32(source + 4 * uint32_t(k), uint32_t(m.vertices[k]));
                else v.F32(source + 4 * uint32_t(k), m.vertices[k]);
            }
            v.U32(r + 36, uint32_t(m.indices.size())).U32(r + 40, list).U32(r + 44, m.vertexCount).U32(r + 48, source);
        }
        v.U32(28, uint32_t(meshes.size())).U32(32, meshRecords);
        align();
        const uint32_t bind = v.End();
        v.Fit(bind + 96 * uint32_t(bindings.size()));
        for (size_t i = 0; i < bindings.size(); ++i) {
            const uint32_t r = bind + 96 * uint32_t(i);
            const VmpBinding& b = bindings[i];
            v.U8(r + 1, uint8_t(b.materials.size())).U8(r + 2, uint8_t(b.nodes.size())).U8(r + 3, b.kind);
            align();
            const uint32_t m = v.End();
            for (size_t k = 0; k < b.materials.size(); ++k) v.Text(m + 32 * uint32_t(k), b.materials[k]);
            v.Fit(m + 32 * uint32_t(b.materials.size()));
            const uint32_t n = v.End();
            for (size_t k = 0; k < b.nodes.size(); ++k) v.Text(n + 32 * uint32_t(k), b.nodes[k]);
            v.Fit(n + 32 * uint32_t(b.nodes.size()));
            v.U32(r + 80, m).U32(r + 84, n);
        }
        v.U32(36, uint32_t(bindings.size())).U32(40, bind);
        align();
        const uint32_t links_ = v.End();
        v.Fit(links_ + 260 * uint32_t(links.size()));
        for (size_t i = 0; i < links.size(); ++i) {
            const uint32_t r = links_ + 260 * uint32_t(i);
            for (size_t k = 0; k < links[i].names.size(); ++k) v.Text(r + 32 * uint32_t(k), links[i].names[k]);
            v.U32(r + 256, links[i].item);
        }
        v.U32(44, uint32_t(links.size())).U32(48, links_);
        align();
        const uint32_t stream = v.End();
        v.Fit(stream + uint32_t(items.size()));
        std::memcpy(&v.b[stream], items.data(), items.size());
        v.U32(52, itemCount).U32(56, stream).U16(62, wordCount);
        align();
        const uint32_t block = v.End();
        v.Fit(block + kVmpTextureAnimRecordSize);
        v.U32(72, pointerBlock ? 1 : 0).U32(76, block);
        return v.b;
    }
};

class InstanceTest : public loader_testing::LoaderTest {
protected:
    InstanceTest() {
        Store32(image::kInstanceMaterialClass + 0, GUEST_ADDRESS_OF(DeleteInstanceMaterial));
        Store32(image::kInstanceMaterialClass + 4 * kParamBlockSlotCopy, GUEST_ADDRESS_OF(CopyParamBlock));
        Store32(image::kInstanceMaterialClass + 4 * kParamBlockSlotBindShaders,
                GUEST_ADDRESS_OF(InstanceMaterialCopySurfaces));
        instance_ = GuestPtr<ModelInstance>(Alloc(sizeof(ModelInstance), 16));
        ClearModelInstance(instance_);
    }
    ~InstanceTest() override {
        DestroyModelInstance(instance_);
        g_modelInstanceImageData = ModelInstanceImageData{};
    }

    // Places a data file of the plan's model, its package and (unless
    // `entries` is 2) the description.
    GuestAddress PlaceData(const loader_testing::ModelFilePlan& model, const VmpPlan& vmp, uint32_t entries = 3) {
        const std::vector<uint8_t> pmd = model.Build().Build(false);
        std::vector<device_testing::ParEntry> pack;
        for (const auto& name : model.textures) pack.push_back({name + ".tex", 0, Image(4, 4)});
        std::vector<device_testing::ParEntry> files = {{"model", 0, pmd},
                                                       {"package", 0, device_testing::BuildParFile(pack)}};
        if (entries >= 3) files.push_back({"vmp", 0, vmp.Build()});
        data_ = device_testing::BuildParFile(files);
        return PlaceBytes(data_.data(), DataSize());
    }
    uint32_t DataSize() const { return static_cast<uint32_t>(data_.size()); }
    uint8_t Create(GuestAddress at, uint32_t options = 1) {
        return CreateModelInstance(instance_, at, options, DataSize());
    }

    GuestPtr<ModelInstance> instance_;
    std::vector<uint8_t> data_;
};

}  // namespace game::render::instance_testing
