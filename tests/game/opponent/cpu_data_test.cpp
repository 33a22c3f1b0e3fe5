// The opponent data file: the loader task binding what was read, the check
// that refuses a bad file, and the getters of the ready flags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cpu_fixture.h"
#include "game/effects/stage/stage_edges.h"
#include "game/flow/move_list/move_list_record.h"
#include "game/flow/practice/practice_mode.h"
#include "game/framework/arena.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/opponent/cpu_data.h"
#include "game/records/named_arenas.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

namespace game::opponent {
namespace {

using guest::testing::FakeRoutine;
using testing::CpuTest;
using Bytes = std::vector<uint8_t>;

void Put(Bytes& v, size_t at, uint32_t word) {
    v[at] = uint8_t(word >> 24), v[at + 1] = uint8_t(word >> 16), v[at + 2] = uint8_t(word >> 8),
    v[at + 3] = uint8_t(word);
}
Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes out(4 * words.size());
    size_t at = 0;
    for (uint32_t w : words) Put(out, at, w), at += 4;
    return out;
}
Bytes Table(const std::vector<Bytes>& entries) {
    const uint32_t count = static_cast<uint32_t>(entries.size());
    Bytes out(4 + 4 * (count + 1));
    Put(out, 0, count);
    uint32_t offset = static_cast<uint32_t>(out.size());
    for (uint32_t i = 0; i <= count; ++i) {
        Put(out, 4 + 4 * i, offset);
        if (i < count) offset += static_cast<uint32_t>(entries[i].size());
    }
    for (const Bytes& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}
Bytes Actions(std::initializer_list<uint16_t> starts) {
    Bytes out(4 + 48 * starts.size());
    Put(out, 0, static_cast<uint32_t>(starts.size()));
    size_t at = 4;
    for (uint16_t s : starts) out[at + 2] = uint8_t(s >> 8), out[at + 3] = uint8_t(s), at += 48;
    return out;
}

// A data file plan: each entry as the test wants it.
struct FilePlan {
    Bytes sequence = Words({0x00050001, 0x00012000, 3, 0x00050005, 0x00080000});
    Bytes actions = Actions({0, 3, 4});
    Bytes weights = Bytes(kCpuWeightTableBytes, 0);
    int32_t moveRefs = 22, pageRefs = 8;
    Bytes Build() const {
        std::vector<Bytes> moves, pages;
        for (int k = 0; k < moveRefs; ++k) moves.push_back(Bytes(4, uint8_t(k)));
        for (int k = 0; k < pageRefs; ++k) pages.push_back(Bytes(8, uint8_t(k)));
        return Table({sequence, actions, Bytes(3, 2), Bytes{}, weights, Table(moves), Table(pages)});
    }
};

bool Refused(const guest::testing::LogCapture& log) {
    for (const auto& line : log.CategoryLines())
        if (line.text.find("refused") != std::string::npos) return true;
    return false;
}

class CpuDataTest : public CpuTest {
protected:
    CpuDataTest() {
        arena_ = GuestPtr<framework::NamedArena>(Alloc(sizeof(framework::NamedArena)));
        const GuestAddress base = Alloc(0x10000, 16);
        arena_->base = base;
        arena_->current = base;
        arena_->capacity = 0x10000;
        arena_->remaining = 0x10000;
        f0->cpuDataArena = arena_.Address();
        f0->cpuDataBuffer = base;
        node_ = GuestPtr<framework::TaskNode>(Alloc(sizeof(framework::TaskNode)));
        work_ = GuestPtr<CpuDataLoadWork>(node_.Address() + framework::kTaskWorkOffset);
        // The practice readouts as a fight left them.
        GuestPtr<flow::PracticeModeState> practice = flow::GetPracticeModeState();
        practice->lastHit = 12.0f;
        practice->lastFactor = 1.5f;
        practice->freezePhase = 2;
        practice->freezeCountdown = 9;
        for (flow::MoveListRecord& r : practice->moveLists) r.state = 3, r.fighter = 0;
    }
    // Places the file in the fighter's buffer and runs the loader task in the
    // frame its read completed (or, with `complete` false, before).
    void RunLoad(const Bytes& file, bool complete = true) {
        std::memcpy(HostPtr(f0->cpuDataBuffer), file.data(), file.size());
        work_->buffer = f0->cpuDataBuffer;
        work_->dataNumber = 7;
        work_->status = complete ? 1 : 0;
        work_->bytesRead = static_cast<int32_t>(file.size());
        work_->fighterNumber = 0;
        node_->command = 0;
        framework::Scheduler()->current = node_;
        framework::Scheduler()->currentWork = work_.Address();
        RunCpuDataLoadTask();
    }
    GuestAddress Buffer() const { return f0->cpuDataBuffer; }

    GuestPtr<framework::NamedArena> arena_;
    GuestPtr<framework::TaskNode> node_;
    GuestPtr<CpuDataLoadWork> work_;
    FakeRoutine<void(int32_t)> edges_{&effects::BuildOpponentStageEdges};
};

TEST_F(CpuDataTest, BindsTheFileInTheFrameItsReadCompletes) {
    FilePlan plan;
    plan.sequence = Bytes(10, 0);  // 10 bytes: two words
    plan.actions = Actions({0, 1});
    const Bytes file = plan.Build();
    RunLoad(file, false);
    EXPECT_EQ(node_->command, 0);
    EXPECT_EQ(f0->cpuDataLoaded, 0u);
    r0->sequencePhase = 1;
    RunLoad(file);
    EXPECT_EQ(node_->command, 1);  // ends itself
    EXPECT_EQ(f0->cpuDataLoaded, 1u);
    EXPECT_EQ(r0->sequenceLength, 2);
    EXPECT_EQ(r0->sequenceWords, framework::GetOffsetTableEntry(Buffer(), 0));
    EXPECT_EQ(r0->actionCount, 2u);
    EXPECT_EQ(r0->actionTable, framework::GetOffsetTableEntry(Buffer(), 1) + 4);
    EXPECT_EQ(r0->actionWeights, framework::GetOffsetTableEntry(Buffer(), 4));
    for (int k = 0; k < 5; ++k) EXPECT_EQ(r0->dataReadyFlags[k], 1u) << k;
    EXPECT_EQ(r0->conditionSampling, 0u);
    EXPECT_EQ(r0->sequencePhase, 0);
    EXPECT_EQ(arena_->current, Buffer() + ((file.size() + 15) & ~15u));  // the bytes are reserved
    // The practice readouts and move lists are reset for the new data.
    GuestPtr<flow::PracticeModeState> practice = flow::GetPracticeModeState();
    EXPECT_EQ(practice->lastHit, 0.0f);
    EXPECT_EQ(practice->lastFactor, 1.0f);
    EXPECT_EQ(practice->freezePhase, 0);
    EXPECT_EQ(practice->freezeCountdown, 0);
    EXPECT_EQ(practice->moveLists[0].state, 0);
    EXPECT_EQ(practice->moveLists[0].fighter, fight::kFighterRecord0Address);
    EXPECT_EQ(practice->moveLists[1].fighter, fight::kFighterRecord1Address);
    EXPECT_EQ(edges_.callCount(), 1u);  // the round reset ran
    EXPECT_EQ(GetCpuDataReadyFlag1(r0.Address()), 1u);
    EXPECT_EQ(GetCpuDataReadyFlag5(r0.Address()), 1u);
}

// The five data-ready getters, each reached by address, answer their own flag.
TEST_F(CpuDataTest, EachReadyGetterAnswersItsOwnFlag) {
    const GuestAddress getters[5] = {GUEST_ADDRESS_OF(GetCpuDataReadyFlag1), GUEST_ADDRESS_OF(GetCpuDataReadyFlag2),
                                     GUEST_ADDRESS_OF(GetCpuDataReadyFlag3), GUEST_ADDRESS_OF(GetCpuDataReadyFlag4),
                                     GUEST_ADDRESS_OF(GetCpuDataReadyFlag5)};
    for (int set = 0; set < 5; ++set) {
        for (int k = 0; k < 5; ++k) r0->dataReadyFlags[k] = k == set ? 1 : 0;
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(CallGuest<uint32_t>(getters[k], r0.Address()), k == set ? 1u : 0u) << set << " " << k;
    }
}

TEST_F(CpuDataTest, NestedEntriesLandInTheirSlots) {
    GuestPtr<flow::MoveListRecord> m = flow::MoveListRecordOf(0);
    m->dataRefs[35] = 9, m->dataRefs[36] = 9, m->dataRefs[20] = 9;
    RunLoad(FilePlan{}.Build());
    const GuestAddress moves = framework::GetOffsetTableEntry(Buffer(), 5);
    const GuestAddress pages = framework::GetOffsetTableEntry(Buffer(), 6);
    const int slots[22] = {0, 1, 21, 31, 32, 33, 34, 3, 23, 12, 5, 25, 14, 6, 26, 15, 7, 27, 16, 8, 28, 17};
    for (int k = 0; k < 22; ++k) EXPECT_EQ(m->dataRefs[slots[k]], framework::GetOffsetTableEntry(moves, k)) << k;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(m->pageTables[k], framework::GetOffsetTableEntry(pages, k)) << k;
    EXPECT_EQ(m->dataRefs[35], 0u);
    EXPECT_EQ(m->dataRefs[36], 0u);
    EXPECT_EQ(m->dataRefs[20], 0u);
    EXPECT_EQ(flow::MoveListRecordOf(1).Address(), 0x825659E4u + 276);
}

// Mended: the loader checks the file before binding; a refused file binds
// nothing and leaves the flags at 0.
TEST_F(CpuDataTest, BadFilesAreRefused) {
    struct Case {
        const char* what;
        Bytes file;
    };
    std::vector<Case> cases;
    {
        FilePlan p;
        p.actions = Actions({0, 5});  // five words: start 5 is past the end
        cases.push_back({"start past the words", p.Build()});
    }
    {
        FilePlan p;
        p.weights = Bytes(kCpuWeightTableBytes - 2, 0);
        cases.push_back({"short weights", p.Build()});
    }
    {
        FilePlan p;
        p.moveRefs = 21;
        cases.push_back({"21 move references", p.Build()});
    }
    {
        FilePlan p;
        p.pageRefs = 7;
        cases.push_back({"7 page references", p.Build()});
    }
    {
        FilePlan p;
        Bytes actions = Actions({0});
        Put(actions, 0, 2);  // says two, holds one
        p.actions = actions;
        cases.push_back({"count past the table", p.Build()});
    }
    {
        FilePlan p;
        Bytes actions(4 + 48 * 497, 0);
        Put(actions, 0, 497);
        p.actions = actions;
        cases.push_back({"497 actions", p.Build()});
    }
    {
        Bytes file = FilePlan{}.Build();
        Put(file, 4 + 4 * 2, 0x7FFF0000);  // entry 2 begins outside
        cases.push_back({"offset outside", file});
    }
    {
        Bytes file = FilePlan{}.Build();
        const uint32_t entry1 = uint32_t(file[8]) << 24 | uint32_t(file[9]) << 16 | uint32_t(file[10]) << 8 | file[11];
        Put(file, 4 + 4 * 2, entry1 - 4);  // entry 2 before entry 1: not ascending
        cases.push_back({"offsets descending", file});
    }
    cases.push_back({"too short for the table", Bytes(20, 0)});
    for (const Case& c : cases) {
        EXPECT_NE(CheckCpuDataFile(PlaceBytes(c.file.data(), static_cast<uint32_t>(c.file.size())),
                                   static_cast<uint32_t>(c.file.size())),
                  nullptr)
            << c.what;
        guest::testing::LogCapture log("io");
        for (auto& flag : r0->dataReadyFlags) flag = 0;
        f0->cpuDataLoaded = 0;
        r0->actionCount = 77;
        arena_->current = arena_->base;
        arena_->remaining = 0x10000;
        arena_->used = 0;
        RunLoad(c.file);
        EXPECT_EQ(f0->cpuDataLoaded, 0u) << c.what;
        EXPECT_EQ(r0->dataReadyFlags[0], 0u) << c.what;
        EXPECT_EQ(r0->actionCount, 77u) << c.what;
        EXPECT_EQ(node_->command, 1) << c.what;
        EXPECT_NE(Refused(log), false) << c.what;
    }
    EXPECT_EQ(flow::GetPracticeModeState()->lastHit, 12.0f);  // no data: the readouts stay
    // The same plan unchanged passes.
    const Bytes good = FilePlan{}.Build();
    EXPECT_EQ(CheckCpuDataFile(PlaceBytes(good.data(), static_cast<uint32_t>(good.size())),
                               static_cast<uint32_t>(good.size())),
              nullptr);
}

TEST_F(CpuDataTest, AFileTheArenaCannotHoldIsRefused) {
    arena_->capacity = 0x100;
    arena_->remaining = 0x100;
    RunLoad(FilePlan{}.Build());
    EXPECT_EQ(f0->cpuDataLoaded, 0u);
    EXPECT_EQ(r0->dataReadyFlags[0], 0u);
}

TEST_F(CpuDataTest, RequestResetsTheRecordAndStartsNothingWithoutADataNumber) {
    f0->cpuDataNumber = -1;
    for (auto& flag : r0->dataReadyFlags) flag = 1;
    r0->tactic = 5;
    RequestCpuDataLoad(f0.Address(), 0x20400000);
    EXPECT_EQ(f0->cpuDataBuffer, 0x20400000u);
    EXPECT_EQ(r0->tactic, 0);
    EXPECT_EQ(r0->dataReadyFlags[2], 1u);  // kept
    // A data number whose file is not there (no archive) clears the flags and
    // starts no read.
    f0->cpuDataNumber = 3;
    guest::testing::LogCapture log("io");
    RequestCpuDataLoad(f0.Address(), arena_->base);
    EXPECT_EQ(r0->dataReadyFlags[2], 0u);
    EXPECT_NE(Refused(log), false);
}

}  // namespace
}  // namespace game::opponent
