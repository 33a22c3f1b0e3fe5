// The handle table shared by the kernel stand-ins: every kernel object a
// handle names (events, threads, files) derives from Object.
#pragma once

#include <cstdint>
#include <memory>

#include "standins/xapi/kernel.h"

namespace xapi::detail {

class Object {
public:
    virtual ~Object() = default;
    // Waits until the object is signalled; kWaitObject0, kWaitTimeout or
    // kWaitFailed (objects that cannot be waited on).
    virtual uint32_t Wait(uint32_t milliseconds);
};

Handle InsertObject(std::shared_ptr<Object> object);
std::shared_ptr<Object> LookupObject(Handle handle);

template <class T>
std::shared_ptr<T> LookupAs(Handle handle) {
    return std::dynamic_pointer_cast<T>(LookupObject(handle));
}

}  // namespace xapi::detail
