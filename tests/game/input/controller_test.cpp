#include <cmath>

#include "input_fixture.h"
#include "game/records/image_constants.h"

namespace game::input_testing {
namespace {

class ControllerTest : public InputTest {
protected:
    ControllerTest() {
        EXPECT_EQ(CreatePadDevices(), 1u);
        manager_ = GuestPtr<PadDeviceManager>(Load32(kPadManager));
    }
    ~ControllerTest() override { DestroyPadDeviceManager(); }

    GuestPtr<PadDevice> device(int i) { return GetPadDevice(manager_, i); }
    void Poll() { PollPadDevices(manager_); }
    // Plugs controller 0 in and lets the first read connect it.
    void Connect(const Gamepad& g = {}) {
        pads().SetGamepad(0, g);
        Poll();
    }

    GuestPtr<PadDeviceManager> manager_;
};

constexpr uint32_t Bit(uint32_t k) { return 1u << k; }

TEST_F(ControllerTest, CreatesFourDisconnectedDevicesOnce) {
    EXPECT_EQ(manager_->devices.end - manager_->devices.begin, 16u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(device(i)->userIndex, i);
        EXPECT_EQ(device(i)->connected, 0);
        EXPECT_EQ(device(i)->classWord, image::kPadDeviceClassTable);
    }
    EXPECT_EQ(manager_->tuningCount, 3);
    EXPECT_FLOAT_EQ(manager_->deadZone, g_controllerImageData.deadZone);
    GuestAddress first = device(0).Address();
    EXPECT_EQ(CreatePadDevices(), 0u);
    EXPECT_EQ(Load32(kPadManager), manager_.Address());
    EXPECT_EQ(device(0).Address(), first);
}

TEST_F(ControllerTest, FirstGoodReadOnlyConnects) {
    pads().SetGamepad(0, Buttons(zuk::input::kButtonA));
    Poll();
    EXPECT_EQ(device(0)->connected, 1);
    EXPECT_EQ(device(0)->currentMask, 0u);
    Poll();
    EXPECT_EQ(device(0)->currentMask, Bit(kPadA) | Bit(kPadA2));
    EXPECT_EQ(device(0)->pressedMask, Bit(kPadA) | Bit(kPadA2));
}

TEST_F(ControllerTest, HeldButtonRepeatsAfterTheDelayThenEveryInterval) {
    Connect();
    pads().SetGamepad(0, Buttons(zuk::input::kButtonA));
    const uint32_t a = Bit(kPadA) | Bit(kPadA2);
    struct Step {
        uint64_t ms;
        uint32_t repeat;
    } steps[] = {{0, a},   {100, 0}, {250, 0}, {499, 0}, {500, a}, {550, 0},
                 {599, 0}, {600, a}, {650, 0}, {700, a}, {800, a}};
    for (const Step& s : steps) {
        SetMilliseconds(s.ms);
        Poll();
        EXPECT_EQ(device(0)->repeatMask, s.repeat) << "at " << s.ms << " ms";
        EXPECT_EQ(device(0)->currentMask, a);
        EXPECT_EQ(device(0)->pressedMask, s.ms == 0 ? a : 0u);
    }
    pads().SetGamepad(0, {});
    SetMilliseconds(900);
    Poll();
    EXPECT_EQ(device(0)->releasedMask, a);
    EXPECT_EQ(device(0)->repeatMask, 0u);
    EXPECT_EQ(device(0)->repeatTracked, 0u);
}

TEST_F(ControllerTest, ChangedTuningChangesTheRepeatTiming) {
    manager_->firstRepeatDelay = 0.2f;
    manager_->repeatInterval = 0.05f;
    Connect();
    pads().SetGamepad(0, Buttons(zuk::input::kDpadUp));
    uint32_t up = Bit(kPadUp);
    struct Step {
        uint64_t ms;
        uint32_t repeat;
    } steps[] = {{0, up}, {150, 0}, {200, up}, {240, 0}, {250, up}, {300, up}};
    for (const Step& s : steps) {
        SetMilliseconds(s.ms);
        Poll();
        EXPECT_EQ(device(0)->repeatMask, s.repeat) << "at " << s.ms << " ms";
    }
}

TEST_F(ControllerTest, ButtonsMapToTheirMaskBitsAndValues) {
    struct Case {
        uint16_t button;
        uint32_t mask;
        bool hasValue;
    } cases[] = {
        {zuk::input::kButtonX, Bit(kPadX), true},
        {zuk::input::kButtonY, Bit(kPadY), true},
        {zuk::input::kButtonA, Bit(kPadA) | Bit(kPadA2), true},
        {zuk::input::kButtonB, Bit(kPadB) | Bit(kPadB2), true},
        {zuk::input::kLeftShoulder, Bit(kPadLeftShoulder), true},
        {zuk::input::kRightShoulder, Bit(kPadRightShoulder), true},
        {zuk::input::kLeftThumb, Bit(kPadLeftThumb), false},
        {zuk::input::kRightThumb, Bit(kPadRightThumb), false},
        {zuk::input::kBack, Bit(kPadBack), false},
        {zuk::input::kStart, Bit(kPadStart), false},
        {zuk::input::kDpadUp, Bit(kPadUp), true},
        {zuk::input::kDpadDown, Bit(kPadDown), true},
        {zuk::input::kDpadLeft, Bit(kPadLeft), true},
        {zuk::input::kDpadRight, Bit(kPadRight), true},
    };
    Connect();
    for (const Case& c : cases) {
        pads().SetGamepad(0, Buttons(c.button));
        Poll();
        EXPECT_EQ(device(0)->currentMask, c.mask) << std::hex << c.button;
        for (uint32_t k = 0; k < kPadInputCount; ++k) {
            float expected = (c.hasValue && (c.mask & Bit(k))) ? 1.0f : 0.0f;
            EXPECT_EQ(GetPadButtonValue(device(0), static_cast<int32_t>(k)), expected)
                << std::hex << c.button << " k " << k;
        }
    }
}

TEST_F(ControllerTest, TriggerByteSetsItsBitAndAScaledValueAfterTheDeadZone) {
    Connect();
    Gamepad g;
    g.leftTrigger = 1;
    g.rightTrigger = 255;
    pads().SetGamepad(0, g);
    Poll();
    EXPECT_EQ(device(0)->currentMask, Bit(kPadLeftTrigger) | Bit(kPadRightTrigger));
    EXPECT_EQ(GetPadButtonValue(device(0), kPadLeftTrigger), 0.0f);  // 1/255 is inside the dead zone
    EXPECT_FLOAT_EQ(GetPadButtonValue(device(0), kPadRightTrigger), 1.0f);
}

TEST_F(ControllerTest, SticksAreScaledAndDeadZoned) {
    const float d = g_controllerImageData.deadZone;
    struct Case {
        int16_t lx, ly;
        float axisX, axisY;
        uint32_t bits;
    } cases[] = {
        {1000, -2000, 0.0f, 0.0f, 0},  // inside the dead zone
        {32767, 0, 1.0f, 0.0f, Bit(kPadLeftStickRight)},
        {-32768, 0, -1.0f, 0.0f, Bit(kPadLeftStickLeft)},
        {0, 32767, 0.0f, 1.0f, Bit(kPadLeftStickUp)},
        {0, -16384, 0.0f, -((16384.0f / 32767.0f) - d) / (1.0f - d), Bit(kPadLeftStickDown)},
    };
    Connect();
    for (const Case& c : cases) {
        Gamepad g;
        g.thumbLX = c.lx;
        g.thumbLY = c.ly;
        pads().SetGamepad(0, g);
        Poll();
        EXPECT_FLOAT_EQ(device(0)->sticks[0], c.axisX) << c.lx << "," << c.ly;
        EXPECT_FLOAT_EQ(device(0)->sticks[1], c.axisY) << c.lx << "," << c.ly;
        EXPECT_EQ(device(0)->currentMask, c.bits) << c.lx << "," << c.ly;
        EXPECT_FLOAT_EQ(device(0)->values[kPadLeftStickRight], std::max(c.axisX, 0.0f));
        EXPECT_FLOAT_EQ(device(0)->values[kPadLeftStickLeft], std::max(-c.axisX, 0.0f));
        EXPECT_FLOAT_EQ(device(0)->values[kPadLeftStickUp], std::max(c.axisY, 0.0f));
        EXPECT_FLOAT_EQ(device(0)->values[kPadLeftStickDown], std::max(-c.axisY, 0.0f));
    }
    Gamepad right;
    right.thumbRX = -32767;
    right.thumbRY = 32767;
    pads().SetGamepad(0, right);
    Poll();
    EXPECT_EQ(device(0)->currentMask, Bit(kPadRightStickLeft) | Bit(kPadRightStickUp));
    EXPECT_FLOAT_EQ(device(0)->values[kPadRightStickLeft], 1.0f);
    EXPECT_FLOAT_EQ(device(0)->values[kPadRightStickUp], 1.0f);
}

TEST_F(ControllerTest, UnpluggingReleasesEverythingAndClearsEveryValue) {
    Connect();
    Gamepad g = Buttons(zuk::input::kButtonA | zuk::input::kStart);
    g.leftTrigger = 200;
    g.rightTrigger = 255;
    g.thumbLX = 32767;
    g.thumbRY = -32767;
    pads().SetGamepad(0, g);
    Poll();
    uint32_t held = device(0)->currentMask;
    ASSERT_NE(held, 0u);
    pads().Disconnect(0);
    Poll();
    EXPECT_EQ(device(0)->connected, 0);
    EXPECT_EQ(device(0)->currentMask, 0u);
    EXPECT_EQ(device(0)->releasedMask, held);
    for (uint32_t k = 0; k < kPadInputCount; ++k) EXPECT_EQ(device(0)->values[k], 0.0f) << "value " << k;
    for (int a = 0; a < 4; ++a) EXPECT_EQ(device(0)->sticks[a], 0.0f);
    // Back in: one poll without input, then input again.
    pads().SetGamepad(0, g);
    Poll();
    EXPECT_EQ(device(0)->connected, 1);
    EXPECT_EQ(device(0)->currentMask, 0u);
    Poll();
    EXPECT_EQ(device(0)->currentMask, held);
}

TEST_F(ControllerTest, DeviceWithoutUserIndexKeepsItsValues) {
    Connect(Buttons(zuk::input::kButtonB));
    Poll();
    uint32_t mask = device(0)->currentMask;
    device(0)->userIndex = -1;
    pads().Disconnect(0);
    Poll();
    EXPECT_EQ(device(0)->currentMask, mask);
    EXPECT_EQ(device(0)->connected, 1);
}

TEST_F(ControllerTest, ButtonTestTakesTheIndexModulo64) {
    Connect(Buttons(zuk::input::kButtonA));
    Poll();
    struct Case {
        int32_t k;
        uint32_t down;
    } cases[] = {{2, 1}, {24, 1}, {3, 0}, {40, 0}, {66, 1}, {88, 1}, {31, 0}};
    for (const Case& c : cases) EXPECT_EQ(IsPadButtonDown(device(0), c.k), c.down) << c.k;
}

TEST_F(ControllerTest, PollStampsTheManagerWithTheClock) {
    SetMilliseconds(1234);
    Poll();
    EXPECT_EQ(manager_->stamp, 1234u);
    Store8(kTimerFreeze, 0);  // a live clock moves the stamp on
    Poll();
    EXPECT_NE(manager_->stamp, 1234u);
}

TEST_F(ControllerTest, DestroyingTheManagerReleasesItAndAllowsANewOne) {
    DestroyPadDeviceManager();
    EXPECT_EQ(Load32(kPadManager), 0u);
    DestroyPadDeviceManager();  // nothing left: nothing happens
    EXPECT_EQ(CreatePadDevices(), 1u);
    EXPECT_NE(Load32(kPadManager), 0u);
}

}  // namespace
}  // namespace game::input_testing
