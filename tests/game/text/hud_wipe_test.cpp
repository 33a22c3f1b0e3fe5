// The screen wipe: its state protocol through the task runner, the covering
// and main steps, the start routine and the draw.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "element_fixture.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/task_end.h"
#include "game/render/draw/sprite_entries.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/input/controller.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/hud_popup.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;
using guest::testing::FakeRoutine;

namespace {

class HudWipeTest : public game::text::testing::ElementTest {
protected:
    HudWipeTest() {
        input::PadTime()->frameStepFactor = 1.0f;
        // Distinct sentinels; the speeds cover the screen in a few frames.
        HudObjectImageData& k = g_hudObjectImageData;
        k.waveScale[0] = 0.031f;
        k.waveScale[1] = 0.047f;
        k.waveScale[2] = 0.053f;
        k.waveOffset[0] = 0.0061f;
        k.waveOffset[1] = 0.0079f;
        k.speedFactor1 = 301.0f;
        k.speedFactor2 = 53.0f;
        k.coverPhaseStep = 0.071f;
        k.coverRandomWeight = 0.67f;
        k.coverBaseWeight = 0.29f;
        k.mainPhaseStep = 0.083f;
        k.mainRandomWeight = 0.59f;
        k.mainBaseWeight = 0.37f;
        k.cap = 99999.0f;
        k.limit = 1279.0f;
        k.anchor = 3.0f;
        k.rightEdge = 1281.0f;
        k.depth = 0.41f;
        k.edgeWave = 0.23f;
        k.edgeLength = 17.0f;
        PlaceStyleTable(0.25f, 0.5f, 0.75f);
        watched_ = Alloc(4);
        sound_.Invokes([this](int32_t s, float) {
            sounds_.push_back(s);
            return 0;
        });
    }
    ~HudWipeTest() override { g_hudObjectImageData = HudObjectImageData{}; }

    int32_t State() { return GetCurrentHudObjectState(); }
    int32_t Watched() { return static_cast<int32_t>(Load32(watched_)); }
    void SetWatched(int32_t v) { Store32(watched_, static_cast<uint32_t>(v)); }
    GuestPtr<TaskNode> Active() { return HudElements()->activeHudObject; }
    // Starts a wipe and runs its first frame (the start routine and one step).
    GuestPtr<TaskNode> Start(uint32_t style = 2) {
        StartHudObject(style, watched_);
        Frame();
        return Active();
    }
    // Frames until the state leaves `state`; how many ran.
    int FramesWhile(int32_t state, int limit = 400) {
        int n = 0;
        while (State() == state && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }
    GuestAddress watched_ = 0;
    std::vector<int32_t> sounds_;
    FakeRoutine<decltype(sound::PlaySoundEffect)> sound_{&sound::PlaySoundEffect};
};

TEST_F(HudWipeTest, WithoutAWipeTheProtocolChangesNothing) {
    EXPECT_EQ(State(), 0);
    SetHudObjectFlag();
    KillHudObject();
    EXPECT_EQ(State(), 0);
    EXPECT_FALSE(Active());
    EXPECT_EQ(LiveTasks(), 0);
    SetHudObjectCancel(watched_);
    EXPECT_EQ(Watched(), kHudCancelValue);
}

// 0 -> 1 -> 2 -> 3 -> 4 -> 0: covered, the caller writes a hold of 30, the
// wipe counts it, uncovers and reports its end with -2.
TEST_F(HudWipeTest, RunsThroughEveryStateAndHoldsForTheCallersCount) {
    StartHudObject(2, watched_);
    EXPECT_EQ(State(), 0) << "until the start routine has run";
    Frame();
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(sounds_, std::vector<int32_t>{11});
    input::PadTime()->frameHoldRequest = 1;
    EXPECT_GT(FramesWhile(1), 0);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Watched(), kHudCoveredValue);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(State(), 2) << "waits while the int is not positive";
    EXPECT_EQ(input::PadTime()->frameHoldRequest, 1);
    SetWatched(30);
    Frame();
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(input::PadTime()->frameHoldRequest, 0) << "the frame flag is cleared";
    EXPECT_EQ(static_cast<int16_t>(Active()->counter), 29) << "the runner counts down after the step";
    const int held = FramesWhile(3);
    EXPECT_EQ(held, 30);
    EXPECT_EQ(State(), 4);
    EXPECT_EQ(sounds_, (std::vector<int32_t>{11, 11})) << "uncovering after 19 main-step frames sounds";
    EXPECT_GT(FramesWhile(4), 0);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Watched(), kHudEndedValue);
    EXPECT_FALSE(Active());
    EXPECT_EQ(LiveTasks(), 0);
}

