// The state hash of the headless runner: what it reads, what it leaves out,
// how never-written heap bytes count, and how a difference is named.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/framework/framework_data.h"
#include "game/framework/task_end.h"
#include "game/main/game_main.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/platform/data_pages.h"
#include "game/platform/files/decompress.h"
#include "game/platform/timer.h"
#include "game/records/fighter_record.h"
#include "game/render/frame/render_pass.h"
#include "game/render/frame_globals.h"
#include "game/sound/sound_dispatch.h"
#include "game/sound/sound_manager.h"
#include "programs/matchrun/state_hash.h"
#include "programs/matchrun/untouched_pages.h"
#include "programs/matchrun/written_pages.h"
#include "standins/crt/heap.h"
#include "support/child_run.h"
#include "support/fight_hud_world.h"
#include "support/guest_fixture.h"
#include "support/lzx_writer.h"

namespace {

using namespace guest;
using matchrun::DescribeFirstDifference;
using matchrun::Snapshot;
using matchrun::TakeSnapshot;

class StateHashTest : public guest::testing::GuestTest {
protected:
    ~StateHashTest() override { crt::SetHeapFillByte(-1); }
    static uint64_t Hash(const matchrun::MarkBytes& marks = {}) { return matchrun::StateHash(marks); }
};

TEST_F(StateHashTest, SimulationStateCountsOutputAndHostTimingDoNot) {
    const uint64_t before = Hash();
    // Output and host timing: the draw-command list, the timer stamp.
    Store32(game::render::kRenderCommandListAddress + 64, 0x12345678);
    Store64(game::platform::kTimerStamp, 99);
    game::input::PadTime()->vblankCounter = 1234u;  // the display clock's count
    EXPECT_EQ(Hash(), before);
    // Simulation state: a fighter's record, an image global, a data page, a heap block.
    struct Case {
        const char* what;
        GuestAddress at;
    };
    const GuestAddress block = crt::HeapAlloc(64);
    for (const Case& c :
         {Case{"fighter", game::fight::kFighterRecord1Address + 100}, Case{"image", 0x82500000},
          Case{"framework page", 0x1BFE0010}, Case{"sound page", 0x1BF40010}, Case{"heap", block + 8}}) {
        const uint64_t was = Hash();
        Store8(c.at, static_cast<uint8_t>(Load8(c.at) + 1));
        EXPECT_NE(Hash(), was) << c.what;
    }
    // A block freed leaves the hash.
    const uint64_t live = Hash();
    crt::HeapFree(block);
    EXPECT_NE(Hash(), live);
}

// A pass walks the heap's blocks again only where the walk could find
// something else (a block served or given back, another block left out): a
// heap as it was keeps the last pass's heap ranges. Each pass hashes as a
// fresh walk of the heap does, whatever changed since the pass before.
TEST_F(StateHashTest, APassHashesAsAFreshWalkOfTheHeapWhateverChangedSince) {
    const matchrun::MarkBytes marks = {0xA5, 0x5A};
    const auto fresh = [&] { return matchrun::HashRanges(matchrun::CollectHashRanges(true), marks); };
    GuestPtr<game::render::RenderGlobals> globals = game::render::RenderGlobalsBlock();
    const GuestAddress device = globals->device;
    GuestAddress a = crt::HeapAlloc(256), b = 0;
    ASSERT_NE(a, 0u);
    const struct {
        const char* what;
        std::function<void()> change;
    } kSteps[] = {
        {"nothing", [] {}},
        {"nothing again", [] {}},
        {"a block served", [&] { b = crt::HeapAlloc(512); }},
        {"a block's bytes written", [&] { Store32(b + 8, 0x01020304); }},
        {"a block given back", [&] { crt::HeapFree(a); }},
        {"a block served where one was given back", [&] { a = crt::HeapAlloc(256); }},
        {"a block left out as the device's", [&] { globals->device = b; }},
        {"the block taken in again", [&] { globals->device = device; }},
        {"both given back",
         [&] {
             crt::HeapFree(a);
             crt::HeapFree(b);
         }},
    };
    uint64_t last = Hash(marks);
    EXPECT_EQ(last, fresh()) << "the first pass";
    for (const auto& step : kSteps) {
        step.change();
        const uint64_t pass = Hash(marks);
        EXPECT_EQ(pass, fresh()) << step.what;
        if (std::strncmp(step.what, "nothing", 7) == 0) EXPECT_EQ(pass, last) << step.what;
        else EXPECT_NE(pass, last) << step.what;
        last = pass;
    }
}

// A pass over the same ranges as the pass before it goes over the same pages
// without laying them out again: a write since still counts, and so does one
// made after a pass of another kind came between (a pass of the region
// hashes over a list of its own).
TEST_F(StateHashTest, APassOverTheSameRangesAsTheLastCountsEveryWriteSince) {
    const GuestAddress block = crt::HeapAlloc(3 * 4096);
    ASSERT_NE(block, 0u);
    for (const matchrun::MarkBytes& marks : {matchrun::MarkBytes{}, matchrun::MarkBytes{0xA5, 0x5A}}) {
        const uint64_t before = Hash(marks);
        ASSERT_EQ(Hash(marks), before);
        const struct {
            const char* what;
            std::function<void()> between;
        } kCases[] = {
            {"passes running", [] {}},
            {"a pass of the region hashes between", [&] { matchrun::HashRegions(1, marks); }},
            {"a fresh list hashed between",
             [&] { matchrun::HashRanges(matchrun::CollectHashRanges(!marks.empty()), marks); }},
        };
        for (const auto& c : kCases) {
            for (const GuestAddress at : {block, block + 4096 + 17, block + 3 * 4096 - 1}) {
                c.between();
                Store8(at, static_cast<uint8_t>(Load8(at) ^ 0x40));
                EXPECT_NE(Hash(marks), before) << c.what << " " << std::hex << at;
                Store8(at, static_cast<uint8_t>(Load8(at) ^ 0x40));
                EXPECT_EQ(Hash(marks), before) << c.what << " " << std::hex << at;
            }
        }
    }
    crt::HeapFree(block);
}

// The hash takes pages the host never backed in as zeros without reading
// them: a write anywhere still counts, at either end of every range and in
// the middle of a large block nobody has touched.
TEST_F(StateHashTest, AWriteAnywhereInTheHashedRangesChangesTheHash) {
    const GuestAddress large = crt::HeapAlloc(8u << 20);
    ASSERT_NE(large, 0u);
    const GuestAddress middle = large + (4u << 20) + 100;
    {
        matchrun::UntouchedPages pages;
        if (!pages.Untouched(middle)) GTEST_LOG_(INFO) << "the host's page map cannot be read: every page is read";
    }
    std::vector<GuestAddress> places = {middle};
    for (const matchrun::HashRange& r : matchrun::CollectHashRanges(false)) {
        places.push_back(r.begin);
        places.push_back(r.end - 1);
    }
    for (const matchrun::MarkBytes& marks : {matchrun::MarkBytes{}, matchrun::MarkBytes{0xA5, 0x5A}}) {
        for (GuestAddress at : places) {
            const uint64_t was = Hash(marks);
            const uint8_t old = Load8(at);
            Store8(at, static_cast<uint8_t>(old + 0x11));
            EXPECT_NE(Hash(marks), was) << std::hex << at;
            Store8(at, old);
            EXPECT_EQ(Hash(marks), was) << std::hex << at;
        }
    }
    // A child process keeps the memory but not what the parent's hashes knew
    // of its pages: a write there counts as well.
    for (const matchrun::MarkBytes& marks : {matchrun::MarkBytes{}, matchrun::MarkBytes{0xA5, 0x5A}}) {
        const uint64_t before = Hash(marks);
        struct Child {
            uint64_t same, written;
        };
        const Child child = guest::testing::RunInChildProcess<Child>([&] {
            Child c{Hash(marks), 0};
            Store8(middle + 8192, 7);
            c.written = Hash(marks);
            return c;
        });
        EXPECT_EQ(child.same, before) << marks.size();
        EXPECT_NE(child.written, before) << marks.size();
    }
}

// A page the frames write pass after pass is left open and read every pass,
// and protected again once what it holds stands: every value it takes still
// counts, it hashes steadily once left alone, a later write still counts, and
// the hashes kept of unwritten pages give what the bytes give. A page written
// with the same bytes pass after pass is protected again and again, and a
// page written every few passes is left open: a write of another value counts
// wherever it falls.
TEST_F(StateHashTest, APageWrittenPassAfterPassCountsEveryTimeAndWhenItCools) {
    const GuestAddress block = crt::HeapAlloc(64u << 10);
    ASSERT_NE(block, 0u);
    const GuestAddress hot = block + 3 * 4096 + 40;
    const GuestAddress cold = block + 9 * 4096 + 7;
    constexpr uint32_t kQuiet = matchrun::WrittenPages::kLongestWait;
    for (const matchrun::MarkBytes& marks : {matchrun::MarkBytes{}, matchrun::MarkBytes{0xA5, 0x5A}}) {
        uint64_t last = Hash(marks);
        for (uint32_t pass = 0; pass < 6 * matchrun::WrittenPages::kOpenGap; ++pass) {
            Store8(hot, static_cast<uint8_t>(pass + 1));
            const uint64_t h = Hash(marks);
            EXPECT_NE(h, last) << pass;
            last = h;
        }
        for (uint32_t pass = 0; pass < 8; ++pass) EXPECT_EQ(Hash(marks), last) << pass;
        Store8(hot, 0xEE);
        EXPECT_NE(Hash(marks), last);
        last = Hash(marks);
        // The same byte written pass after pass, past the longest wait.
        for (uint32_t pass = 0; pass < kQuiet + 8; ++pass) {
            Store8(hot, 0xEE);
            EXPECT_EQ(Hash(marks), last) << pass;
        }
        Store8(hot, 0xEF);
        EXPECT_NE(Hash(marks), last);
        last = Hash(marks);
        // A new value every third pass.
        for (uint32_t pass = 0; pass < 4 * matchrun::WrittenPages::kOpenGap; ++pass) {
            if (pass % 3 == 0) Store8(hot, static_cast<uint8_t>(0x10 + pass));
            const uint64_t h = Hash(marks);
            if (pass % 3 == 0) EXPECT_NE(h, last) << pass;
            else EXPECT_EQ(h, last) << pass;
            last = h;
        }
        Store8(cold, 0x33);
        EXPECT_NE(Hash(marks), last);
        Store8(cold, 0);
        Store8(hot, 0);
        // The live hashes against the same bytes hashed from a copy.
        const matchrun::FrameRegions live = matchrun::HashRegions(1, marks);
        Snapshot s = TakeSnapshot(marks);
        s.frame = 1;
        const matchrun::FrameRegions fromBytes = matchrun::HashRegions(s);
        ASSERT_EQ(fromBytes.regions.size(), live.regions.size());
        for (size_t i = 0; i < live.regions.size(); ++i)
            EXPECT_EQ(fromBytes.regions[i].hash, live.regions[i].hash) << live.regions[i].region;
    }
}

// The tracker answers the device's question (may these bytes have been
// written since that moment?) from its scans and the kernel's marks: a write
// between two scans counts at once, a write a scan took in counts for the
// moments before that scan, and bytes it never tracked always count.
TEST_F(StateHashTest, TheTrackerSaysWhetherBytesMayHaveBeenWrittenSinceAMoment) {
    const GuestAddress block = crt::HeapAlloc(64u << 10);
    ASSERT_NE(block, 0u);
    matchrun::WrittenPages& pages = matchrun::WrittenPages::Instance();
    Hash();
    Hash();
    const uint32_t moment = pages.Pass();
    ASSERT_NE(moment, 0u);
    const GuestAddress begin = block + 5 * 4096 + 100, end = begin + 2 * 4096;
    EXPECT_FALSE(pages.WrittenSinceMoment(begin, end, moment));
    Store8(block + 12 * 4096, 1);  // beside them
    EXPECT_FALSE(pages.WrittenSinceMoment(begin, end, moment));
    Store8(begin + 4096 + 3, 7);
    EXPECT_TRUE(pages.WrittenSinceMoment(begin, end, moment));
    EXPECT_FALSE(pages.WrittenSinceMoment(begin, begin + 64, moment));  // another page of them
    Hash();
    EXPECT_TRUE(pages.WrittenSinceMoment(begin, end, moment));
    const uint32_t later = pages.Pass();
    EXPECT_FALSE(pages.WrittenSinceMoment(begin, end, later));
    EXPECT_TRUE(pages.WrittenSinceMoment(begin, end, 0));  // no moment
    // Guest memory no pass reads is not tracked.
    EXPECT_TRUE(pages.WrittenSinceMoment(0x70000000, 0x70000040, later));
}

// The data pages hashed are every page of their area, whether the game's
// list of data pages names it or not, each named page by its name.
TEST_F(StateHashTest, EveryDataPageIsHashed) {
    using game::platform::kDataPageSize;
    for (GuestAddress page = game::platform::kDataPagesBegin; page < game::platform::kDataPagesEnd;
         page += kDataPageSize) {
        for (GuestAddress at : {page, page + kDataPageSize / 2 + 3, page + kDataPageSize - 1}) {
            const uint64_t was = Hash();
            Store8(at, static_cast<uint8_t>(Load8(at) + 1));
            EXPECT_NE(Hash(), was) << std::hex << at;
        }
    }
    const std::vector<matchrun::HashRange> ranges = matchrun::CollectHashRanges(false);
    for (const game::platform::DataPage& p : game::platform::GameDataPages()) {
        bool named = false;
        for (const matchrun::HashRange& r : ranges)
            named |= r.name == p.name && r.begin <= p.address && p.address < r.end;
        EXPECT_TRUE(named) << p.name;
    }
}

// The sound pages are simulation state: what the sound front-end keeps there
// decides what a request does. A delayed request waits in a task of its own
// when one of the manager's sixteen request slots is free and is dropped when
// they are all busy, so two scenes that differ only in a busy slot must hash
// apart before the request, as they part after it.
TEST_F(StateHashTest, ASoundPageTheSimulationReadsIsHashed) {
    using namespace game;
    const GuestAddress block = crt::HeapAlloc(sizeof(framework::TaskManager) + 32 * sizeof(framework::TaskNode) + 16);
    framework::Scheduler()->manager = framework::InitTaskManager(block, 0, 32);
    framework::Scheduler()->currentLevel = 0xFF;
    framework::InstallGenericTaskDescriptor();
    // A manager of one pool of one class-0 bank holding one sound.
    GuestPtr<sound::SoundManager> manager = sound::TheSoundManager();
    GuestPtr<sound::SoundPoolEntry> pool(crt::HeapAlloc(sizeof(sound::SoundPoolEntry)));
    pool->classCount[0] = 1;
    manager->magic = sound::kSoundManagerMagic;
    manager->poolCount = 1;
    manager->poolTable = pool;
    manager->bankHeaderBase = sound::kBankHeaderArea;
    manager->headerStride = 2048;
    sound::BankHeaderOf(manager, 0)->count = 1;
    for (uint32_t i = 0; i + 1 < sound::kPendingSlotCount; ++i) manager->pending[i] = block;  // busy
    const auto request = [] {
        return sound::PlaySoundRequestAlt(sound::TheSoundManager(), 0, 0, 0, 5, GuestPtr<sound::VoiceRef>(nullptr));
    };
    struct Scene {
        uint64_t before, after;
        int32_t result;
    };
    const auto scene = [&](bool lastSlotBusy) {
        const Snapshot start = TakeSnapshot({});
        manager->pending[sound::kPendingSlotCount - 1] = lastSlotBusy ? block : 0u;
        Scene out{Hash(), 0, request()};
        out.after = Hash();
        matchrun::RestoreState({start});
        return out;
    };
    const Scene free = scene(false), busy = scene(true);
    EXPECT_EQ(free.result, 0) << "queued in a task";
    EXPECT_EQ(busy.result, 1) << "dropped";
    EXPECT_NE(free.after, busy.after);
    EXPECT_NE(free.before, busy.before) << "the busy slot the request reads is part of the state";
}

TEST_F(StateHashTest, NeverWrittenHeapBytesHashAlikeAndValuesMadeFromThemDoNot) {
    const matchrun::MarkBytes marks = {0xA5, 0x5A};
    crt::SetHeapFillByte(0xA5);
    const GuestAddress a = crt::HeapAlloc(40);
    Store32(a, 0x01020304);  // written; the rest is still the fill
    const uint64_t withA5 = Hash(marks);
    // The same block as a run filling with 0x5A would leave it.
    std::memset(HostPtr(a + 4), 0x5A, 36);
    EXPECT_EQ(Hash(marks), withA5);
    // A value computed from a byte nobody wrote (0x5A + 1 here, 0xA5 + 1 there).
    Store8(a + 9, 0x5B);
    EXPECT_NE(Hash(marks), withA5);
    // Without marks every byte counts as it is.
    Store8(a + 9, 0x5A);
    EXPECT_NE(Hash(), Hash(marks));
    // Outside the heap blocks mark bytes count as they are, in a page read
    // and in a page known to hold one byte (hashed twice, so the second time
    // it is known).
    const GuestAddress page = 0x1BF10000;
    std::memset(HostPtr(page), 0xA5, 0x10000);
    Hash(marks);
    const uint64_t allA5 = Hash(marks);
    std::memset(HostPtr(page), 0x5A, 0x10000);
    Hash(marks);
    EXPECT_NE(Hash(marks), allA5);
}

TEST_F(StateHashTest, TheFirstDifferenceIsNamedByFieldNodeOrBlock) {
    // A fighter record field.
    const Snapshot before = TakeSnapshot({});
    game::fight::GetFighterRecord(1)->health = 3.0f;
    Snapshot after = TakeSnapshot({});
    std::string where = DescribeFirstDifference(before, after);
    EXPECT_NE(where.find("fighter record 1 field health"), std::string::npos) << where;
    EXPECT_EQ(DescribeFirstDifference(after, after), "");

    // A task node of the pool, with its priority and update routine.
    using game::framework::kTaskWorkOffset;
    using game::framework::TaskNode;
    const GuestAddress pool = crt::HeapAlloc(game::main::kTaskPoolBlockBytes);
    std::memset(HostPtr(pool), 0, game::main::kTaskPoolBlockBytes);
    Store32(game::framework::kTaskPoolBlockWord, pool);
    GuestPtr<TaskNode> node(pool + sizeof(TaskNode) * 3);  // node 2 after the manager
    node->priority = int16_t{150};
    node->wordB = 0x821CCB10u;
    const Snapshot pooled = TakeSnapshot({});
    Store8(node.Address() + kTaskWorkOffset + 8, 1);
    where = DescribeFirstDifference(pooled, TakeSnapshot({}));
    EXPECT_NE(where.find("task node 2 work area +0x8 (priority 150, update routine 821CCB10"), std::string::npos)
        << where;

    // Any other heap block, by its address and size; and a block that is
    // missing in the other run.
    const GuestAddress block = crt::HeapAlloc(100);
    const Snapshot plain = TakeSnapshot({});
    Store8(block + 5, 9);
    where = DescribeFirstDifference(plain, TakeSnapshot({}));
    char expected[64];
    std::snprintf(expected, sizeof expected, "heap block %08X (104 bytes) +0x5", block);
    EXPECT_NE(where.find(expected), std::string::npos) << where;
    crt::HeapFree(block);
    EXPECT_NE(DescribeFirstDifference(plain, TakeSnapshot({})).find("hashed regions differ"), std::string::npos);
}

// The fight HUD lives in the task pool: a change to any of its pieces moves
// the hash, and a report names the piece (and the field, where it knows it)
// by the HUD's own words.
TEST_F(StateHashTest, TheHudsStateIsHashedAndItsPiecesAreNamed) {
    using namespace game::frontend;
    using game::framework::TaskNode;
    // The pool's record on a 16-byte boundary, where the task manager lays it.
    const GuestAddress pool = (crt::HeapAlloc(game::main::kTaskPoolBlockBytes + 16) + 15u) & ~15u;
    Store32(game::framework::kTaskPoolBlockWord, pool);
    const GuestPtr<TaskNode> root = guest::testing::StartHudTaskWorld(pool, game::main::kMainTaskNodeCount);
    const GuestAddress screen = crt::HeapAlloc(guest::testing::kHudScreenEffectSize);
    std::memset(HostPtr(screen), 0, guest::testing::kHudScreenEffectSize);
    const GuestPtr<HudTask> hud = guest::testing::BuildTestHud(root, screen);
    ASSERT_TRUE(hud);
    ASSERT_TRUE(hud->timer && hud->sidePanels[0] && hud->sidePanels[1] && hud->markers[1][1]);
    // A hit on side 1 leaves a falling piece under its panel.
    const GuestAddress piece = game::framework::Scheduler()->manager->freeHead.Address();
    ShowHealthChange(hud->sidePanels[0].Address(), 0, kHealthChangeDrop, 0, 0, 62, 0.5f);
    ASSERT_EQ(GuestPtr<TaskNode>(piece)->parent.Address(), hud->sidePanels[0].Address());

    struct Case {
        const char* what;
        std::function<void()> change;
        const char* named;
    };
    const Case cases[] = {
        {"a life bar's span", [&] { hud->sidePanels[1]->bar->bar.end = 0.25f; },
         "the HUD's side 2 life bar, its span's end"},
        {"the time shown", [&] { hud->timer->timer.value = 12.0f; }, "the HUD's timer, the time it shows"},
        {"a win count", [&] { hud->winCount[1] = 1; }, "the HUD's task, its win counts"},
        {"the shown byte", [&] { hud->shown = 1; }, "the HUD's task, its shown byte"},
        {"a win marker", [&] { hud->markers[1][1]->marker.state = 4; },
         "the HUD's side 2 win marker 2, its marker state"},
        {"a falling piece", [&] { GuestPtr<SpriteTask>(piece)->bar.pieceState = 2; },
         "a falling piece of the HUD's side 1 life bar, its piece state"},
        {"a panel's frame", [&] { hud->sidePanels[0]->frame->entry.base[0] = 5.0f; },
         "the HUD's side 1 panel frame, its sprite entry"},
    };
    for (const Case& c : cases) {
        const Snapshot before = TakeSnapshot({});
        const uint64_t hash = Hash();
        c.change();
        EXPECT_NE(Hash(), hash) << c.what;
        const std::string where = DescribeFirstDifference(before, TakeSnapshot({}));
        EXPECT_NE(where.find(c.named), std::string::npos) << c.what << ": " << where;
    }
    // Without a HUD word the nodes are plain task nodes.
    Store32(kHudTaskPointerAddress, 0);
    const Snapshot before = TakeSnapshot({});
    hud->timer->timer.value = 11.0f;
    const std::string where = DescribeFirstDifference(before, TakeSnapshot({}));
    EXPECT_NE(where.find("task node"), std::string::npos) << where;
    EXPECT_EQ(where.find("HUD"), std::string::npos) << where;
}

TEST_F(StateHashTest, EveryDifferenceIsListedByRegion) {
    const GuestAddress block = crt::HeapAlloc(100);
    const Snapshot before = TakeSnapshot({});
    GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(1);
    f->health = 3.0f;
    f->controlMode = 2;
    Store32(block + 8, 0x11223344);
    Store8(block + 60, 7);
    Snapshot after = TakeSnapshot({});
    after.frame = 12;
    const std::vector<matchrun::FieldDifference> list = matchrun::ListDifferences(after, before);
    ASSERT_EQ(list.size(), 4u);
    char heap[32];
    std::snprintf(heap, sizeof heap, "heap block %08X", block);
    const std::string text = matchrun::FormatDifferences(after, list);
    EXPECT_EQ(text.find("frame 12: 4 differing places in 2 regions"), 0u) << text;
    // Grouped: the fighter record's fields together, then the block's two places.
    const size_t record = text.find("\nfighter record 1:\n"), inBlock = text.find(std::string("\n") + heap + ":\n");
    ASSERT_NE(record, std::string::npos) << text;
    ASSERT_NE(inBlock, std::string::npos) << text;
    EXPECT_LT(record, inBlock);
    const size_t health = text.find("field health"), mode = text.find("field controlMode");
    EXPECT_TRUE(health > record && health < inBlock && mode > record && mode < inBlock) << text;
    EXPECT_NE(text.find("+0x8 (4 bytes) at"), std::string::npos) << text;
    EXPECT_NE(text.find(": 11223344 against 00000000"), std::string::npos) << text;
    EXPECT_NE(text.find("+0x3C (4 bytes) at"), std::string::npos) << text;
    // A block only one run has is one place of its own.
    crt::HeapFree(block);
    const std::vector<matchrun::FieldDifference> freed = matchrun::ListDifferences(after, TakeSnapshot({}));
    ASSERT_EQ(freed.size(), 1u);
    EXPECT_TRUE(freed[0].onlyInA);
    EXPECT_EQ(freed[0].region, heap);
    EXPECT_EQ(matchrun::FormatDifferences(before, matchrun::ListDifferences(before, before)),
              "the snapshots are equal");
}

TEST_F(StateHashTest, RegionHashesMoveOnlyWithTheirRegion) {
    const GuestAddress block = crt::HeapAlloc(64);
    const matchrun::FrameRegions before = matchrun::HashRegions(1, {});
    Store8(block + 3, 1);
    const matchrun::FrameRegions after = matchrun::HashRegions(2, {});
    ASSERT_EQ(before.regions.size(), after.regions.size());
    char heap[32];
    std::snprintf(heap, sizeof heap, "heap block %08X", block);
    for (size_t i = 0; i < before.regions.size(); ++i) {
        EXPECT_EQ(before.regions[i].region, after.regions[i].region);
        EXPECT_EQ(before.regions[i].hash != after.regions[i].hash, before.regions[i].region == heap)
            << before.regions[i].region;
    }
    // The snapshot's bytes give the same hashes as the memory they were taken from.
    Snapshot s = TakeSnapshot({});
    s.frame = 2;
    const matchrun::FrameRegions fromBytes = matchrun::HashRegions(s);
    ASSERT_EQ(fromBytes.regions.size(), after.regions.size());
    for (size_t i = 0; i < after.regions.size(); ++i) EXPECT_EQ(fromBytes.regions[i].hash, after.regions[i].hash);
}

TEST_F(StateHashTest, SnapshotFilesRoundTripAndOthersAreRefused) {
    game::fight::GetFighterRecord(0)->health = 5.0f;
    Snapshot s = TakeSnapshot({0xA5});
    s.frame = 40;
    s.trail = {matchrun::HashRegions(39, {0xA5}), matchrun::HashRegions(40, {0xA5})};
    const std::string path = ::testing::TempDir() + "state_hash_test.snap";
    ASSERT_TRUE(matchrun::WriteSnapshot(s, path));
    Snapshot back;
    ASSERT_TRUE(matchrun::ReadSnapshot(path, back));
    EXPECT_EQ(back.marks, s.marks);
    EXPECT_EQ(back.bytes, s.bytes);
    EXPECT_EQ(back.frame, 40u);
    ASSERT_EQ(back.trail.size(), 2u);
    EXPECT_EQ(back.trail[1].frame, 40u);
    ASSERT_EQ(back.trail[1].regions.size(), s.trail[1].regions.size());
    EXPECT_EQ(back.trail[1].regions.back().region, s.trail[1].regions.back().region);
    EXPECT_EQ(back.trail[1].regions.back().hash, s.trail[1].regions.back().hash);
    EXPECT_EQ(DescribeFirstDifference(s, back), "");
    // Cut short, or not a snapshot at all.
    for (size_t keep : {size_t{5}, size_t{100}, size_t{4096}}) {
        FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(keep)), 0);
        std::fclose(f);
        EXPECT_FALSE(matchrun::ReadSnapshot(path, back)) << keep;
    }
    std::remove(path.c_str());
    EXPECT_FALSE(matchrun::ReadSnapshot(path, back));
}

