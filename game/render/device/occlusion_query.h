// Occlusion queries (how many pixels of a test draw passed the depth test)
// and the graphics root's creation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::render {

struct RenderTargetObject;

struct OcclusionQuery {
    be<GuestAddress> query;  // +0x0  the device's query, 0 when none
    uint8_t ended;           // +0x4  1 once an end was issued: a result can be read
    uint8_t pad_5[3];        // +0x5
};
static_assert(offsetof(OcclusionQuery, ended) == 4);
static_assert(sizeof(OcclusionQuery) == 8);

// The two global queries.
inline constexpr GuestAddress kOcclusionQueryAAddress = 0x825A82A4;
inline constexpr GuestAddress kOcclusionQueryBAddress = 0x825A82AC;

inline constexpr uint32_t kOcclusionQueryType = 9;

void OcclusionQueryInit(GuestPtr<OcclusionQuery> query);
// A device query with one slot per band of the target (one without a target
// or a plan).
void CreateOcclusionQuery(GuestPtr<OcclusionQuery> query, GuestPtr<RenderTargetObject> target);
void BeginOcclusionQuery(GuestPtr<OcclusionQuery> query);
void EndOcclusionQuery(GuestPtr<OcclusionQuery> query);
// The pixel count once an end was issued, else 0 (the device is not asked).
uint32_t GetOcclusionQueryResult(GuestPtr<OcclusionQuery> query);
void ReleaseOcclusionQuery(GuestPtr<OcclusionQuery> query);

// Creates the graphics root when its word is 0; 1.
uint32_t EnsureGraphicsRoot();
// Marks the root and creates the texture resource manager and the shader
// parameter state when they do not exist; 1.
uint32_t CreateGraphicsSingletons(GuestAddress root);

}  // namespace game::render
