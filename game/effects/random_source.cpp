#include "game/effects/random_source.h"

namespace game::effects {

float RandomSourceUnit(GuestAddress source) {
    uint32_t value = CallVirtual<uint32_t>(source, kRandomSourceNextValueSlot);
    double rounded = static_cast<double>(static_cast<float>(static_cast<double>(value)));
    return static_cast<float>(rounded * LoadDouble(kRandomUnitScale));
}

}  // namespace game::effects