// The decompression worker expands beside the frames. The hash, a snapshot
// and a restore each wait until it has finished its job and hold it still

// The main task pool's allocator bookkeeping is left out, the tasks are not:
// two pools whose live tasks are alike, the second after two more lobby
// tasks that ended (its serials counted on, its free list in another order,
// its free nodes holding what those tasks left), hash alike; a change to a
// live task's state, counter, work area, links, parent, priority or flags,
// a message to another task, or a task ended, changes the hash.
class TaskPoolHashTest : public StateHashTest {
public:
    static constexpr uint32_t kNodes = 16;
    using TaskNode = game::framework::TaskNode;

    TaskPoolHashTest() {
        block_ = crt::HeapAlloc(sizeof(game::framework::TaskManager) + kNodes * sizeof(TaskNode) + 16);
        game::framework::Scheduler()->currentLevel = 0xFF;
    }
    ~TaskPoolHashTest() override { Store32(game::framework::kMainTaskManagerWord, 0); }

    // A fresh pool; `lobby` tasks spawned and ended first (their work areas
    // written), then the tasks of the scene: a root, two children, two more
    // top-level tasks that end in the order `endBackwards` says, and a
    // message to the second child by its serial.
    void Build(int lobby, bool endBackwards) {
        using namespace game::framework;
        GuestPtr<TaskManager> m = InitTaskManager(block_, 0, kNodes);
        Store32(kMainTaskManagerWord, m.Address());
        Scheduler()->manager = m;
        for (int i = 0; i < lobby; ++i) {
            GuestPtr<TaskNode> t = SpawnTask(GuestPtr<TaskNode>(), 0, 5, 0, 0, 0, 0);
            std::memset(t->work, 0x40 + i, 32);
            t->counter = int16_t(7 + i);
            FreeTaskTree(t);
        }
        root_ = SpawnTask(GuestPtr<TaskNode>(), 0, 10, 0, 0x82100000u, 0x82100010u, 0);
        childA_ = SpawnTask(root_, 0, 1, 0, 0, 0x82100020u, 0);
        childB_ = SpawnTask(root_, 0, 2, 0, 0, 0x82100030u, 0);
        childB_->work[4] = 9;
        GuestPtr<TaskNode> d = SpawnTask(GuestPtr<TaskNode>(), 0, 20, 0, 0, 0, 0);
        GuestPtr<TaskNode> e = SpawnTask(GuestPtr<TaskNode>(), 0, 30, 0, 0, 0, 0);
        FreeTaskTree(endBackwards ? e : d);
        FreeTaskTree(endBackwards ? d : e);
        m->levels[1].count = 1;
        m->levels[1].entries[0].value = 77u;
        m->levels[1].entries[0].match = (uint32_t(childB_->serial) << 1) | 1u;
        // Between frames the scheduler still names the task that ran last.
        Scheduler()->current = endBackwards ? d : e;
        Scheduler()->currentWork = (endBackwards ? d : e).Address() + kTaskWorkOffset;
    }

