// The look-at controller: its two channels, their targets and smoothing, the
// view-look limits and the permission tests.
#include <cstdint>

#include "../records/fighter_fixture.h"
#include "game/fight/skeleton/look_at.h"
#include "game/fight/tasks/fighter_motion.h"
#include "game/records/fighter_pose.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;

namespace {

constexpr GuestAddress kPrimaryRate = 0x820040F4;
constexpr GuestAddress kSecondaryRate = 0x82000930;
constexpr GuestAddress kViewLookCounter = 0x825A03B0;

struct Point {
    float x, y, z;
    bool operator==(const Point&) const = default;
};

class LookAtTest : public FighterTest {
protected:
    LookAtTest() {
        StoreFloat(kPrimaryRate, 0.5f);
        StoreFloat(kSecondaryRate, 0.25f);
        const GuestAddress view = Alloc(2048);
        Store32(game::render::kCurrentViewAddress, view);
        StoreFloat(view + 1712, 7.0f);
        StoreFloat(view + 1716, 8.0f);
        StoreFloat(view + 1720, 9.0f);
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->footPlanting = 1;
            f->lookEnable = 1;
            f->active = 1;
            f->poseBlock.blend.lookTargetB = Alloc(32);  // look object 1
            f->poseBlock.blend.lookTargetA = Alloc(32);  // look object 2
            GuestPtr<Matrix44> head(f.Address() + kFighterBoneSetRingOffset + 64u * 5);
            head->m[3][0] = 1.0f;
            head->m[3][1] = 2.0f;
            head->m[3][2] = 3.0f;
        }
    }
    static Point Of(const Float4& p) { return {p.x, p.y, p.z}; }
    static Point Object(GuestPtr<FighterRecord> f, bool first) {
        const GuestAddress o = first ? f->poseBlock.blend.lookTargetB : f->poseBlock.blend.lookTargetA;
        return {LoadFloat(o), LoadFloat(o + 4), LoadFloat(o + 8)};
    }
    static uint32_t ObjectFlag(GuestPtr<FighterRecord> f, bool first) {
        return Load32((first ? f->poseBlock.blend.lookTargetB : f->poseBlock.blend.lookTargetA) + 16);
    }
    static void SetTarget(Float4& t, float v, float w) {
        t.x = v;
        t.y = v;
        t.z = v;
        t.w = w;
    }
    GuestPtr<game::flow::GameState> state = game::flow::GetGameState();
    const Point head{1.0f, 2.0f, 3.0f};
    const Point view{7.0f, 8.0f, 9.0f};
};

TEST_F(LookAtTest, SwitchedOffClearsTheFlagsAndKeepsThePoints) {
    for (int which : {0, 1}) {
        f0->footPlanting = which == 0 ? 0 : 1;
        f0->lookEnable = which == 0 ? 1 : 0;
        f0->poseState.aimRequestA = 1;
        f0->poseState.aimRequestB = 1;
        Store32(f0->poseBlock.blend.lookTargetB + 16, 1);
        Store32(f0->poseBlock.blend.lookTargetA + 16, 1);
        f0->byteVariables[23] = 9;
        f0->byteVariables[24] = 9;
        SetTarget(f0->primaryLookTarget, 4.0f, 2.0f);
        SetTarget(f0->primaryLook, 5.0f, 2.0f);
        UpdateFighterLookAt(f0);
        EXPECT_EQ(f0->poseState.aimRequestA, 0) << which;
        EXPECT_EQ(f0->poseState.aimRequestB, 0);
        EXPECT_EQ(ObjectFlag(f0, true), 0u);
        EXPECT_EQ(ObjectFlag(f0, false), 0u);
        EXPECT_EQ(f0->byteVariables[23], 9);  // not written
        EXPECT_EQ(f0->byteVariables[24], 9);
        EXPECT_EQ(Of(f0->primaryLookTarget), (Point{4.0f, 4.0f, 4.0f}));
        EXPECT_EQ(Of(f0->primaryLook), (Point{5.0f, 5.0f, 5.0f}));
    }
}

