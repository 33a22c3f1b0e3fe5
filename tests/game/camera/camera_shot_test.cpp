// Shots around a fighter: the picker, the shot start, the orbit shot and the
// fighter shot.
#include <optional>

#include "direction_fixture.h"
#include "game/framework/offset_table.h"
#include "game/input/pad_state.h"
#include "game/input/rumble.h"
#include "game/records/fighter_record.h"
#include "shot_block.h"

namespace game::camera::testing {
namespace {

class CameraShotTest : public DirectionTest {
protected:
    CameraShotTest() {
        MatchLayout();
        input::PadTime()->frameStepFactor = 1.0f;
        f0_->slots[1].endFrame = 100.0f;
        f1_->slots[1].endFrame = 100.0f;
        g_cameraShotImageData.minShotLength = 10.0f;
        g_cameraShotImageData.lead = 20.0f;
        g_cameraShotImageData.pitchMin = -0.5f;
        g_cameraShotImageData.pitchMax = 0.5f;
        g_cameraShotImageData.minDistance = 1.0f;
        g_cameraShotImageData.maxDistance = 50.0f;
    }
    GuestPtr<ShotCameraWork> Shot() { return ShotCameraWorkBody(); }
    void Attach(GuestPtr<fight::FighterRecord> f, const ShotLayout& layout) {
        std::vector<uint8_t> bytes = BuildShotBlock(layout);
        GuestAddress block = PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        f->cameraTrackBlock = block;
    }
    void Link(GuestPtr<fight::FighterRecord> f) {
        FightCameraPtr(CameraGetChild(controller_, 0).Address())->fighterA = f;
    }
    void Arm(GuestPtr<fight::FighterRecord> subject, uint32_t request) {
        Shot()->track.subject = subject;
        Shot()->requestWord = request;
    }
    void ArmAndRun(GuestPtr<fight::FighterRecord> subject, uint32_t request) {
        RunCameraCommand(subject.Address(), 11, 0, 0, 0);  // the shot dispatch in slot 3
        RunCameraCommand(subject.Address(), 5, 0, static_cast<int32_t>(request), 0);
    }
    void Pass() { CallVirtual<void>(Shot().Address(), kWorkSlotUpdate); }
    // An orbit shot around fighter 0 (request 0x22) that starts in its first pass.
    void StartOrbitShotOfFighterZero() {
        Link(f0_);
        f0_->byteVariables[28] = 1;
        ArmAndRun(f0_, 0x22);
        Shot()->startTime = 0;
        Pass();
    }
    // A pass of a new frame (the track clock steps once per frame counter).
    void FramePass() {
        input::PadTime()->frameCounter = input::PadTime()->frameCounter + 1;
        Pass();
    }
};

// ---- the picker ---------------------------------------------------------------------------

TEST_F(CameraShotTest, PickerSidesByLink) {
    struct Case {
        uint16_t x, w;
        bool linked;
        int32_t state, mirror;
    } cases[] = {
        {0, 0, true, 0, 0},  {0, 0, false, 4, 0}, {1, 1, true, 0, 1},
        {1, 1, false, 0, 0}, {0, 1, false, 0, 1}, {1, 0, true, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << c.w << c.linked);
        Attach(f0_, {{{c.x, c.w, 7, 9, 40}, {c.x, c.w, 3, 4, 50}}, {{0, 1}}});
        Link(c.linked ? f0_ : f1_);
        Arm(f0_, 0x00000000);
        Shot()->shotState = 9;
        PickWorkCameraShot(Shot());
        EXPECT_EQ(Shot()->shotState, c.state);
        EXPECT_EQ(Shot()->track.trackMirror, c.mirror);
        if (c.state != 0) continue;
        const bool first = Shot()->drawnChoice == 0;
        EXPECT_FLOAT_EQ(Shot()->fadeInFrames, first ? 7.0f : 3.0f);
        EXPECT_FLOAT_EQ(Shot()->fadeOutFrames, first ? 9.0f : 4.0f);
        EXPECT_FLOAT_EQ(Shot()->endTime, first ? 40.0f : 50.0f);
        EXPECT_EQ(Shot()->track.trackChild, 2);
        EXPECT_EQ(Shot()->track.trackKind, 1);
        EXPECT_EQ(Shot()->track.layoutWord, 3);
        EXPECT_EQ(Shot()->track.trackLoop, 0);
        EXPECT_EQ(Permanent()->trackHeader, 0u);
        EXPECT_EQ(Shot()->track.trackBlock, Permanent()->trackData);
        EXPECT_EQ(Shot()->track.trackBlock, framework::GetOffsetTableEntry(f0_->cameraTrackBlock, 2 + (first ? 0 : 1)));
    }
}

TEST_F(CameraShotTest, PickerGroupsAndMissingShots) {
    Link(f0_);
    struct Case {
        uint32_t request;
        std::vector<std::vector<uint16_t>> groups;
        int32_t state;
    } cases[] = {
        {0x00010000, {{0}, {1}}, 0},     // the highest group number is accepted
        {0x00020000, {{0}, {1}}, 4},     // above it: no shot
        {0x00000000, {{255}}, 4},        // the no-shot mark
        {0x00000000, {{}}, 4},           // no choices: no draw at all
        {0x00000000, {{7}}, 4},          // a shot the table does not hold
        {0x00010000, {{0}, {0, 1}}, 0},  // two choices
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        Attach(f0_, {{{0, 0, 1, 1, 10}, {0, 0, 1, 1, 12}}, c.groups});
        Arm(f0_, c.request);
        PickWorkCameraShot(Shot());
        EXPECT_EQ(Shot()->shotState, c.state);
        EXPECT_EQ(Shot()->shotGroup, static_cast<int32_t>(c.request >> 16));
    }
}

TEST_F(CameraShotTest, PickerTakesAHundredDrawsAtMost) {
    Link(f1_);  // unlinked: X = 0, W = 0 never fits
    Attach(f0_, {{{0, 0, 1, 1, 10}}, {{0, 0, 0}}});
    Arm(f0_, 0);
    platform::SeedMersenneTwister(99);
    PickWorkCameraShot(Shot());
    EXPECT_EQ(Shot()->shotState, 4);
    platform::SeedMersenneTwister(99);
    for (int i = 0; i < 100; ++i) platform::RandomIntBelow(3);
    const uint32_t after = platform::RandomNext32();
    platform::SeedMersenneTwister(99);
    PickWorkCameraShot(Shot());
    EXPECT_EQ(platform::RandomNext32(), after);
}

TEST_F(CameraShotTest, PickerRefusesShotsOutsideTheBlock) {
    // Deliberate difference: a key block too short for its header, or a
    // shot record past the shot table, counts as no shot.
    Link(f0_);
    Attach(f0_, {{{0, 0, 1, 1, 10}}, {{0}}});
    const GuestAddress block = f0_->cameraTrackBlock;
    // Entry 2 (the key block) made empty: its end equals its start.
    Store32(block + 4 + 4 * 3, Load32(block + 4 + 4 * 2));
    Arm(f0_, 0);
    PickWorkCameraShot(Shot());
    EXPECT_EQ(Shot()->shotState, 4);
    // The shot table cut short of shot 0's record.
    Attach(f0_, {{{0, 0, 1, 1, 10}}, {{0}}});
    const GuestAddress b2 = f0_->cameraTrackBlock;
    Store32(b2 + 4 + 4 * 1, Load32(b2 + 4) + 40);
    PickWorkCameraShot(Shot());
    EXPECT_EQ(Shot()->shotState, 4);
}

TEST_F(CameraShotTest, NoShotWithoutAFightCameraInChildZero) {
    // Deliberate difference: after the presentation layout cleared child 0
    // a shot is not armed (the console read child 0's fighter field).
    Attach(f0_, {{{0, 0, 1, 1, 10}}, {{0}}});
    RunCameraCommand(f0_.Address(), 15, 0, 0, 0);
    ASSERT_EQ(Class(0), -1);
    for (uint32_t request : {0x8001u, 0x22u}) {
        Arm(f0_, request);
        Shot()->shotState = 0;
        StartCameraWorkShot(Shot(), 0.0f);
        EXPECT_EQ(Shot()->shotState, 4) << request;
    }
}

// ---- the shot start and the orbit set-up --------------------------------------------------

TEST_F(CameraShotTest, ShotStartByRequest) {
    const uint32_t owners = input::kRumbleOwner;
    Attach(f0_, {{{0, 0, 1, 1, 30}}, {{0}}});
    Link(f0_);
    struct Case {
        uint32_t request;
        float value;
        int32_t mode;
        bool padsStopped;
    } cases[] = {
        {0x8001, 0.0f, 1, false}, {0x8003, -1000.0f, 1, true}, {0x8003, 1000.0f, 0, true},
        {0x0, 0.0f, 0, false},    {0x22, 0.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        for (uint32_t pad = 0; pad < 4; ++pad) Store32(owners + 4 * pad, 0x100 + pad);
        GetCameraStateWords()->shotCameraActive = 0;
        Arm(f0_, c.request);
        StartCameraWorkShot(Shot(), c.value);
        EXPECT_EQ(Shot()->shotMode, c.mode);
        EXPECT_EQ(Shot()->track.work.enabled, 1);
        EXPECT_EQ(GetCameraStateWords()->shotCameraActive, 1);
        for (uint32_t pad = 0; pad < 4; ++pad) EXPECT_EQ(Load32(owners + 4 * pad) == 0, c.padsStopped);
    }
    // Ignored while shots are blocked or under command 17.
    *CameraCommandId() = 17;
    Shot()->shotMode = 7;
    StartCameraWorkShot(Shot(), 0.0f);
    EXPECT_EQ(Shot()->shotMode, 7);
}

TEST_F(CameraShotTest, OrbitSetUpCompletesTheRequest) {
    Link(f0_);
    struct Case {
        uint32_t request;
    } cases[] = {{0}, {0x22}, {0x3}, {0x1 | 0x8 | 0x10}};
    Store32(kOrbitShotPresetsAddress + 0, 0x40000000u | 0x10000u | 0x4u);
    Store32(kOrbitShotPresetsAddress + 8, 0x80000000u | 0x20u);
    Store32(kOrbitShotPresetsAddress + 12, 0x80000000u | 0x40u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        for (int round = 0; round < 20; ++round) {
            Arm(f1_, c.request);
            SetupOrbitShot(Shot());
            const uint32_t r = Shot()->requestWord;
            const be<uint32_t>* flags = GetCameraShotWords()->flagFields;
            if (c.request & 1) {
                const int32_t choice = GetCameraShotWords()->orbitShotChoice;
                if (c.request == 0x3) EXPECT_EQ(choice, 0);
                else EXPECT_TRUE(choice == 2 || choice == 3) << choice;
                EXPECT_EQ(r, Load32(kOrbitShotPresetsAddress + 4 * choice));
                continue;
            }
            const uint32_t g1 = flags[3];
            EXPECT_TRUE(g1 == 0x2 || g1 == 0x4 || g1 == 0x8 || g1 == 0x10) << g1;
            EXPECT_EQ(flags[10], r & 0xE00u);
            EXPECT_NE(r & 0x30000000u, 0u);
            EXPECT_NE(r & 0xC0000000u, 0u);
            EXPECT_EQ(r & 0x800000u, 0u);  // only the first two distances are drawn
            if (c.request == 0x22) {
                EXPECT_EQ(r & 0xE000u, 0u);
                EXPECT_EQ(r & 0x180000u, 0u);
                EXPECT_FLOAT_EQ(Shot()->pitchSpeed, 0.0f);
                EXPECT_FLOAT_EQ(Shot()->yawSpeed, 0.0f);
            }
            EXPECT_EQ(Shot()->shotState, 0);
            EXPECT_EQ(Shot()->sideFlag, 1);
            NodePtr node3 = CameraGetChild(controller_, 3);
            if (Class(3) == 1) {
                EXPECT_FLOAT_EQ(node3->targetPitch, Shot()->shotPitch);
            }
        }
    }
}

TEST_F(CameraShotTest, OrbitSetUpOfAShortMotionIsDone) {
    Link(f0_);
    f0_->slots[1].endFrame = 9.5f;
    Arm(f0_, 0x22);
    SetupOrbitShot(Shot());
    EXPECT_EQ(Shot()->shotState, 4);
    f0_->slots[1].endFrame = 10.0f;
    SetupOrbitShot(Shot());
    EXPECT_EQ(Shot()->shotState, 0);
    EXPECT_FLOAT_EQ(Shot()->endTime, 10.0f);
}

// ---- the orbit shot ------------------------------------------------------------------------

TEST_F(CameraShotTest, OrbitShotRunsAndHandsBack) {
    Link(f0_);
    f0_->byteVariables[28] = 1;
    ArmAndRun(f0_, 0x40000000u | 0x10000000u | 0x1000000u | 0x200000u | 0x10000u | 0x400u | 0x20u | 0x2u);
    ASSERT_EQ(Shot()->shotMode, 0);
    ASSERT_EQ(Shot()->startTime, 15);
    ASSERT_EQ(Shot()->shotState, 0);
    int startedAt = -1, leftAt = -1, doneAt = -1;
    for (int frame = 1; frame <= 120 && doneAt < 0; ++frame) {
        const int32_t before = Shot()->shotState;
        Pass();
        const int32_t now = Shot()->shotState;
        if (before == 0 && now == 1) {
            startedAt = frame;
            EXPECT_EQ(Permanent()->blendMode, 2);
            EXPECT_EQ(Permanent()->targetChild, 3);
            EXPECT_EQ(Permanent()->blendFrames, 30);
        }
        if (before == 1 && now == 2) leftAt = frame;
        if (now == 4) doneAt = frame;
    }
    EXPECT_EQ(startedAt, 15);
    EXPECT_EQ(leftAt, 80);
    EXPECT_EQ(doneAt, 100);
    EXPECT_EQ(Shot()->shotMode, kNoShotMode);
    EXPECT_EQ(*CameraWorkFlags(), 0);
    EXPECT_EQ(Permanent()->orbitRunning, 0);
    EXPECT_FLOAT_EQ(Weight(0), 1.0f);
    EXPECT_FLOAT_EQ(Weight(3), 0.0f);
}

TEST_F(CameraShotTest, OrbitShotWithoutTheActionEndsAtItsStart) {
    Link(f0_);
    f0_->byteVariables[28] = 0;
    ArmAndRun(f0_, 0x22);
    for (int frame = 1; frame <= 15; ++frame) Pass();
    EXPECT_EQ(Shot()->shotState, 4);
    EXPECT_EQ(Shot()->shotMode, 0);  // no release on that path
    EXPECT_EQ(Permanent()->orbitRunning, 1);
}

TEST_F(CameraShotTest, InstantStartZeroesTheWeights) {
    Link(f0_);
    f0_->byteVariables[28] = 1;
    ArmAndRun(f0_, 0x20000000u | 0x22u);
    Shot()->startTime = 0;
    Pass();
    EXPECT_EQ(Shot()->shotState, 1);
    EXPECT_EQ(Permanent()->blendFrames, 1);
    for (int32_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(Weight(i), 0.0f);
}

TEST_F(CameraShotTest, YawStepsSwingPastTheirLimitOnce) {
    Link(f0_);
    f0_->byteVariables[28] = 1;
    g_cameraShotImageData.swing = 0.05f;
    ArmAndRun(f0_, 0x10000000u | 0x40000000u | 0x1000000u | 0x200000u | 0x10000u | 0x800000u | 0x2000u | 0x400u |
                       0x200u | 0x40u | 0x2u);
    Shot()->startTime = 0;
    Shot()->shotState = 1;
    Shot()->yawSpeed = 0.03f;
    const float start = Shot()->startYaw;
    Shot()->shotYaw = start;
    Pass();  // linked: two toward steps of +0.03, the second passes start + 0.05
    EXPECT_FLOAT_EQ(Shot()->shotYaw, start + 0.06f);
    EXPECT_FLOAT_EQ(Shot()->yawSpeed, 0.0f);
    Pass();
    EXPECT_FLOAT_EQ(Shot()->shotYaw, start + 0.06f);
}

// A running shot keeps the fight camera's pair by the side test from child 3,
// through whatever the class tables hold: the controller's class-1 answer, the
// node's position getters, and a look-at setter put in its place that moves
// the node before the test looks from it.
TEST_F(CameraShotTest, RunningShotSidesThroughReplacedClassOperations) {
    StartOrbitShotOfFighterZero();
    ASSERT_EQ(Shot()->shotState, 1);
    FightCameraPtr fight(CameraGetChild(controller_, 0).Address());
    f0_->position[0] = 1.0f, f0_->position[2] = 0.0f;
    f1_->position[0] = 0.0f, f1_->position[2] = 4.0f;
    // Seen from (2, 2) the view is on the positive side of the line from f1
    // to f0 (fighter 1 first); from (-2, 2) it is not.
    CameraSetPosition(Slot(3), 2.0f, 0.0f, 2.0f);
    CameraSetPosition(Slot(0), -2.0f, 0.0f, 2.0f);
    enum class Replaced { kNone, kClassOne, kGetX, kGetZ, kLookAt };
    const Replaced cases[] = {Replaced::kNone, Replaced::kClassOne, Replaced::kGetX,
                              Replaced::kGetZ, Replaced::kLookAt,   Replaced::kNone};
    for (const Replaced r : cases) {
        SCOPED_TRACE(static_cast<int>(r));
        Link(f0_);
        fight->sideOrder = 0;
        Shot()->shotState = 1;
        CameraSetPosition(Slot(3), 2.0f, 0.0f, 2.0f);
        std::optional<guest::testing::FakeRoutine<GuestAddress(GuestAddress, int32_t)>> classOne;
        std::optional<guest::testing::FakeRoutine<float(NodePtr)>> getX;
        std::optional<guest::testing::FakeRoutine<float(NodePtr)>> getZ;
        std::optional<guest::testing::FakeRoutine<void(NodePtr, float, float, float)>> lookAt;
        switch (r) {
            case Replaced::kClassOne:
                classOne.emplace(&GetClassOneNode);
                classOne->Returns(Slot(0).Address());
                break;
            case Replaced::kGetX:
                getX.emplace(&CameraGetPositionX);
                getX->Returns(-2.0f);
                break;
            case Replaced::kGetZ:
                getZ.emplace(&CameraGetPositionZ);
                getZ->Returns(-10.0f);
                break;
            case Replaced::kLookAt:
                lookAt.emplace(&CameraSetTargetLookAt);
                lookAt->Invokes([](NodePtr node, float, float, float) { CameraSetPosition(node, -2.0f, 0.0f, 2.0f); });
                break;
            case Replaced::kNone:
                break;
        }
        Pass();
        const bool firstSide = r == Replaced::kNone;
        EXPECT_EQ(Shot()->shotState, 1);
        EXPECT_EQ(fight->sideOrder, firstSide ? 1 : -1);
        EXPECT_EQ(fight->fighterA.Address(), (firstSide ? f1_ : f0_).Address());
        EXPECT_EQ(fight->fighterB.Address(), (firstSide ? f0_ : f1_).Address());
        if (classOne) {
            ASSERT_EQ(classOne->callCount(), 1u);
            EXPECT_EQ(std::get<1>(classOne->calls()[0]), 3);
        }
        if (getX) {
            EXPECT_EQ(getX->callCount(), 1u);
        }
        if (getZ) {
            EXPECT_EQ(getZ->callCount(), 1u);
        }
        if (lookAt) {
            ASSERT_EQ(lookAt->callCount(), 1u);
            EXPECT_EQ(std::get<0>(lookAt->calls()[0]).Address(), Slot(3).Address());
        }
    }
}

TEST_F(CameraShotTest, ExactClosenessTestKeepsTheBlendBack) {
    Link(f0_);
    f0_->byteVariables[28] = 1;
    g_cameraShotImageData.closeDistance = 1e9f;
    g_cameraShotImageData.closePitch = 2.0f;
    g_cameraShotImageData.closeYaw = 2.0f;
    g_cameraShotImageData.closeRoll = 2.0f;
    for (bool exact : {true, false}) {
        SCOPED_TRACE(exact);
        ArmAndRun(f0_, 0x80000000u | 0x10000000u | 0x22u);
        ASSERT_EQ(Shot()->instantEnd, 1);
        Shot()->startTime = 0;
        Pass();
        ASSERT_EQ(Shot()->shotState, 1);
        // Time lands on end - lead exactly, or skips past it.
        Shot()->track.work.time = exact ? 79.0f : 79.5f;
        Pass();
        EXPECT_EQ(Shot()->shotState, 2);
        EXPECT_EQ(Shot()->instantEnd, exact ? 0 : 1);
        EXPECT_EQ(Permanent()->targetChild, exact ? 0 : 3);
        Shot()->track.work.time = 99.5f;
        Pass();
        EXPECT_EQ(Shot()->shotState, 4);
    }
}

// ---- the fighter shot ------------------------------------------------------------------------

TEST_F(CameraShotTest, FighterShotStatesAndBindFrame) {
    Attach(f0_, {{{0, 0, 10, 20, 100}}, {{0}}});
    Link(f0_);
    f0_->byteVariables[28] = 1;
    f1_->followLead[0] = 0.5f;
    f1_->followLead[1] = 0.25f;
    f1_->drift[0] = 0.125f;
    f1_->drift[1] = 1.0f;
    f1_->drift[2] = 0.0625f;
    ArmAndRun(f0_, 0x8001);
    ASSERT_EQ(Shot()->shotMode, 1);
    ASSERT_EQ(Shot()->shotState, 0);
    Pass();  // the bind frame: time 0.0
    EXPECT_FLOAT_EQ(Shot()->track.trackYaw, f1_->facingYaw);
    EXPECT_FLOAT_EQ(Shot()->track.trackBase.x, f1_->position[0]);
    EXPECT_FLOAT_EQ(Shot()->track.trackRefX, 0.5f - 0.125f);
    EXPECT_FLOAT_EQ(Shot()->track.trackRefZ, 0.25f - 0.0625f);
    int startedAt = -1, leftAt = -1;
    for (int frame = 2; frame <= 140; ++frame) {
        const int32_t before = Shot()->shotState;
        FramePass();
        const int32_t now = Shot()->shotState;
        if (before == 0 && now == 1) {
            startedAt = frame;
            EXPECT_FLOAT_EQ(Shot()->track.work.time, 15.0f);
            EXPECT_EQ(Permanent()->blendFrames, 10);
            EXPECT_EQ(Permanent()->targetChild, 2);
        }
        if (before == 1 && now == 2) {
            leftAt = frame;
            EXPECT_FLOAT_EQ(Shot()->track.work.time, 80.0f);
            EXPECT_EQ(Permanent()->blendFrames, 20);
            EXPECT_EQ(Permanent()->targetChild, 0);
        }
    }
    EXPECT_EQ(leftAt - startedAt, 80 - 15);
    // The track clock stops on its last key (99): the shot stays leaving
    // until the fighter's action ends and the stop request hands back.
    EXPECT_EQ(Shot()->shotState, 2);
    *CameraWorkFlags() = 0;
    AsParent([this] { FramePass(); });
    EXPECT_EQ(Shot()->shotState, 4);
}

TEST_F(CameraShotTest, FighterShotForcedEndAndStopRequest) {
    Attach(f0_, {{{0, 0, 10, 20, 100}}, {{0}}});
    Link(f0_);
    f0_->byteVariables[28] = 1;
    ArmAndRun(f0_, 0x8001);
    Shot()->startTime = 0;
    FramePass();
    ASSERT_EQ(Shot()->shotState, 1);
    SetWeights({0.5f, 0.25f, 0.25f});
    Shot()->shotState = 3;
    Pass();
    EXPECT_EQ(Shot()->shotState, 4);
    EXPECT_FLOAT_EQ(Weight(0), 1.0f);
    EXPECT_FLOAT_EQ(Weight(1), 0.0f);  // state 3 zeroes every weight first

    // CameraWorkFlags cleared while waiting: three 15-frame ramps, no release.
    ArmAndRun(f0_, 0x8001);
    ASSERT_EQ(Shot()->shotState, 0);
    const uint32_t tasks = LiveTasks();
    *CameraWorkFlags() = 0;
    AsParent([this] { Pass(); });
    EXPECT_EQ(Shot()->shotState, 4);
    EXPECT_EQ(LiveTasks(), tasks + 3);
    EXPECT_EQ(Shot()->shotMode, 1);
    AsParent([this] { Pass(); });
    EXPECT_EQ(LiveTasks(), tasks + 3);
}

}  // namespace
}  // namespace game::camera::testing

namespace game::camera::testing {
namespace {

TEST_F(CameraShotTest, BlockCheckOfKnownSize) {
    const std::vector<uint8_t> good = BuildShotBlock({{{0, 0, 1, 1, 10}, {1, 1, 2, 2, 5}}, {{0, 1}, {255}}});
    struct Case {
        const char* what;
        size_t at;      // byte to change (or the size to cut to, for cuts)
        int32_t value;  // -1: cut the block to `at` bytes
        bool ok;
    } cases[] = {
        {"whole", 0, -2, true},
        {"cut inside the last key block", good.size() - 1, -1, false},
        {"cut inside the offset table", 10, -1, false},
        {"group count past its table", 0, 0x7F, false},
        {"a shot number past the shot table", 1, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = good;
        uint32_t size = static_cast<uint32_t>(b.size());
        const uint32_t groups = (static_cast<uint32_t>(b[8]) << 24 | b[9] << 16 | b[10] << 8 | b[11]);
        if (c.value == -1) size = static_cast<uint32_t>(c.at);
        else if (c.value >= 0 && c.at == 0) PutBe16(b, groups + 24, static_cast<uint32_t>(c.value));
        else if (c.value >= 0) PutBe16(b, groups + 32, static_cast<uint32_t>(c.value));
        GuestAddress block = PlaceBytes(b.data(), static_cast<uint32_t>(b.size()));
        EXPECT_EQ(CheckFighterShotBlock(block, size), c.ok);
    }
    const std::vector<uint8_t> corpus = BuildShotBlock({{{0, 0, 5, 5, 20}, {1, 1, 3, 4, 25}}, {{0, 1}}});
    EXPECT_TRUE(CheckFighterShotBlock(PlaceBytes(corpus.data(), static_cast<uint32_t>(corpus.size())),
                                      static_cast<uint32_t>(corpus.size())));
}

}  // namespace
}  // namespace game::camera::testing

namespace game::camera::testing {
namespace {

TEST_F(CameraShotTest, ARunningShotEndsWhenChildZeroGoesAway) {
    // Deliberate difference: the presentation layout clears child 0 while an
    // orbit shot runs; the shot ends and releases itself instead of writing
    // the sides into whatever the slot holds.
    StartOrbitShotOfFighterZero();
    ASSERT_EQ(Shot()->shotState, 1);
    ClearCameraChild(controller_, 0);
    Pass();
    EXPECT_EQ(Shot()->shotState, 4);
    EXPECT_EQ(Shot()->shotMode, kNoShotMode);
    EXPECT_EQ(Permanent()->orbitRunning, 0);
    EXPECT_EQ(*CameraWorkFlags(), 0);
}

}  // namespace
}  // namespace game::camera::testing