// What two consoles in lock step must agree on at every frame the match
// advances: the wipe's state, strips, counter and watched int, and the
// random generators its strips draw from.
struct WipeSnapshot {
    int32_t state = 0, watched = 0, counter = 0, mode = 0;
    std::vector<float> extents;
    std::vector<uint8_t> randoms;
    bool operator==(const WipeSnapshot&) const = default;
};

class HudWipeLockStepTest : public HudWipeTest {
protected:
    ~HudWipeLockStepTest() override {
        Store32(input::kNetMatchInstance, 0);
        flow::GetGameState()->extraHold = 0;
    }
    WipeSnapshot Snap() {
        WipeSnapshot s;
        s.state = State();
        s.watched = Watched();
        if (GuestPtr<TaskNode> node = Active()) {
            s.counter = static_cast<int16_t>(node->counter);
            s.mode = HudObjectOf(node)->mode;
            for (const be<float>& e : HudObjectOf(node)->extents) s.extents.push_back(e);
        }
        const auto* r = reinterpret_cast<const uint8_t*>(&framework::Randoms());
        s.randoms.assign(r, r + sizeof(framework::RandomState));
        return s;
    }
    // A wipe from its start to its end in an online match whose lock step
    // holds `holds[k]` frames before the k-th frame it goes on (the hold word
    // the scene task left, as the wipe's step sees it); the caller releases
    // the covered wipe for six frames at the eighth. Each held frame must
    // change nothing; the snapshots are those of the frames that went on.
    std::vector<WipeSnapshot> FramesThatWentOn(const std::vector<int>& holds) {
        framework::ResetRandomState();
        framework::SeedRandomGenerators(5);
        SetWatched(0);
        Store32(input::kNetMatchInstance, Alloc(16));
        StartHudObject(2, watched_);
        std::vector<WipeSnapshot> seen;
        for (size_t k = 0; k < 200 && (k == 0 || Active()); ++k) {
            if (k == 8) SetWatched(6);
            flow::GetGameState()->extraHold = 1;
            for (int h = 0; k < holds.size() && h < holds[k]; ++h) {
                const WipeSnapshot before = Snap();
                Frame();
                EXPECT_EQ(Snap(), before) << "held frame " << h << " before frame " << k;
            }
            flow::GetGameState()->extraHold = 0;
            Frame();
            seen.push_back(Snap());
        }
        return seen;
    }
};

// Two consoles whose lock step waits on different frames: the side that
// waited more must not be strips, hold frames or random draws off the other
// at the same frame of the match, while covering, counting the caller's hold
// or uncovering.
TEST_F(HudWipeLockStepTest, FramesTheLockStepHoldsLeaveTheWipeAndItsDrawsWhereTheyWere) {
    const std::vector<WipeSnapshot> quiet = FramesThatWentOn({});
    ASSERT_GT(quiet.size(), 12u);
    EXPECT_EQ(quiet.back().state, 0) << "the wipe ran to its end";
    EXPECT_EQ(quiet.back().watched, kHudEndedValue);
    EXPECT_NE(quiet.front().randoms, quiet.back().randoms) << "its strips drew from the generators";
    struct Case {
        const char* what;
        std::vector<int> holds;
    } cases[] = {
        {"while covering", {0, 2, 1, 3}},
        {"covered, before and after the caller's release", {0, 0, 0, 0, 0, 0, 1, 2, 2, 1}},
        {"while counting the hold", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 0, 2, 1}},
        {"while uncovering", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 4, 1, 1}},
        // (On its first frame the start routine runs, held or not: it draws nothing.)
        {"every frame after the first",
         [] {
             std::vector<int> holds(40, 1);
             holds[0] = 0;
             return holds;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FramesThatWentOn(c.holds), quiet);
    }
}

