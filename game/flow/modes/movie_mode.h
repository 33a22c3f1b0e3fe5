// The movie mode: one full-screen movie, then the front end or the title.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

void StartMovieMode(GuestPtr<framework::TaskNode> node);   // guest 0x821D2678
void UpdateMovieMode(GuestPtr<framework::TaskNode> node);  // guest 0x821D2710
void EndMovieMode(GuestPtr<framework::TaskNode> node);     // guest 0x821D0F80

}  // namespace game::flow
