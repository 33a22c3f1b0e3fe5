// Camera tracks: checks, binding, segment lookup, the clock, key
// interpolation, segmented playback, the track works' updates, and the stage
// track's loading frame by frame over a real archive.
#include <cstring>
#include <vector>

#include "camera_work_fixture.h"
#include "game/camera/camera_tracks.h"
#include "game/camera/shot_camera.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/input/pad_state.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/archive_builder.h"
#include "game/platform/files/archive_mount.h"
#include "game/platform/files/file_read_data.h"
#include "game/platform/files/file_read_fixture.h"
#include "game/camera/stage_files.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/frame/screen_effect.h"
#include "game/render/frame_globals.h"
#include "support/log_capture.h"

namespace game::camera::testing {
namespace {

using guest::testing::FakeRoutine;

// Big-endian track data built byte by byte.
struct TrackBytes {
    std::vector<uint8_t> b;
    void Word(size_t at, uint32_t v) {
        if (b.size() < at + 4) b.resize(at + 4);
        b[at] = uint8_t(v >> 24), b[at + 1] = uint8_t(v >> 16), b[at + 2] = uint8_t(v >> 8), b[at + 3] = uint8_t(v);
    }
    void Float(size_t at, float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        Word(at, v);
    }
    void Half(size_t at, uint16_t v) {
        if (b.size() < at + 2) b.resize(at + 2);
        b[at] = uint8_t(v >> 8), b[at + 1] = uint8_t(v);
    }
};

// A stage track file: one segment per entry of `frames`, key k of segment s
// with eye (100 s + k, 1, 0) and target (100 s + k, 0, 1).
TrackBytes StageFile(std::vector<uint16_t> frames, std::vector<int32_t> kinds = {}) {
    TrackBytes t;
    t.Word(4, static_cast<uint32_t>(frames.size()));
    size_t at = 72;
    for (size_t s = 0; s < frames.size(); ++s) {
        uint32_t size = 32 + 24u * frames[s];
        t.Word(8 + 8 * s, s < kinds.size() ? static_cast<uint32_t>(kinds[s]) : 0);
        t.Word(12 + 8 * s, size);
        t.Half(at + 4, frames[s]);
        for (uint16_t k = 0; k < frames[s]; ++k) {
            size_t key = at + 32 + 24u * k;
            t.Float(key, 100.0f * s + k), t.Float(key + 4, 1.0f), t.Float(key + 8, 0.0f);
            t.Float(key + 12, 100.0f * s + k), t.Float(key + 16, 0.0f), t.Float(key + 20, 1.0f);
        }
        at += size;
    }
    t.b.resize(at < 72 ? 72 : at);
    return t;
}

// A single keyed block: key k with target (k, 0, 0), eye (k, 1, 0), angle k + 1.
TrackBytes KeyedBlock(uint16_t keys) {
    TrackBytes t;
    t.Half(4, keys);
    for (uint16_t k = 0; k < keys; ++k) {
        size_t key = 32 + 28u * k;
        t.Float(key, k), t.Float(key + 12, k), t.Float(key + 16, 1.0f), t.Float(key + 24, k + 1.0f);
    }
    t.b.resize(32 + 28u * keys);
    return t;
}

class TrackTest : public WorkTest {
protected:
    TrackTest() {
        g_shotCameraImageData = ShotCameraImageData{};
        g_shotCameraImageData.trackScale = 1.0f;
        g_shotCameraImageData.trackCutDistance = 50.0f;
        Build(3, 7, 1.0f);
        InstallCameraWork(GetCameraWorkTable(), 3, 13);
        work_ = TrackCameraWorkBody();
        work_->trackChild = 3;
        shot_ = ShotCameraPtr(Slot(3).Address());
        // What the screen-capture fade needs: its record and a capture target.
        Store32(render::kScreenEffectWordAddress, Alloc(sizeof(render::ScreenEffectState), 16));
        Store32(render::kScreenEffectRunningAddress, 0);
        flow::GetNamedArena(14)->base = 0x20800000u;
    }
    GuestAddress Place(const TrackBytes& t) {
        GuestAddress at = Alloc(static_cast<uint32_t>(t.b.size()) + 16);
        std::memcpy(HostPtr(at), t.b.data(), t.b.size());
        return at;
    }
    void BindStage(GuestAddress file) {
        SetCameraWorkDataBuffer(file);
        work_->trackKind = 0;
        work_->work.time = 0.0f;
        StepCameraTrack(work_);
    }
    float Eye(int i) { return (&shot_->eyeOffset.x)[i]; }
    float Target(int i) { return (&shot_->targetOffset.x)[i]; }
    GuestPtr<TrackCameraWork> work_;
    ShotCameraPtr shot_;
    // The screen-capture fades the track asked for: the fade tasks spawned
    // (none runs here, so each request spawns one).
    size_t FadeRequests() const {
        size_t n = 0;
        for (uint32_t i = 0; i < manager_->nodeCount; ++i) {
            GuestPtr<framework::TaskNode> node(manager_->nodes.Address() + i * sizeof(framework::TaskNode));
            if (!framework::IsFreeTask(node) && node->wordA == GUEST_ADDRESS_OF(render::ScreenEffectStart)) ++n;
        }
        return n;
    }
};

TEST_F(TrackTest, FileChecks) {
    struct Case {
        const char* name;
        std::function<void(TrackBytes&)> spoil;
        uint32_t cut;
        bool ok;
    } cases[] = {
        {"whole", [](TrackBytes&) {}, 0, true},
        {"count 9", [](TrackBytes& t) { t.Word(4, 9); }, 0, false},
        {"negative count", [](TrackBytes& t) { t.Word(4, 0xFFFFFFFF); }, 0, false},
        {"short by a byte", [](TrackBytes&) {}, 1, false},
        {"segment smaller than its keys", [](TrackBytes& t) { t.Word(12, 32 + 24 * 9); }, 0, false},
        {"more keys than bytes", [](TrackBytes& t) { t.Half(72 + 4, 11); }, 0, false},
        {"negative size", [](TrackBytes& t) { t.Word(20, 0x80000000u); }, 0, false},
        {"header only", [](TrackBytes& t) { t.b.resize(40); }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackBytes t = StageFile({10, 20});
        c.spoil(t);
        GuestAddress at = Place(t);
        EXPECT_EQ(CheckCameraTrackFile(at, static_cast<uint32_t>(t.b.size()) - c.cut), c.ok);
    }
    TrackBytes empty = StageFile({});
    EXPECT_TRUE(CheckCameraTrackFile(Place(empty), 72));
    TrackBytes block = KeyedBlock(3);
    GuestAddress at = Place(block);
    EXPECT_TRUE(CheckCameraTrackBlock(at, 32 + 28 * 3));
    EXPECT_FALSE(CheckCameraTrackBlock(at, 32 + 28 * 3 - 1));
    EXPECT_FALSE(CheckCameraTrackBlock(at, 16));
}

TEST_F(TrackTest, BindingAndSegmentLookup) {
    GuestAddress file = Place(StageFile({10, 20}));
    BindStage(file);
    EXPECT_EQ(work_->trackHeaderRef, file);
    EXPECT_EQ(work_->trackLength, 30);
    EXPECT_EQ(work_->trackSegments[0], file + 72);
    EXPECT_EQ(work_->trackSegments[1], file + 72 + 32 + 240);
    EXPECT_FLOAT_EQ(shot_->timeLength, 30.0f);
    EXPECT_FLOAT_EQ(shot_->loopTime, 0.0f);
    GuestPtr<be<int32_t>> frame(Alloc(4));
    struct Case {
        int32_t in, segment, out;
    } cases[] = {{0, 0, 0}, {9, 0, 9}, {10, 1, 0}, {29, 1, 19}, {30, 0, 30}};
    for (const Case& c : cases) {
        *frame = c.in;
        EXPECT_EQ(LocateCameraTrackSegment(work_, frame), c.segment) << c.in;
        EXPECT_EQ(*frame, c.out) << c.in;
    }
    BindStage(Place(StageFile({})));
    EXPECT_EQ(work_->trackLength, 0);
    EXPECT_FLOAT_EQ(shot_->timeLength, 0.0f);
    *frame = 5;
    EXPECT_EQ(LocateCameraTrackSegment(work_, frame), 0);
    // Without data the bind leaves the work as it was.
    Permanent()->trackHeader = 0;
    work_->trackLength = 7;
    work_->work.time = 0.0f;
    StepCameraTrack(work_);
    EXPECT_EQ(work_->trackLength, 7);
}

TEST_F(TrackTest, TheClock) {
    work_->trackLength = 3;
    work_->trackLoop = 0;
    input::PadTime()->frameStepFactor = 1.0f;
    auto tick = [&] {
        input::PadTime()->frameCounter = input::PadTime()->frameCounter + 1;
        AdvanceCameraTrackTime(work_);
    };
    work_->work.time = 0.0f;
    tick();
    tick();
    EXPECT_FLOAT_EQ(work_->work.time, 2.0f);
    tick();
    EXPECT_FLOAT_EQ(work_->work.time, 2.0f);  // holds the last frame
    EXPECT_FLOAT_EQ(shot_->currentTime, 2.0f);
    work_->trackLoop = 1;
    shot_->loopTime = 0.5f;
    tick();
    EXPECT_FLOAT_EQ(work_->work.time, 0.5f);
    // A second call in the same frame is a no-op.
    AdvanceCameraTrackTime(work_);
    EXPECT_FLOAT_EQ(work_->work.time, 0.5f);
    SetPauseWord(1);
    tick();
    EXPECT_FLOAT_EQ(work_->work.time, 0.5f);
    SetPauseWord(0);
    SetCameraFlag();
    tick();
    EXPECT_FLOAT_EQ(work_->work.time, 0.5f);
    EXPECT_EQ(work_->trackFrameStamp, static_cast<int32_t>(input::PadTime()->frameCounter));
    ClearCameraFlag();
    work_->trackLength = 0;
    work_->trackLoop = 0;
    tick();
    EXPECT_FLOAT_EQ(work_->work.time, -1.0f);
}

TEST_F(TrackTest, SingleBlockKeysInterpolateAndCut) {
    TrackBytes t = KeyedBlock(3);
    t.Float(32 + 28 * 2 + 12, 200.0f);  // key 2's eye jumps far away
    GuestAddress block = Place(t);
    work_->trackKind = 1;
    Permanent()->trackData = block;
    work_->work.time = 0.0f;
    work_->trackMirror = 1;
    work_->trackYaw = 0.125f;
    work_->trackBase.x = 4.0f;
    work_->trackRefX = 1.0f;
    StepCameraTrack(work_);
    EXPECT_EQ(work_->trackBlock, block);
    EXPECT_EQ(work_->trackLength, 3);
    EXPECT_EQ(shot_->shotRequest, 1);
    EXPECT_FLOAT_EQ(Eye(0), 0.0f);
    EXPECT_FLOAT_EQ(shot_->fovAngle, 1.0f);
    EXPECT_EQ(shot_->mirror, 1);
    EXPECT_FLOAT_EQ(shot_->frameYaw, 0.125f);
    EXPECT_FLOAT_EQ(shot_->basePoint[0], 4.0f);
    EXPECT_FLOAT_EQ(shot_->referenceX, 1.0f);
    EXPECT_EQ(shot_->shotLength, 3);
    work_->work.time = 0.25f;  // no rebind
    work_->trackBlock = block;
    StepCameraTrack(work_);
    EXPECT_FLOAT_EQ(Eye(0), 0.25f);
    EXPECT_FLOAT_EQ(Target(0), 0.25f);
    // Keys 1 and 2 lie farther apart than the cut distance: key 2 exactly.
    work_->work.time = 1.5f;
    StepCameraTrack(work_);
    EXPECT_FLOAT_EQ(Eye(0), 200.0f);
    EXPECT_FLOAT_EQ(Target(0), 2.0f);
    EXPECT_FLOAT_EQ(shot_->fovAngle, 2.0f);  // still key 1's angle
    // The last key is constant.
    work_->work.time = 2.75f;
    StepCameraTrack(work_);
    EXPECT_FLOAT_EQ(Eye(0), 200.0f);
    EXPECT_FLOAT_EQ(shot_->fovAngle, 3.0f);
    // The scale applies to the points.
    g_shotCameraImageData.trackScale = 0.5f;
    work_->work.time = 0.5f;
    StepCameraTrack(work_);
    EXPECT_FLOAT_EQ(Eye(0), 0.25f);
    EXPECT_FLOAT_EQ(Eye(1), 0.5f);
}

TEST_F(TrackTest, ATrackWithoutKeysWritesNoShot) {
    GuestAddress block = Place(KeyedBlock(0));
    work_->trackKind = 1;
    Permanent()->trackData = block;
    work_->work.time = 0.0f;
    StepCameraTrack(work_);
    EXPECT_EQ(work_->trackLength, 0);
    EXPECT_EQ(shot_->shotRequest, 0);
    work_->work.time = -1.0f;
    StepCameraTrack(work_);
    EXPECT_EQ(shot_->shotRequest, 0);
}

TEST_F(TrackTest, SegmentedPlayback) {
    GuestAddress file = Place(StageFile({2, 3}, {0, 2}));
    GetCameraStateWords()->lastTrackSegment = 0;
    BindStage(file);
    EXPECT_EQ(shot_->shotRequest, 1);
    EXPECT_FLOAT_EQ(Eye(0), 0.0f);
    EXPECT_FLOAT_EQ(Eye(1), 1.0f);
    EXPECT_FLOAT_EQ(Target(2), 1.0f);
    EXPECT_EQ(shot_->shotLength, 5);
    EXPECT_EQ(shot_->mirror, 0);
    struct Case {
        float time;
        float eyeX;
        int32_t segment;
        uint32_t effects;
    } cases[] = {
        {0.5f, 0.5f, 0, 0},     {1.5f, 1.0f, 0, 0},    // the segment's last frame: unblended
        {2.25f, 100.25f, 1, 1},                        // entering the kind-2 segment with a shot camera shown
        {3.5f, 101.5f, 1, 1},                          // the same segment: no second effect
        {4.75f, 102.0f, 1, 1},  {9.0f, 102.0f, 0, 1},  // past the track: nothing is written, segment 0 recorded
        {2.0f, 100.0f, 1, 2},                          // entered again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        work_->work.time = c.time;
        StepCameraTrack(work_);
        EXPECT_FLOAT_EQ(Eye(0), c.eyeX);
        EXPECT_EQ(GetCameraStateWords()->lastTrackSegment, c.segment);
        EXPECT_EQ(FadeRequests(), c.effects);
    }
    // With the fight camera shown the effect does not start, and does not
    // start later in that segment either.
    Build(0, 0, 1.0f);
    SetWeights({1.0f, 0.0f, 0.0f, 0.0f});
    work_->work.time = 0.5f;
    StepCameraTrack(work_);
    work_->work.time = 2.5f;
    StepCameraTrack(work_);
    SetWeights({0.0f, 0.0f, 0.0f, 1.0f});
    work_->work.time = 3.5f;
    StepCameraTrack(work_);
    EXPECT_EQ(FadeRequests(), 2u);
    // A kind other than 0 or 1 neither binds nor plays.
    work_->trackKind = 2;
    work_->trackLength = 9;
    work_->work.time = 0.0f;
    shot_->shotRequest = 0;
    StepCameraTrack(work_);
    EXPECT_EQ(work_->trackLength, 9);
    EXPECT_EQ(shot_->shotRequest, 0);
}

TEST_F(TrackTest, SegmentKeysFartherApartThanTheCutJump) {
    TrackBytes t = StageFile({3});
    t.Float(72 + 32 + 24 * 1, 80.0f);  // key 1's eye far from key 0's
    g_shotCameraImageData.trackCutDistance = 10.0f;
    BindStage(Place(t));
    for (float time : {0.0f, 0.25f, 0.75f}) {
        work_->work.time = time;
        StepCameraTrack(work_);
        EXPECT_FLOAT_EQ(Eye(0), 80.0f) << time;
    }
}

TEST_F(TrackTest, GatedUpdates) {
    GuestAddress file = Place(StageFile({4}));
    SetCameraWorkDataBuffer(file);
    input::PadTime()->frameStepFactor = 1.0f;
    struct Case {
        const char* name;
        int32_t kind;
        int16_t mode;
        GuestAddress object;
        int32_t loaded, resetReady, enabled;
        bool plays;
    } cases[] = {
        {"stage outside menu", 3, 0, 0, 1, 0, 1, true},
        {"stage outside menu, menu object", 3, 14, 0x1000, 1, 0, 1, false},
        {"stage outside menu, not loaded", 3, 0, 0, 0, 0, 1, false},
        {"stage", 13, 14, 0x1000, 1, 0, 1, true},
        {"stage, disabled", 13, 0, 0, 1, 0, 0, false},
        {"reset", 14, 0, 0, 0, 1, 1, true},
        {"reset, gate closed", 14, 0, 0, 1, 0, 1, false},
        {"free", 16, 0, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallCameraWork(GetCameraWorkTable(), 3, c.kind);
        work_->trackKind = 0;
        work_->work.time = 1.0f;
        work_->work.enabled = c.enabled;
        work_->trackYaw = 0.3f;
        work_->trackRefX = 2.0f;
        work_->trackFrameStamp = -1;
        BindStage(file);
        work_->work.time = 1.0f;
        flow::GetGameState()->gameMode = c.mode;
        SetFrontEndObject(c.object);
        Permanent()->trackLoaded = c.loaded;
        Permanent()->resetTrackReady = c.resetReady;
        input::PadTime()->frameCounter = input::PadTime()->frameCounter + 1;
        CallVirtual<void>(work_.Address(), kWorkSlotUpdate);
        EXPECT_FLOAT_EQ(work_->work.time, c.plays ? 2.0f : 1.0f);
        EXPECT_FLOAT_EQ(work_->trackRefX, c.plays ? 0.0f : 2.0f);
        if (c.plays) {
            EXPECT_FLOAT_EQ(work_->trackYaw, c.kind == 16 ? 0.3f : 0.0f);
        }
    }
}

// ---- loading over a real archive --------------------------------------------------------------

class TrackLoadTest : public files_test::FileReadTest {
protected:
    TrackLoadTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 64 * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, 64);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        GuestAddress view = Alloc(5040);
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
        Store32(platform::kRootPathTable, Str("data"));
        InitCameraWorkTable(GetCameraWorkTable());
        parent_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
        parent_->descriptor = framework::kGenericTaskDescriptorAddress;
    }
    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        platform::PumpArchiveRequests();
        WaitForWorkerIdle();
    }
    // The main archive holds four archives; archive 4 (the fourth) holds the
    // given members.
    void MountWith(const std::vector<std::vector<uint8_t>>& members) {
        std::vector<std::vector<uint8_t>> inner;
        for (int i = 0; i < 3; ++i) inner.push_back(files_test::BuildArchive({Pattern(100, uint8_t(i))}).bytes);
        inner.push_back(files_test::BuildArchive(members).bytes);
        MakeFile("data/MAIN.ARC", files_test::BuildArchive(inner).bytes);
        Store32(platform::kMountTable + 0, 0);
        Store32(platform::kMountTable + 4, Str("MAIN.ARC"));
        Store32(platform::kMountTable + 8, 0);
        for (int n = 1; n <= 4; ++n) {
            Store32(platform::kMountTable + 12 * n, 0);
            Store32(platform::kMountTable + 12 * n + 4, 1);
            Store32(platform::kMountTable + 12 * n + 8, 0);
        }
        Store32(platform::kMountTable + 12 * 5 + 4, 0);
        GuestAddress owner = Alloc(4);
        platform::StartArchiveMountTask(framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0), owner);
        for (int i = 0; i < 500 && !(Load32(owner) == 0 && platform::IsArchiveReadBusy() == 0); ++i) Frame();
        ASSERT_EQ(Load32(owner), 0u);
    }
    void Load(GuestAddress buffer) {
        framework::SchedulerContextSave save;
        framework::MakeTaskCurrent(parent_);
        StartCameraTrackLoad(parent_, buffer, 5, 0, 0);
    }
    int FramesUntilLoaded(int limit = 200) {
        for (int frames = 0; frames < limit; ++frames) {
            if (PermanentCameraWorkBody()->trackLoaded != 0) return frames;
            Frame();
        }
        return -1;
    }
    static std::vector<uint8_t> Bytes(const TrackBytes& t) { return t.b; }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<framework::TaskNode> parent_;
    FakeRoutine<decltype(camera::StageFileIdPlus)> fileId_{&camera::StageFileIdPlus};
};