// Without an online match the hold word does not stop the wipe: a console
// alone, whatever the word, moves the wipe every frame as before.
TEST_F(HudWipeLockStepTest, WithoutAnOnlineMatchTheHoldWordDoesNotStopIt) {
    framework::ResetRandomState();
    framework::SeedRandomGenerators(5);
    Start();
    flow::GetGameState()->extraHold = 1;
    const WipeSnapshot before = Snap();
    Frame();
    const WipeSnapshot after = Snap();
    EXPECT_NE(after.extents, before.extents);
    EXPECT_NE(after.randoms, before.randoms);
}

TEST_F(HudWipeTest, CancelAndTheEndingModesEndItInEitherPhase) {
    struct Case {
        const char* what;
        int32_t watched, mode;
    } cases[] = {
        {"-999", kHudCancelValue, 0},
        {"mode 4", 0, 4},
        {"mode 41", 0, 41},
        {"mode 5", 0, 5},
    };
    for (const bool covered : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (covered ? " covered" : " covering"));
            flow::GetModeControl()->currentMode = 0;
            SetWatched(0);
            Start();
            if (covered) FramesWhile(1);
            ASSERT_EQ(State(), covered ? 2 : 1);
            input::PadTime()->frameHoldRequest = 1;
            SetWatched(c.watched);
            flow::GetModeControl()->currentMode = c.mode;
            Frame();
            EXPECT_EQ(State(), 0);
            EXPECT_FALSE(Active());
            EXPECT_EQ(LiveTasks(), 0);
            EXPECT_EQ(Watched(), c.watched) << "an ending step writes nothing";
            EXPECT_EQ(input::PadTime()->frameHoldRequest, 0);
        }
    }
}

TEST_F(HudWipeTest, DetachedItPassesOnAndLeavesTheIntAlone) {
    SetWatched(0);
    Start();
    SetHudObjectFlag();
    EXPECT_EQ(static_cast<int32_t>(HudObjectOf(Active())->detached), 1);
    EXPECT_EQ(Load32(Active().Address() + 304), 1u);
    FramesWhile(1);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Watched(), 0) << "no -1 when detached";
    Frame();
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(static_cast<int16_t>(Active()->counter), 0);
    Frame();
    EXPECT_EQ(State(), 4);
    FramesWhile(4);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Watched(), 0) << "no -2 when detached";
}

TEST_F(HudWipeTest, ThirteenCountedFramesStillWaitingEndIt) {
    struct Case {
        int32_t scene;
        bool ends;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        flow::GetGameState()->sceneState = 0;
        SetWatched(0);
        Start();
        FramesWhile(1);
        ASSERT_EQ(State(), 2);
        flow::GetGameState()->sceneState = c.scene;
        for (int i = 0; i < 13; ++i) Frame();
        EXPECT_EQ(State(), 2);
        Frame();
        EXPECT_EQ(State(), c.ends ? 0 : 2);
        EXPECT_EQ(Watched(), kHudCoveredValue) << "the idle end writes nothing";
        KillHudObject();
        Frame();
        EXPECT_EQ(State(), 0);
    }
}

TEST_F(HudWipeTest, UncoveringSoundsOnlyAfterNineteenMainStepFrames) {
    struct Case {
        int waitFrames;
        int32_t hold;
        size_t sounds;
    } cases[] = {{0, 5, 1}, {0, 17, 1}, {0, 18, 2}, {12, 5, 1}, {12, 6, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.waitFrames << " " << c.hold);
        sounds_.clear();
        SetWatched(0);
        Start();
        FramesWhile(1);
        for (int i = 0; i < c.waitFrames; ++i) Frame();
        SetWatched(c.hold);
        FramesWhile(2);
        FramesWhile(3);
        EXPECT_EQ(State(), 4);
        EXPECT_EQ(sounds_.size(), c.sounds);
        KillHudObject();
        Frame();
    }
}

