#include <vector>

#include "../ground/ground_fixture.h"
#include "../records/fighter_fixture.h"
#include "game/fight/motion/motion_conditions.h"
#include "game/fight/records/fighter_reset.h"
#include "game/records/fighter_record.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;

namespace {

class MotionConditionTest : public FighterTest {
protected:
    MotionConditionTest() {
        InitFighterMotionSlots(f0);
        f0->currentSlot = FighterSlot(f0, 0);
        words = GuestPtr<be<int16_t>>(Alloc(16));
    }
    int32_t Window(std::vector<int16_t> w, float t) {
        for (size_t i = 0; i < 8; ++i) words[i] = i < w.size() ? w[i] : int16_t{0};
        return TestMotionFrameWindow(f0, 0, static_cast<int32_t>(w.size()), words, t);
    }
    void PlaceBone(int32_t bank, int32_t bone, float x, float y, float z) {
        Matrix44& m = f0->boneSets[bank].bones[bone];
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
    }
    GuestPtr<be<int16_t>> words;
};

TEST_F(MotionConditionTest, FrameWindowsWithOpenEnds) {
    struct Case {
        std::vector<int16_t> words;
        float t;
        int32_t holds;
    };
    const Case cases[] = {
        {{8, 10, 20}, 9.9f, 0},
        {{8, 10, 20}, 10.0f, 1},
        {{8, 10, 20}, 20.7f, 1},
        {{8, 10, 20}, 21.0f, 0},
        {{8, 0x7FFF, 20}, -50.0f, 1},
        {{8, 0x7FFF, 20}, 20.9f, 1},
        {{8, 0x7FFF, 20}, 21.0f, 0},
        {{8, 15, 0x7FFF}, 15.0f, 1},
        {{8, 15, 0x7FFF}, 14.5f, 0},
        {{8, 12}, 12.9f, 1},
        {{8, 12}, 13.0f, 0},
        {{8, 0x7FFF}, 1000.0f, 1},
        {{8}, 0.0f, 0},
        {{8, 1, 2, 3}, 1.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Window(c.words, c.t), c.holds) << c.words.size() << " words at " << c.t;
}

TEST_F(MotionConditionTest, BoneHeightIsMeasuredOnceAFrame) {
    ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 0.5f));
    f0->boneSetIndex = 1;
    PlaceBone(1, 7, 1.0f, 0.8f, 1.0f);
    EXPECT_FLOAT_EQ(GetBoneHeightAboveGround(f0, 7), 0.3f);
    EXPECT_FLOAT_EQ(f0->boneGroundCache[7].groundHeight, 0.5f);
    PlaceBone(1, 7, 1.0f, 0.3f, 1.0f);
    EXPECT_FLOAT_EQ(GetBoneHeightAboveGround(f0, 7), 0.3f);  // the cached height
    InvalidateBoneGroundCache(f0);
    EXPECT_FLOAT_EQ(GetBoneHeightAboveGround(f0, 7), -0.2f);
    // a bone or bank outside the fighter's answers 0.0 and caches nothing
    const uint32_t guard = f0->boneGroundCache[31].valid;
    EXPECT_EQ(GetBoneHeightAboveGround(f0, 32), 0.0f);
    EXPECT_EQ(GetBoneHeightAboveGround(f0, -1), 0.0f);
    f0->boneSetIndex = 3;
    EXPECT_EQ(GetBoneHeightAboveGround(f0, 2), 0.0f);
    EXPECT_EQ(f0->boneGroundCache[2].valid, 0u);
    EXPECT_EQ(f0->boneGroundCache[31].valid, guard);
}

}  // namespace
