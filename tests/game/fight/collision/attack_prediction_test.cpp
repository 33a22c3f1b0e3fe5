#include "../records/fighter_fixture.h"
#include "collision_fixture.h"
#include "game/fight/collision/attack_prediction.h"
#include "game/records/fighter_record.h"

namespace game::fight::testing {
namespace {

// Fighter 0 defends at the origin; fighter 1 attacks with its bone 5 (part 0).
class PredictionTest : public FighterTest {
protected:
    PredictionTest() {
        const struct {
            GuestAddress address;
            float value;
        } constants[] = {{0x820007C8, 1.0f}, {0x820007D8, 2.0f},  {0x820007DC, 0.25f}, {0x82000958, 0.01f},
                         {0x82003F2C, 1.0f}, {0x82003F48, 3.0f},  {0x82003F4C, 0.5f},  {0x82003F7C, 0.05f},
                         {0x82006F0C, 0.2f}, {0x82003FD0, 0.75f}, {0x82003FE4, 0.1f},  {0x82003FF4, 0.125f},
                         {0x820069F4, 0.6f}, {0x82006F10, 0.01f}, {0x82006F14, 0.3f},  {0x82006F18, 0.25f},
                         {0x82006F1C, 0.5f}, {0x82006F20, 2.0f},  {0x82006F24, 100.0f}};
        for (const auto& c : constants) StoreFloat(c.address, c.value);
        Store32(kCollisionFrameParityAddress, 0);
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->boneMatrices = f.Address() + kFighterBoneSetRingOffset;
            Store32(f.Address() + kFighterPreviousBoneSetOffset, f.Address() + kFighterBoneSetRingOffset + 16384);
        }
        for (int b : {5, 9, 13, 18, 22}) SetBone(f0, b, 0.5f, 1.0f, 0.0f);  // body radius 0.5 + 0.25
        f1->fighterDistance = 1.0f;
        IncomingAttack(1)->smallestDistance = 100.0f;  // as after a reset
        action = Alloc(64);
        Store32(action + 4, 1u);     // part 0
        Store16(action + 50, 0x01);  // standing defenders
        Store16(action + 54, 20);    // first active frame
        Store16(action + 56, 30);    // last
        f1->action = GuestPtr<ActionRecord>(action);
        f0->byteVariables[4] = 0;
        Reach(true);
    }
    static void SetBone(GuestPtr<FighterRecord> f, int b, float x, float y, float z, int set = 0) {
        Matrix44& m = f->boneSets[set].bones[b];
        m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    }
    // The attacker's bone 5 now and in the previous frame: at the defender
    // or far away.
    void Reach(bool near) {
        const float x = near ? 0.0f : 10.0f;
        SetBone(f1, 5, x, 1.0f, x);
        SetBone(f1, 5, x, 1.0f, x, 1);
    }
    float At(int clock) {
        f1->slots[1].latchedClock = static_cast<float>(clock);
        return PredictIncomingAttack(f0);
    }
    IncomingAttackState& State() { return *IncomingAttack(1); }
    GuestAddress action = 0;
};

TEST_F(PredictionTest, WindowAndProgress) {
    struct Case {
        int clock;
        float expected;
    };
    for (const Case& c : {Case{0, 0.0f}, Case{4, 0.0f}, Case{5, 5.0f / 15.0f}, Case{10, 10.0f / 15.0f}, Case{15, 1.0f},
                          Case{30, 1.0f}, Case{31, 0.0f}}) {
        State().clock = 0, State().predicted = 0;
        EXPECT_FLOAT_EQ(At(c.clock), c.expected) << c.clock;
    }
    // Outside the window the state is reset.
    State().predicted = 1, State().clock = 3, State().smallestDistance = 0.5f;
    At(31);
    EXPECT_EQ(State().predicted, 0);
    EXPECT_EQ(State().clock, 0);
    EXPECT_EQ(State().smallestDistance, 100.0f);
}

TEST_F(PredictionTest, PostureBits) {
    struct Case {
        uint16_t flags;
        int byteVariable;
        bool hits;
    };
    for (const Case& c : {Case{0x01, -1, true}, Case{0x01, 4, false}, Case{0x40, 4, true}, Case{0x40, 3, false},
                          Case{0x04, 3, true}, Case{0x02, 2, true}, Case{0x02, 53, true}, Case{0x04, 53, false}}) {
        for (int v : {2, 3, 4, 53}) f0->byteVariables[v] = 0;
        if (c.byteVariable >= 0) f0->byteVariables[c.byteVariable] = 1;
        Store16(action + 50, c.flags);
        State().predicted = 0;
        EXPECT_EQ(At(25) > 0.0f, c.hits) << c.flags << " " << c.byteVariable;
    }
}

TEST_F(PredictionTest, ThePredictionLatchesForTheRestOfTheAttack) {
    EXPECT_GT(At(22), 0.0f);
    EXPECT_EQ(State().clock, 22);
    EXPECT_EQ(State().predicted, 1);
    Reach(false);
    EXPECT_FLOAT_EQ(At(23), 1.0f);  // no longer in reach, still a threat
    EXPECT_EQ(At(22), 0.0f);        // the clock went back: a new attack
    EXPECT_EQ(At(21), 0.0f);
}

TEST_F(PredictionTest, ShapePartsComeFromTheContactList) {
    // Part 26 is a shape part: the attacker's contact-list shape with id 26.
    Reach(false);
    Store32(action + 4, (1u << 26) | 1u);
    EXPECT_EQ(At(25), 0.0f);  // no shape carries id 26: skipped; part 0 is far
    const std::vector<uint8_t> data = PartData({Sphere(26, 0, 0, 0, 1)});
    const GuestAddress records = PlaceBytes(data.data(), static_cast<uint32_t>(data.size()));
    const GuestAddress block = f1.Address() + offsetof(FighterRecord, partBlock);
    BuildCollisionShapes(block, records, Alloc(128), GuestPtr<be<uint32_t>>(block + 528),
                         GuestPtr<be<int32_t>>(block + 524), GuestPtr<be<uint32_t>>(block + 532));
    GuestPtr<SphereShape> sphere(f1->partBlock.contactFirst.Address());
    sphere->world.x = 0.5f;
    sphere->previous.x = 0.5f;
    EXPECT_GT(At(25), 0.0f);  // within reach: accepted before any point test
    EXPECT_EQ(State().clock, 25);
}

TEST_F(PredictionTest, SpecialStatesWithoutAnAction) {
    f1->action = GuestPtr<ActionRecord>(GuestAddress{0});
    f1->tracks[1].clipFrames = 40.0f;  // the special state's last active frame
    f1->colourA = 25;                  // mask 0x007000F1: parts 0, 4..7, 20..22
    struct Case {
        int16_t s3, s22;
        float expected;
    };
    for (const Case& c : {Case{1, 0, 1.0f}, Case{8, 9, 1.0f}, Case{8, 8, 0.0f}, Case{2, 0, 0.0f}}) {
        f1->shortVariables[3] = c.s3;
        f1->shortVariables[22] = c.s22;
        State().predicted = 0;
        EXPECT_FLOAT_EQ(At(12), c.expected) << c.s3;  // source 1, first 0: the limit is -5
    }
}

TEST_F(PredictionTest, FacingFilterAnswersNothingWithoutAReset) {
    f0->byteVariables[58] = 1;
    State().predicted = 1, State().clock = 2;
    // Both face the same way with a reach of 1.0: the reach vectors' dot is 1.0.
    StoreFloat(0x820007DC, 1.0f);
    EXPECT_EQ(At(25), 0.0f);
    EXPECT_EQ(State().predicted, 1);
    f0->byteVariables[58] = 0;
    EXPECT_GT(At(25), 0.0f);
}

}  // namespace
}  // namespace game::fight::testing