    // Whether the live memory's region hashes are those of a snapshot of it.
    static bool LiveHashAgreesWithACopy() {
        const matchrun::FrameRegions live = matchrun::HashRegions(1, {});
        Snapshot s = TakeSnapshot({});
        s.frame = 1;
        const matchrun::FrameRegions copy = matchrun::HashRegions(s);
        if (copy.regions.size() != live.regions.size()) return false;
        for (size_t i = 0; i < live.regions.size(); ++i)
            if (copy.regions[i].hash != live.regions[i].hash) return false;
        return true;
    }

    GuestAddress block_ = 0;
    GuestPtr<TaskNode> root_, childA_, childB_;
};

TEST_F(TaskPoolHashTest, SerialsFreeListOrderAndWhatFreeNodesHeldHashAlike) {
    Build(0, false);
    const uint64_t host = Hash();
    const Snapshot hostSnapshot = TakeSnapshot({});
    const GuestAddress hostNodes[3] = {root_.Address(), childA_.Address(), childB_.Address()};
    const uint32_t hostSerial = childB_->serial;
    const uint32_t poolBytes = sizeof(game::framework::TaskManager) + kNodes * sizeof(TaskNode);
    const std::vector<uint8_t> hostBytes(HostPtr(block_), HostPtr(block_) + poolBytes);
    Build(2, true);
    EXPECT_NE(std::vector<uint8_t>(HostPtr(block_), HostPtr(block_) + poolBytes), hostBytes);
    ASSERT_EQ(root_.Address(), hostNodes[0]) << "the live tasks are on the same nodes";
    ASSERT_EQ(childA_.Address(), hostNodes[1]);
    ASSERT_EQ(childB_.Address(), hostNodes[2]);
    ASSERT_NE(uint32_t(childB_->serial), hostSerial) << "numbered on after the lobby's tasks";
    EXPECT_EQ(Hash(), host);
    EXPECT_EQ(DescribeFirstDifference(hostSnapshot, TakeSnapshot({})), "");
    // A save and a restore bring the pool's own bytes back, bookkeeping and all.
    const std::vector<uint8_t> raw(HostPtr(block_), HostPtr(block_) + 4096);
    const matchrun::SavedState saved = matchrun::SaveState({});
    GuestPtr<TaskNode> late = game::framework::SpawnTask(GuestPtr<TaskNode>(), 0, 40, 0, 0, 0, 0);
    late->work[0] = 3;
    matchrun::RestoreState(saved);
    EXPECT_EQ(std::vector<uint8_t>(HostPtr(block_), HostPtr(block_) + 4096), raw);
    EXPECT_EQ(Hash(), host);
}

