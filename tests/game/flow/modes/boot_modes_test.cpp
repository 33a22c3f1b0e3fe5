// The boot load and the start-up screen, frame by frame over a test archive
// read through the real mount and file-load tasks: what each step reads,
// hands on and reserves, what it refuses, and how the screen waits and ends.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../platform/files/archive_mounting.h"
#include "../../platform/files/file_read_fixture.h"
#include "game/effects/stage/stage_effects.h"
#include "game/fight/motion/layer_motions.h"
#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_setup.h"
#include "game/framework/task_runner.h"
#include "game/flow/modes/boot_modes.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scene_records.h"
#include "game/framework/accessors.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/online/session/online_manager.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/platform/files/archive_mount.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/storage_job.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/view_records.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_renderer.h"
#include "game/text/text_tables.h"
#include "mode_task_fixture.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

namespace {

using namespace game;
using flow_testing::SpawnManagerStandIn;
using flow_testing::SpawnModeTaskUnder;
using framework::TaskNode;
using guest::testing::FakeRoutine;

constexpr uint32_t kMembers = 592;
constexpr uint32_t kLanguageMember = 7;
constexpr uint32_t kHolder = 0x82400100;

// An offset-table block (big-endian words: the count, one offset per entry
// and the end) whose entries have the given sizes, filled with a pattern.
std::vector<uint8_t> Block(const std::vector<uint32_t>& sizes) {
    const uint32_t count = static_cast<uint32_t>(sizes.size());
    uint32_t offset = 4 + 4 * (count + 1);
    std::vector<uint8_t> b(offset);
    auto put = [&](uint32_t at, uint32_t v) {
        b[at] = uint8_t(v >> 24), b[at + 1] = uint8_t(v >> 16), b[at + 2] = uint8_t(v >> 8), b[at + 3] = uint8_t(v);
    };
    put(0, count);
    for (uint32_t i = 0; i < count; ++i) {
        put(4 + 4 * i, offset);
        offset += sizes[i];
    }
    put(4 + 4 * count, offset);
    for (uint32_t i = static_cast<uint32_t>(b.size()); i < offset; ++i) b.push_back(uint8_t(i * 5));
    return b;
}

class BootModeTest : public files_test::FileReadTest {
protected:
    BootModeTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 64 * sizeof(TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, 64);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        GuestAddress view = Alloc(5040);
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
        Store32(platform::kRootPathTable, Str("data"));
        StoreFloat(flow::kZeroFloatAddress, 0.0f);
        StoreFloat(::game::image::kOne, 1.0f);
        fade_ = Alloc(0x100, 16);
        Store32(framework::kScreenEffectPointerAddress, fade_);
        for (uint32_t i = 0; i < 4; ++i) StoreFloat(fade_ + flow::kFadePresetColour + 4 * i, 0.5f);
        // The name words of the boot's files.
        Store32(flow::kBootFileNameWordsAddress, Str("boot"));
        Store32(flow::kLanguageFileNameWordsAddress, Str("text"));
        // The language file's number in every language: member 7.
        fileIds_ = Alloc(4 * 9 * 2);
        for (uint32_t i = 0; i < 18; ++i) Store32(fileIds_ + 4 * i, kLanguageMember);
        text::g_textImageData.fileIdTable = fileIds_;
        text::g_textImageData.fileIdRows = 2;
        flow::InitModeMemory();
        manager_task_ = SpawnManagerStandIn();
        textures_.Returns(GuestPtr<render::TextureSetHolder>(kHolder));
        busy_.Returns(0);
    }
    ~BootModeTest() override {
        text::g_textImageData.fileIdTable = 0;
        text::g_textImageData.fileIdRows = 0;
    }

