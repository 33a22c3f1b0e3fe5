// The stage's data files.
#include "game/progress/stage_files.h"

namespace game::progress {

GUEST_PENDING(StageFileIdPlus, (int32_t code, int32_t variant, int32_t offset, int32_t k), code, variant, offset, k);

}  // namespace game::progress