// The hash of a pool page nobody wrote since it was hashed still follows the
// normal form: a live node on a page of its own links to a node pages on,
// and that node alone is freed (only its page written), then made live again.
TEST_F(TaskPoolHashTest, AKeptPageHashFollowsANodeFreedOnAnotherPage) {
    using namespace game::framework;
    constexpr uint32_t kMany = 40;
    const uint32_t bytes = sizeof(TaskManager) + kMany * sizeof(TaskNode);
    const GuestAddress block = crt::HeapAlloc(bytes);
    GuestPtr<TaskManager> m = InitTaskManager(block, 0, kMany);
    Store32(kMainTaskManagerWord, m.Address());
    Scheduler()->manager = m;
    // The first node on the first page wholly inside the pool, and one two pages on.
    const GuestAddress page = (m->nodes.Address() + 4095) & ~4095u;
    ASSERT_LE(page + 3 * 4096, block + bytes);
    const uint32_t first = (page - m->nodes.Address() + sizeof(TaskNode) - 1) / sizeof(TaskNode);
    const GuestPtr<TaskNode> near(m->nodes.Address() + first * sizeof(TaskNode));
    const GuestPtr<TaskNode> far(near.Address() + 2 * 4096 / sizeof(TaskNode) * sizeof(TaskNode));
    near->flags = 0;
    far->flags = 0;
    near->next = far;
    const uint64_t live = Hash();
    EXPECT_EQ(Hash(), live);
    far->flags = uint16_t{kTaskFreeFlags};
    const uint64_t freed = Hash();
    EXPECT_NE(freed, live);
    EXPECT_TRUE(LiveHashAgreesWithACopy());
    EXPECT_EQ(Hash(), freed);
    far->flags = 0;
    EXPECT_EQ(Hash(), live);
    EXPECT_TRUE(LiveHashAgreesWithACopy());
}

