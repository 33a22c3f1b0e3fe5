// A fight's loading world: both fighter records with their arenas, a task
// list driven frame by frame, an archive of fighter files the tests build and
// read through real file-load tasks, and fakes for the neighbours not built
// yet (models, sounds, the front-end's tables).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/character_info.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/framework/arena.h"
#include "game/framework/file_load_task.h"
#include "game/framework/offset_table.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/pages/character_tables.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/archive_builder.h"
#include "game/platform/files/archive_mount.h"
#include "game/platform/files/file_read_data.h"
#include "game/platform/files/file_read_fixture.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/model_instance.h"
#include "game/render/view_records.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_packs.h"
#include "support/fake_routine.h"
#include "support/motion_encoder.h"
#include "support/variant_table.h"

namespace game::fight::testing {

inline constexpr uint32_t kArenaBytes = 0x40000;

// An offset-table block (big-endian words): a count, then the offsets, then
// the entries' bytes.
inline std::vector<uint8_t> OffsetFile(const std::vector<std::vector<uint8_t>>& entries) {
    const uint32_t count = static_cast<uint32_t>(entries.size());
    std::vector<uint8_t> out(4 + 4 * (count + 1));
    auto put = [&](size_t at, uint32_t v) {
        out[at] = uint8_t(v >> 24), out[at + 1] = uint8_t(v >> 16), out[at + 2] = uint8_t(v >> 8),
        out[at + 3] = uint8_t(v);
    };
    put(0, count);
    uint32_t offset = static_cast<uint32_t>(out.size());
    for (uint32_t i = 0; i < count; ++i) {
        put(4 + 4 * i, offset);
        offset += static_cast<uint32_t>(entries[i].size());
    }
    put(4 + 4 * count, offset);
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

// Shape data of no shapes: the end marker.
inline std::vector<uint8_t> NoShapes() { return {0x80, 0x00, 0x00, 0x00}; }

// A part data block: model, sound and (empty) shape entries.
inline std::vector<uint8_t> PartFile(uint8_t seed) {
    return OffsetFile({std::vector<uint8_t>(32, seed), std::vector<uint8_t>(16, uint8_t(seed + 1)), NoShapes()});
}

// A character file plan: the entries' sizes where a test wants them changed.
struct CharacterPlan {
    uint32_t extraSound = 16;  // entry 12
    uint32_t text = 0;         // entry 6
    uint32_t entry3 = 16;
    std::vector<uint8_t> defaultPart = PartFile(0x40);
    std::vector<uint8_t> shapes = NoShapes();
    std::vector<uint8_t> voiceLines = std::vector<uint8_t>(16, 0x44);  // entry 4
};

// One sphere record (kind 0, id 1), then the end marker.
inline std::vector<uint8_t> OneSphere() {
    std::vector<uint8_t> r(32, 0);
    r[3] = 1;
    const std::vector<uint8_t> end = NoShapes();
    r.insert(r.end(), end.begin(), end.end());
    return r;
}

inline std::vector<uint8_t> CharacterFile(const CharacterPlan& p) {
    std::vector<std::vector<uint8_t>> e(14);
    e[0] = std::vector<uint8_t>(64, 0x11);
    e[1] = p.shapes;
    e[2] = std::vector<uint8_t>(16, 0x22);
    e[3] = std::vector<uint8_t>(p.entry3, 0x33);
    e[4] = p.voiceLines;
    e[6] = std::vector<uint8_t>(p.text, 0);
    e[12] = std::vector<uint8_t>(p.extraSound, 0x55);
    e[13] = p.defaultPart;
    return OffsetFile(e);
}

// A clip bank of one small compressed motion (ten frames of two values).
inline std::vector<uint8_t> SmallClipBank() {
    guest::testing::MotionPlan plan;
    for (int16_t f = 0; f < 10; ++f) plan.rows.push_back({static_cast<int16_t>(3 * f), static_cast<int16_t>(-f * f)});
    return guest::testing::BuildMotionBank({guest::testing::EncodeMotion(plan)});
}

// The second data file: an empty motion-bank block (little-endian zeros
// convert), the clip bank, then a small entry.
inline std::vector<uint8_t> SecondFile(uint32_t motionBytes = sizeof(MotionBankBlock),
                                       std::vector<uint8_t> clipBank = SmallClipBank()) {
    return OffsetFile({std::vector<uint8_t>(motionBytes, 0), std::move(clipBank), std::vector<uint8_t>(16, 2)});
}

class FighterLoadTest : public files_test::FileReadTest {
protected:
    FighterLoadTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 64 * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, 64);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        for (int character = 1; character <= 32; ++character) variants_.SetSlot(character, 0);
        Store32(platform::kRootPathTable, Str("data"));
        // The view pass the task list runs in.
        GuestAddress view = Alloc(5040);
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
        root_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = framework::kGenericTaskDescriptorAddress;
        PlaceText(image::kDataNameFormat, "d%02d_%02d");
        PlaceText(image::kSecondDataNameFormat, "s%03d");
        Store32(kDefaultPartStoreWordAddress, Alloc(2 * kDefaultPartStoreBytes, 16));
        // Characters 1..3 and 19, 24, 25 exist with four entries; character c's
        // files start at member 4 * (c % 4).
        for (int32_t c : {1, 2, 3, 19, 24, 25}) {
            GuestPtr<CharacterInfoRecord> r(kCharacterInfoTableAddress + sizeof(CharacterInfoRecord) * c);
            r->present = 1;
            r->entryCount = 4;
            Store16(kCharacterBaseNumberTableAddress + 2 * c, static_cast<uint16_t>(0));
        }
        // The shared fight data: entry 9 names the part sound entries.
        std::vector<uint8_t> shared = OffsetFile(std::vector<std::vector<uint8_t>>(10, std::vector<uint8_t>(64, 0)));
        GuestAddress sharedBlock = Alloc(static_cast<uint32_t>(shared.size()), 16);
        std::memcpy(HostPtr(sharedBlock), shared.data(), shared.size());
        FighterShared()->sharedFightData = sharedBlock;
        // The layer motions' common bank.
        std::vector<uint8_t> layer = OffsetFile({std::vector<uint8_t>(64, 0)});
        GuestAddress layerBlock = Alloc(static_cast<uint32_t>(layer.size()), 16);
        std::memcpy(HostPtr(layerBlock), layer.data(), layer.size());
        Store32(kLayerMotionBlockWordAddress, layerBlock);
        StoreFloat(kOneAddress, 1.0f);
        StoreFloat(kBodyRadiusAddress, 0.75f);
        flow::GetGameState()->sceneState = 18;  // no round reset after the second file

        for (int i = 0; i < 2; ++i) {
            GuestPtr<FighterRecord> f = GetFighterRecord(i);
            f->fighterIndex = static_cast<int8_t>(i);
            f->opponent = GetFighterRecord(1 - i);
            f->params = GuestPtr<FighterParamRecord>(Alloc(sizeof(FighterParamRecord)));
            f->characterArena = NewArena();
            f->characterData = GuestPtr<CharacterDataRecord>(NewArena().Address());
            f->characterId = 1;
            f->colourA = 1;
            f->bodyNumber = 1;
            f->short8C = 1;
            f->boneMatrices = BoneMatrixBuffer(f, 0);
            f->loadState1 = 0;
            f->loadState2 = 0;
            f->loadState3 = 0;
            task_[i] =
                framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, static_cast<int16_t>(100 + i), 0, 0, 0, 0);
            task_[i]->descriptor = framework::kGenericTaskDescriptorAddress;
            FighterTaskWork(task_[i].Address())->fighter = f;
            FighterTaskWork(task_[i].Address())->fighterIndex = i;
        }
        f0 = GetFighterRecord(0);
        f1 = GetFighterRecord(1);
        createModel_.Returns(1);
    }

    void PlaceText(GuestAddress at, const char* text) { std::memcpy(HostPtr(at), text, std::strlen(text) + 1); }

    GuestPtr<framework::NamedArena> NewArena() {
        GuestPtr<framework::NamedArena> a(Alloc(sizeof(framework::NamedArena), 16));
        framework::InitArenaNamed(a, Str("fighter"), Alloc(kArenaBytes, 2048), kArenaBytes);
        return a;
    }

    // The main archive holds five archives; the fifth (archive 5) holds the
    // fighter files.
    void Mount(const std::vector<std::vector<uint8_t>>& members) {
        std::vector<std::vector<uint8_t>> inner;
        for (int i = 0; i < 4; ++i) inner.push_back(files_test::BuildArchive({Pattern(100, uint8_t(i))}).bytes);
        inner.push_back(files_test::BuildArchive(members).bytes);
        MakeFile("data/MAIN.ARC", files_test::BuildArchive(inner).bytes);
        Store32(platform::kMountTable + 0, 0);
        Store32(platform::kMountTable + 4, Str("MAIN.ARC"));
        Store32(platform::kMountTable + 8, 0);
        for (int n = 1; n <= 5; ++n) {
            Store32(platform::kMountTable + 12 * n, 0);
            Store32(platform::kMountTable + 12 * n + 4, 1);
            Store32(platform::kMountTable + 12 * n + 8, 0);
        }
        Store32(platform::kMountTable + 12 * 6 + 4, 0);
        GuestAddress owner = Alloc(4);
        platform::StartArchiveMountTask(framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0), owner);
        for (int i = 0; i < 500 && !(Load32(owner) == 0 && platform::IsArchiveReadBusy() == 0); ++i) Pump();
        ASSERT_EQ(Load32(owner), 0u);
    }

    // The standard set: members 0..3 character files, 16 and 17 part files,
    // 28 and 32 second data files.
    void MountStandard(const CharacterPlan& plan = {}, std::vector<uint8_t> second = SecondFile()) {
        std::vector<std::vector<uint8_t>> m(40, Pattern(64, 9));
        for (int k = 0; k < 4; ++k) m[k] = CharacterFile(plan);
        m[16] = PartFile(0x60);
        m[17] = PartFile(0x70);
        m[32] = second;
        m[28] = std::move(second);
        Mount(m);
    }

    void Pump() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        platform::PumpArchiveRequests();
        WaitForWorkerIdle();
    }

    // One frame: each fighter's loading steps as its update task runs them,
    // then the task list (load tasks, draw tasks) and the archive pump.
    void Frame(bool second = false) {
        for (int i = 0; i < 2; ++i) {
            framework::SchedulerContextSave save;
            framework::MakeTaskCurrent(task_[i]);
            GuestPtr<FighterRecord> f = GetFighterRecord(i);
            UpdateFighterCharacterLoad(f, task_[i]);
            if (second) UpdateFighterDataLoad(f);
        }
        Pump();
    }

    // Frames until `done`, at most `limit`; -1 when it never held.
    template <typename Done>
    int FramesUntil(Done done, int limit = 300, bool second = false) {
        for (int n = 0; n < limit; ++n) {
            if (done()) return n;
            Frame(second);
        }
        return done() ? limit : -1;
    }

    // The states fighter 0's character load passed through, repeats folded.
    std::vector<int32_t> CharacterStates(int limit = 300) {
        std::vector<int32_t> seen{f0->loadState1};
        for (int n = 0; n < limit && f0->loadState1 != kLoadStateReady && f0->loadState1 != 6; ++n) {
            Frame();
            if (seen.back() != f0->loadState1) seen.push_back(f0->loadState1);
        }
        return seen;
    }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<framework::TaskNode> root_, task_[2];
    GuestPtr<FighterRecord> f0, f1;
    guest::testing::FakeRoutine<decltype(render::CreateModelInstance)> createModel_{&render::CreateModelInstance};
    guest::testing::FakeRoutine<decltype(render::DestroyModelInstance)> destroyModel_{&render::DestroyModelInstance};
    guest::testing::FakeRoutine<decltype(render::GetInstancePartCount)> headerWord_{&render::GetInstancePartCount};
    guest::testing::FakeRoutine<decltype(render::GetInstancePartRecords)> headerData_{&render::GetInstancePartRecords};
    // The front end's variant table, read for the part items: every character
    // shares slot 0 (see FighterLoadTest's constructor).
    guest::testing::VariantTableFixture variants_{[this](uint32_t size) { return Alloc(size, 16); }};
    guest::testing::FakeRoutine<decltype(flow::ChooseBorrowedCharacter)> borrow_{&flow::ChooseBorrowedCharacter};
};

}  // namespace game::fight::testing