TEST_F(HudWipeTest, ANewWipeReplacesTheActiveOne) {
    GuestPtr<TaskNode> first = Start(1);
    ASSERT_TRUE(first);
    StartHudObject(4, watched_);
    EXPECT_FALSE(Active());
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(first->state, framework::kTaskStateFinish);
    Frame();
    ASSERT_TRUE(Active());
    EXPECT_NE(Active().Address(), first.Address());
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(LiveTasks(), 1);
    EXPECT_EQ(float(HudObjectOf(Active())->colour.x), LoadFloat(::game::render::kSpriteColourPresetsAddress + 16 * 4));
}

// However a wipe ends, the active wipe is cleared, the frame flag with it,
// and its node is free: killed in each state, released through the task
// runner without a frame, or replaced by a new one.
TEST_F(HudWipeTest, EveryWayAWipeEndsClearsTheActiveWipe) {
    enum class End { Kill, Release, Replace };
    struct Case {
        int32_t state;
        End how;
    } cases[] = {
        {1, End::Kill},    {2, End::Kill},    {3, End::Kill},    {4, End::Kill},    {1, End::Release},
        {2, End::Release}, {3, End::Release}, {4, End::Release}, {2, End::Replace}, {3, End::Replace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << c.state << " end " << static_cast<int>(c.how));
        SetWatched(0);
        GuestPtr<TaskNode> wipe = Start();
        ASSERT_TRUE(wipe);
        if (c.state >= 2) FramesWhile(1);
        if (c.state >= 3) {
            SetWatched(40);
            Frame();
        }
        if (c.state >= 4) FramesWhile(3);
        ASSERT_EQ(State(), c.state);
        input::PadTime()->frameHoldRequest = 1;
        switch (c.how) {
            case End::Kill:
                KillHudObject();
                Frame();
                break;
            case End::Release:
                framework::FreeTaskTree(wipe);
                break;
            case End::Replace:
                StartHudObject(2, 0);
                Frame();
                EXPECT_NE(Active().Address(), wipe.Address());
                KillHudObject();
                Frame();
                break;
        }
        EXPECT_FALSE(Active());
        EXPECT_EQ(State(), 0);
        EXPECT_TRUE(framework::IsFreeTask(wipe));
        EXPECT_EQ(input::PadTime()->frameHoldRequest, 0);
        EXPECT_EQ(LiveTasks(), 0);
    }
}

TEST_F(HudWipeTest, ACallerChangingTheIntWhileCoveringKeepsIt) {
    SetWatched(0);
    Start();
    SetWatched(30);
    FramesWhile(1);
    EXPECT_EQ(HudObjectOf(Active())->changed, 1);
    EXPECT_EQ(Watched(), 30) << "no -1 over the caller's count";
    Frame();
    EXPECT_EQ(State(), 3);
    // A negative int at the cover's end gets no -1 either.
    SetWatched(-7);
    Start();
    FramesWhile(1);
    EXPECT_EQ(Watched(), -7);
}

// Mended: a wipe set up without a watched int read address 0 every frame; it
// now reads 0 and writes nothing.
TEST_F(HudWipeTest, AWipeWithoutAWatchedIntReadsZeroAndWritesNothing) {
    flow::GetGameState()->sceneState = 1;
    StartHudObject(0, 0);
    Frame();
    EXPECT_EQ(State(), 1);
    EXPECT_GT(FramesWhile(1), 0);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(FramesWhile(2), 14);
    EXPECT_EQ(State(), 0);
    SetHudObjectCancel(0);
}

TEST_F(HudWipeTest, TheStyleIsAnIndexBelowTwentyOneElseAnEntry) {
    GuestAddress own = Place(framework::Float4{0.125f, 0.375f, 0.625f, 0.875f});
    struct Case {
        uint32_t style;
        float red;
    } cases[] = {{0, 0.01f * 1},
                 {20, 0.01f * 21},
                 {::game::render::kSpriteColourPresetsAddress + 16 * 6, 0.01f * 7},
                 {own, 0.125f}};
    for (const Case& c : cases) {
        GuestPtr<TaskNode> node = LooseNode();
        SetWatched(123);
        InitHudObject(node, c.style, watched_);
        EXPECT_EQ(float(HudObjectOf(node)->colour.x), c.red) << c.style;
        EXPECT_EQ(static_cast<int32_t>(HudObjectOf(node)->watchedCopy), 123);
        EXPECT_EQ(uint32_t(HudObjectOf(node)->watched), watched_);
        EXPECT_EQ(Load32(node->descriptor.Address() + 12), GUEST_ADDRESS_OF(DrawHudObject));
    }
}