// A live task's link to a free node reads as where the walk along free nodes
// ends: the first live node, or the first address that is not a free node's
// (inside a node, outside the pool), with bit 0 set; 1 where the links end or
// go round among free nodes. So the pool's bytes made anew read, and so the
// live hash reads them with only the free nodes' links changed since the
// pass before.
TEST_F(TaskPoolHashTest, ALinkToAFreeNodeReadsAsWhereTheWalkAlongFreeNodesEnds) {
    using namespace game::framework;
    constexpr uint32_t kFew = 8;
    const uint32_t bytes = sizeof(TaskManager) + kFew * sizeof(TaskNode);
    const GuestAddress block = crt::HeapAlloc(bytes + 16);
    GuestPtr<TaskManager> m = InitTaskManager(block, 0, kFew);
    Store32(kMainTaskManagerWord, m.Address());
    Scheduler()->manager = m;
    const auto node = [&](uint32_t i) { return GuestPtr<TaskNode>(m->nodes.Address() + i * sizeof(TaskNode)); };
    const GuestPtr<TaskNode> live = node(0), free = node(1), other = node(2), target = node(3);
    live->flags = 0;
    target->flags = 0;
    free->flags = uint16_t{kTaskFreeFlags};
    other->flags = uint16_t{kTaskFreeFlags};
    live->next = free;
    struct Case {
        const char* what;
        GuestAddress freeNext, otherNext;
        uint32_t reads;
    };
    const GuestAddress t = target.Address();
    const Case cases[] = {
        {"a live node", t, 0, t | 1},
        {"a free node, then a live node", other.Address(), t, t | 1},
        {"an address inside a node", other.Address(), t + 4, (t + 4) | 1},
        {"an address outside the pool", 0x82100000u, 0, 0x82100001u},
        {"the links' end", other.Address(), 0, 1},
        {"a round among free nodes", other.Address(), free.Address(), 1},
    };
    Hash();
    for (const Case& c : cases) {
        Store32(free.Address() + offsetof(TaskHeader, next), c.freeNext);
        Store32(other.Address() + offsetof(TaskHeader, next), c.otherNext);
        std::vector<uint8_t> fresh(HostPtr(block), HostPtr(block) + bytes);
        matchrun::NormalTaskBookkeeping(block, block + bytes, fresh.data());
        const uint8_t* word = fresh.data() + (live.Address() - block) + offsetof(TaskHeader, next);
        EXPECT_EQ(uint32_t{word[0]} << 24 | uint32_t{word[1]} << 16 | uint32_t{word[2]} << 8 | word[3], c.reads)
            << c.what;
        EXPECT_TRUE(LiveHashAgreesWithACopy()) << c.what;
    }
}