TEST_F(LookAtTest, PrimaryModes) {
    struct Case {
        int16_t mode;
        uint32_t opponentActive;
        int16_t flag;
        Point target;
        float w;
    };
    const Point kept{4.0f, 4.0f, 4.0f};
    const Case cases[] = {
        {0, 1, 0, head, 1.0f}, {1, 1, 1, head, 1.0f}, {2, 1, 1, view, 6.0f},  {3, 1, 1, head, 1.0f},
        {3, 0, 0, kept, 6.0f}, {4, 1, 1, kept, 6.0f}, {-1, 1, 1, kept, 6.0f},
    };
    for (const Case& c : cases) {
        f0->shortVariables[7] = c.mode;
        f0->shortVariables[8] = 4;
        f1->active = c.opponentActive;
        SetTarget(f0->primaryLookTarget, 4.0f, 6.0f);
        f0->rootMotionEnable = 0;  // the first pose frame: the point jumps onto the target
        UpdateFighterLookAt(f0);
        EXPECT_EQ(f0->poseState.aimRequestA, c.flag) << c.mode << " " << c.opponentActive;
        EXPECT_EQ(f0->poseState.aimRequestB, c.flag);
        EXPECT_EQ(f0->byteVariables[23], c.flag);
        EXPECT_EQ(Of(f0->primaryLookTarget), c.target) << c.mode;
        EXPECT_EQ(f0->primaryLookTarget.w, c.w) << c.mode;
        EXPECT_EQ(Of(f0->primaryLook), c.target);
        EXPECT_EQ(Of(f0->poseState.lookTarget), c.target);  // published on the pose object
    }
}

TEST_F(LookAtTest, ViewLookLimitsAndCharacterFive) {
    struct Case {
        int32_t counter;
        int16_t character;
        Point f0Target, f1Target;
    };
    const Case cases[] = {
        {60, 1, head, head},
        {61, 1, head, view},  // the named fighter's limit is 80
        {81, 1, view, view},
        {81, 5, head, head},  // character 5 never looks at the view
    };
    state->restartWord = 1;
    state->controllingPlayer = f0.Address();
    for (const Case& c : cases) {
        Store32(kViewLookCounter, static_cast<uint32_t>(c.counter));
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->characterId = c.character;
            f->shortVariables[7] = 1;
            f->shortVariables[8] = 1;
            UpdateFighterLookAt(f);
        }
        EXPECT_EQ(Of(f0->primaryLookTarget), c.f0Target) << c.counter << " " << c.character;
        EXPECT_EQ(Of(f1->primaryLookTarget), c.f1Target) << c.counter << " " << c.character;
        // The secondary channel follows the same limits, for every character.
        const bool viewF0 = c.counter > 80, viewF1 = c.counter > 60;
        EXPECT_EQ(Of(f0->secondaryLookTarget), viewF0 ? view : head);
        EXPECT_EQ(Of(f1->secondaryLookTarget), viewF1 ? view : head);
    }
    // Without the game-state word the override never applies.
    state->restartWord = 0;
    f1->characterId = 1;
    UpdateFighterLookAt(f1);
    EXPECT_EQ(Of(f1->primaryLookTarget), head);
}

TEST_F(LookAtTest, SecondaryModes) {
    struct Case {
        int16_t mode;
        uint32_t opponentActive;
        int32_t scene;
        uint32_t flag;
        Point target;
    };
    const Point kept{4.0f, 4.0f, 4.0f};
    const Case cases[] = {
        {0, 1, 2, 0, kept}, {1, 1, 2, 1, head}, {1, 0, 2, 0, kept}, {1, 1, 15, 0, head}, {2, 1, 2, 1, view},
        {3, 1, 2, 1, head}, {3, 0, 2, 0, kept}, {4, 1, 2, 1, kept}, {-2, 1, 2, 1, kept},
    };
    for (const Case& c : cases) {
        f0->shortVariables[7] = 4;
        f0->shortVariables[8] = c.mode;
        f1->active = c.opponentActive;
        state->sceneState = c.scene;
        SetTarget(f0->secondaryLookTarget, 4.0f, 6.0f);
        f0->rootMotionEnable = 3;  // within the first eight pose frames: rate 1
        UpdateFighterLookAt(f0);
        EXPECT_EQ(ObjectFlag(f0, true), c.flag) << c.mode << " scene " << c.scene;
        EXPECT_EQ(ObjectFlag(f0, false), c.flag);
        EXPECT_EQ(f0->byteVariables[24], c.flag);
        EXPECT_EQ(Of(f0->secondaryLookTarget), c.target) << c.mode;
        EXPECT_EQ(Object(f0, true), c.target);
        EXPECT_EQ(Object(f0, false), c.target);
    }
}

