// The fixture game's motion data read back through the fight's own readers:
// the second data file's motion-bank block through its conversion and
// preparation, the clip bank through the motion check, the shapes through the
// shape builder, and the motion scripts through the interpreter with the
// fixture's native table, driving the slots the way the pads would.
#include <algorithm>
#include <vector>

#include "../records/fighter_fixture.h"
#include "game/effects/fighters/character_effects.h"
#include "game/doors/effects.h"
#include "game/effects/fighters/fighter_script.h"
#include "game/fight/collision/collision_parts.h"
#include "game/fight/collision/collision_shapes.h"
#include "game/fight/collision/contact_pass.h"
#include "game/fight/collision/contacts.h"
#include "game/fight/motion/fighter_action.h"
#include "game/fight/motion/motion.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/fighter_body.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_angle.h"
#include "game/fight/tasks/fighter_data_swap.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "support/fake_routine.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fighter_motions.h"
#include "tools/fixture_game/move_effects.h"
#include "tools/fixture_game/spawned_data.h"
#include "tools/fixture_game/trail_data.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;

namespace {

constexpr int kCharacters[] = {3, 4, 5};

class FighterMovesDataTest : public FighterTest {
protected:
    // Places bytes in guest memory (16-byte aligned, as an offset-table entry
    // of the fixture's files lies).
    GuestAddress Put(const fixture::Bytes& bytes) {
        const GuestAddress at = Alloc(static_cast<uint32_t>(bytes.size()) + 16);
        for (size_t i = 0; i < bytes.size(); ++i) Store8(at + static_cast<uint32_t>(i), bytes[i]);
        return at;
    }

    // Both fighters on character `character`'s data, as the second data
    // load and the round reset leave them, with the fixture's native table
    // behind the script interpreter.
    void Install(int character) {
        moves = fixture::BuildFighterMoves(character);
        block = Put(moves.motionBank);
        ASSERT_EQ(ConvertMotionBankBlock(block, static_cast<int32_t>(moves.motionBank.size()), 0), block);
        clips = Put(moves.clipBank);
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            InitFighterMotionSlots(f);
            InitFighterPartBlock(f, block);
            f->clipBanks[0] = clips;
        }
        const uint32_t stackBytes = sizeof(game::effects::ScriptRing) + 2 * game::effects::kScriptStackSlots;
        const GuestAddress stack = Alloc(stackBytes);
        const GuestAddress args = Alloc(2 * game::effects::kScriptArgCount);
        const GuestAddress table = Put(fixture::BuildScriptNativeTable());
        game::effects::g_scriptImageData = {stack, args, table, fixture::kNativeCount};
        game::effects::InitScriptStack();
        // The command constants the walk and the jump scale their words by.
        for (const fixture::ImageFloat& v : fixture::MotionImageFloats()) StoreFloat(v.address, v.value);
    }
    ~FighterMovesDataTest() override { game::effects::g_scriptImageData = {}; }

    void Start(int slot, int motion) { ResetMotionSlot(f0, slot, motion, 0, -1, -1, 0, 1, 0.0f); }
    // One frame of fighter 0's slots with the given stick field and presses,
    // as the fighter's update runs them (the guard variables cleared first),
    // then its action's end and window as the scene task steps them.
    void Frame(uint32_t stick, uint32_t pressed) {
        f0->directionMaskB = stick;
        f0->rawPadWords[1] = pressed;
        f0->byteVariables[1] = 0;
        f0->byteVariables[54] = 0;
        for (int slot = 0; slot < 2; ++slot) {
            FighterSlot(f0, slot)->passCount = 0;
            UpdateMotionSlot(f0, slot);
        }
        ApplyFighterActionEnd(f0);
        UpdateFighterActionWindow(f0);
    }
    int Motion(int slot) { return FighterSlot(f0, slot)->motionId; }

