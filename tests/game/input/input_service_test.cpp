#include "input_fixture.h"

namespace game::input_testing {
namespace {

using namespace zuk::input;

class InputServiceTest : public InputTest {};

TEST_F(InputServiceTest, StateRecordIsBigEndianWithAMovingPacketNumber) {
    Gamepad g;
    g.buttons = kButtonA | kDpadLeft;
    g.leftTrigger = 0x12;
    g.rightTrigger = 0xFE;
    g.thumbLX = -2;
    g.thumbLY = 0x1234;
    g.thumbRX = 32767;
    g.thumbRY = -32768;
    pads().SetGamepad(2, g);
    GuestAddress state = Alloc(16);
    ASSERT_EQ(XamInputGetState(2, 1, state), kSuccess);
    uint32_t packet = Load32(state);
    EXPECT_EQ(Load16(state + 4), 0x1004);
    EXPECT_EQ(Load8(state + 6), 0x12);
    EXPECT_EQ(Load8(state + 7), 0xFE);
    EXPECT_EQ(Load16(state + 8), 0xFFFE);
    EXPECT_EQ(Load16(state + 10), 0x1234);
    EXPECT_EQ(Load16(state + 12), 0x7FFF);
    EXPECT_EQ(Load16(state + 14), 0x8000);
    ASSERT_EQ(XamInputGetState(2, 1, state), kSuccess);
    EXPECT_EQ(Load32(state), packet);  // same reading, same packet
    g.buttons = 0;
    pads().SetGamepad(2, g);
    ASSERT_EQ(XamInputGetState(2, 1, state), kSuccess);
    EXPECT_NE(Load32(state), packet);
}

TEST_F(InputServiceTest, RefusedCalls) {
    GuestAddress record = Alloc(20);
    pads().SetGamepad(0, {});
    struct Case {
        uint32_t user, flags;
        GuestAddress record;
        uint32_t result;
    } cases[] = {
        {0, 1, record, kSuccess},           {1, 1, record, kErrorDeviceNotConnected},
        {4, 1, record, kErrorBadArguments}, {0xFF, 0, record, kErrorBadArguments},
        {0, 2, record, kErrorBadArguments}, {0, 1, 0, kErrorBadArguments},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XamInputGetState(c.user, c.flags, c.record), c.result) << c.user << " " << c.flags;
        EXPECT_EQ(XamInputGetCapabilities(c.user, c.flags, c.record), c.result) << c.user << " " << c.flags;
    }
    EXPECT_EQ(XamInputSetState(0, 0, 0), kErrorBadArguments);
    EXPECT_EQ(XamInputSetState(3, 0, record), kErrorDeviceNotConnected);
    EXPECT_EQ(XamInputSetState(7, 0, record), kErrorBadArguments);
}

TEST_F(InputServiceTest, CapabilitiesAndVibration) {
    pads().Connect(1);
    GuestAddress caps = Alloc(20);
    ASSERT_EQ(XamInputGetCapabilities(1, 1, caps), kSuccess);
    EXPECT_EQ(Load8(caps), 1);
    EXPECT_EQ(Load16(caps + 16), 0xFFFF);
    EXPECT_EQ(Load16(caps + 18), 0xFFFF);
    GuestAddress vibration = Alloc(4);
    Store16(vibration, 0x1234);
    Store16(vibration + 2, 0xABCD);
    ASSERT_EQ(XamInputSetState(1, 0, vibration), kSuccess);
    EXPECT_EQ(pads().Vibrations(1), (std::vector<Vibration>{{0x1234, 0xABCD}}));
}

TEST_F(InputServiceTest, EarlierSourcesAnswerFirst) {
    auto second = std::make_shared<ScriptedSource>();
    AddSource(second);
    second->SetGamepad(0, Buttons(kButtonB));
    second->SetGamepad(1, Buttons(kButtonY));
    pads().SetGamepad(0, Buttons(kButtonA));
    InputState s;
    ASSERT_EQ(GetState(0, 0, &s), kSuccess);
    EXPECT_EQ(s.gamepad.buttons, kButtonA);
    ASSERT_EQ(GetState(1, 0, &s), kSuccess);
    EXPECT_EQ(s.gamepad.buttons, kButtonY);
    RemoveSource(second.get());
    EXPECT_EQ(GetState(1, 0, &s), kErrorDeviceNotConnected);
}

}  // namespace
}  // namespace game::input_testing