namespace game::fight::testing {
namespace {

// The second special state: an attack of script values without a motion.
TEST_F(PredictionTest, SecondSpecialStateUsesTheHeldObjectBones) {
    f1->action = GuestPtr<ActionRecord>(GuestAddress{0});
    f1->tracks[1].clipFrames = 40.0f;
    f1->colourA = 27;  // mask 0x017000F1: part 24 too, which has no points here
    f1->byteVariables[0] = 1;
    Store16(0x82579840 + 2 * (256 + 41), 5);  // t41 > 4
    Store16(0x82579840 + 2 * (256 + 42), 3);  // t42 >= 3
    f1->fighterDistance = 50.0f;              // too far for the quick acceptance
    for (int b = 0; b < 32; ++b) SetBone(f1, b, 20.0f, 1.0f, 20.0f), SetBone(f1, b, 20.0f, 1.0f, 20.0f, 1);
    EXPECT_EQ(At(12), 0.0f);  // every part far away; part 24 is skipped
    // Bone 24 holds part 22, whose tip (2, 0, 0) in the bone's frame reaches
    // the defender.
    SetBone(f1, 24, -2.0f, 1.0f, 0.0f), SetBone(f1, 24, -2.0f, 1.0f, 0.0f, 1);
    for (int i = 0; i < 3; ++i) f1->boneSets[0].bones[24].m[i][i] = 1.0f, f1->boneSets[1].bones[24].m[i][i] = 1.0f;
    EXPECT_FLOAT_EQ(At(12), 12.0f / 36.0f);  // source 2: progress toward the last frame less 4
    f1->byteVariables[14] = 1;               // no longer the special state
    EXPECT_EQ(At(13), 0.0f);
    EXPECT_EQ(State().predicted, 0);
}

}  // namespace
}  // namespace game::fight::testing
