// The stage tests' world: a task list with a parent task, memory mode 4's
// arenas, the stage tables, and the stage's neighbours faked where they are
// reached by address. Stage files are built as offset-table blocks.
#pragma once

#include <cstring>
#include <vector>

#include "game/camera/camera_work.h"
#include "game/fight/ground/ground.h"
#include "game/flow/modes/memory_modes.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/render/lights/stage_environment.h"
#include "game/progress/stage_load.h"
#include "game/progress/transition.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/model_instance.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "game/sound/music.h"

namespace game::progress::testing {

// A stage block: the header word, nine offsets (eight entries and the end),
// then the entries one after the other on 16-byte boundaries.
struct StageBlock {
    std::vector<uint8_t> bytes;
    uint32_t offsets[8] = {};
    uint32_t sizes[8] = {};

    static StageBlock Build(std::initializer_list<uint32_t> entrySizes) {
        StageBlock b;
        uint32_t at = 48;
        int i = 0;
        for (uint32_t size : entrySizes) {
            b.offsets[i] = at;
            b.sizes[i] = size;
            at = (at + size + 15) & ~15u;
            ++i;
        }
        b.bytes.assign(at, 0);
        b.SetWord(0, 8);
        for (int e = 0; e < 8; ++e) b.SetWord(1 + e, b.offsets[e]);
        b.SetWord(9, b.offsets[7] + b.sizes[7]);
        for (int e = 0; e < 8; ++e)
            for (uint32_t k = 0; k < b.sizes[e]; ++k) b.bytes[b.offsets[e] + k] = static_cast<uint8_t>(e + 1);
        return b;
    }
    void SetWord(int i, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
    }
    uint32_t Word(int i) const {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 8) | bytes[4 * i + k];
        return v;
    }
};

class StageFixture : public guest::testing::GuestTest {
protected:
    using A = GuestAddress;
    struct Read {
        int32_t archive, file;
        A buffer, record;
    };

    StageFixture() {
        GuestAddress pool = Alloc(sizeof(framework::TaskManager) + 32 * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(pool, 0, 32);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        parent_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(nullptr), 0, 0, 0, 0, 0, 0);
        parent_->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        flow::SetupModeMemoryLayout(4);
        flow::GetModeControl()->modeTask = parent_;
        // Stage s has file base 100 + 10 s; stage 2 three variants, stage 4 a count of 0, stage 5 of 1.
        StageImageData& k = g_stageImageData;
        camera::StageFileImageData& files = camera::g_stageFileImageData;
        files.stageFileBaseTable = Alloc(2 * camera::kStageCount, 4);
        files.stageVariantCountTable = Alloc(2 * camera::kStageCount, 4);
        k.threeColumnTable = Alloc(3 * 256, 4);
        for (int32_t s = 0; s < camera::kStageCount; ++s) {
            Store16(files.stageFileBaseTable + 2 * s, static_cast<uint16_t>(100 + 10 * s));
            Store16(files.stageVariantCountTable + 2 * s, s == 2 ? 3 : s == 5 ? 1 : 0);
            Store8(k.threeColumnTable + 3 * s, static_cast<uint8_t>(s + 1));
            Store8(k.threeColumnTable + 3 * s + 1, 1);
            Store8(k.threeColumnTable + 3 * s + 2, s == 16 ? 0 : 1);
        }
        k.stageNameFormat = PlaceString("STAGE%02d");
        k.stageMusicVolume = 0.625f;
        block_ = StageBlock::Build({128, 96, render::kEnvironmentRecordSize, 28, 0, 0, 0, 256});
        entry_.Invokes(
            [this](int32_t, int32_t) { return entrySize_ != 0 ? entrySize_ : uint32_t(block_.bytes.size()); });
        read_.Invokes([this](int32_t, int32_t archive, int32_t file, A buffer, A record, A, int32_t, uint32_t, int32_t,
                             int32_t, uint32_t) {
            reads_.push_back({archive, file, buffer, record});
        });
        sounds_.Returns(5);
        soundReady_.Returns(1);
        model_.Returns(1);
    }
    ~StageFixture() override {
        g_stageImageData = {};
        camera::g_stageFileImageData = {};
    }

    GuestPtr<framework::NamedArena> Arena() { return flow::GetNamedArena(kStageArenaIndex); }
    int16_t State() { return flow::CurrentStage()->stageLoadState; }
    void Frame() { framework::RunTaskList(manager_); }
    void Start(int32_t mode) {
        reads_.clear();
        flow::GetModeControl()->currentMode = mode;
        framework::Scheduler()->current = parent_;
        StartStageLoad(5, 7, 0, nullptr);
    }
    // The read of the latest request completes with `bytes` bytes (-1: all).
    void Deliver(const StageBlock& block, A destination = 0, int32_t bytes = -1) {
        ASSERT_FALSE(reads_.empty());
        const Read& r = reads_.back();
        A to = destination != 0 ? destination : r.buffer;
        std::memcpy(HostPtr(to), block.bytes.data(), block.bytes.size());
        Store32(r.record + 12, static_cast<uint32_t>(bytes < 0 ? int32_t(block.bytes.size()) : bytes));
        Store32(r.record + 8, 1);
    }
    void Load() {
        Frame();
        Deliver(block_);
        Frame();
        Frame();
    }
    void EndStage() {
        if (GuestPtr<framework::TaskNode> t = Stage()->stageTask) {
            t->command = framework::kTaskCommandEnd;
            Frame();
        }
        Stage()->stageTask = GuestPtr<framework::TaskNode>(nullptr);
    }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<framework::TaskNode> parent_;
    StageBlock block_;
    uint32_t entrySize_ = 0;
    std::vector<Read> reads_;
    guest::testing::FakeRoutine<decltype(framework::GetLoadEntrySize)> entry_{&framework::GetLoadEntrySize};
    guest::testing::FakeRoutine<decltype(framework::SpawnFileLoadTask)> read_{&framework::SpawnFileLoadTask};
    guest::testing::FakeRoutine<decltype(sound::RegisterStageSounds)> sounds_{&sound::RegisterStageSounds};
    guest::testing::FakeRoutine<decltype(sound::IsSoundManagerReady)> soundReady_{&sound::IsSoundManagerReady};
    guest::testing::FakeRoutine<decltype(sound::SetSoundChannelParams)> channels_{&sound::SetSoundChannelParams};
    guest::testing::FakeRoutine<decltype(sound::StopChannel31)> stop31_{&sound::StopChannel31};
    guest::testing::FakeRoutine<decltype(sound::SetMusicVolume)> volume_{&sound::SetMusicVolume};
    guest::testing::FakeRoutine<decltype(fight::ClearGroundFlags)> clearGround_{&fight::ClearGroundFlags};
    guest::testing::FakeRoutine<decltype(fight::SetUpStageGround)> ground_{&fight::SetUpStageGround};
    guest::testing::FakeRoutine<decltype(render::CreateModelInstance)> model_{&render::CreateModelInstance};
    guest::testing::FakeRoutine<decltype(render::DestroyModelInstance)> destroy_{&render::DestroyModelInstance};
    guest::testing::FakeRoutine<decltype(frontend::ApplyObjectTypeHandlersEntry)> draw_{
        &frontend::ApplyObjectTypeHandlersEntry};
    guest::testing::FakeRoutine<decltype(render::StoreEnvironmentOverride)> override_{
        &render::StoreEnvironmentOverride};
    guest::testing::FakeRoutine<decltype(render::ApplyStageEnvironmentEntry)> environment_{
        &render::ApplyStageEnvironmentEntry};
};

}  // namespace game::progress::testing
