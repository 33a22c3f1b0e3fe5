// View set-up.
#include "game/render/view_setup.h"

namespace game::render {

GUEST_PENDING(UpdateViewCamera, (GuestPtr<ViewRecord> view), view);
GUEST_PENDING(SetDefaultViewMapping, (GuestPtr<ViewRecord> view), view);
GUEST_PENDING(SetIntensityAndAlpha, (GuestPtr<ViewRecord> view, float intensity), view, intensity);

}  // namespace game::render
