// Occlusion queries and the graphics root.
#include "game/render/device/occlusion_query.h"

#include "game/platform/memory.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/render_target.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/device/textures.h"
#include "standins/graphics/d3d.h"

namespace game::render {

void OcclusionQueryInit(GuestPtr<OcclusionQuery> query) {
    query->query = 0;
    query->ended = 0;
}
GUEST_ROUTINE(OcclusionQueryInit);

void CreateOcclusionQuery(GuestPtr<OcclusionQuery> query, GuestPtr<RenderTargetObject> target) {
    if (!query) return;
    uint32_t tiles = 1;
    if (target && target->tilePlan && target->tilePlan->tileCount != 0) tiles = target->tilePlan->tileCount;
    query->query = d3d::D3DCreateQueryTiled(GraphicsRootRecord()->wrapper->device, kOcclusionQueryType, tiles);
}
GUEST_ROUTINE(CreateOcclusionQuery);

void BeginOcclusionQuery(GuestPtr<OcclusionQuery> query) {
    d3d::D3DQueryIssue(query->query, 2);
    query->ended = 0;
}
GUEST_ROUTINE(BeginOcclusionQuery);

void EndOcclusionQuery(GuestPtr<OcclusionQuery> query) {
    d3d::D3DQueryIssue(query->query, 1);
    query->ended = 1;
}
GUEST_ROUTINE(EndOcclusionQuery);

uint32_t GetOcclusionQueryResult(GuestPtr<OcclusionQuery> query) {
    if (query->ended != 1) return 0;
    GuestStackFrame frame(8);
    GuestAddress count = frame.Take(4, 4);
    d3d::D3DQueryGetData(query->query, count, 4, 0);
    return Load32(count);
}
GUEST_ROUTINE(GetOcclusionQueryResult);

void ReleaseOcclusionQuery(GuestPtr<OcclusionQuery> query) {
    if (query->query == 0) return;
    d3d::D3DQueryRelease(query->query);
    query->query = 0;
}
GUEST_ROUTINE(ReleaseOcclusionQuery);

uint32_t EnsureGraphicsRoot() {
    if (Load32(kGraphicsRootWordAddress) != 0) return 1;
    GuestAddress root = platform::OperatorNew(sizeof(GraphicsRoot));
    ClearThreeWords(root);
    Store32(kGraphicsRootWordAddress, root);
    return 1;
}
GUEST_ROUTINE(EnsureGraphicsRoot);

uint32_t CreateGraphicsSingletons(GuestAddress root) {
    Store32(root, 1);
    GetTextureResourceManager();
    GetShaderParamState();
    return 1;
}
GUEST_ROUTINE(CreateGraphicsSingletons);

}  // namespace game::render