TEST_F(LookAtTest, SmoothingRates) {
    f0->shortVariables[7] = 0;
    f0->shortVariables[8] = 3;
    struct Case {
        int32_t counter;
        float primary, secondary;  // x after one step from 0 toward 1
    };
    const Case cases[] = {{0, 1.0f, 1.0f}, {1, 0.5f, 1.0f}, {7, 0.5f, 1.0f}, {8, 0.5f, 0.25f}};
    for (const Case& c : cases) {
        SetTarget(f0->primaryLook, 0.0f, 3.0f);
        SetTarget(f0->secondaryLook, 0.0f, 3.0f);
        f0->rootMotionEnable = c.counter;
        UpdateFighterLookAt(f0);
        EXPECT_EQ(f0->primaryLook.x, c.primary) << c.counter;
        EXPECT_EQ(f0->secondaryLook.x, c.secondary) << c.counter;
        EXPECT_EQ(f0->poseState.lookTarget.w, 3.0f);  // the fourth word is carried
        EXPECT_EQ(LoadFloat(f0->poseBlock.blend.lookTargetA + 12), 3.0f);
    }
}

TEST_F(LookAtTest, PrimaryPermission) {
    struct Case {
        const char* what;
        void (*set)(GuestPtr<FighterRecord>, GuestPtr<game::flow::GameState>);
        int32_t allowed;
    };
    const Case cases[] = {
        {"plain", [](auto, auto) {}, 1},
        {"mode 10", [](auto, auto) { game::flow::GetModeControl()->currentMode = 10; }, 0},
        {"phase 2", [](auto, auto s) { s->matchPhase = 2; }, 0},
        {"scene 22", [](auto, auto s) { s->sceneState = 22; }, 0},
        {"scene 21", [](auto, auto s) { s->sceneState = 21; }, 1},
        {"byte 57", [](auto f, auto) { f->byteVariables[57] = 1; }, 0},
        {"byte 14", [](auto f, auto) { f->byteVariables[14] = 1; }, 0},
        {"byte 5", [](auto f, auto) { f->byteVariables[5] = 1; }, 1},
        {"short 24", [](auto f, auto) { f->shortVariables[3] = 24; }, 0},
        {"short 20", [](auto f, auto) { f->shortVariables[3] = 20; }, 1},
        {"motion 1xxx", [](auto f, auto) { f->slots[0].motionId = 0x1234; }, 0},
        {"motion 2xxx", [](auto f, auto) { f->slots[0].motionId = 0x2234; }, 1},
    };
    for (const Case& c : cases) {
        game::flow::GetModeControl()->currentMode = 0;
        state->matchPhase = 0;
        state->sceneState = 2;
        for (int v = 0; v < kByteVariableCount; ++v) f0->byteVariables[v] = 0;
        f0->shortVariables[3] = 0;
        f0->slots[0].motionId = 0;
        c.set(f0, state);
        EXPECT_EQ(IsPrimaryLookAllowed(f0), c.allowed) << c.what;
    }
}

TEST_F(LookAtTest, SecondaryPermissionAndSceneTests) {
    struct Case {
        int32_t mode, scene;
        int byteVariable;  // set to 1, -1 none
        int16_t motion;
        int32_t allowed;
    };
    const Case cases[] = {
        {0, 2, -1, 0, 1}, {10, 12, 3, 0, 0}, {0, 7, 3, 0, 0}, {0, 12, 18, 0x1000, 1}, {0, 2, 3, 0x1000, 1},
        {0, 2, 18, 0, 0}, {0, 2, 32, 0, 0},  {0, 2, 4, 0, 0}, {0, 2, 57, 0, 1},       {0, 2, -1, 0x1FFF, 0},
    };
    for (const Case& c : cases) {
        game::flow::GetModeControl()->currentMode = c.mode;
        state->sceneState = c.scene;
        for (int v = 0; v < kByteVariableCount; ++v) f0->byteVariables[v] = 0;
        if (c.byteVariable >= 0) f0->byteVariables[c.byteVariable] = 1;
        f0->slots[0].motionId = c.motion;
        EXPECT_EQ(IsSecondaryLookAllowed(f0), c.allowed) << c.mode << " " << c.scene << " " << c.byteVariable;
    }
    for (int32_t scene = 0; scene < 24; ++scene) {
        state->sceneState = scene;
        EXPECT_EQ(IsSceneState15(), scene == 15 ? 1 : 0) << scene;
        const bool forced = scene == 10 || scene == 12 || scene == 13 || scene == 15;
        EXPECT_EQ(IsForcedLookSceneState(), forced ? 1 : 0) << scene;
    }
}

}  // namespace
