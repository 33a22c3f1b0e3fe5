// The listener lists: a value toggled in and out, the first occurrence removed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/online/session/listener_list.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/records/image_constants.h"
#include "game/frontend/hub/start_menu.h"
#include "game/platform/word_vector.h"
#include "standins/xapi/content.h"
#include "standins/xapi/online.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/online_world.h"
#include "session_fixture.h"

namespace game::online::session_testing {
namespace {

using guest::testing::OnlineWorld;
using guest::testing::PlaceOnlineWorld;

TEST_F(SessionTest, ListsToggleAndRemoveTheFirstOccurrence) {
    GuestAddress owner = Alloc(16);
    ToggleValueInList(owner, 7);
    ToggleValueInList(owner, 7);
    EXPECT_EQ(Load32(owner + 8) - Load32(owner + 4), 0u);
    ToggleValueInList(owner, 1);
    ToggleValueInList(owner, 2);
    platform::VectorPushBackWord(GuestPtr<platform::WordVector>(owner + 4), Place(be<uint32_t>(1)));
    RemoveValueFromList(owner, 1);
    ASSERT_EQ((Load32(owner + 8) - Load32(owner + 4)) / 4, 2u);
    EXPECT_EQ(Load32(Load32(owner + 4)), 2u);
    EXPECT_EQ(Load32(Load32(owner + 4) + 4), 1u);
}

}  // namespace
}  // namespace game::online::session_testing
