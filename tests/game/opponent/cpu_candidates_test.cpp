// The action candidates: the list, its filters, the weighted pick, the
// widening reach filter, the assessments and the searches.
#include <gtest/gtest.h>

#include <vector>

#include "cpu_fixture.h"
#include "edge_query.h"
#include "game/opponent/cpu_candidates.h"
#include "game/opponent/cpu_sequence.h"

namespace game::opponent {
namespace {

using testing::CpuTest;

struct ActionPlan {
    uint8_t weight = 10;
    uint32_t flags = 0xFF;
    uint16_t reach = 10;
    uint16_t situation = 0;
    int16_t kind = 0;
    uint8_t flagByte = 1;
    uint8_t speed = 5;
};

class CandidateTest : public CpuTest {
protected:
    CandidateTest() {
        g_cpuImageData.reachScale = 1.0f;
        weights_ = Alloc(13 * 496 * 2);
        r0->actionWeights = weights_;
        r0->behaviourSelector = 2;
        for (auto& flag : r0->dataReadyFlags) flag = 1;
    }
    void Actions(const std::vector<ActionPlan>& plans) {
        table_ = Alloc(48 * static_cast<uint32_t>(plans.size()) + 48);
        for (uint32_t n = 0; n < plans.size(); ++n) {
            const ActionPlan& p = plans[n];
            const GuestAddress e = table_ + 48 * n;
            Store32(e + 36, p.flags);
            Store16(e + 40, p.reach);
            Store16(e + 42, p.situation);
            Store16(e + 44, static_cast<uint16_t>(p.kind));
            Store8(e + 46, p.flagByte);
            Store8(e + 47, p.speed);
            Store8(Weight(n), p.weight);
        }
        r0->actionTable = table_;
        r0->actionCount = static_cast<uint32_t>(plans.size());
    }
    GuestAddress Weight(uint32_t n, uint32_t behaviour = 2) const { return weights_ + 2 * (behaviour * 496 + n); }
    void Candidates(std::initializer_list<uint16_t> list) {
        int i = 0;
        for (uint16_t n : list) r0->candidateActions[i++] = n;
        r0->candidateCount = static_cast<int16_t>(i);
    }
    std::vector<uint16_t> List() const {
        std::vector<uint16_t> v;
        for (int i = 0; i < r0->candidateCount; ++i) v.push_back(r0->candidateActions[i]);
        return v;
    }
    GuestAddress Rec() const { return r0.Address(); }
    GuestAddress weights_ = 0, table_ = 0;
};

TEST_F(CandidateTest, BuildTakesWeightedActionsOfTheBehaviour) {
    Actions({{.weight = 10}, {.weight = 0}, {.weight = 3}});
    Store8(Weight(1, 3), 9);  // another behaviour's weight does not count
    BuildCpuActionCandidates(Rec());
    EXPECT_EQ(List(), (std::vector<uint16_t>{0, 2}));
    // Base character 19: actions 0..2 without weight get 50; action 1 a reach of 4000.
    f0->characterId = 19;
    BuildCpuActionCandidates(Rec());
    EXPECT_EQ(List(), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(Load8(Weight(1)), 50u);
    EXPECT_EQ(Load16(table_ + 48 + 40), 4000u);
}

TEST_F(CandidateTest, CharacterFiveOffersItsGuardedActionsOnce) {
    std::vector<ActionPlan> plans(406);
    Actions(plans);
    f0->characterNumber = 5;
    BuildCpuActionCandidates(Rec());
    EXPECT_EQ(r0->candidateCount, 406);
    BuildCpuActionCandidates(Rec());
    EXPECT_EQ(r0->candidateCount, 406 - 8);
    EXPECT_EQ(Load8(Weight(402)), 0u);
    EXPECT_EQ(Load8(Weight(309)), 0u);
}

// Mended: the list never grows past its 496 entries.
TEST_F(CandidateTest, AnActionCountPastTheListBuildsAtMost496) {
    std::vector<ActionPlan> plans(496);
    Actions(plans);
    r0->actionCount = 5000;
    r0->savedCandidates[0] = 0xBEEF;
    BuildCpuActionCandidates(Rec());
    EXPECT_EQ(r0->candidateCount, 496);
    EXPECT_EQ(r0->savedCandidates[0], 0xBEEF);  // the list after it is untouched
}

TEST_F(CandidateTest, Filters) {
    Actions({{.situation = 0, .kind = 35, .flagByte = 0, .speed = 0},
             {.flags = 0x0201, .situation = 0x3, .kind = 0, .speed = 3},
             {.flags = 0x1004, .situation = 0x4, .kind = 49, .speed = 9},
             {.flags = 0x0002, .situation = 0, .kind = 8, .speed = 1}});
    struct Case {
        const char* what;
        void (*run)(GuestAddress);
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {"situation W=0",
         [](GuestAddress r) { FilterCandidatesBySituation(r, 0, 0); },
         {}},  // kind 0 only: action 0 is 35
        {"situation W=0 class 35", [](GuestAddress r) { FilterCandidatesBySituation(r, 0, 35); }, {0}},
        {"situation W=2 class 0", [](GuestAddress r) { FilterCandidatesBySituation(r, 2, 0); }, {1}},
        {"kind 35", [](GuestAddress r) { FilterCandidatesByKind(r, 35); }, {0, 1}},
        {"kind 8", [](GuestAddress r) { FilterCandidatesByKind(r, 8); }, {2, 3}},
        {"opponent 1", [](GuestAddress r) { FilterCandidatesByOpponentState(r, 1, 0); }, {0, 2, 3}},
        {"opponent 32", [](GuestAddress r) { FilterCandidatesByOpponentState(r, 32, 0); }, {2}},
        {"opponent 0", [](GuestAddress r) { FilterCandidatesByOpponentState(r, 0, 0); }, {0, 1, 2, 3}},
        {"opponent 16, no rows", [](GuestAddress r) { FilterCandidatesByOpponentState(r, 16, 0); }, {}},
        {"flag byte", [](GuestAddress r) { FilterCandidatesByFlag(r); }, {1, 2, 3}},
        {"band limit 3", [](GuestAddress r) { FilterCandidatesByBandLimit(r, 3); }, {1, 3}},
        {"band limit 0", [](GuestAddress r) { FilterCandidatesByBandLimit(r, 0); }, {}},
        {"own state bit 4", [](GuestAddress r) { FilterCandidatesByOwnState(r, 0, 4); }, {0, 1, 2, 3}},
        {"own state band 0", [](GuestAddress r) { FilterCandidatesByOwnState(r, 0, 1); }, {0, 1}},
    };
    for (const Case& c : cases) {
        Candidates({0, 1, 2, 3});
        c.run(Rec());
        EXPECT_EQ(List(), c.expected) << c.what;
    }
    // The own character's listed actions, once per listing.
    const GuestAddress lists = Alloc(36 * 8);
    Store16(lists + 36 * 4 + 2, 3);
    Store16(lists + 36 * 4 + 4, 2);
    Store16(lists + 36 * 4 + 6, 0);
    Store16(lists + 36 * 4 + 8, 2);
    g_cpuImageData.characterActionLists = lists;
    f0->characterNumber = 4;
    Candidates({0, 1, 2, 3});
    FilterCandidatesByOpponentState(Rec(), 16, 0);
    EXPECT_EQ(List(), (std::vector<uint16_t>{0, 2, 2}));
    // The reach filter keeps a copy of the list it was given.
    Candidates({0, 1, 2});
    f0->fighterDistance = 9.5f;
    Actions({{.reach = 9}, {.reach = 10}, {.reach = 12}});
    FilterCandidatesByReach(Rec(), 9.5f);
    EXPECT_EQ(List(), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(r0->savedCandidates[0], 0);
    EXPECT_EQ(r0->savedCandidates[2], 2);
}

TEST_F(CandidateTest, PickFollowsTheWeights) {
    Actions(std::vector<ActionPlan>(10, ActionPlan{.weight = 0}));
    Store8(Weight(7), 10);
    Store8(Weight(9), 30);
    for (int i = 0; i < 60; ++i) {
        Candidates({7, 9});
        const int32_t draw = NextInts(40, 1)[0];
        EXPECT_EQ(PickWeightedCandidate(Rec()), draw < 10 ? 7 : 9) << draw;
    }
    Candidates({1, 2});  // no weight
    EXPECT_EQ(PickWeightedCandidate(Rec()), -1);
    Candidates({});
    EXPECT_EQ(PickWeightedCandidate(Rec()), -1);
}

TEST_F(CandidateTest, WideningPasses) {
    g_cpuImageData.reachRangeStep = 2.0f;
    g_cpuImageData.reachNearLimit = 3.0f;
    Actions({{.reach = 4}, {.reach = 10}, {.reach = 12}});
    // Code 16: only reaches beyond the distance; none, and no retry state: empty.
    Candidates({0, 1, 2});
    FilterCandidatesByReachWidening(Rec(), 16, 20.0f);
    EXPECT_EQ(r0->candidateCount, 0);
    // In a retry state the passes widen by the range step: 1 + 2, 1 + 4, ...
    f0->shortVariables[3] = 8;
    Candidates({0, 1, 2});
    FilterCandidatesByReachWidening(Rec(), 16, 14.5f);  // 12 is 2.5 off: pass 1 (tolerance 3)
    EXPECT_EQ(List(), (std::vector<uint16_t>{2}));
    Candidates({0, 1, 2});
    FilterCandidatesByReachWidening(Rec(), 16, 30.0f);  // 18 off: past pass 4's tolerance 9
    EXPECT_EQ(r0->candidateCount, 0);
    // Other codes: a reach equal to the distance survives pass 0.
    f0->shortVariables[3] = 0;
    Candidates({0, 1, 2});
    FilterCandidatesByReachWidening(Rec(), 0, 10.0f);
    EXPECT_EQ(List(), (std::vector<uint16_t>{1}));
    // The opponent's short variable 10 at 8 below the range step adds 1.0.
    f1->shortVariables[10] = 8;
    Candidates({0, 1, 2});
    FilterCandidatesByReachWidening(Rec(), 0, 1.0f);  // 2.0, near: |4 - 2| > 0.5, but 4 > 2 is not within G
    EXPECT_EQ(r0->candidateCount, 0);
    // An empty list leaves the saved list alone.
    r0->savedCandidates[0] = 77;
    Candidates({});
    FilterCandidatesByReachWidening(Rec(), 0, 1.0f);
    EXPECT_EQ(r0->savedCandidates[0], 77);
}

TEST_F(CandidateTest, Assessments) {
    const GuestAddress out = Alloc(8);
    struct Case {
        int16_t sv3, sv0;
        std::initializer_list<int> bytes;
        uint32_t flags;
        int32_t cls;
    };
    const Case cases[] = {{48, 0, {}, 4, 0},   {8, 0, {2}, 0, 8}, {0, 0, {2, 10}, 12, 0}, {0, 0, {2}, 1, 0},
                          {0, 0, {10}, 12, 0}, {0, 5, {}, 2, 0},  {0, 6, {}, 0x41, 0},    {0, 7, {}, 0x81, 0},
                          {0, 0, {3}, 1, 0},   {0, 0, {}, 0, 0}};
    for (const Case& c : cases) {
        for (int k = 0; k < 71; ++k) f0->byteVariables[k] = 0;
        for (int b : c.bytes) f0->byteVariables[b] = 1;
        f0->shortVariables[3] = c.sv3;
        f0->shortVariables[0] = c.sv0;
        Store32(out, 0xEE);
        AssessOwnFighterState(Rec(), out, out + 4);
        EXPECT_EQ(Load32(out), c.flags) << c.sv3 << " " << c.sv0;
        EXPECT_EQ(static_cast<int32_t>(Load32(out + 4)), c.cls) << c.sv3 << " " << c.sv0;
    }
    f1->byteVariables[2] = 1;
    f1->byteVariables[3] = 1;
    f1->byteVariables[4] = 1;
    AssessOpponentState(Rec(), out, out + 4);
    EXPECT_EQ(Load32(out), 16u);
    r0->ownFighter = 0;
    Store32(out, 0xEE);
    AssessOwnFighterState(Rec(), out, out + 4);
    AssessOpponentState(Rec(), out, out + 4);
    EXPECT_EQ(Load32(out), 0xEEu);
}

TEST_F(CandidateTest, SearchesWaitForTheDataAndPickFromWhatIsLeft) {
    Actions({{.weight = 0}, {.weight = 5, .reach = 20, .speed = 2}, {.weight = 5, .reach = 1, .speed = 2}});
    f0->fighterDistance = 3.0f;
    r0->dataReadyFlags[3] = 0;
    Candidates({0, 1});
    EXPECT_EQ(FindCpuSequence(Rec(), 10), -1);
    EXPECT_EQ(r0->candidateCount, 2);  // untouched
    EXPECT_EQ(FindCpuSequenceFallback(Rec()), -1);
    r0->dataReadyFlags[3] = 1;
    EXPECT_EQ(FindCpuSequence(Rec(), 10), 1);  // action 2's reach is short of the distance
    EXPECT_EQ(FindCpuSequence(Rec(), 1), -1);  // both are slower than the limit
}

TEST_F(CandidateTest, ResponseByTheOpponentsMotionKind) {
    g_cpuImageData.motionRecordOffset = 0x4C04;
    g_cpuImageData.motionKindOffset = 6;
    // Side B at the edge: the sidestep goes toward side A (2).
    testing::EdgeQuery edge{f0};
    edge.blocked = 0xE0;
    g_cpuImageData.edgeThreshold = 1.0f;
    const GuestAddress motion = Alloc(16);
    struct Case {
        bool hasMotion;
        uint16_t kind;
        int32_t atEdge, result, direction, age;
    };
    for (const Case& c : {Case{true, 5, 0, 1, 8, 0}, Case{true, 0xF005, 1, -1, 0, 9}, Case{true, 12, 0, 1, 2, 9},
                          Case{true, 20, 0, 1, 2, 0}, Case{false, 0, 0, 0, 2, 0}}) {
        Store32(f1.Address() + 0x4C04, c.hasMotion ? motion : 0);
        Store16(motion + 6, c.kind);
        edge.positionValue = c.atEdge != 0 ? 2.0f : 0.5f;
        r0->responseMark = 0;
        r0->tacticAge = 9;
        r0->moveDirection = 0;
        r0->tactic = 0;
        EXPECT_EQ(TryCpuResponse(Rec()), c.result) << c.kind;
        EXPECT_EQ(r0->moveDirection, c.direction) << c.kind;
        EXPECT_EQ(r0->tacticAge, c.age) << c.kind;
        EXPECT_EQ(r0->tactic, c.result == -1 ? 0 : 6) << c.kind;
    }
    // A second call right after answers 1 and changes nothing.
    r0->tactic = 3;
    EXPECT_EQ(TryCpuResponse(Rec()), 1);
    EXPECT_EQ(r0->tactic, 3);
}

}  // namespace
}  // namespace game::opponent