    fixture::FighterMoves moves;
    GuestAddress block = 0, clips = 0;
    // The effects the timed entries spawn (their own tests run them): the
    // script effects, the trails, the dust, the point probe and the captions.
    guest::testing::FakeRoutine<void(GuestPtr<FighterRecord>, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>
        spawnEffect{&game::effects::SpawnScriptEffect};
    guest::testing::FakeRoutine<GuestAddress(GuestPtr<FighterRecord>, int32_t, int32_t, int32_t, int32_t, int32_t,
                                             int32_t, float)>
        startTrail{&game::effects::StartTrail};
    guest::testing::FakeRoutine<void(GuestPtr<FighterRecord>, int32_t, int32_t)> dustAtPoint{
        &game::effects::EmitDustAtPoint};
    guest::testing::FakeRoutine<void(GuestPtr<FighterRecord>, int32_t, int32_t)> dustOnGround{
        &game::effects::EmitDustAtPointGround};
    guest::testing::FakeRoutine<void(GuestPtr<FighterRecord>, int32_t, float, int32_t)> bodyDust{
        &game::effects::EmitDustAtBodyBones};
    guest::testing::FakeRoutine<void(GuestPtr<FighterRecord>, int32_t, int32_t, float, int32_t)> bodyDustAndShake{
        &game::effects::EmitBodyDustAndShake};
    guest::testing::FakeRoutine<void(GuestPtr<FighterRecord>, int32_t)> probePoint{&game::effects::ProbeFighterPoint};
    guest::testing::FakeRoutine<void(GuestPtr<FighterRecord>, int32_t, int32_t, int32_t, int32_t)> caption{
        &game::effects::ShowCaptionCommand};
};

TEST_F(FighterMovesDataTest, EveryCharactersClipsDecodeAndItsBlockConverts) {
    for (int c : kCharacters) {
        SCOPED_TRACE(c);
        const fixture::FighterMoves m = fixture::BuildFighterMoves(c);
        const GuestAddress bank = Put(m.clipBank);
        EXPECT_EQ(ValidateMotionBank(bank, static_cast<uint32_t>(m.clipBank.size())), 1);
        EXPECT_EQ(Load32(bank), static_cast<uint32_t>(fixture::kClipCount));
        const GuestAddress b = Put(m.motionBank);
        const fixture::Bytes still = fixture::StillClipBank();
        const GuestAddress stillAt = Put(still);
        EXPECT_EQ(ValidateMotionBank(stillAt, static_cast<uint32_t>(still.size())), 1);
        EXPECT_EQ(Load32(stillAt), 1u);
        EXPECT_EQ(ConvertMotionBankBlock(b, static_cast<int32_t>(m.motionBank.size()), 0), b);
        EXPECT_FALSE(m.notes.empty());
    }
}

TEST_F(FighterMovesDataTest, EachMovePlaysItsClipRunsAScriptAndTheStrikesCarryTheirHitData) {
    Install(3);
    struct Case {
        fixture::Move move;
        fixture::Clip clip;
        int16_t action;
    };
    const Case cases[] = {
        {fixture::kMoveStand, fixture::kClipStand, -1},
        {fixture::kMoveGuard, fixture::kClipGuard, -1},
        {fixture::kMoveWalkForward, fixture::kClipWalkForward, -1},
        {fixture::kMoveWalkBack, fixture::kClipWalkBack, -1},
        {fixture::kMoveJab, fixture::kClipJab, 0},
        {fixture::kMoveKick, fixture::kClipKick, 1},
        {fixture::kMoveHitReaction, fixture::kClipHitReaction, -1},
        {fixture::kMoveFall, fixture::kClipFall, -1},
        {fixture::kMoveGetUp, fixture::kClipGetUp, -1},
        {fixture::kMoveJump, fixture::kClipStand, -1},
        {fixture::kMoveBlock, fixture::kClipGuard, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        GuestPtr<MotionEntry> e = GetMotionEntry(f0, c.move);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->tracks[0].clipId, c.clip);
        EXPECT_EQ(e->tracks[1].clipId, -1);
        EXPECT_EQ(e->actionRef, c.action);
        EXPECT_GT(e->endFrame, 0);
        EXPECT_NE(GetMotionScript(f0, c.move), 0u);
    }
    // Every bank's first entry is the stand: the start poses of the resets.
    for (int bank = 1; bank < kMotionBankCount; ++bank)
        EXPECT_EQ(GetMotionEntry(f0, bank << 12)->tracks[0].clipId, fixture::kClipStand);

    const std::vector<fixture::AttackPlan> attacks = fixture::FighterAttacks(3);
    ASSERT_EQ(attacks.size(), 2u);
    for (size_t k = 0; k < attacks.size(); ++k) {
        SCOPED_TRACE(k);
        const GuestAddress record = GuestPtr<MotionBankBlock>(block)->banks[0].actions.Address() +
                                    sizeof(ActionRecord) * static_cast<uint32_t>(k);
        const fixture::AttackPlan& a = attacks[k];
        // The action record of the attacker is the hit data the struck fighter reads.
        EXPECT_EQ(ReadRecordFlags64(record), a.partMask);
        const HitDataRecord& hit = *GuestPtr<HitDataRecord>(record);
        EXPECT_EQ(hit.baseDamage, a.damage);
        EXPECT_EQ(hit.reactionEntry, a.reactionRow);
        EXPECT_EQ(hit.vectors[0].speed, 6);
        const ActionRecord& action = *GuestPtr<ActionRecord>(record);
        EXPECT_EQ(action.windowStart, a.windowStart);
        EXPECT_EQ(action.windowEnd, a.windowEnd);
        EXPECT_EQ(action.attackLevel, -1);
    }
}

TEST_F(FighterMovesDataTest, TheShapesBuildWithTheHitAndStrikePartsTheAttacksName) {
    const fixture::FighterMoves m = fixture::BuildFighterMoves(4);
    // Each list: its spheres, then a swept segment and a triangle (the push
    // list's on ids 2 and 3, the contact list's both on part 22).
    struct Case {
        const fixture::Bytes* records;
        int32_t ids;
        int spheres;
    };
    const Case cases[] = {{&m.bodyShapes, 4, 2}, {&m.contactShapes, fixture::kPartFoot + 1, 4}};
    for (const Case& c : cases) {
        const GuestAddress records = Put(*c.records);
        const GuestAddress buffer = Alloc(0x1000);
        const GuestAddress out = Alloc(16);
        BuildCollisionShapesBounded(0, records, static_cast<uint32_t>(c.records->size()), buffer, 0x1000,
                                    GuestPtr<be<uint32_t>>(out), GuestPtr<be<int32_t>>(out + 4),
                                    GuestPtr<be<uint32_t>>(out + 8));
        EXPECT_EQ(Load32(out), buffer);
        EXPECT_EQ(static_cast<int32_t>(Load32(out + 4)), c.ids);
        std::vector<uint8_t> kinds;
        uint64_t ids = 0;
        for (GuestPtr<CollisionShape> s(buffer); s; s = s->next) {
            kinds.push_back(s->kind);
            ids |= s->idMask;
        }
        std::vector<uint8_t> expected(static_cast<size_t>(c.spheres), kSphereShapeKind);
        expected.push_back(kSweptSegmentShapeKind);
        expected.push_back(kTriangleShapeKind);
        EXPECT_EQ(kinds, expected);
        if (c.records == &m.contactShapes) {
            for (const fixture::AttackPlan& a : fixture::FighterAttacks(4)) {
                EXPECT_EQ(ids & a.partMask, a.partMask);
                // No strike names the flat shapes' part.
                EXPECT_EQ(a.partMask & (uint64_t{1} << 22), 0u);
            }
            EXPECT_NE(ids & (uint64_t{1} << fixture::kPartTorso), 0u);
        }
    }
}

TEST_F(FighterMovesDataTest, TheScriptsTurnPadInputIntoMovesAndBackToTheStand) {
    Install(3);
    Start(0, fixture::kMoveStand);
    Frame(0, 0);
    EXPECT_EQ(Motion(0), fixture::kMoveStand);

    // Walking: the stick held toward the opponent, then let go.
    Frame(fixture::kStickForward, 0);
    EXPECT_EQ(Motion(0), fixture::kMoveWalkForward);
    Frame(fixture::kStickForward, 0);
    EXPECT_GT(f0->vectorA[2], 0.0f);
    Frame(0, 0);
    EXPECT_EQ(Motion(0), fixture::kMoveStand);
    EXPECT_EQ(f0->vectorA[2], 0.0f);
    Frame(fixture::kStickBack, 0);
    Frame(fixture::kStickBack, 0);
    EXPECT_EQ(Motion(0), fixture::kMoveWalkBack);
    EXPECT_LT(f0->vectorA[2], 0.0f);
    Frame(0, 0);

    // Guarding: byte variable 1 while the stick is held down.
    for (int n = 0; n < 3; ++n) {
        Frame(fixture::kStickDown, 0);
        EXPECT_EQ(Motion(0), fixture::kMoveGuard);
        EXPECT_EQ(f0->byteVariables[1], 1);
    }
    Frame(0, 0);
    EXPECT_EQ(Motion(0), fixture::kMoveStand);
    EXPECT_EQ(f0->byteVariables[1], 0);

    // A jab: the strike's hit data becomes the fighter's action, its window
    // opens and closes, and the stand follows the end of the clip.
    Frame(0, fixture::kButtonJab);
    ASSERT_EQ(Motion(0), fixture::kMoveJab);
    EXPECT_EQ(f0->action.Address(), GuestPtr<MotionBankBlock>(block)->banks[0].actions.Address());
    EXPECT_EQ(f0->byteVariables[27], 1);
    int frames = 0;
    while (Motion(0) == fixture::kMoveJab && frames < 60) {
        Frame(0, 0);
        ++frames;
    }
    EXPECT_EQ(Motion(0), fixture::kMoveStand);
    EXPECT_GE(frames, 12);
    EXPECT_LT(frames, 30);
}

// A computer-played fighter (control kind 1) moves on the game's own pad bits:
// a press of a direction walks one cycle and stands, a press of a button
// strikes, the guard holds while the guard button is held; a player's
// fighter reads none of those bits.
TEST_F(FighterMovesDataTest, AComputerPlayedFighterMovesOnTheGamesOwnPadBits) {
    struct Case {
        const char* what;
        uint8_t controlKind;
        uint32_t pressed;
        uint32_t buttons;  // the game's button word
        int move;
    };
    const Case cases[] = {
        {"a press toward the opponent", 1, fixture::kComputerForward, 0, fixture::kMoveWalkForward},
        {"a press away from it", 1, fixture::kComputerBack, 0, fixture::kMoveWalkBack},
        {"a press up", 1, fixture::kComputerUp, 0, fixture::kMoveJump},
        {"the first button", 1, fixture::kComputerJab, 0, fixture::kMoveJab},
        {"the second button", 1, fixture::kComputerKick, 0, fixture::kMoveKick},
        {"the guard button held", 1, 0, fixture::kComputerGuardButton, fixture::kMoveGuard},
        {"a player's press toward", 0, fixture::kComputerForward, 0, fixture::kMoveStand},
        {"a player's guard button", 0, 0, fixture::kComputerGuardButton, fixture::kMoveStand},
    };
    Install(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back on its feet first: the move before ends and hands back to the stand.
        f0->controlKind = 0;
        for (int n = 0; n < 60 && Motion(0) != fixture::kMoveStand; ++n) Frame(0, 0);
        Start(0, fixture::kMoveStand);
        Frame(0, 0);
        ASSERT_EQ(Motion(0), fixture::kMoveStand);
        f0->controlKind = c.controlKind;
        f0->buttonsA = c.buttons;
        Frame(0, c.pressed);
        EXPECT_EQ(Motion(0), c.move);
        f0->buttonsA = 0;
    }

    // The walk goes on to the end of its cycle without a second press, then stands.
    for (int n = 0; n < 60 && Motion(0) != fixture::kMoveStand; ++n) Frame(0, 0);
    f0->controlKind = 1;
    Start(0, fixture::kMoveStand);
    Frame(0, 0);
    Frame(0, fixture::kComputerForward);
    ASSERT_EQ(Motion(0), fixture::kMoveWalkForward);
    Frame(0, 0);
    EXPECT_EQ(Motion(0), fixture::kMoveWalkForward);
    EXPECT_GT(f0->vectorA[2], 0.0f);
    int frames = 0;
    while (Motion(0) == fixture::kMoveWalkForward && frames < 60) {
        Frame(0, 0);
        ++frames;
    }
    EXPECT_EQ(Motion(0), fixture::kMoveStand);
    EXPECT_GE(frames, 12);
    // The guard lasts while its button is held.
    f0->buttonsA = fixture::kComputerGuardButton;
    Frame(0, 0);
    Frame(0, 0);
    EXPECT_EQ(Motion(0), fixture::kMoveGuard);
    EXPECT_EQ(f0->byteVariables[1], 1);
    f0->buttonsA = 0;
    Frame(0, 0);
    EXPECT_EQ(Motion(0), fixture::kMoveStand);
    f0->controlKind = 0;
}

TEST_F(FighterMovesDataTest, AFallOnTheReactionSlotGetsUpAndHandsBackToTheStand) {
    Install(4);
    Start(0, fixture::kMoveStand);
    Start(1, fixture::kMoveFall);
    int frames = 0;
    bool gotUp = false;
    while (Motion(1) != kNoMotion && frames < 200) {
        // While the reaction plays the stand takes no input.
        Frame(0, fixture::kButtonJab);
        EXPECT_EQ(Motion(0), fixture::kMoveStand);
        gotUp = gotUp || Motion(1) == fixture::kMoveGetUp;
        ++frames;
    }
    EXPECT_TRUE(gotUp);
    EXPECT_EQ(Motion(1), kNoMotion);
    EXPECT_GT(frames, 40);
    Frame(0, fixture::kButtonJab);
    EXPECT_EQ(Motion(0), fixture::kMoveJab);
}

// A landed hit raises the combined reaction flag (byte variable 14) as it
// starts the reaction; each reaction's end brings it back to 0, so a fighter
// that has been hit counts as free again once it stands.
TEST_F(FighterMovesDataTest, EachReactionsEndLowersTheCombinedReactionFlag) {
    const int reactions[] = {fixture::kMoveHitReaction, fixture::kMoveBlock, fixture::kMoveFall};
    Install(4);
    for (int reaction : reactions) {
        SCOPED_TRACE(reaction);
        Start(0, fixture::kMoveStand);
        Start(1, reaction);
        f0->byteVariables[14] = 1;
        int frames = 0;
        while (Motion(1) != kNoMotion && frames < 200) {
            Frame(0, 0);
            if (Motion(1) != kNoMotion) {
                EXPECT_EQ(f0->byteVariables[14], 1) << "frame " << frames;
            }
            ++frames;
        }
        EXPECT_EQ(Motion(1), kNoMotion);
        EXPECT_EQ(f0->byteVariables[14], 0);
    }
}

TEST_F(FighterMovesDataTest, AJumpRisesAndComesDownThroughItsTimedEntries) {
    Install(5);
    Start(0, fixture::kMoveStand);
    Frame(fixture::kStickUp, 0);
    ASSERT_EQ(Motion(0), fixture::kMoveJump);
    EXPECT_GT(f0->vectorA[1], 0.0f);
    bool fell = false;
    for (int n = 0; n < 40 && Motion(0) == fixture::kMoveJump; ++n) {
        Frame(0, 0);
        fell = fell || f0->vectorA[1] < 0.0f;
    }
    EXPECT_TRUE(fell);
    EXPECT_EQ(f0->vectorA[1], 0.0f);
    EXPECT_EQ(Motion(0), fixture::kMoveStand);
}

TEST_F(FighterMovesDataTest, TheImageFloatsAreTheCommandConstantsTheWordsAreScaledBy) {
    const std::vector<fixture::ImageFloat> floats = fixture::MotionImageFloats();
    ASSERT_EQ(floats.size(), 5u);
    for (const fixture::ImageFloat& v : floats) StoreFloat(v.address, v.value);
    EXPECT_FLOAT_EQ(CommandConstant(8) * 16384.0f, 0.25f);  // a quarter turn
    EXPECT_FLOAT_EQ(CommandConstant(14) * 3.0f, 0.03f);
    // A bearing straight along -z is half a turn.
    EXPECT_FLOAT_EQ(game::framework::AngleAtan2(0.0f, -1.0f), 0.5f);
    // A bearing a little to the right wraps to a small negative turn, not to
    // most of a turn the other way.
    EXPECT_FLOAT_EQ(game::framework::WrapSignedUnit(-0.25f), -0.25f);
    EXPECT_FLOAT_EQ(game::framework::WrapSignedUnit(0.75f), -0.25f);
}

// Two fixture fighters face to face with their contact lists built on their
// bones, as the loaders and the pose step leave them in a running match.
class FixtureStrikeTest : public FighterMovesDataTest {
protected:
    void Face(float distance) {
        Install(3);
        PlaceFighterShapeClassTables();
        StoreFloat(kHalfAddress, 0.5f);
        game::flow::GetGameState()->matchRunning = 1;
        const fixture::Bytes& shapes = moves.contactShapes;
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->loadState1 = kLoadStateReady;
            f->loadState2 = kLoadStateReady;
            f->loadState3 = kLoadStateReady;
            f->byteVariables[1] = 0;  // no guard held
            const GuestAddress b = f.Address() + offsetof(FighterRecord, partBlock);
            BuildCollisionShapesBounded(b, Put(shapes), static_cast<uint32_t>(shapes.size()), Alloc(0x800), 0x800,
                                        GuestPtr<be<uint32_t>>(b + offsetof(PartListOwner, contactFirst)),
                                        GuestPtr<be<int32_t>>(b + offsetof(PartListOwner, contactCount)),
                                        GuestPtr<be<uint32_t>>(b + offsetof(PartListOwner, contactBytes)));
            // The idle parts (an action's end switches them so).
            ClearFighterAction(f);
            // Bone 1, the body's root: fighter 0 at the origin facing +z,
            // fighter 1 `distance` ahead facing back.
            bones[f->fighterIndex] = Alloc(32 * sizeof(Matrix44));
            GuestPtr<Matrix44> root(bones[f->fighterIndex] + sizeof(Matrix44));
            const float turn = f == f0 ? 1.0f : -1.0f;
            root->m[0][0] = turn;
            root->m[1][1] = 1.0f;
            root->m[2][2] = turn;
            root->m[3][2] = f == f0 ? 0.0f : distance;
            root->m[3][3] = 1.0f;
            f->boneMatrices = bones[f->fighterIndex];
        }
        Start(0, fixture::kMoveStand);
        ResetMotionSlot(f1, 0, fixture::kMoveStand, 0, -1, -1, 0, 1, 0.0f);
    }
    // Presses the strike and runs fighter 0's frames until its window opens.
    bool StrikeUntilLive(uint32_t button) {
        Frame(0, button);
        for (int n = 0; n < 30; ++n) {
            if (f0->byteVariables[33] != 0) return true;
            Frame(0, 0);
        }
        return false;
    }
    // The pair step's contact pass and fighter 1's contact decision.
    int32_t Contact() {
        CollidePartLists(PartBlock(f0), GuestPtr<Matrix44>(bones[0]), PartBlock(f1), GuestPtr<Matrix44>(bones[1]), 0, 0,
                         0, 0);
        f1->contactRecord = f0->action.Address();  // the opponent's attack, as the pair step copies it
        ApplyFighterContacts(f1);
        return f1->hitResultCode;
    }
    GuestPtr<PartListOwner> PartBlock(GuestPtr<FighterRecord> f) {
        return GuestPtr<PartListOwner>(f.Address() + offsetof(FighterRecord, partBlock));
    }