TEST_F(TrackLoadTest, PointersAtOnceLoadedAfterTheRead) {
    MountWith({Bytes(StageFile({10, 20})), Bytes(StageFile({3}))});
    fileId_.Returns(1);
    GuestAddress buffer = Alloc(8192, 16);
    Load(buffer);
    ASSERT_EQ(fileId_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(fileId_.calls()[0]), 5);
    EXPECT_EQ(std::get<3>(fileId_.calls()[0]), 1);
    GuestPtr<PermanentCameraWork> p = PermanentCameraWorkBody();
    EXPECT_EQ(p->trackHeader, buffer);
    EXPECT_EQ(p->trackData, buffer + 72);
    EXPECT_EQ(GetCameraStateWords()->stageTrackBuffer[1], buffer + 72);
    EXPECT_EQ(p->trackLoaded, 0);
    // The load task's work area is the read's completion record: the track
    // counts as loaded on the frame after the read has ended, not before.
    GuestPtr<framework::TaskNode> task;
    for (GuestPtr<framework::TaskNode> t = manager_->firstActive; t; t = t->next)
        if (t->wordB == GUEST_ADDRESS_OF(UpdateCameraTrackLoadTask)) task = t;
    ASSERT_TRUE(task);
    GuestPtr<CameraTrackLoadWork> work(task.Address() + framework::kTaskWorkOffset);
    int frames = 0;
    for (; frames < 200 && work->finished == 0; ++frames) {
        EXPECT_EQ(p->trackLoaded, 0);
        Frame();
    }
    ASSERT_NE(work->finished, 0u);
    EXPECT_EQ(p->trackLoaded, 0);
    Frame();
    EXPECT_EQ(p->trackLoaded, 1);
    EXPECT_EQ(Load32(buffer + 4), 1u);  // the second member: one segment
}

