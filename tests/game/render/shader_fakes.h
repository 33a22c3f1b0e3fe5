// Fakes of the shader constant tables and the constant shadow behind the
// shader registry: tables take their key and kind as the real ones do, the
// bound byte follows binds, and every call is recorded (with the floats a
// constant write sent).
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "game/render/model/shader_constant_table.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {

struct ConstantWrite {
    uint32_t id, count;
    std::vector<float> values;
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
        vec4.Invokes([this](uint32_t id, GuestAddress source) { writes.push_back({id, 1, Floats(source, 4)}); });
        range.Invokes([this](uint32_t id, uint32_t count, GuestAddress source) {
            writes.push_back({id, count, Floats(source, 4 * count)});
        });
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
    guest::testing::FakeRoutine<void(uint32_t, GuestAddress)> vec4{&SetShaderConstantVec4};
    guest::testing::FakeRoutine<void(uint32_t, uint32_t, GuestAddress)> range{&SetShaderConstantRange};
    std::vector<ConstantWrite> writes;
};

}  // namespace game::render::device_testing
