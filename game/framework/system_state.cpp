#include "game/framework/system_state.h"

namespace game::framework {

void InitSystemStateDefaults(GuestAddress state) {
    Store8(state + 1811, 1);
    Store8(state + 1812, 1);
    Store8(state + 1813, 1);
    Store8(state + 1819, 1);
    Store8(state + 1820, 2);
    Store8(state + 1827, 60);
    Store8(state + 1829, 0);
    Store8(state + 1831, 0);
    Store16(state + 1832, 0);
    StoreFloat(state + 1836, g_systemStateImageData.frameTimeStep);
    StoreFloat(state + 1840, 1.0f);
    StoreFloat(state + 1844, 1.0f);
    Store8(state + 1888, 0);
}
GUEST_ROUTINE_AT(0x821EF790, InitSystemStateDefaults);

}  // namespace game::framework