TEST_F(TrackLoadTest, OverlappingLoadsMarkOnlyTheLatest) {
    MountWith({Bytes(StageFile({10, 20})), Bytes(StageFile({3}))});
    GuestAddress first = Alloc(8192, 16), second = Alloc(8192, 16);
    fileId_.Returns(0);
    Load(first);
    fileId_.Returns(1);
    Load(second);
    ASSERT_GT(FramesUntilLoaded(), 0);
    EXPECT_EQ(PermanentCameraWorkBody()->trackHeader, second);
    EXPECT_EQ(Load32(second + 4), 1u);  // the latest load's read has ended
}

TEST_F(TrackLoadTest, ARefusedFileIsNeverMarkedLoaded) {
    TrackBytes bad = StageFile({10});
    bad.Word(4, 12);
    MountWith({Bytes(bad)});
    fileId_.Returns(0);
    guest::testing::LogCapture log("io");
    Load(Alloc(8192, 16));
    EXPECT_EQ(FramesUntilLoaded(60), -1);
    bool refused = false;
    for (const auto& line : log.CategoryLines()) refused |= line.text.find("camera track") != std::string::npos;
    EXPECT_TRUE(refused);
}

TEST_F(TrackLoadTest, WithoutATaskNodeNothingIsRead) {
    MountWith({Bytes(StageFile({10}))});
    fileId_.Returns(0);
    // Fill the pool.
    while (GuestPtr<framework::TaskNode> filler =
               framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0))
        filler->descriptor = framework::kGenericTaskDescriptorAddress;
    GuestAddress buffer = Alloc(8192, 16);
    Load(buffer);
    EXPECT_EQ(PermanentCameraWorkBody()->trackHeader, buffer);
    EXPECT_EQ(FramesUntilLoaded(30), -1);
    EXPECT_EQ(Load32(buffer + 4), 0u);
}

}  // namespace
}  // namespace game::camera::testing
