// The online session tests' world: the online services reset, and wide
// strings in guest memory.
#pragma once

#include <cstdint>

#include "standins/xapi/online.h"
#include "support/guest_fixture.h"

namespace game::online::session_testing {

class SessionTest : public guest::testing::GuestTest {
protected:
    SessionTest() { xapi::ResetOnlineServices(); }
    GuestAddress Wide(const char16_t* text, uint32_t units) {
        GuestAddress at = Alloc(2 * units + 2);
        for (uint32_t i = 0; i < units; ++i) Store16(at + 2 * i, text[i]);
        return at;
    }
};

}  // namespace game::online::session_testing
