// Everything a game routine is written with: guest memory and big-endian
// records, the register record, typed routines and their registration, calls
// by address and machine-level helpers.
#pragma once

#include "guest/context.h"
#include "guest/machine.h"
#include "guest/memory.h"
#include "guest/routine.h"

// Game code lives in namespace game::<area> and sees the kit unqualified.
namespace game {
using namespace ::guest;
}  // namespace game
