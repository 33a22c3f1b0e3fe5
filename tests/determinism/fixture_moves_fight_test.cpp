// The headless fight on the fixture fighters' motion data: each fighter's
// motion banks, clips and shapes put where the fighter loaders put them, the
// motion scripts given the fixture's native table, and the fight script's
// pads pressed through the network pads. The scripts then turn the pads into
// moves through the game's own frame step: both fighters walk, guard, jump
// and strike, and two runs with different fill bytes hash alike frame by
// frame. The strikes' windows open and close (the match's scene task steps
// them; this world runs none, so the test does). Where the fighters stand and
// face is this world's, not a match's, so the strikes landing on a body are
// the contact tests' of tests/game/fight/tasks/fighter_moves_data_test.cpp.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "game/fight/collision/collision_shapes.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/objects/object_face.h"
#include "game/fight/motion/fighter_action.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_data_swap.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/scenes/scene_state.h"
#include "game/framework/offset_table.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "programs/matchrun/fight_script.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/state_hash.h"
#include "support/child_run.h"
#include "support/fake_routine.h"
#include "tools/fixture_game/fighter_motions.h"

namespace moves_fight {

using guest::GuestAddress;
using guest::GuestPtr;
using namespace game::fight;

constexpr uint32_t kFightFrames = 600;

struct FightRun {
    bool started = false;
    bool installed = false;
    uint64_t hashes[kFightFrames] = {};
    uint32_t starts[2][fixture::kMoveCount] = {};  // slot 0 motion starts by move
    uint32_t windows[2] = {0, 0};                  // frames a strike's window was open
};

GuestAddress Zeroed(uint32_t size) {
    const GuestAddress at = game::platform::OperatorNew(size);
    if (at != 0) std::memset(guest::HostPtr(at), 0, size);
    return at;
}

GuestAddress Place(const fixture::Bytes& bytes) {
    const GuestAddress at = Zeroed(static_cast<uint32_t>(bytes.size()) + 16);
    if (at != 0) std::memcpy(guest::HostPtr(at), bytes.data(), bytes.size());
    return at;
}

// A copy of the shared fight data whose entry 3 is the reaction table.
void PlaceReactionTable(const fixture::Bytes& table) {
    const GuestAddress data = FighterShared()->sharedFightData;
    const uint32_t count = guest::Load32(data);
    std::vector<uint32_t> sizes(count);
    uint32_t total = 4 + 4 * (count + 1);
    for (uint32_t i = 0; i < count; ++i) {
        sizes[i] = i == 3 ? static_cast<uint32_t>(table.size())
                          : game::framework::GetOffsetTableEntrySize(data, static_cast<int32_t>(i));
        total += sizes[i];
    }
    const GuestAddress block = Zeroed(total);
    guest::Store32(block, count);
    uint32_t offset = 4 + 4 * (count + 1);
    for (uint32_t i = 0; i < count; ++i) {
        guest::Store32(block + 4 + 4 * i, offset);
        if (i == 3) std::memcpy(guest::HostPtr(block + offset), table.data(), table.size());
        else
            std::memcpy(guest::HostPtr(block + offset),
                        guest::HostPtr(game::framework::GetOffsetTableEntry(data, static_cast<int32_t>(i))), sizes[i]);
        offset += sizes[i];
    }
    guest::Store32(block + 4 + 4 * count, offset);
    FighterShared()->sharedFightData = block;
    const GuestAddress entry = game::framework::GetOffsetTableEntry(block, 3);
    for (int i = 0; i < 2; ++i) {
        GetFighterRecord(i)->word171C = entry + 4;
        GetFighterRecord(i)->word1718 = guest::Load32(entry);
    }
}

bool BuildShapes(GuestPtr<FighterRecord> f, const fixture::Bytes& records, bool push) {
    const GuestAddress data = Place(records);
    const uint32_t room = 0x1000;
    const GuestAddress buffer = Zeroed(room);
    if (data == 0 || buffer == 0) return false;
    const GuestAddress b = f.Address() + offsetof(FighterRecord, partBlock);
    const uint32_t first = push ? offsetof(PartListOwner, pushFirst) : offsetof(PartListOwner, contactFirst);
    const uint32_t count = push ? offsetof(PartListOwner, pushCount) : offsetof(PartListOwner, contactCount);
    const uint32_t bytes = push ? offsetof(PartListOwner, pushBytes) : offsetof(PartListOwner, contactBytes);
    BuildCollisionShapesBounded(b, data, static_cast<uint32_t>(records.size()), buffer, room,
                                GuestPtr<guest::be<uint32_t>>(b + first), GuestPtr<guest::be<int32_t>>(b + count),
                                GuestPtr<guest::be<uint32_t>>(b + bytes));
    return true;
}

// Each fighter's motion data where its loads leave it.
bool Install(const int16_t characters[2]) {
    PlaceFighterShapeClassTables();
    // The effect work memory and the object pool roots, as a match's flow sets
    // them up once its memory mode is laid out (the motions' effects spawn
    // into its block pool).
    game::flow::FinishEventStream(0);
    // The arena box the fighters are kept in (the stage's values in the fixture game).
    guest::StoreFloat(0x82008A80, -20.0f);
    guest::StoreFloat(0x82000928, 20.0f);
    guest::StoreFloat(0x8200864C, -5.0f);
    guest::StoreFloat(0x82000924, 10.0f);
    // Game angles from radians (turns), the pair's distance limit and the most
    // life. Without the first, every bearing the fight measures is 0 and the
    // pair's distance limit pulls a fighter ever further along -z.
    guest::StoreFloat(0x820007C4, 0.15915494f);
    guest::StoreFloat(0x8252CF4C, 8.0f);
    guest::StoreFloat(0x82007034, 100.0f);
    for (const fixture::ImageFloat& v : fixture::MotionImageFloats()) guest::StoreFloat(v.address, v.value);
    PlaceReactionTable(fixture::BuildReactionTable());
    if (!matchrun::SetUpFightScripts()) return false;
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        const fixture::FighterMoves m = fixture::BuildFighterMoves(characters[i]);
        const GuestAddress block = Place(m.motionBank);
        if (ConvertMotionBankBlock(block, static_cast<int32_t>(m.motionBank.size()), 0) != block) return false;
        f->clipBanks[0] = Place(m.clipBank);
        InitFighterPartBlock(f, block);
        if (!BuildShapes(f, m.bodyShapes, true) || !BuildShapes(f, m.contactShapes, false)) return false;
        f->partBlock.bodyRadius = 0.35f;
        f->partBlock.pushWeight = 1.0f;
        ResetMotionSlot(f, 0, fixture::kMoveStand, 0, -1, -1, 0, 1, 0.0f);
        ResetMotionSlot(f, 1, kNoMotion, 0, -1, -1, 0, 1, 0.0f);
    }
    // A pace apart, facing each other (the placement of a match's start).
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        SetFighterPosition(f.Address(), 0.0f, 0.0f, i == 0 ? -0.6f : 0.6f);
        SetFighterFacing(f.Address(), i == 0 ? 0.0f : 0.5f);
        f->health = 100.0f;
        f->damageUnit = 1.0f;
    }
    return true;
}