TEST_F(HudWipeTest, TheStartPacksTheColoursAndFixesTheSpeeds) {
    GuestPtr<TaskNode> node = LooseNode();
    InitHudObject(node, 3, watched_);
    framework::ResetRandomState();
    framework::SeedRandomGenerators(5);
    const float u1 = framework::RandomFloat15(), u2 = framework::RandomFloat15(), u3 = framework::RandomFloat15();
    framework::ResetRandomState();
    framework::SeedRandomGenerators(5);
    input::PadTime()->frameStepFactor = 0.5f;
    BeginHudObject(node);
    input::PadTime()->frameStepFactor = 2.0f;
    const HudObject& w = *HudObjectOf(node);
    EXPECT_EQ(node->hookEnabled, 1);
    EXPECT_EQ(uint32_t(node->wordC), 1u);
    EXPECT_EQ(Active().Address(), node.Address());
    EXPECT_EQ(sounds_, std::vector<int32_t>{11});
    EXPECT_EQ(uint32_t(w.opaqueColour) & 0xFFu, 0xFFu);
    EXPECT_EQ(uint32_t(w.clearColour) & 0xFFu, 0u);
    EXPECT_EQ(uint32_t(w.opaqueColour) >> 8, uint32_t(w.clearColour) >> 8);
    EXPECT_EQ(float(w.colour.w), 0.0f);
    const HudObjectImageData& k = g_hudObjectImageData;
    EXPECT_EQ(float(w.waves[0]), u1 * k.waveScale[0] + k.waveOffset[0]);
    EXPECT_EQ(float(w.waves[1]), u2 * k.waveScale[1] + k.waveOffset[1]);
    EXPECT_EQ(float(w.waves[2]), (1.0f + u3) * k.waveScale[2]);
    EXPECT_EQ(float(w.baseSpeed), 0.5f * k.speedFactor1) << "the time step of the starting frame";
    EXPECT_EQ(float(w.speedScale), 0.5f * k.speedFactor2);
    EXPECT_EQ(uint32_t(w.stepRoutine), GUEST_ADDRESS_OF(HudObjectCoverStep));
}

TEST_F(HudWipeTest, EachStripGrowsByItsPhaseAndItsOwnDraw) {
    GuestPtr<TaskNode> node = LooseNode();
    InitHudObject(node, 3, watched_);
    BeginHudObject(node);
    framework::ResetRandomState();
    framework::SeedRandomGenerators(9);
    float r[kHudStripCount];
    for (float& x : r) x = framework::RandomFloatA();
    framework::ResetRandomState();
    framework::SeedRandomGenerators(9);
    HudObjectCoverStep(node);
    const HudObjectImageData& k = g_hudObjectImageData;
    const HudObject& w = *HudObjectOf(node);
    bool shrank = false;
    for (uint32_t s = 0; s < kHudStripCount; ++s) {
        const float sine = framework::AngleSin(static_cast<float>(s) * k.coverPhaseStep);
        const float part = w.speedScale * sine * (r[s] * k.coverRandomWeight + k.coverBaseWeight);
        EXPECT_EQ(float(w.extents[s]), 0.0f + part + float(w.baseSpeed)) << s;
        if (part < 0.0f) shrank = true;
    }
    EXPECT_TRUE(shrank) << "a strip with a negative sine loses that part";
    EXPECT_NE(float(w.extents[1]), float(w.extents[2]));
    EXPECT_EQ(static_cast<int32_t>(w.phaseFlag), 0);
    // The covering ends only once every strip is past the limit.
    HudObject& m = *HudObjectOf(node);
    for (uint32_t s = 0; s < kHudStripCount; ++s) m.extents[s] = 5000.0f;
    m.extents[7] = k.limit - 400.0f;
    HudObjectCoverStep(node);
    EXPECT_EQ(static_cast<int32_t>(m.phaseFlag), 0);
    m.extents[7] = k.limit;
    node->word44 = 9u;
    HudObjectCoverStep(node);
    EXPECT_EQ(static_cast<int32_t>(m.phaseFlag), 1);
    for (uint32_t s = 0; s < kHudStripCount; ++s) EXPECT_EQ(float(m.extents[s]), 0.0f);
    EXPECT_EQ(uint32_t(node->word44), 0u);
    EXPECT_EQ(uint32_t(m.stepRoutine), GUEST_ADDRESS_OF(HudObjectMainStep));
}

