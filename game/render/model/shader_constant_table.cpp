// Shader constant tables.
#include "game/render/model/shader_constant_table.h"

namespace game::render {

GUEST_PENDING_AT(0x822B8930, InitShaderConstantTable, (GuestPtr<ShaderConstantTable> table, GuestAddress entry), table,
                 entry);
GUEST_PENDING_AT(0x822B8AB0, ReleaseShaderConstantTable, (GuestPtr<ShaderConstantTable> table), table);
GUEST_PENDING_AT(0x822B8B98, BindShaderConstantTable, (GuestPtr<ShaderConstantTable> table), table);
GUEST_PENDING_AT(0x822B8BF8, MarkShaderParamsPending, (GuestPtr<ShaderConstantTable> table), table);
GUEST_PENDING_AT(0x822B8C78, ApplyShaderParams,
                 (GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material), table, mesh,
                 material);
GUEST_PENDING_AT(0x822B8D20, ClearShaderBoundFlag, (GuestPtr<ShaderConstantTable> table), table);
GUEST_PENDING_AT(0x822B9080, CreateShaderConstantTable,
                 (GuestPtr<ShaderConstantTable> table, uint32_t kind, GuestAddress microcode, uint32_t microcodeSize),
                 table, kind, microcode, microcodeSize);
GUEST_PENDING_AT(0x822B94F8, SetShaderConstantVec4, (uint32_t id, GuestAddress source), id, source);
GUEST_PENDING_AT(0x822B9570, SetShaderConstantRange, (uint32_t id, uint32_t count, GuestAddress source), id, count,
                 source);

// The fixed-parameter applications, reached by the parameter blocks.
GUEST_PENDING_AT(0x822B9E58, ApplyFixedParams01,
                 (GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material), table, mesh,
                 material);
GUEST_PENDING_AT(0x822B9EA8, ApplyFixedParam2,
                 (GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material), table, mesh,
                 material);
GUEST_PENDING_AT(0x822B9ED8, ApplyFixedParam3,
                 (GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material), table, mesh,
                 material);
GUEST_PENDING_AT(0x822B9F08, ApplyFixedParam4,
                 (GuestPtr<ShaderConstantTable> table, GuestAddress mesh, GuestAddress material), table, mesh,
                 material);

}  // namespace game::render