// A pool's normal form reads the other pool's nodes it names: a render task
// whose parent is a main task reads it as ended once that task's node is
// free (only the main pool's page written), as the pool's bytes made anew
// from the guest memory read, and as it was once the task lives again; a
// task spawned in the main pool alone leaves the render pool's form as it was.
TEST_F(TaskPoolHashTest, APoolFollowsTheOtherPoolsNodesItNames) {
    using namespace game::framework;
    Build(0, false);
    GuestPtr<TaskManager> main = Scheduler()->manager;
    constexpr uint32_t kRenderNodes = 8;
    const uint32_t bytes = sizeof(TaskManager) + kRenderNodes * sizeof(TaskNode);
    const GuestAddress block = crt::HeapAlloc(bytes + 16);
    GuestPtr<TaskManager> render = InitTaskManager(block, 0, kRenderNodes);
    Store32(game::render::kRenderTaskManagerWordAddress, render.Address());
    Scheduler()->manager = render;
    GuestPtr<TaskNode> drawn = SpawnTask(GuestPtr<TaskNode>(), 0, 3, 0, 0, 0x82100050u, 0);
    Scheduler()->manager = main;
    drawn->parent = childA_;
    // The render pool's bytes in the snapshot against its normal form made anew.
    const auto renderAsMadeAnew = [&] {
        const Snapshot s = TakeSnapshot({});
        GuestAddress end = block;
        for (const matchrun::HashRange& r : s.ranges)
            if (r.block == block) end = std::max(end, r.end);
        if (end < block + bytes) return false;
        std::vector<uint8_t> fresh(HostPtr(block), HostPtr(block) + (end - block));
        matchrun::NormalTaskBookkeeping(block, end, fresh.data());
        for (size_t i = 0; i < s.ranges.size(); ++i) {
            const matchrun::HashRange& r = s.ranges[i];
            if (r.block == block &&
                std::memcmp(s.bytes[i].data(), fresh.data() + (r.begin - block), r.end - r.begin) != 0)
                return false;
        }
        return true;
    };
    const uint64_t linked = Hash();
    EXPECT_EQ(Hash(), linked);
    EXPECT_TRUE(renderAsMadeAnew());
    childA_->flags = uint16_t{kTaskFreeFlags};
    const uint64_t ended = Hash();
    EXPECT_NE(ended, linked);
    EXPECT_TRUE(renderAsMadeAnew());
    EXPECT_EQ(Hash(), ended);
    childA_->flags = 0;
    EXPECT_EQ(Hash(), linked);
    EXPECT_TRUE(renderAsMadeAnew());
    const Snapshot before = TakeSnapshot({});
    SpawnTask(GuestPtr<TaskNode>(), 0, 60, 0, 0, 0, 0);
    EXPECT_NE(Hash(), linked);
    EXPECT_TRUE(renderAsMadeAnew());
    const Snapshot after = TakeSnapshot({});
    char name[16];
    std::snprintf(name, sizeof name, "%08X", block);
    for (const matchrun::FieldDifference& d : matchrun::ListDifferences(before, after))
        EXPECT_EQ(d.region.find(name), std::string::npos) << d.region;
    Store32(game::render::kRenderTaskManagerWordAddress, 0);
}