    // Archive 3 of the main archive holds the boot's files.
    void MountArchive(std::vector<uint8_t> startup, std::vector<uint8_t> resident, std::vector<uint8_t> language) {
        std::vector<std::vector<uint8_t>> members(kMembers);
        members[flow::kStartupResourceMember] = std::move(startup);
        members[flow::kResidentDataMember] = std::move(resident);
        members[kLanguageMember] = std::move(language);
        files_test::WriteMainArchiveWithArchiveThree(top_, members, Str("MAIN.ARC"));
        GuestAddress owner = Alloc(4);
        platform::StartArchiveMountTask(framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0), owner);
        for (int i = 0; i < 500 && !(Load32(owner) == 0 && platform::IsArchiveReadBusy() == 0); ++i) Frame();
        ASSERT_EQ(Load32(owner), 0u);
    }
    void MountDefault() { MountArchive(Block({100, 200, 300, 400}), Block({64}), Pattern(3000, 9)); }

    // A mode task under the manager, as the mode manager spawns one.
    GuestPtr<TaskNode> StartMode(GuestAddress start, GuestAddress update) {
        return SpawnModeTaskUnder(manager_task_, start, update);
    }

    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        platform::PumpArchiveRequests();
        WaitForWorkerIdle();
    }
    template <typename Done>
    int FramesUntil(Done done, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            Frame();
        }
        return done() ? limit : -1;
    }
    static int32_t Step(GuestPtr<TaskNode> t) { return flow::FrontWork(t)->step; }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TaskNode> manager_task_;
    GuestAddress fade_ = 0, fileIds_ = 0;
    FakeRoutine<void(GuestAddress, uint32_t)> font_{&render::LoadDebugFontTextures};
    FakeRoutine<void(GuestAddress, uint32_t)> icons_{&render::LoadDebugIconTextures};
    FakeRoutine<uint32_t(GuestPtr<render::ShaderParamState>, GuestAddress, GuestAddress, uint32_t, uint32_t, uint32_t,
                         uint32_t)>
        shaders_{&render::LoadShaderSets};
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{&render::LoadTextureSet};
    FakeRoutine<void(GuestAddress)> cpuData_{&opponent::ResolveCpuDataDirectory};
    FakeRoutine<uint32_t()> busy_{&sound::IsSoundQueueBusy};
    FakeRoutine<void(GuestAddress, GuestAddress)> soundBuffers_{&sound::SetupSoundBuffers};
    FakeRoutine<void()> commonLoads_{&fight::StartFighterCommonLoads};
    FakeRoutine<void()> effectKinds_{&effects::ResetEffectKindTemplates};
    FakeRoutine<void(GuestAddress, uint32_t)> textFile_{&text::InstallMainTextTables};
    FakeRoutine<uint32_t()> onlineA_{&online::CreateOnlineManager};
    FakeRoutine<uint32_t(GuestAddress)> onlineB_{&online::InitOnlineManager};
    FakeRoutine<uint32_t(GuestPtr<text::TextRenderer>)> renderer_{&text::StartTextRenderer};
};

TEST_F(BootModeTest, TheBootLoadReadsTheStartupAndResidentFilesAndRequestsModeOne) {
    MountDefault();
    GuestPtr<TaskNode> mode = StartMode(0, GUEST_ADDRESS_OF(flow::UpdateBootLoad));
    Frame();
    EXPECT_EQ(Step(mode), 1);
    EXPECT_EQ(mode->word44, 1u);
    const GuestAddress buffer = flow::GetModeWorkBlock()->bootBuffer;
    ASSERT_NE(buffer, 0u);
    EXPECT_EQ(buffer % 16, 0u);
    EXPECT_EQ(input::PadTime()->frameHoldRequest, 1);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(LoadFloat(fade_ + flow::kFadePresetColour + 4 * i), 0.0f);
    EXPECT_EQ(LoadFloat(fade_ + flow::kFadePresetAlpha), 1.0f);
    EXPECT_EQ(flow::FrontWork(mode)->arena.Address(), flow::GetNamedArena(0).Address());  // memory mode 1's main

    // Step 1 hands the four sections on with their sizes, then frees the
    // buffer before the resident file is asked for.
    ASSERT_GE(FramesUntil([&] { return Step(mode) == 2; }), 0);
    EXPECT_EQ(flow::GetModeWorkBlock()->bootBuffer, 0u);
    const GuestAddress data = buffer + 24;
    ASSERT_EQ(font_.callCount(), 1u);
    EXPECT_EQ(font_.calls()[0], std::make_tuple(data, 100u));
    ASSERT_EQ(icons_.callCount(), 1u);
    EXPECT_EQ(icons_.calls()[0], std::make_tuple(data + 100, 200u));
    ASSERT_EQ(shaders_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(shaders_.calls()[0]), data + 300);
    EXPECT_EQ(std::get<2>(shaders_.calls()[0]), data + 600);
    EXPECT_EQ(std::get<5>(shaders_.calls()[0]), 300u);
    EXPECT_EQ(std::get<6>(shaders_.calls()[0]), 400u);
    EXPECT_EQ(flow::GetModeControl()->requestedMode, -1);

    // Step 3: the resident file in arena 5, its bytes reserved there.
    GuestPtr<framework::NamedArena> arena5 = flow::GetNamedArena(5);
    const GuestAddress base = arena5->base;
    const uint32_t currentBefore = arena5->current;
    ASSERT_GE(FramesUntil([&] { return Step(mode) == 4; }), 0);
    // The bytes read (whole sectors) stay reserved.
    EXPECT_EQ(static_cast<uint32_t>(arena5->current), currentBefore + 2048);
    EXPECT_EQ(flow::GetGameState()->pictureData, base + 12);
    EXPECT_EQ(flow::GetGameState()->frontEndSpriteSet, kHolder);
    ASSERT_EQ(textures_.callCount(), 1u);
    EXPECT_EQ(textures_.calls()[0], std::make_tuple(base + 12, 64u));
    ASSERT_EQ(cpuData_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(cpuData_.calls()[0]), ::game::opponent::kCpuDataDirectoryAddress);
    EXPECT_EQ(Load32(::game::opponent::kCpuDataDirectoryAddress), 1u);
    EXPECT_EQ(flow::GetModeControl()->requestedMode, 1);
    EXPECT_EQ(input::PadTime()->frameHoldRequest, 0);
    EXPECT_EQ(flow::GetModeWorkBlock()->bootBuffer, 0u);
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(mode));
}

