// The shader constant tables behind the shader registry, watched through the
// recording device. The constant writes are the real ones into the device's
// shadow: the helper maps constant id i to register 20 i and reads each
// write back from the device's log (id, count and the floats the shadow
// holds).
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "game/records/image_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/materials/shader_constant_table.h"
#include "standins/graphics/d3d.h"
#include "support/shader_microcode.h"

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

// The shader constant tables behind the registry are the real ones over the
// recording device's shader stand-in: this helper places the parameter
// classes and the fixed ids' registers, and reads what the tables asked of
// the device since it was made (creations, shader sets, constant-table
// releases).
class ShaderTableWatch {
public:
    ShaderTableWatch() {
        guest::testing::PlaceShaderParamClassTables();
        for (uint32_t id = 0; id < 11; ++id)
            Store32(image::kShaderConstantRegisterTable + 4 * id, ConstantWrites::kRegistersPerId * id);
        from_ = d3d::Log().size();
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
    // Calls named `name` since the helper was made (or the log was cleared).
    std::vector<d3d::Call> Since(const char* name) const {
        const auto& log = d3d::Log();
        std::vector<d3d::Call> out;
        for (size_t i = from_ <= log.size() ? from_ : 0; i < log.size(); ++i)
            if (std::strcmp(log[i].name, name) == 0) out.push_back(log[i]);
        return out;
    }
    // One constant-table creation per table made: (microcode, size).
    size_t Creates() const { return Since("XGCreateConstantTable").size(); }
    // Shaders set on the device (binds, and unsets of released shaders).
    size_t ShaderSets() const { return Since("D3DSetVertexShader").size() + Since("D3DSetPixelShader").size(); }
    size_t ConstantTableReleases() const { return Since("ConstantTableRelease").size(); }

    ConstantWrites writes;

private:
    size_t from_ = 0;
};

}  // namespace game::render::device_testing
