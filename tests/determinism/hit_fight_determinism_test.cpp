// The headless fight with hits landing: a hit record and a reaction table in
// the fight's data, and a hit result code written into a fighter's record
// every few frames just before its event task runs (the contact step finds
// no contact on the fixture's empty part data). The event task turns each
// into damage and a reaction motion; two runs, with the same fill byte and
// with two different ones, give the same hash frame by frame.
//
// Without a motion clip the pose step binds no track, and the event task
// stops at its first gates; here the track counts as bound before each of
// its frames, so that its whole body runs (less the steps that need a built
// fighter's data, see RunHere).
#include <algorithm>
#include <cstring>
#include <iterator>

#include <gtest/gtest.h>

#include "game/fight/motion/layer_motions.h"
#include "game/fight/objects/object_face.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_events.h"
#include "game/flow/scenes/scene_state.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/state_hash.h"
#include "support/child_run.h"
#include "support/fake_routine.h"

namespace {

using guest::GuestAddress;
using guest::GuestPtr;
using namespace game::fight;

constexpr uint32_t kHitFightFrames = 180;
constexpr uint32_t kHitEvery = 6;
constexpr int kReactionEntries = 4;
// The codes that land in turn (a plain reaction, a code-1 hit, a plain
// reaction from column 1, a code-9 hit).
constexpr int32_t kCodes[] = {5, 1, 4, 9};
// The motion entry 2 of the reaction table gives in every column of its
// first and last groups.
constexpr int16_t kReactionMotion = 3;

struct HitRun {
    bool started = false;
    uint64_t hashes[kHitFightFrames] = {};
    uint32_t eventCalls = 0;  // the event tasks' frames
    uint32_t hitsWritten = 0;
    float lowestHealth[2] = {0, 0};
    float lastDamage[2] = {0, 0};         // the largest hit damage either took
    uint32_t reactionStarts[2] = {0, 0};  // frames on which slot 1 ran the table's motion right after a hit
};

GuestAddress Zeroed(uint32_t size) {
    const GuestAddress at = game::platform::OperatorNew(size);
    if (at != 0) std::memset(guest::HostPtr(at), 0, size);
    return at;
}

// The hit data: 10 damage units, reaction entry 2 (and from the fourth hit of
// a chain on as well), recovery values and a launch row.
void PlaceHitData(GuestPtr<HitDataRecord> h) {
    h->baseDamage = 10;
    h->reactionEntry = 2;
    h->chainReactionEntry = 2;
    h->recoveryCopy = 12;
    for (int i = 0; i < 5; ++i) h->recovery[i] = static_cast<int16_t>(20 + i);
    for (auto& v : h->vectors) {
        v.speed = 3;
        v.yaw = 0;
        v.pitch = 2;
    }
}

// Entry 3 of the shared fight data as a reaction table: its count word, then
// the entries; each fighter's table pointer and count follow it.
void PlaceReactionTable() {
    const GuestAddress data = FighterShared()->sharedFightData;
    // A copy of the fight data whose entry 3 is the table (the other entries
    // keep their sizes; their data was read when the fight started).
    const uint32_t count = guest::Load32(data);
    uint32_t sizes[16] = {};
    uint32_t total = 4 + 4 * (count + 1);
    for (uint32_t i = 0; i < count; ++i) {
        sizes[i] = i == 3 ? 4 + sizeof(ReactionEntry) * kReactionEntries
                          : game::framework::GetOffsetTableEntrySize(data, static_cast<int32_t>(i));
        total += sizes[i];
    }
    const GuestAddress block = Zeroed(total);
    guest::Store32(block, count);
    uint32_t offset = 4 + 4 * (count + 1);
    for (uint32_t i = 0; i < count; ++i) {
        guest::Store32(block + 4 + 4 * i, offset);
        std::memcpy(guest::HostPtr(block + offset),
                    guest::HostPtr(game::framework::GetOffsetTableEntry(data, static_cast<int32_t>(i))),
                    i == 3 ? 0 : sizes[i]);
        offset += sizes[i];
    }
    guest::Store32(block + 4 + 4 * count, offset);
    const GuestAddress table = game::framework::GetOffsetTableEntry(block, 3);
    guest::Store32(table, kReactionEntries);
    GuestPtr<ReactionEntry> e(table + 4 + sizeof(ReactionEntry) * 2);
    for (int c = 0; c < 8; ++c) {
        e->motions04[c] = kReactionMotion;
        e->motions24[c] = kReactionMotion;
    }
    FighterShared()->sharedFightData = block;
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        f->word171C = table + 4;
        f->word1718 = kReactionEntries;
    }
}

// The damage values the hits need: a life to take from, a damage unit,
// both sides' scales of one and half of a code-1 hit taken; the contact
// value's tables give 1, a percent is 0.01 and the most life 100. The scene is the fight's, in
// which the life step and the statistics count.
void PlaceFighterValues() {
    guest::StoreFloat(0x82000958, 0.01f);   // a percent
    guest::StoreFloat(0x82007034, 100.0f);  // the most life
    for (int k = 0; k < 8; ++k) {
        guest::StoreFloat(0x8252CF00 + 4u * k, 1.0f);  // the contact value by count
        guest::StoreFloat(0x8252CF20 + 4u * k, 1.0f);  // its multiplier by column
    }
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        f->health = 100.0f;
        f->shownLife = 100.0f;
        f->damageUnit = 1.0f;
        f->wallHitId = -1;
        f->params->attackScale = 1.0f;
        f->params->defenceScale = 1.0f;
        f->params->code1Taken = 0.5f;
    }
    game::flow::SetSceneState(2, -1);
}