// Each a fresh world: which file is missing or damaged, and where the boot waits.
struct RefusalCase {
    const char* name;
    int kind;
    int32_t waitingStep;
};
class BootRefusalTest : public BootModeTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(BootRefusalTest, AFileThatIsRefusedOrDamagedIsUsedNotAtAllAndTheStepWaits) {
    const RefusalCase& c = GetParam();
    std::vector<uint8_t> startup = Block({100, 200, 300, 400}), resident = Block({64});
    bool squeezeArena5 = false;
    switch (c.kind) {
        case 0:
            startup.clear();
            break;
        case 1:
            startup[4 + 4 * 4] = 0x7F;
            break;  // the end offset points past the file
        case 2:
            startup = Block({100, 200});
            break;  // too few sections
        case 3:
            resident.clear();
            break;
        case 4:
            resident = std::vector<uint8_t>(8, 0x7F);
            break;
        case 5:
            squeezeArena5 = true;
            break;
    }
    MountArchive(startup, resident, Pattern(100));
    guest::testing::LogCapture log("io", spdlog::level::err);
    GuestPtr<TaskNode> mode = StartMode(0, GUEST_ADDRESS_OF(flow::UpdateBootLoad));
    if (squeezeArena5) {
        Frame();
        flow::GetNamedArena(5)->remaining = 1000;
    }
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(Step(mode), c.waitingStep);
    EXPECT_EQ(flow::GetModeControl()->requestedMode, -1);
    EXPECT_EQ(textures_.callCount(), 0u);
    EXPECT_EQ(font_.callCount(), c.waitingStep == 1 ? 0u : 1u);
    // Logged once, however long the step waits.
    EXPECT_EQ(log.CategoryLines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, BootRefusalTest,
                         ::testing::Values(RefusalCase{"NoStartupFile", 0, 1},
                                           RefusalCase{"StartupSectionsOutsideTheFile", 1, 1},
                                           RefusalCase{"StartupFileWithTooFewSections", 2, 1},
                                           RefusalCase{"NoResidentFile", 3, 3},
                                           RefusalCase{"ResidentEntryOutsideTheFile", 4, 3},
                                           RefusalCase{"ResidentFileLargerThanArenaFive", 5, 3}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(BootModeTest, TheStartupScreenWaitsForEachServiceAndShowsAtLeast120Frames) {
    MountDefault();
    StoreFloat(fade_ + flow::kFadePresetColour, 0.5f);
    busy_.ReturnsInOrder({1, 1, 1});
    Store32(framework::kSharedCounterAddress, 2);
    Store32(flow::kGameStateCopySource, 0x11223344);
    Store32(flow::kGameStateCopySource + 268, 0x55667788);
    Store32(flow::kGameStateCopyDestination + 272, 0xABCDEF01);
    guest::testing::LogCapture log("core", spdlog::level::warn);
    GuestPtr<TaskNode> mode =
        StartMode(GUEST_ADDRESS_OF(flow::StartStartupScreen), GUEST_ADDRESS_OF(flow::UpdateStartupScreen));
    EXPECT_EQ(LoadFloat(fade_ + flow::kFadePresetColour), 0.0f);
    EXPECT_EQ(LoadFloat(fade_ + flow::kFadePresetAlpha), 1.0f);
    std::vector<int32_t> steps;
    int frame = 0;
    int endFrame = -1;
    for (; frame < 200 && !framework::IsFreeTask(mode); ++frame) {
        if (steps.empty() || steps.back() != Step(mode)) steps.push_back(Step(mode));
        // The load count goes to 0 after a few frames of step 3.
        if (Step(mode) == 3 && frame > 8) Store32(framework::kSharedCounterAddress, 0);
        Frame();
        if (endFrame < 0 && flow::GetModeControl()->requestedMode == flow::kFlowModeAfterStartup) endFrame = frame;
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 1, 2, 3, 4, 8, 9, 10, 11}));
    // A fast start-up still shows the screen for 120 frames.
    EXPECT_EQ(endFrame, flow::kStartupScreenMinimumFrames - 1);
    EXPECT_EQ(flow::GetModeControl()->short60, 1);
    EXPECT_EQ(busy_.callCount(), 4u);
    EXPECT_EQ(commonLoads_.callCount(), 1u);
    EXPECT_EQ(effectKinds_.callCount(), 1u);
    // Arena 12 took the language file, reserved, and its tables were installed.
    GuestPtr<framework::NamedArena> arena12 = flow::GetNamedArena(12);
    ASSERT_EQ(textFile_.callCount(), 1u);
    EXPECT_EQ(textFile_.calls()[0], std::make_tuple(static_cast<uint32_t>(arena12->base), 4096u));  // whole sectors
    EXPECT_GE(arena12->used, 4096);
    EXPECT_EQ(onlineA_.callCount(), 1u);
    EXPECT_EQ(onlineB_.callCount(), 1u);
    ASSERT_EQ(renderer_.callCount(), 1u);
    EXPECT_NE(Load32(text::kTextRendererAddress), 0u);
    EXPECT_EQ(std::get<0>(renderer_.calls()[0]).Address(), Load32(text::kTextRendererAddress));
    EXPECT_EQ(Load32(flow::kGameStateCopyDestination), 0x11223344u);
    EXPECT_EQ(Load32(flow::kGameStateCopyDestination + 268), 0x55667788u);
    EXPECT_EQ(Load32(flow::kGameStateCopyDestination + 272), 0xABCDEF01u);
    // Arena 11 has no memory in memory mode 1: the sound set-up is handed its base (0) and the main arena's, as the
    // console hands them, and nothing is said.
    ASSERT_EQ(soundBuffers_.callCount(), 1u);
    EXPECT_EQ(soundBuffers_.calls()[0], std::make_tuple(0u, static_cast<uint32_t>(flow::GetNamedArena(0)->base)));
    EXPECT_TRUE(log.CategoryLines().empty());
    // The 60-frame dim of the task's end runs.
    EXPECT_NE(Load32(framework::kDimActiveAddress), 0u);
}

TEST_F(BootModeTest, TheSoundBuffersGoToArenaElevenWhenItHasMemory) {
    GuestPtr<TaskNode> mode =
        StartMode(GUEST_ADDRESS_OF(flow::StartStartupScreen), GUEST_ADDRESS_OF(flow::UpdateStartupScreen));
    const GuestAddress sound = Alloc(64, 16);
    flow::GetNamedArena(11)->base = sound;
    Frame();
    ASSERT_EQ(soundBuffers_.callCount(), 1u);
    EXPECT_EQ(soundBuffers_.calls()[0], std::make_tuple(sound, static_cast<uint32_t>(flow::GetNamedArena(0)->base)));
    EXPECT_EQ(Step(mode), 1);
}

TEST_F(BootModeTest, ALanguageFileLargerThanArenaTwelveIsNotRead) {
    MountDefault();
    Store32(framework::kSharedCounterAddress, 0);
    guest::testing::LogCapture log("io", spdlog::level::err);
    GuestPtr<TaskNode> mode =
        StartMode(GUEST_ADDRESS_OF(flow::StartStartupScreen), GUEST_ADDRESS_OF(flow::UpdateStartupScreen));
    flow::GetNamedArena(12)->remaining = 2047;
    for (int i = 0; i < 150; ++i) Frame();
    EXPECT_EQ(Step(mode), 9);
    EXPECT_EQ(textFile_.callCount(), 0u);
    EXPECT_EQ(flow::GetModeControl()->requestedMode, -1);
    EXPECT_EQ(log.CategoryLines().size(), 1u);
}

TEST_F(BootModeTest, TheTextRendererIsMadeOnce) {
    text::g_textRendererImageData.classTable = 0x82003EA8;
    EXPECT_EQ(flow::EnsureTextRenderer(), 1u);
    const GuestAddress object = Load32(text::kTextRendererAddress);
    ASSERT_NE(object, 0u);
    EXPECT_EQ(Load32(object), 0x82003EA8u);
    EXPECT_EQ(Load32(object + 4), 0u);
    EXPECT_EQ(Load32(object + 8), 0u);
    EXPECT_EQ(Load8(object + 12), 0u);
    EXPECT_EQ(flow::EnsureTextRenderer(), 1u);
    EXPECT_EQ(Load32(text::kTextRendererAddress), object);
    text::g_textRendererImageData.classTable = 0;
}

}  // namespace
