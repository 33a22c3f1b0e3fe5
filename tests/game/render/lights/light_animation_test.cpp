// Light animation tasks.
#include <cmath>
#include <vector>

#include "game/framework/task_runner.h"
#include "game/records/named_arenas.h"
#include "game/render/lights/light_animation.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_step.h"
#include "game/records/pad_time.h"
#include "light_fixture.h"
#include "support/guest_snapshot.h"

namespace game::render::light_testing {
namespace {

class LightAnimationTest : public LightTest {
protected:
    LightAnimationTest() {
        manager_ = StartTaskManager();
        Store32(view_.Address() + render::kViewNumberOffset, 1);
        parent_ = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        parent_->descriptor = PlaceVtable({0, 0, 0, 0});
        Store32(flow::kSceneParentTaskAddress, parent_.Address());
    }
    void Run() { RunTaskList(manager_); }
    GuestPtr<LightRecord> Animated(uint8_t type, uint8_t lightClass) {
        GuestPtr<LightRecord> l = Light(type, lightClass);
        l->animationKind = 1;
        LinkLightToSets(env_, l, 1);
        return l;
    }
    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<framework::TaskNode> parent_;
};

TEST_F(LightAnimationTest, TheStepSpawnsTheTaskUnderTheSceneParent) {
    GuestPtr<LightRecord> l = Animated(2, 2);
    StepLightEnvironment(env_);
    GuestPtr<framework::TaskNode> t = l->animationTask;
    ASSERT_TRUE(t);
    EXPECT_GE(t.Address(), 0x00100000u);
    EXPECT_EQ(t->parent, parent_);
    EXPECT_EQ(t->descriptor.Address(), kLightAnimationDescriptorAddress);
    EXPECT_EQ(t->wordC, 1u);
    EXPECT_EQ(t->flags & 0xFF00, 0x8300);
    EXPECT_EQ(t->priority, -32767);
    EXPECT_EQ(Load32(t.Address() + 84), l.Address());
    EXPECT_EQ(l->lastAnimationKind, 1);
    // A running task keeps the step from resetting the current values.
    Run();
    EXPECT_EQ(Load32(t.Address() + 80), GUEST_ADDRESS_OF(AnimateFlickerLight));
}

TEST_F(LightAnimationTest, WithoutParentTheStepRetriesEveryFrame) {
    Store32(flow::kSceneParentTaskAddress, 0);
    GuestPtr<LightRecord> l = Animated(2, 2);
    StepLightEnvironment(env_);
    EXPECT_FALSE(l->animationTask);
    Store32(flow::kSceneParentTaskAddress, parent_.Address());
    StepLightEnvironment(env_);
    EXPECT_TRUE(l->animationTask);
}

TEST_F(LightAnimationTest, AnEndedSceneTaskTakesNoAnimationTask) {
    // The scene's task has ended (freed, or still ending) while the word
    // names it: no task, and the program goes on; a live parent again takes
    // one at the next step.
    GuestPtr<LightRecord> l = Animated(2, 2);
    for (uint8_t state : {framework::kTaskStateFree, framework::kTaskStateEnding}) {
        const uint8_t was = parent_->state;
        parent_->state = state;
        StepLightEnvironment(env_);
        EXPECT_FALSE(l->animationTask) << int(state);
        parent_->state = was;
    }
    StepLightEnvironment(env_);
    EXPECT_TRUE(l->animationTask);
}

TEST_F(LightAnimationTest, AKindChangeRestartsTheTask) {
    GuestPtr<LightRecord> l = Animated(2, 2);
    StepLightEnvironment(env_);
    GuestPtr<framework::TaskNode> first = l->animationTask;
    l->lastAnimationKind = 3;  // the kind the last step saw differs
    StepLight(l);
    GuestPtr<framework::TaskNode> second = l->animationTask;
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->state, framework::kTaskStateFinish);
    EXPECT_EQ(first->wordC, 0u);
    // Any kind but 1 leaves the light without a task.
    l->animationKind = 2;
    StepLight(l);
    EXPECT_FALSE(l->animationTask);
    EXPECT_EQ(second->state, framework::kTaskStateFinish);
}

TEST_F(LightAnimationTest, KindZeroEndsTheTaskWithoutItsEndRoutine) {
    GuestPtr<LightRecord> l = Animated(2, 2);
    StepLightEnvironment(env_);
    Run();
    guest::testing::FakeRoutine end(&LightAnimationEnd);
    l->animationKind = 0;
    StepLightEnvironment(env_);
    EXPECT_FALSE(l->animationTask);
    Run();
    Run();
    EXPECT_EQ(end.callCount(), 0u);
    EXPECT_FALSE(manager_->firstActive->next);  // only the parent is left
}

TEST_F(LightAnimationTest, TheParentsEndClearsTheLightsTask) {
    GuestPtr<LightRecord> l = Animated(2, 2);
    StepLightEnvironment(env_);
    Run();
    ASSERT_TRUE(l->animationTask);
    parent_->command = framework::kTaskCommandEnd;
    Run();
    Run();
    EXPECT_FALSE(l->animationTask);
    // The next step spawns again once a parent exists.
    GuestPtr<framework::TaskNode> parent = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    parent->descriptor = PlaceVtable({0, 0, 0, 0});
    Store32(flow::kSceneParentTaskAddress, parent.Address());
    StepLightEnvironment(env_);
    EXPECT_TRUE(l->animationTask);
}

TEST_F(LightAnimationTest, FlickerWithAmplitudeZeroKeepsTheBaseAngles) {
    GuestPtr<LightRecord> l = Animated(2, 2);
    l->pitch = 1.25f;
    l->yaw = -0.5f;
    l->baseColour = framework::Float4{7.5f, 0.5f, 0.8f, 0.9f};
    StepLightEnvironment(env_);
    Run();  // start
    Run();  // update
    EXPECT_EQ(F(l->currentPitch), 0.25f);
    EXPECT_EQ(F(l->currentYaw), -0.5f);
    EXPECT_EQ(F(l->colour.x), 1.5f);  // hue wrapped into the six sectors
    EXPECT_EQ(F(l->colour.y), 0.5f * 0.875f);
    EXPECT_EQ(F(l->colour.z), 0.8f);
    EXPECT_EQ(F(l->colour.w), 0.9f);
    for (uint32_t p = 0; p < 4; ++p) {
        float phase = LoadFloat(l->animationTask.Address() + 144 + 4 * p);
        EXPECT_GE(phase, 0.0f);
        EXPECT_LT(phase, 1.0f);
    }
}

TEST_F(LightAnimationTest, PhasesComeFromTheNamedGenerators) {
    GuestPtr<LightRecord> l = Animated(8, 4);
    StepLightEnvironment(env_);
    framework::ResetRandomState();
    framework::SeedRandomGenerators(777);
    Run();
    framework::ResetRandomState();
    framework::SeedRandomGenerators(777);
    const float expected[4] = {framework::RandomFloatLehmer(), framework::RandomFloatA(), framework::RandomFloatB(),
                               framework::RandomFloatTaus()};
    for (uint32_t p = 0; p < 4; ++p) EXPECT_EQ(LoadFloat(l->animationTask.Address() + 144 + 4 * p), expected[p]) << p;
    EXPECT_EQ(Load32(l->animationTask.Address() + 80), GUEST_ADDRESS_OF(AnimatePointLight));
}

// Type 6 through its task: the start picks the camera-relative routine with
// its phases and copies; each frame the wobble (none at amplitude 0) is added
// to the base angles, turned relative to the camera (no follow flags: as they
// are) with the hold byte set, and the base angles are put back; a suppressed
// frame changes nothing.
TEST_F(LightAnimationTest, TheCameraRelativeLightWobblesAroundItsBaseAngles) {
    GuestPtr<LightRecord> l = Animated(6, 2);
    l->pitch = 1.25f;
    l->yaw = -0.5f;
    l->baseColour = framework::Float4{7.5f, 0.5f, 0.8f, 0.9f};
    l->param0 = 0.0f;  // neither follow flag
    StepLightEnvironment(env_);
    GuestPtr<framework::TaskNode> t = l->animationTask;
    ASSERT_TRUE(t);
    framework::ResetRandomState();
    framework::SeedRandomGenerators(99);
    Run();  // start
    framework::ResetRandomState();
    framework::SeedRandomGenerators(99);
    const float phases[4] = {framework::RandomFloatLehmer(), framework::RandomFloatA(), framework::RandomFloatTaus(),
                             framework::RandomFloatC()};
    EXPECT_EQ(Load32(t.Address() + 80), GUEST_ADDRESS_OF(AnimateCameraRelativeLight));
    for (uint32_t p = 0; p < 4; ++p) EXPECT_EQ(LoadFloat(t.Address() + 144 + 4 * p), phases[p]) << p;
    EXPECT_EQ(LoadFloat(t.Address() + 88), 7.5f) << "the base colour, copied";
    EXPECT_EQ(LoadFloat(t.Address() + 100), 0.9f);
    EXPECT_EQ(LoadFloat(t.Address() + 124), 1.25f) << "the parameter words, copied";
    l->hold = 0;
    Run();  // update
    EXPECT_EQ(l->hold, 1);
    EXPECT_EQ(F(l->currentPitch), 0.25f);
    EXPECT_EQ(F(l->currentYaw), -0.5f);
    EXPECT_EQ(F(l->pitch), 0.25f) << "put back as its fractional part";
    EXPECT_EQ(F(l->yaw), -0.5f);
    EXPECT_EQ(F(l->colour.x), 1.5f);
    EXPECT_EQ(F(l->colour.y), 0.5f * 0.875f);
    EXPECT_EQ(F(l->colour.z), 0.8f);
    // A suppressed frame leaves the light and the task as they are.
    input::PadTime()->drawSuppressFlag = 1;
    const std::vector<uint8_t> light(HostPtr(l.Address()), HostPtr(l.Address()) + sizeof(LightRecord));
    const std::vector<uint8_t> task(HostPtr(t.Address()), HostPtr(t.Address()) + 164);
    CallGuest<void>(GUEST_ADDRESS_OF(AnimateCameraRelativeLight), t);
    EXPECT_EQ(std::vector<uint8_t>(HostPtr(l.Address()), HostPtr(l.Address()) + sizeof(LightRecord)), light);
    EXPECT_EQ(std::vector<uint8_t>(HostPtr(t.Address()), HostPtr(t.Address()) + 164), task);
    input::PadTime()->drawSuppressFlag = 0;
}

TEST_F(LightAnimationTest, TheTwoIdleRoutinesChangeNothing) {
    GuestPtr<LightRecord> l = Animated(2, 2);
    StepLightEnvironment(env_);
    const guest::testing::GuestSnapshot before(Alloc(4));
    for (GuestAddress routine : {GUEST_ADDRESS_OF(LightAnimationIdleA), GUEST_ADDRESS_OF(LightAnimationIdleB)}) {
        CallGuest<void>(routine, l->animationTask);
        EXPECT_EQ(before.Changes(), "") << routine;
    }
}

TEST_F(LightAnimationTest, PointLightWithAmplitudeZeroStaysAtItsBase) {
    GuestPtr<LightRecord> l = Animated(8, 4);
    l->basePosition = framework::Float4{1, 2, 3, 1};
    l->baseColour = framework::Float4{0.5f, 0.5f, 0.8f, 1.0f};
    StepLightEnvironment(env_);
    Run();
    Run();
    StepLightEnvironment(env_);
    EXPECT_EQ(F(l->position.x), 1.0f);
    EXPECT_EQ(F(l->position.y), 2.0f);
    EXPECT_EQ(F(l->position.z), 3.0f);
    EXPECT_EQ(F(l->colour.z), 0.8f);
}

TEST_F(LightAnimationTest, OtherTypesGetATaskThatDoesNothing) {
    GuestPtr<LightRecord> l = Animated(3, 3);
    l->intensity = 0.75f;
    l->intensityScale = 2.0f;
    StepLightEnvironment(env_);
    Run();
    Run();
    EXPECT_EQ(Load32(l->animationTask.Address() + 80), 0u);
    // The intensity is taken from the value the (absent) animation left, so
    // it grows by the scale with every step.
    EXPECT_EQ(F(l->intensity), 2.0f * 0.75f);
    StepLightEnvironment(env_);
    EXPECT_EQ(F(l->intensity), 2.0f * 2.0f * 0.75f);
}

}  // namespace
}  // namespace game::render::light_testing