FightRun RunHere(int fillByte, uint32_t seed) {
    FightRun run;
    matchrun::WorldOptions options;
    options.fillByte = fillByte;
    matchrun::MatchWorld world(options);
    if (!world.ok()) return run;
    run.started = true;
    run.installed = Install(options.characters);
    if (!run.installed) return run;
    const matchrun::MarkBytes marks{0xA5, 0x5A};
    // The layer step and the face controller need a built fighter's data
    // (the side-node parent table, the expression tables) that the fighter
    // files bring and this world has not: here they do nothing.
    guest::testing::FakeRoutine layers(&UpdateFighterLayerMotions);
    guest::testing::FakeRoutine aux(&UpdateFighterAux);
    guest::testing::FakeRoutine auxLate(&AdvanceFighterAux);
    matchrun::FightScript script(seed);
    int16_t before[2];
    for (uint32_t frame = 0; frame < kFightFrames; ++frame) {
        for (int i = 0; i < 2; ++i) before[i] = GetFighterRecord(i)->slots[0].motionId;
        uint32_t words[2];
        script.Next(words);
        world.Frame(words);
        // The match's scene task steps the strikes' windows after the frame's
        // tasks; this world runs no scene task, so the test steps them.
        for (int i = 0; i < 2; ++i) {
            GuestPtr<FighterRecord> f = GetFighterRecord(i);
            ApplyFighterActionEnd(f);
            if (f->holdFlag == 0) UpdateFighterActionWindow(f);
            if (f->byteVariables[33] != 0) ++run.windows[i];
        }
        run.hashes[frame] = matchrun::StateHash(marks);
        for (int i = 0; i < 2; ++i) {
            const int16_t m = GetFighterRecord(i)->slots[0].motionId;
            if (m != before[i] && m >= 0 && m < fixture::kMoveCount) ++run.starts[i][m];
        }
    }
    return run;
}

FightRun RunInChild(int fillByte, uint32_t seed) {
    return guest::testing::RunInChildProcess<FightRun>([&] { return RunHere(fillByte, seed); });
}

TEST(FixtureMovesFight, TheScriptedFightersWalkGuardJumpAndStrikeAndTwoFillBytesHashAlike) {
    const FightRun a = RunInChild(0xA5, 40);
    const FightRun b = RunInChild(0x5A, 40);
    ASSERT_TRUE(a.started && b.started) << "the world did not start";
    ASSERT_TRUE(a.installed && b.installed) << "the motion data was refused";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "fighter " << i);
        for (fixture::Move m : {fixture::kMoveWalkForward, fixture::kMoveWalkBack, fixture::kMoveGuard,
                                fixture::kMoveJump, fixture::kMoveJab, fixture::kMoveKick})
            EXPECT_GT(a.starts[i][m], 0u) << "move " << m;
        for (int m = 0; m < fixture::kMoveCount; ++m) EXPECT_EQ(a.starts[i][m], b.starts[i][m]) << "move " << m;
        EXPECT_GT(a.windows[i], 0u);
        EXPECT_EQ(a.windows[i], b.windows[i]);
    }
    for (uint32_t n = 0; n < kFightFrames; ++n) ASSERT_EQ(a.hashes[n], b.hashes[n]) << "frame " << n;
}

}  // namespace moves_fight