TEST_F(TaskPoolHashTest, AChangeToALiveTaskChangesTheHash) {
    using namespace game::framework;
    struct Case {
        const char* what;
        std::function<void(TaskPoolHashTest&)> change;
    };
    const Case cases[] = {
        {"state", [](TaskPoolHashTest& t) { t.childA_->state = kTaskStateSuspended; }},
        {"counter", [](TaskPoolHashTest& t) { t.childA_->counter = int16_t(3); }},
        {"command", [](TaskPoolHashTest& t) { t.childA_->command = uint16_t{kTaskCommandEnd}; }},
        {"work area", [](TaskPoolHashTest& t) { t.childB_->work[kTaskWorkSize - 1] = 1; }},
        {"update routine", [](TaskPoolHashTest& t) { t.childB_->wordB = 0x82100040u; }},
        {"priority", [](TaskPoolHashTest& t) { t.childB_->priority = int16_t(3); }},
        {"flags", [](TaskPoolHashTest& t) { t.childB_->flags = uint16_t{kTaskHoldable}; }},
        {"next link", [](TaskPoolHashTest& t) { t.childA_->next = t.root_; }},
        {"prev link", [](TaskPoolHashTest& t) { t.childB_->prev = t.root_; }},
        {"parent", [](TaskPoolHashTest& t) { t.childB_->parent = t.childA_; }},
        {"a task's place in the run order",
         [](TaskPoolHashTest& t) {
             // The children swapped in the list.
             GuestPtr<TaskNode> after = t.childB_->next;
             t.root_->next = t.childB_;
             t.childB_->prev = t.root_;
             t.childB_->next = t.childA_;
             t.childA_->prev = t.childB_;
             t.childA_->next = after;
             if (after) after->prev = t.childA_;
         }},
        {"a message to another task",
         [](TaskPoolHashTest& t) {
             Scheduler()->manager->levels[1].entries[0].match = (uint32_t(t.childA_->serial) << 1) | 1u;
         }},
        {"a message's value", [](TaskPoolHashTest&) { Scheduler()->manager->levels[1].entries[0].value = 78u; }},
        {"a task ended", [](TaskPoolHashTest& t) { FreeTaskTree(t.childA_); }},
        {"a task spawned", [](TaskPoolHashTest&) { SpawnTask(GuestPtr<TaskNode>(), 0, 50, 0, 0, 0, 0); }},
        {"the scheduler's current task", [](TaskPoolHashTest& t) { Scheduler()->current = t.childA_; }},
    };
    for (const Case& c : cases) {
        Build(1, false);
        const uint64_t before = Hash();
        c.change(*this);
        EXPECT_NE(Hash(), before) << c.what;
    }
}
// while they read or write guest memory: a hash taken at once after a post
// covers the whole output, and nothing the worker writes lands after a
// restore (ThreadSanitizer reports any overlap).
TEST_F(StateHashTest, TheDecompressionWorkerIsStillWhileTheStateIsHashedSavedOrRestored) {
    using namespace game::platform;
    ASSERT_EQ(StartDecompressWorker(), 1u);
    struct StopWorker {
        ~StopWorker() { StopDecompressWorker(); }
    } stop;
    std::vector<uint8_t> plain(256 * 1024);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>((i * 7 + i / 4096) & 0xFF);
    const std::vector<uint8_t> file = lzx_writer::MakeCompressedFile(plain, 32768);
    const uint32_t size = static_cast<uint32_t>(plain.size());
    const GuestAddress data = crt::HeapAlloc(static_cast<uint32_t>(file.size()));
    const GuestAddress out = crt::HeapAlloc(size);
    std::memcpy(HostPtr(data), file.data(), file.size());
    GuestPtr<DecompressJob> job(crt::HeapAlloc(sizeof(DecompressJob)));
    InitDecompressJob(job);
    ASSERT_EQ(BeginDecompressJob(job, data, static_cast<uint32_t>(file.size())), 1u);
    const auto output = [&] { return std::vector<uint8_t>(HostPtr(out), HostPtr(out) + size); };
    const auto submit = [&] {
        std::memset(HostPtr(out), 0, size);
        ASSERT_EQ(SubmitDecompressJob(job, out, size), 1u);
    };

    submit();
    const uint64_t hash = Hash();
    EXPECT_EQ(IsDecompressJobBusy(job), 0u) << "hashed while the job ran";
    EXPECT_EQ(output(), plain);
    EXPECT_EQ(Hash(), hash);

    submit();
    const Snapshot taken = TakeSnapshot({});
    EXPECT_EQ(IsDecompressJobBusy(job), 0u) << "saved while the job ran";
    EXPECT_EQ(DescribeFirstDifference(taken, TakeSnapshot({})), "");

    std::memset(HostPtr(out), 0x5A, size);
    const Snapshot filled = TakeSnapshot({});
    submit();
    matchrun::RestoreState({filled});
    EXPECT_EQ(output(), std::vector<uint8_t>(size, 0x5A)) << "the worker wrote after the restore";
    EXPECT_EQ(IsDecompressJobBusy(job), 0u);
    ResetDecompressJob(job);
}

}  // namespace
