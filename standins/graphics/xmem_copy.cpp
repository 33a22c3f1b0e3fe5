#include "standins/graphics/xmem_copy.h"

#include "guest/kit.h"
#include "standins/graphics/recorder.h"
#include "standins/xapi/memory.h"

namespace xmem {

using guest::GuestAddress;

GuestAddress FastCopy(GuestAddress destination, GuestAddress source, uint32_t size) {
    d3d::detail::Record("FastCopy", {destination, source, size});
    return xapi::XMemCpy(destination, source, size);
}

GuestAddress CheckedCopy(GuestAddress destination, GuestAddress source, uint32_t size) {
    d3d::detail::Record("CheckedCopy", {destination, source, size});
    return xapi::XMemCpy(destination, source, size);
}
GUEST_ROUTINE_AT(0x82209140, CheckedCopy);

}  // namespace xmem