struct Rect {
    float x, y, z, width, height;
    uint32_t colour;
};
struct Line {
    float x0, y0, x1, y1;
    uint32_t a, b;
};

TEST_F(HudWipeTest, DrawsTwentyStripsOf36LinesWithAWavyEdge) {
    std::vector<int32_t> modes;
    std::vector<Rect> rects;
    std::vector<Line> lines;
    FakeRoutine mode(&render::SetCommandListMode);
    mode.Invokes([&](int32_t m) {
        modes.push_back(m);
        return 0.0f;
    });
    FakeRoutine rect(&render::DrawScreenRectAt);
    rect.Invokes([&](float x, float y, float z, float wd, float h, uint32_t c, uint32_t) {
        rects.push_back({x, y, z, wd, h, c});
    });
    FakeRoutine line(&render::DrawLineTwoColours);
    line.Invokes([&](GuestPtr<framework::Float4> a, GuestPtr<framework::Float4> b, uint32_t ca, uint32_t cb, uint32_t) {
        lines.push_back({a->x, a->y, b->x, b->y, ca, cb});
    });
    GuestPtr<TaskNode> node = LooseNode();
    InitHudObject(node, 3, watched_);
    BeginHudObject(node);
    HudObject& w = *HudObjectOf(node);
    const HudObjectImageData& k = g_hudObjectImageData;
    for (uint32_t s = 0; s < kHudStripCount; ++s) w.extents[s] = 100.0f * static_cast<float>(s);
    for (const int32_t phase : {0, 1}) {
        SCOPED_TRACE(phase);
        modes.clear();
        rects.clear();
        lines.clear();
        w.phaseFlag = phase;
        DrawHudObject(node);
        EXPECT_EQ(modes, (std::vector<int32_t>{2, 1}));
        ASSERT_EQ(rects.size(), kHudStripCount);
        ASSERT_EQ(lines.size(), kHudStripCount * kHudEdgeLineCount);
        for (uint32_t s = 0; s < kHudStripCount; ++s) {
            const float reach = std::fmin(100.0f * static_cast<float>(s), k.rightEdge);
            const Rect& r = rects[s];
            EXPECT_EQ(r.y, 36.0f * static_cast<float>(s));
            EXPECT_EQ(r.height, 36.0f);
            EXPECT_EQ(r.z, k.depth);
            EXPECT_EQ(r.colour, uint32_t(w.opaqueColour));
            EXPECT_EQ(r.x, phase == 0 ? k.anchor : reach);
            EXPECT_EQ(r.width, phase == 0 ? reach : k.rightEdge - reach);
            const float edge = phase == 0 ? k.anchor + reach : reach;
            for (uint32_t i = 0; i < kHudEdgeLineCount; ++i) {
                const Line& l = lines[s * kHudEdgeLineCount + i];
                EXPECT_EQ(l.y0, r.y + static_cast<float>(i));
                EXPECT_EQ(l.x0, edge);
                EXPECT_TRUE(phase == 0 ? l.x1 > edge : l.x1 < edge) << s << " " << i;
                EXPECT_EQ(l.a, uint32_t(w.opaqueColour));
                EXPECT_EQ(l.b, uint32_t(w.clearColour));
            }
        }
        EXPECT_NE(lines[0].x1, lines[1].x1) << "the edge waves";
    }
}

}  // namespace
