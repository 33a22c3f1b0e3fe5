// The start-up look-up of the processor's fused multiply-add instructions.
#include "game/framework/math/math_native.h"

namespace game::framework::native {

#if defined(MATH_FUSED_INLINE)
bool g_hostHasFusedMultiplyAdd = false;

namespace {
// Before any other start-up code of ours runs; a fused operation computed
// earlier takes the library's path and gives the same bits.
__attribute__((constructor(101))) void FindFusedMultiplyAdd() {
    __builtin_cpu_init();
    g_hostHasFusedMultiplyAdd = __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx");
}
}  // namespace
#endif

}  // namespace game::framework::native
