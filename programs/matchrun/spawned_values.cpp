#include "programs/matchrun/spawned_values.h"

#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_math.h"
#include "guest/kit.h"
#include "tools/fixture_game/spawned_data.h"

namespace matchrun {

bool FillSpawnedObjectValues(std::string* problem) {
    namespace spawned = fixture::spawned;
    spawned::SpawnedHostValues values;
    const auto refused = spawned::ReadSpawnedValuesBlock(guest::HostPtr(spawned::kSpawnedValuesAddress),
                                                         spawned::kSpawnedValuesSize, values);
    if (refused) {
        if (problem) *problem = "the game image holds no spawned objects' values: " + *refused;
        return false;
    }
    game::effects::g_spawnedImageData = values.objects;
    game::fight::g_objectImageData = values.control;
    game::fight::g_objectMathImageData = values.math;
    return true;
}

}  // namespace matchrun
