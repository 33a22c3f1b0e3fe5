#include "standins/crt/exception.h"

#include "zuk/log.h"

namespace crt {

void ThrowBadAllocation() {
    ZUK_LOG_ERROR("crt", "allocation failed: throwing bad allocation");
    throw BadAllocation();
}

}  // namespace crt
