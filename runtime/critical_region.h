// The process-wide mutex that guards the guest's interrupt-disable regions.
#pragma once

#include <mutex>

namespace zuk::thread::global_critical_region {
// Recursive: a guest thread inside a region may enter a nested one.
std::recursive_mutex& mutex();
}  // namespace zuk::thread::global_critical_region
