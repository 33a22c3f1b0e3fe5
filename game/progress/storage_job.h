// The storage job: a task that carries one save, load or notice through to
// its end, and the save content it owns.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::progress {

inline constexpr uint32_t kStorageJobSave = 0;
inline constexpr uint32_t kStorageJobLoad = 1;
inline constexpr uint32_t kStorageJobNotice = 2;

void InitStorageJob(GuestPtr<framework::TaskNode> node, uint32_t kind, GuestAddress doneByte);  // guest 0x821A9A18

}  // namespace game::progress
