// Fakes of the shader constant tables behind the shader registry: tables take
// their key and kind as the real ones do, the bound byte follows binds, and
// every call is recorded. The constant writes are the real ones into the
// recording device's shadow: the fixture maps constant id i to register 20 i
// and reads each write back from the device's log (id, count and the floats
// the shadow holds).
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "game/render/device_wrapper.h"
#include "game/render/model/shader_constant_table.h"
#include "standins/graphics/d3d.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {

struct ConstantWrite {
    uint32_t id, count;
    std::vector<float> values;
};

// The constant writes the device logged since the last clear (a vector's
// reading interface, rebuilt when the log has grown).
class ConstantWrites {
public:
    static constexpr uint32_t kRegistersPerId = 20;

    void clear() {
        from_ = d3d::Log().size();
        cache_.clear();
        seen_ = from_;
    }
    size_t size() const { return Get().size(); }
    bool empty() const { return Get().empty(); }
    const ConstantWrite& operator[](size_t i) const { return Get()[i]; }
    auto begin() const { return Get().begin(); }
    auto end() const { return Get().end(); }

private:
    const std::vector<ConstantWrite>& Get() const {
        const auto& log = d3d::Log();
        if (log.size() == seen_) return cache_;
        const GuestAddress device = GraphicsRootRecord()->wrapper->device;
        for (size_t i = seen_; i < log.size(); ++i) {
            const d3d::Call& c = log[i];
            if (std::strcmp(c.name, "D3DStoreVertexConstants") != 0) continue;
            const uint32_t first = static_cast<uint32_t>(c.args[0]);
            const uint32_t count = c.argCount >= 3 ? static_cast<uint32_t>(c.args[2]) : 1u;
            std::vector<float> values;
            for (uint32_t k = 0; k < 4 * count; ++k)
                values.push_back(LoadFloat(device + d3d::kVertexConstantsOffset + 16 * first + 4 * k));
            cache_.push_back({first / kRegistersPerId, count, values});
        }
        seen_ = log.size();
        return cache_;
    }

    size_t from_ = 0;
    mutable size_t seen_ = 0;
    mutable std::vector<ConstantWrite> cache_;
};

class ShaderTableFakes {
public:
    using N = GuestPtr<ShaderConstantTable>;

    ShaderTableFakes() {
        init.Invokes([](N node, GuestAddress entry) {
            std::memset(HostPtr(node.Address()), 0, sizeof(ShaderConstantTable));
            std::memcpy(node->key, HostPtr(entry), 16);
            node->applyPending = 1;
        });
        create.Invokes([](N node, uint32_t kind, GuestAddress, uint32_t) { node->kind = kind; });
        bind.Invokes([](N node) { node->bound = 1; });
        clearBound.Invokes([](N node) { node->bound = 0; });
        apply.Invokes([](N node, GuestAddress, GuestAddress) { node->applyPending = 0; });
        for (uint32_t id = 0; id < 11; ++id)
            Store32(kShaderConstantRegisterTableAddress + 4 * id, ConstantWrites::kRegistersPerId * id);
        writes.clear();
    }

    static std::vector<float> Floats(GuestAddress at, uint32_t n) {
        std::vector<float> out;
        for (uint32_t i = 0; i < n; ++i) out.push_back(LoadFloat(at + 4 * i));
        return out;
    }
    std::vector<uint32_t> WrittenIds() const {
        std::vector<uint32_t> ids;
        for (const auto& w : writes) ids.push_back(w.id);
        return ids;
    }

    guest::testing::FakeRoutine<void(N, GuestAddress)> init{&InitShaderConstantTable};
    guest::testing::FakeRoutine<void(N, uint32_t, GuestAddress, uint32_t)> create{&CreateShaderConstantTable};
    guest::testing::FakeRoutine<void(N)> bind{&BindShaderConstantTable};
    guest::testing::FakeRoutine<void(N)> clearBound{&ClearShaderBoundFlag};
    guest::testing::FakeRoutine<void(N)> markPending{&MarkShaderParamsPending};
    guest::testing::FakeRoutine<void(N, GuestAddress, GuestAddress)> apply{&ApplyShaderParams};
    guest::testing::FakeRoutine<void(N)> release{&ReleaseShaderConstantTable};
    ConstantWrites writes;
};

}  // namespace game::render::device_testing
