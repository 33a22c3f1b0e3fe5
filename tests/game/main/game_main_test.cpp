// The main routine's own small pieces: the view record's deleting destructor.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/main/game_main.h"
#include "game/platform/memory.h"
#include "game/render/view_records.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::main {
namespace {

class GameMainTest : public guest::testing::GuestTest {
protected:
    ~GameMainTest() override { g_gameMainImageData = {}; }
};

// The destructor gives the two embedded objects of the camera area (the camera
// at +1700 and the object after it at +1976) their base class words, frees the
// record only when bit 0 of the flags asks for it, and answers the record.
TEST_F(GameMainTest, TheViewRecordsDeletingDestructor) {
    g_gameMainImageData.viewRecordClass = 0x82001110;
    g_gameMainImageData.viewCameraClass = 0x82002220;
    guest::testing::FakeRoutine<void(GuestAddress)> free(0x82300100);
    Store32(platform::kFreeHook, 0x82300100);
    constexpr uint32_t kCamera = offsetof(render::ViewRecord, camera);
    for (uint32_t flags : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(flags);
        const GuestAddress view = Alloc(sizeof(render::ViewRecord), 16);
        for (uint32_t i = 0; i < sizeof(render::ViewRecord); ++i) Store8(view + i, static_cast<uint8_t>(i * 13 + 7));
        std::vector<uint8_t> want(HostPtr(view), HostPtr(view) + sizeof(render::ViewRecord));
        const auto put = [&](uint32_t offset, uint32_t word) {
            for (int b = 0; b < 4; ++b) want[offset + b] = static_cast<uint8_t>(word >> (24 - 8 * b));
        };
        put(kCamera, 0x82001110);
        put(kCamera + 276, 0x82002220);
        const size_t freed = free.callCount();
        EXPECT_EQ(CallGuest<GuestAddress>(GUEST_ADDRESS_OF(DestroyViewRecord), view, flags), view);
        EXPECT_EQ(std::vector<uint8_t>(HostPtr(view), HostPtr(view) + sizeof(render::ViewRecord)), want);
        ASSERT_EQ(free.callCount() - freed, flags & 1u);
        if (flags & 1u) EXPECT_EQ(std::get<0>(free.calls().back()), view);
    }
}

}  // namespace
}  // namespace game::main