HitRun RunHere(int fillByte) {
    HitRun run;
    matchrun::WorldOptions options;
    options.fillByte = fillByte;
    matchrun::MatchWorld world(options);
    if (!world.ok()) return run;
    const GuestPtr<HitDataRecord> hit(Zeroed(sizeof(HitDataRecord)));
    PlaceHitData(hit);
    PlaceReactionTable();
    PlaceFighterValues();
    const matchrun::MarkBytes marks = fillByte < 0 ? matchrun::MarkBytes{} : matchrun::MarkBytes{0xA5, 0x5A};

    // The event task's frame, with the hit written first on the frames that
    // have one (fighter 0 on even hits, fighter 1 on odd ones).
    uint32_t frame = 0;
    bool hitThisFrame[2] = {false, false};
    guest::testing::FakeRoutine<void(GuestPtr<game::framework::TaskNode>)> events(&UpdateFighterEvents);
    events.Invokes([&](GuestPtr<game::framework::TaskNode> task) {
        ++run.eventCalls;
        const GuestPtr<game::framework::TaskNode> node = game::framework::Scheduler()->current;
        const GuestPtr<FighterRecord> f = FighterTaskWork(node.Address())->fighter;
        const int i = f->fighterIndex;
        // The fixture has no motion clips, so the pose step binds no track
        // and the task would stop at its gate: the track counts as bound, as
        // it does after a pose step with a clip.
        FighterShared()->trackBound[i & 1] = 1;
        const uint32_t n = frame / kHitEvery;
        if (frame % kHitEvery == 0 && static_cast<int>(n & 1) == i) {
            f->hitResultCode = kCodes[(n / 2) % std::size(kCodes)];
            f->contactRecord = hit.Address();
            hitThisFrame[i] = true;
            ++run.hitsWritten;
        }
        UpdateFighterEvents(task);
    });

    // The layer step and the face controller need a built fighter's data
    // (the side-node parent table, the expression tables), which the fixture
    // has not: here they only count their calls.
    guest::testing::FakeRoutine layers(&UpdateFighterLayerMotions);
    guest::testing::FakeRoutine aux(&UpdateFighterAux);
    guest::testing::FakeRoutine auxLate(&AdvanceFighterAux);
    matchrun::PadScript script(43);
    uint32_t words[2];
    run.lowestHealth[0] = run.lowestHealth[1] = 100.0f;
    for (frame = 0; frame < kHitFightFrames; ++frame) {
        hitThisFrame[0] = hitThisFrame[1] = false;
        script.Next(words);
        world.Frame(words);
        run.hashes[frame] = matchrun::StateHash(marks);
        for (int i = 0; i < 2; ++i) {
            const GuestPtr<FighterRecord> f = GetFighterRecord(i);
            run.lowestHealth[i] = std::min<float>(run.lowestHealth[i], f->health);
            run.lastDamage[i] = std::max<float>(run.lastDamage[i], f->hitDamage);
            if (hitThisFrame[i] && f->slots[1].motionId == kReactionMotion) ++run.reactionStarts[i];
        }
    }
    run.started = true;
    return run;
}

HitRun RunHitFightInChild(int fillByte) {
    return guest::testing::RunInChildProcess<HitRun>([&] { return RunHere(fillByte); });
}

TEST(HitFightDeterminism, HitsLandAndTwoRunsHashAlikeFrameByFrame) {
    const HitRun a = RunHitFightInChild(-1);
    const HitRun b = RunHitFightInChild(-1);
    ASSERT_TRUE(a.started && b.started) << "the world did not start";
    // The event tasks ran every frame for both fighters and the hits were
    // written.
    EXPECT_EQ(a.eventCalls, 2 * kHitFightFrames);
    EXPECT_EQ(a.hitsWritten, kHitFightFrames / kHitEvery);
    // The hits did something: both fighters lost life, took damage and
    // started the table's reaction motion.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "fighter " << i);
        EXPECT_LT(a.lowestHealth[i], 100.0f);
        EXPECT_GT(a.lastDamage[i], 0.0f);
        EXPECT_GT(a.reactionStarts[i], 0u);
    }
    for (uint32_t n = 0; n < kHitFightFrames; ++n) ASSERT_EQ(a.hashes[n], b.hashes[n]) << "frame " << n;
}

TEST(HitFightDeterminism, TwoFillBytesHashAlikeFrameByFrame) {
    const HitRun a = RunHitFightInChild(0xA5);
    const HitRun b = RunHitFightInChild(0x5A);
    ASSERT_TRUE(a.started && b.started) << "the world did not start";
    EXPECT_EQ(a.hitsWritten, b.hitsWritten);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(a.lowestHealth[i], b.lowestHealth[i]) << "fighter " << i;
        EXPECT_EQ(a.reactionStarts[i], b.reactionStarts[i]) << "fighter " << i;
        EXPECT_GT(a.reactionStarts[i], 0u) << "fighter " << i;
    }
    for (uint32_t n = 0; n < kHitFightFrames; ++n) ASSERT_EQ(a.hashes[n], b.hashes[n]) << "frame " << n;
}

}  // namespace
