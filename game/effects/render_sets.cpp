// Render set entries and the effects' small frame routines: the entry copy
// and the start-up's language set-up node.
#include "game/effects/render_sets.h"

#include <cstring>

#include "game/effects/effect_globals.h"
#include "game/fight/tasks/flow_root.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/model_instance.h"

namespace game::effects {

GuestAddress PrepareRenderEntry(GuestPtr<RenderSet> set, int32_t index, GuestPtr<framework::Float4> first,
                                GuestPtr<framework::Float4> second) {
    const GuestAddress entry = render::LookupSetEntry32(set.Address(), index);
    // Departure: a missing entry leaves both outputs as they were (the console copied
    // from the null address).
    if (entry == 0) return 0;
    for (uint32_t i = 0; i < 4; ++i) Store32(first.Address() + 4 * i, Load32(entry + 4 * i));
    for (uint32_t i = 0; i < 4; ++i) Store32(second.Address() + 4 * i, Load32(entry + 16 + 4 * i));
    return entry;
}
GUEST_ROUTINE_AT(0x821188F0, PrepareRenderEntry);

GuestPtr<framework::TaskNode> SpawnLanguageSetupTask() {
    GuestPtr<framework::TaskNode> node =
        framework::SpawnTask(framework::Scheduler()->current, 0, 0, image::kLanguageSetupLabel, 0, 0, 0);
    if (node) CallRegistered<&fight::StartTextLanguageTask>(node, 0u);
    return node;
}
GUEST_ROUTINE_AT(0x82119778, SpawnLanguageSetupTask);

}  // namespace game::effects