    GuestAddress bones[2] = {0, 0};
};

TEST_F(FixtureStrikeTest, AJabInReachLandsOnTheBodyAndAGuardBlocksIt) {
    struct Case {
        const char* what;
        float distance;
        uint32_t button;
        bool guard;
        int32_t code;
    };
    const Case cases[] = {
        {"a jab in reach", 1.0f, fixture::kButtonJab, false, 4},
        {"a jab on a guard", 1.0f, fixture::kButtonJab, true, 1},
        {"a jab out of reach", 2.0f, fixture::kButtonJab, false, 0},
        {"a kick in reach", 1.0f, fixture::kButtonKick, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Face(c.distance);
        ASSERT_TRUE(StrikeUntilLive(c.button));
        // The guard's variable, as the guard's start sets it.
        if (c.guard) f1->byteVariables[1] = 1;
        EXPECT_EQ(Contact(), c.code);
        if (c.code == 4) {
            // The struck part is marked, and the hit data is the strike's.
            EXPECT_NE(PartBlock(f1)->contactMasks[fixture::kPartTorso] & f0->action->partMask, 0u);
            const HitDataRecord& hit = *GuestPtr<HitDataRecord>(f1->contactRecord);
            const std::vector<fixture::AttackPlan> attacks = fixture::FighterAttacks(3);
            EXPECT_EQ(hit.baseDamage, attacks[c.button == fixture::kButtonJab ? 0 : 1].damage);
        }
    }
}

// The flat shapes beside the spheres: the contact list's are placed, prepared
// and tested every pass and touch nothing (they lie far below the ground), and
// the push list's give no depth against any shape, so the fight's contacts and
// pushes are the spheres' alone.
TEST_F(FixtureStrikeTest, TheFlatShapesTouchNothingAndPushNothing) {
    constexpr uint32_t kFlatPart = 22;
    Face(0.3f);  // the torso spheres overlap
    CollidePartLists(PartBlock(f0), GuestPtr<Matrix44>(bones[0]), PartBlock(f1), GuestPtr<Matrix44>(bones[1]), 0, 0, 0,
                     0);
    for (GuestPtr<FighterRecord> f : {f0, f1}) {
        SCOPED_TRACE(f->fighterIndex);
        const PartListOwner& b = *PartBlock(f);
        EXPECT_NE(static_cast<uint64_t>(b.contactMasks[fixture::kPartTorso]), 0u);
        EXPECT_EQ(static_cast<uint64_t>(b.contactMasks[kFlatPart]), 0u);
        for (uint32_t i = 0; i < kContactMaskCount; ++i)
            EXPECT_EQ(static_cast<uint64_t>(b.contactMasks[i]) & (uint64_t{1} << kFlatPart), 0u) << i;
    }
    // The push lists, placed on the same bones.
    GuestPtr<CollisionShape> push[2];
    for (GuestPtr<FighterRecord> f : {f0, f1}) {
        const GuestAddress out = Alloc(16);
        BuildCollisionShapesBounded(0, Put(moves.bodyShapes), static_cast<uint32_t>(moves.bodyShapes.size()),
                                    Alloc(0x800), 0x800, GuestPtr<be<uint32_t>>(out), GuestPtr<be<int32_t>>(out + 4),
                                    GuestPtr<be<uint32_t>>(out + 8));
        push[f->fighterIndex] = GuestPtr<CollisionShape>(Load32(out));
        for (GuestPtr<CollisionShape> s = push[f->fighterIndex]; s; s = s->next)
            CallVirtual<void>(s.Address(), kShapeUpdateWorldSlot, GuestPtr<Matrix44>(bones[f->fighterIndex]));
    }
    const GuestAddress scratch = Alloc(sizeof(ShapeScratch));
    int flatPairs = 0;
    for (GuestPtr<CollisionShape> a = push[0]; a; a = a->next)
        for (GuestPtr<CollisionShape> b = push[1]; b; b = b->next) {
            const float depth = CallVirtual<float>(a.Address(), kShapePenetrationSlot, b, scratch);
            if (a->kind == kSphereShapeKind && b->kind == kSphereShapeKind) continue;
            ++flatPairs;
            EXPECT_EQ(depth, 0.0f) << int{a->kind} << " against " << int{b->kind};
        }
    EXPECT_EQ(flatPairs, 4 * 4 - 2 * 2);
}

TEST_F(FixtureStrikeTest, TheStrikePartIsOffOutsideTheWindow) {
    Face(1.0f);
    // Standing: no action, the hand's part is off.
    EXPECT_EQ(Contact(), 0);
    ASSERT_TRUE(StrikeUntilLive(fixture::kButtonJab));
    // After the window the strike no longer lands.
    for (int n = 0; n < 30 && f0->byteVariables[33] != 0; ++n) Frame(0, 0);
    EXPECT_EQ(f0->byteVariables[33], 0);
    EXPECT_EQ(Contact(), 0);
}

TEST_F(FighterMovesDataTest, TheMovesTimedEntriesPlayTheFightsSoundsAndEffectsAndFire) {
    Install(3);
    const int16_t windowStart = fixture::FighterAttacks(3)[0].windowStart;
    struct Entry {
        int16_t frame, command, first;
    };
    struct Case {
        fixture::Move move;
        int slot;
        std::vector<Entry> entries;
    };
    // The sounds and effects of each move, then the trails, spawned objects
    // and dust commands the fixture adds to it (its own lists).
    Case cases[] = {
        {fixture::kMoveJab, 0, {{1, 2002, 4}, {windowStart, 2008, fixture::kHandsGroup}}},
        {fixture::kMoveWalkForward, 0, {{0, 2002, 8}, {12, 2002, 8}}},
        // The fall also takes the kick's damage as it starts (command 36, no words).
        {fixture::kMoveFall, 1, {{0, 2002, 2}, {0, 36, 0}, {20, 2002, 6}, {20, 2008, fixture::kRootPoint}}},
        {fixture::kMoveBlock, 1, {{0, 2002, 3}, {0, 2008, fixture::kHandsGroup}}},
    };
    for (Case& c : cases)
        for (const auto& extra : {fixture::trails::MoveTrails(c.move), fixture::spawned::MoveObjects(c.move),
                                  fixture::moves::MoveEffectCommands(c.move)})
            for (const auto& [frame, words] : extra)
                c.entries.push_back({frame, words[0], words.size() > 1 ? words[1] : int16_t{0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        Start(0, fixture::kMoveStand);
        Start(c.slot, c.move);
        GuestPtr<MotionSlot> s = FighterSlot(f0, c.slot);
        for (const Entry& e : c.entries) {
            bool found = false;
            for (const MotionEvent& m : s->events)
                found = found || (m.frame == e.frame && m.command.words[0] == e.command &&
                                  m.command.words[1] == e.first && m.fired == 0);
            EXPECT_TRUE(found) << "frame " << e.frame << " command " << e.command;
        }
        // The entries fire as the clock passes them: the effects among them
        // spawn at the points they name.
        const size_t spawned = spawnEffect.callCount();
        const uint32_t stick = c.move == fixture::kMoveWalkForward ? fixture::kStickForward : 0;
        int16_t last = 0;
        for (const Entry& e : c.entries) last = std::max(last, e.frame);
        for (int n = 0; n < 40 && s->motionId == c.move && s->clock <= static_cast<float>(last); ++n) Frame(stick, 0);
        ASSERT_EQ(s->motionId, c.move);
        int fired = 0;
        for (const MotionEvent& m : s->events) fired += m.frame != -1 && m.fired != 0 ? 1 : 0;
        EXPECT_EQ(fired, static_cast<int>(c.entries.size()));
        std::vector<int32_t> points;  // the effects' points, in the order they fire
        std::vector<Entry> byFrame = c.entries;
        std::stable_sort(byFrame.begin(), byFrame.end(),
                         [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
        for (const Entry& e : byFrame)
            if (e.command == 2008) points.push_back(e.first);
        ASSERT_EQ(spawnEffect.callCount() - spawned, points.size());
        for (size_t k = spawned; k < spawnEffect.callCount(); ++k) {
            EXPECT_EQ(std::get<0>(spawnEffect.calls()[k]).Address(), f0.Address());
            EXPECT_EQ(std::get<1>(spawnEffect.calls()[k]), points[k - spawned]);
        }
    }
}

TEST_F(FighterMovesDataTest, TheReactionTableNamesTheFlinchAndTheFall) {
    const fixture::Bytes table = fixture::BuildReactionTable();
    ASSERT_EQ(table.size(), 4 + sizeof(ReactionEntry) * fixture::kReactionRowCount);
    const GuestAddress t = Put(table);
    EXPECT_EQ(Load32(t), static_cast<uint32_t>(fixture::kReactionRowCount));
    const ReactionEntry* rows = GuestPtr<ReactionEntry>(t + 4).Get();
    for (int column = 0; column < 8; ++column) {
        EXPECT_EQ(rows[fixture::kReactionFlinch].motions04[column], fixture::kMoveHitReaction);
        EXPECT_EQ(rows[fixture::kReactionKnockDown].motions04[column], fixture::kMoveFall);
        EXPECT_EQ(rows[fixture::kReactionFlinch].motions24[column], fixture::kMoveBlock);
        EXPECT_EQ(rows[fixture::kReactionKnockDown].motions24[column], fixture::kMoveBlock);
    }
}

}  // namespace
